// Statements kept prepared on a link: run again with each value, gone with the link, prepared
// afresh after a table definition, a failure, a reopen or a lost link; on every engine.
#include "support/db_fixture.h"

#include <QCoreApplication>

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

ZEVPOS_DB_TEST(KeptStatementTest);

} // namespace
