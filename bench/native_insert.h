/*
 * Runs one INSERT through the C client libraries, with Qt supplying only the open connection. The
 * constructor borrows that connection's raw handle and prepares on it, run() binds and executes
 * one row, and the destructor drops the statement, so the connection must stay open until then. A
 * BEGIN sent through NativeExec on the same connection covers the runs after it.
 */
#pragma once
// A prepared insert on the engine's own library (SQLite's C library, libpq) on a connection's own
// handle, run with bound values: the bare baseline of the benchmarks that write slips.
#include "db/connection.h"
#include "slips/slip_values.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

// One insert prepared on the main connection's own handle, run with bound values.
class NativeInsert {
public:
    NativeInsert(const QSqlDatabase& db, DbEngine engine, const QString& sql, const char* name) : name_(name)
    {
        const QVariant h = db.driver()->handle();
        if (engine == DbEngine::SQLite) {
            lite_ = *static_cast<sqlite3* const*>(h.data());
            sqlite3_prepare_v3(lite_, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
            return;
        }
        pg_ = *static_cast<PGconn* const*>(h.data());
        // PostgreSQL takes numbered parameters: "VALUES (?,?)" becomes "VALUES ($1,$2)". Each ? is
        // replaced, even in a quoted literal.
        QString numbered;
        int n = 0;
        for (QChar c : sql)
            numbered += c == u'?' ? QStringLiteral("$%1").arg(++n) : QString(c);
        // With no parameter types given, the server infers them from the target columns.
        PQclear(PQprepare(pg_, name, numbered.toUtf8().constData(), 0, nullptr));
    }
    ~NativeInsert()
    {
        if (stmt_)
            sqlite3_finalize(stmt_);
        if (pg_)
            PQclear(PQexec(pg_, (QByteArray("DEALLOCATE ") + name_).constData()));
    }
    NativeInsert(const NativeInsert&) = delete;
    NativeInsert& operator=(const NativeInsert&) = delete;

    bool run(const SqlArgs& args)
    {
        if (stmt_) {
            for (std::size_t i = 0; i < args.size(); ++i) {
                const QVariant& v = args[i].variant();
                const int at = int(i) + 1;
                if (v.isNull())
                    sqlite3_bind_null(stmt_, at);
                else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(stmt_, at, v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(stmt_, at, v.toDouble());
                else {
                    const QString text = v.toString();
                    // The length is in bytes, so 5 UTF-16 units pass 10. SQLITE_TRANSIENT makes
                    // SQLite copy the text, which is gone before the step.
                    sqlite3_bind_text16(stmt_, at, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
                }
            }
            const bool ok = sqlite3_step(stmt_) == SQLITE_DONE;
            // A reset keeps the old bindings, so each run must pass a value for every placeholder.
            sqlite3_reset(stmt_);
            return ok;
        }
        texts_.clear();
        for (const SqlValue& a : args)
            texts_.push_back(a.variant().isNull() ? QByteArray() : a.variant().toString().toUtf8());
        params_.clear();
        // A null pointer sends NULL; an empty string still has a pointer and stays ''.
        for (std::size_t i = 0; i < args.size(); ++i)
            params_.push_back(args[i].variant().isNull() ? nullptr : texts_[i].constData());
        PGresult* r = PQexecPrepared(pg_, name_, int(params_.size()), params_.data(), nullptr, nullptr, 0);
        // An INSERT with RETURNING reports PGRES_TUPLES_OK and would count as failed.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }

private:
    // Kept as a pointer, not copied: the caller's string must outlive this object.
    const char* name_;
    sqlite3* lite_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    PGconn* pg_ = nullptr;
    std::vector<QByteArray> texts_;
    std::vector<const char*> params_;
};

inline void NativeExec(const QSqlDatabase& db, DbEngine engine, const char* sql)
{
    const QVariant h = db.driver()->handle();
    if (engine == DbEngine::SQLite)
        sqlite3_exec(*static_cast<sqlite3* const*>(h.data()), sql, nullptr, nullptr, nullptr);
    else
        PQclear(PQexec(*static_cast<PGconn* const*>(h.data()), sql));
}
