#include "db/word_index.h"

#include "core/pos_error.h"
#include "db/native_statement.h"
#include "db/word_index_grams.h"
#include "db/word_index_sql.h"

#include <QDebug>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace {

// The statements' texts, from word_index_sql.h.
using word_index_sql::AllSqliteGramStatements;
using word_index_sql::BatchFillSql;
using word_index_sql::BatchWordsSql;
using word_index_sql::BuildBesideSql;
using word_index_sql::kTrigramBuildLock;
using word_index_sql::ReleaseTrigramBuildLockSql;
using word_index_sql::SqliteStepSql;
using word_index_sql::StepBesideSql;
using word_index_sql::StepFunctionSql;
using word_index_sql::TakeTrigramBuildLockSql;
using word_index_sql::TrigramIndexStatements;
using word_index_sql::ColumnList;
using word_index_sql::PgGramStatements;
using word_index_sql::PgIndexBody;
using word_index_sql::PgIndexName;
using word_index_sql::PgIndexParts;
using word_index_sql::SqliteGramStatements;
using word_index_sql::SqliteStatements;

} // namespace

bool IsGoodsWordIndexTable(const QString& tableName)
{
    return tableName.compare(u"GdsCode", Qt::CaseInsensitive) == 0;
}

const QStringList& GoodsWordColumns()
{
    static const QStringList columns{u"GcdName"_qs,        u"GcdKyg"_qs,         u"GcdBarcode"_qs, u"GcdBoxBarcode"_qs,
                                     u"GcdMboxBarcode"_qs, u"GcdBboxBarcode"_qs, u"GcdCompNo"_qs};
    return columns;
}

QStringList GoodsWordIndexNames(DbEngine engine)
{
    if (engine == DbEngine::SQLite)
        return {kGoodsWordTable.toLower(), kGoodsGramTable.toLower(), kGoodsGramFoldTable.toLower()};
    QStringList names{kGoodsGramTable.toLower()};
    for (const QString& c : PgIndexParts())
        names << PgIndexName(c).toLower();
    return names;
}

namespace {

// Every statement of the index, made where missing and filled from the goods rows there now.
QStringList IndexStatements(DbEngine engine)
{
    if (engine == DbEngine::SQLite)
        return SqliteStatements(true) + SqliteGramStatements(true);
    QStringList statements{QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")};
    for (const QString& c : PgIndexParts())
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON GdsCode %2").arg(PgIndexName(c), PgIndexBody(c));
    return statements + PgGramStatements();
}

// While it stands, SQLite's sorts on conn (the gram table's key index: millions of rows, the most
// of the index's making after its rows) take a second thread; the link's own setting back after.
class SortThreads {
public:
    explicit SortThreads(Connection& conn) : conn_(conn), was_(conn.query(QStringLiteral("PRAGMA threads")).getInt(0))
    {
        conn.execute(QStringLiteral("PRAGMA threads = 2"));
    }
    ~SortThreads()
    {
        try {
            conn_.execute(QStringLiteral("PRAGMA threads = %1").arg(was_));
        } catch (const PosError&) {
            // Only a link that has just failed refuses it; the setting is this link's alone.
        }
    }
    SortThreads(const SortThreads&) = delete;
    SortThreads& operator=(const SortThreads&) = delete;

private:
    Connection& conn_;
    int was_;
};

// Every statement of the index on conn; SQLite's gram rows made by the program where it can (the
// statement that makes them took most of a new catalogue's index).
void MakeIndex(Connection& conn)
{
    const bool lite = conn.engine() == DbEngine::SQLite;
    const QString gramFill = lite ? word_index_sql::SqliteGramFillSql() : QString();
    std::optional<SortThreads> threads;
    if (lite)
        threads.emplace(conn);
    for (const QString& sql : IndexStatements(conn.engine()))
        if (!lite || sql != gramFill || !FillGoodsGramsHere(conn))
            conn.execute(sql);
}

} // namespace

namespace {

bool PgHas(Connection& conn, const QString& name)
{
    return conn.query(QStringLiteral("SELECT CASE WHEN to_regclass(?) IS NULL THEN 0 ELSE 1 END"), {name.toLower()}).getInt64(0) == 1;
}

bool SqliteHas(Connection& conn, const QString& name)
{
    return conn.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {name})
               .getInt64(0)
        > 0;
}

// The databases (by connection text) where this process left a fill mark or met one: the sales
// screen starts the batches there without asking every database at every show.
QSet<QString>& FillsNoted()
{
    static QSet<QString> noted;
    return noted;
}

void NoteFill(Connection& conn)
{
    FillsNoted().insert(conn.connText());
}

bool HasFillMark(Connection& conn)
{
    return conn.engine() == DbEngine::SQLite ? SqliteHas(conn, kGoodsGramFillTable) : PgHas(conn, kGoodsGramFillTable);
}

// The fill mark before the first goods, or at the last when only PostgreSQL's trigram indexes
// are missing. SQLite's keeps the batch's end too, which its fill statements read in place of
// bound values (each names the goods' range many times over).
void MakeFillMark(Connection& conn, bool atEnd)
{
    const bool lite = conn.engine() == DbEngine::SQLite;
    conn.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kGoodsGramFillTable);
    conn.execute(lite ? QStringLiteral("CREATE TABLE %1 (GgfKey NUMERIC NOT NULL, GgfUpto NUMERIC)").arg(kGoodsGramFillTable)
                      : QStringLiteral("CREATE TABLE %1 (GgfKey numeric(10,0) NOT NULL)").arg(kGoodsGramFillTable));
    conn.execute(QStringLiteral("INSERT INTO %1 (GgfKey) SELECT %2 FROM GdsCode")
                     .arg(kGoodsGramFillTable, atEnd ? QStringLiteral("coalesce(max(GcdKey), 0)") : QStringLiteral("coalesce(min(GcdKey), 0) - 1")));
}

// PostgreSQL's first build on a main in use, the short step the table check makes: the gram table
// empty with its trigger and the fill mark, in one transaction that holds the goods table only
// while the trigger is made. From the trigger on every write keeps its goods' grams; the batches
// (FillGoodsWordIndexBatch) then fill the goods before it, and build the trigram indexes
// concurrently, later. A gram table with its trigger and no mark is whole: only trigram indexes
// were missing, which the batches' last steps build.
void StartPgIndexInUse(Connection& conn)
{
    const bool whole =
        PgHas(conn, kGoodsGramTable)
        && conn.query(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'gdscodegramskeep' AND tgrelid = to_regclass('gdscode')"))
                   .getInt64(0)
               > 0;
    TransScope trans(conn);
    MakeFillMark(conn, whole);
    if (!whole) {
        conn.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kGoodsGramTable);
        for (const QString& sql : PgGramStatements(false))
            conn.execute(sql);
    }
    trans.commit();
    NoteFill(conn);
}

// PostgreSQL's indexes of the lookup left to build (trigram, then the list's order), in that order,
// and of those the ones there but invalid (a concurrent build cut short). One statement: the fill's
// first and last steps ask it on the cashier's link.
QStringList PgTrigramIndexesLeft(Connection& conn, QStringList* invalid = nullptr)
{
    QStringList rows;
    for (const QString& c : PgIndexParts())
        rows << QStringLiteral("('%1', %2)").arg(PgIndexName(c).toLower()).arg(rows.size());
    Recordset r = conn.query(QStringLiteral("SELECT CASE WHEN to_regclass(n) IS NULL THEN 0 ELSE 1 END, "
                                            "(SELECT count(*) FROM pg_index WHERE indexrelid = to_regclass(n) AND indisvalid) "
                                            "FROM (VALUES %1) v(n, o) ORDER BY o")
                                 .arg(rows.join(u',')));
    QStringList left;
    for (const QString& c : PgIndexParts()) {
        if (r.eof())
            break;
        if (r.getInt64(1) == 0) {
            left << c;
            if (invalid && r.getInt64(0) == 1)
                *invalid << c;
        }
        r.moveNext();
    }
    return left;
}

} // namespace

void EnsureGoodsWordIndex(Connection& conn)
{
    try {
        // A fill under way goes on from its mark, by its batches.
        if (HasFillMark(conn)) {
            NoteFill(conn);
            return;
        }
        // A main in use: its goods are not held for the fill, which runs after the check.
        if (conn.engine() == DbEngine::PostgreSQL && conn.transDepth() == 0
            && conn.query(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM GdsCode LIMIT 1) g")).getInt64(0) > 0) {
            StartPgIndexInUse(conn);
            return;
        }
    } catch (const PosError&) {
        // Left as far as it came: the lookup reads the goods without the unfinished parts.
        return;
    }
    // All or nothing: a half-made SQLite index would hide goods from the lookup. Without the
    // engine's trigram support the lookup reads the table, as it did before the index.
    const bool own = conn.transDepth() == 0;
    try {
        if (own)
            conn.beginTrans();
        const std::optional<PosError> failed = RunUnderSavepoint(conn, [&] { MakeIndex(conn); });
        if (own) {
            if (failed)
                conn.rollbackTrans();
            else
                conn.commitTrans();
        }
    } catch (const PosError&) {
        if (own && conn.transDepth() > 0) {
            try {
                conn.rollbackTrans();
            } catch (const PosError&) {
            }
        }
    }
}

void SuspendGoodsWordIndex(Connection& conn)
{
    if (conn.engine() == DbEngine::SQLite) {
        for (const char* t : {"GdsCodeWordsAdd", "GdsCodeWordsDrop", "GdsCodeWordsChange", "GdsCodeGramsAdd",
                              "GdsCodeGramsDrop", "GdsCodeGramsChange"})
            conn.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1StringView(t));
        return;
    }
    conn.execute(QStringLiteral("DROP TRIGGER IF EXISTS GdsCodeGramsKeep ON GdsCode"));
    for (const QString& c : PgIndexParts())
        conn.execute(QStringLiteral("DROP INDEX IF EXISTS ") + PgIndexName(c));
}

void FillGoodsWordIndex(Connection& conn)
{
    TransScope trans(conn);
    // Made again rather than emptied: deleting millions of index rows one by one takes longer
    // than filling them.
    if (conn.engine() == DbEngine::SQLite)
        conn.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kGoodsWordTable);
    conn.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kGoodsGramTable);
    conn.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kGoodsGramFillTable);
    MakeIndex(conn);
    trans.commit();
}

void ResetGoodsWordIndex(Connection& conn)
{
    TransScope trans(conn);
    const bool lite = conn.engine() == DbEngine::SQLite;
    if (lite)
        conn.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kGoodsWordTable);
    conn.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kGoodsGramTable);
    for (const QString& sql : lite ? SqliteStatements(false) + SqliteGramStatements(false) : PgGramStatements(false))
        conn.execute(sql);
    MakeFillMark(conn, false);
    trans.commit();
    NoteFill(conn);
}

GoodsReplaceScope::GoodsReplaceScope(Connection& conn) : conn_(conn)
{
    if (conn.engine() != DbEngine::SQLite)
        return;
    was_ = conn.query(QStringLiteral("PRAGMA secure_delete")).getInt(0);
    conn.execute(QStringLiteral("PRAGMA secure_delete = FAST"));
}

GoodsReplaceScope::~GoodsReplaceScope()
{
    if (was_ < 0)
        return;
    try {
        conn_.execute(QStringLiteral("PRAGMA secure_delete = %1").arg(was_));
    } catch (const PosError&) {
        // Only a link that has just failed refuses it; the setting is this link's alone.
    }
}

bool GoodsWordIndexFillPending(Connection& conn)
{
    return HasFillMark(conn);
}

bool GoodsWordIndexWhole(Connection& conn)
{
    if (conn.engine() == DbEngine::SQLite) {
        static const QStringList tables{kGoodsWordTable, kGoodsGramTable, kGoodsGramPosTable, kGoodsGramFoldTable};
        static const QStringList triggers{u"GdsCodeWordsAdd"_qs, u"GdsCodeWordsDrop"_qs, u"GdsCodeWordsChange"_qs,
                                          u"GdsCodeGramsAdd"_qs, u"GdsCodeGramsDrop"_qs, u"GdsCodeGramsChange"_qs};
        SqlArgs args;
        for (const QString& n : tables + triggers)
            args.push_back(SqlValue(n.toLower()));
        const QString marks = QStringLiteral("?") + QStringLiteral(", ?").repeated(args.size() - 1);
        return conn.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'trigger') AND lower(name) IN (%1)").arg(marks),
                          args)
                       .getInt64(0)
                == int64_t(args.size())
            && !HasFillMark(conn);
    }
    if (!PgHas(conn, kGoodsGramTable) || HasFillMark(conn)
        || conn.query(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'gdscodegramskeep' AND tgrelid = to_regclass('gdscode')"))
                   .getInt64(0)
               == 0)
        return false;
    return PgTrigramIndexesLeft(conn).isEmpty();
}

namespace {

// SQLite's primary code for a file another link holds.
constexpr long kSqliteBusy = 5;

// Whether another link holds the build lock now (asked without waiting).
bool TrigramBuildLockTaken(Connection& conn)
{
    // Taken and let go in one round trip.
    return conn.query(QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(%1) THEN CASE WHEN pg_advisory_unlock(%1) THEN 0 ELSE 0 END ELSE 1 END")
                          .arg(kTrigramBuildLock))
               .getInt64(0)
        == 1;
}

bool IndexThere(Connection& conn, const QString& column)
{
    return PgHas(conn, PgIndexName(column));
}

// The engine can make trigram indexes at all; without, the lookup reads longer words from the goods
// as before the index, and the fill ends without them.
bool TrigramSupported(Connection& conn)
{
    // The extension made already answers without the server reading its extension files.
    return conn.query(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm') THEN 1 "
                                     "ELSE (SELECT count(*) FROM pg_available_extensions WHERE name = 'pg_trgm') END"))
               .getInt64(0)
        > 0;
}

// The build of column's index on conn itself, the lock waited for between tries; an index another
// terminal built meanwhile is kept.
void BuildOnLink(Connection& conn, const QString& column)
{
    while (conn.query(QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(%1) THEN 1 ELSE 0 END").arg(kTrigramBuildLock)).getInt64(0) == 0)
        QThread::msleep(100);
    try {
        if (PgTrigramIndexesLeft(conn).contains(column))
            for (const QString& sql : TrigramIndexStatements(column, IndexThere(conn, column)))
                conn.execute(sql);
        conn.query(ReleaseTrigramBuildLockSql());
    } catch (const PosError&) {
        try {
            conn.query(ReleaseTrigramBuildLockSql());
        } catch (const PosError&) {
        }
        throw;
    }
}

// A step's own settings of the link's SQLite file, put back after: the busy wait made short, and
// the COMMIT not waiting for the disk (a step lost to a power cut is done again from its mark,
// written in the same transaction; a COMMIT waiting on a busy disk held the cashier's screen
// past the step). PostgreSQL's step sets its own.
class StepLinkSettings {
public:
    StepLinkSettings(Connection& conn, bool on) : conn_(conn)
    {
        if (!on || conn.engine() != DbEngine::SQLite)
            return;
        was_ = conn.query(QStringLiteral("PRAGMA busy_timeout")).getInt(0);
        synchronousWas_ = conn.query(QStringLiteral("PRAGMA synchronous")).getInt(0);
        conn.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(kGoodsWordStepLockWaitMs));
        conn.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    ~StepLinkSettings()
    {
        if (was_ < 0)
            return;
        try {
            conn_.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(was_));
            conn_.execute(QStringLiteral("PRAGMA synchronous = %1").arg(synchronousWas_));
        } catch (const PosError&) {
        }
    }
    StepLinkSettings(const StepLinkSettings&) = delete;
    StepLinkSettings& operator=(const StepLinkSettings&) = delete;

private:
    Connection& conn_;
    int was_ = -1;
    int synchronousWas_ = 2;
};

enum class BatchOutcome { Filled, Later, NoGoodsLeft };

// One batch of grams after the mark in a transaction of its own. patient false: a lock another
// link holds (the mark, a goods row being written) is not waited for, the batch is left for later.
BatchOutcome FillBatch(Connection& conn, int goods, bool patient)
{
    const bool lite = conn.engine() == DbEngine::SQLite;
    const QString next = QStringLiteral("SELECT max(GcdKey) FROM (SELECT GcdKey FROM GdsCode WHERE GcdKey > ? ORDER BY GcdKey LIMIT ?) b");
    StepLinkSettings stepSettings(conn, !patient);
    TransScope trans(conn);
    if (!lite && !patient) {
        // A lost COMMIT loses a batch with its mark, done again; the step does not wait for the disk.
        conn.execute(QStringLiteral("SET LOCAL synchronous_commit = off"));
        conn.execute(QStringLiteral("SET LOCAL lock_timeout = %1").arg(kGoodsWordStepLockWaitMs));
    }
    // Terminals filling one main take their batches in turn.
    const Recordset mark = conn.query(QStringLiteral("SELECT GgfKey FROM ") + kGoodsGramFillTable
                                      + (lite ? QString() : patient ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" FOR UPDATE SKIP LOCKED")));
    if (mark.eof())
        return BatchOutcome::Later;
    const QString from = mark.getText(0);
    Recordset upto = conn.queryKept(next, {SqlValue(from), SqlValue(goods)});
    if (upto.isNull(0))
        return BatchOutcome::NoGoodsLeft;
    const QString to = upto.getText(0);
    const SqlArgs range{SqlValue(from), SqlValue(to)};
    if (!lite && patient)
        // The goods locked before the grams' statement starts (see BatchFillSql).
        conn.query(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM GdsCode WHERE GcdKey > ? AND GcdKey <= ? FOR SHARE) g"), range);
    if (!lite && !patient) {
        // A goods another terminal is writing now: its batch waits for the next step rather than
        // the cashier for that terminal.
        const int64_t all = conn.query(QStringLiteral("SELECT count(*) FROM GdsCode WHERE GcdKey > ? AND GcdKey <= ?"), range).getInt64(0);
        if (conn.query(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM GdsCode WHERE GcdKey > ? AND GcdKey <= ? FOR SHARE SKIP LOCKED) g"), range)
                .getInt64(0)
            < all)
            return BatchOutcome::Later;
    }
    if (lite) {
        conn.executeKept(QStringLiteral("UPDATE %1 SET GgfUpto = ?").arg(kGoodsGramFillTable), {SqlValue(to)});
        conn.executeKept(BatchWordsSql());
        // The grams made by the program where its table of them is on the link.
        conn.executeKept(SharedSqliteHandle(conn.database()) ? word_index_sql::SqliteBatchGramsSql() : BatchFillSql(DbEngine::SQLite));
    } else {
        conn.executeKept(BatchFillSql(DbEngine::PostgreSQL), {SqlValue(from), SqlValue(to)});
    }
    conn.executeKept(QStringLiteral("UPDATE %1 SET GgfKey = ?").arg(kGoodsGramFillTable), {SqlValue(to)});
    trans.commit();
    return BatchOutcome::Filled;
}

// The end of the fill, the grams all there: the mark dropped, or a failure raised with the mark kept.
void DropFillMark(Connection& conn)
{
    conn.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kGoodsGramFillTable);
}

} // namespace

bool FillGoodsWordIndexBatch(Connection& conn, int goods)
{
    if (conn.transDepth() > 0)
        throw PosError(5, QStringLiteral("The goods word index is filled outside a transaction"));
    if (!HasFillMark(conn))
        return false;
    if (FillBatch(conn, goods, true) == BatchOutcome::Filled)
        return true;
    if (conn.engine() == DbEngine::PostgreSQL) {
        // The trigram indexes, one a step.
        const QStringList left = PgTrigramIndexesLeft(conn);
        if (!left.isEmpty() && TrigramSupported(conn)) {
            BuildOnLink(conn, left.first());
            return true;
        }
    }
    DropFillMark(conn);
    return false;
}

void FinishGoodsWordIndex(Connection& conn)
{
    while (FillGoodsWordIndexBatch(conn))
        ;
}

bool TakeGoodsWordIndexFillNote(Connection& conn)
{
    return conn.isOpen() && FillsNoted().remove(conn.connText());
}

GoodsWordIndexSteps::GoodsWordIndexSteps(Connection& conn, int firstGoods)
    : conn_(conn), link_(conn.linkId()), goods_(std::max(1, firstGoods)),
      checkpoint_(conn.isOpen() && conn.engine() == DbEngine::SQLite ? SqliteApartCheckpoint::Make(conn.database()) : nullptr)
{
}

GoodsWordIndexSteps::~GoodsWordIndexSteps()
{
    if (apart_)
        apart_->cancel();
    if (stepRun_)
        stepRun_->cancel();
    const bool sameLink = conn_.isOpen() && conn_.linkId() == link_;
    if (sqliteSteps_ && sameLink)
        sqliteSteps_->restoreLink();
    if (linkSet_ && sameLink) {
        try {
            conn_.execute(QStringLiteral("PRAGMA cache_size = %1").arg(cacheWas_));
            conn_.execute(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(checkpointWas_));
        } catch (const PosError&) {
        }
    }
}

bool GoodsWordIndexSteps::onLink(const Connection& conn) const
{
    return conn.linkId() == link_;
}

GoodsWordIndexSteps::Outcome GoodsWordIndexSteps::step()
{
    if (!conn_.isOpen() || conn_.linkId() != link_)
        return Outcome::Failed;
    if (stepping_ && stepRun_ && stepRun_->state() == PgApartRun::State::Running)
        return Outcome::Beside;
    if (stepping_ && sqliteSteps_ && sqliteSteps_->state() == SqliteApartSteps::State::Running)
        return Outcome::Beside;
    if (gramsDone_ && apart_ && apart_->state() == PgApartRun::State::Running)
        return Outcome::Waiting;
    if (conn_.transDepth() > 0)
        return Outcome::Later;
    try {
        const Outcome o = tryStep();
        failures_ = 0;
        return o;
    } catch (const PosError& e) {
        error_ = e.description();
        // A step cut short leaves the mark where the last whole one put it. The terminal's file
        // held by another writer is only waited for; any other failure is tried again a few
        // times, then left to the next login.
        if (conn_.engine() == DbEngine::SQLite && (e.number() & 0xff) == kSqliteBusy)
            return Outcome::Later;
        if (++failures_ >= kGoodsWordStepTries) {
            qWarning().noquote() << "goods word index fill:" << error_;
            return Outcome::Failed;
        }
        return Outcome::Later;
    }
}

namespace {

// PostgreSQL: a step beside the caller aims at this. It holds no loop, only the goods it reads
// (another terminal's write of one of them waits that long at most) and the fill mark; steps
// four times as long took hardly less a goods (0.57 ms at 50,000 goods, each gram then checked
// for a conflict).
constexpr int kGoodsWordStepBesideMs = 250;

// The next step's goods: the last one's scaled to the budget by its time, within a quarter and
// twice the last.
int ScaledGoods(int goods, qint64 ms, int budgetMs)
{
    return int(std::clamp<qint64>(goods * budgetMs / std::max<qint64>(ms, 1), std::max(1, goods / 4),
                                  std::min(goods * 2, kGoodsWordStepMostGoods)));
}

} // namespace

bool GoodsWordIndexSteps::trigramSupported()
{
    // Asked once: the server reads its extension files for it (half a second on a busy one).
    if (!trigram_)
        trigram_ = TrigramSupported(conn_);
    return *trigram_;
}

void GoodsWordIndexSteps::startBuildsBeside()
{
    // From the first step on: the builds read the goods, not the grams, and take hardly longer
    // beside the steps than after them.
    buildsLooked_ = true;
    QStringList invalid;
    const QStringList left = PgTrigramIndexesLeft(conn_, &invalid);
    if (left.isEmpty() || !trigramSupported() || TrigramBuildLockTaken(conn_))
        return;
    if ((apart_ = PgApartRun::Start(conn_.database(), BuildBesideSql(left, invalid))))
        apartColumn_ = left.first();
}

bool GoodsWordIndexSteps::stepBeside()
{
    // The mark as the last step left it, else asked.
    if (!markAt_) {
        const Recordset mark = conn_.query(QStringLiteral("SELECT GgfKey FROM ") + kGoodsGramFillTable);
        if (mark.eof())
            return false;
        markAt_ = mark.getText(0);
    }
    if (!stepRun_ || !stepRun_->run(StepBesideSql(goods_))) {
        if (!(stepRun_ = PgApartRun::Start(conn_.database(), QList<QByteArray>{StepFunctionSql()} + StepBesideSql(goods_), true))) {
            onLink_ = true;
            return false;
        }
    }
    stepping_ = true;
    stepFrom_ = *std::exchange(markAt_, std::nullopt);
    stepStarted_ = QDateTime::currentMSecsSinceEpoch();
    return true;
}

std::optional<GoodsWordIndexSteps::Outcome> GoodsWordIndexSteps::besideEnded()
{
    stepping_ = false;
    if (stepRun_->state() == PgApartRun::State::NoLink) {
        // No connection to be had beside: the next steps on the link.
        stepRun_.reset();
        markAt_.reset();
        onLink_ = true;
        return Outcome::Later;
    }
    if (stepRun_->state() == PgApartRun::State::Failed) {
        // The next step on a connection made again (its session's function with it).
        const QString why = stepRun_->error();
        stepRun_.reset();
        throw PosError(kErrDbFail, why);
    }
    if (!HasFillMark(conn_))
        return Outcome::Done;
    const QString at = conn_.query(QStringLiteral("SELECT GgfKey FROM ") + kGoodsGramFillTable).getText(0);
    if (at != stepFrom_) {
        markAt_ = at;
        goods_ = ScaledGoods(goods_, QDateTime::currentMSecsSinceEpoch() - stepStarted_, kGoodsWordStepBesideMs);
        return Outcome::More;
    }
    // Not moved: a lock held elsewhere, or no goods left after it.
    if (conn_.query(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM GdsCode WHERE GcdKey > ? LIMIT 1) g"), {SqlValue(at)}).getInt64(0) > 0)
        return Outcome::Later;
    gramsDone_ = true;
    stepRun_.reset();
    return std::nullopt;
}

GoodsWordIndexSteps::Outcome GoodsWordIndexSteps::tryStep()
{
    if (stepping_) {
        if (const std::optional<Outcome> o = sqliteSteps_ ? sqliteStepEnded() : besideEnded())
            return *o;
    } else if (!markAt_ && !HasFillMark(conn_)) {
        return Outcome::Done;
    }
    if (checkpoint_ && !linkSet_) {
        // For the steps' time on this link: the gram table's pages kept between steps (each step
        // writes into most of them), and the log copied into the file beside the caller, never
        // at a COMMIT (that copy and its syncs held the screen for seconds).
        cacheWas_ = conn_.query(QStringLiteral("PRAGMA cache_size")).getInt(0);
        checkpointWas_ = conn_.query(QStringLiteral("PRAGMA wal_autocheckpoint")).getInt(0);
        conn_.execute(QStringLiteral("PRAGMA cache_size = %1").arg(kGoodsWordStepCacheKib * -1));
        conn_.execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        linkSet_ = true;
    }
    if (!gramsDone_ && conn_.engine() == DbEngine::PostgreSQL && !onLink_) {
        // The caller's loop only looks at the step's progress: the goods' reads, the gram inserts
        // and the COMMIT (up to hundreds of ms on a busy server) run on a connection of their own.
        if (!buildsLooked_)
            startBuildsBeside();
        if (stepBeside())
            return Outcome::Beside;
    }
    if (!gramsDone_ && conn_.engine() == DbEngine::SQLite && !onLink_ && sqliteStepBeside())
        return Outcome::Beside;
    if (!gramsDone_) {
        QElapsedTimer took;
        took.start();
        switch (FillBatch(conn_, goods_, false)) {
        case BatchOutcome::Filled:
            // The step's size follows the time the loop waited for it, its COMMIT included, so
            // that it stays near its budget however fast the disk and long the names.
            if (checkpoint_)
                checkpoint_->start();
            goods_ = ScaledGoods(goods_, took.elapsed(), kGoodsWordStepBudgetMs);
            return Outcome::More;
        case BatchOutcome::Later:
            return Outcome::Later;
        case BatchOutcome::NoGoodsLeft:
            gramsDone_ = true;
            break;
        }
    }
    // The builds begun beside the steps are waited for.
    if (apart_ && apart_->state() == PgApartRun::State::Running)
        return Outcome::Waiting;
    if (conn_.engine() == DbEngine::PostgreSQL) {
        QStringList invalid;
        const QStringList left = PgTrigramIndexesLeft(conn_, &invalid);
        if (!left.isEmpty()) {
            if (const std::shared_ptr<PgApartRun> ended = std::exchange(apart_, nullptr)) {
                if (ended->state() == PgApartRun::State::NoLink)
                    onLink_ = true;
                else if (ended->state() == PgApartRun::State::Failed && left.first() == apartColumn_ && trigramSupported()) {
                    // Another terminal took the lock first: its build is waited for.
                    if (TrigramBuildLockTaken(conn_))
                        return Outcome::Waiting;
                    // The mark stays: tried again, and at the next login.
                    throw PosError(kErrDbFail, ended->error());
                }
            }
            if (trigramSupported()) {
                if (TrigramBuildLockTaken(conn_))
                    return Outcome::Waiting;
                // A trigram index takes seconds to minutes at a large catalogue and waits for
                // every write transaction on the goods: built on a connection of its own beside
                // the caller. On this link where that connection cannot be made.
                if (!onLink_) {
                    if ((apart_ = PgApartRun::Start(conn_.database(), BuildBesideSql(left, invalid)))) {
                        apartColumn_ = left.first();
                        return Outcome::Waiting;
                    }
                }
                BuildOnLink(conn_, left.first());
                return Outcome::More;
            }
        }
    }
    {
        // Unsynced as the steps: the last checkpoint beside syncs the log, and copies it into the
        // file before the cashier's next COMMIT would (which then finds it under way and goes on).
        StepLinkSettings stepSettings(conn_, true);
        DropFillMark(conn_);
    }
    if (checkpoint_)
        checkpoint_->start();
    return Outcome::Done;
}

bool GoodsWordIndexSteps::stepHoldsFile() const
{
    return sqliteSteps_ && sqliteSteps_->holding();
}

int GoodsWordIndexSteps::stepsGivenWay() const
{
    return givenWay_ + (sqliteSteps_ ? sqliteSteps_->gaveWay() : 0);
}

namespace {

// SQLite: a step beside the caller aims at this. A write of the caller's link takes the file from
// it at once; the longer step writes each page of the gram table it touches for more goods.
constexpr int kGoodsWordStepSqliteBesideMs = 1000;

} // namespace

bool GoodsWordIndexSteps::sqliteStepBeside()
{
    if (!sqliteSteps_ && !(sqliteSteps_ = SqliteApartSteps::Make(conn_.database(), kGoodsWordStepCacheKib))) {
        onLink_ = true;
        return false;
    }
    const Recordset mark = conn_.query(QStringLiteral("SELECT GgfKey FROM ") + kGoodsGramFillTable);
    if (mark.eof())
        return false;
    sqliteSteps_->run(SqliteStepSql(goods_));
    stepping_ = true;
    stepFrom_ = mark.getText(0);
    stepStarted_ = QDateTime::currentMSecsSinceEpoch();
    return true;
}

std::optional<GoodsWordIndexSteps::Outcome> GoodsWordIndexSteps::sqliteStepEnded()
{
    stepping_ = false;
    const SqliteApartSteps::State state = sqliteSteps_->state();
    if (state == SqliteApartSteps::State::GaveWay)
        // Rolled back whole for the link's write: done again once the link's transaction ends.
        return Outcome::More;
    if (state == SqliteApartSteps::State::Failed) {
        if ((sqliteSteps_->errorCode() & 0xff) == kSqliteBusy)
            return Outcome::Later;
        throw PosError(kErrDbFail, sqliteSteps_->error());
    }
    if (checkpoint_)
        checkpoint_->start();
    if (!HasFillMark(conn_))
        return Outcome::Done;
    if (conn_.query(QStringLiteral("SELECT GgfKey FROM ") + kGoodsGramFillTable).getText(0) != stepFrom_) {
        goods_ = ScaledGoods(goods_, QDateTime::currentMSecsSinceEpoch() - stepStarted_, kGoodsWordStepSqliteBesideMs);
        return Outcome::More;
    }
    // Not moved: no goods left after the mark (goods written from now on keep their grams by the
    // triggers). The link's own busy wait back before the mark's drop.
    gramsDone_ = true;
    givenWay_ += sqliteSteps_->gaveWay();
    sqliteSteps_->restoreLink();
    sqliteSteps_.reset();
    return std::nullopt;
}

bool GoodsWordTableReady(Connection& conn)
{
    if (conn.engine() != DbEngine::SQLite)
        return conn.query(QStringLiteral("SELECT CASE WHEN to_regclass(?) IS NULL OR to_regclass(?) IS NOT NULL THEN 0 ELSE 1 END"),
                          {kGoodsGramTable.toLower(), kGoodsGramFillTable.toLower()})
                   .getInt64(0)
            == 1;
    return conn.query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?) AND NOT EXISTS "
                                     "(SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE)"),
                      {kGoodsWordTable, kGoodsGramTable, kGoodsGramFillTable})
               .getInt64(0)
        == 2;
}

int GoodsOrderWalkRows(Connection& conn, bool wordTable, const QString& text, int pageRows)
{
    if (!wordTable || pageRows <= 0)
        return 0;
    double goods = 0;
    if (conn.engine() == DbEngine::SQLite) {
        // The name order's index made with the word index (a store filled before it has none),
        // and the goods by their last row number: counting them read the whole key index.
        const Recordset rs = conn.query(QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?), "
                                                       "(SELECT max(rowid) FROM GdsCode)"),
                                        {word_index_sql::SqliteNameOrderIndex()});
        if (rs.getInt64(0) == 0)
            return 0;
        goods = rs.getDouble(1);
    } else {
        // The planner's count of the goods; a table never analysed is new or small, and counted.
        goods = conn.query(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass('gdscode')")).getDouble(0);
    }
    if (goods <= 0)
        goods = double(conn.query(QStringLiteral("SELECT count(*) FROM GdsCode")).getInt64(0));
    // A goods read through its key costs several read along the order (a random read of the row
    // and its place in the sort: 5-10 times at 1,000,000 goods): the roads break even at the
    // square root of a quarter of a page times the goods.
    const double even = std::ceil(std::sqrt(double(pageRows) * goods / 4.0));
    // Counted well past the break-even point: the walk's length follows the count, and a goods
    // looked at along the order (its texts lowered and matched) costs several gram entries
    // counted (at 1,000,000 goods a count cut at the break-even point walked four times as far).
    SqlArgs args = GoodsGramArgs(text);
    args.push_back(SqlValue(qlonglong(16 * even)));
    const double found = double(
        conn.query(QStringLiteral("SELECT count(*) FROM (") + GoodsGramSelect() + QStringLiteral(" LIMIT ?) g"), args).getInt64(0));
    if (found < even)
        return 0;
    // Four times the rows that hold a page on average: a page shorter than that is read again by
    // the keys.
    return int(std::min(goods + 1, std::ceil(4.0 * pageRows * goods / found)));
}

QString GoodsGramSelect()
{
    return QStringLiteral("Select GgrKey From %1 Where GgrGram Between substr(lower(?), 1, 2) And substr(lower(?), 1, 2) || ?")
        .arg(kGoodsGramTable);
}

SqlArgs GoodsGramArgs(const QString& text)
{
    return {SqlValue(text), SqlValue(text), SqlValue(QString::fromUcs4(U"\U0010FFFF"))};
}

QString GoodsWordPhrase(const QStringList& columns, const QString& text)
{
    if (text.toUcs4().size() < 3)
        return QString();
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("{%1} : \"%2\"").arg(columns.join(u' '), quoted);
}

