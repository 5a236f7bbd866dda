#include "exchange/master_download.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/paths.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_copy.h"
#include "db/word_index.h"
#include "exchange/cst_download.h"
#include "exchange/goods_renew.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <unistd.h>
#include <optional>
#include <vector>

namespace {

// The main database on a link of our own (streaming from it must not meet other work on
// MainConn), read in one snapshot: goods added on the main while the earlier tables load come
// with their barcodes and prices the next time, never without them.
Connection OpenMainSource()
{
    Connection main;
    main.open(ResolveConnServer(PosSettings.gsSetMainDB), ShareMode::Separate);
    main.beginReadSnapshot();
    return main;
}

// Ends the source's snapshot; the link goes with it.
struct SnapshotEnd {
    Connection& main;
    ~SnapshotEnd()
    {
        try {
            if (main.isOpen() && main.transDepth() > 0)
                main.rollbackTrans();
        } catch (const PosError&) {
            // A lost link has no snapshot left to end.
        }
    }
};

// A table's read under a savepoint of the snapshot: a table missing on the main fails alone
// (PostgreSQL would end the whole transaction at the failed read).
void ReadUnderSavepoint(Connection& main, const std::function<void()>& step)
{
    Savepoint sp(main);
    step();
    sp.release();
}

QString Why(const PosError& e)
{
    return e.description();
}

void Failed(MasterDownloadResult& r, const QString& table, const QString& why)
{
    r.Failed << table + QStringLiteral(": ") + why;
    WriteLog(kLogCodeMasterDownload, QStringLiteral("코드 수신 실패 ") + table + QStringLiteral(": ") + why);
}

// The same with the failure's real cause kept for the cashier (the first one known).
void Failed(MasterDownloadResult& r, const QString& table, const PosError& e)
{
    if (r.Cause.isEmpty())
        r.Cause = e.cause();
    Failed(r, table, Why(e));
}

// Called every kCopyProgressRows rows with the rows loaded so far.
using RowProgress = std::function<void(int64_t rows)>;

// The rows so far beside a table's name, of all when known: " 12000/50000". The terminal's count
// of yesterday may be short of today's: past it the rows alone.
QString RowsSoFar(int64_t done, int64_t all)
{
    return all > 0 && done <= all ? QStringLiteral(" %1/%2").arg(done).arg(all) : QStringLiteral(" %1").arg(done);
}

// Drops the local table, makes it again from the catalogue and fills it from the main's rows as
// they are read. All in one transaction: on any failure the old table with its rows, and the
// goods with their word index, are back. The goods are renewed in place with their word index
// whole at the end (RenewGoodsTable).
void ReplaceTable(Connection& main, const QString& table, const QString& baseName, const RowProgress& progress)
{
    const bool words = IsGoodsWordIndexTable(table);
    std::optional<GoodsReplaceScope> plainFree;
    if (words)
        plainFree.emplace(PosConn);
    TransScope trans(PosConn);
    if (!words) {
        if (TableExists(PosConn, table))
            PosConn.execute(QStringLiteral("Drop Table ") + table);
        CreateCatalogueTable(PosConn, baseName, table);
    }
    int64_t rows = 0;
    const auto row = [&](const SqlArgs&, QByteArrayView) {
        if (++rows % kCopyProgressRows == 0 && progress)
            progress(rows);
    };
    if (words)
        RenewGoodsTable(main, QStringLiteral(" Select * From ") + table, PosConn, {}, row);
    else
        InsertRowsStreamed(main, QStringLiteral(" Select * From ") + table, {}, PosConn, table, {}, row);
    trans.commit();
}

// The table files earlier versions wrote on the way (hundreds of megabytes for the goods of a
// large store) that nothing ever read: their room goes back to the disk.
void RemoveOldDumps(const QStringList& tables)
{
    const QDir folder(QDir(DataDir()).filePath(QStringLiteral("ZevBackup")));
    for (const QString& t : tables)
        QFile::remove(folder.filePath(t + QStringLiteral(".txt")));
}

// The rows of each table on the main, in one statement; each 0 when it cannot tell (a table
// missing there fails on its own when it is read).
std::vector<int64_t> RowsOnMain(Connection& main, const QStringList& tables)
{
    QStringList counts;
    for (const QString& t : tables)
        counts << QStringLiteral("(Select count(*) From ") + t + u')';
    std::vector<int64_t> rows(std::size_t(tables.size()), 0);
    try {
        // Read as the tables are, so that a wait's window paints while the server counts.
        ReadUnderSavepoint(main, [&] {
            main.queryEach(QStringLiteral(" Select ") + counts.join(u','), {}, [](const QStringList&) {}, [&](const SqlArgs& row, QByteArrayView) {
                for (std::size_t i = 0; i < rows.size() && i < row.size(); ++i)
                    rows[i] = row[i].variant().toLongLong();
            });
        });
    } catch (const PosError&) {
        // Only the bar goes by it.
    }
    return rows;
}

// Each table's share of the login's bar: the rows the terminal holds of it (a catalogue changes
// little from one morning to the next, and counting the main's goods cost the download 65-300 ms
// more), the main's counted, in one statement, only for the tables the terminal holds empty.
std::vector<int64_t> RowsForBar(Connection& main, const QStringList& tables)
{
    std::vector<int64_t> rows(std::size_t(tables.size()), 0);
    QStringList unknown;
    std::vector<std::size_t> at;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        try {
            // The goods as the last download kept them: counting them reads a whole index.
            if (const std::optional<int64_t> kept = IsGoodsWordIndexTable(tables[i]) ? KeptGoodsCount(PosConn) : std::nullopt)
                rows[std::size_t(i)] = *kept;
            else if (TableExists(PosConn, tables[i]))
                rows[std::size_t(i)] = PosConn.query(QStringLiteral("Select count(*) From ") + tables[i]).getInt64(0);
        } catch (const PosError&) {
            // Counted on the main below.
        }
        if (rows[std::size_t(i)] == 0) {
            unknown << tables[i];
            at.push_back(std::size_t(i));
        }
    }
    if (!unknown.isEmpty()) {
        const std::vector<int64_t> counted = RowsOnMain(main, unknown);
        for (std::size_t j = 0; j < at.size(); ++j)
            rows[at[j]] = counted[j];
    }
    return rows;
}

// The direct road's copy of a table; the goods as the dumps load them.
void CopyMasterTable(Connection& main, const QString& select, const QString& table, const RowProgress& progress)
{
    ReadUnderSavepoint(main, [&] {
        if (!IsGoodsWordIndexTable(table)) {
            CopyTableStreamed(main, select, {}, PosConn, table, progress);
            return;
        }
        GoodsReplaceScope plainFree(PosConn);
        TransScope trans(PosConn);
        int64_t rows = 0;
        RenewGoodsTable(main, select, PosConn, {}, [&](const SqlArgs&, QByteArrayView) {
            if (++rows % kCopyProgressRows == 0 && progress)
                progress(rows);
        });
        trans.commit();
    });
}

// The local customers replaced by the main database's, unless this terminal holds totals of its own.
void ReplaceCustomersUnlessTotals(Connection& main, const RowProgress& progress)
{
    if (PosConn.query(QStringLiteral("Select count(*) From CstCode Where CcdJumsu<>0 Or CcdVelda<>0")).getInt64(0) > 0)
        return;
    ReadUnderSavepoint(main, [&] { CopyTableStreamed(main, CstCodeZeroTotalsSelect(), {}, PosConn, QStringLiteral("CstCode"), progress); });
}

// The download's commits on the terminal's SQLite file do not wait for the disk, not even the
// first after the day before's checkpoint, which would sync the log's new header (tens to hundreds
// of milliseconds on a busy disk): a power cut can lose only the last of them, never half of one
// (the log's frames are taken back only as far as their checksums run unbroken, in order), so
// every table is still old or new. The end (PutOnDisk), with the link's own setting back, writes
// them all to the disk before the caller stamps the day in its settings file: a cut that loses
// commits loses that stamp too, and the next login downloads again.
class CommitsUnsynced {
public:
    CommitsUnsynced()
    {
        if (!PosConn.isOpen() || PosConn.engine() != DbEngine::SQLite || PosConn.transDepth() > 0)
            return;
        was_ = PosConn.query(QStringLiteral("PRAGMA synchronous")).getInt(0);
        PosConn.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        // A wait's watch on the link copies the log into the file apart; without one the goods'
        // COMMIT would checkpoint and sync on its way, and the end does it once.
        if (PaintsThroughStatements::On(PosConn))
            return;
        checkpointWas_ = PosConn.query(QStringLiteral("PRAGMA wal_autocheckpoint")).getInt(0);
        PosConn.execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    }
    ~CommitsUnsynced() { restore(); }
    CommitsUnsynced(const CommitsUnsynced&) = delete;
    CommitsUnsynced& operator=(const CommitsUnsynced&) = delete;

    // Before the end's checkpoint, which syncs the log and the file by the link's own setting.
    void restore()
    {
        if (was_ < 0)
            return;
        try {
            PosConn.execute(QStringLiteral("PRAGMA synchronous = %1").arg(was_));
            if (checkpointWas_ >= 0)
                PosConn.execute(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(checkpointWas_));
        } catch (const PosError&) {
            // Only a link that has just failed refuses it; the setting is this link's alone.
        }
        was_ = checkpointWas_ = -1;
    }

private:
    int was_ = -1;
    int checkpointWas_ = -1;
};

// The terminal's SQLite file keeps its write-ahead log at the largest size a transaction made it:
// a whole table's rows, or a replacement rolled back on a full disk. The room goes back to the
// disk at the end of the download instead of staying taken through the day. A complete checkpoint
// has synced the log and the file; one a reader held back leaves the log, synced here. False when
// the download's commits may not be on the disk.
bool PutOnDisk()
{
    if (!PosConn.isOpen() || PosConn.engine() != DbEngine::SQLite || PosConn.transDepth() > 0)
        return true;
    // A wait's watch copies the log into the file apart, the window painted meanwhile; what is
    // left (nothing, unless a reader held the copy back) is checked below.
    PaintsThroughStatements::EmptyLog(PosConn);
    try {
        if (PosConn.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).getInt(0) == 0)
            return true;
        const QString file = PosConn.query(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")).getText(0);
        QFile log(file + QStringLiteral("-wal"));
        if (log.open(QIODevice::ReadOnly) && ::fsync(log.handle()) == 0)
            return true;
        WriteLog(kLogCodeMasterDownload, QStringLiteral("로그 동기화 실패: ") + log.errorString());
    } catch (const PosError& e) {
        WriteLog(kLogCodeMasterDownload, QStringLiteral("로그 정리 실패: ") + e.description());
    }
    return false;
}

MasterDownloadResult g_lastDownload;

MasterDownloadResult Finished(MasterDownloadResult r, CommitsUnsynced* unsynced = nullptr)
{
    if (unsynced)
        unsynced->restore();
    if (r.Ran && !PutOnDisk() && r.Failed.isEmpty())
        Failed(r, QStringLiteral("PosDB"), QStringLiteral("sync"));
    g_lastDownload = r;
    return r;
}

} // namespace

bool MasterDownloadWhole(const MasterDownloadResult& result)
{
    return result.Ran && result.Failed.isEmpty();
}

const MasterDownloadResult& LastMasterDownload()
{
    return g_lastDownload;
}

QStringList MasterTables(int16_t monthCode)
{
    QStringList tables{u"ComCode"_qs, u"ZevRegistry"_qs, u"ZevEnvironment"_qs, u"LogOn"_qs, u"Manage"_qs,
                       u"GdsCode"_qs, u"BarCode"_qs,     u"GdsName"_qs,        u"PsnCode"_qs, u"TrsCode"_qs,
                       u"ExtCode"_qs, u"TrsPris"_qs,     u"SleDate"_qs,        u"KeyCode"_qs, u"KeyCode2"_qs,
                       u"CmsCode"_qs, u"BsnCode"_qs,     u"BssCode"_qs,        u"BfnCode"_qs, u"BfsCode"_qs,
                       u"OmaGods"_qs};
    tables << MonthTableName(QString(), QStringLiteral("TrsMast"), monthCode);
    return tables;
}

MasterDownloadResult DownloadMasterTables(const std::function<void(const QString& table, int percent)>& progress)
{
    MasterDownloadResult r;
    if (PosSettings.gsSetPosDB.isEmpty() || PosSettings.gsSetMainDB.isEmpty())
        return Finished(r);
    r.Ran = true;
    const int16_t month = MonthCode(platform::Today().year(), platform::Today().month());
    const QStringList tables = MasterTables(month);
    auto show = [&](const QString& text, double percent) {
        if (progress)
            progress(text, int(percent));
    };
    Connection main;
    try {
        main = OpenMainSource();
    } catch (const PosError& e) {
        // Nothing was touched: every table keeps its rows.
        Failed(r, QStringLiteral("MainDB"), e);
        return Finished(r);
    }
    RemoveOldDumps(tables);
    const SnapshotEnd snapshotEnd{main};
    const PaintsThroughStatements paints(PosConn);
    CommitsUnsynced unsynced;
    // A table's share of the bar is its rows (and one, so that an empty table moves it too); the
    // customers take the last 5 %.
    const std::vector<int64_t> rows = RowsForBar(main, QStringList(tables) << QStringLiteral("CstCode"));
    double total = 0;
    for (std::size_t i = 0; i < std::size_t(tables.size()); ++i)
        total += double(rows[i] + 1);
    double before = 0;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& t = tables[i];
        const double share = double(rows[std::size_t(i)] + 1);
        auto at = [&](int64_t done) { return 95.0 * (before + std::min(share, double(done))) / total; };
        show(t, at(0));
        try {
            ReadUnderSavepoint(main, [&] {
                ReplaceTable(main, t, t == tables.last() ? QStringLiteral("TrsMast") : t,
                             [&](int64_t done) { show(t + RowsSoFar(done, rows[std::size_t(i)]), at(done)); });
            });
            r.Renewed << t;
        } catch (const PosError& e) {
            Failed(r, t, e);
        }
        before += share;
    }
    show(QStringLiteral("CstCode"), 95);
    const double customers = double(rows.back() + 1);
    try {
        ReplaceCustomersUnlessTotals(main, [&](int64_t done) {
            show(QStringLiteral("CstCode") + RowsSoFar(done, rows.back()), 95.0 + 5.0 * std::min(1.0, double(done) / customers));
        });
        r.Renewed << QStringLiteral("CstCode");
    } catch (const PosError& e) {
        Failed(r, QStringLiteral("CstCode"), e);
    }
    show(QStringLiteral("CstCode"), 100);
    return Finished(r, &unsynced);
}

MasterDownloadResult ReceiveCodeTables(const std::function<void(const QString& table, int percent)>& progress)
{
    MasterDownloadResult r;
    if (PosSettings.gsSetPosDB.isEmpty() || PosSettings.gsSetMainDB.isEmpty())
        return Finished(r);
    r.Ran = true;
    const QStringList tables = MasterTables(MonthCode(platform::Today().year(), platform::Today().month()));
    auto show = [&](const QString& text, int percent) {
        if (progress)
            progress(text, percent);
    };
    QString current = tables.first();
    Connection main;
    const SnapshotEnd snapshotEnd{main};
    const PaintsThroughStatements paints(PosConn);
    CommitsUnsynced unsynced;
    try {
        main = OpenMainSource();
        // Each step shows its table and its place on the bar before it starts; inside a large
        // table the rows so far, the bar moving on toward the next step's place.
        QStringList steps = tables.mid(0, 21);
        steps << QStringLiteral("CstCode") << tables.last();
        const std::vector<int64_t> rows = RowsOnMain(main, steps);
        auto inside = [&](int step, const QString& text) {
            const double from = step / 23.0 * 100;
            const double to = step < 23 ? (step + 1) / 23.0 * 100 : 100;
            const int64_t all = rows[std::size_t(step - 1)];
            return [&, from, to, all, text](int64_t done) {
                const QString counted = all > 0 ? QStringLiteral(" %1/%2").arg(done).arg(all) : QStringLiteral(" %1").arg(done);
                show(text + counted, int(from + (to - from) * std::min(1.0, all > 0 ? double(done) / double(all) : 0.0)));
            };
        };
        for (int step = 1; step <= 21; ++step) {
            current = tables[step - 1];
            show(current, int(step / 23.0 * 100));
            CopyMasterTable(main, QStringLiteral(" Select * From ") + current, current, inside(step, current));
            r.Renewed << current;
        }
        current = QStringLiteral("CstCode");
        show(current, int(22 / 23.0 * 100));
        ReadUnderSavepoint(main, [&] { CopyTableStreamed(main, CstCodeZeroTotalsSelect(), {}, PosConn, current, inside(22, current)); });
        r.Renewed << current;
        current = tables.last();
        show(QStringLiteral("TrsMast"), 100);
        try {
            CopyMasterTable(main, QStringLiteral(" Select * From ") + current, current, inside(23, QStringLiteral("TrsMast")));
            r.Renewed << current;
        } catch (const PosError& e) {
            Failed(r, current, e);
        }
    } catch (const PosError& e) {
        Failed(r, current, e);
    }
    return Finished(r, &unsynced);
}

QString MasterDownloadNotice(const MasterDownloadResult& result)
{
    if (result.Failed.isEmpty())
        return QString();
    // The tables and the engine's words are for the log; the cashier reads what it means.
    QString notice = QStringLiteral("코드 수신 실패: 받지 못한 자료 %1가지는 이전 자료를 그대로 사용합니다.\r\n"
                                    "다음 로그인 때 다시 받습니다.")
                         .arg(result.Failed.size());
    // What stopped it, where the failure knows (the terminal's disk full): the next login would
    // meet the same until it is mended.
    if (!result.Cause.isEmpty())
        notice += QStringLiteral("\r\n") + result.Cause;
    return notice;
}

void ShowMasterDownloadNotice(const MasterDownloadResult& result)
{
    const QString notice = MasterDownloadNotice(result);
    if (!notice.isEmpty())
        platform::MsgBox(WithFailureRef(notice, NoteFailure(QStringLiteral("master download"), result.Failed.join(QStringLiteral("; ")))),
                         platform::vbCritical, QStringLiteral("전송오류!!"));
}
