#pragma once
// The switches from online to offline: when the main database or the customer server stops
// answering a probe, the cashier is told once and the terminal goes on without it. Neither goes
// back within the run (a new online login, or the points label's link, does).
#include <QString>
#include <cstdint>

// A probe's wait for the server; a dead network is noticed within it.
inline constexpr int kProbeTimeoutMs = 4000;
inline constexpr auto kAlarmWave = u"eMedal.wav";   // in the data folder

// Row count of the probe query on MainConn / CstServerConn, or -1 when it failed or did not
// answer within kProbeTimeoutMs. Never throws.
int32_t ProbeMainConn();
int32_t ProbeCstServerConn();

// Online only: a failed probe sounds the alarm, says "오프라인으로 전환합니다 !", reopens MainConn
// on the local database (the program ends when that fails), marks the sales screen offline, sets
// PosOnLineMode 2 and makes the work month's tables there. True when this call switched.
bool CheckOnline();
// Online only: probes MainConn; a link that does not answer is opened anew (the server may be back
// behind a link that died), and when that fails too the terminal switches offline as CheckOnline
// does. True while the terminal is online. For a command that must know, before it writes, which
// database it writes to (the closing's reset). A link opened anew settles the sales kept in doubt.
bool ReconnectOrGoOffline();
// Connected only (CstServerState 2): a failed probe sounds the alarm, says so, marks the points
// label and the customer button and sets CstServerState 1. True when this call switched.
bool CheckCustomerServerOnline();

// What the switches show beyond their messages. The sales screen installs its own while it is up;
// without one the switches only give their messages.
class SwitchSignals {
public:
    virtual ~SwitchSignals() = default;
    // Plays the wave file to its end (the file exists).
    virtual void PlayAlarm(const QString& wavePath) = 0;
    virtual void SetWait(bool on) = 0;
    // lblLine "오프라인" in light red.
    virtual void ShowOffline() = 0;
    // TotPointLbl "통합포인트오프라인" in orange, CstCcCmd disabled.
    virtual void ShowCustomerServerOffline() = 0;
};
void SetSwitchSignals(SwitchSignals* sink);   // nullptr: none
SwitchSignals* switchSignals();
