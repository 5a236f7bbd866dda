// Kept statements on SQLite's own interface. The values, column types and errors are those the Qt
// driver (QSQLITE, numbers at high precision) gives for the same statement.
#include "db/native_statement.h"
#include "db/word_index_grams.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

// A null pointer gives a null QString, otherwise the text is copied up to its terminating zero.
// The copy matters because SQLite may reuse its own buffer at a later call.
QString Utf16(const void* text)
{
    return text ? QString(reinterpret_cast<const QChar*>(text)) : QString();
}

// SQLite keeps one message per connection, that of its latest call, so this has to run before
// anything else touches db.
QSqlError Error(sqlite3* db, const char* what, QSqlError::ErrorType type, int code)
{
    return QSqlError(QCoreApplication::translate("QSQLiteResult", what), Utf16(sqlite3_errmsg16(db)), type,
                     QString::number(code));
}

// The type the driver gives a column: by its declared type, else by the first row's value (-1:
// the result had no row).
int ColumnType(const QString& declared, int firstValueType)
{
    // A declared type wins over the values. Whole names are compared except for numeric, which is
    // a prefix: "NUMERIC(10,2)" gives Double, while "BIGINT" or "VARCHAR(20)" falls through to
    // QString.
    if (!declared.isEmpty()) {
        const QString t = declared.toLower();
        if (t == u"integer" || t == u"int")
            return QMetaType::Int;
        if (t == u"double" || t == u"float" || t == u"real" || t.startsWith(u"numeric"))
            return QMetaType::Double;
        if (t == u"blob")
            return QMetaType::QByteArray;
        if (t == u"boolean" || t == u"bool")
            return QMetaType::Bool;
        return QMetaType::QString;
    }
    // An expression such as count(*) has no declared type. A first value of NULL, or the -1 of an
    // empty result, ends as UnknownType.
    switch (firstValueType) {
    case SQLITE_INTEGER:
        return QMetaType::Int;
    case SQLITE_FLOAT:
        return QMetaType::Double;
    case SQLITE_BLOB:
        return QMetaType::QByteArray;
    case SQLITE_TEXT:
        return QMetaType::QString;
    default:
        return QMetaType::UnknownType;
    }
}

// Follows the storage class of this one value, not the column's declared type, so a column
// described as Int still carries qlonglong values.
QVariant Value(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, i);
    case SQLITE_NULL:
        // A null that keeps the QString type: isNull() is true and typeId() is still QString.
        return QVariant(QMetaType::fromType<QString>());
    default:
        // Both calls ask for UTF-16, so the count belongs to the same form as the text. "abc" is 6
        // bytes, hence 3 QChars. The explicit length also keeps text after an embedded zero.
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(s, i)),
                       sqlite3_column_bytes16(s, i) / qsizetype(sizeof(QChar)));
    }
}

// QVariant::isNull() does not look into a held string or byte array, so those are asked
// themselves. An empty value that is not null stays an empty text or blob.
bool IsNull(const QVariant& v)
{
    if (v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString)
        return static_cast<const QString*>(v.constData())->isNull();
    if (v.typeId() == QMetaType::QByteArray)
        return static_cast<const QByteArray*>(v.constData())->isNull();
    return false;
}

int Bind(sqlite3_stmt* s, int at, const QVariant& v)
{
    if (IsNull(v))
        return sqlite3_bind_null(s, at);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto* b = static_cast<const QByteArray*>(v.constData());
        // SQLITE_STATIC makes no copy: the array in args must stay unchanged until run() clears
        // the bindings.
        return sqlite3_bind_blob(s, at, b->constData(), int(b->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(s, at, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(s, at, v.toDouble());
    // An unsigned value above 2147483647 does not fit sqlite3_bind_int, so it takes the 64-bit
    // call.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, at, v.toLongLong());
    case QMetaType::QString: {
        // The value outlives the run; the bindings are cleared at its end.
        const auto* t = static_cast<const QString*>(v.constData());
        return sqlite3_bind_text16(s, at, t->unicode(), int(t->size() * qsizetype(sizeof(QChar))), SQLITE_STATIC);
    }
    // The converted text is a local that dies at the return, so SQLite has to take its own copy
    // (SQLITE_TRANSIENT).
    default: {
        const QString t = v.toString();
        return sqlite3_bind_text16(s, at, t.unicode(), int(t.size() * qsizetype(sizeof(QChar))), SQLITE_TRANSIENT);
    }
    }
}

// Text already held as UTF-8 is bound as it is, with no conversion to UTF-16. Other values take
// the QVariant overload.
int Bind(sqlite3_stmt* s, int at, const SqlValue& v)
{
    // Kept until the bindings are cleared at the run's end, as a QString's are.
    if (const QByteArray* utf8 = v.utf8())
        return sqlite3_bind_text(s, at, utf8->constData(), int(utf8->size()), SQLITE_STATIC);
    return Bind(s, at, v.variant());
}

// Owns the prepared statement and finalizes it, but borrows the connection, which must stay open
// for as long as this object lives. The statement can be run again and again with new arguments.
class SqliteStatement final : public NativeStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    ~SqliteStatement() override { sqlite3_finalize(s_); }

    // Rows are appended to what the caller passes in, and after an error midway those already read
    // remain there. affected is written on success alone; columns is filled when rows are fetched
    // and it comes in null.
    bool run(const SqlArgs& args, bool fetch, std::shared_ptr<const Recordset::Columns>& columns,
             std::vector<std::vector<QVariant>>& rows, int& affected, QSqlError& err) override
    {
        // Runs on each way out, errors included. The reset ends the statement's hold on the
        // database, and clearing the bindings drops the pointers into args before the caller may
        // free them.
        struct Done {
            sqlite3_stmt* s;
            ~Done()
            {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } done{s_};
        // Binding to a statement that was stepped and not reset fails with SQLITE_MISUSE.
        sqlite3_reset(s_);
        if (sqlite3_bind_parameter_count(s_) != int(args.size())) {
            err = QSqlError(QCoreApplication::translate("QSQLiteResult", "Parameter count mismatch"), QString(),
                            QSqlError::StatementError);
            return false;
        }
        // SQLite numbers parameters from 1, the arguments count from 0.
        for (std::size_t i = 0; i < args.size(); ++i)
            if (const int rc = Bind(s_, int(i) + 1, args[i]); rc != SQLITE_OK) {
                err = Error(db_, "Unable to bind parameters", QSqlError::StatementError, rc);
                return false;
            }
        const int n = sqlite3_column_count(s_);
        std::vector<int> firstTypes;
        int rc = sqlite3_step(s_);
        // A write (or any statement run without fetching) takes one step, as the driver does.
        while (fetch && rc == SQLITE_ROW) {
            // Taken before Value() reads the row, because reading a column as text may convert it
            // and leave its reported type undefined.
            if (!columns && firstTypes.empty())
                for (int i = 0; i < n; ++i)
                    firstTypes.push_back(sqlite3_column_type(s_, i));
            std::vector<QVariant> row;
            row.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i)
                row.push_back(Value(s_, i));
            rows.push_back(std::move(row));
            rc = sqlite3_step(s_);
        }
        // The reset in the argument runs before Error's body, so both the code and the message are
        // those left by the reset.
        if (rc == SQLITE_CONSTRAINT || rc == SQLITE_ERROR) {
            // The specific code comes with the reset.
            err = Error(db_, "Unable to fetch row", QSqlError::ConnectionError, sqlite3_reset(s_));
            return false;
        }
        // SQLITE_ROW is a good end here when nothing is fetched: the statement had a row to give
        // and was left after its first step. Other codes, such as SQLITE_BUSY, are failures.
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            err = Error(db_, "Unable to fetch row", QSqlError::ConnectionError, rc);
            return false;
        }
        // Comes after the rows, since undeclared columns need the first row's types. A caller that
        // passes the same pointer to the next run skips this work.
        if (fetch && !columns)
            columns = describe(n, firstTypes);
        // SQLite counts the rows of the connection's latest INSERT, UPDATE or DELETE; a SELECT
        // leaves the number as it was, so it has meaning after a write.
        affected = sqlite3_changes(db_);
        return true;
    }

private:
    std::shared_ptr<const Recordset::Columns> describe(int n, const std::vector<int>& firstTypes) const
    {
        auto c = std::make_shared<Recordset::Columns>();
        for (int i = 0; i < n; ++i) {
            // Double quotes are taken out of the name: "id" in quotes becomes plain id.
            c->names << Utf16(sqlite3_column_name16(s_, i)).remove(u'"');
            c->types.push_back(ColumnType(Utf16(sqlite3_column_decltype16(s_, i)),
                                          firstTypes.empty() ? -1 : firstTypes[std::size_t(i)]));
        }
        return c;
    }

    sqlite3* db_;
    sqlite3_stmt* s_;
};

} // namespace

namespace {

// Takes the place of SQLite's own lower(), which folds ASCII letters alone. NULL stays NULL.
void LowerText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // Asked after the text, so that it counts the bytes of the UTF-8 form.
    const int bytes = sqlite3_value_bytes(argv[0]);
    if (!text) {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    // Most goods texts are ASCII or Hangul, which need no case table.
    QByteArray out(text, bytes);
    bool ascii = true;
    // Bytes from 0x80 up belong to multi-byte characters and are left alone here; one of them
    // sends the whole text through Qt's folding below. "ÄB" becomes "Äb" in this loop and "äb"
    // after it.
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    if (!ascii)
        out = QString::fromUtf8(out).toLower().toUtf8();
    // out ends with this function, so SQLite copies the result.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// zev_text_print(t): the first 28 bits of the MD5 of t's UTF-8 bytes, as PostgreSQL reads
// ('x' || substr(md5(t), 1, 7))::bit(28)::int.
void TextPrint(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // sqlite3_value_text gives a null pointer for NULL, which is then hashed as zero bytes; the
    // result is a number, not NULL.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray h =
        QCryptographicHash::hash(QByteArrayView(text ? text : "", text ? sqlite3_value_bytes(argv[0]) : 0),
                                 QCryptographicHash::Md5);
    // Without the unsigned cast a byte from 0x80 up could turn negative, and its sign bits would
    // spoil the higher bytes when combined.
    const auto b = [&h](int i) { return sqlite3_int64(static_cast<unsigned char>(h.at(i))); };
    // Seven hex digits are three bytes and the upper half of the fourth: 12 34 56 78 gives
    // 0x1234567. The largest result, 0xFFFFFFF, still fits a signed 32-bit integer.
    sqlite3_result_int64(ctx, (b(0) << 20) | (b(1) << 12) | (b(2) << 4) | (b(3) >> 4));
}

} // namespace

// False when the link is not SQLite, or when the driver runs on another copy of the library than
// the one called here; a handle from one copy must not be passed to the other.
bool FoldSqliteLikePostgres(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    // Worked out at the first call that gets this far and kept for the whole process, whichever
    // link comes later.
    static const bool shared =
        DriverSharesLibrary(db, "sqlite3_create_function_v2", reinterpret_cast<const void*>(&sqlite3_create_function_v2));
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    return shared && handle && FoldSqliteHandleLikePostgres(handle);
}

// The functions belong to this one connection, so each new connection needs the call.
// SQLITE_DETERMINISTIC lets them stand in index expressions. The steps stop at the first failure,
// and what was registered before it stays.
bool FoldSqliteHandleLikePostgres(sqlite3* handle)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(handle, "lower", 1, flags, nullptr, LowerText, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(handle, "zev_text_print", 1, flags, nullptr, TextPrint, nullptr, nullptr, nullptr)
               == SQLITE_OK
        && AddBatchGramsTable(handle);
}

std::unique_ptr<SqliteApartCheckpoint> SqliteApartCheckpoint::Make(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    static const bool shared =
        DriverSharesLibrary(db, "sqlite3_wal_checkpoint_v2", reinterpret_cast<const void*>(&sqlite3_wal_checkpoint_v2));
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    // The checkpoint opens the file by name on a connection of its own. An in-memory or temporary
    // database has an empty name, so there is nothing to open and Make gives null.
    const char* file = shared && handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file)
        return nullptr;
    return std::make_unique<SqliteApartCheckpoint>(QByteArray(file));
}

// Destroying a std::thread that is still joinable would end the process, hence the detach.
SqliteApartCheckpoint::~SqliteApartCheckpoint()
{
    // The one under way ends on its own: it holds nothing of the caller's.
    if (thread_.joinable())
        thread_.detach();
}

namespace {

// How long the copy that empties the log waits for the file's other readers and writers.
constexpr int kEmptyLogWaitMs = 2000;

} // namespace

// Gives -1 when the statement fails or has no row, which callers can tell from a real setting.
// Finalizing a null statement does nothing.
int PragmaInt(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        value = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return value;
}

// One copy at a time: a call while one is running is dropped, not queued, even when it asks for
// the log to be emptied. SqliteCommitsApart::end() and copying() are built around that.
void SqliteApartCheckpoint::start(bool emptyLog)
{
    if (running_->load())
        return;
    // A thread that has finished is still joinable, and assigning over it would end the process.
    // The wait is short, since clearing the flag is the thread's last act.
    if (thread_.joinable())
        thread_.join();
    // Set before the thread exists, so a start() right after this one already sees a copy under
    // way.
    running_->store(true);
    // File name and flag are captured by copy, so the thread does not touch this object, which may
    // be gone before it ends.
    thread_ = std::thread([file = file_, running = running_, emptyLog] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            if (emptyLog)
                sqlite3_busy_timeout(db, kEmptyLogWaitMs);
            // A new connection learns that the file keeps a log at its first read; before it, a
            // checkpoint does nothing and says nothing.
            sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
            // PASSIVE copies what it can without waiting for others. TRUNCATE waits for readers
            // and writers, up to the busy timeout, and then cuts the log file to zero length.
            sqlite3_wal_checkpoint_v2(db, nullptr, emptyLog ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        // Needed after a failed open too, as SQLite usually hands back a handle even then.
        sqlite3_close(db);
        running->store(false);
    });
}

std::unique_ptr<SqliteCommitsApart> SqliteCommitsApart::Make(const QSqlDatabase& db)
{
    std::unique_ptr<SqliteApartCheckpoint> checkpoint = SqliteApartCheckpoint::Make(db);
    static const bool shared = DriverSharesLibrary(db, "sqlite3_wal_hook", reinterpret_cast<const void*>(&sqlite3_wal_hook));
    if (!checkpoint || !shared)
        return nullptr;
    // The checkpoint is non-null here, so the driver and its handle have already been checked.
    return std::make_unique<SqliteCommitsApart>(*static_cast<sqlite3* const*>(db.driver()->handle().constData()), std::move(checkpoint));
}


SqliteCommitsApart::SqliteCommitsApart(void* handle, std::unique_ptr<SqliteApartCheckpoint> checkpoint)
    : handle_(handle), checkpoint_(std::move(checkpoint))
{
    auto* db = static_cast<sqlite3*>(handle_);
    // Both settings are read before they are changed; restore() puts them back.
    synchronousWas_ = PragmaInt(db, "PRAGMA synchronous");
    checkpointPagesWas_ = PragmaInt(db, "PRAGMA wal_autocheckpoint");
    // With a write-ahead log, NORMAL leaves out the sync at each commit and syncs around
    // checkpoints instead, so commits get cheaper, but the latest ones may be lost in a power
    // failure.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // In place of the link's own checkpoint, which copies at the COMMIT that passed its size.
    sqlite3_wal_hook(db, &SqliteCommitsApart::Committed, this);
}

// A connection has one log hook, and sqlite3_wal_autocheckpoint sets its own: this call also takes
// Committed, and the pointer to this object, off the link. The link must still be open. A
// synchronous value of -1 was never read and is not written back.
void SqliteCommitsApart::restore()
{
    auto* db = static_cast<sqlite3*>(handle_);
    sqlite3_wal_autocheckpoint(db, checkpointPagesWas_);
    if (synchronousWas_ >= 0)
        sqlite3_exec(db, QByteArray("PRAGMA synchronous = " + QByteArray::number(synchronousWas_)).constData(), nullptr, nullptr, nullptr);
}

// SQLite calls this after a commit to the log, with the pages the log now holds. With a threshold
// of 1000, 999 pages do nothing and 1000 start a copy; if one is still running, the next commit
// asks again. A code other than SQLITE_OK would come out as an error of the committing statement.
int SqliteCommitsApart::Committed(void* self, sqlite3*, const char*, int frames)
{
    auto* apart = static_cast<SqliteCommitsApart*>(self);
    if (apart->checkpointPagesWas_ > 0 && frames >= apart->checkpointPagesWas_)
        apart->checkpoint_->start();
    return SQLITE_OK;
}

void SqliteCommitsApart::end()
{
    // Read before start(), which raises the same flag. If a copy was under way, the start below
    // may be dropped, and ending_ leaves it to copying() to ask again.
    ending_ = checkpoint_->running();
    checkpoint_->start(true);
}

// Meant to be called repeatedly after end(): the emptying copy that end() could not start is
// started from here, and false comes once nothing is left to wait for.
bool SqliteCommitsApart::copying()
{
    if (checkpoint_->running())
        return true;
    // The copy under way at end() has ended: now the one that empties the log.
    if (ending_) {
        ending_ = false;
        checkpoint_->start(true);
        return checkpoint_->running();
    }
    return false;
}

// SQLite calls handler about every steps virtual machine instructions while a statement runs, and
// a non-zero return interrupts it. A connection has one handler: a new one replaces the old, a
// null one removes it.
bool SetSqliteProgressHandler(const QSqlDatabase& db, int steps, int (*handler)(void*), void* ctx)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    static const bool shared =
        DriverSharesLibrary(db, "sqlite3_progress_handler", reinterpret_cast<const void*>(&sqlite3_progress_handler));
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!shared || !handle)
        return false;
    sqlite3_progress_handler(handle, steps, handler, ctx);
    return true;
}

namespace {

// How often the waiting thread calls its wait while a statement runs apart.
constexpr auto kApartLook = std::chrono::milliseconds(5);

// The thread a link's statements run on while a wait stands there, kept from one statement to the
// next (a thread made and ended per statement costs more than most statements).
class ApartThread {
public:
    ApartThread() : thread_([this] { serve(); }) {}
    // stop_ is set under the lock, so the thread cannot miss it between testing its condition and
    // going to sleep. The join then waits for the thread to leave serve().
    ~ApartThread()
    {
        {
            const std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    ApartThread(const ApartThread&) = delete;
    ApartThread& operator=(const ApartThread&) = delete;

    // job run there; wait() here every kApartLook until it has ended. A throw from wait reaches
    // the caller once the job has ended: until then it holds the link.
    void run(const std::function<void()>& job, const std::function<void()>& wait)
    {
        std::unique_lock<std::mutex> lock(m_);
        job_ = &job;
        wake_.notify_one();
        std::exception_ptr thrown;
        // Each look that times out with the job unfinished gives one call of wait; a job done in 2
        // ms gets none. The lock is let go meanwhile so serve() can report the end. After a throw
        // the loop goes on without calling wait, because the job still refers to the caller's
        // locals.
        while (!ended_.wait_for(lock, kApartLook, [&] { return job_ == nullptr; })) {
            lock.unlock();
            try {
                if (!thrown)
                    wait();
            } catch (...) {
                thrown = std::current_exception();
            }
            lock.lock();
        }
        if (thrown)
            std::rethrow_exception(thrown);
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            // The condition is tested before sleeping, so a job handed over before the thread got
            // here is not missed.
            wake_.wait(lock, [&] { return stop_ || job_; });
            if (stop_)
                return;
            // The job runs unlocked, or run() could not wake to call its wait. The job must not
            // throw: nothing here catches it, and the process would end.
            lock.unlock();
            (*job_)();
            lock.lock();
            job_ = nullptr;
            ended_.notify_one();
        }
    }

    std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    // Set by run() and cleared by serve(), both under m_: non-null means handed over and not yet
    // ended. It points at the caller's function, which lives until run() returns.
    const std::function<void()>* job_ = nullptr;
    bool stop_ = false;
    std::thread thread_;   // last: it starts serving once the rest is made
};

// This thread's waits by link (SetSqliteApartWait): only the thread that uses a link sets one.
struct ApartWait {
    void (*fn)(void*) = nullptr;
    void* ctx = nullptr;
    // True while a statement is out on the other thread. The wait function may itself ask for SQL
    // on this link, and RunSqliteApart then answers Unavailable instead of handing over a second
    // job.
    bool running = false;
    std::unique_ptr<ApartThread> thread;
};
// One map per thread, so no lock is needed. The key is the bare handle, whose address may be
// reused after a close, so entries should be dropped before their link closes.
thread_local std::unordered_map<sqlite3*, ApartWait> apartWaits;

} // namespace

// Null when the link is not SQLite or its driver uses another copy of the library. The handle
// stays the driver's and must not be closed by the caller.
sqlite3* SharedSqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    static const bool shared = DriverSharesLibrary(db, "sqlite3_step", reinterpret_cast<const void*>(&sqlite3_step));
    return shared ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
}

bool SetSqliteApartWait(const QSqlDatabase& db, void (*wait)(void* ctx), void* ctx)
{
    sqlite3* handle = SharedSqliteHandle(db);
    // Zero means SQLite was built without its mutexes, and a connection must not then be used from
    // a second thread.
    if (!handle || sqlite3_threadsafe() == 0)
        return false;
    // Setting a wait again for the same link replaces function and context but keeps a thread
    // already made.
    ApartWait& w = apartWaits[handle];
    w.fn = wait;
    w.ctx = ctx;
    return true;
}

// Removes every link of the calling thread that has this context. An entry's end also stops and
// joins its thread.
void DropSqliteApartWait(void* ctx)
{
    std::erase_if(apartWaits, [ctx](const auto& link) { return link.second.ctx == ctx; });
}

// Unavailable means nothing was run; Prepared here means the statement ran to a good end.
NativePrepare RunSqliteApart(const QSqlDatabase& db, const QString& sql, const SqlArgs& args, int& affected, QSqlError& err)
{
    // Keeps the common case, no wait set on this thread, free of the handle lookup.
    if (apartWaits.empty())
        return NativePrepare::Unavailable;
    sqlite3* handle = SharedSqliteHandle(db);
    const auto found = handle ? apartWaits.find(handle) : apartWaits.end();
    if (found == apartWaits.end() || found->second.running)
        return NativePrepare::Unavailable;
    std::unique_ptr<NativeStatement> statement;
    if (const NativePrepare prepared = PrepareSqlite(db, sql, statement, err); prepared != NativePrepare::Prepared)
        return prepared;
    ApartWait& wait = found->second;
    if (!wait.thread)
        wait.thread = std::make_unique<ApartThread>();
    bool ok = false;
    wait.running = true;
    // Clears the flag when the wait function throws as well; otherwise the link would answer
    // Unavailable from then on.
    struct Running {
        bool& running;
        ~Running() { running = false; }
    } running{wait.running};
    // Locals can be captured by reference because run() does not return, or throw, before the job
    // has ended. That handover also makes ok, affected and err readable here. A throw from the
    // wait says nothing about the statement, which may have taken effect.
    wait.thread->run(
        [&] {
            std::shared_ptr<const Recordset::Columns> columns;
            std::vector<std::vector<QVariant>> rows;
            ok = statement->run(args, false, columns, rows, affected, err);
        },
        [&] { wait.fn(wait.ctx); });
    // A run of short statements, none long enough for a look inside, paints between them.
    wait.fn(wait.ctx);
    return ok ? NativePrepare::Prepared : NativePrepare::Failed;
}

// Rows go to onRow one by one as they are stepped, so the result is never held whole. onColumns
// comes first, even for a result without rows, and a failure midway leaves the earlier rows
// already handed on.
NativePrepare EachRowSqlite(const QSqlDatabase& db, const QString& sql,
                            const std::function<void(const QStringList&)>& onColumns, const EachRowFn& onRow,
                            QSqlError& err)
{
    // The driver's values cost a QString and a QVariant each (most of a large copy's time): the
    // values go on as SQLite holds them.
    sqlite3* handle = SharedSqliteHandle(db);
    if (!handle)
        return NativePrepare::Unavailable;
    sqlite3_stmt* s = nullptr;
    const void* tail = nullptr;
    // Counts the terminating zero too, which spares SQLite a copy of the text: "abc" is 8 bytes.
    const int bytes = int((sql.size() + 1) * qsizetype(sizeof(QChar)));
    int rc = sqlite3_prepare16_v2(handle, sql.constData(), bytes, &s, &tail);
    // A text that is empty or just a comment prepares without error but gives no statement; that
    // is a failure here too.
    if (rc != SQLITE_OK || !s) {
        err = Error(handle, "Unable to execute statement", QSqlError::StatementError, rc);
        sqlite3_finalize(s);
        return NativePrepare::Failed;
    }
    // Finalizes also when onColumns or onRow throws.
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{s};
    const int n = sqlite3_column_count(s);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << Utf16(sqlite3_column_name16(s, i));
    onColumns(names);
    // One row object serves the whole result and is overwritten at each step, so a receiver that
    // keeps values has to copy them.
    SqlArgs row(static_cast<std::size_t>(n));
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            SqlValue& v = row[std::size_t(i)];
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                v = SqlValue(static_cast<long long>(sqlite3_column_int64(s, i)));
                break;
            case SQLITE_FLOAT:
                v = SqlValue(sqlite3_column_double(s, i));
                break;
            case SQLITE_NULL:
                v.setNull();
                break;
            case SQLITE_BLOB:
                v = SqlValue::ofRead(Value(s, i));
                break;
            default: {
                // fromRawData makes no copy: the bytes are SQLite's and hold until the next step
                // at the latest, so the text must not be relied on after onRow returns.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                v.setUtf8(QByteArray::fromRawData(text ? text : "", sqlite3_column_bytes(s, i)));
            }
            }
        }
        onRow(row, {});
    }
    if (rc != SQLITE_DONE) {
        err = Error(handle, "Unable to fetch row", QSqlError::ConnectionError, rc);
        return NativePrepare::Failed;
    }
    return NativePrepare::Prepared;
}

NativePrepare PrepareSqlite(const QSqlDatabase& db, const QString& sql, std::unique_ptr<NativeStatement>& out,
                            QSqlError& err)
{
    sqlite3* handle = SharedSqliteHandle(db);
    if (!handle)
        return NativePrepare::Unavailable;
    sqlite3_stmt* s = nullptr;
    const void* tail = nullptr;
    const int bytes = int((sql.size() + 1) * qsizetype(sizeof(QChar)));
    // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be kept and reused.
    const int rc = sqlite3_prepare16_v3(handle, sql.constData(), bytes, SQLITE_PREPARE_PERSISTENT, &s, &tail);
    if (rc != SQLITE_OK) {
        // The message is read before the finalize, which is itself a call on the connection.
        err = Error(handle, "Unable to execute statement", QSqlError::StatementError, rc);
        sqlite3_finalize(s);
        return NativePrepare::Failed;
    }
    // tail points just past the first statement. "SELECT 1; " leaves blanks and passes; "SELECT 1;
    // SELECT 2" is refused, since the second would otherwise be dropped silently.
    if (tail && !Utf16(tail).trimmed().isEmpty()) {
        err = Error(handle, "Unable to execute multiple statements at a time", QSqlError::StatementError, SQLITE_MISUSE);
        sqlite3_finalize(s);
        return NativePrepare::Failed;
    }
    // From here the object owns the statement and finalizes it.
    out = std::make_unique<SqliteStatement>(handle, s);
    return NativePrepare::Prepared;
}
