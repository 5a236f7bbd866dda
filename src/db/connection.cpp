#include "db/connection.h"

#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection_link.h"
#include "db/native_statement.h"
#include "db/sqlite_cause.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cstring>
#include <tuple>

Connection MainConn;
Connection PosConn;
int16_t PosOnLineMode = 1;
QString LastSqlText;

const void* pgHandle(const QSqlDatabase& db)
{
    QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The driver declares the handle as PGconn*, which the type system spells by its struct.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<void* const*>(h.constData());
}

long errorNumber(const QSqlError& e)
{
    bool ok = false;
    long n = e.nativeErrorCode().toLong(&ok);
    return ok ? n : kErrDbFail;
}

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

StatementHook statementHook;
ReadHook readHook;
ControlHook controlHook;

// A NUL cannot travel in statement text (both engines cut or refuse it there) and only some
// paths could bind it: refused before sending, the same on every path and engine.
void FetchRows(QSqlQuery& q, int columns, std::vector<std::vector<QVariant>>& rows)
{
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.push_back(q.value(i));
        rows.push_back(std::move(row));
    }
}

void refuseNul(const QString& sql, const SqlArgs& args)
{
    bool nul = sql.contains(QChar(u'\0'));
    for (const SqlValue& v : args) {
        if (const QByteArray* utf8 = v.utf8())
            nul = nul || std::memchr(utf8->constData(), 0, size_t(utf8->size()));
        else
            nul = nul
                  || (v.variant().typeId() == QMetaType::QString
                      && static_cast<const QString*>(v.variant().constData())->contains(QChar(u'\0')));
    }
    if (nul)
        throw PosError(kErrDbNulText, QStringLiteral("텍스트에 NUL 문자(코드 0)가 들어 있어 데이터베이스에 보낼 수 없습니다."));
}

namespace {

std::atomic<int> gLinkSerial{0};

} // namespace

namespace {

std::vector<std::weak_ptr<Connection::Link>>& registry()
{
    static std::vector<std::weak_ptr<Connection::Link>> links;
    return links;
}

[[noreturn]] void connTextError(const QString& what)
{
    throw PosError(kErrDbConnText, what);
}

// Which PostgreSQL server a link reached, for the verdict on a commit in doubt read later on another
// link: the database (the cluster's system identifier and the database's name, which a restored
// copy and a promoted standby share with it) and the server's life (its start time and the
// timeline it writes on now, which they do not). A server that keeps its control data from this
// user gives its start time in place of the identifier, which a restart changes too: a verdict
// then goes unknown, never wrong.
std::pair<QString, QString> ServerIdentity(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT (SELECT system_identifier FROM pg_control_system())::text || '/' || current_database(), ")
               + ServerLifeSql())
        && q.next())
        return {q.value(0).toString(), q.value(1).toString()};
    if (q.exec(QStringLiteral("SELECT 'started ' || pg_postmaster_start_time()::text || '/' || current_database(), ")
               + ServerLifeSql())
        && q.next())
        return {q.value(0).toString(), q.value(1).toString()};
    return {};
}

// Opens the physical connection of a link from its text (parsed and checked by Connection::open).
void OpenDriver(Connection::Link& l)
{
    const ConnParts parts = ParseConnText(l.connText);
    const DbEngine engine = l.engine;
    const bool sqlite = engine == DbEngine::SQLite;
    const QString database = sqlite ? SqliteFilePath(parts.database) : parts.database;
    const bool inDataDir = sqlite && database != parts.database;
    const Dialect& dialect = Dialect::of(engine);
    const QString driver = dialect.qtDriver();
    if (!QSqlDatabase::isDriverAvailable(driver))
        connTextError(QStringLiteral("데이터베이스 드라이버가 설치되어 있지 않습니다: %1").arg(driver));
    l.db = QSqlDatabase::addDatabase(driver, l.qtName);
    if (engine == DbEngine::SQLite) {
        if (inDataDir)
            QDir().mkpath(QFileInfo(database).absolutePath());
        l.db.setDatabaseName(database);
    } else {
        // host[:port]; the older texts wrote the port after a comma.
        QString host = parts.server;
        int port = -1;
        qsizetype sep = host.lastIndexOf(u':');
        if (sep < 0)
            sep = host.lastIndexOf(u',');
        if (sep >= 0) {
            bool ok = false;
            port = host.mid(sep + 1).trimmed().toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                connTextError(QStringLiteral("서버의 포트 번호가 잘못되었습니다: %1").arg(parts.server));
            host = host.left(sep).trimmed();
        }
        l.db.setHostName(host);
        if (port > 0)
            l.db.setPort(port);
        l.db.setUserName(parts.uid);
        l.db.setPassword(parts.pwd);
        l.db.setDatabaseName(parts.database);
    }
    l.db.setConnectOptions(dialect.connectOptions(l.connectSecs));
    if (!l.db.open()) {
        QSqlError e = l.db.lastError();
        PosError failed(errorNumber(e), errorText(e), engine == DbEngine::PostgreSQL ? PosError::ConnectionLost : PosError::Other);
        if (sqlite)
            failed.setCause(SqliteFileCause(database, failed.number()));
        throw failed;
    }
    for (const QString& sql : dialect.sessionSql())
        l.run(sql);
    if (engine == DbEngine::SQLite)
        FoldSqliteLikePostgres(l.db);
    if (engine == DbEngine::PostgreSQL) {
        const ServerAnswerWatch answer = l.watch(QStringLiteral("SHOW standard_conforming_strings"));
        QSqlQuery q(l.db);
        if (!q.exec(QStringLiteral("SHOW standard_conforming_strings")))
            throw l.fail(q.lastError());
        if (!q.next() || q.value(0).toString().compare(u"on", Qt::CaseInsensitive) != 0)
            throw PosError(kErrDbSettingRefused,
                           QStringLiteral("서버가 standard_conforming_strings를 켜지 않아 연결을 쓸 수 없습니다 "
                                          "(따옴표 안의 역슬래시가 문장을 깰 수 있습니다)."));
        // libpq knows it from the opening: no round trip.
        const PgStatus& pq = PgStatus::get();
        if (const void* h = pgHandle(l.db); h && pq.backendPid)
            l.backendPid = pq.backendPid(h);
        std::tie(l.server, l.life) = ServerIdentity(l.db);
        if (answer.expired())
            throw l.fail(l.db.lastError());
    }
}

} // namespace

Connection::Connection() = default;
Connection::~Connection() = default;
Connection::Connection(const Connection&) = default;
Connection& Connection::operator=(const Connection&) = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

void Connection::open(const QString& connText, ShareMode mode)
{
    open(connText, mode, 10);
}

void Connection::open(const QString& connText, ShareMode mode, int connectSecs)
{
    link_.reset();
    const QString text = connText.trimmed();
    if (text.isEmpty())
        connTextError(QStringLiteral("연결 문자열이 비어 있습니다."));
    const ConnParts parts = ParseConnText(text);
    DbEngine engine;
    if (parts.driver.compare(u"SQLite", Qt::CaseInsensitive) == 0)
        engine = DbEngine::SQLite;
    else if (parts.driver.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0)
        engine = DbEngine::PostgreSQL;
    else if (parts.driver.isEmpty())
        connTextError(QStringLiteral("연결 문자열에 드라이버가 없습니다: %1").arg(text.section(u';', 0, 0)));
    else
        connTextError(QStringLiteral("지원하지 않는 드라이버입니다: {%1}").arg(parts.driver));
    if (parts.database.isEmpty())
        connTextError(QStringLiteral("연결 문자열에 데이터베이스가 없습니다."));

    // A relative SQLite file lives in the data folder (made when missing by OpenDriver).
    const bool sqlite = engine == DbEngine::SQLite;
    const QString database = sqlite ? SqliteFilePath(parts.database) : parts.database;

    QString key;
    if (engine == DbEngine::SQLite) {
        QFileInfo fi(database);
        key = QStringLiteral("sqlite:") + (fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath());
    } else {
        key = QStringLiteral("pg:%1|%2|%3").arg(parts.server.toLower(), parts.uid, parts.database);
    }

    auto& links = registry();
    std::erase_if(links, [](const std::weak_ptr<Link>& w) { return w.expired(); });
    if (mode == ShareMode::Shared) {
        for (auto& w : links) {
            auto l = w.lock();
            if (l && l->shareable && !l->broken && l->key == key && l->db.isOpen()) {
                link_ = l;
                return;
            }
        }
    }

    auto l = std::make_shared<Link>();
    l->id = quint64(++gLinkSerial);
    l->qtName = QStringLiteral("zevpos_%1").arg(l->id);
    l->connText = text;
    l->key = key;
    l->engine = engine;
    l->shareable = mode == ShareMode::Shared;
    l->connectSecs = connectSecs;
    if (engine == DbEngine::SQLite)
        l->server = key;
    OpenDriver(*l);
    l->answered.start();
    links.push_back(l);
    link_ = std::move(l);
}

void Connection::close()
{
    link_.reset();
}

bool Connection::isOpen() const
{
    return link_ && link_->db.isOpen();
}

QString Connection::connText() const
{
    return link_ ? link_->connText : QString();
}

Connection::Link& Connection::link() const
{
    if (!isOpen())
        // An open link the server dropped reads as closed once the driver has seen it: it is lost,
        // as its callers know a lost link (online, the terminal goes offline), not one never made.
        throw PosError(kErrDbClosed, QStringLiteral("데이터베이스 연결이 열려 있지 않습니다."),
                       link_ ? PosError::ConnectionLost : PosError::NotConnected);
    return *link_;
}

DbEngine Connection::engine() const
{
    return link().engine;
}

const Dialect& Connection::dialect() const
{
    return Dialect::of(link().engine);
}

quint64 Connection::linkId() const
{
    return isOpen() ? link_->id : 0;
}

bool Connection::answeredWithin(qint64 ms) const
{
    return isOpen() && !link_->broken && link_->answered.isValid() && !link_->answered.hasExpired(ms);
}

bool Connection::sharesWith(const Connection& other) const
{
    return link_ && link_ == other.link_;
}

QSqlDatabase Connection::database() const
{
    return link().db;
}

// PostgreSQL: the driver would PREPARE, EXECUTE and DEALLOCATE each bound statement, three
// round trips, and cannot DEALLOCATE inside an aborted transaction. Put the values in as the
// driver formats literals instead (quotes doubled; standard_conforming_strings is on), one
// round trip. Placeholders inside quotes and comments are left alone.
QString inlineArgs(const QSqlDriver* driver, const QString& sql, const SqlArgs& args)
{
    QString out;
    out.reserve(sql.size() + 16 * qsizetype(args.size()));
    size_t next = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = sql.indexOf(c, i + 1);
            if (j < 0)
                j = n - 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0)
                j = n - 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n - 1 : j + 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == u'?') {
            if (next >= args.size())
                throw PosError(kErrDbFail, QStringLiteral("문장의 ? 개수와 값의 개수가 다릅니다."));
            const QVariant& v = args[next++].variant();
            if (v.isNull()) {
                out += QStringLiteral("NULL");
            } else {
                QSqlField f(QString(), v.metaType());
                f.setValue(v);
                out += driver->formatValue(f);
            }
        } else {
            out += c;
        }
    }
    if (next != args.size())
        throw PosError(kErrDbFail, QStringLiteral("문장의 ? 개수와 값의 개수가 다릅니다."));
    return out;
}

namespace {

bool runQuery(QSqlQuery& q, DbEngine engine, const QString& sql, const SqlArgs& args)
{
    NoteDriverStatement(engine);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (args.empty())
        return q.exec(sql);
    if (engine == DbEngine::PostgreSQL)
        return q.exec(inlineArgs(q.driver(), sql, args));
    if (!q.prepare(sql))
        return false;
    for (const SqlValue& v : args)
        q.addBindValue(v.variant());
    return q.exec();
}

} // namespace

bool RunWaited(Connection::Link& l, const QString& sql, const SqlArgs& args, bool fetch,
               std::shared_ptr<const Recordset::Columns>& columns, std::vector<std::vector<QVariant>>& rows, int& affected)
{
    if (l.engine != DbEngine::PostgreSQL || !ServerWaitSet())
        return false;
    // The text the driver would send: the values put in as it formats them.
    const QString text = args.empty() ? sql : inlineArgs(l.db.driver(), sql, args);
    QSqlError err;
    switch (RunPgWaited(l.db, text.toUtf8(), fetch, columns, rows, affected, err)) {
    case NativePrepare::Failed:
        throw l.fail(err);
    case NativePrepare::Unavailable:
        return false;
    case NativePrepare::Prepared:
        break;
    }
    l.answered.start();
    return true;
}

void SetStatementHook(StatementHook hook)
{
    statementHook = std::move(hook);
}

void SetReadHook(ReadHook hook)
{
    readHook = std::move(hook);
}

void SetControlHook(ControlHook hook)
{
    controlHook = std::move(hook);
}

int Connection::execute(const QString& sql, const SqlArgs& args)
{
    LastSqlText = sql;
    Link& l = link();
    const ServerAnswerWatch answer = l.watch(sql);
    refuseNul(sql, args);
    if (statementHook)
        statementHook(sql);
    NoteTableDefinition(sql);
    NoteSettingsWrite(sql);
    {
        // A wait's statement: on the terminal's file run apart, on a server waited for; painted.
        std::shared_ptr<const Recordset::Columns> columns;
        std::vector<std::vector<QVariant>> rows;
        int affected = 0;
        if (l.runApart(sql, args, affected) || RunWaited(l, sql, args, false, columns, rows, affected))
            return affected;
    }
    QSqlQuery q(l.db);
    if (!runQuery(q, l.engine, sql, args))
        throw l.fail(q.lastError());
    l.answered.start();
    return q.numRowsAffected();
}

Recordset Connection::query(const QString& sql, const SqlArgs& args)
{
    LastSqlText = sql;
    Link& l = link();
    const ServerAnswerWatch answer = l.watch(sql);
    refuseNul(sql, args);
    if (statementHook)
        statementHook(sql);
    if (readHook)
        readHook(sql, args);
    auto d = std::make_shared<Recordset::Data>();
    if (int affected = 0; RunWaited(l, sql, args, true, d->columns, d->rows, affected)) {
        if (!d->columns)
            d->columns = std::make_shared<Recordset::Columns>();
        Recordset rs;
        rs.d_ = std::move(d);
        return rs;
    }
    QSqlQuery q(l.db);
    if (!runQuery(q, l.engine, sql, args))
        throw l.fail(q.lastError());
    auto columns = std::make_shared<Recordset::Columns>();
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    columns->types.reserve(n);
    for (int i = 0; i < n; ++i) {
        columns->names << rec.fieldName(i);
        columns->types.push_back(rec.field(i).metaType().id());
    }
    d->columns = std::move(columns);
    FetchRows(q, n, d->rows);
    if (q.lastError().isValid())
        throw l.fail(q.lastError());
    l.answered.start();
    Recordset rs;
    rs.d_ = std::move(d);
    return rs;
}

void Connection::queryEach(const QString& sql, const SqlArgs& args,
                           const std::function<void(const QStringList&)>& onColumns,
                           const EachRowFn& onRow)
{
    LastSqlText = sql;
    Link& l = link();
    const ServerAnswerWatch answer = l.watch(sql);
    refuseNul(sql, args);
    if (statementHook)
        statementHook(sql);
    if (readHook)
        readHook(sql, args);
    // A large PostgreSQL read goes on libpq itself: the driver's per-value work is most of its time,
    // and it holds the thread until the server's first answer. Values go in as the driver puts them.
    if (args.empty() || l.engine == DbEngine::PostgreSQL) {
        QSqlError err;
        const QString text = args.empty() ? sql : inlineArgs(l.db.driver(), sql, args);
        switch (EachRowNative(l.db, l.engine, text, onColumns, onRow, err)) {
        case NativePrepare::Failed:
            throw l.fail(err);
        case NativePrepare::Prepared:
            l.answered.start();
            return;
        case NativePrepare::Unavailable:
            break;
        }
    }
    // Forward-only: the PostgreSQL driver then fetches row by row instead of the whole result.
    QSqlQuery q(l.db);
    if (!runQuery(q, l.engine, sql, args))
        throw l.fail(q.lastError());
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << rec.fieldName(i);
    onColumns(names);
    SqlArgs row(static_cast<std::size_t>(n));
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            row[std::size_t(i)] = SqlValue::ofRead(q.value(i));
        onRow(row, {});
    }
    if (q.lastError().isValid())
        throw l.fail(q.lastError());
    l.answered.start();
}

// ---- Process-wide connections ----

namespace {

ConnTextSource& connTextSource()
{
    static ConnTextSource source;
    return source;
}

} // namespace

void SetConnTextSource(ConnTextSource source)
{
    connTextSource() = std::move(source);
}

QString ConnTextFor(int16_t flag)
{
    if (connTextSource())
        return connTextSource()(flag);
    return flag == 0 ? PosSettings.gsSetMainDB : PosSettings.gsSetPosDB;
}

int16_t DBConnect(Connection& conn, int16_t flag, std::optional<PosError>* failed)
{
    QString text;
    try {
        text = ConnTextFor(flag);
    } catch (...) {
    }
    return DBConnect(conn, flag, text, failed);
}

namespace {

// Where a connection went, for the log: server and database, never the login.
QString ConnTarget(const QString& text)
{
    try {
        const ConnParts p = ParseConnText(text);
        return p.server.isEmpty() ? p.database : p.server + u' ' + p.database;
    } catch (const PosError&) {
        return QString();
    }
}

} // namespace

int16_t DBConnect(Connection& conn, int16_t flag, const QString& connText, std::optional<PosError>* failed)
{
    WaitForPendingWrites(true);
    QString text = connText;
    try {
        if (flag == 0)
            text = ResolveConnServer(connText);
        conn = Connection();
        conn.open(text);
        return 0;
    } catch (const PosError& e) {
        if (failed) {
            const QString target = ConnTarget(text);
            failed->emplace(e.number(), target.isEmpty() ? e.description() : e.description() + QStringLiteral(" [") + target + u']',
                            e.kind());
            (*failed)->setCause(e.cause());
        }
        return 1;
    }
}

int32_t RsOpen(Connection& conn, Recordset& rs, const QString& sql)
{
    return RsOpen(conn, rs, sql, {});
}

int32_t RsOpen(Connection& conn, Recordset& rs, const QString& sql, const SqlArgs& args)
{
    rs = Recordset();
    rs = conn.query(sql, args);
    return rs.recordCount() > 0 ? rs.recordCount() : 0;
}

void RsClose(Recordset& rs)
{
    rs.close();
}

namespace {

std::function<void(bool)>& pendingWritesWait()
{
    static std::function<void(bool)> wait;
    return wait;
}

} // namespace

void SetPendingWritesWait(std::function<void(bool release)> wait)
{
    pendingWritesWait() = std::move(wait);
}

void WaitForPendingWrites(bool release)
{
    if (pendingWritesWait())
        pendingWritesWait()(release);
}

std::set<qint64> OwnBackendPids()
{
    std::set<qint64> pids;
    for (const auto& w : registry())
        if (const auto l = w.lock(); l && l->engine == DbEngine::PostgreSQL && l->backendPid != 0 && !l->broken)
            pids.insert(l->backendPid);
    return pids;
}

int ParkLinksForFork()
{
    int parked = 0;
    for (const auto& w : registry()) {
        const auto l = w.lock();
        if (!l || !l->db.isValid() || !l->db.isOpen())
            continue;
        if (l->depth > 0)
            throw PosError(kErrDbTransaction, QStringLiteral("트랜잭션이 열린 연결은 넘길 수 없습니다."));
        l->lastKept = nullptr;
        l->lastText.clear();
        l->kept.clear();
        l->dropped.clear();
        l->db.close();
        l->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(l->qtName);
        l->parked = true;
        ++parked;
    }
    // Closing a link may release its kept statements, watched like any round trip: the watch's
    // thread is ended again once every link is closed.
    StopServerAnswerWatch();
    return parked;
}

void ReopenParkedLinks()
{
    for (const auto& w : registry()) {
        const auto l = w.lock();
        if (!l || !l->parked)
            continue;
        l->parked = false;
        OpenDriver(*l);
        l->answered.start();
    }
}

void ClearDbState()
{
    WaitForPendingWrites(true);
    MainConn.close();
    PosConn.close();
    PosOnLineMode = 1;
    LastSqlText.clear();
}
