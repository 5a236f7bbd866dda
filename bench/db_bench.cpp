// Cost of the database layer over the bare Qt driver: a single-row insert with its own commit,
// and a 30-row transaction (the size of a long sale), on SQLite and on PostgreSQL
// (ZEVPOS_TEST_PG). Compare Layer_* with Bare_* of the same engine for the overhead ratio.
#include "core/currency.h"
#include "db/conn_text.h"
#include "db/connection.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A database of the benchmark's own with one table, dropped afterwards.
struct BenchDb {
    DbEngine engine;
    // Stays empty when PostgreSQL is asked for without ZEVPOS_TEST_PG; conn is then never opened
    // and ok() returns false.
    QString text;
    Connection conn;
    Connection admin;
    QString pgName;
    // Set for SQLite only. It is destroyed after the destructor's body has closed conn, so the
    // folder is removed once the database file is no longer in use.
    std::unique_ptr<QTemporaryDir> dir;

    explicit BenchDb(DbEngine e) : engine(e)
    {
        if (e == DbEngine::SQLite) {
            dir = std::make_unique<QTemporaryDir>();
            text = QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=") + dir->filePath(QStringLiteral("b.db"));
        } else {
            const QString adminText = qEnvironmentVariable("ZEVPOS_TEST_PG");
            if (adminText.isEmpty())
                return;
            admin.open(adminText, ShareMode::Separate);
            // The benchmark library may call a benchmark function several times while it settles
            // the iteration count, and each call builds a new BenchDb. The process id with this
            // counter keeps the names apart: process 4242 gets zb_4242_1, then zb_4242_2.
            static int serial = 0;
            pgName = QStringLiteral("zb_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
            text = CreateServerDatabase(admin, pgName);
        }
        conn.open(text, ShareMode::Separate);
        // The column types come from the dialect, so one CREATE TABLE text serves both engines.
        const Dialect& d = conn.dialect();
        conn.execute(QStringLiteral("CREATE TABLE BenchRows (RowNo %1 PRIMARY KEY, RowName %2, RowAmt %3)")
                         .arg(d.columnType(ColType::Int64), d.columnType(ColType::Text), d.columnType(ColType::Money)));
    }
    ~BenchDb()
    {
        // Must come before the drop: PostgreSQL refuses to drop a database that still has
        // sessions. The drop itself runs on admin, which is connected elsewhere.
        conn.close();
        if (!pgName.isEmpty())
            admin.execute(admin.dialect().dropDatabaseSql(pgName));
    }
    bool ok() const { return conn.isOpen(); }
};

const QString kInsert = QStringLiteral("INSERT INTO BenchRows (RowNo, RowName, RowAmt) VALUES (?, ?, ?)");
const Currency kAmount = *Currency::fromDecimalText(u"12345.67");

void layerRows(benchmark::State& state, DbEngine engine, int rows)
{
    BenchDb db(engine);
    if (!db.ok()) {
        state.SkipWithError("ZEVPOS_TEST_PG is not set");
        return;
    }
    // Lives outside the timed loop so that RowNo, the primary key, keeps rising across iterations;
    // restarting it would repeat keys already committed.
    long long key = 0;
    const QString name = QStringLiteral("상품 이름");
    for (auto _ : state) {
        db.conn.beginTrans();
        for (int i = 0; i < rows; ++i)
            db.conn.execute(kInsert, {++key, name, kAmount});
        db.conn.commitTrans();
    }
    // Counts rows, not transactions, so the rates of 1-row and 30-row runs compare: 100 iterations
    // of 30 rows report 3000 items.
    state.SetItemsProcessed(state.iterations() * rows);
}

void bareRows(benchmark::State& state, DbEngine engine, int rows)
{
    BenchDb db(engine);
    if (!db.ok()) {
        state.SkipWithError("ZEVPOS_TEST_PG is not set");
        return;
    }
    // Takes the Qt handle of the connection the layer opened, so both sides run over the same link
    // and differ only in the calls made per row.
    QSqlDatabase qdb = db.conn.database();
    long long key = 0;
    const QString name = QStringLiteral("상품 이름");
    for (auto _ : state) {
        qdb.transaction();
        for (int i = 0; i < rows; ++i) {
            // A new query is prepared for each row, so the bare time includes one prepare per
            // insert.
            QSqlQuery q(qdb);
            q.prepare(kInsert);
            q.addBindValue(++key);
            q.addBindValue(name);
            q.addBindValue(kAmount.toString());
            if (!q.exec())
                state.SkipWithError("insert failed");
        }
        qdb.commit();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Layer_InsertCommit(benchmark::State& s, DbEngine e) { layerRows(s, e, 1); }
void BM_Bare_InsertCommit(benchmark::State& s, DbEngine e) { bareRows(s, e, 1); }
void BM_Layer_Trans30(benchmark::State& s, DbEngine e) { layerRows(s, e, 30); }
void BM_Bare_Trans30(benchmark::State& s, DbEngine e) { bareRows(s, e, 30); }

} // namespace

BENCHMARK_CAPTURE(BM_Layer_InsertCommit, SQLite, DbEngine::SQLite);
BENCHMARK_CAPTURE(BM_Bare_InsertCommit, SQLite, DbEngine::SQLite);
BENCHMARK_CAPTURE(BM_Layer_Trans30, SQLite, DbEngine::SQLite);
BENCHMARK_CAPTURE(BM_Bare_Trans30, SQLite, DbEngine::SQLite);
BENCHMARK_CAPTURE(BM_Layer_InsertCommit, PostgreSQL, DbEngine::PostgreSQL);
BENCHMARK_CAPTURE(BM_Bare_InsertCommit, PostgreSQL, DbEngine::PostgreSQL);
BENCHMARK_CAPTURE(BM_Layer_Trans30, PostgreSQL, DbEngine::PostgreSQL);
BENCHMARK_CAPTURE(BM_Bare_Trans30, PostgreSQL, DbEngine::PostgreSQL);
