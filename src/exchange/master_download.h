#pragma once
// The daily copy of the store's masters from the main database into the local one, by either
// road: table by table (each table re-created from the catalogue and filled from the main's rows
// as they are read; no dump file: nothing ever read one) or a direct streamed copy. The main database is read over a link
// of the program's own, opened from the connection settings; no statement or command line carries
// the login. Each table is replaced in one local transaction: a table that fails keeps its old
// rows, and is named in the result so the cashier is told; the others go on as usual.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class Connection;

// The 21 master tables in the order of the download, then "TrsMast" + the month's suffix.
QStringList MasterTables(int16_t monthCode);

struct MasterDownloadResult {
    bool Ran = false;          // false when a connection setting is empty: nothing was touched
    QStringList Renewed;       // tables whose rows were replaced, in order
    QStringList Failed;        // "table: why" of each table left as it was
    QString Cause;             // the first failure's real cause in the cashier's words, when known
};

// The dump road: replaces the tables one by one as they are read (a table whose read or write
// fails is left alone), then the customers, only while no local customer holds points or a
// sales amount of its own (their six totals 0).
// progress(table, percent) as it goes: before each table, and every few thousand rows inside one,
// so a window can keep painting.
MasterDownloadResult DownloadMasterTables(const std::function<void(const QString& table, int percent)>& progress = {});

// The direct road, 23 steps: the 21 tables, the customers (always, totals 0), the month's
// TrsMast. progress(table, percent) before each step. The first failing table of steps 1 to 22
// ends the copy (the main database is then most likely gone); the month table's failure does not.
MasterDownloadResult ReceiveCodeTables(const std::function<void(const QString& table, int percent)>& progress = {});

// True when the download ran and renewed every table: only then is the day's download done.
bool MasterDownloadWhole(const MasterDownloadResult& result);
// The result of the last download in this process by either road, for a caller that ran it
// through its window.
const MasterDownloadResult& LastMasterDownload();

// The text that tells the cashier how many tables kept their old rows; empty when none did (the
// tables and why go to the daily log).
QString MasterDownloadNotice(const MasterDownloadResult& result);
// Shows that notice when there is one, with the reference of its log line.
void ShowMasterDownloadNotice(const MasterDownloadResult& result);

// Daily-log code of a table kept by a failed download.
inline constexpr int16_t kLogCodeMasterDownload = 534;
