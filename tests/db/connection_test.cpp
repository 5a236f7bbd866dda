// Connections, recordsets and transactions on every engine.
#include "support/db_fixture.h"

#include "core/paths.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "db/conn_text.h"
#include "db/dialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

namespace {

// Runs the database layer against a live database for each engine the suite is given, with the
// dialect supplying column types so that one test body fits them all. Tests on recordsets, values
// and transactions work through the fixture's conn(), usually after makeTable() and insertGoods().
// Tests of connecting use the MainConn and PosConn globals instead, opened through DBConnect with
// a text from a source function, from PosSettings or passed directly. Where the effect of a commit
// or a lost link matters, a second link opened with ShareMode::Separate looks at the database from
// outside. Engine-specific cases branch or skip on isPostgres() and isSqlite().
class ConnectionTest : public DbTest {
protected:
    // Must run before insertGoods(), and once per database, because the CREATE has no existence
    // check. The primary key on GdsKey is what the duplicate-key tests rely on to provoke a
    // UniqueViolation.
    void makeTable()
    {
        conn().execute(QStringLiteral("CREATE TABLE Goods (GdsKey %1 PRIMARY KEY, GdsName %2, GdsPrice %3, GdsQty %4)")
                           .arg(dialect().columnType(ColType::Int32), dialect().columnType(ColType::Text),
                                dialect().columnType(ColType::Money), dialect().columnType(ColType::Int32)));
    }
    // GdsQty is left out of the column list, so it is NULL in every row made here; the
    // null-reading test depends on that.
    void insertGoods(int key, const SqlValue& name, const SqlValue& price)
    {
        conn().execute(QStringLiteral("INSERT INTO Goods (GdsKey, GdsName, GdsPrice) VALUES (?, ?, ?)"),
                       {key, name, price});
    }
    // The argument is appended to the statement as it stands, so a caller may add a condition, as
    // in "Names WHERE NamText = ''". It must therefore be SQL written in the test, not data.
    int count(const QString& table)
    {
        return conn().query(QStringLiteral("SELECT COUNT(*) FROM ") + table).getInt(0);
    }
};

// Walks one Recordset through its life: opened on no rows, closed twice, then opened again on
// three rows and read past the end.
TEST_P(ConnectionTest, RowCountsOfEmptyAndNonEmptyResults)
{
    makeTable();
    Recordset rs;
    // RsOpen returns the row count. Zero rows is a success, not an error: the recordset is open
    // and already at eof.
    EXPECT_EQ(RsOpen(conn(), rs, QStringLiteral("SELECT GdsKey FROM Goods")), 0);
    EXPECT_TRUE(rs.isOpen());
    EXPECT_TRUE(rs.eof());
    RsClose(rs);
    EXPECT_FALSE(rs.isOpen());
    RsClose(rs);   // harmless twice

    for (int k = 1; k <= 3; ++k)
        insertGoods(k, QStringLiteral("g%1").arg(k), Currency::fromInt(k));
    EXPECT_EQ(RsOpen(conn(), rs, QStringLiteral("SELECT GdsKey FROM Goods ORDER BY GdsKey")), 3);
    EXPECT_EQ(rs.getInt(QStringLiteral("GdsKey")), 1);   // positioned on the first row
    rs.moveNext();
    rs.moveNext();
    EXPECT_EQ(rs.getInt(0), 3);
    // The third step from row 1 leaves row 3 behind. Past the last row a read throws instead of
    // returning a zero that could pass for data.
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.getInt(0), PosError);
    // COUNT comes unsigned from PostgreSQL; it must read as a plain number.
    EXPECT_EQ(count(QStringLiteral("Goods")), 3);
}

TEST_P(ConnectionTest, FieldNamesAreCaseBlindAndNullsReadAsZeroAndEmpty)
{
    makeTable();
    // Name and price are bound as NULL and GdsQty was never given, so three of the four columns
    // are NULL by two different routes.
    insertGoods(1, nullptr, nullptr);
    // Columns and table are spelled in another case than in the CREATE, and the reads below use
    // yet other spellings, so both the SQL and the field lookup are tested.
    Recordset rs = conn().query(QStringLiteral("SELECT gdskey, GDSNAME, GdsPrice, GdsQty FROM goods"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.getInt(QStringLiteral("GDSKEY")), 1);
    // isNull is the way to tell a NULL from a real zero or empty text, since the typed getters
    // below give the same result for both.
    EXPECT_TRUE(rs.isNull(QStringLiteral("gdsname")));
    EXPECT_EQ(rs.getText(QStringLiteral("GdsName")), QString());
    EXPECT_EQ(rs.getMoney(QStringLiteral("gdsprice")), Currency());
    EXPECT_EQ(rs.getInt(QStringLiteral("gdsQTY")), 0);
    EXPECT_EQ(rs.getDouble(QStringLiteral("GdsQty")), 0.0);
    // A try block rather than EXPECT_THROW, because the error number has to be checked too. A
    // misspelled field must fail and not read as NULL.
    try {
        rs.getText(QStringLiteral("NoSuchField"));
        FAIL() << "unknown field read";
    } catch (const PosError& e) {
        EXPECT_EQ(e.number(), kErrDbNoField);
    }
}

TEST_P(ConnectionTest, TextComparisonsAreCaseBlind)
{
    makeTable();
    insertGoods(1, QStringLiteral("Apple 사과"), Currency::fromInt(1));
    // Only the Latin letters differ in case between the stored and the bound text; Hangul has no
    // case, so that part has to match as it is.
    EXPECT_EQ(conn().query(QStringLiteral("SELECT COUNT(*) FROM Goods WHERE GdsName = ?"),
                           {QStringLiteral("APPLE 사과")}).getInt(0), 1);
    // A quote in a bound value is only data.
    insertGoods(2, QStringLiteral("O'Neil"), Currency::fromInt(2));
    EXPECT_EQ(conn().query(QStringLiteral("SELECT GdsName FROM Goods WHERE GdsKey = 2")).getText(0),
              QStringLiteral("O'Neil"));
}

TEST_P(ConnectionTest, BoundValuesAreOnlyData)
{
    makeTable();
    // The values hold characters that mean something to SQL: quotes, a statement end, backslashes,
    // a question mark and comment marks. The last is a null QString, which Qt treats as equal to
    // an empty one, so this test can't tell NULL from empty; EmptyTextIsStoredAsEmptyTextNotNull
    // does that.
    const QString values[] = {
        QStringLiteral("O'Neil"), QStringLiteral("'); DROP TABLE Goods; --"), QStringLiteral("back\\slash\\"),
        QStringLiteral("a ? b"), QStringLiteral("/* not a comment */"), QStringLiteral("똠방각하"), QString(),
    };
    // Keys run from 1 in array order, so the ORDER BY brings the rows back in the order in which
    // the second loop walks the array.
    int key = 0;
    for (const QString& v : values)
        insertGoods(++key, v, 1.5);
    // A "?" inside quotes or a comment is not a placeholder.
    Recordset rs = conn().query(QStringLiteral("SELECT GdsKey, GdsName, GdsPrice, 'x?y' AS Lit FROM Goods /* ? */ WHERE GdsKey >= ? -- ?\n"
                                               " ORDER BY GdsKey"),
                                {1});
    // The statement holds four question marks but takes one value, for the bare one after GdsKey
    // >=. The newline ends the trailing -- comment; without it the ORDER BY would be commented out
    // too.
    ASSERT_EQ(rs.recordCount(), int(std::size(values)));
    for (const QString& v : values) {
        EXPECT_EQ(rs.getText(QStringLiteral("GdsName")), v);
        EXPECT_EQ(rs.getText(QStringLiteral("Lit")), QStringLiteral("x?y"));
        // The price went in as the double 1.5 and must come out as the exact Currency 1.5.
        EXPECT_EQ(rs.getMoney(QStringLiteral("GdsPrice")), *Currency::fromDecimalText(u"1.5"));
        rs.moveNext();
    }
    // The number of values must match the number of placeholders in both directions: two values
    // for one placeholder fail, and so does one value for two.
    EXPECT_THROW(conn().query(QStringLiteral("SELECT GdsKey FROM Goods WHERE GdsKey = ?"), {1, 2}), PosError);
    EXPECT_THROW(conn().query(QStringLiteral("SELECT GdsKey FROM Goods WHERE GdsKey = ? OR GdsKey = ?"), {1}), PosError);
}

TEST_P(ConnectionTest, MoneyRoundTripsExactly)
{
    makeTable();
    // SQLite keeps fractional NUMERIC values as doubles: exact to 15 significant digits, which
    // covers every amount below 100,000,000,000 with four decimals; whole values are integers.
    std::vector<Currency> values{
        Currency::fromRaw(1),  Currency::fromRaw(-1), *Currency::fromDecimalText(u"12345.6789"),
        *Currency::fromDecimalText(u"99999999999.9999"), *Currency::fromDecimalText(u"-99999999999.9999"),
        Currency::fromInt(922337203685477), Currency::fromInt(-922337203685477), *Currency::fromDecimalText(u"0.1"),
    };
    // The extremes are added only where the column type is exact. The other amounts stay within
    // fifteen digits, such as 99999999999.9999 with eleven before the point and four after it.
    if (isPostgres()) {
        values.push_back(Currency::max());
        values.push_back(Currency::min());
    }
    // The index serves as the key, starting at 0, so after the ORDER BY row i holds values[i].
    for (size_t i = 0; i < values.size(); ++i)
        insertGoods(int(i), QStringLiteral("m"), values[i]);
    Recordset rs = conn().query(QStringLiteral("SELECT GdsKey, GdsPrice FROM Goods ORDER BY GdsKey"));
    ASSERT_EQ(rs.recordCount(), int(values.size()));
    for (size_t i = 0; i < values.size(); ++i, rs.moveNext())
        EXPECT_EQ(rs.getMoney(QStringLiteral("GdsPrice")), values[i]) << values[i].toString().toStdString();
    // Money read as text shows as money is written: no trailing zeros.
    rs.moveFirst();
    // The loop above ran off the end, so the cursor is first put back on row 0. Two rows further
    // on is key 2, the third value in the list, 12345.6789.
    rs.move(2);
    EXPECT_EQ(rs.getText(QStringLiteral("GdsPrice")), QStringLiteral("12345.6789"));
}

TEST_P(ConnectionTest, MoneySumOverManyFractionalRowsIsExact)
{
    // A single money column without a key, filled by one statement below, which is far cheaper
    // than 100000 separate inserts.
    conn().execute(QStringLiteral("CREATE TABLE Amounts (Amt %1)").arg(dialect().columnType(ColType::Money)));
    // Half the rows 12345.67, half 0.0001: summed as doubles this drifts off the fourth decimal.
    conn().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                                  " INSERT INTO Amounts (Amt) SELECT CASE WHEN i % 2 = 1 THEN 12345.67 ELSE 0.0001 END FROM n"));
    // Makes sure the recursion produced every row, so that a wrong total below can only come from
    // the summing.
    EXPECT_EQ(conn().query(QStringLiteral("SELECT COUNT(*) FROM Amounts")).getInt(0), 100000);
    Recordset rs = conn().query(QStringLiteral("SELECT ") + dialect().moneySum(QStringLiteral("Amt"))
                                + QStringLiteral(" AS Total FROM Amounts"));
    // 50000 rows of 12345.67 make 617283500, and 50000 rows of 0.0001 make 5, together 617283505.
    // Use dialect().moneySum() for such totals, as it builds the expression that stays exact on
    // each engine.
    EXPECT_EQ(rs.getMoney(QStringLiteral("Total")), *Currency::fromDecimalText(u"617283505.0000"));
    // The sum of nothing reads as 0.
    rs = conn().query(QStringLiteral("SELECT ") + dialect().moneySum(QStringLiteral("Amt"))
                      + QStringLiteral(" AS Total FROM Amounts WHERE Amt < 0"));
    // No amount is negative, so the WHERE leaves no rows to add up.
    EXPECT_EQ(rs.getMoney(0), Currency());
}

// Nested begins only raise a depth count, and the transaction is settled when the count returns to
// 0. The three blocks cover an outer rollback, an inner rollback and a plain commit.
TEST_P(ConnectionTest, NestedTransactionsCommitOnlyAtTheOutermost)
{
    makeTable();
    conn().beginTrans();
    conn().beginTrans();
    EXPECT_EQ(conn().transDepth(), 2);
    insertGoods(1, QStringLiteral("a"), Currency::fromInt(1));
    // This takes the depth from 2 to 1 and makes nothing permanent: the rollback that follows
    // still removes row 1.
    conn().commitTrans();
    EXPECT_EQ(conn().transDepth(), 1);
    conn().rollbackTrans();
    EXPECT_EQ(conn().transDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("Goods")), 0);

    // An inner rollback dooms the whole transaction: the outer commit rolls back and says so.
    conn().beginTrans();
    insertGoods(2, QStringLiteral("b"), Currency::fromInt(2));
    conn().beginTrans();
    conn().rollbackTrans();
    // The throw also ends the transaction, with the depth back at 0, so a caller that catches it
    // has nothing left to roll back.
    EXPECT_THROW(conn().commitTrans(), PosError);
    EXPECT_EQ(conn().transDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("Goods")), 0);

    conn().beginTrans();
    insertGoods(3, QStringLiteral("c"), Currency::fromInt(3));
    conn().commitTrans();
    // Only key 3 is there. This also shows that the doomed mark from the block before doesn't
    // carry over into a new transaction.
    EXPECT_EQ(count(QStringLiteral("Goods")), 1);
    // With the depth at 0 there is nothing to commit, and that is an error rather than a silent
    // success.
    EXPECT_THROW(conn().commitTrans(), PosError);
}

TEST_P(ConnectionTest, FailingStepUnderSavepointLeavesTransactionUsable)
{
    makeTable();
    conn().beginTrans();
    insertGoods(1, QStringLiteral("a"), Currency::fromInt(1));
    // RunUnderSavepoint doesn't let the step's PosError escape; it returns it, and an empty
    // optional means success. Key 1 is already taken, so this step fails and only its own work is
    // undone.
    auto err = RunUnderSavepoint(conn(), [&] { insertGoods(1, QStringLiteral("dup"), Currency::fromInt(1)); });
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->kind(), PosError::UniqueViolation);
    // This step succeeds in the same transaction, which on PostgreSQL would be refused if the
    // earlier failure had not been rolled back to its savepoint.
    EXPECT_FALSE(RunUnderSavepoint(conn(), [&] { insertGoods(2, QStringLiteral("b"), Currency::fromInt(2)); }));
    conn().commitTrans();
    EXPECT_EQ(count(QStringLiteral("Goods")), 2);
}

// The same duplicate key as in the test above but without a savepoint, where the engines differ in
// what survives.
TEST_P(ConnectionTest, CommitAfterAnUnguardedFailureIsNotReportedAsSuccess)
{
    makeTable();
    conn().beginTrans();
    insertGoods(1, QStringLiteral("a"), Currency::fromInt(1));
    EXPECT_THROW(insertGoods(1, QStringLiteral("dup"), Currency::fromInt(1)), PosError);
    if (isPostgres()) {
        // PostgreSQL has thrown the whole transaction away: the commit must not pretend.
        EXPECT_THROW(conn().commitTrans(), PosError);
        EXPECT_EQ(count(QStringLiteral("Goods")), 0);
    } else {
        // SQLite undoes only the failed statement, so the transaction goes on and row 1 is
        // committed.
        conn().commitTrans();
        EXPECT_EQ(count(QStringLiteral("Goods")), 1);
    }
    EXPECT_EQ(conn().transDepth(), 0);
}

TEST_P(ConnectionTest, UniqueViolationIsClassifiedAndStatementKept)
{
    makeTable();
    insertGoods(1, QStringLiteral("a"), Currency::fromInt(1));
    try {
        insertGoods(1, QStringLiteral("a"), Currency::fromInt(1));
        FAIL() << "duplicate key accepted";
    } catch (const PosError& e) {
        EXPECT_EQ(e.kind(), PosError::UniqueViolation);
        EXPECT_FALSE(e.description().isEmpty());
    }
    // Checked before the next query runs. LastSqlText names the statement that failed, for use in
    // an error report.
    EXPECT_TRUE(LastSqlText.startsWith(QStringLiteral("INSERT INTO Goods")));
    try {
        conn().query(QStringLiteral("SELECT Nope FROM Goods"));
        FAIL() << "bad column accepted";
    } catch (const PosError& e) {
        // Errors without a class of their own, such as an unknown column, come out as Other, so
        // callers must not take a PosError from an insert to mean a duplicate.
        EXPECT_EQ(e.kind(), PosError::Other);
    }
}

TEST_P(ConnectionTest, TableTestsAreCaseBlindAndCountOnlyTables)
{
    makeTable();
    conn().execute(QStringLiteral("CREATE TABLE PanChit2107 (PctChtNo %1)").arg(dialect().columnType(ColType::Int32)));
    // The view and the index share the table's name prefix, so a lookup that reads the catalogue
    // without checking the object type would find them too.
    conn().execute(QStringLiteral("CREATE VIEW PanChitView AS SELECT PctChtNo FROM PanChit2107"));
    conn().execute(QStringLiteral("CREATE INDEX PanChitIdx ON PanChit2107 (PctChtNo)"));
    EXPECT_TRUE(TableExists(conn(), QStringLiteral("GOODS")));
    EXPECT_TRUE(TableExists(conn(), QStringLiteral("panchit2107")));
    EXPECT_FALSE(TableExists(conn(), QStringLiteral("PanChitView")));
    EXPECT_FALSE(TableExists(conn(), QStringLiteral("PanChitIdx")));
    // The name must match in full: PanChit is only the start of PanChit2107.
    EXPECT_FALSE(TableExists(conn(), QStringLiteral("PanChit")));
    // The argument is a LIKE-style pattern, matched without regard to case. The view and the index
    // fit it as well, yet only the table is returned.
    QStringList names = TableNames(conn(), QStringLiteral("PANCHIT%"));
    ASSERT_EQ(names.size(), 1);
    // The names come back as the engine stores them, and PostgreSQL folds unquoted names to lower
    // case, so the comparison must not depend on case.
    EXPECT_EQ(names[0].toLower(), QStringLiteral("panchit2107"));
    // Without a pattern every table is listed, here Goods and PanChit2107.
    EXPECT_EQ(TableNames(conn()).size(), 2);
}

TEST_P(ConnectionTest, DBConnectOpensFailsAndReopens)
{
    // The source is asked with the flag given to DBConnect: 0 gets the working text, anything else
    // an empty one, so a connect with flag 1 has to fail.
    SetConnTextSource([&](int16_t flag) { return flag == 0 ? connText() : QString(); });
    ASSERT_EQ(DBConnect(MainConn, 0), 0);
    EXPECT_TRUE(MainConn.isOpen());
    MainConn.execute(QStringLiteral("CREATE TABLE T1 (A %1)").arg(dialect().columnType(ColType::Int32)));

    // An empty local text: 1 and no box of its own, the failure handed to the caller (the window
    // that asked tells the cashier); the variable holds an unopened connection.
    std::optional<PosError> failed;
    EXPECT_EQ(DBConnect(PosConn, 1, &failed), 1);
    EXPECT_FALSE(PosConn.isOpen());
    EXPECT_TRUE(services.msg.boxes.empty());
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->description().isEmpty());
    failed.reset();
    // The same failure without the optional out parameter: the return value alone reports it, and
    // still no message box appears.
    EXPECT_EQ(DBConnect(PosConn, 1), 1);
    EXPECT_TRUE(services.msg.boxes.empty());

    // DBConnect on an open connection replaces it; the old handle's recordsets are unaffected.
    Recordset rs = MainConn.query(QStringLiteral("SELECT COUNT(*) FROM T1"));
    // rs was opened on the old link and is read after this call, so its rows must not depend on
    // MainConn's current handle.
    ASSERT_EQ(DBConnect(MainConn, 0), 0);
    EXPECT_TRUE(MainConn.isOpen());
    EXPECT_EQ(rs.getInt(0), 0);
    EXPECT_TRUE(TableExists(MainConn, QStringLiteral("t1")));
}

// No text source is set here, so the texts come from PosSettings: gsSetMainDB for flag 0 and
// gsSetPosDB for flag 1.
TEST_P(ConnectionTest, DBConnectReadsTheSettingsRecord)
{
    ClearPosSettings();
    PosSettings.gsSetMainDB = connText();
    PosSettings.gsSetPosDB = QString();
    EXPECT_EQ(DBConnect(MainConn, 0), 0);
    EXPECT_EQ(DBConnect(PosConn, 1), 1);   // the empty local text
    PosSettings.gsSetPosDB = connText();
    EXPECT_EQ(DBConnect(PosConn, 1), 0);
    // Two roles opened on the same text end up on one link, even though their texts came from
    // different settings.
    EXPECT_TRUE(PosConn.sharesWith(MainConn));
    // PosSettings is global, so the texts are cleared again for whatever test runs next.
    ClearPosSettings();
}

TEST_P(ConnectionTest, DBConnectReportsTheServersMessage)
{
    // Each engine gets a well-formed text that parses but can't be opened: SQLite a file in a
    // folder that doesn't exist, a server a database name that it doesn't know.
    QString text = connText();
    if (isSqlite())
        text = QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=")
               + QDir::temp().filePath(QStringLiteral("no/such/folder/x.db"));
    else
        text.replace(QRegularExpression(QStringLiteral("database=[^;]*")), QStringLiteral("database=no_such_db"));
    // The server's message reaches the caller with the database asked for; no box of its own.
    std::optional<PosError> failed;
    // A text passed as the third argument is used directly, without asking the source or the
    // settings.
    EXPECT_EQ(DBConnect(MainConn, 1, text, &failed), 1);
    EXPECT_TRUE(services.msg.boxes.empty());
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->description().contains(isPostgres() ? QStringLiteral("no_such_db") : QStringLiteral("x.db")))
        << failed->description().toStdString();
}

TEST_P(ConnectionTest, OfflineRolesShareOneLinkAndCommitThroughEither)
{
    SetConnTextSource([&](int16_t) { return connText(); });
    PosOnLineMode = 2;
    ASSERT_EQ(DBConnect(MainConn, 1), 0);
    ASSERT_EQ(DBConnect(PosConn, 1), 0);
    EXPECT_TRUE(MainConn.sharesWith(PosConn));
    MainConn.execute(QStringLiteral("CREATE TABLE T1 (A %1)").arg(dialect().columnType(ColType::Int32)));

    // The sale commit holds a transaction on both roles; each writes, both commit.
    MainConn.beginTrans();
    // Both roles sit on one link, so this begin nests inside MainConn's and the depth becomes 2.
    // MainConn's commit brings it to 1, and PosConn's commit is the one that writes both rows.
    PosConn.beginTrans();
    MainConn.execute(QStringLiteral("INSERT INTO T1 (A) VALUES (1)"));
    PosConn.execute(QStringLiteral("INSERT INTO T1 (A) VALUES (2)"));
    MainConn.commitTrans();
    PosConn.commitTrans();
    // Read through MainConn although PosConn committed last: the depth belongs to the link, not to
    // the Connection object.
    EXPECT_EQ(MainConn.transDepth(), 0);

    Connection other;
    // Separate forces a link of its own. A query on the shared link would see the rows even if
    // they were never committed.
    other.open(connText(), ShareMode::Separate);
    EXPECT_EQ(other.query(QStringLiteral("SELECT COUNT(*) FROM T1")).getInt(0), 2);

    // Both roll back on a writer's error text.
    MainConn.beginTrans();
    PosConn.beginTrans();
    PosConn.execute(QStringLiteral("INSERT INTO T1 (A) VALUES (3)"));
    // The first rollback dooms the shared transaction and the second ends it. Row 3 is gone and
    // the count stays at 2.
    MainConn.rollbackTrans();
    PosConn.rollbackTrans();
    EXPECT_EQ(other.query(QStringLiteral("SELECT COUNT(*) FROM T1")).getInt(0), 2);

    // Closing one role leaves the other open.
    MainConn.close();
    EXPECT_TRUE(PosConn.isOpen());
    EXPECT_EQ(PosConn.query(QStringLiteral("SELECT COUNT(*) FROM T1")).getInt(0), 2);
}

TEST_P(ConnectionTest, ConnectionTextsThatCannotOpenFailClearly)
{
    // The cases are an empty text, a driver that isn't supported, no driver, SQLite without a
    // file, a port that isn't a number, and plain rubbish. All must end in the same error number.
    struct Case {
        const char16_t* text;
    } cases[] = {
        {u""},
        {u"server=x;driver={SQL Server};uid=sa;pwd=;database=Pos"},
        {u"server=x;uid=sa;pwd=;database=Pos"},
        {u"server=;driver={SQLite};uid=;pwd=;database="},
        {u"server=host:notaport;driver={PostgreSQL};uid=u;pwd=;database=d"},
        {u"garbage"},
    };
    for (const Case& c : cases) {
        Connection k;
        try {
            k.open(QString::fromUtf16(c.text));
            // ADD_FAILURE lets the loop go on to the remaining texts, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << "opened " << QString::fromUtf16(c.text).toStdString();
        } catch (const PosError& e) {
            EXPECT_EQ(e.number(), kErrDbConnText) << QString::fromUtf16(c.text).toStdString();
        }
        EXPECT_FALSE(k.isOpen());
        // A connection whose open failed must throw a PosError when used, not crash.
        EXPECT_THROW(k.execute(QStringLiteral("SELECT 1")), PosError);
    }
}

TEST_P(ConnectionTest, OneSqliteFileSpelledTwoWaysSharesOneLink)
{
    if (!isSqlite())
        GTEST_SKIP() << "a SQLite file only";
    // The same file through a detour: a second SQLite link would lock the first one's writes.
    QString detour = connText();
    // The 9 is the length of "database=", so at points to the first character of the path. The
    // path is taken up to the end of the text, which needs database to be its last part.
    const qsizetype at = detour.indexOf(QStringLiteral("database=")) + 9;
    QFileInfo fi(detour.mid(at));
    // For example /tmp/a.db becomes /tmp/./sub/../a.db. The folder sub has to exist for the system
    // to follow the detour, hence the mkdir below.
    detour = detour.left(at) + fi.absolutePath() + QStringLiteral("/./sub/../") + fi.fileName();
    QDir(fi.absolutePath()).mkdir(QStringLiteral("sub"));
    ASSERT_EQ(DBConnect(MainConn, 0, connText()), 0);
    ASSERT_EQ(DBConnect(PosConn, 1, detour), 0);
    EXPECT_TRUE(MainConn.sharesWith(PosConn));
    // A separate link is its own and sees committed work.
    Connection other;
    other.open(connText(), ShareMode::Separate);
    // Sharing is decided by the mode as well as by the file: a Separate link never joins the
    // existing one, though the text is the same.
    EXPECT_FALSE(other.sharesWith(MainConn));
}

TEST_P(ConnectionTest, SqliteIsOpenedForDurability)
{
    if (!isSqlite())
        GTEST_SKIP() << "SQLite settings";
    // In WAL mode readers go on while another link writes.
    EXPECT_EQ(conn().query(QStringLiteral("PRAGMA journal_mode")).getText(0).toLower(), QStringLiteral("wal"));
    EXPECT_EQ(conn().query(QStringLiteral("PRAGMA synchronous")).getInt(0), 2);   // FULL
    // Above 0, a statement that meets a lock waits for a while instead of failing at once with a
    // busy error.
    EXPECT_GT(conn().query(QStringLiteral("PRAGMA busy_timeout")).getInt(0), 0);
}

TEST_P(ConnectionTest, EmptyTextGivesTheExactFailure)
{
    std::optional<PosError> failed;
    EXPECT_EQ(DBConnect(PosConn, 1, QString(), &failed), 1);
    EXPECT_TRUE(services.msg.boxes.empty());
    ASSERT_TRUE(failed.has_value());
    // The number and the Korean wording are both written out here, so a change to either in the
    // layer has to be made in this test as well.
    EXPECT_EQ(failed->number(), 3706);
    EXPECT_EQ(failed->description(), QStringLiteral("연결 문자열이 비어 있습니다."));
}

TEST_P(ConnectionTest, MainServerCodeIsResolvedBeforeOpening)
{
    if (!isPostgres())
        GTEST_SKIP() << "a server part only matters to a server";
    struct Stub : ServerCodeLookup {
        QString address;
        // Knows a single code and answers an empty text for anything else.
        QString lookup(const QString& code, int16_t) override { return code == u"12345678" ? address : QString(); }
    } stub;
    const ConnParts real = ParseConnText(connText());
    // The code leads to the server that the suite already uses, so the open succeeds only if the
    // code was really replaced by this address.
    stub.address = real.server;
    SetServerCodeLookup(&stub);
    ConnParts coded = real;
    coded.server = QStringLiteral("12345678");
    const QString text = MakeConnText(coded);
    EXPECT_EQ(DBConnect(MainConn, 0, text), 0);   // the main text is resolved
    // With flag 1 the lookup isn't applied, so 12345678 is taken as a host name and the connect
    // fails.
    EXPECT_EQ(DBConnect(PosConn, 1, text), 1);    // the local one is used as written
    // stub lives on this test's stack, so the global pointer must be cleared before the test
    // returns. The checks above are EXPECTs, which don't leave early and skip this.
    SetServerCodeLookup(nullptr);
}

TEST_P(ConnectionTest, RelativeSqliteFileLivesInTheDataFolder)
{
    if (!isSqlite())
        GTEST_SKIP() << "a SQLite file only";
    // The path is relative, and the check below expects it under DataDir(), not under the
    // process's working folder.
    ASSERT_EQ(DBConnect(PosConn, 1, QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=local/ZevPos.db")), 0);
    PosConn.execute(QStringLiteral("CREATE TABLE T1 (A INTEGER)"));
    EXPECT_TRUE(QFileInfo::exists(QDir(DataDir()).filePath(QStringLiteral("local/ZevPos.db"))));
    // Closed before the folder is removed, because an open database file can't be deleted on every
    // platform.
    PosConn.close();
    QDir(QDir(DataDir()).filePath(QStringLiteral("local"))).removeRecursively();
}

TEST_P(ConnectionTest, LostLinkIsClassifiedAndDBConnectOpensAFreshOne)
{
    if (!isPostgres())
        GTEST_SKIP() << "a server link only";
    ASSERT_EQ(DBConnect(MainConn, 0, connText()), 0);
    // The backend's process id is what the second link needs to end this connection from the
    // server's side.
    const int pid = MainConn.query(QStringLiteral("SELECT pg_backend_pid()")).getInt(0);
    Connection killer;
    killer.open(connText(), ShareMode::Separate);
    killer.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    // The server ends the backend asynchronously; the next statement on it fails as lost.
    bool lost = false;
    // Up to 200 tries, since the first statements may still be answered before the backend dies.
    // Only an error of kind ConnectionLost is accepted.
    for (int i = 0; i < 200 && !lost; ++i) {
        try {
            MainConn.query(QStringLiteral("SELECT 1"));
            QCoreApplication::processEvents();
        } catch (const PosError& e) {
            EXPECT_EQ(e.kind(), PosError::ConnectionLost) << e.description().toStdString();
            lost = true;
        }
    }
    ASSERT_TRUE(lost);
    // A lost link never counts as one that answered a moment ago; the fresh one does, under a
    // number of its own.
    const quint64 lostId = MainConn.linkId();
    EXPECT_FALSE(MainConn.answeredWithin(60000));
    // DBConnect must notice that the link is dead and not share it again, although the text is the
    // same.
    ASSERT_EQ(DBConnect(MainConn, 0, connText()), 0);
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT 1")).getInt(0), 1);
    EXPECT_TRUE(MainConn.answeredWithin(60000));
    EXPECT_NE(MainConn.linkId(), lostId);
    EXPECT_NE(MainConn.linkId(), 0u);

    // Lost before COMMIT: the commit is reported in doubt, never as done.
    MainConn.execute(QStringLiteral("CREATE TABLE T1 (A integer)"));
    MainConn.beginTrans();
    MainConn.execute(QStringLiteral("INSERT INTO T1 (A) VALUES (1)"));
    const int pid2 = MainConn.query(QStringLiteral("SELECT pg_backend_pid()")).getInt(0);
    killer.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid2});
    // Wait until the backend is gone, so COMMIT cannot slip in before it.
    bool gone = false;
    // Polls from the killer link, which has no transaction open, so each query gets a fresh view
    // of the server's activity. Without this wait the COMMIT might still reach the old backend and
    // succeed.
    for (int i = 0; i < 2000 && !gone; ++i)
        gone = killer.query(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid2}).getInt(0) == 0;
    ASSERT_TRUE(gone);
    try {
        MainConn.commitTrans();
        FAIL() << "commit on a terminated link reported as done";
    } catch (const PosError& e) {
        // When the link breaks around a COMMIT the client can't know whether the server carried it
        // out, so this has a kind of its own, apart from ConnectionLost.
        EXPECT_EQ(e.number(), kErrDbCommitInDoubt) << e.description().toStdString();
        EXPECT_EQ(e.kind(), PosError::CommitInDoubt);
    }
    EXPECT_EQ(MainConn.transDepth(), 0);
    // Here the backend was gone before the COMMIT, so the server dropped the insert; the killer
    // link confirms it.
    EXPECT_EQ(killer.query(QStringLiteral("SELECT COUNT(*) FROM T1")).getInt(0), 0);
    MainConn.close();
    EXPECT_FALSE(MainConn.answeredWithin(60000));
    // A closed connection has link number 0, which no open link may use; the check after the
    // reconnect relies on that.
    EXPECT_EQ(MainConn.linkId(), 0u);
}

TEST_P(ConnectionTest, EmptyTextIsStoredAsEmptyTextNotNull)
{
    // NOT NULL makes the insert itself fail if an empty text is bound as NULL.
    conn().execute(QStringLiteral("CREATE TABLE Names (NamKey %1 PRIMARY KEY, NamText %2 NOT NULL)")
                       .arg(dialect().columnType(ColType::Int32), dialect().columnType(ColType::Text)));
    // Five ways of arriving at an empty text, including a null QString and trimmed ones, which may
    // differ inside Qt but must all be stored alike.
    const SqlValue empties[] = {QString(), QStringLiteral(""), SqlValue(u""), QString().trimmed(), QStringLiteral("  ").trimmed()};
    int key = 0;
    for (const SqlValue& v : empties)
        conn().execute(QStringLiteral("INSERT INTO Names (NamKey, NamText) VALUES (?, ?)"), {++key, v});
    // After the loop key is 5, the number of rows inserted, so every one of them has to match the
    // empty literal.
    EXPECT_EQ(count(QStringLiteral("Names WHERE NamText = ''")), key);
    EXPECT_EQ(count(QStringLiteral("Names WHERE NamText IS NULL")), 0);
    // A default value is still NULL.
    EXPECT_THROW(conn().execute(QStringLiteral("INSERT INTO Names (NamKey, NamText) VALUES (?, ?)"), {99, SqlValue()}),
                 PosError);
}

// A NUL would cut the statement short or break its parse: refused before anything is sent, so
// an open transaction goes on.
TEST_P(ConnectionTest, TextWithNulIsRefusedBeforeSending)
{
    makeTable();
    // QString keeps its length separately, so this is five characters with the NUL in the middle
    // and isn't cut at it.
    const QString nul = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd");
    // Bound and quoted text, each in a write and in a read, since a value and the statement itself
    // reach the engine by different routes.
    const std::function<void()> paths[] = {
        [&] { insertGoods(1, nul, 1); },
        [&] { conn().execute(QStringLiteral("INSERT INTO Goods (GdsKey, GdsName) VALUES (2, ") + SqlQuote(nul) + u')'); },
        [&] { conn().query(QStringLiteral("SELECT COUNT(*) FROM Goods WHERE GdsName = ?"), {nul}); },
        [&] { conn().query(QStringLiteral("SELECT COUNT(*) FROM Goods WHERE GdsName = ") + SqlQuote(nul)); },
    };
    conn().beginTrans();
    insertGoods(10, QStringLiteral("kept"), 1);
    int i = 0;
    for (const auto& path : paths) {
        SCOPED_TRACE(++i);
        try {
            path();
            ADD_FAILURE() << "a NUL went through";
        } catch (const PosError& e) {
            EXPECT_EQ(e.number(), kErrDbNulText);
            EXPECT_TRUE(e.description().contains(QStringLiteral("NUL"))) << e.description().toStdString();
        }
    }
    // On PostgreSQL a statement that failed on the server would have spoiled the transaction and
    // made this commit throw. That it passes, with only key 10 stored, shows the four texts were
    // stopped earlier.
    conn().commitTrans();
    EXPECT_EQ(count(QStringLiteral("Goods")), 1);
}

// A text that would break out of a literal where backslashes escape stays text: on PostgreSQL
// the layer turns standard_conforming_strings on even where the database's default is off.
TEST_P(ConnectionTest, HostileTextStaysTextEvenWhereBackslashesEscape)
{
    QString text = connText();
    if (isPostgres()) {
        // A database of its own, because the setting below applies to a whole database.
        text = makeDatabase();
        const QString name = ParseConnText(text).database;
        // Such a default takes effect only for sessions started afterwards, so the connection
        // under test is opened after this statement.
        conn().execute(QStringLiteral("ALTER DATABASE ") + name + QStringLiteral(" SET standard_conforming_strings = off"));
        // Proves that the database default really is off. Otherwise the "on" read below could
        // simply be the server's own default.
        EXPECT_EQ(conn().query(QStringLiteral("SELECT COUNT(*) FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase"
                                              " WHERE d.datname = ? AND 'standard_conforming_strings=off' = ANY (s.setconfig)"),
                               {name}).getInt(0), 1);
    }
    Connection c;
    c.open(text, ShareMode::Separate);
    if (isPostgres()) {
        EXPECT_EQ(c.query(QStringLiteral("SHOW standard_conforming_strings")).getText(0), QStringLiteral("on"));
    }
    // The first argument puts a %1 back in place of the table name, so ddl remains a template.
    // Multiple arguments are replaced in one pass, so the new %1 isn't filled by the types.
    const QString ddl = QStringLiteral("CREATE TABLE %1 (K %2, T %3)").arg(u"%1", dialect().columnType(ColType::Int32),
                                                                            dialect().columnType(ColType::Text));
    c.execute(ddl.arg(u"LogOn"));
    c.execute(ddl.arg(u"Scans"));
    // This one row is the bait: the first hostile text would delete it if it got out of its
    // literal, and the count is checked again after each step.
    c.execute(QStringLiteral("INSERT INTO LogOn (K, T) VALUES (1, 'kim')"));
    const QString hostile[] = {
        QStringLiteral("\\'; DELETE FROM LogOn; --"),
        QStringLiteral("\\"),
        QStringLiteral("a\\'b\\"),
        QStringLiteral("\\x41\\n"),
    };
    int key = 0;
    for (const QString& h : hostile) {
        SCOPED_TRACE(h.toStdString());
        // A scanned code looked up through a quoted literal, then stored both ways.
        EXPECT_EQ(c.query(QStringLiteral("SELECT COUNT(*) FROM Scans WHERE T = ") + SqlQuote(h)).getInt(0), 0);
        EXPECT_EQ(c.query(QStringLiteral("SELECT COUNT(*) FROM LogOn")).getInt(0), 1);
        c.execute(QStringLiteral("INSERT INTO Scans (K, T) VALUES (?, ?)"), {++key, h});
        // The quoted text goes in with the last arg(), so a percent sign with a digit inside it
        // couldn't be taken for a placeholder.
        c.execute(QStringLiteral("INSERT INTO Scans (K, T) VALUES (%1, %2)").arg(++key).arg(SqlQuote(h)));
        // Each round uses two keys, the odd one for the bound copy and the even one for the quoted
        // copy. In the first round key is 2 by now, so K >= 1 returns just this pair; in the
        // second it is 4 and K >= 3 does.
        Recordset rs = c.query(QStringLiteral("SELECT T FROM Scans WHERE K >= ? ORDER BY K"), {key - 1});
        ASSERT_EQ(rs.recordCount(), 2);
        EXPECT_EQ(rs.getText(0), h);
        rs.moveNext();
        EXPECT_EQ(rs.getText(0), h);
        EXPECT_EQ(c.query(QStringLiteral("SELECT COUNT(*) FROM Scans WHERE T = ") + SqlQuote(h)).getInt(0), 2);
        EXPECT_EQ(c.query(QStringLiteral("SELECT COUNT(*) FROM LogOn")).getInt(0), 1);
    }
}

// The seam sees the transaction statements too, so a test can fail the n-th COMMIT: a plain
// failure leaves nothing written and the link usable; a lost link there is in doubt, its own kind.
TEST_P(ConnectionTest, NthCommitFailsThroughTheSeam)
{
    makeTable();
    std::vector<QString> seen;
    // Keeps the first two words of each statement, enough to tell SAVEPOINT zsp1 from RELEASE
    // SAVEPOINT, and skips the inserts so that only transaction control is recorded.
    SetStatementHook([&](const QString& sql) {
        if (!sql.startsWith(u"INSERT"))
            seen.push_back(sql.section(u' ', 0, 1));
    });
    conn().beginTrans();
    RunUnderSavepoint(conn(), [&] { insertGoods(1, QStringLiteral("a"), 1); });
    // The failing step is rolled back to its savepoint, which is then released as well, since
    // ROLLBACK TO alone leaves it in place.
    RunUnderSavepoint(conn(), [&] { throw PosError(1, QStringLiteral("step")); });
    conn().rollbackTrans();
    // The savepoint number goes on to zsp2 although zsp1 has already been released, so a name
    // isn't used twice within the transaction.
    const std::vector<QString> expected = {
        dialect().beginSql().section(u' ', 0, 1), QStringLiteral("SAVEPOINT zsp1"), QStringLiteral("RELEASE SAVEPOINT"),
        QStringLiteral("SAVEPOINT zsp2"), QStringLiteral("ROLLBACK TO"), QStringLiteral("RELEASE SAVEPOINT"),
        QStringLiteral("ROLLBACK"),
    };
    EXPECT_EQ(seen, expected);

    // thrown is the kind the hook raises, while number and seen are what commitTrans() must
    // report. An ordinary error passes through unchanged; a lost link is turned into commit in
    // doubt.
    struct Case {
        PosError::Kind thrown;
        long number;
        PosError::Kind seen;
    } cases[] = {
        {PosError::Other, 2627, PosError::Other},
        {PosError::ConnectionLost, kErrDbCommitInDoubt, PosError::CommitInDoubt},
    };
    // Counts on through both cases, from 101 to 106, so no round can fail on a duplicate key
    // instead of on the injected error.
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.thrown));
        conn().execute(QStringLiteral("DELETE FROM Goods"));
        int commits = 0;
        // commits goes up only on a COMMIT, and only the second one throws. The hook refers to
        // commits and c, so it has to be taken off before they go out of scope at the end of the
        // round.
        SetStatementHook([&](const QString& sql) {
            if (sql == u"COMMIT" && ++commits == 2)
                throw PosError(2627, QStringLiteral("injected"), c.thrown);
        });
        for (int t = 1; t <= 3; ++t) {
            conn().beginTrans();
            insertGoods(++key, QStringLiteral("t%1").arg(t), t);
            try {
                conn().commitTrans();
                // Reached only when the commit succeeded, which must not happen in the second
                // transaction.
                EXPECT_NE(t, 2);
            } catch (const PosError& e) {
                EXPECT_EQ(t, 2);
                EXPECT_EQ(e.number(), c.number);
                EXPECT_EQ(e.kind(), c.seen);
            }
            // Holds after the failed commit too, so the next beginTrans() starts a new transaction
            // and doesn't nest in a dead one.
            EXPECT_EQ(conn().transDepth(), 0);
        }
        SetStatementHook({});
        // The failed one is not there, the ones around it are, and the link takes new work.
        EXPECT_EQ(conn().query(QStringLiteral("SELECT GdsName FROM Goods ORDER BY GdsKey")).recordCount(), 2);
        EXPECT_EQ(count(QStringLiteral("Goods WHERE GdsName = 't2'")), 0);
    }
    SetStatementHook({});
}

ZEVPOS_DB_TEST(ConnectionTest);

} // namespace
