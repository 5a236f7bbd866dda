/*
 * Moves the shared WorkDate within its window and checks later that a differing date is meant.
 * ChangeWorkDate sets the date and arms the guard through WorkDateChanged; WorkDateGuardDue tells
 * a caller when to run WorkDateGuard, which disarms it and keeps the date or returns it to today.
 */
#include "sale/work_date.h"

#include "core/session.h"
#include "core/values.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "exchange/screen_exchange.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "slips/text_date_routines.h"
#include "ui/grid_routines.h"

// 31 March 2025 gives 28 February to 30 April.
WorkDateWindow WorkDateLimits(const QDate& today)
{
    // QDate::addMonths clamps the day to the target month's last day.
    return {today.addMonths(-1), today.addMonths(1)};
}

bool WorkDateMayChange(platform::SpreadGrid& grid)
{
    const int rows = std::min(grid.maxRows(), 150);
    for (int r = 1; r <= rows; ++r)
        if (!CurNz(GridGet(grid, r, 8)).isZero())
            return false;
    return true;
}

QDate WorkDateValue() { return QDate(WorkDate.Year, WorkDate.Month, WorkDate.Day); }

void SetWorkDate(const QDate& d)
{
    WorkDate.Year = int16_t(d.year());
    WorkDate.Month = int16_t(d.month());
    WorkDate.Day = int16_t(d.day());
}

bool ChangeWorkDate(const QDate& chosen)
{
    const QDate today = platform::Today();
    SetWorkDate(chosen);
    // Armed even for today's date or a refused one: the guard is not due then, but becomes due if
    // the computer's date moves on past WorkDate.
    WorkDateChanged = 1;
    const WorkDateWindow w = WorkDateLimits(today);
    if (chosen < w.lower || chosen > w.upper) {
        platform::MsgBox(QStringLiteral("기간설정이 범위를 벗어날수 없습니다.\r\n일자 조정만 가능합니다."),
                         platform::vbInformation, QStringLiteral("일자설정오류!!"));
        SetWorkDate(today);
        return false;
    }
    // The month goes in as yymm, so March 2025 is 2503. WorkDate already holds the chosen date if
    // a failure leaves from here.
    EnsureMonthTables(int16_t((chosen.year() % 100) * 100 + chosen.month()));
    if (CstServerState == 2)
        screenExchange().EnsureServerTables(CalcYymm(int16_t(chosen.year()), int16_t(chosen.month())));
    return true;
}

bool WorkDateGuardDue()
{
    return WorkDateChanged == 1 && platform::Today() != WorkDateValue();
}

bool WorkDateGuard(const QString& prompt, const QString& resetText)
{
    // Cleared before the box opens, so WorkDateGuardDue is false for whatever asks while it waits.
    WorkDateChanged = 0;
    const std::optional<QString> answer = platform::InputBox(prompt, QString(), QString(), true);
    // A cancelled box answers as an empty one.
    if (answer.value_or(QString()) == LoginUser.LogPwd)
        return true;
    platform::MsgBox(resetText, platform::vbInformation, QStringLiteral("날짜변경"));
    SetWorkDate(platform::Today());
    return false;
}
