#include "exchange/screen_exchange.h"

#include "core/daily_log.h"
#include "core/pos_error.h"
#include "core/scrambler.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "db/schema.h"
#include "exchange/master_download.h"
#include "exchange/online_switch.h"
#include "exchange/purge_months.h"
#include "exchange/server_tables.h"
#include "exchange/web_pages.h"
#include "platform/event_gate.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

ScreenExchange g_defaultExchange;
ScreenExchange* g_exchange = &g_defaultExchange;
std::function<void(const QString& text, int percent)> g_codeReceiveNotice;

// The customer server may be far and busy: its link gets longer to open than the store's own.
constexpr int kCstServerConnectSecs = 30;

} // namespace

bool ScreenExchange::CheckOnline()
{
    return ::CheckOnline();
}

bool ScreenExchange::CheckCustomerServerOnline()
{
    return ::CheckCustomerServerOnline();
}

QString ScreenExchange::PurgeOldMonths(const PurgeProgress& progress)
{
    const PurgeResult r = ::PurgeOldMonths(progress);
    const QString notice = PurgeNotice(r);
    if (!notice.isEmpty())
        platform::MsgBox(notice, platform::vbInformation, QStringLiteral("과거 데이타 삭제"));
    return PurgeDoneText(r);
}

int16_t ReadCstServerSettings()
{
    CstServerSettings.SupTrsNo = int16_t(GetRegInt(QStringLiteral("SupTrsNo")));
    CstServerSettings.ServerName = DecodeText(GetRegText(QStringLiteral("PosServerName")));
    CstServerSettings.Database = DecodeText(GetRegText(QStringLiteral("PosServerDB")));
    CstServerSettings.UserID = DecodeText(GetRegText(QStringLiteral("PosServerID")));
    CstServerSettings.Password = DecodeText(GetRegText(QStringLiteral("PosServerPass")));
    CstServerSettings.Port = DecodeText(GetRegText(QStringLiteral("PosServerPort")));
    const auto& s = CstServerSettings;
    return (!s.ServerName.isEmpty() && s.SupTrsNo > 0 && !s.Database.isEmpty() && !s.UserID.isEmpty()
            && !s.Password.isEmpty())
               ? 1
               : 0;
}

void ScreenExchange::ReadServerSettings()
{
    CstServerState = ReadCstServerSettings();
}

void ScreenExchange::OpenServerConnection()
{
    // Any failure leaves the state at 1, silently: the points label offers the link again.
    try {
        const auto& s = CstServerSettings;
        QString server = ResolveServerName(s.ServerName, 1);
        if (!s.Port.isEmpty())
            server += u':' + s.Port;
        // A new link each time; the old one (dead after a failed probe) goes first.
        CstServerConn.close();
        CstServerConn.open(MakeConnText({server, QStringLiteral("PostgreSQL"), s.UserID, s.Password, s.Database}),
                           ShareMode::Separate, kCstServerConnectSecs);
        // The link is probed through the store table before every customer's sale: on a server
        // without it the first probe would drop the link and every member sale would be queued
        // with no word of why. Such a server is not linked, and the cashier is told.
        if (SchemaTableExists(CstServerConn, QStringLiteral("ComCode")) == 0) {
            CstServerConn.close();
            const QString text = QString::fromUtf16(kCstServerNoProbeTable);
            WriteLog(kLogCodeCstServerNoProbeTable, text);
            platform::MsgBox(text, platform::vbExclamation, QStringLiteral("통신오류"));
            return;
        }
        CstServerState = 2;
    } catch (const std::exception& e) {
        const auto* p = dynamic_cast<const PosError*>(&e);
        qInfo().noquote() << "customer server:" << (p ? p->description() : QString::fromLocal8Bit(e.what()));
    }
}

void ScreenExchange::CloseServerConnection()
{
    CstServerConn.close();
}

void ScreenExchange::EnsureServerTables(int16_t yymm)
{
    ::EnsureServerTables(yymm);
}

// The sales screen keeps painting (its clock, the question answered, each table with its rows)
// while the masters load; the cashier's keys and the timers' handlers wait for the end.
bool ScreenExchange::DownloadMasterData()
{
    MasterDownloadResult r;
    {
        platform::ModalScope timersWait;
        r = DownloadMasterTables([](const QString& text, int percent) {
            if (g_codeReceiveNotice)
                g_codeReceiveNotice(text, percent);
            platform::PaintWhileWaiting();
        });
        if (g_codeReceiveNotice)
            g_codeReceiveNotice(QString(), 100);
    }
    ShowMasterDownloadNotice(r);
    return MasterDownloadWhole(r);
}
void ScreenExchange::SyncClockFromWeb() { ::SyncClockFromWeb(); }

bool MainConnFresh()
{
    return PosOnLineMode == 1 && MainConn.answeredWithin(kProbeFreshMs);
}

ScreenExchange& screenExchange() { return *g_exchange; }
void SetCodeReceiveNotice(std::function<void(const QString& text, int percent)> notice)
{
    g_codeReceiveNotice = std::move(notice);
}

void SetScreenExchange(ScreenExchange* exchange) { g_exchange = exchange ? exchange : &g_defaultExchange; }
