#include "slips/audit_queue.h"

#include "db/connection.h"
#include "db/server_answer.h"
#include "slips/audit_records.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace {

// One row handed over, with the link of MainConn it belongs to (the writer clones that link's
// settings: same engine, same database).
struct QueuedRow {
    quint64 linkId = 0;
    QString linkName;
    DbEngine engine = DbEngine::SQLite;
    PosLogsRow row;
    int32_t firstSeq = 1;
};

// The writer's own connection, used only on its thread.
class WriterLink {
public:
    ~WriterLink() { close(); }

    bool openFor(const QueuedRow& r)
    {
        if (db_.isValid() && linkId_ == r.linkId && db_.isOpen())
            return true;
        close();
        name_ = QStringLiteral("zevpos_audit_%1").arg(r.linkId);
        db_ = QSqlDatabase::cloneDatabase(r.linkName, name_);
        if (!db_.isValid() || !db_.open()) {
            warn(QStringLiteral("open"), db_.isValid() ? db_.lastError().text() : QStringLiteral("no connection to clone"));
            close();
            return false;
        }
        engine_ = r.engine;
        linkId_ = r.linkId;
        for (const QString& sql : Dialect::of(engine_).sessionSql())
            if (!QSqlQuery(db_).exec(sql)) {
                warn(sql, db_.lastError().text());
                close();
                return false;
            }
        return true;
    }

    void close()
    {
        kept_.clear();
        if (db_.isValid()) {
            db_.close();
            db_ = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
        }
        linkId_ = 0;
    }

    // The rows in one transaction; false (nothing written) when any of them failed.
    bool writeAll(const std::vector<const QueuedRow*>& rows)
    {
        if (!control(Dialect::of(engine_).beginSql()))
            return false;
        for (const QueuedRow* r : rows)
            if (!writeOne(*r)) {
                control(QStringLiteral("ROLLBACK"));
                return false;
            }
        if (!control(QStringLiteral("COMMIT"))) {
            control(QStringLiteral("ROLLBACK"));
            return false;
        }
        return true;
    }

    // One row alone (its own statement commits it).
    bool writeAlone(const QueuedRow& r) { return writeOne(r); }

private:
    // One statement numbers the row and stores it: one round trip per row.
    bool writeOne(const QueuedRow& queued)
    {
        QSqlQuery* ins = run(PosLogsInsNextSeqBound(queued.row, queued.firstSeq));
        if (!ins)
            return false;
        ins->finish();
        return true;
    }

    QSqlQuery* run(const slips::BoundSql& s)
    {
        auto it = kept_.find(s.sql);
        if (it == kept_.end()) {
            auto q = std::make_unique<QSqlQuery>(db_);
            q->setForwardOnly(true);
            if (!q->prepare(s.sql)) {
                warn(s.sql, q->lastError().text());
                return nullptr;
            }
            it = kept_.emplace(s.sql, std::move(q)).first;
        }
        QSqlQuery& q = *it->second;
        for (std::size_t i = 0; i < s.args.size(); ++i)
            q.bindValue(int(i), s.args[i].variant());
        const ServerAnswerWatch answer(socket(), s.sql);
        if (!q.exec()) {
            warn(s.sql, q.lastError().text());
            kept_.erase(it);
            return nullptr;
        }
        return &q;
    }

    bool control(const QString& sql)
    {
        const ServerAnswerWatch answer(socket(), sql);
        QSqlQuery q(db_);
        if (q.exec(sql))
            return true;
        warn(sql, q.lastError().text());
        return false;
    }

    // A round trip to a server waits for its answer a bounded time (the link is then shut and the
    // rows wait for the next link).
    int socket() const { return engine_ == DbEngine::PostgreSQL ? ServerSocket(db_) : -1; }

    static void warn(const QString& what, const QString& error)
    {
        qWarning().noquote() << "audit writer:" << what.simplified() << "-" << error;
    }

    QSqlDatabase db_;
    QString name_;
    DbEngine engine_ = DbEngine::SQLite;
    quint64 linkId_ = 0;
    std::map<QString, std::unique_ptr<QSqlQuery>> kept_;
};

class AuditWriter {
public:
    AuditWriter() : thread_([this] { loop(); }) {}

    ~AuditWriter()
    {
        {
            std::lock_guard lock(m_);
            stopping_ = true;
        }
        work_.notify_all();
        thread_.join();
    }

    void push(QueuedRow r)
    {
        {
            std::lock_guard lock(m_);
            queue_.push_back(std::move(r));
        }
        work_.notify_all();
    }

    void wait(bool release)
    {
        std::unique_lock lock(m_);
        if (release) {
            releaseAsked_ = true;
            work_.notify_all();
        }
        idle_.wait(lock, [this] { return queue_.empty() && !busy_ && !releaseAsked_; });
    }

    int failures()
    {
        std::lock_guard lock(m_);
        return failures_;
    }

private:
    void loop()
    {
        // Background work: woken by a scan, the writer must not take the cashier's processor
        // from the screen's thread, only run beside it or after it.
        sched_param batch{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
        WriterLink link;
        std::unique_lock lock(m_);
        for (;;) {
            work_.wait(lock, [this] { return !queue_.empty() || releaseAsked_ || stopping_; });
            if (queue_.empty() && stopping_)
                break;
            std::deque<QueuedRow> batch;
            batch.swap(queue_);
            const bool release = releaseAsked_;
            busy_ = true;
            lock.unlock();
            const int failed = write(link, batch);
            if (release)
                link.close();
            lock.lock();
            failures_ += failed;
            busy_ = false;
            if (release)
                releaseAsked_ = false;
            idle_.notify_all();
        }
        lock.unlock();
        link.close();
    }

    // Runs of rows of one link, each in one transaction; a run that fails is written row by row,
    // so only the rows that fail themselves are lost. Returns the rows lost.
    static int write(WriterLink& link, const std::deque<QueuedRow>& batch)
    {
        int failed = 0;
        for (std::size_t i = 0; i < batch.size();) {
            std::size_t end = i;
            std::vector<const QueuedRow*> run;
            while (end < batch.size() && batch[end].linkId == batch[i].linkId)
                run.push_back(&batch[end++]);
            if (!link.openFor(batch[i])) {
                failed += int(run.size());
            } else if (run.size() == 1) {
                // A lone row is its own transaction.
                if (!link.writeAlone(*run.front()))
                    ++failed;
            } else if (!link.writeAll(run)) {
                for (const QueuedRow* r : run)
                    if (!link.openFor(*r) || !link.writeAlone(*r))
                        ++failed;
            }
            i = end;
        }
        return failed;
    }

    std::mutex m_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<QueuedRow> queue_;
    bool busy_ = false;
    bool releaseAsked_ = false;
    bool stopping_ = false;
    int failures_ = 0;
    std::thread thread_;   // last: starts once the rest is there
};

std::unique_ptr<AuditWriter>& Writer()
{
    static std::unique_ptr<AuditWriter> w;
    return w;
}

} // namespace

void QueuePosLog(int32_t row, int16_t kind, const QString& text1, const QString& text2, const QString& text3,
                 int32_t firstSeq)
{
    // Inside a transaction the row belongs to it.
    if (!MainConn.isOpen() || MainConn.transDepth() > 0) {
        WritePosLog(row, kind, text1, text2, text3, firstSeq);
        return;
    }
    QueuedRow r;
    r.linkId = MainConn.linkId();
    r.linkName = MainConn.database().connectionName();
    r.engine = MainConn.engine();
    r.row = MakePosLogsRow(row, kind, text1, text2, text3);
    r.firstSeq = firstSeq;
    try {
        EnsurePosLogsMonth(PosLogsMonth(r.row));
    } catch (const PosError&) {
        // The writer meets the same failure and reports it.
    }
    PosLogsRec = r.row;
    auto& w = Writer();
    if (!w) {
        w = std::make_unique<AuditWriter>();
        SetPendingWritesWait([](bool release) { WaitForQueuedPosLogs(release); });
    }
    w->push(std::move(r));
}

void WaitForQueuedPosLogs(bool release)
{
    if (auto& w = Writer())
        w->wait(release);
}

// Rows lost by writers that were ended.
static int gEndedWriterFailures = 0;

void StopQueuedPosLogWriter()
{
    auto& w = Writer();
    if (!w)
        return;
    w->wait(true);
    gEndedWriterFailures += w->failures();
    w.reset();
}

int QueuedPosLogFailures()
{
    auto& w = Writer();
    return gEndedWriterFailures + (w ? w->failures() : 0);
}
