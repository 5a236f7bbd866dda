// Statements kept prepared on a link: run again with each value, gone with the link, prepared
// afresh after a table definition, a failure, a reopen or a lost link; on every engine.
#include "support/db_fixture.h"

#include "db/table_copy.h"

#include <QCoreApplication>
#include <QEvent>
#include <dlfcn.h>

namespace {

class KeptStatementTest : public DbTest {
protected:
    void makeTable()
    {
        conn().execute(QStringLiteral("CREATE TABLE Goods (GdsKey %1 PRIMARY KEY, GdsName %2, GdsPrice %3)")
                           .arg(dialect().columnType(ColType::Int32), dialect().columnType(ColType::Text),
                                dialect().columnType(ColType::Money)));
    }
    void insertKept(Connection& c, int key, const QString& name)
    {
        EXPECT_EQ(c.executeKept(QStringLiteral("INSERT INTO Goods (GdsKey, GdsName, GdsPrice) VALUES (?, ?, ?)"),
                                {key, name, Currency::fromRaw(12345)}),
                  1);
    }
    Recordset byName(Connection& c, const QString& name)
    {
        return c.queryKept(QStringLiteral("SELECT GdsKey, GdsName, GdsPrice FROM Goods WHERE GdsName=?"), {name});
    }
};

TEST_P(KeptStatementTest, PreparedOnceAndRunWithEachValueAsText)
{
    makeTable();
    // Values that would change a statement built as text; each is only a value here.
    const QString names[] = {
        QStringLiteral("O'Neil"), QStringLiteral("a\\'b"), QStringLiteral("' OR '1'='1"),
        QStringLiteral("x'); DROP TABLE Goods; --"), QStringLiteral("50%"), QStringLiteral("우유 1L"),
    };
    int key = 0;
    for (const QString& n : names)
        insertKept(conn(), ++key, n);
    struct Case {
        QString name;
        int key;   // 0: no row
    };
    const Case cases[] = {
        {QStringLiteral("O'Neil"), 1},         {QStringLiteral("a\\'b"), 2},
        {QStringLiteral("' OR '1'='1"), 3},    {QStringLiteral("x'); DROP TABLE Goods; --"), 4},
        {QStringLiteral("50%"), 5},            {QStringLiteral("5_%"), 0},
        {QStringLiteral("우유 1L"), 6},         {QStringLiteral("' OR 1=1 --"), 0},
        {QStringLiteral("a\\\\'b"), 0},        {QStringLiteral("o'neil"), 1},   // case-blind as the column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Recordset rs = byName(conn(), c.name);
        ASSERT_EQ(rs.recordCount(), c.key ? 1 : 0);
        if (c.key) {
            EXPECT_EQ(rs.getInt(QStringLiteral("gdskey")), c.key);
            EXPECT_EQ(rs.getMoney(2), Currency::fromRaw(12345));
        }
    }
    // One insert and one select, each prepared once.
    EXPECT_EQ(conn().keptCount(), 2);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT COUNT(*) FROM Goods")).getInt(0), 6);
}

TEST_P(KeptStatementTest, GoneWithTheLinkAndPreparedAgainAfterReopen)
{
    makeTable();
    insertKept(conn(), 1, QStringLiteral("빵"));
    Connection other = conn();   // a second handle shares the link and what it keeps
    ASSERT_EQ(byName(other, QStringLiteral("빵")).recordCount(), 1);
    EXPECT_EQ(conn().keptCount(), 2);

    conn().close();
    other.close();
    EXPECT_EQ(conn().keptCount(), 0);
    conn().open(connText());
    EXPECT_EQ(conn().keptCount(), 0);
    ASSERT_EQ(byName(conn(), QStringLiteral("빵")).recordCount(), 1);
    insertKept(conn(), 2, QStringLiteral("빵"));
    EXPECT_EQ(byName(conn(), QStringLiteral("빵")).recordCount(), 2);
    EXPECT_EQ(conn().keptCount(), 2);
}

// A kept SELECT * must not read the columns of a table as it was: after the table is defined
// anew (here from another link) the names and their positions are the new ones.
TEST_P(KeptStatementTest, TableDefinedAnewIsReadWithItsNewColumns)
{
    makeTable();
    insertKept(conn(), 7, QStringLiteral("old"));
    const QString all = QStringLiteral("SELECT * FROM Goods WHERE GdsKey=?");
    ASSERT_EQ(conn().queryKept(all, {7}).fieldCount(), 3);

    Connection other;
    other.open(connText(), ShareMode::Separate);
    other.execute(QStringLiteral("DROP TABLE Goods"));
    other.execute(QStringLiteral("CREATE TABLE Goods (GdsNote %1, GdsName %1, GdsKey %2)")
                      .arg(dialect().columnType(ColType::Text), dialect().columnType(ColType::Int32)));
    other.execute(QStringLiteral("INSERT INTO Goods (GdsNote, GdsName, GdsKey) VALUES ('note', 'new', 7)"));
    other.close();

    const Recordset rs = conn().queryKept(all, {7});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.getText(QStringLiteral("GdsName")), QStringLiteral("new"));
    EXPECT_EQ(rs.getText(0), QStringLiteral("note"));
    EXPECT_FALSE(rs.hasField(QStringLiteral("GdsPrice")));
}

// A refused row inside a transaction: the step goes on under its savepoint, the statement is
// prepared again in the same transaction, and one prepared inside a rolled-back transaction is
// still there after it.
TEST_P(KeptStatementTest, FailureInsideATransactionLeavesItUsable)
{
    makeTable();
    conn().beginTrans();
    insertKept(conn(), 1, QStringLiteral("a"));
    const std::optional<PosError> refused = RunUnderSavepoint(conn(), [&] { insertKept(conn(), 1, QStringLiteral("b")); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind(), PosError::UniqueViolation);
    insertKept(conn(), 2, QStringLiteral("c"));
    conn().commitTrans();
    EXPECT_EQ(conn().query(QStringLiteral("SELECT COUNT(*) FROM Goods")).getInt(0), 2);

    conn().beginTrans();
    ASSERT_EQ(byName(conn(), QStringLiteral("c")).recordCount(), 1);
    conn().rollbackTrans();
    const int kept = conn().keptCount();
    EXPECT_EQ(byName(conn(), QStringLiteral("c")).getInt(0), 2);
    EXPECT_EQ(conn().keptCount(), kept);
}

TEST_P(KeptStatementTest, LostLinkDropsWhatItKeptAndAFreshLinkPreparesAgain)
{
    if (!isPostgres())
        GTEST_SKIP() << "a server link only";
    ASSERT_EQ(DBConnect(MainConn, 0, connText()), 0);
    const QString pidSql = QStringLiteral("SELECT pg_backend_pid() AS pid WHERE 1=?");
    const int pid = MainConn.queryKept(pidSql, {1}).getInt(0);
    ASSERT_EQ(MainConn.keptCount(), 1);
    Connection killer;
    killer.open(connText(), ShareMode::Separate);
    killer.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    // The server ends the backend asynchronously; the next run on it fails as lost.
    bool lost = false;
    for (int i = 0; i < 200 && !lost; ++i) {
        try {
            MainConn.queryKept(pidSql, {1});
            QCoreApplication::processEvents();
        } catch (const PosError& e) {
            EXPECT_EQ(e.kind(), PosError::ConnectionLost) << e.description().toStdString();
            lost = true;
        }
    }
    ASSERT_TRUE(lost);
    EXPECT_EQ(MainConn.keptCount(), 0);
    ASSERT_EQ(DBConnect(MainConn, 0, connText()), 0);
    const int fresh = MainConn.queryKept(pidSql, {1}).getInt(0);
    EXPECT_NE(fresh, pid);
    EXPECT_EQ(MainConn.queryKept(pidSql, {1}).getInt(0), fresh);
    EXPECT_EQ(MainConn.keptCount(), 1);
    MainConn.close();
}

// A read kept on a link over a table that grows (the month's slips from the 1st, the day an upload
// fills) is planned for the table as it stands at each run: a plan kept from the empty table read
// the whole table once for each row it looked at. The same text kept the other way is made again.
TEST_P(KeptStatementTest, AReadPlannedAtEachRunIsPlannedForTheTableAsItStands)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite plans each statement by its indexes alone, not by the table's size";
    ASSERT_EQ(DBConnect(MainConn, 0, connText()), 0);
    MainConn.execute(QStringLiteral("CREATE TABLE GrowingSlips (GslDay INTEGER, GslNo INTEGER, PRIMARY KEY (GslDay, GslNo))"));
    const QString firstGap = QStringLiteral(
        "SELECT MIN(A.GslNo)+1 AS N FROM GrowingSlips A WHERE A.GslDay=? AND A.GslNo>=? AND NOT EXISTS "
        "(SELECT 1 FROM GrowingSlips B WHERE B.GslDay=A.GslDay AND B.GslNo=A.GslNo+1)");
    for (int run = 0; run < 8; ++run)
        MainConn.queryPlanned(firstGap, {15, 1});
    EXPECT_EQ(MainConn.keptCount(), 1);
    MainConn.execute(QStringLiteral("INSERT INTO GrowingSlips (GslDay, GslNo) SELECT 15, g FROM generate_series(1, 5000) g"));
    EXPECT_EQ(MainConn.queryPlanned(firstGap, {15, 1}).getInt(0), 5001);
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE ?"),
                             {QStringLiteral("%FROM GrowingSlips A%")})
                  .getInt(0),
              0)
        << "planned once and kept";
    EXPECT_EQ(MainConn.queryKept(firstGap, {15, 4000}).getInt(0), 5001);
    EXPECT_EQ(MainConn.queryPlanned(firstGap, {15, 2}).getInt(0), 5001);
    MainConn.execute(QStringLiteral("DROP TABLE GrowingSlips"));
    MainConn.close();
}

// Kept statements run on the engine's own client library; what the layer hands on must be what the
// Qt driver gives for the same statement: names, values with their types, texts, row counts and
// the error of a refused row.
TEST_P(KeptStatementTest, OwnClientLibraryGivesWhatTheDriverGives)
{
    const Dialect& d = dialect();
    conn().execute(QStringLiteral("CREATE TABLE Vals (K %1 PRIMARY KEY, S %2, I %1, L %3, M %4, T %5, X %6)")
                       .arg(d.columnType(ColType::Int32), d.columnType(ColType::Int16), d.columnType(ColType::Int64),
                            d.columnType(ColType::Money), d.columnType(ColType::Text), d.columnType(ColType::Double)));
    const QString insert = QStringLiteral("INSERT INTO Vals (K, S, I, L, M, T, X) VALUES (?, ?, ?, ?, ?, ?, ?)");
    conn().execute(QStringLiteral("INSERT INTO Vals (K) VALUES (1)"));   // nulls
    conn().execute(insert, {2, 7, 1500, 123456789012LL, Currency::fromRaw(123456789), QStringLiteral("빵 1개"), 0.1});
    conn().execute(insert, {3, -32768, -2147483647, -9007199254740993LL, Currency::fromRaw(-1), QString(), -1.5e300});
    conn().execute(insert, {4, 0, 0, 0, Currency::fromRaw(92233720368547758LL), QStringLiteral("O'Neil \\ 50%"), 2.0});
    const QString statements[] = {
        QStringLiteral("SELECT * FROM Vals WHERE K>=? ORDER BY K"),
        QStringLiteral("SELECT COUNT(*) AS n, MAX(T) AS t, MIN(M) AS m, NULL AS NoValue, 'x' AS lit, 1.5 AS half, "
                       "K+1 AS nextKey FROM Vals WHERE K>=? GROUP BY K ORDER BY K"),
        QStringLiteral("SELECT K, T FROM Vals WHERE K>? ORDER BY K"),   // no row for 9
    };
    struct Seen {
        QStringList lines;
        int native = 0;
    };
    const auto runAll = [&](bool native) {
        UseNativeStatements(native);
        Connection c;
        c.open(connText(), ShareMode::Separate);
        Seen seen;
        for (const QString& sql : statements)
            for (int from : {1, 3, 9}) {
                const Recordset rs = c.queryKept(sql, {from});
                QStringList names;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    names << rs.fieldName(i);
                seen.lines << QStringLiteral("%1 from %2: %3 rows, columns %4").arg(sql).arg(from).arg(rs.recordCount()).arg(names.join(u','));
                for (Recordset r = rs; !r.eof(); r.moveNext())
                    for (int i = 0; i < r.fieldCount(); ++i) {
                        const QVariant v = r.value(i);
                        seen.lines << QStringLiteral("  %1 %2 null=%3 [%4] text [%5]")
                                          .arg(names[i], QString::fromLatin1(v.typeName()))
                                          .arg(v.isNull())
                                          .arg(v.toString(), r.getText(i));
                    }
            }
        seen.lines << QStringLiteral("updated %1").arg(c.executeKept(QStringLiteral("UPDATE Vals SET S=S WHERE K>?"), {1}));
        try {
            c.executeKept(insert, {2, 1, 1, 1, Currency(), QStringLiteral("again"), 1.0});
            seen.lines << QStringLiteral("duplicate taken");
        } catch (const PosError& e) {
            seen.lines << QStringLiteral("refused: kind %1, number %2, %3").arg(int(e.kind())).arg(e.number()).arg(e.description());
        }
        seen.native = c.keptNativeCount();
        return seen;
    };
    const Seen driver = runAll(false);
    const Seen own = runAll(true);
    UseNativeStatements(true);
    EXPECT_EQ(driver.native, 0);
    EXPECT_EQ(own.native, 4) << "every statement on the own library (the refused insert is dropped)";
    EXPECT_EQ(own.lines.join(u'\n').toStdString(), driver.lines.join(u'\n').toStdString());
    EXPECT_TRUE(own.lines.last().startsWith(QStringLiteral("refused: kind %1").arg(int(PosError::UniqueViolation))));
}

// Inside a wait (a download, the purge) a statement whose answer takes long lets the windows paint,
// whatever road it takes (the driver's with values and without, a kept one, a read row by row, a
// transaction's COMMIT), and gives what it gives outside: the same rows, types, counts and
// failures. Paints are counted, not time: one asked for as the statement goes is made inside it.
TEST_P(KeptStatementTest, AStatementInsideAWaitLetsTheWindowsPaintAndGivesWhatItGivesOutside)
{
    const Dialect& d = dialect();
    conn().execute(QStringLiteral("CREATE TABLE Seen (K %1 PRIMARY KEY, T %2, M %3, X %4)")
                       .arg(d.columnType(ColType::Int32), d.columnType(ColType::Text), d.columnType(ColType::Money),
                            d.columnType(ColType::Double)));
    conn().execute(u"INSERT INTO Seen (K) VALUES (1)"_qs);
    conn().execute(u"INSERT INTO Seen (K, T, M, X) VALUES (?, ?, ?, ?)"_qs, {2, u"O'Neil \\ 50% 빵"_qs, Currency::fromRaw(-12345), 0.1});
    const auto seen = [&](Connection& c) {
        QStringList lines;
        const auto rows = [&](const Recordset& rs) {
            for (Recordset r = rs; !r.eof(); r.moveNext())
                for (int i = 0; i < r.fieldCount(); ++i)
                    lines << QStringLiteral("%1 %2 null=%3 [%4]").arg(r.fieldName(i), QString::fromLatin1(r.value(i).typeName())).arg(r.isNull(i)).arg(r.getText(i));
        };
        rows(c.query(u"SELECT K, T, M, X, K * 2 AS Twice, 1.5 AS Half FROM Seen WHERE K>=? AND T IS DISTINCT FROM ? ORDER BY K"_qs, {1, u"x"_qs}));
        rows(c.query(u"SELECT count(*) AS n, max(T) AS t FROM Seen"_qs));
        lines << QStringLiteral("updated %1").arg(c.execute(u"UPDATE Seen SET X=X WHERE K>?"_qs, {0}));
        for (const QString& bad : {u"INSERT INTO Seen (K) VALUES (?)"_qs, u"SELECT nothing FROM Seen WHERE K=?"_qs})
            try {
                c.execute(bad, {1});
                lines << u"taken"_qs;
            } catch (const PosError& e) {
                lines << QStringLiteral("refused: kind %1, number %2, %3").arg(int(e.kind())).arg(e.number()).arg(e.description());
            }
        return lines;
    };
    const QStringList outside = seen(conn());
    QStringList inside;
    {
        const PaintsThroughStatements watch(conn());
        inside = seen(conn());
    }
    EXPECT_EQ(inside.join(u'\n').toStdString(), outside.join(u'\n').toStdString());

    // Long on the engine: the server sleeps, SQLite counts a long series.
    const QString slow = isSqlite() ? u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300000) "
                                      "SELECT count(*) + ? AS n FROM c"_qs
                                    : u"SELECT count(*) + ? AS n FROM (SELECT pg_sleep(0.2)) s"_qs;
    const QString slowAlone = QString(slow).replace(u"+ ?"_qs, u"+ 5"_qs);
    if (isPostgres()) {
        // A COMMIT that runs long: a check deferred to it sleeps.
        conn().execute(u"CREATE TABLE SlowEnd (K integer)"_qs);
        conn().execute(u"CREATE FUNCTION slow_end() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM pg_sleep(0.2); RETURN NULL; END$$"_qs);
        conn().execute(u"CREATE CONSTRAINT TRIGGER slow_end AFTER INSERT ON SlowEnd DEFERRABLE INITIALLY DEFERRED "
                       "FOR EACH ROW EXECUTE FUNCTION slow_end()"_qs);
    }
    struct Road {
        const char* name;
        QString awaited;   // the statement that runs long
        std::function<int64_t()> run;
    };
    const std::vector<Road> roads = {
        {"query with values", slow, [&] { return conn().query(slow, {5}).getInt64(0); }},
        {"query", slowAlone, [&] { return conn().query(slowAlone).getInt64(0); }},
        {"execute", slow, [&] { return int64_t(conn().execute(slow, {5})); }},
        {"kept query", slow, [&] { return conn().queryKept(slow, {5}).getInt64(0); }},
        {"kept execute", slow, [&] { return int64_t(conn().executeKept(slow, {5})); }},
        {"row by row", slow,
         [&] {
             int64_t n = 0;
             conn().queryEach(slow, {5}, [](const QStringList&) {}, [&](const SqlArgs& row, QByteArrayView) { n = row[0].variant().toLongLong(); });
             return n;
         }},
        {"COMMIT", u"COMMIT"_qs,
         [&] {
             TransScope t(conn());
             conn().execute(u"INSERT INTO SlowEnd (K) VALUES (1)"_qs);
             t.commit();
             return int64_t(conn().query(u"SELECT count(*) FROM SlowEnd"_qs).getInt64(0));
         }},
    };
    struct Paints : QObject {
        bool inside = false;
        int made = 0;
        bool event(QEvent* e) override
        {
            made += inside && e->type() == QEvent::UpdateRequest;
            return QObject::event(e);
        }
    } paints;
    const int unpaintedBefore = PaintsThroughStatements::UnpaintedStatements();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        if (isSqlite() && road.awaited == u"COMMIT"_qs)
            continue;   // the terminal file's commits leave the disk to a copy apart
        paints.made = 0;
        SetStatementHook([&](const QString& sql) {
            if (sql != road.awaited)
                return;
            QCoreApplication::postEvent(&paints, new QEvent(QEvent::UpdateRequest));
            paints.inside = true;
        });
        int64_t got = 0;
        {
            const PaintsThroughStatements watch(conn(), 10);
            got = road.run();
            paints.inside = false;
        }
        SetStatementHook({});
        QCoreApplication::sendPostedEvents(&paints, QEvent::UpdateRequest);
        EXPECT_EQ(paints.made, 1);
        if (road.awaited == u"COMMIT"_qs) {
            EXPECT_EQ(got, 1);
        } else if (!QByteArray(road.name).contains("execute")) {
            EXPECT_EQ(got, isSqlite() ? 300005 : 6);
        }
    }
    EXPECT_EQ(PaintsThroughStatements::UnpaintedStatements(), unpaintedBefore);
}

// The PostgreSQL client library (with its TLS, Kerberos and LDAP libraries) costs every start of
// the program milliseconds: it is loaded with the driver that needs it, never for SQLite.
TEST_P(KeptStatementTest, PostgreSqlClientLibraryIsLoadedOnlyByItsDriver)
{
    makeTable();
    insertKept(conn(), 1, QStringLiteral("빵"));
    EXPECT_EQ(byName(conn(), QStringLiteral("빵")).recordCount(), 1);
    EXPECT_EQ(conn().keptNativeCount(), 2);
    void* pq = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_EQ(pq != nullptr, isPostgres());
    if (pq)
        dlclose(pq);
}

ZEVPOS_DB_TEST(KeptStatementTest);

} // namespace
