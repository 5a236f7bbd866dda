#include "db/connection.h"

#include "core/settings.h"
#include "db/conn_text.h"
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <unordered_map>

Connection MainConn;
Connection PosConn;
int16_t PosOnLineMode = 1;
QString LastSqlText;

namespace {

// libpq's own view of a link: whether it is still up and whether its transaction has failed.
// The Qt driver does not expose either, so ask the library it has loaded.
struct PgStatus {
    int (*status)(const void*) = nullptr;
    int (*txStatus)(const void*) = nullptr;
    PgStatus()
    {
        void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("libpq.so.5", RTLD_NOW);
        if (lib) {
            status = reinterpret_cast<int (*)(const void*)>(dlsym(lib, "PQstatus"));
            txStatus = reinterpret_cast<int (*)(const void*)>(dlsym(lib, "PQtransactionStatus"));
        }
    }
    static const PgStatus& get()
    {
        static PgStatus s;
        return s;
    }
};
constexpr int kPgConnectionOk = 0;
constexpr int kPgTransInError = 3;

const void* pgHandle(const QSqlDatabase& db)
{
    QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "PGconn*") != 0)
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

std::atomic<int> gLinkSerial{0};

StatementHook statementHook;

// A NUL cannot travel in statement text (both engines cut or refuse it there) and only some
// paths could bind it: refused before sending, the same on every path and engine.
void refuseNul(const QString& sql, const SqlArgs& args)
{
    bool nul = sql.contains(QChar(u'\0'));
    for (const SqlValue& v : args)
        nul = nul || (v.variant().typeId() == QMetaType::QString && v.variant().toString().contains(QChar(u'\0')));
    if (nul)
        throw PosError(kErrDbNulText, QStringLiteral("텍스트에 NUL 문자(코드 0)가 들어 있어 데이터베이스에 보낼 수 없습니다."));
}

// A statement prepared once and kept on its link, with the look of its rows.
struct KeptStatement {
    QSqlQuery query;
    std::shared_ptr<const Recordset::Columns> columns;
};

} // namespace

// ---- Link: one physical connection ----

struct Connection::Link {
    QString qtName;
    QString connText;
    QString key;            // what decides sharing
    DbEngine engine = DbEngine::SQLite;
    QSqlDatabase db;
    int depth = 0;
    bool doomed = false;    // an inner rollback happened
    bool aborted = false;   // a statement failed inside the transaction (PostgreSQL)
    bool broken = false;    // the link was lost
    bool shareable = true;
    int savepointSerial = 0;
    std::vector<Connection::TransEndWork> endWork;   // waits for the outermost transaction's end
    std::unordered_map<QString, std::unique_ptr<KeptStatement>> kept;   // by statement text
    quint64 keptSchema = 0;   // the table-definition count the kept statements were prepared under
    // Kept statements given up inside a transaction: PostgreSQL cannot free them until it ends.
    std::vector<std::unique_ptr<KeptStatement>> dropped;

    ~Link()
    {
        // Before the driver goes: each kept statement frees itself on the link.
        kept.clear();
        dropped.clear();
        if (db.isValid()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(qtName);
        }
    }

    PosError fail(const QSqlError& e)
    {
        PosError::Kind kind = Dialect::of(engine).classify(e);
        if (engine == DbEngine::PostgreSQL) {
            const PgStatus& pq = PgStatus::get();
            if (const void* h = pgHandle(db); h && pq.status) {
                bool up = pq.status(h) == kPgConnectionOk;
                if (!up)
                    kind = PosError::ConnectionLost;
                else if (kind == PosError::ConnectionLost)
                    kind = PosError::Other;
            }
            if (depth > 0)
                aborted = true;
        }
        if (kind == PosError::ConnectionLost)
            broken = true;
        return PosError(errorNumber(e), errorText(e), kind);
    }

    bool transactionFailed() const
    {
        if (engine != DbEngine::PostgreSQL)
            return false;
        const PgStatus& pq = PgStatus::get();
        if (const void* h = pgHandle(db); h && pq.txStatus)
            return pq.txStatus(h) == kPgTransInError;
        return aborted;
    }

    // Transaction control and settings; these leave LastSqlText to the statement they follow.
    void run(const QString& sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw fail(q.lastError());
    }

    // Transaction statements go past the test seam; a lost link there is a lost link.
    void control(const QString& sql)
    {
        if (statementHook) {
            try {
                statementHook(sql);
            } catch (const PosError& e) {
                if (e.kind() == PosError::ConnectionLost)
                    broken = true;
                throw;
            }
        }
        run(sql);
    }

    // Ends whatever transaction the database still holds after a failed COMMIT or ROLLBACK
    // (SQLite keeps it open when COMMIT fails); nothing to report when there is none.
    void quietRollback()
    {
        try {
            run(QStringLiteral("ROLLBACK"));
        } catch (const PosError&) {
        }
    }

    void rollback()
    {
        try {
            control(QStringLiteral("ROLLBACK"));
        } catch (const PosError&) {
            quietRollback();
            throw;
        }
    }
};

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

} // namespace

Connection::Connection() = default;
Connection::~Connection() = default;
Connection::Connection(const Connection&) = default;
Connection& Connection::operator=(const Connection&) = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

void Connection::open(const QString& connText, ShareMode mode)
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

    // A relative SQLite file lives in the data folder, which is made when missing.
    const bool sqlite = engine == DbEngine::SQLite;
    const QString database = sqlite ? SqliteFilePath(parts.database) : parts.database;
    const bool inDataDir = sqlite && database != parts.database;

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
    l->qtName = QStringLiteral("zevpos_%1").arg(++gLinkSerial);
    l->connText = text;
    l->key = key;
    l->engine = engine;
    l->shareable = mode == ShareMode::Shared;
    const Dialect& dialect = Dialect::of(engine);
    const QString driver = dialect.qtDriver();
    if (!QSqlDatabase::isDriverAvailable(driver))
        connTextError(QStringLiteral("데이터베이스 드라이버가 설치되어 있지 않습니다: %1").arg(driver));
    l->db = QSqlDatabase::addDatabase(driver, l->qtName);
    if (engine == DbEngine::SQLite) {
        if (inDataDir)
            QDir().mkpath(QFileInfo(database).absolutePath());
        l->db.setDatabaseName(database);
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
        l->db.setHostName(host);
        if (port > 0)
            l->db.setPort(port);
        l->db.setUserName(parts.uid);
        l->db.setPassword(parts.pwd);
        l->db.setDatabaseName(parts.database);
    }
    l->db.setConnectOptions(dialect.connectOptions());
    if (!l->db.open()) {
        QSqlError e = l->db.lastError();
        throw PosError(errorNumber(e), errorText(e),
                       engine == DbEngine::PostgreSQL ? PosError::ConnectionLost : PosError::Other);
    }
    for (const QString& sql : dialect.sessionSql())
        l->run(sql);
    if (engine == DbEngine::PostgreSQL) {
        QSqlQuery q(l->db);
        if (!q.exec(QStringLiteral("SHOW standard_conforming_strings")) || !q.next()
            || q.value(0).toString().compare(u"on", Qt::CaseInsensitive) != 0)
            throw PosError(kErrDbSettingRefused,
                           QStringLiteral("서버가 standard_conforming_strings를 켜지 않아 연결을 쓸 수 없습니다 "
                                          "(따옴표 안의 역슬래시가 문장을 깰 수 있습니다)."));
    }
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
        throw PosError(kErrDbClosed, QStringLiteral("데이터베이스 연결이 열려 있지 않습니다."), PosError::NotConnected);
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

bool Connection::sharesWith(const Connection& other) const
{
    return link_ && link_ == other.link_;
}

QSqlDatabase Connection::database() const
{
    return link().db;
}

namespace {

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

bool runQuery(QSqlQuery& q, DbEngine engine, const QString& sql, const SqlArgs& args)
{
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

// ---- Statements kept prepared on the link ----

namespace {

// Counts table definitions sent through the layer on any link: a kept statement prepared before
// one may read columns that are no longer there.
std::atomic<quint64> gTableDefinitions{0};

void NoteTableDefinition(const QString& sql)
{
    const QStringView head = QStringView(sql).trimmed().left(6);
    if (head.compare(u"CREATE", Qt::CaseInsensitive) == 0 || head.left(5).compare(u"ALTER", Qt::CaseInsensitive) == 0
        || head.left(4).compare(u"DROP", Qt::CaseInsensitive) == 0)
        ++gTableDefinitions;
}

// Far more than the statements that run per scan or per sale; month tables add a few each month.
constexpr std::size_t kMaxKept = 256;

} // namespace

void SetStatementHook(StatementHook hook)
{
    statementHook = std::move(hook);
}

int Connection::execute(const QString& sql, const SqlArgs& args)
{
    LastSqlText = sql;
    Link& l = link();
    refuseNul(sql, args);
    if (statementHook)
        statementHook(sql);
    NoteTableDefinition(sql);
    QSqlQuery q(l.db);
    if (!runQuery(q, l.engine, sql, args))
        throw l.fail(q.lastError());
    return q.numRowsAffected();
}

Recordset Connection::query(const QString& sql, const SqlArgs& args)
{
    LastSqlText = sql;
    Link& l = link();
    refuseNul(sql, args);
    if (statementHook)
        statementHook(sql);
    QSqlQuery q(l.db);
    if (!runQuery(q, l.engine, sql, args))
        throw l.fail(q.lastError());
    auto d = std::make_shared<Recordset::Data>();
    auto columns = std::make_shared<Recordset::Columns>();
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    columns->types.reserve(n);
    for (int i = 0; i < n; ++i) {
        columns->names << rec.fieldName(i);
        columns->types.push_back(rec.field(i).metaType().id());
    }
    d->columns = std::move(columns);
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(q.value(i));
        d->rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw l.fail(q.lastError());
    Recordset rs;
    rs.d_ = std::move(d);
    return rs;
}

// Statements kept prepared on the link (continued).

Recordset Connection::queryKept(const QString& sql, const SqlArgs& args)
{
    return runKept(sql, args, true).first;
}

int Connection::executeKept(const QString& sql, const SqlArgs& args)
{
    return runKept(sql, args, false).second;
}

int Connection::keptCount() const
{
    return isOpen() ? int(link_->kept.size()) : 0;
}

std::pair<Recordset, int> Connection::runKept(const QString& sql, const SqlArgs& args, bool fetch)
{
    LastSqlText = sql;
    Link& l = link();
    refuseNul(sql, args);
    if (statementHook)
        statementHook(sql);
    NoteTableDefinition(sql);
    if (l.depth == 0)
        l.dropped.clear();
    auto drop = [&l](auto at) {
        l.dropped.push_back(std::move(at->second));
        l.kept.erase(at);
    };
    if (l.keptSchema != gTableDefinitions || l.kept.size() >= kMaxKept) {
        while (!l.kept.empty())
            drop(l.kept.begin());
        l.keptSchema = gTableDefinitions;
    }
    auto it = l.kept.find(sql);
    if (it == l.kept.end()) {
        auto k = std::make_unique<KeptStatement>();
        k->query = QSqlQuery(l.db);
        k->query.setForwardOnly(true);
        k->query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!k->query.prepare(sql))
            throw l.fail(k->query.lastError());
        it = l.kept.emplace(sql, std::move(k)).first;
    }
    KeptStatement& k = *it->second;
    QSqlQuery& q = k.query;
    for (std::size_t i = 0; i < args.size(); ++i)
        q.bindValue(int(i), args[i].variant());
    // A statement that failed is dropped: its link may be gone, or what it reads has changed.
    auto failed = [&] {
        PosError e = l.fail(q.lastError());
        drop(it);
        if (l.broken)
            while (!l.kept.empty())
                drop(l.kept.begin());
        return e;
    };
    if (!q.exec())
        throw failed();
    std::pair<Recordset, int> out{Recordset(), 0};
    if (!fetch) {
        out.second = q.numRowsAffected();
        q.finish();
        return out;
    }
    auto d = std::make_shared<Recordset::Data>();
    if (!k.columns) {
        auto columns = std::make_shared<Recordset::Columns>();
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            columns->names << rec.fieldName(i);
            columns->types.push_back(rec.field(i).metaType().id());
        }
        k.columns = std::move(columns);
    }
    d->columns = k.columns;
    const int n = int(k.columns->names.size());
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(q.value(i));
        d->rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw failed();
    q.finish();
    out.first.d_ = std::move(d);
    return out;
}

void Connection::beginTrans()
{
    Link& l = link();
    if (l.depth == 0) {
        l.control(Dialect::of(l.engine).beginSql());
        l.doomed = false;
        l.aborted = false;
    }
    ++l.depth;
}

void Connection::commitTrans()
{
    Link& l = link();
    if (l.depth == 0)
        throw PosError(kErrDbTransaction, QStringLiteral("진행 중인 트랜잭션이 없습니다."));
    if (l.depth > 1) {
        --l.depth;
        return;
    }
    const bool doomed = l.doomed;
    const bool failed = l.transactionFailed();
    l.depth = 0;
    l.doomed = false;
    l.aborted = false;
    if (doomed || failed) {
        // PostgreSQL answers COMMIT of a failed transaction by rolling back without an error;
        // the caller must hear that nothing was written.
        try {
            l.rollback();
        } catch (const PosError&) {
            runTransEndWork(false);
            throw;
        }
        const std::optional<PosError> late = runTransEndWork(false);
        throw PosError(kErrDbTransaction,
                       (doomed ? QStringLiteral("안쪽 트랜잭션이 취소되어 전체를 취소했습니다.")
                               : QStringLiteral("트랜잭션 중 오류가 있어 커밋하지 못하고 취소했습니다."))
                           + (late ? u' ' + late->description() : QString()));
    }
    try {
        l.control(QStringLiteral("COMMIT"));
    } catch (const PosError& e) {
        l.quietRollback();
        // The link went down during COMMIT: whether it happened cannot be known here. A writer may
        // retry a broken link, but never an in-doubt commit without looking first.
        if (e.kind() == PosError::ConnectionLost) {
            l.endWork.clear();
            throw PosError(kErrDbCommitInDoubt,
                           QStringLiteral("커밋 중 연결이 끊어져 반영 여부를 알 수 없습니다: ") + e.description(),
                           PosError::CommitInDoubt);
        }
        runTransEndWork(false);
        throw;
    }
    runTransEndWork(true);
}

void Connection::rollbackTrans()
{
    Link& l = link();
    if (l.depth == 0)
        throw PosError(kErrDbTransaction, QStringLiteral("진행 중인 트랜잭션이 없습니다."));
    if (l.depth > 1) {
        --l.depth;
        l.doomed = true;
        return;
    }
    l.depth = 0;
    l.doomed = false;
    l.aborted = false;
    try {
        l.rollback();
    } catch (const PosError&) {
        runTransEndWork(false);   // the server drops the transaction of a lost link all the same
        throw;
    }
    if (std::optional<PosError> late = runTransEndWork(false))
        throw *late;
}

int Connection::transDepth() const
{
    return link_ ? link_->depth : 0;
}

// ---- Work waiting for the end of the outermost transaction ----

void Connection::atTransEnd(TransEndWork work)
{
    Link& l = link();
    if (l.depth == 0) {
        work(*this, true);
        return;
    }
    l.endWork.push_back(std::move(work));
}

void Connection::executeLasting(const std::function<void(Connection&)>& write)
{
    Link& l = link();
    const bool inTrans = l.depth > 0;
    if (!inTrans || !l.transactionFailed()) {
        if (std::optional<PosError> e = RunUnderSavepoint(*this, [&] { write(*this); }))
            throw *e;
    }
    if (inTrans)
        l.endWork.push_back([write](Connection& conn, bool committed) {
            if (!committed)
                write(conn);
        });
}

// Runs and empties the link's waiting work, all of it; returns the first failure.
std::optional<PosError> Connection::runTransEndWork(bool committed)
{
    std::vector<TransEndWork> work;
    work.swap(link_->endWork);
    std::optional<PosError> first;
    for (TransEndWork& w : work) {
        try {
            w(*this, committed);
        } catch (const PosError& e) {
            if (!first)
                first = e;
        }
    }
    return first;
}

// ---- Savepoint ----

Savepoint::Savepoint(Connection& conn) : conn_(conn)
{
    Connection::Link& l = conn_.link();
    if (l.depth == 0)
        return;
    name_ = QStringLiteral("zsp%1").arg(++l.savepointSerial);
    wasAborted_ = l.aborted;
    l.control(QStringLiteral("SAVEPOINT ") + name_);
    active_ = true;
}

Savepoint::~Savepoint()
{
    if (!active_)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

void Savepoint::release()
{
    if (!active_)
        return;
    active_ = false;
    conn_.link().control(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

void Savepoint::rollback()
{
    if (!active_)
        return;
    active_ = false;
    Connection::Link& l = conn_.link();
    l.control(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
    l.aborted = wasAborted_;
    l.control(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

std::optional<PosError> RunUnderSavepoint(Connection& conn, const std::function<void()>& step)
{
    Savepoint sp(conn);
    try {
        step();
    } catch (const PosError& e) {
        sp.rollback();
        return e;
    }
    sp.release();
    return std::nullopt;
}

TransScope::~TransScope()
{
    if (done_)
        return;
    try {
        conn_.rollbackTrans();
    } catch (...) {
    }
}

void TransScope::commit()
{
    done_ = true;
    conn_.commitTrans();
}

// ---- Recordset ----

int Recordset::recordCount() const
{
    return d_ ? int(d_->rows.size()) : 0;
}

bool Recordset::eof() const
{
    return !d_ || pos_ >= int(d_->rows.size());
}

bool Recordset::bof() const
{
    return !d_ || pos_ < 0 || d_->rows.empty();
}

void Recordset::moveLast()
{
    pos_ = d_ ? int(d_->rows.size()) - 1 : 0;
}

void Recordset::moveNext()
{
    if (eof())
        throw PosError(kErrDbNoCurrentRow, QStringLiteral("현재 레코드가 없습니다 (EOF)."));
    ++pos_;
}

void Recordset::movePrevious()
{
    if (pos_ < 0 || !d_)
        throw PosError(kErrDbNoCurrentRow, QStringLiteral("현재 레코드가 없습니다 (BOF)."));
    --pos_;
}

void Recordset::move(int row)
{
    pos_ = row;
}

int Recordset::fieldCount() const
{
    return d_ ? int(d_->columns->names.size()) : 0;
}

QString Recordset::fieldName(int i) const
{
    if (!d_ || i < 0 || i >= d_->columns->names.size())
        throw PosError(kErrDbNoField, QStringLiteral("필드가 없습니다: %1").arg(i));
    return d_->columns->names.at(i);
}

int Recordset::fieldIndex(const QString& name) const
{
    if (!d_)
        return -1;
    const Columns& c = *d_->columns;
    if (c.index.isEmpty() && !c.names.isEmpty()) {
        // The first of equal names wins, as a search from the left would find it.
        c.index.reserve(c.names.size());
        for (int i = int(c.names.size()) - 1; i >= 0; --i)
            c.index.insert(c.names.at(i).toLower(), i);
    }
    return c.index.value(name.toLower(), -1);
}

const std::vector<int>& Recordset::fieldPositions(const void* tag, const std::function<QStringList()>& names) const
{
    static const std::vector<int> none;
    if (!d_)
        return none;
    for (const auto& [t, found] : d_->columns->positions)
        if (t == tag)
            return found;
    std::vector<int> found;
    for (const QString& name : names())
        found.push_back(fieldIndex(name));
    d_->columns->positions.emplace_back(tag, std::move(found));
    return d_->columns->positions.back().second;
}

int Recordset::fieldIndexOrThrow(const QString& name) const
{
    int i = fieldIndex(name);
    if (i < 0)
        throw PosError(kErrDbNoField, QStringLiteral("필드가 없습니다: %1").arg(name));
    return i;
}

int Recordset::typeOf(int i) const
{
    return d_ && i >= 0 && i < int(d_->columns->types.size()) ? d_->columns->types[i] : 0;
}

const std::vector<QVariant>& Recordset::row() const
{
    if (!d_ || pos_ < 0 || pos_ >= int(d_->rows.size()))
        throw PosError(kErrDbNoCurrentRow, QStringLiteral("현재 레코드가 없습니다."));
    return d_->rows[pos_];
}

QVariant Recordset::value(const QString& name) const
{
    return row()[fieldIndexOrThrow(name)];
}

QVariant Recordset::value(int i) const
{
    const auto& r = row();
    if (i < 0 || i >= int(r.size()))
        throw PosError(kErrDbNoField, QStringLiteral("필드가 없습니다: %1").arg(i));
    return r[i];
}

int32_t Recordset::getInt(const QString& name) const
{
    int64_t v = int64(value(name));
    if (v > INT32_MAX || v < INT32_MIN)
        throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
    return int32_t(v);
}

int32_t Recordset::getInt(int i) const
{
    int64_t v = int64(value(i));
    if (v > INT32_MAX || v < INT32_MIN)
        throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
    return int32_t(v);
}

Currency Recordset::money(const QVariant& v)
{
    if (v.isNull())
        return Currency();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return Currency::fromInt(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        qulonglong u = v.toULongLong();
        if (u > qulonglong(INT64_MAX))
            throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
        return Currency::fromInt(qlonglong(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::fromDouble(v.toDouble());
    case QMetaType::Bool:
        return Currency::fromInt(v.toBool() ? 1 : 0);
    default: {
        const QString s = v.toString();
        if (auto c = Currency::fromDecimalText(s))
            return *c;
        bool ok = false;
        double d = s.trimmed().toDouble(&ok);
        return ok ? Currency::fromDouble(d) : Currency();
    }
    }
}

int64_t Recordset::int64(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::ULongLong: {
        qulonglong u = v.toULongLong();
        if (u > qulonglong(INT64_MAX))
            throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
        return qlonglong(u);
    }
    default:
        return money(v).toInt64HalfEven();
    }
}

double Recordset::dbl(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

QString Recordset::text(const QVariant& v, int metaType)
{
    if (v.isNull())
        return QString();
    // PostgreSQL numeric comes as text with all its scale ("12.5000"); show it as money is shown.
    if (metaType == QMetaType::Double && v.typeId() == QMetaType::QString) {
        if (auto c = Currency::fromDecimalText(v.toString()))
            return c->toString();
    }
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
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

int16_t DBConnect(Connection& conn, int16_t flag)
{
    QString text;
    try {
        text = ConnTextFor(flag);
    } catch (...) {
    }
    return DBConnect(conn, flag, text);
}

int16_t DBConnect(Connection& conn, int16_t flag, const QString& connText)
{
    try {
        const QString text = flag == 0 ? ResolveConnServer(connText) : connText;
        conn = Connection();
        conn.open(text);
        return 0;
    } catch (const PosError& e) {
        platform::MsgBox(QStringLiteral("오류번호 : ") + QString::number(e.number()) + QStringLiteral("\r\n")
                             + QStringLiteral("오류내용 : ") + e.description(),
                         platform::vbCritical | platform::vbOKOnly, QStringLiteral("DB연결실패"));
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

void ClearDbState()
{
    MainConn.close();
    PosConn.close();
    PosOnLineMode = 1;
    LastSqlText.clear();
}
