#pragma once
// The work date of the sales screen: the window a cashier may move it in (one calendar month
// either side of today), the change itself (month tables made sure of, the guard armed) and the
// guard that asks for the login password once the work date and the computer's date differ.
#include <QDate>
#include <QString>

namespace platform { class SpreadGrid; }

// Today moved back and forward one calendar month; a day the month lacks becomes its last day.
struct WorkDateWindow {
    QDate lower;
    QDate upper;
};
WorkDateWindow WorkDateLimits(const QDate& today);

// The 변경 button: false while any grid row holds a goods line (column 8 not 0).
bool WorkDateMayChange(platform::SpreadGrid& grid);

// The picker's date changed to `chosen`. Outside the window: the refusal message and WorkDate back
// to today; returns false (the picker must show today). Inside: the month's tables (and, with the
// customer server connected, its server tables) are made sure of; returns true. Either way the
// guard is armed. Database failures reach the caller.
bool ChangeWorkDate(const QDate& chosen);

// The guard's precondition: armed and today differs from WorkDate.
bool WorkDateGuardDue();

// Asks for the cashier's login password (typed hidden). The right answer keeps the work date and
// returns true; any other shows the reset text and puts WorkDate back to today (false: the picker
// must show today). The guard is disarmed either way.
bool WorkDateGuard(const QString& prompt, const QString& resetText);

// The texts its two kinds of callers pass.
inline constexpr auto kGuardPromptPolled = u"* 날짜가 틀립니다. 계속 진행하려면 비밀번호(로그인비번)를 입력하세요 !";
inline constexpr auto kGuardResetPolled = u"* 현재 날짜로 바뀝니다 !";
inline constexpr auto kGuardPrompt = u"날짜가 틀립니다..계속진행하려면 비밀번호를 입력하세요.";
inline constexpr auto kGuardReset = u"현재 날짜로 바뀝니다";

// WorkDate as a date, and set from one.
QDate WorkDateValue();
void SetWorkDate(const QDate& d);
