#pragma once
// Tables that exist once per month (PanChit2107 ...), on the main database (MainConn) and on the
// local one (PosConn), and the fixed staging tables made on the same run. The month code is the
// year's last two digits times 100 plus the month; code 0 addresses the unsuffixed table.
// Nothing here traps errors: the database's error reaches the caller as PosError.
#include <QString>
#include <cstdint>

// The month code of a date: the year's last two digits times 100 plus the month.
int16_t MonthCode(int year, int month);
// "0000" + code, cut to its last four characters: 2107 -> "2107", 107 -> "0107"; 0 -> "". The
// one spelling of a month table's suffix.
QString MonthSuffix(int16_t monthCode);
// Trimmed prefix + base name + month suffix.
QString MonthTableName(const QString& prefix, const QString& baseName, int16_t monthCode);

// Tests and creates the month's tables on both connections and the staging tables; nothing at
// all for month code 0.
void EnsureMonthTables(int16_t monthCode);

// The month's PosLogs on MainConn, created when missing: the audit rows go into the clock's month,
// which a shift past midnight at a month's end reaches before any login made its tables. Asked of
// the database once per link and month (EnsureMonthTables counts as asking).
void EnsureMainPosLogsTable(int16_t monthCode);

// On the connection the selector names (0 MainConn, else PosConn); 1 when the table exists.
int16_t ExistsPanChitTable(const QString& prefix, int16_t monthCode, int16_t selector);
int16_t ExistsPanListTable(const QString& prefix, int16_t monthCode, int16_t selector);
int16_t ExistsPanGodsTable(const QString& prefix, int16_t monthCode, int16_t selector);
int16_t ExistsPanCardTable(const QString& prefix, int16_t monthCode, int16_t selector);
int16_t ExistsPanMoneyTable(const QString& prefix, int16_t monthCode, int16_t selector);
int16_t ExistsDlvChitTable(const QString& prefix, int16_t monthCode, int16_t selector);
int16_t ExistsPosLogsTable(const QString& prefix, int16_t monthCode, int16_t selector);
void CreatePanChitTable(const QString& prefix, int16_t monthCode, int16_t selector);
void CreatePanListTable(const QString& prefix, int16_t monthCode, int16_t selector);
void CreatePanGodsTable(const QString& prefix, int16_t monthCode, int16_t selector);
void CreatePanCardTable(const QString& prefix, int16_t monthCode, int16_t selector);
void CreatePanMoneyTable(const QString& prefix, int16_t monthCode, int16_t selector);
void CreateDlvChitTable(const QString& prefix, int16_t monthCode, int16_t selector);
void CreatePosLogsTable(const QString& prefix, int16_t monthCode, int16_t selector);

// The terminal's own copies and the local partner ledger, on PosConn.
int16_t ExistsPanChitTTable(const QString& prefix, int16_t monthCode);
int16_t ExistsPanListTTable(const QString& prefix, int16_t monthCode);
int16_t ExistsPanGodsTTable(const QString& prefix, int16_t monthCode);
int16_t ExistsPanCardTTable(const QString& prefix, int16_t monthCode);
int16_t ExistsTrsMastLocalTable(const QString& prefix, int16_t monthCode);
void CreatePanChitTTable(const QString& prefix, int16_t monthCode);
void CreatePanListTTable(const QString& prefix, int16_t monthCode);
void CreatePanGodsTTable(const QString& prefix, int16_t monthCode);
void CreatePanCardTTable(const QString& prefix, int16_t monthCode);
void CreateTrsMastLocalTable(const QString& prefix, int16_t monthCode);

// The partner ledger of the month on MainConn.
int16_t ExistsTrsMastTable(const QString& prefix, int16_t monthCode);
void CreateTrsMastTable(const QString& prefix, int16_t monthCode);

// Staging tables: WatGodsSpeed on MainConn, the others on PosConn. Kind 1 makes the On table,
// any other kind the Off table.
void CreateWatGodsSpeedTable();
void CreateWatGodsTSpeedTable();
void CreatePanChitOnOffTable(int16_t kind);
void CreatePanListOnOffTable(int16_t kind);
