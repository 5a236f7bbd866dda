#pragma once
// Kept statements run through the engine's own client library, on the physical connection the Qt
// driver opened (its handle). The driver rebuilds the whole description of a result's columns on
// every run (SQLite) or sends each run as an EXECUTE text to be parsed (PostgreSQL); a statement
// run per scan does neither here. Values come back exactly as the driver gives them (the same
// types, the same texts), errors as the driver reports them, so the layer above cannot tell the
// two apart. Private to src/db.
#include "db/connection.h"

#include <QByteArray>
#include <QSqlError>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QSqlDatabase;

class NativeStatement {
public:
    virtual ~NativeStatement() = default;
    // Runs the statement with args. With fetch, every row's values are appended to rows and, when
    // columns is null, the look of the rows is set from this run (as the driver would describe
    // it); affected is the count of rows a write changed. False with err set when it failed.
    virtual bool run(const SqlArgs& args, bool fetch, std::shared_ptr<const Recordset::Columns>& columns,
                     std::vector<std::vector<QVariant>>& rows, int& affected, QSqlError& err) = 0;
};

enum class NativePrepare { Prepared, Failed, Unavailable };

// How a kept statement is planned on a server: once, the plan kept with the statement; or at each
// run, for its tables as they stand (a table that grows while the link lives: a plan made while it
// was empty reads it whole for each row it looks at once it is full). SQLite plans by its indexes.
enum class KeptPlan { Kept, EachRun };

// Prepares sql ("?" placeholders) on the link's connection. Unavailable when the Qt driver does
// not share this program's client library (or native statements are switched off): the caller
// keeps the statement on the driver.
NativePrepare PrepareNative(const QSqlDatabase& db, DbEngine engine, const QString& sql,
                            std::unique_ptr<NativeStatement>& out, QSqlError& err, KeptPlan plan = KeptPlan::Kept);

// Runs sql (no values) on a link's own connection (PostgreSQL's, SQLite's) and hands over its rows
// one at a time as they come, each value the server's text as UTF-8 (a view into the row, valid
// during the call), NULL as a null value: bound again as they stand, they store what the driver's
// values would (the engines read a number's text as the number). Unavailable when the driver does
// not share this program's client library (or native statements are switched off); Failed with
// err set when the server refused the statement or failed on the way. A throw from a callback
// reaches the caller, the link left clean.
NativePrepare EachRowNative(const QSqlDatabase& db, DbEngine engine, const QString& sql,
                            const std::function<void(const QStringList&)>& onColumns,
                            const EachRowFn& onRow, QSqlError& err);

// In native_sqlite.cpp and native_pg.cpp.
NativePrepare PrepareSqlite(const QSqlDatabase& db, const QString& sql, std::unique_ptr<NativeStatement>& out,
                            QSqlError& err);
NativePrepare PreparePg(const QSqlDatabase& db, const QString& sql, std::unique_ptr<NativeStatement>& out,
                        QSqlError& err, KeptPlan plan = KeptPlan::Kept);
NativePrepare EachRowPg(const QSqlDatabase& db, const QString& sql,
                        const std::function<void(const QStringList&)>& onColumns,
                        const EachRowFn& onRow, QSqlError& err);
// The same on SQLite: a text as its UTF-8 bytes (a view valid during the call), a number as the
// number stored, bound again as they stand.
NativePrepare EachRowSqlite(const QSqlDatabase& db, const QString& sql,
                            const std::function<void(const QStringList&)>& onColumns,
                            const EachRowFn& onRow, QSqlError& err);

// SQLite's own lower() folds ASCII letters only, PostgreSQL's every letter ("CAFÉ" to "café",
// "ＡＢＣ" to "ａｂｃ", "ΣΟΦΙΑ" to "σοφια"): this puts a lower() that folds as Qt's toLower in
// its place on an open SQLite link, so that a case-blind search finds the same rows on both
// engines. It also adds zev_text_print(), Dialect::textPrint's function on SQLite, and the word
// index fill batch's grams (zevpos_batch_grams, word_index_grams.h). False when the driver holds a
// copy of SQLite of its own (the built-in lower() then stays).
bool FoldSqliteLikePostgres(const QSqlDatabase& db);
// The same on a connection of this program's own library.
bool FoldSqliteHandleLikePostgres(struct sqlite3* handle);
// The first value of a pragma's answer on such a connection, or -1.
int PragmaInt(struct sqlite3* db, const char* sql);
// db's open SQLite handle when its driver shares this program's client library, else null.
struct sqlite3* SharedSqliteHandle(const QSqlDatabase& db);

// While set on a thread, a read on the engine's own library (EachRowNative) on a PostgreSQL link of
// that thread calls wait(ctx) every few ms while the server has not answered: a wait's windows
// painted through a long statement on the main. Null removes it.
void SetServerWait(void (*wait)(void* ctx), void* ctx);
// Whether one is set on this thread; calls it (when set), for a wait on a server elsewhere.
bool ServerWaitSet();
void CallServerWait();

// While a wait is set on this thread: sql (its values already in its text) sent on db's
// PostgreSQL link by the engine's own library and its answer awaited on the socket, the wait
// called meanwhile; the rows, their look (when columns is null), the rows changed and a failure
// as the driver gives them for the same text. Unavailable when no wait is set or the library
// cannot be had (the driver then runs it).
NativePrepare RunPgWaited(const QSqlDatabase& db, const QByteArray& sql, bool fetch,
                          std::shared_ptr<const Recordset::Columns>& columns, std::vector<std::vector<QVariant>>& rows,
                          int& affected, QSqlError& err);
// Notes a statement about to go through the driver, which holds the thread until the answer: on
// a PostgreSQL link while a wait is set, one the windows cannot paint through.
void NoteDriverStatement(DbEngine engine);
int UnpaintedServerStatements();

// SQLite's progress handler on db's open link: handler(ctx) every `steps` steps of the engine's
// machine inside any statement (null removes it). False when the driver holds a copy of SQLite
// of its own.
bool SetSqliteProgressHandler(const QSqlDatabase& db, int steps, int (*handler)(void*), void* ctx);

// While set on db's SQLite link by this thread, a statement sent there by execute() or a
// transaction's control (RunSqliteApart) runs on a thread of its own and this thread only calls
// wait(ctx) every few ms until it ends, and once after: a single step of the engine that runs
// long (an index's sort, a table dropped whole) then holds no window. The caller makes sure that nothing but wait
// touches the link meanwhile. False when the driver holds a copy of SQLite of its own or the
// library was built for one thread only.
bool SetSqliteApartWait(const QSqlDatabase& db, void (*wait)(void* ctx), void* ctx);
// Removes this thread's waits with ctx (their link may be closed by now).
void DropSqliteApartWait(void* ctx);

// sql with args run as above, when a wait is set on db's link by this thread (and no statement
// is apart there already): Prepared with affected set, Failed with err as the driver reports it;
// Unavailable otherwise (the caller runs it itself).
NativePrepare RunSqliteApart(const QSqlDatabase& db, const QString& sql, const SqlArgs& args, int& affected, QSqlError& err);

// True when the shared object that holds the driver of db resolves `symbol` to `ours`: the driver
// and this program then use one copy of the client library, and its handles are ours to use.
bool DriverSharesLibrary(const QSqlDatabase& db, const char* symbol, const void* ours);

// `symbol` as the shared object that holds the driver of db resolves it (in itself or in the
// libraries it loaded), or null.
const void* DriverLibrarySymbol(const QSqlDatabase& db, const char* symbol);

// Checkpoints of a SQLite file's write-ahead log on a connection and thread of their own, one at a
// time (passive: never waiting for the file's readers or writers), so that the copy of the log
// into the file and its syncs run beside the caller. Null when db's driver does not share this
// program's client library or holds no file. The destructor leaves the one under way to end alone.
class SqliteApartCheckpoint {
public:
    static std::unique_ptr<SqliteApartCheckpoint> Make(const QSqlDatabase& db);
    explicit SqliteApartCheckpoint(QByteArray file) : file_(std::move(file)) {}
    ~SqliteApartCheckpoint();
    SqliteApartCheckpoint(const SqliteApartCheckpoint&) = delete;
    SqliteApartCheckpoint& operator=(const SqliteApartCheckpoint&) = delete;
    // Starts one unless one is under way. emptyLog: the whole log copied and cut to nothing,
    // waiting a little for the file's other readers and writers (its room back to the disk).
    void start(bool emptyLog = false);
    // True while one is under way.
    bool running() const { return running_->load(); }

private:
    QByteArray file_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
};

// While it stands on db's SQLite link, a COMMIT there neither waits for the disk nor copies the
// log into the file: the log is not synced at a commit (a program killed loses nothing; a power
// cut at most the last commits, each whole or not at all), and once it has grown past the link's
// checkpoint size, the copy and its syncs run apart (SqliteApartCheckpoint). end() starts the
// last copy, which empties the log; the link's own settings are back when it is destroyed. Null
// when db's driver does not share this program's client library or holds no file.
class SqliteCommitsApart {
public:
    static std::unique_ptr<SqliteCommitsApart> Make(const QSqlDatabase& db);
    SqliteCommitsApart(void* handle, std::unique_ptr<SqliteApartCheckpoint> checkpoint);
    SqliteCommitsApart(const SqliteCommitsApart&) = delete;
    SqliteCommitsApart& operator=(const SqliteCommitsApart&) = delete;
    // Starts the copy that empties the log (after the one under way, when one is): copying()
    // tells when it is done.
    void end();
    bool copying();
    // The link's own settings back; only while the link it was made on is still open.
    void restore();

private:
    static int Committed(void* self, struct sqlite3* db, const char* name, int frames);
    void* handle_;
    std::unique_ptr<SqliteApartCheckpoint> checkpoint_;
    int synchronousWas_ = -1;
    int checkpointPagesWas_ = 0;
    bool ending_ = false;
};

// Transactions run one at a time on a SQLite file's connection of its own, in a thread of its own:
// the caller's link reads meanwhile without waiting (the file keeps a log), and a write there that
// finds the file held by the transaction under way interrupts it (rolled back whole) and goes on at
// once instead of waiting for its end (at most its COMMIT, which writes the log without syncing
// it). The connection folds letters as the program's links do and copies no log into the file.
// Null when db's driver does not share this program's client library or holds no file.
class SqliteApartSteps {
public:
    enum class State { Idle, Running, Done, GaveWay, Failed };
    // cacheKib: the connection's page cache.
    static std::unique_ptr<SqliteApartSteps> Make(const QSqlDatabase& db, int cacheKib);
    // The transaction under way interrupted and waited for. The link's own busy wait is put back
    // by restoreLink(), only while it is still open.
    ~SqliteApartSteps();
    SqliteApartSteps(const SqliteApartSteps&) = delete;
    SqliteApartSteps& operator=(const SqliteApartSteps&) = delete;
    // Starts statements in one transaction taking the file's write lock at once; false while one
    // runs.
    bool run(const QList<QByteArray>& statements);
    State state() const;
    QString error() const;
    // The SQLite code of the last failure.
    int errorCode() const;
    // True while the transaction under way holds the file's write lock.
    bool holding() const;
    // Transactions rolled back because the link wanted to write.
    int gaveWay() const;
    void restoreLink();

    struct Shared;
    SqliteApartSteps(void* link, std::shared_ptr<Shared> shared);

private:
    void* link_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

// Statements run one after another on a PostgreSQL connection of their own (the server, database,
// user and settings of db's link, no wait for other sessions' locks bounded) in a thread of their
// own: for a statement that may run or wait for minutes (an index built concurrently) while the
// caller's thread and link go on. Each statement runs alone, outside any transaction (unless the
// statements open one). Kept (keep), the connection waits for more statements (run()) until the
// handle goes: for short work repeated many times, each without a connection of its own.
class PgApartRun {
public:
    enum class State { Running, Done, Failed, NoLink };
    // Null when db's driver does not share this program's client library.
    static std::shared_ptr<PgApartRun> Start(const QSqlDatabase& db, const QList<QByteArray>& statements, bool keep = false);
    ~PgApartRun();
    PgApartRun(const PgApartRun&) = delete;
    PgApartRun& operator=(const PgApartRun&) = delete;
    // A kept connection's next statements, once the last have ended well; false when it is not
    // kept, still running, or gone (a failure or a lost link ends it).
    bool run(const QList<QByteArray>& statements);
    // Done when every statement ran; Failed when the server refused one (the rest not run);
    // NoLink when the connection could not be made or was lost on the way.
    State state() const;
    QString error() const;
    // Asks the server to end the statement under way (it then fails); returns at once.
    void cancel();

    struct Shared;
    explicit PgApartRun(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

private:
    std::shared_ptr<Shared> shared_;
};
