#pragma once
// The database layer every window and writer uses: connections opened from the five-part
// connection text, fully fetched recordsets, transactions counted by depth, savepoints, and the
// process-wide MainConn / PosConn with DBConnect.
//
// Values never enter statement text raw: statements carry "?" placeholders and the values are
// bound (money as decimal text). A failure raises PosError; the statement is in LastSqlText.
#include "core/currency.h"
#include "core/pos_error.h"
#include "db/dialect.h"

#include <QByteArrayView>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Error numbers of the layer's own failures (driver failures carry the driver's number).
constexpr long kErrDbFail = -2147467259;       // a driver failure without a number of its own
constexpr long kErrDbConnText = 3706;          // empty or malformed connection text, unknown driver
constexpr long kErrDbClosed = 3704;            // the connection is not open
constexpr long kErrDbNoCurrentRow = 3021;      // read at BOF/EOF
constexpr long kErrDbNoField = 3265;           // no field of that name or number
constexpr long kErrDbTransaction = 3251;       // commit/rollback without a transaction, or an aborted one
constexpr long kErrDbCommitInDoubt = 3252;     // the link was lost during COMMIT (kind CommitInDoubt)
constexpr long kErrDbNulText = 3253;           // a text holds a NUL character
constexpr long kErrDbSettingRefused = 3254;    // the server will not take a setting the layer relies on

// A value bound to a "?" placeholder. Money goes as decimal text, a default SqlValue is NULL; a
// text is always a text, an empty (even null) QString an empty one, never NULL.
class SqlValue {
public:
    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(const QString& s) : v_(s.isNull() ? QStringLiteral("") : s) {}
    SqlValue(const char16_t* s) : SqlValue(QString::fromUtf16(s)) {}
    SqlValue(int v) : v_(v) {}
    SqlValue(unsigned v) : v_(qlonglong(v)) {}
    SqlValue(long v) : v_(qlonglong(v)) {}
    SqlValue(long long v) : v_(qlonglong(v)) {}
    SqlValue(double v) : v_(v) {}
    SqlValue(Currency c) : v_(c.toString()) {}
    // A value as a driver read it, bound again as it came (a row copied between databases).
    static SqlValue ofRead(const QVariant& v)
    {
        SqlValue s;
        s.v_ = v;
        return s;
    }
    // A text already in UTF-8 (a field of a file being loaded): the engine's own library binds
    // the bytes as they are; anything else reads it as the QString it stands for. A raw view
    // (QByteArray::fromRawData) must outlive the statement's run.
    static SqlValue ofUtf8(QByteArray text)
    {
        SqlValue s;
        s.utf8_ = std::move(text);
        s.isUtf8_ = true;
        return s;
    }
    // Makes this value ofUtf8(text), or null, in place: a row read field by field into the same
    // values keeps their storage.
    void setUtf8(QByteArray text)
    {
        if (v_.isValid())
            v_ = QVariant();
        utf8_ = std::move(text);
        isUtf8_ = true;
    }
    void setNull()
    {
        if (v_.isValid())
            v_ = QVariant();
        utf8_ = QByteArray();
        isUtf8_ = false;
    }
    const QVariant& variant() const
    {
        if (isUtf8_ && !v_.isValid())
            v_ = SqlValue(QString::fromUtf8(utf8_)).v_;
        return v_;
    }
    // The UTF-8 bytes of a value made by ofUtf8, else null.
    const QByteArray* utf8() const { return isUtf8_ ? &utf8_ : nullptr; }

private:
    mutable QVariant v_;
    QByteArray utf8_;
    bool isUtf8_ = false;
};
using SqlArgs = std::vector<SqlValue>;
// A row read by Connection::queryEach: its values and, where the rows came by PostgreSQL's COPY,
// the row's line as COPY sent it (its text form, without the line end), else an empty view.
using EachRowFn = std::function<void(const SqlArgs& row, QByteArrayView copyLine)>;

// The rows of one query, fetched whole: the row count is known on both engines and nothing holds
// the connection. Positioned on its first row. Field names are case-blind. Typed reads are
// null-safe (NULL reads as "" or 0); reading with no current row or an unknown field throws.
class Recordset {
public:
    Recordset() = default;

    bool isOpen() const { return d_ != nullptr; }
    void close() { d_.reset(); pos_ = 0; }
    int recordCount() const;
    bool eof() const;
    bool bof() const;
    int absolutePosition() const { return pos_; }   // 0-based
    void moveFirst() { pos_ = 0; }
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int row);                              // 0-based absolute row

    int fieldCount() const;
    QString fieldName(int i) const;                  // as the engine labels it
    int fieldIndex(const QString& name) const;       // -1 when absent
    // The positions of a fixed list of names (-1 where absent), resolved once per statement and
    // kept with its columns; tag stands for the list (the address of one static object per list).
    const std::vector<int>& fieldPositions(const void* tag, const std::function<QStringList()>& names) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    QVariant value(const QString& name) const;
    QVariant value(int i) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    bool isNull(int i) const { return value(i).isNull(); }

    QString getText(const QString& name) const { return text(value(name), typeOf(fieldIndexOrThrow(name))); }
    QString getText(int i) const { return text(value(i), typeOf(i)); }
    Currency getMoney(const QString& name) const { return money(value(name)); }
    Currency getMoney(int i) const { return money(value(i)); }
    int32_t getInt(const QString& name) const;
    int32_t getInt(int i) const;
    int64_t getInt64(const QString& name) const { return int64(value(name)); }
    int64_t getInt64(int i) const { return int64(value(i)); }
    double getDouble(const QString& name) const { return dbl(value(name)); }
    double getDouble(int i) const { return dbl(value(i)); }

    // The value conversions the typed reads use, for values read elsewhere.
    static Currency money(const QVariant& v);
    static int64_t int64(const QVariant& v);
    static double dbl(const QVariant& v);
    static QString text(const QVariant& v, int metaType = 0);

    // What a statement's rows look like (the layer's own); a statement kept on its link shares
    // one for all its runs.
    struct Columns {
        QStringList names;       // as labelled
        std::vector<int> types;  // QMetaType ids the driver reports
        mutable QHash<QString, int> index;   // lower-case name -> first position, built on first use
        mutable QHash<QString, int> asked;   // names as asked for -> position (-1: none)
        mutable std::deque<std::pair<const void*, std::vector<int>>> positions;
    };

private:
    friend class Connection;
    struct Data {
        std::shared_ptr<const Columns> columns;
        std::vector<std::vector<QVariant>> rows;
    };
    int fieldIndexOrThrow(const QString& name) const;
    int typeOf(int i) const;
    const std::vector<QVariant>& row() const;
    std::shared_ptr<const Data> d_;
    int pos_ = 0;
};

// How a connection may share its physical link: Shared joins an open link to the same database
// (one SQLite file, or the same PostgreSQL database and user) so the two never lock each other;
// Separate always opens its own (a second terminal in tests).
enum class ShareMode { Shared, Separate };

// A handle on a physical connection. Copies share it; the link closes when the last handle on it
// is closed or destroyed. Transactions are counted by depth on the link, so handles sharing one
// link share its transaction.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&);
    Connection& operator=(const Connection&);
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;

    // Opens the link the text names; throws PosError (kErrDbConnText for an empty or malformed
    // text or an unknown driver, else the driver's error). A handle that was open is released first.
    void open(const QString& connText, ShareMode mode = ShareMode::Shared);
    // The same with the opening of a server link bounded by connectSecs (10 s above).
    void open(const QString& connText, ShareMode mode, int connectSecs);
    void close();
    bool isOpen() const;
    QString connText() const;
    DbEngine engine() const;            // throws when not open
    const Dialect& dialect() const;     // throws when not open
    bool sharesWith(const Connection& other) const;

    // Runs one statement; returns the rows affected (-1 when the driver cannot tell).
    int execute(const QString& sql, const SqlArgs& args = {});
    // Runs one query and fetches all its rows.
    Recordset query(const QString& sql, const SqlArgs& args = {});
    // Runs one query and hands its rows over one at a time as the server sends them, never
    // holding the whole result (a large table read from a server): onColumns gets the column
    // names before the first row, onRow each row's values as they bind again into another table
    // (on PostgreSQL the server's own text of each value as UTF-8, valid during the call; else the
    // driver's values, numbers in high precision), with its COPY line where it has one. A failure
    // on the way, also one thrown by a callback, reaches the caller. Nothing else may run on this
    // link until it returns.
    void queryEach(const QString& sql, const SqlArgs& args, const std::function<void(const QStringList&)>& onColumns,
                   const EachRowFn& onRow);

    // Depth-counted transaction: only the outermost begin and commit reach the database. A
    // rollback inside marks the transaction so that the outermost commit rolls back and throws;
    // so does a commit of a transaction PostgreSQL has aborted. A link lost during COMMIT throws
    // kErrDbCommitInDoubt of kind CommitInDoubt; so does, on PostgreSQL, a COMMIT whose answer has
    // not come within CommitWaitMs (the link is then given up). SQLite takes its write lock at BEGIN.
    void beginTrans();
    // Begins the outermost transaction as one read-only snapshot: every read on the link until its
    // end sees the database as it was at the first (PostgreSQL repeatable read, read only; SQLite a
    // deferred transaction). End it with rollbackTrans(); savepoints work inside as usual.
    void beginReadSnapshot();
    void commitTrans();
    void rollbackTrans();
    int transDepth() const;

    // Work that hangs on how the outermost transaction of this link ends: after its COMMIT it
    // runs with committed true, after its rollback (also a commit that had to roll back) with
    // false, in the order it was given. Outside a transaction it runs at once with true. Work run
    // after a commit must not throw.
    using TransEndWork = std::function<void(Connection& conn, bool committed)>;
    void atTransEnd(TransEndWork work);
    // When the commit is in doubt (kErrDbCommitInDoubt) the work waits for the writer, who looks
    // for what the transaction wrote and then tells how it ended: true runs the work as after a
    // COMMIT, false as after a rollback (a lasting write is written again). Returns the first
    // failure of that work. Work never settled is dropped at the link's next transaction.
    std::optional<PosError> settleDoubt(bool committed);
    // A write that must outlive the open transaction (a trace of what was tried, whatever becomes
    // of it): runs now, under a savepoint so that its failure leaves the transaction usable, and
    // once more after the outermost transaction rolls back, outside any transaction. In a
    // transaction PostgreSQL has already failed it only runs after the rollback. A failure of the
    // first run reaches the caller and is not repeated; a failure of the repeat reaches whoever
    // rolled back, after the rollback. A rollback to a savepoint is no end: do not write it under
    // a savepoint that may roll back.
    void executeLasting(const std::function<void(Connection& conn)>& write);

    // The driver's connection, for the few callers (benchmarks) that measure the bare driver.
    QSqlDatabase database() const;

    // ---- Statements kept prepared on the link ----
    // For statements that run per scan or per sale: the same as query() and execute(), but the
    // statement is prepared on its first run and kept on the link under its text, then run again
    // with the new values. Keep the text fixed and bind every value. The kept statements go with
    // the link (closed, reopened or lost) and after any table definition sent through this layer;
    // one that fails is dropped and prepared afresh on its next run.
    Recordset queryKept(const QString& sql, const SqlArgs& args = {});
    int executeKept(const QString& sql, const SqlArgs& args = {});
    // The same, for a read of tables that grow while the link lives (the day's slips, an
    // upload's, the ids beside them): kept too, but planned by the server at each run for the
    // tables as they stand, not by a plan made when they were small.
    Recordset queryPlanned(const QString& sql, const SqlArgs& args = {});
    int keptCount() const;   // statements kept on the link (0 when not open)
    int keptNativeCount() const;   // those of them on the engine's own client library

    // The database behind the link as its opening found it: PostgreSQL's system identifier and
    // database (or, where the identifier cannot be read, its start time and database); for SQLite
    // the file. "" when not open. A verdict read on another link counts only when it names the same
    // database; a restored copy and a promoted standby name the same one, and only their rows tell.
    QString serverIdentity() const;
    // What the link's last COMMIT in doubt left for its verdict (until its next BEGIN).
    struct Doubt;
    Doubt commitDoubt() const;
    // What a COMMIT of the open transaction would leave in doubt, taken now (on PostgreSQL the
    // transaction's id, 0 while it has written nothing): for a writer that notes it elsewhere before
    // its COMMIT goes. Past the test seams, as the COMMIT's own look-up of the id.
    Doubt pendingDoubt();

    // A number of the physical link, never given to another in this run (0 when not open):
    // what was read over one link is stale once the handle names another.
    quint64 linkId() const;
    // True when the link is open, not lost, and a statement on it succeeded within the last ms
    // milliseconds: a probe of the link would tell nothing new.
    bool answeredWithin(qint64 ms) const;
    // Runs a query that any answer satisfies and returns its row count, or -1 when it failed:
    // never throws and never waits past timeoutMs for the server. Inside an open transaction no
    // statement is sent (PostgreSQL would fail it in an aborted one, and a failure would abort
    // the caller's): the link's own state answers, 0 while it is up. A link that did not answer
    // in time is given up (every later statement on it fails at once as a lost link).
    int32_t probe(const QString& sql, int timeoutMs);

    struct Link;   // the physical connection, private to the layer

private:
    friend class Savepoint;
    friend std::optional<bool> LookAfterDoubt(Connection& conn, const std::function<bool(Connection&)>& look);
    friend std::optional<bool> LookAfterDoubt(Connection& conn, const Doubt& doubt,
                                              const std::function<bool(Connection&)>& look);
    Link& link() const;   // throws when not open
    std::optional<PosError> runTransEndWork(bool committed);
    std::optional<PosError> runWork(std::vector<TransEndWork>& list, bool committed);
    std::pair<Recordset, int> runKept(const QString& sql, const SqlArgs& args, bool fetch, bool eachRun = false);
    std::shared_ptr<Link> link_;
};

// Marks a step inside a transaction that may fail while the transaction goes on (PostgreSQL
// aborts the whole transaction at a failed statement unless it is under a savepoint). Outside
// a transaction it does nothing. Rolls back to the savepoint when destroyed without release().
class Savepoint {
public:
    explicit Savepoint(Connection& conn);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();
    void rollback();

private:
    Connection conn_;
    QString name_;
    bool active_ = false;
    bool wasAborted_ = false;
};

// Runs step under a savepoint; a PosError it raises rolls back to the savepoint and is returned,
// and the transaction stays usable.
std::optional<PosError> RunUnderSavepoint(Connection& conn, const std::function<void()>& step);

// What a COMMIT in doubt leaves for its verdict, for a writer that keeps it past its process (a
// sale noted in doubt on the terminal): whether the server keeps the transaction's end
// (PostgreSQL), the transaction's id taken before the COMMIT went (0: it had none, it wrote
// nothing), the server process it ran on, the server's identity, and on PostgreSQL the server's
// life (its start time and timeline) and where its log stood before the COMMIT.
struct Connection::Doubt {
    bool serverTells = false;
    qint64 xid = 0;
    qint64 pid = 0;
    QString server;
    QString life;
    QString lsn;
};

// Whether a commit in doubt on conn took place: the one look every writer uses after a COMMIT
// whose answer was lost. What the transaction wrote decides (look, on the database behind conn).
// On PostgreSQL the transaction's id taken before the COMMIT first says whether it still runs (a
// slow flush, a wait for a synchronous standby: its rows are not yet visible), and only on the
// server it ran on in the same life (the same start and timeline, its log at or past where it
// stood): there one still running is waited for, up to kDoubtLimitMs, the cashier told after
// kDoubtNoticeMs, and then left unknown; one whose server process still sits idle in it never got
// its COMMIT: that process is ended and the end read again once it is gone. Elsewhere (a copy
// restored from a backup, a standby promoted, the server restarted) the id may name another
// transaction, and only the rows tell. A transaction with no id wrote nothing. Each question is
// asked on conn and, when that fails (the link went down with the COMMIT), on a new link to the
// same database. nullopt when neither answers: in doubt, never to be written again; nullopt too
// when the server says the transaction committed and its rows are not there. A link that reaches
// another database (a text that now names another one) answers nothing.
std::optional<bool> LookAfterDoubt(Connection& conn, const std::function<bool(Connection&)>& look);
// The same for a doubt kept from an earlier link (of this run or another): asked on conn, a link
// to the database the COMMIT went to, and when that fails on a new link like it.
std::optional<bool> LookAfterDoubt(Connection& conn, const Connection::Doubt& doubt,
                                   const std::function<bool(Connection&)>& look);

// The same, and the work that waited for the commit (Connection::settleDoubt) run by the verdict
// when there is one.
std::optional<bool> SettleCommitInDoubt(Connection& conn, const std::function<bool(Connection&)>& look);

inline constexpr int kDoubtNoticeMs = 1000;
inline constexpr int kDoubtLimitMs = 30000;
// How long a COMMIT on PostgreSQL waits for its answer: a few seconds beyond the link's own wait for
// a lock (a server whose standby never answers, a network that takes the COMMIT and never brings
// the answer would hold the till for ever). Past it the link is given up and the commit is in doubt.
// SQLite's COMMIT is the terminal's own and keeps its path.
inline constexpr int kCommitWaitMs = 15000;
// Test seam: the wait for links from now on; 0 gives the default back.
void SetCommitWait(int ms);
int CommitWaitMs();
// Told while the look waits for a COMMIT the server still runs: the text to show, then an empty
// text when the wait is over. The sales screen shows it in its wait panel; empty to remove.
using DoubtNotice = std::function<void(const QString& text)>;
void SetDoubtNotice(DoubtNotice notice);
// How long the look waits before the cashier is told, and in all (tests shorten them).
void SetDoubtWait(int noticeMs, int limitMs);

// Whether every COMMIT this terminal (PosSettings.giSetPosNo) sent to the database behind conn has
// ended, from this process or one before it that was stopped while its COMMIT waited (for a
// synchronous standby, a slow disk): such a COMMIT may still put the terminal's last sale on main.
// Each COMMIT holds the terminal's commit lock until it ends; one still holding it is waited for
// as the verdict waits (the cashier told, up to kDoubtLimitMs), one whose process sits idle in its
// transaction never got its COMMIT and is ended. False when one still runs past the bound: main
// cannot yet tell whether the terminal's sales are there. True on SQLite and without a number.
// Asked once per link. Errors reach the caller.
bool EarlierCommitsEnded(Connection& conn);

// Begins a transaction and rolls it back when it goes out of scope uncommitted.
class TransScope {
public:
    explicit TransScope(Connection& conn) : conn_(conn) { conn_.beginTrans(); }
    ~TransScope();
    TransScope(const TransScope&) = delete;
    TransScope& operator=(const TransScope&) = delete;
    void commit();

private:
    Connection& conn_;
    bool done_ = false;
};

// ---- Process-wide state ----

// The sales database in use (main database online, local database offline) and the local one.
extern Connection MainConn;
extern Connection PosConn;
// 1 online, 2 offline.
extern int16_t PosOnLineMode;
// The statement about to run; failure messages show it.
extern QString LastSqlText;

// Where DBConnect(conn, flag) takes its texts from: flag 0 the main text (gsSetMainDB), any other
// the local one (gsSetPosDB). Wired to the settings record; tests may install their own.
using ConnTextSource = std::function<QString(int16_t flag)>;
void SetConnTextSource(ConnTextSource source);   // empty function restores the settings record
QString ConnTextFor(int16_t flag);

// A relative SQLite database= names a file in the data folder (DataDir).
// (Re)opens conn from the settings record: flag 0 the main text passed through ResolveConnServer,
// any other flag the local text. 0 when open; 1 when not, the failure (naming the server and
// database asked for, never the password) in *failed when given. It shows nothing: the window
// that asked tells the cashier.
int16_t DBConnect(Connection& conn, int16_t flag, std::optional<PosError>* failed = nullptr);
// The same with the connection text given.
int16_t DBConnect(Connection& conn, int16_t flag, const QString& connText, std::optional<PosError>* failed = nullptr);

// Fills rs with the rows of sql on conn; returns the row count (0 for none). Errors reach the caller.
int32_t RsOpen(Connection& conn, Recordset& rs, const QString& sql);
int32_t RsOpen(Connection& conn, Recordset& rs, const QString& sql, const SqlArgs& args);
// Empties rs; harmless on an empty one.
void RsClose(Recordset& rs);

// Closes MainConn and PosConn and resets PosOnLineMode and LastSqlText (for tests and the end).
void ClearDbState();

// A process that forks copies of itself to run on (the tests' kill runs, each forked from one
// child set up once) must not carry an open link across the fork: the copies would speak on one
// server session, and SQLite's in-process state of a file must not be shared. ParkLinksForFork
// closes the physical connection of every open link, keeping its handles and what opened it, and
// returns how many it closed (a link inside a transaction throws); ReopenParkedLinks, in a copy,
// opens each again as it was opened.
int ParkLinksForFork();
void ReopenParkedLinks();

// Test seam: sees every statement that execute() and query() are about to send, on any
// connection, and the transaction statements (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE
// SAVEPOINT, ROLLBACK TO SAVEPOINT). A PosError it throws fails that statement as the database
// would; one of kind ConnectionLost acts as the link going down there. Empty to remove.
using StatementHook = std::function<void(const QString& sql)>;
void SetStatementHook(StatementHook hook);
// Test seam: sees each transaction statement (BEGIN, COMMIT, ...) after the statement hook, with
// the driver's connection it is about to go on, so that a test can act on that very link first
// (commit it and drop the answer; make the server wait before it answers). A PosError it throws
// fails the statement as the statement hook's does. Empty to remove.
using ControlHook = std::function<void(const QString& sql, const QSqlDatabase& db)>;
void SetControlHook(ControlHook hook);

// Statements kept on a link (queryKept, executeKept) run on the engine's own client library,
// through the handle of the Qt driver's connection, when the driver uses the same library as this
// program (else on the driver). Test seam: false keeps new ones on the driver, to compare the two.
void UseNativeStatements(bool on);

// Writes that run beside the caller (the audit rows of the scans, on a writer of their own) are
// waited for here: before the outermost BEGIN on any link, before DBConnect reopens a connection
// and in ClearDbState, so that a transaction, a switch of connections or the end never overtakes
// them; at the last two (release) the writer also lets its own connection go. The owner of such
// writes installs the wait; an empty function removes it.
void SetPendingWritesWait(std::function<void(bool release)> wait);
void WaitForPendingWrites(bool release = false);
