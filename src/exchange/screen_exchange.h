#pragma once
// What the sales screen needs of the store-to-server exchange: the online probe, the purge of old
// months, the customer-server link, the clock and the master download. Tests install their own.
#include "exchange/purge_months.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class ScreenExchange {
public:
    virtual ~ScreenExchange() = default;

    // Online only: probes MainConn; on failure says so ("오프라인으로 전환합니다 !"), reopens
    // MainConn on the local database (the program ends when that fails) and sets PosOnLineMode to
    // 2. True when this call switched the terminal offline.
    virtual bool CheckOnline();
    // Connected only: probes CstServerConn; on failure says so and sets CstServerState to 1.
    // True when this call switched the customer server offline.
    virtual bool CheckCustomerServerOnline();
    // Online only: removes the local data of the months the store has set for purging; months kept
    // for their unsent rows are named in a message box. progress(percent, counts) as it goes, so
    // the screen keeps painting and counting; returns what was done in a line ("" when nothing was).
    virtual QString PurgeOldMonths(const PurgeProgress& progress = {});
    // Reads the store number and the server keys; CstServerState 1 when configured, else 0.
    virtual void ReadServerSettings();
    // Opens CstServerConn from the settings; CstServerState 2 on success, unchanged on failure.
    // A server without the table the probe reads (ComCode) is not linked: the cashier is told
    // (kCstServerNoProbeTable) and the daily log keeps it.
    virtual void OpenServerConnection();
    // Closes CstServerConn when it is open.
    virtual void CloseServerConnection();
    // The month's tables on the customer server; nothing for 0.
    virtual void EnsureServerTables(int16_t yymm);
    // The master tables from the main database into the local one, by table dumps; tables that
    // kept their old rows are told in a message box. True when every table was renewed.
    virtual bool DownloadMasterData();
    // Sets the computer's clock from the support page; nothing changes when it cannot.
    virtual void SyncClockFromWeb();
};

ScreenExchange& screenExchange();

// Where "CC" by the table dumps shows what it copies as it goes (the sales screen's wait panel):
// each table with its rows so far and the bar's place, then an empty text at its end.
void SetCodeReceiveNotice(std::function<void(const QString& text, int percent)> notice);

// Reads the customer-server settings into CstServerSettings; 1 when they name a server, else 0
// (what ReadServerSettings sets CstServerState to). CstServerState itself is left alone.
int16_t ReadCstServerSettings();

inline constexpr auto kCstServerNoProbeTable =
    u"통합고객 서버에 ComCode 테이블이 없어 연결하지 않습니다.\r\n통합고객 판매는 대기로 저장됩니다.";
// Daily-log code of a customer server left unlinked for that table.
inline constexpr int16_t kLogCodeCstServerNoProbeTable = 536;

// Online, MainConn answered a statement within the last moment (kProbeFreshMs): a probe of it
// would tell nothing new. Every Enter of the sales grid probes only when this is false; a lookup
// that then finds the link gone does the probe's work.
inline constexpr qint64 kProbeFreshMs = 2000;
bool MainConnFresh();
void SetScreenExchange(ScreenExchange* exchange);   // nullptr restores the default links
