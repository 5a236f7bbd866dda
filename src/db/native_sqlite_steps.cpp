// SQLite transactions beside the caller's link, giving way to the link's own writes.
#include "db/native_statement.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <sqlite3.h>

namespace {

// The beside connection's wait for a lock the link or another writer holds: the caller tries
// again later rather than queueing behind it.
constexpr int kBesideLockWaitMs = 50;
// A waiting write of the link is looked for this often inside the beside transaction (engine steps).
constexpr int kLookSteps = 1000;

} // namespace

struct SqliteApartSteps::Shared {
    QByteArray file;
    int cacheKib = 0;
    int linkWaitMs = 0;
    sqlite3* db = nullptr;
    std::chrono::steady_clock::time_point linkWaitFrom;
    std::atomic<int> state{int(State::Idle)};
    std::atomic<bool> wanted{false};
    std::atomic<bool> holding{false};
    std::atomic<int> gaveWay{0};
    std::atomic<int> code{0};
    mutable std::mutex m;
    QString error;

    void fail(int rc)
    {
        const std::lock_guard lock(m);
        code = rc;
        error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    bool open()
    {
        if (db)
            return true;
        const int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            fail(rc);
            sqlite3_close(db);
            db = nullptr;
            return false;
        }
        FoldSqliteHandleLikePostgres(db);
        sqlite3_busy_timeout(db, kBesideLockWaitMs);
        // The log is copied into the file apart; a transaction lost to a power cut is lost whole.
        sqlite3_wal_autocheckpoint(db, 0);
        const QByteArray settings = "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -" + QByteArray::number(cacheKib) + ";";
        sqlite3_exec(db, settings.constData(), nullptr, nullptr, nullptr);
        return true;
    }
    // One transaction; its outcome in state.
    void runAll(const QList<QByteArray>& statements)
    {
        if (!open()) {
            state = int(State::Failed);
            return;
        }
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            fail(rc);
            state = int(State::Failed);
            return;
        }
        holding = true;
        sqlite3_progress_handler(db, kLookSteps, [](void* self) { return static_cast<Shared*>(self)->wanted.load() ? 1 : 0; }, this);
        for (const QByteArray& sql : statements)
            if ((rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr)) != SQLITE_OK)
                break;
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            fail(rc);
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        holding = false;
        if (rc == SQLITE_INTERRUPT)
            ++gaveWay;
        state = int(rc == SQLITE_OK ? State::Done : rc == SQLITE_INTERRUPT ? State::GaveWay : State::Failed);
    }
};

namespace {

// The link's busy handler while the steps stand: the transaction beside is told to give way, and
// the link tries again every millisecond up to its own wait.
int LinkWaits(void* self, int tries)
{
    auto* s = static_cast<SqliteApartSteps::Shared*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        s->linkWaitFrom = now;
    if (now - s->linkWaitFrom >= std::chrono::milliseconds(s->linkWaitMs))
        return 0;
    s->wanted = true;
    sqlite3_sleep(1);
    return 1;
}

} // namespace

std::unique_ptr<SqliteApartSteps> SqliteApartSteps::Make(const QSqlDatabase& db, int cacheKib)
{
    sqlite3* link = SharedSqliteHandle(db);
    const char* file = link ? sqlite3_db_filename(link, "main") : nullptr;
    if (!file || !*file)
        return nullptr;
    auto s = std::make_shared<Shared>();
    s->file = QByteArray(file);
    s->cacheKib = cacheKib;
    s->linkWaitMs = PragmaInt(link, "PRAGMA busy_timeout");
    return std::make_unique<SqliteApartSteps>(link, std::move(s));
}

SqliteApartSteps::SqliteApartSteps(void* link, std::shared_ptr<Shared> shared) : link_(link), shared_(std::move(shared))
{
    sqlite3_busy_handler(static_cast<sqlite3*>(link_), &LinkWaits, shared_.get());
}

SqliteApartSteps::~SqliteApartSteps()
{
    shared_->wanted = true;
    if (thread_.joinable())
        thread_.join();
    sqlite3_close(shared_->db);
}

void SqliteApartSteps::restoreLink()
{
    if (link_)
        sqlite3_busy_timeout(static_cast<sqlite3*>(link_), std::max(shared_->linkWaitMs, 0));
    link_ = nullptr;
}

bool SqliteApartSteps::run(const QList<QByteArray>& statements)
{
    if (state() == State::Running)
        return false;
    if (thread_.joinable())
        thread_.join();
    // The link has no transaction open now: a write it wanted earlier is done.
    shared_->wanted = false;
    shared_->state = int(State::Running);
    thread_ = std::thread([s = shared_, statements] { s->runAll(statements); });
    return true;
}

SqliteApartSteps::State SqliteApartSteps::state() const
{
    return State(shared_->state.load());
}

QString SqliteApartSteps::error() const
{
    const std::lock_guard lock(shared_->m);
    return shared_->error;
}

int SqliteApartSteps::errorCode() const
{
    return shared_->code.load();
}

bool SqliteApartSteps::holding() const
{
    return shared_->holding.load();
}

int SqliteApartSteps::gaveWay() const
{
    return shared_->gaveWay.load();
}
