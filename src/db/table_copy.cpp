#include "db/table_copy.h"

#include "db/native_statement.h"
#include "platform/event_gate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cstring>

namespace {

// The links a watch stands on, and the clock its ticks read.
QHash<quint64, PaintsThroughStatements*>& PaintedLinks()
{
    static QHash<quint64, PaintsThroughStatements*> links;
    return links;
}

qint64 StatementClockMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// The engine's steps between two looks at the clock: tens of microseconds.
constexpr int kStepsBetweenLooks = 10000;
// How often the end of a wait looks whether the log's copy apart is done.
constexpr unsigned long kCopyLookMs = 5;

} // namespace

PaintsThroughStatements::PaintsThroughStatements(Connection& conn, int everyMs) : conn_(conn), everyMs_(everyMs)
{
    if (!conn.isOpen() || PaintedLinks().contains(conn.linkId()) || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    last_ = StatementClockMs();
    if (conn.engine() == DbEngine::PostgreSQL) {
        // A server's statements (this link's and the main's) wait for their answers painted.
        link_ = conn.linkId();
        PaintedLinks().insert(link_, this);
        SetServerWait(&PaintsThroughStatements::Wait, this);
        return;
    }
    if (SetSqliteProgressHandler(conn.database(), kStepsBetweenLooks, &PaintsThroughStatements::Tick, this)) {
        link_ = conn.linkId();
        PaintedLinks().insert(link_, this);
        // A link's sync setting holds from one transaction to the next only.
        if (conn.transDepth() == 0)
            commits_ = SqliteCommitsApart::Make(conn.database());
        // The main's rows read for this link's tables.
        SetServerWait(&PaintsThroughStatements::Wait, this);
        // A statement's one step can run long without a look at the clock (an index's sort, a
        // table dropped whole): each statement runs apart while this thread paints.
        SetSqliteApartWait(conn.database(), &PaintsThroughStatements::Wait, this);
    }
}

PaintsThroughStatements::~PaintsThroughStatements()
{
    if (!link_)
        return;
    PaintedLinks().remove(link_);
    SetServerWait(nullptr, nullptr);
    DropSqliteApartWait(this);
    if (!conn_.isOpen() || conn_.linkId() != link_ || conn_.engine() != DbEngine::SQLite)
        return;
    if (commits_) {
        // The wait ends with its rows on the disk and the log's room given back.
        emptyLog();
        // Always: the link's commits must not reach this watch once it has gone.
        commits_->restore();
    }
    SetSqliteProgressHandler(conn_.database(), 0, nullptr, nullptr);
}

bool PaintsThroughStatements::On(const Connection& conn)
{
    return conn.isOpen() && PaintedLinks().contains(conn.linkId());
}

void PaintsThroughStatements::EmptyLog(const Connection& conn)
{
    if (conn.isOpen())
        if (PaintsThroughStatements* watch = PaintedLinks().value(conn.linkId()))
            watch->emptyLog();
}

void PaintsThroughStatements::emptyLog()
{
    if (!commits_ || conn_.transDepth() > 0)
        return;
    commits_->end();
    while (commits_->copying()) {
        paintDue();
        QThread::msleep(kCopyLookMs);
    }
}

int PaintsThroughStatements::UnpaintedStatements()
{
    return UnpaintedServerStatements();
}

int PaintsThroughStatements::Tick(void* self)
{
    // A statement run apart: its thread paints nothing, this watch's thread paints meanwhile.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        static_cast<PaintsThroughStatements*>(self)->paintDue();
    return 0;   // the statement goes on
}

void PaintsThroughStatements::Wait(void* self)
{
    static_cast<PaintsThroughStatements*>(self)->paintDue();
}

void PaintsThroughStatements::paintDue()
{
    const qint64 now = StatementClockMs();
    if (now - last_ >= everyMs_) {
        last_ = now;
        // What the window system sent too (a part uncovered, a window shown), not only the paints
        // the program asked for; the cashier's keys wait for the end.
        platform::PaintWhileWaiting();
    }
}

QStringList TableColumnNames(Connection& conn, const QString& table)
{
    const Recordset shape = conn.query(QStringLiteral(" Select * From ") + table + QStringLiteral(" Where 1=0 "));
    QStringList names;
    for (int i = 0; i < shape.fieldCount(); ++i)
        names << shape.fieldName(i);
    return names;
}

QStringList MatchColumnsByName(const QString& table, const QStringList& sourceColumns, const QStringList& tableColumns)
{
    QStringList matched;
    QStringList onlySource;
    for (const QString& name : sourceColumns) {
        const auto found = std::find_if(tableColumns.begin(), tableColumns.end(), [&](const QString& c) {
            return c.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == tableColumns.end() || matched.contains(*found, Qt::CaseInsensitive))
            onlySource << name;
        else
            matched << *found;
    }
    QStringList onlyTable;
    for (const QString& c : tableColumns)
        if (!matched.contains(c, Qt::CaseInsensitive))
            onlyTable << c;
    if (onlySource.isEmpty() && onlyTable.isEmpty())
        return matched;
    QStringList why;
    if (!onlySource.isEmpty())
        why << QStringLiteral("받은 자료에만 있는 열 ") + onlySource.join(QStringLiteral(", "));
    if (!onlyTable.isEmpty())
        why << QStringLiteral("테이블에만 있는 열 ") + onlyTable.join(QStringLiteral(", "));
    throw PosError(kErrCopyColumns, table + QStringLiteral(": ") + why.join(QStringLiteral(", ")));
}

int64_t CopyTableStreamed(Connection& from, const QString& selectSql, const SqlArgs& args, Connection& to,
                          const QString& table, const std::function<void(int64_t rows)>& progress)
{
    TransScope trans(to);
    to.execute(QStringLiteral(" Delete From ") + table);
    int64_t rows = 0;
    EachRowFn onRow;
    if (progress)
        onRow = [&](const SqlArgs&, QByteArrayView) {
            if (++rows % kCopyProgressRows == 0)
                progress(rows);
        };
    const int64_t copied = InsertRowsStreamed(from, selectSql, args, to, table, {}, onRow);
    trans.commit();
    return copied;
}

int64_t InsertRowsStreamed(Connection& from, const QString& selectSql, const SqlArgs& args, Connection& to,
                           const QString& table, const std::function<void(const QStringList&)>& onColumns,
                           const EachRowFn& onRow)
{
    const QStringList columns = TableColumnNames(to, table);
    QString insert;
    int64_t copied = 0;
    from.queryEach(
        selectSql, args,
        [&](const QStringList& names) {
            // The source's order decides the insert's.
            const QStringList ordered = MatchColumnsByName(table, names, columns);
            insert = QStringLiteral(" Insert Into ") + table + QStringLiteral(" (") + ordered.join(u',')
                     + QStringLiteral(") Values (?") + QStringLiteral(",?").repeated(ordered.size() - 1)
                     + QStringLiteral(")");
            if (onColumns)
                onColumns(names);
        },
        [&](const SqlArgs& row, QByteArrayView copyLine) {
            if (onRow)
                onRow(row, copyLine);
            to.executeKept(insert, row);
            ++copied;
        });
    return copied;
}

void CopyTextFields(const char* from, const char* end, SqlArgs& values, std::vector<QByteArray>& unescaped)
{
    // The values of the last line are set again in place: a line of a hundred fields makes and
    // frees no value.
    std::size_t n = 0;
    auto next = [&]() -> SqlValue& {
        if (n == values.size())
            values.emplace_back();
        return values[n++];
    };
    for (const char* field = from;;) {
        const char* tab = static_cast<const char*>(std::memchr(field, '\t', size_t(end - field)));
        const qsizetype size = (tab ? tab : end) - field;
        if (size == 2 && field[0] == '\\' && field[1] == 'N') {
            next().setNull();
        } else if (!std::memchr(field, '\\', size_t(size))) {
            next().setUtf8(QByteArray::fromRawData(field, size));
        } else {
            if (unescaped.size() <= n)
                unescaped.resize(n + 1);
            QByteArray& out = unescaped[n];
            SqlValue& value = next();
            value.setNull();   // lets go of the buffer's last text, which it is about to overwrite
            out.resize(0);
            for (qsizetype i = 0; i < size; ++i) {
                if (field[i] != '\\' || i + 1 == size) {
                    out += field[i];
                    continue;
                }
                const char e = field[++i];
                out += e == 'b' ? '\b' : e == 'f' ? '\f' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 'v' ? '\v' : e;
            }
            value.setUtf8(out);
        }
        if (!tab)
            break;
        field = tab + 1;
    }
    values.resize(n);
}
