#pragma once
// The settings window's controls as values, and their mapping to and from the settings record:
// the range corrections of the show, the read-back, the connection texts, the cleaning of a box
// the focus leaves, the card agents' local defaults and the device notes. No window here.
#include "core/settings.h"
#include "db/conn_text.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// An option group: which of its options are selected (Qt keeps one at most; the read-back does
// not rely on it).
using OptionGroup = std::vector<bool>;

struct SetupForm {
    ConnParts main;   // the four main boxes and the engine
    ConnParts pos;
    QString posNo, zevId, zevPwd;
    bool keyCheck = false, handScaner = false, ccBcp = false, ccNot = false, cstAll = false;
    bool scanEvents = false;   // "Events" rather than "Timer"
    QString interVal, scan, scanPort;
    bool scanXonOff = false;
    QString saupNo;
    OptionGroup pos_, key, print, disp, coin, draw, van;
    QString prnPort, prnWait, disPortNo, coinPortNo;
    bool drawAuto = false;
    bool vanDan = false;
    QString cdCount, danId, serverIp, serverPort;
    bool signPad = false;
    QString signPortNo;
    bool sign0 = false;
};

// Option counts of the groups, in the order of the fields above.
inline constexpr int kSetPosCount = 6, kSetKeyCount = 5, kSetPrintCount = 6, kSetDispCount = 8,
                     kSetCoinCount = 3, kSetDrawCount = 3, kSetVanCount = 11;
// The card network "사용 안함".
inline constexpr int16_t kVanNone = 3;

// The record into the controls; corrects out-of-range values in the record first.
SetupForm ShowSetupValues(PosSettingsRec& s);

// A value the record cannot take: the message and the control to go back to.
struct SetupRefusal {
    QString text;
    QString control;
};
// The controls into the record. Nothing is written when a value is refused.
std::optional<SetupRefusal> GetSetupValues(const SetupForm& f, PosSettingsRec& s);

// The connection text of four boxes and an engine; the boxes' own blanks at the ends are not kept.
QString SetupConnText(const ConnParts& boxes);
// The message when a connection box holds what a connection text cannot carry (";" or "=");
// empty when it can.
QString ConnBoxesRefusal(const ConnParts& boxes, QString* control = nullptr, bool posFrame = false);

// A typed number box: the leading number, halves to even; nullopt beyond 16 bits.
std::optional<int16_t> BoxNumber(const QString& text);

// What a box shows after the focus leaves it: trimmed; quotes turned into backticks except in the
// eight connection boxes; the five range boxes reset to their default outside 1..9999.
QString LeaveBoxText(const QString& control, const QString& text);

// The local card agent's terminal ID, address and port for a card network; nullopt for networks
// without one.
struct AgentDefaults {
    QString danId;
    QString serverIp;
    QString serverPort;
};
std::optional<AgentDefaults> LocalAgentDefaults(int16_t van);

// The device notes, each line ended by CR LF.
QString DeviceNotesText();
