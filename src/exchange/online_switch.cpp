#include "exchange/online_switch.h"

#include "core/failure_note.h"
#include "core/paths.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "exchange/sales_in_doubt.h"
#include "platform/services.h"
#include "slips/text_date_routines.h"

#include <QDir>
#include <QFileInfo>

namespace {

SwitchSignals* g_signals = nullptr;

// Any answer satisfies it; a lost link or a missing table fails it.
const QString kProbeSql = QStringLiteral(" Select * from ComCode ");

void Wait(bool on)
{
    if (g_signals)
        g_signals->SetWait(on);
}

// The wait pointer for a scope, back to normal on the way out (also when a step throws).
struct WaitScope {
    WaitScope() { Wait(true); }
    ~WaitScope() { Wait(false); }
};

void Alarm()
{
    const QString path = QDir(DataDir()).filePath(QString::fromUtf16(kAlarmWave));
    if (g_signals && QFileInfo::exists(path))
        g_signals->PlayAlarm(path);
}

} // namespace

int32_t ProbeMainConn()
{
    return MainConn.probe(kProbeSql, kProbeTimeoutMs);
}

int32_t ProbeCstServerConn()
{
    return CstServerConn.probe(kProbeSql, kProbeTimeoutMs);
}

bool CheckOnline()
{
    if (PosOnLineMode != 1) {
        Wait(false);
        return false;
    }
    {
        WaitScope wait;
        if (ProbeMainConn() != -1)
            return false;
    }
    Alarm();
    platform::MsgBox(QStringLiteral("오프라인으로 전환합니다 !"), platform::vbInformation, QStringLiteral("통신오류"));
    WaitScope wait;
    // The sale goes on against the local database; without it there is nothing to sell on.
    std::optional<PosError> failed;
    if (DBConnect(MainConn, 1, &failed) != 0) {
        ShowConnectFailure(1, *failed);
        platform::EndProgram(1);
    }
    if (g_signals)
        g_signals->ShowOffline();
    PosOnLineMode = 2;
    EnsureMonthTables(CalcYymm(WorkDate.Year, WorkDate.Month));
    return true;
}

bool ReconnectOrGoOffline()
{
    if (PosOnLineMode != 1)
        return false;
    {
        WaitScope wait;
        if (ProbeMainConn() != -1)
            return true;
        std::optional<PosError> failed;
        if (DBConnect(MainConn, 0, &failed) == 0 && ProbeMainConn() != -1) {
            // A new link: the sales kept in doubt since the last one are asked for on main; one it
            // leaves in doubt is told.
            const SalesInDoubtSettled doubts = SettleSalesInDoubt();
            if (doubts.Noted > doubts.OnMain + doubts.Sent)
                TellSalesInDoubt();
            return true;
        }
    }
    CheckOnline();
    return PosOnLineMode == 1;
}

bool CheckCustomerServerOnline()
{
    if (CstServerState != 2) {
        Wait(false);
        return false;
    }
    {
        WaitScope wait;
        if (ProbeCstServerConn() != -1)
            return false;
    }
    Alarm();
    platform::MsgBox(QStringLiteral("통합고객 오프라인으로 전환합니다 !"), platform::vbInformation,
                     QStringLiteral("통신오류"));
    WaitScope wait;
    if (g_signals)
        g_signals->ShowCustomerServerOffline();
    CstServerState = 1;
    return true;
}

void SetSwitchSignals(SwitchSignals* sink) { g_signals = sink; }
SwitchSignals* switchSignals() { return g_signals; }
