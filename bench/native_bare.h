#pragma once
// A bare baseline on the engine's own client library (SQLite's C library, libpq), on the physical
// connection a Qt link opened: the statement prepared once, each run binding its values as text
// and reading every column of every row as text. The figure a benchmark sets beside it is then
// what the engine itself costs for the same rows.
#include "db/connection.h"
#include "db/read_hook.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class NativeBare {
public:
    // sql with "?" placeholders; name a prepared-statement name unique on the connection.
    NativeBare(const QSqlDatabase& db, DbEngine engine, const QString& sql, const char* name) : name_(name)
    {
        const QVariant h = db.driver()->handle();
        if (engine == DbEngine::SQLite) {
            sqlite3* conn = *static_cast<sqlite3* const*>(h.data());
            sqlite3_prepare_v3(conn, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &lite_, nullptr);
            return;
        }
        pg_ = *static_cast<PGconn* const*>(h.data());
        QString text;
        int n = 0;
        for (QChar c : sql)
            text += c == u'?' ? QStringLiteral("$%1").arg(++n) : QString(c);
        PQclear(PQprepare(pg_, name_, text.toUtf8().constData(), n, nullptr));
    }
    ~NativeBare()
    {
        if (lite_)
            sqlite3_finalize(lite_);
        if (pg_)
            PQclear(PQexec(pg_, (QByteArray("DEALLOCATE ") + name_).constData()));
    }
    NativeBare(const NativeBare&) = delete;
    NativeBare& operator=(const NativeBare&) = delete;

    // The rows the statement gave, or -1 when it failed; firstColumn, when given, gets each
    // row's first value as text (the goods or customer keys read, to compare with the window's).
    long long run(const SqlArgs& args, QStringList* firstColumn = nullptr)
    {
        std::vector<QByteArray> texts;
        for (const SqlValue& a : args)
            texts.push_back(a.variant().isNull() ? QByteArray() : a.variant().toString().toUtf8());
        long long rows = 0;
        if (lite_) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (args[i].variant().isNull())
                    sqlite3_bind_null(lite_, int(i + 1));
                else if (args[i].variant().typeId() == QMetaType::Int || args[i].variant().typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(lite_, int(i + 1), args[i].variant().toLongLong());
                else
                    sqlite3_bind_text(lite_, int(i + 1), texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
            }
            int rc;
            while ((rc = sqlite3_step(lite_)) == SQLITE_ROW) {
                const int n = sqlite3_column_count(lite_);
                if (firstColumn)
                    *firstColumn << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(lite_, 0)));
                for (int c = 0; c < n; ++c)
                    sink_ += sqlite3_column_bytes(lite_, c) + (sqlite3_column_text(lite_, c) ? 1 : 0);
                ++rows;
            }
            sqlite3_reset(lite_);
            sqlite3_clear_bindings(lite_);
            return rc == SQLITE_DONE ? rows : -1;
        }
        std::vector<const char*> params;
        for (std::size_t i = 0; i < texts.size(); ++i)
            params.push_back(args[i].variant().isNull() ? nullptr : texts[i].constData());
        PGresult* r = PQexecPrepared(pg_, name_, int(params.size()), params.data(), nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        for (int row = 0; ok && row < PQntuples(r); ++row) {
            if (firstColumn)
                *firstColumn << QString::fromUtf8(PQgetvalue(r, row, 0));
            for (int c = 0; c < PQnfields(r); ++c)
                sink_ += PQgetlength(r, row, c) + (PQgetvalue(r, row, c) ? 1 : 0);
            ++rows;
        }
        PQclear(r);
        return ok ? rows : -1;
    }
    long long sink() const { return sink_; }

private:
    const char* name_;
    sqlite3_stmt* lite_ = nullptr;
    PGconn* pg_ = nullptr;
    long long sink_ = 0;
};

// The reads a piece of work made (SetReadHook) run again on the engine's own library, each
// statement prepared once: the baseline that does what a window reads, no more and no less.
class NativeReads {
public:
    using Reads = std::vector<std::pair<QString, SqlArgs>>;
    // The reads of work on conn's database.
    static Reads Record(const std::function<void()>& work)
    {
        Reads reads;
        SetReadHook([&reads](const QString& sql, const SqlArgs& args) { reads.emplace_back(sql, args); });
        work();
        SetReadHook({});
        return reads;
    }
    NativeReads(const QSqlDatabase& db, DbEngine engine, Reads reads, const char* prefix) : reads_(std::move(reads))
    {
        for (const auto& [sql, args] : reads_) {
            if (statements_.count(sql))
                continue;
            names_.push_back(QByteArray(prefix) + '_' + QByteArray::number(qsizetype(names_.size())));
            statements_[sql] = std::make_unique<NativeBare>(db, engine, sql, names_.back().constData());
        }
    }
    // Every row of every read, or -1 when one failed.
    long long run()
    {
        long long rows = 0;
        for (const auto& [sql, args] : reads_) {
            const long long n = statements_[sql]->run(args);
            if (n < 0)
                return -1;
            rows += n;
        }
        return rows;
    }
    std::size_t size() const { return reads_.size(); }

private:
    Reads reads_;
    std::deque<QByteArray> names_;
    std::map<QString, std::unique_ptr<NativeBare>> statements_;
};

// The machine's load average over the last minute, printed beside a figure taken on a shared machine.
inline double BenchLoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}
