#pragma once
// The goods table's word index: the goods lookup finds a word inside a name, size, barcode or
// company number without reading every goods row. PostgreSQL keeps trigram (pg_trgm) indexes on
// the lower-cased columns, which serve the lookup's own LIKE conditions; SQLite keeps an FTS5
// table with the trigram tokenizer, kept current by triggers on the goods table, from which the
// lookup takes the candidate keys and then applies its conditions as before. An engine without
// trigram support gets no index and the lookup reads the table as it always did.
#include "db/connection.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The table whose rows the index covers and the columns it covers, in the FTS table's order.
bool IsGoodsWordIndexTable(const QString& tableName);
const QStringList& GoodsWordColumns();
// The SQLite FTS table.
inline const QString kGoodsWordTable = QStringLiteral("GdsCodeWords");
// Both engines: the goods' pieces of one and two characters (the last character of a column alone),
// lower-cased, for words too short for a trigram; SQLite's triggers take positions from the second.
inline const QString kGoodsGramTable = QStringLiteral("GdsCodeGrams");
inline const QString kGoodsGramPosTable = QStringLiteral("GdsCodeGramPos");
// SQLite: the characters whose lower case differs, with it, from which the grams are folded alike
// whichever client writes the goods.
inline const QString kGoodsGramFoldTable = QStringLiteral("GdsCodeGramFold");
// Both engines: there while the index is being filled batch by batch, after a download or on a
// main in use (the last goods key filled); the lookup asks the index only once it is gone.
inline const QString kGoodsGramFillTable = QStringLiteral("GdsCodeGramFill");
// Goods per transaction of that fill: short enough (tens of ms) that a goods write, or the
// cashier's next key, waits at most for one batch.
inline constexpr int kGoodsGramFillBatchRows = 500;

// Makes the index on conn where the engine can, filled from the goods rows there now; run after
// GdsCode is made and on a store made before the index existed. A failure leaves no index the
// lookup asks (it then reads the table) and is not raised. On PostgreSQL outside a transaction,
// with goods there, only the short step is made (gram table, trigger, fill mark): the batches run
// later (FillGoodsWordIndexBatch), never holding the goods table. With the mark there it does
// nothing: the batches go on from it.
void EnsureGoodsWordIndex(Connection& conn);
// For a bulk load of GdsCode inside the caller's transaction: Suspend takes the index's triggers
// (and PostgreSQL's trigram indexes) off the table, so the rows go in without it; Fill then makes
// what is missing and fills the index from the rows in one ordered statement. Fill raises the
// database's error, so the caller's rollback keeps the old rows with their old index.
void SuspendGoodsWordIndex(Connection& conn);
void FillGoodsWordIndex(Connection& conn);
// After a few goods were written on the terminal's SQLite file with the index suspended, inside
// the same transaction: the index rows of the goods whose integer keys the one-column table
// keysTable holds (written, added or deleted) made again from the goods table, as a fresh fill
// would make them: a goods whose covered columns are what its FTS row holds is left alone, of the
// others only the grams lost are deleted and the new ones put in; then the triggers put back.
// Raises the database's error.
void RewriteGoodsWordRows(Connection& conn, const QString& keysTable);
// The end of a bulk load of GdsCode made with the index suspended, inside the load's transaction:
// the index emptied with its triggers back on (goods written from then on keep their grams) and
// the fill mark left before the first goods. Until the batches below have run, the lookup reads
// the goods table. Raises the database's error.
void ResetGoodsWordIndex(Connection& conn);
// While it stands, pages that conn's SQLite file frees are not overwritten first (SQLite built
// with secure delete, as Debian's is, writes every freed page of the old goods and their word
// index once more: most of a download's time). For the goods' replacement only: the catalogue
// holds nothing private. The link's setting is put back at the end; nothing on PostgreSQL.
class GoodsReplaceScope {
public:
    explicit GoodsReplaceScope(Connection& conn);
    ~GoodsReplaceScope();
    GoodsReplaceScope(const GoodsReplaceScope&) = delete;
    GoodsReplaceScope& operator=(const GoodsReplaceScope&) = delete;

private:
    Connection& conn_;
    int was_ = -1;
};
// True while the fill mark is there.
bool GoodsWordIndexFillPending(Connection& conn);
// True when every part of the index is there and kept by its triggers, no fill pending: on
// PostgreSQL each trigram index valid too (a concurrent build cut short leaves one invalid).
bool GoodsWordIndexWhole(Connection& conn);
// One step of the fill after the mark, in a transaction of its own (never inside the caller's):
// the index rows of the next goods goods that the triggers have not written yet, the mark moved
// past them; on PostgreSQL then each trigram index built concurrently (missing or left invalid), a
// step each, one terminal at a time; the mark dropped at the end. Waits for the locks other links
// hold. Returns whether steps are left. Raises the database's error, the mark then where the last
// whole step left it (a failed index build keeps it too).
bool FillGoodsWordIndexBatch(Connection& conn, int goods = kGoodsGramFillBatchRows);
// Every step left, at once.
void FinishGoodsWordIndex(Connection& conn);
// True once for a database (by connection text) where this process left or met a fill mark (a
// download that could not fill the index, a table check): the sales screen starts the steps there
// without asking every database at every show.
bool TakeGoodsWordIndexFillNote(Connection& conn);

// A step, its COMMIT included, aims at this, well below the 100 ms a cashier notices; a lock
// another link holds is waited for this long at most.
inline constexpr int kGoodsWordStepBudgetMs = 40;
// The most goods a step takes, however fast the last one was.
inline constexpr int kGoodsWordStepMostGoods = 20000;
// SQLite: the link's page cache while the steps run on it (KiB).
inline constexpr int kGoodsWordStepCacheKib = 65536;
inline constexpr int kGoodsWordStepLockWaitMs = 50;
// Steps cut short in a row before the fill is left to the next login.
inline constexpr int kGoodsWordStepTries = 5;

class PgApartRun;
class SqliteApartCheckpoint;
class SqliteApartSteps;
// The fill after the mark on one link, a short step at a time, for a caller that runs the steps
// between its own work (the sales screen's event loop) while conn has no transaction open. A step
// never waits for a lock another link holds (the batch is then left for later) and sizes itself
// by its whole time, its COMMIT included. On both engines the steps run on a connection and thread
// of their own (the caller only looks at their progress). On PostgreSQL the trigram indexes are
// built on another from the first step on, one terminal at a time. On SQLite a write of the
// caller's link rolls back the step under way and goes on at once (the step is done again after
// it), and the log is copied into the file on a connection of its own, the link's own checkpoints
// off while the steps run.
class GoodsWordIndexSteps {
public:
    enum class Outcome {
        More,     // a step done, more left
        Later,    // nothing done now (a lock held elsewhere, a step cut short): try again later
        Waiting,  // an index build under way beside, or another terminal's
        Beside,   // a step under way beside: look again soon
        Done,     // the mark gone
        Failed,   // given up until the next login (the mark kept); error() says why
    };
    // firstGoods: the first step's goods (the next ones follow its time).
    explicit GoodsWordIndexSteps(Connection& conn, int firstGoods = 100);
    ~GoodsWordIndexSteps();
    GoodsWordIndexSteps(const GoodsWordIndexSteps&) = delete;
    GoodsWordIndexSteps& operator=(const GoodsWordIndexSteps&) = delete;
    Outcome step();
    bool onLink(const Connection& conn) const;
    const QString& error() const { return error_; }
    int goodsPerStep() const { return goods_; }
    // SQLite's steps beside the caller: whether one holds the file's write lock now, and how many
    // were rolled back for a write of the caller's link.
    bool stepHoldsFile() const;
    int stepsGivenWay() const;

private:
    Outcome tryStep();
    bool stepBeside();
    std::optional<Outcome> besideEnded();
    bool sqliteStepBeside();
    std::optional<Outcome> sqliteStepEnded();
    void startBuildsBeside();
    bool trigramSupported();

    Connection& conn_;
    quint64 link_;
    int goods_ = 100;
    int failures_ = 0;
    QString error_;
    std::shared_ptr<PgApartRun> apart_;
    std::unique_ptr<SqliteApartCheckpoint> checkpoint_;
    // SQLite's steps' connection beside, while the grams are filled.
    std::unique_ptr<SqliteApartSteps> sqliteSteps_;
    int givenWay_ = 0;
    bool linkSet_ = false;
    int cacheWas_ = 0;
    int checkpointWas_ = 0;
    QString apartColumn_;
    bool onLink_ = false;
    // PostgreSQL's steps' connection beside, whether a step is under way there, the mark it
    // started from, and since when.
    std::shared_ptr<PgApartRun> stepRun_;
    bool stepping_ = false;
    // The mark where the last step left it, not asked again for the next.
    std::optional<QString> markAt_;
    QString stepFrom_;
    qint64 stepStarted_ = 0;
    bool buildsLooked_ = false;
    bool gramsDone_ = false;
    std::optional<bool> trigram_;
};
// The catalogue names (lower case) whose presence shows the index is there.
QStringList GoodsWordIndexNames(DbEngine engine);
// True when conn holds the gram table, and on SQLite the FTS table too (the lookup may then ask
// them for candidates).
bool GoodsWordTableReady(Connection& conn);
// The goods of the list's order to look at for a first page of pageRows goods holding a text too
// short for a trigram (its pieces in the gram table counted), or 0 where its keys are the shorter
// road: where the goods holding it are more than the square root of a quarter of pageRows times
// the goods there, a page of them comes sooner along the order than through all their keys (a goods
// read by its key costs several read along the order). Only where the
// list's name order has an index of its own: PostgreSQL's word index keeps one beside its trigram
// indexes (wordTable: GoodsWordTableReady, every one of them built); 0 elsewhere.
int GoodsOrderWalkRows(Connection& conn, bool wordTable, const QString& text, int pageRows);
// The keys of the goods holding, lower-cased, a piece starting with the first one or two
// characters of a lower-cased text: a superset of the goods holding the text in a covered column.
QString GoodsGramSelect();
SqlArgs GoodsGramArgs(const QString& text);

// The FTS5 query (for "MATCH ?") that finds a superset of the rows holding text inside one of
// columns, or an empty text when the index cannot narrow it (fewer than three characters).
QString GoodsWordPhrase(const QStringList& columns, const QString& text);
