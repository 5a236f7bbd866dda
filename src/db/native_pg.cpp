// Kept statements on libpq's own interface: prepared once under a name of their own, then each run
// is one execute of that name with the values as text (the server parses no statement text). The
// values, column types and errors are those the Qt driver (QPSQL, numbers at high precision)
// gives for the same statement. A large read to be copied elsewhere (EachRowPg) hands each value on
// as the server's own text instead.
#include "db/native_statement.h"

#include "db/connection_link.h"
#include "db/server_answer.h"
#include "db/table_copy.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <atomic>
#include <condition_variable>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <thread>

namespace {

// libpq's functions, taken from the copy the Qt driver loaded, once it has loaded it: linked into
// the program, libpq would load its TLS, Kerberos and LDAP libraries at every start (milliseconds
// before the login window), also on the terminals that never reach PostgreSQL.
namespace lib {
#define ZEVPOS_PQ_FUNCTIONS(X)                                                                     \
    X(PQclear) X(PQcmdTuples) X(PQerrorMessage) X(PQexec) X(PQexecPrepared) X(PQfname) X(PQfreemem)    \
    X(PQftype) X(PQgetisnull) X(PQgetvalue) X(PQnfields) X(PQntuples) X(PQprepare)                     \
    X(PQresultErrorField) X(PQresultStatus) X(PQstatus) X(PQtransactionStatus) X(PQunescapeBytea)         \
    X(PQsendQuery) X(PQsetSingleRowMode) X(PQgetResult) X(PQgetlength) X(PQdescribePrepared) X(PQgetCopyData)   \
    X(PQconninfo) X(PQconninfoFree) X(PQconnectdbParams) X(PQfinish) X(PQgetCancel) X(PQfreeCancel) X(PQcancel) \
    X(PQisBusy) X(PQconsumeInput) X(PQsocket) X(PQsendQueryPrepared) X(PQsendPrepare) X(PQsendDescribePrepared) \
    X(PQsendQueryParams) X(PQexecParams)
#define ZEVPOS_PQ_POINTER(name) decltype(&::name) name = nullptr;
ZEVPOS_PQ_FUNCTIONS(ZEVPOS_PQ_POINTER)
#undef ZEVPOS_PQ_POINTER

// True when the driver's library gave every function.
bool Load(const QSqlDatabase& db)
{
    bool all = true;
#define ZEVPOS_PQ_RESOLVE(name)                                                                  \
    name = reinterpret_cast<decltype(&::name)>(const_cast<void*>(DriverLibrarySymbol(db, #name))); \
    all = all && name;
    ZEVPOS_PQ_FUNCTIONS(ZEVPOS_PQ_RESOLVE)
#undef ZEVPOS_PQ_RESOLVE
    return all;
}
#undef ZEVPOS_PQ_FUNCTIONS
} // namespace lib

// Type numbers of the server's built-in types, as the driver reads them.
enum : Oid {
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kNumeric = 1700, kFloat4 = 700, kFloat8 = 701,
    kAbsTime = 702, kRelTime = 703, kDate = 1082, kTime = 1083, kTimeTz = 1266, kTimestamp = 1114,
    kTimestampTz = 1184, kOid = 2278, kBytea = 17, kRegProc = 24, kXid = 28, kCid = 29,
};

int TypeOf(Oid t)
{
    switch (t) {
    case kBool:
        return QMetaType::Bool;
    case kInt8:
        return QMetaType::LongLong;
    case kInt2:
    case kInt4:
    case kOid:
    case kRegProc:
    case kXid:
    case kCid:
        return QMetaType::Int;
    case kNumeric:
    case kFloat4:
    case kFloat8:
        return QMetaType::Double;
    case kAbsTime:
    case kRelTime:
    case kDate:
        return QMetaType::QDate;
    case kTime:
    case kTimeTz:
        return QMetaType::QTime;
    case kTimestamp:
    case kTimestampTz:
        return QMetaType::QDateTime;
    case kBytea:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

QVariant Value(const PGresult* r, int row, int col)
{
    const Oid oid = lib::PQftype(r, col);
    const int type = TypeOf(oid);
    if (lib::PQgetisnull(r, row, col))
        return QVariant(QMetaType(type), nullptr);
    const char* val = lib::PQgetvalue(r, row, col);
    switch (type) {
    case QMetaType::Bool:
        return QVariant(bool(val[0] == 't'));
    case QMetaType::QString:
        return QString::fromUtf8(val);
    case QMetaType::LongLong:
        if (val[0] == '-')
            return QByteArray::fromRawData(val, qstrlen(val)).toLongLong();
        return QByteArray::fromRawData(val, qstrlen(val)).toULongLong();
    case QMetaType::Int:
        return atoi(val);
    case QMetaType::Double: {
        // Exact decimal text for NUMERIC, as the driver gives it at high precision.
        if (oid == kNumeric)
            return QString::fromLatin1(val);
        bool ok = false;
        double d = QByteArray::fromRawData(val, qstrlen(val)).toDouble(&ok);
        if (!ok) {
            if (qstricmp(val, "NaN") == 0)
                d = qQNaN();
            else if (qstricmp(val, "Infinity") == 0)
                d = qInf();
            else if (qstricmp(val, "-Infinity") == 0)
                d = -qInf();
            else
                return QVariant();
        }
        return d;
    }
    case QMetaType::QDate:
        return QVariant(QDate::fromString(QString::fromLatin1(val), Qt::ISODate));
    case QMetaType::QTime:
        return QVariant(QTime::fromString(QString::fromLatin1(val), Qt::ISODate));
    case QMetaType::QDateTime: {
        const QString text = QString::fromLatin1(val);
        const QStringView time = QStringView(text).mid(11);
        if (time.contains(u'-') || time.contains(u'+') || time.endsWith(u'Z'))
            return QDateTime::fromString(text, Qt::ISODate);
        return QVariant(QDateTime::fromString(text + u'Z', Qt::ISODate));
    }
    case QMetaType::QByteArray: {
        size_t len = 0;
        unsigned char* data = lib::PQunescapeBytea(reinterpret_cast<const unsigned char*>(val), &len);
        QByteArray b(reinterpret_cast<const char*>(data), qsizetype(len));
        lib::PQfreemem(data);
        return b;
    }
    default:
        return QVariant();
    }
}

// A value as the text the server reads for its parameter; null stays null.
std::optional<QByteArray> Text(const QVariant& v)
{
    if (v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull()))
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->toUtf8();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QByteArray::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (qIsNaN(d))
            return QByteArray("NaN");
        if (qIsInf(d))
            return QByteArray(d < 0 ? "-Infinity" : "Infinity");
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "true" : "false");
    default:
        return v.toString().toUtf8();
    }
}

QSqlError Error(PGconn* c, const char* what, const PGresult* r)
{
    QString message = QString::fromUtf8(lib::PQerrorMessage(c));
    QString code;
    if (r) {
        code = QString::fromLatin1(lib::PQresultErrorField(r, PG_DIAG_SQLSTATE));
        message += QStringLiteral("(%1)").arg(code);
    }
    return QSqlError(QStringLiteral("QPSQL: ") + QCoreApplication::translate("QPSQLResult", what), message,
                     QSqlError::StatementError, code);
}

// "?" placeholders as $1, $2, ... outside quoted text and comments.
QByteArray Numbered(const QString& sql, int& count)
{
    QString out;
    out.reserve(sql.size() + 16);
    count = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        qsizetype end = -1;
        if (c == u'\'' || c == u'"')
            end = sql.indexOf(c, i + 1);
        else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-')
            end = sql.indexOf(u'\n', i);
        else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end >= 0)
                ++end;
        } else if (c == u'?') {
            out += u'$' + QString::number(++count);
            continue;
        } else {
            out += c;
            continue;
        }
        if (end < 0)
            end = n - 1;
        out += QStringView(sql).mid(i, end - i + 1);
        i = end;
    }
    return out.toUtf8();
}

struct Clear {
    PGresult* r;
    ~Clear() { lib::PQclear(r); }
};

// This thread's wait for the server (SetServerWait), and how often it is called.
struct ServerWait {
    void (*fn)(void*) = nullptr;
    void* ctx = nullptr;
};
thread_local ServerWait serverWait;
constexpr int kServerWaitLookMs = 20;

// Waits a little for the server's next answer, the thread's wait called; false when the link
// failed (the blocking call that follows then says how).
bool AwaitAnswer(PGconn* c)
{
    pollfd p{lib::PQsocket(c), POLLIN, 0};
    ::poll(&p, 1, kServerWaitLookMs);
    serverWait.fn(serverWait.ctx);
    return lib::PQconsumeInput(c) != 0;
}

// The answer to what was just sent, awaited on the socket with the thread's wait called, as the
// blocking call would give it: the last result, null when nothing came (the link failed).
PGresult* AwaitLastResult(PGconn* c)
{
    while (lib::PQisBusy(c) && AwaitAnswer(c)) {
    }
    PGresult* last = nullptr;
    while (PGresult* r = lib::PQgetResult(c)) {
        lib::PQclear(last);
        last = r;
    }
    return last;
}

// One call's answer: inside a wait sent and awaited on the socket, the windows painted; else the
// blocking call's.
template <class Send, class Block>
PGresult* Answer(PGconn* c, Send send, Block block)
{
    if (!serverWait.fn)
        return block();
    return send() ? AwaitLastResult(c) : nullptr;
}

// Statements sent to a server on a thread with a wait set, by a road that holds the thread until
// the answer (PaintsThroughStatements::UnpaintedStatements).
std::atomic<int> gUnpainted{0};

// A result's rows, their look (when columns is null) and the count of rows changed, as the
// driver gives them.
void TakeResult(const PGresult* r, bool fetch, std::shared_ptr<const Recordset::Columns>& columns,
                std::vector<std::vector<QVariant>>& rows, int& affected)
{
    affected = QByteArray(lib::PQcmdTuples(const_cast<PGresult*>(r))).toInt();
    if (!fetch || lib::PQresultStatus(r) != PGRES_TUPLES_OK)
        return;
    const int n = lib::PQnfields(r);
    if (!columns) {
        auto c = std::make_shared<Recordset::Columns>();
        for (int i = 0; i < n; ++i) {
            c->names << QString::fromUtf8(lib::PQfname(r, i));
            c->types.push_back(TypeOf(lib::PQftype(r, i)));
        }
        columns = std::move(c);
    }
    const int count = lib::PQntuples(r);
    rows.reserve(rows.size() + std::size_t(count));
    for (int row = 0; row < count; ++row) {
        std::vector<QVariant> values;
        values.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            values.push_back(Value(r, row, i));
        rows.push_back(std::move(values));
    }
}

std::atomic<int> gNames{0};

// A statement prepared on the server under its name, or (each run) sent with its text at each run,
// so that the server plans it for its tables as they stand then.
class PgStatement final : public NativeStatement {
public:
    PgStatement(PGconn* c, QByteArray name, int params, QByteArray text = {})
        : c_(c), name_(std::move(name)), params_(params), text_(std::move(text))
    {
    }
    ~PgStatement() override
    {
        // Freed on the server unless the link is gone or its transaction has failed (then the
        // server frees it with the session).
        if (!text_.isEmpty() || lib::PQstatus(c_) != CONNECTION_OK || lib::PQtransactionStatus(c_) == PQTRANS_INERROR)
            return;
        const QByteArray sql = "DEALLOCATE " + name_;
        const ServerAnswerWatch answer(lib::PQsocket(c_), QString::fromLatin1(sql));
        lib::PQclear(Answer(c_, [&] { return lib::PQsendQuery(c_, sql.constData()); }, [&] { return lib::PQexec(c_, sql.constData()); }));
    }

    bool run(const SqlArgs& args, bool fetch, std::shared_ptr<const Recordset::Columns>& columns,
             std::vector<std::vector<QVariant>>& rows, int& affected, QSqlError& err) override
    {
        if (int(args.size()) != params_) {
            err = QSqlError(QStringLiteral("QPSQL: ") + QCoreApplication::translate("QPSQLResult", "Unable to create query"),
                            QStringLiteral("bind message supplies %1 parameters, but prepared statement requires %2")
                                .arg(args.size())
                                .arg(params_),
                            QSqlError::StatementError);
            return false;
        }
        std::vector<std::optional<QByteArray>> texts;
        texts.reserve(args.size());
        std::vector<const char*> values;
        values.reserve(args.size());
        for (const SqlValue& a : args) {
            // A copy of its own: libpq reads up to the closing NUL, which a raw view lacks.
            if (const QByteArray* utf8 = a.utf8())
                texts.push_back(QByteArray(utf8->constData(), utf8->size()));
            else
                texts.push_back(Text(a.variant()));
            values.push_back(texts.back() ? texts.back()->constData() : nullptr);
        }
        // Inside a wait the answer is awaited on the socket, the windows painted.
        PGresult* r = text_.isEmpty()
            ? Answer(
                  c_, [&] { return lib::PQsendQueryPrepared(c_, name_.constData(), params_, values.data(), nullptr, nullptr, 0); },
                  [&] { return lib::PQexecPrepared(c_, name_.constData(), params_, values.data(), nullptr, nullptr, 0); })
            : Answer(
                  c_,
                  [&] { return lib::PQsendQueryParams(c_, text_.constData(), params_, nullptr, values.data(), nullptr, nullptr, 0); },
                  [&] { return lib::PQexecParams(c_, text_.constData(), params_, nullptr, values.data(), nullptr, nullptr, 0); });
        Clear clear{r};
        const ExecStatusType status = r ? lib::PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            err = Error(c_, "Unable to create query", r);
            return false;
        }
        TakeResult(r, fetch, columns, rows, affected);
        return true;
    }

private:
    PGconn* c_;
    QByteArray name_;
    int params_;
    QByteArray text_;   // each run: the statement's text
};

// The driver's own connection, with this program's client library loaded to work on it (the
// statements then run on the driver's session and in its transaction); null when it cannot.
PGconn* DriverConn(const QSqlDatabase& db)
{
    PGconn* c = static_cast<PGconn*>(const_cast<void*>(pgHandle(db)));
    if (!c)
        return nullptr;
    static const bool loaded = lib::Load(db);
    return loaded ? c : nullptr;
}

} // namespace

NativePrepare PreparePg(const QSqlDatabase& db, const QString& sql, std::unique_ptr<NativeStatement>& out,
                        QSqlError& err, KeptPlan plan)
{
    PGconn* c = DriverConn(db);
    if (!c)
        return NativePrepare::Unavailable;
    int params = 0;
    const QByteArray text = Numbered(sql, params);
    if (plan == KeptPlan::EachRun) {
        out = std::make_unique<PgStatement>(c, QByteArray(), params, text);
        return NativePrepare::Prepared;
    }
    const QByteArray name = "zevpos_kept_" + QByteArray::number(++gNames);
    PGresult* r = Answer(
        c, [&] { return lib::PQsendPrepare(c, name.constData(), text.constData(), 0, nullptr); },
        [&] { return lib::PQprepare(c, name.constData(), text.constData(), 0, nullptr); });
    const bool ok = r && lib::PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        err = Error(c, "Unable to prepare statement", r);
    lib::PQclear(r);
    if (!ok)
        return NativePrepare::Failed;
    out = std::make_unique<PgStatement>(c, name, params);
    return NativePrepare::Prepared;
}

namespace {

// Whether a column's text binds as the value itself: texts, whole and decimal numbers.
bool BindsAsText(Oid oid)
{
    return TypeOf(oid) == QMetaType::QString || oid == kInt2 || oid == kInt4 || oid == kInt8 || oid == kNumeric;
}

// Whatever ends a read (a callback's throw too), the link is left with nothing pending: the rest of
// a COPY read and thrown away, every result cleared.
struct Drain {
    PGconn* c;
    bool copying = false;
    ~Drain()
    {
        char* line = nullptr;
        while (copying && lib::PQgetCopyData(c, &line, 0) > 0)
            lib::PQfreemem(line);
        while (PGresult* r = lib::PQgetResult(c))
            lib::PQclear(r);
    }
};

// Row by row as the server sends them, never the whole result: a result each.
NativePrepare EachRowSingle(PGconn* c, const QByteArray& sql, const std::function<void(const QStringList&)>& onColumns,
                            const EachRowFn& onRow, QSqlError& err)
{
    if (!lib::PQsendQuery(c, sql.constData())) {
        err = Error(c, "Unable to create query", nullptr);
        return NativePrepare::Failed;
    }
    lib::PQsetSingleRowMode(c);
    Drain drain{c};
    // A statement whose first answer takes long (a count over a large table) waits painted.
    while (serverWait.fn && lib::PQisBusy(c) && AwaitAnswer(c)) {
    }
    bool described = false;
    bool failed = false;
    SqlArgs row;
    std::vector<bool> asText;
    while (PGresult* r = lib::PQgetResult(c)) {
        Clear clear{r};
        const ExecStatusType status = lib::PQresultStatus(r);
        if (failed)
            continue;
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            err = Error(c, "Unable to create query", r);
            failed = true;
            continue;
        }
        const int n = lib::PQnfields(r);
        if (!described) {
            QStringList names;
            for (int i = 0; i < n; ++i) {
                names << QString::fromUtf8(lib::PQfname(r, i));
                asText.push_back(BindsAsText(lib::PQftype(r, i)));
            }
            onColumns(names);
            described = true;
            row.resize(std::size_t(n));
        }
        for (int at = 0; at < lib::PQntuples(r); ++at) {
            for (int i = 0; i < n; ++i) {
                SqlValue& v = row[std::size_t(i)];
                if (lib::PQgetisnull(r, at, i))
                    v = SqlValue();
                else if (asText[std::size_t(i)])
                    v = SqlValue::ofUtf8(QByteArray::fromRawData(lib::PQgetvalue(r, at, i), lib::PQgetlength(r, at, i)));
                else
                    v = SqlValue::ofRead(Value(r, at, i));
            }
            onRow(row, {});
        }
    }
    return failed ? NativePrepare::Failed : NativePrepare::Prepared;
}

// The rows as COPY sends them, a line each: no result is built per row.
NativePrepare EachRowCopy(PGconn* c, const QByteArray& sql, const QStringList& names,
                          const std::function<void(const QStringList&)>& onColumns,
                          const EachRowFn& onRow, QSqlError& err)
{
    Drain drain{c};
    {
        // The server holds its first answer until the query has run (a count, minutes of a large
        // table's): waited for painted, when a wait is set.
        const QByteArray copy = "COPY (" + sql + ") TO STDOUT";
        PGresult* r = nullptr;
        if (!serverWait.fn)
            r = lib::PQexec(c, copy.constData());
        else if (lib::PQsendQuery(c, copy.constData())) {
            while (lib::PQisBusy(c) && AwaitAnswer(c)) {
            }
            r = lib::PQgetResult(c);
        }
        Clear clear{r};
        if (!r || lib::PQresultStatus(r) != PGRES_COPY_OUT) {
            err = Error(c, "Unable to create query", r);
            return NativePrepare::Failed;
        }
    }
    drain.copying = true;
    onColumns(names);
    const std::size_t n = std::size_t(names.size());
    SqlArgs row;
    row.reserve(n);
    std::vector<QByteArray> unescaped;
    bool waits = serverWait.fn != nullptr;
    for (;;) {
        char* line = nullptr;
        const int size = lib::PQgetCopyData(c, &line, waits ? 1 : 0);
        if (size == 0) {
            waits = AwaitAnswer(c);
            continue;
        }
        if (size < 0)
            break;
        std::unique_ptr<char, decltype(lib::PQfreemem)> hold(line, lib::PQfreemem);
        const QByteArrayView text(line, size > 0 && line[size - 1] == '\n' ? size - 1 : size);
        CopyTextFields(text.begin(), text.end(), row, unescaped);
        if (row.size() != n) {
            err = QSqlError(QStringLiteral("QPSQL: ") + QCoreApplication::translate("QPSQLResult", "Unable to create query"),
                            QStringLiteral("COPY sent %1 fields for %2 columns").arg(row.size()).arg(n), QSqlError::StatementError);
            return NativePrepare::Failed;
        }
        onRow(row, text);
    }
    drain.copying = false;
    PGresult* r = lib::PQgetResult(c);
    Clear clear{r};
    if (!r || lib::PQresultStatus(r) != PGRES_COMMAND_OK) {
        err = Error(c, "Unable to create query", r);
        return NativePrepare::Failed;
    }
    return NativePrepare::Prepared;
}

} // namespace

NativePrepare EachRowPg(const QSqlDatabase& db, const QString& sql,
                        const std::function<void(const QStringList&)>& onColumns,
                        const EachRowFn& onRow, QSqlError& err)
{
    PGconn* c = DriverConn(db);
    if (!c)
        return NativePrepare::Unavailable;
    const QByteArray text = sql.toUtf8();
    // The statement described first, not run: when every column reads back as its text (a master
    // table's do), the rows come by COPY, whose per-row cost is a line, not a result.
    QStringList names;
    bool asText = true;
    {
        PGresult* r = Answer(
            c, [&] { return lib::PQsendPrepare(c, "", text.constData(), 0, nullptr); },
            [&] { return lib::PQprepare(c, "", text.constData(), 0, nullptr); });
        Clear clear{r};
        if (!r || lib::PQresultStatus(r) != PGRES_COMMAND_OK) {
            err = Error(c, "Unable to create query", r);
            return NativePrepare::Failed;
        }
    }
    {
        PGresult* r = Answer(
            c, [&] { return lib::PQsendDescribePrepared(c, ""); }, [&] { return lib::PQdescribePrepared(c, ""); });
        Clear clear{r};
        if (!r || lib::PQresultStatus(r) != PGRES_COMMAND_OK) {
            err = Error(c, "Unable to create query", r);
            return NativePrepare::Failed;
        }
        for (int i = 0; i < lib::PQnfields(r); ++i) {
            names << QString::fromUtf8(lib::PQfname(r, i));
            asText = asText && BindsAsText(lib::PQftype(r, i));
        }
    }
    if (asText && !names.isEmpty())
        return EachRowCopy(c, text, names, onColumns, onRow, err);
    return EachRowSingle(c, text, onColumns, onRow, err);
}

struct PgApartRun::Shared {
    mutable std::mutex m;
    std::condition_variable more;
    State state = State::Running;
    QString error;
    PGcancel* cancel = nullptr;
    bool cancelled = false;
    // Kept: the connection waits for the next statements (run()) until the handle goes.
    bool kept = false;
    bool closed = false;
    QList<QByteArray> next;

    void end(State s, const char* why)
    {
        std::lock_guard lock(m);
        state = s;
        error = QString::fromUtf8(why).trimmed();
    }
};

namespace {

void RunApart(const std::shared_ptr<PgApartRun::Shared>& s, const std::vector<QByteArray>& keys,
              const std::vector<QByteArray>& values, const QList<QByteArray>& statements)
{
    std::vector<const char*> k, v;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* c = lib::PQconnectdbParams(k.data(), v.data(), 0);
    std::unique_ptr<PGconn, decltype(lib::PQfinish)> hold(c, lib::PQfinish);
    if (!c || lib::PQstatus(c) != CONNECTION_OK)
        return s->end(PgApartRun::State::NoLink, c ? lib::PQerrorMessage(c) : "out of memory");
    {
        std::lock_guard lock(s->m);
        if (s->cancelled) {
            s->state = PgApartRun::State::Failed;
            return;
        }
        s->cancel = lib::PQgetCancel(c);
    }
    QList<QByteArray> run = statements;
    for (;;) {
        PgApartRun::State ended = PgApartRun::State::Done;
        QByteArray why;
        for (const QByteArray& sql : run) {
            PGresult* r = lib::PQexec(c, sql.constData());
            Clear clear{r};
            const ExecStatusType status = r ? lib::PQresultStatus(r) : PGRES_FATAL_ERROR;
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                why = lib::PQerrorMessage(c);
                ended = lib::PQstatus(c) == CONNECTION_OK ? PgApartRun::State::Failed : PgApartRun::State::NoLink;
                break;
            }
        }
        // A failure ends a kept connection too: no next statements run in what it left.
        std::unique_lock lock(s->m);
        if (!s->kept || ended != PgApartRun::State::Done || s->closed) {
            lib::PQfreeCancel(s->cancel);
            s->cancel = nullptr;
            lock.unlock();
            return s->end(ended, why.constData());
        }
        s->state = ended;
        s->more.wait(lock, [&] { return s->closed || !s->next.isEmpty(); });
        if (s->closed) {
            lib::PQfreeCancel(s->cancel);
            s->cancel = nullptr;
            return;
        }
        run = std::exchange(s->next, {});
    }
}

} // namespace

std::shared_ptr<PgApartRun> PgApartRun::Start(const QSqlDatabase& db, const QList<QByteArray>& statements, bool keep)
{
    PGconn* c = DriverConn(db);
    if (!c)
        return nullptr;
    PQconninfoOption* options = lib::PQconninfo(c);
    if (!options)
        return nullptr;
    std::vector<QByteArray> keys, values;
    QByteArray settings;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (qstrcmp(o->keyword, "options") == 0) {
            settings = o->val;
            continue;
        }
        keys.emplace_back(o->keyword);
        values.emplace_back(o->val);
    }
    lib::PQconninfoFree(options);
    // An index built concurrently waits for every transaction on its table, twice: the link's
    // bound on a lock wait would end a long build for one slow write elsewhere, and its bound on a
    // statement a large catalogue's build. It runs beside the loop, which never waits on it.
    keys.emplace_back("options");
    values.push_back(settings + " -c lock_timeout=0 -c statement_timeout=0");
    auto shared = std::make_shared<Shared>();
    shared->kept = keep;
    try {
        // Detached: it holds what it uses, and ends when its statements do (cancel() shortens that).
        std::thread(RunApart, shared, std::move(keys), std::move(values), statements).detach();
    } catch (const std::system_error&) {
        return nullptr;   // no thread to be had: the caller runs them on its link
    }
    return std::make_shared<PgApartRun>(shared);
}

PgApartRun::~PgApartRun()
{
    {
        std::lock_guard lock(shared_->m);
        shared_->closed = true;
    }
    shared_->more.notify_all();
}

bool PgApartRun::run(const QList<QByteArray>& statements)
{
    {
        std::lock_guard lock(shared_->m);
        if (!shared_->kept || shared_->closed || shared_->cancelled || shared_->state != State::Done || !shared_->cancel
            || statements.isEmpty())
            return false;
        shared_->next = statements;
        shared_->state = State::Running;
        shared_->error.clear();
    }
    shared_->more.notify_all();
    return true;
}

PgApartRun::State PgApartRun::state() const
{
    std::lock_guard lock(shared_->m);
    return shared_->state;
}

QString PgApartRun::error() const
{
    std::lock_guard lock(shared_->m);
    return shared_->error;
}

void PgApartRun::cancel()
{
    {
        std::lock_guard lock(shared_->m);
        shared_->cancelled = true;
        if (!shared_->cancel)
            return;
    }
    // The request is a connection of its own to the server: not made on the caller's thread.
    try {
        std::thread([s = shared_] {
            std::lock_guard lock(s->m);
            char why[256];
            if (s->cancel)
                lib::PQcancel(s->cancel, why, sizeof why);
        }).detach();
    } catch (const std::system_error&) {
        // Left to run to its end.
    }
}

void SetServerWait(void (*wait)(void* ctx), void* ctx)
{
    serverWait = {wait, ctx};
}

bool ServerWaitSet()
{
    return serverWait.fn != nullptr;
}

void CallServerWait()
{
    if (serverWait.fn)
        serverWait.fn(serverWait.ctx);
}

void NoteDriverStatement(DbEngine engine)
{
    if (engine == DbEngine::PostgreSQL && serverWait.fn)
        ++gUnpainted;
}

int UnpaintedServerStatements()
{
    return gUnpainted;
}

NativePrepare RunPgWaited(const QSqlDatabase& db, const QByteArray& sql, bool fetch,
                          std::shared_ptr<const Recordset::Columns>& columns, std::vector<std::vector<QVariant>>& rows,
                          int& affected, QSqlError& err)
{
    if (!serverWait.fn)
        return NativePrepare::Unavailable;
    PGconn* c = DriverConn(db);
    if (!c)
        return NativePrepare::Unavailable;
    PGresult* r = lib::PQsendQuery(c, sql.constData()) ? AwaitLastResult(c) : nullptr;
    Clear clear{r};
    const ExecStatusType status = r ? lib::PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        err = Error(c, "Unable to create query", r);
        return NativePrepare::Failed;
    }
    TakeResult(r, fetch, columns, rows, affected);
    return NativePrepare::Prepared;
}
