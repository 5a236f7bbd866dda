#include "exchange/screen_exchange.h"

#include "core/pos_error.h"
#include "core/scrambler.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "exchange/cst_server.h"
#include "platform/services.h"

#include <QDebug>

namespace {

QStringList g_calls;
ScreenExchange g_defaultExchange;
ScreenExchange* g_exchange = &g_defaultExchange;

// A probe that any answer satisfies; a lost link or a missing table fails it. It runs before
// every scan, so it stays prepared on the link.
bool Probe(Connection& conn)
{
    try {
        conn.queryKept(QStringLiteral("SELECT * FROM ComCode LIMIT 1"));
        return true;
    } catch (const PosError&) {
        return false;
    }
}

} // namespace

void ScreenExchange::record(const QString& call)
{
    g_calls << call;
    qInfo().noquote() << "exchange:" << call << "(not built yet)";
}

bool ScreenExchange::CheckOnline()
{
    if (PosOnLineMode != 1)
        return false;
    if (Probe(MainConn))
        return false;
    platform::MsgBox(QStringLiteral("오프라인으로 전환합니다 !"), platform::vbInformation, QStringLiteral("통신오류"));
    // The sale goes on against the local database; without it there is nothing to sell on.
    if (DBConnect(MainConn, 1) != 0)
        platform::EndProgram(1);
    PosOnLineMode = 2;
    return true;
}

bool ScreenExchange::CheckCustomerServerOnline()
{
    if (CstServerState != 2)
        return false;
    if (Probe(CstServerConn))
        return false;
    platform::MsgBox(QStringLiteral("통합고객 오프라인으로 전환합니다 !"), platform::vbInformation,
                     QStringLiteral("통신오류"));
    CstServerState = 1;
    return true;
}

void ScreenExchange::PurgeOldMonths()
{
    if (PosOnLineMode != 1)
        return;
    if (GetRegInt(QStringLiteral("PosVeldaDelYear")) == 0 || GetRegInt(QStringLiteral("PosVeldaDelMon")) == 0)
        return;
    record(QStringLiteral("PurgeOldMonths"));
}

void ScreenExchange::ReadServerSettings()
{
    CstServerSettings.SupTrsNo = int16_t(GetRegInt(QStringLiteral("SupTrsNo")));
    CstServerSettings.ServerName = DecodeText(GetRegText(QStringLiteral("PosServerName")));
    CstServerSettings.Database = DecodeText(GetRegText(QStringLiteral("PosServerDB")));
    CstServerSettings.UserID = DecodeText(GetRegText(QStringLiteral("PosServerID")));
    CstServerSettings.Password = DecodeText(GetRegText(QStringLiteral("PosServerPass")));
    CstServerSettings.Port = DecodeText(GetRegText(QStringLiteral("PosServerPort")));
    const auto& s = CstServerSettings;
    CstServerState = (!s.ServerName.isEmpty() && s.SupTrsNo > 0 && !s.Database.isEmpty() && !s.UserID.isEmpty()
                      && !s.Password.isEmpty())
                         ? 1
                         : 0;
}

void ScreenExchange::OpenServerConnection()
{
    const auto& s = CstServerSettings;
    QString server = ResolveServerName(s.ServerName, 1);
    if (!s.Port.isEmpty())
        server += u':' + s.Port;
    try {
        CstServerConn.open(MakeConnText({server, QStringLiteral("PostgreSQL"), s.UserID, s.Password, s.Database}),
                           ShareMode::Separate);
        CstServerState = 2;
    } catch (const PosError& e) {
        // The state stays 1: the points label offers the link again.
        qInfo().noquote() << "customer server:" << e.description();
    }
}

void ScreenExchange::CloseServerConnection()
{
    if (CstServerConn.isOpen())
        CstServerConn.close();
}

void ScreenExchange::EnsureServerTables(int16_t yymm)
{
    if (yymm == 0)
        return;
    record(QStringLiteral("EnsureServerTables"));
}

void ScreenExchange::DownloadMasterData() { record(QStringLiteral("DownloadMasterData")); }
void ScreenExchange::SyncClockFromWeb() { record(QStringLiteral("SyncClockFromWeb")); }

bool MainConnFresh()
{
    return PosOnLineMode == 1 && MainConn.answeredWithin(kProbeFreshMs);
}

ScreenExchange& screenExchange() { return *g_exchange; }
void SetScreenExchange(ScreenExchange* exchange) { g_exchange = exchange ? exchange : &g_defaultExchange; }
const QStringList& ScreenExchangeCallsMade() { return g_calls; }
void ClearScreenExchangeCalls() { g_calls.clear(); }
