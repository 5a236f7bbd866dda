// Store-wide settings rows on every engine.
#include "db/db_settings.h"

#include "db/connection.h"
#include "db/cst_server.h"
#include "db/schema.h"
#include "support/db_fixture.h"

#include <QSqlQuery>

namespace {

// Fixture for the tests of the settings getters, the upserts and the registry snapshot. These work
// on the global connections MainConn, PosConn and CstServerConn, so SetUp points the first two at
// this test's databases and TearDown clears that global state before the next test can meet it.
class DbSettings : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here. Otherwise the lines below would go on without a working database.
        if (IsSkipped() || HasFatalFailure())
            return;
        MainConn = conn();
        // PosConn gets a database text of its own from makeDatabase(), because the ZevRegistryTs
        // copy is read through this connection and not through MainConn.
        PosConn.open(makeDatabase(), ShareMode::Separate);
    }
    // GoogleTest calls this even when SetUp skipped or failed, so each step must also work when
    // the connections were never opened.
    void TearDown() override
    {
        DropRegistrySnapshot();
        // The tests' hooks capture a counter local to the test body by reference. That body has
        // returned by now, so a statement run with the hook still set would write to a dead
        // variable.
        SetStatementHook({});
        // Just one test opens the customer server; closing it here lets the next test rely on
        // finding it not connected.
        CstServerConn.close();
        ClearDbState();
        DbTest::TearDown();
    }

    // Not part of SetUp, because several tests first need to see what happens while the tables are
    // missing. ZevRegistryTs goes to PosConn, the other two to MainConn.
    void CreateTables()
    {
        CreateCatalogueTable(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("ZevRegistry"));
        CreateCatalogueTable(MainConn, QStringLiteral("ZevEnvironment"), QStringLiteral("ZevEnvironment"));
        CreateCatalogueTable(PosConn, QStringLiteral("ZevRegistryTs"), QStringLiteral("ZevRegistryTs"));
    }
    // Adds a registry row without going through PutRegistry, so blanks around the values are
    // stored as given and the getters' trimming can be seen. The connection is a parameter, since
    // three of them hold registry rows.
    static void AddRegistry(Connection& c, const QString& table, const SqlValue& key, const SqlValue& i,
                            const SqlValue& ch = {}, const SqlValue& text = {})
    {
        // The table name is put into the text because a name cannot be bound; the values are
        // bound. The note and the spare numbers are fixed and all different, so a changed or
        // swapped column shows up in RegistryRest.
        c.execute(QStringLiteral("INSERT INTO %1 (RegKey, RegInt, RegChar, RegText, RegBigo, RegSss1, RegSss2, RegSss3, "
                                 "RegSss4, RegSss5) VALUES (?, ?, ?, ?, 'note', 1, -2, 100000, 4, 5)")
                      .arg(table),
                  {key, i, ch, text});
    }
    // The row's other columns, as one text, to see that an upsert left them alone.
    static QString RegistryRest(const QString& key)
    {
        Recordset rs = MainConn.query(QStringLiteral("SELECT * FROM ZevRegistry WHERE RegKey = ?"), {key});
        // A missing or doubled row gives a text such as "rows: 0", which fails the caller's
        // comparison and says why.
        if (rs.recordCount() != 1)
            return QStringLiteral("rows: %1").arg(rs.recordCount());
        QStringList parts;
        // NULL is written as a word, so it stays distinct from an empty text, which leaves nothing
        // between the bars.
        for (const char* c : {"RegChar", "RegText", "RegBigo", "RegSss1", "RegSss2", "RegSss3", "RegSss4", "RegSss5"})
            parts << (rs.isNull(QString::fromLatin1(c)) ? QStringLiteral("NULL") : rs.getText(QString::fromLatin1(c)));
        return parts.join(u'|');
    }
    // Reads the column directly, past the getters and any snapshot, so a write can be checked
    // without relying on the code under test.
    static int RegInt(const QString& key)
    {
        return MainConn.query(QStringLiteral("SELECT RegInt FROM ZevRegistry WHERE RegKey = ?"), {key}).getInt(0);
    }
};

TEST_P(DbSettings, GettersGiveNothingWithoutTableRowOrConnection)
{
    // No tables yet.
    EXPECT_EQ(GetRegInt(QStringLiteral("PosCardCnt")), 0);
    EXPECT_EQ(GetRegIntCur(QStringLiteral("PosBnsGum")), Currency());
    EXPECT_EQ(GetRegTsInt(QStringLiteral("PosCstPointUpSelt01")), 0);
    EXPECT_EQ(GetRegChar(QStringLiteral("SupTrsName")), QString());
    EXPECT_EQ(GetRegText(QStringLiteral("PosServerDB")), QString());
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpMulti")), 0);

    CreateTables();
    EXPECT_EQ(GetRegInt(QStringLiteral("PosCardCnt")), 0);
    EXPECT_EQ(GetRegChar(QStringLiteral("SupTrsName")), QString());
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpMulti")), 0);
    // Here the row exists but its value columns are given default SqlValues, the NULL case, which
    // must read like a missing row: 0 or an empty text.
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("NullInt"), SqlValue());
    EXPECT_EQ(GetRegInt(QStringLiteral("NullInt")), 0);
    EXPECT_EQ(GetRegChar(QStringLiteral("NullInt")), QString());
    EXPECT_EQ(GetRegText(QStringLiteral("NullInt")), QString());

    // The customer server is not connected.
    ASSERT_FALSE(CstServerConn.isOpen());
    EXPECT_EQ(GetRegIntSrv(QStringLiteral("PosCstPointUpSelt01")), 0);
    // None of the failed reads above may leave a transaction open behind it.
    EXPECT_EQ(MainConn.transDepth(), 0);
}

TEST_P(DbSettings, GettersReadTheirColumnFromTheirConnection)
{
    CreateTables();
    // The blanks at both ends are there to be trimmed by the getters; the blanks inside the text
    // must stay.
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("PosJulRound"), 42, QStringLiteral("  A  "),
                QStringLiteral(" 12345678901234567890 긴 텍스트 "));
    // The same key holds 42 on MainConn, 7 here and later -3 on the customer server, so a getter
    // that asks the wrong connection or table gives a wrong number.
    AddRegistry(PosConn, QStringLiteral("ZevRegistryTs"), QStringLiteral("PosJulRound"), 7);
    EXPECT_EQ(GetRegInt(QStringLiteral("PosJulRound")), 42);
    EXPECT_EQ(GetRegInt(QStringLiteral("posjulround")), 42);  // keys compare case-blind
    EXPECT_EQ(GetRegIntCur(QStringLiteral("PosJulRound")), Currency::fromInt(42));
    EXPECT_EQ(GetRegChar(QStringLiteral("PosJulRound")), QStringLiteral("A"));
    EXPECT_EQ(GetRegText(QStringLiteral("PosJulRound")), QStringLiteral("12345678901234567890 긴 텍스트"));
    EXPECT_EQ(GetRegTsInt(QStringLiteral("PosJulRound")), 7);
    // Must directly follow GetRegTsInt, as the next statement would replace the text. The question
    // mark shows that the key is bound.
    EXPECT_EQ(LastSqlText, QStringLiteral("Select * from ZevRegistryTs Where regKey=?"));

    // The customer server's own registry, once it is connected.
    CstServerConn.open(makeDatabase(), ShareMode::Separate);
    CreateCatalogueTable(CstServerConn, QStringLiteral("ZevRegistry"), QStringLiteral("ZevRegistry"));
    AddRegistry(CstServerConn, QStringLiteral("ZevRegistry"), QStringLiteral("PosJulRound"), -3);
    EXPECT_EQ(GetRegIntSrv(QStringLiteral("PosJulRound")), -3);

    // Nothing is cached.
    MainConn.execute(QStringLiteral("UPDATE ZevRegistry SET RegInt = 43"));
    EXPECT_EQ(GetRegInt(QStringLiteral("PosJulRound")), 43);
    // A quote in a key cannot break out of the statement.
    EXPECT_EQ(GetRegInt(QStringLiteral("x' or '1'='1")), 0);
}

// A sale write reads its settings inside its transaction: a getter that fails there (no table
// yet) must not take the transaction down with it on PostgreSQL; one that reads still reads.
TEST_P(DbSettings, GetterInsideATransactionLeavesItUsable)
{
    MainConn.execute(QStringLiteral("CREATE TABLE Sales (SalKey %1)").arg(dialect().columnType(ColType::Int32)));
    // Each getter is brought down to an int, the texts by their length, so that one loop can
    // compare every failed read with 0.
    const std::function<int()> getters[] = {
        [] { return GetRegInt(QStringLiteral("PosChitNoSeq")); },
        [] { return int(GetRegIntCur(QStringLiteral("PosBnsGum")).toInt64HalfEven()); },
        [] { return GetRegChar(QStringLiteral("SupTrsName")).size(); },
        [] { return GetRegText(QStringLiteral("PosServerDB")).size(); },
        [] { return GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpMulti")); },
    };
    MainConn.beginTrans();
    // One row goes in before the failing reads and one after. The count of 2 further down shows
    // that the early row was not lost and the late one not refused.
    MainConn.execute(QStringLiteral("INSERT INTO Sales (SalKey) VALUES (1)"));
    for (const auto& get : getters)
        EXPECT_EQ(get(), 0);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, so this insert works only if each failed read was contained.
    MainConn.execute(QStringLiteral("INSERT INTO Sales (SalKey) VALUES (2)"));
    EXPECT_EQ(MainConn.transDepth(), 1);
    MainConn.commitTrans();
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT COUNT(*) FROM Sales")).getInt(0), 2);

    CreateTables();
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("PosChitNoSeq"), 1);
    // The second round takes the path where the read succeeds: the value comes back and the
    // transaction can still write and commit, making three rows.
    MainConn.beginTrans();
    EXPECT_EQ(GetRegInt(QStringLiteral("PosChitNoSeq")), 1);
    MainConn.execute(QStringLiteral("INSERT INTO Sales (SalKey) VALUES (3)"));
    MainConn.commitTrans();
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT COUNT(*) FROM Sales")).getInt(0), 3);
}

TEST_P(DbSettings, EnvironmentOptionsBelongToTheirUser)
{
    CreateTables();
    // An upsert returns its error text, so an empty string means that the write succeeded.
    EXPECT_EQ(PutEnvironment(QStringLiteral("kim"), QStringLiteral("GdsHelpMulti"), 2), QString());
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpMulti")), 2);
    EXPECT_EQ(GetEnvInt(QStringLiteral("lee"), QStringLiteral("GdsHelpMulti")), 0);
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpOrder")), 0);

    EXPECT_EQ(PutEnvironment(QStringLiteral("lee"), QStringLiteral("GdsHelpMulti"), 5), QString());
    // Changes kim's row from 2 to -1 while lee's stays 5. Three writes end in two rows, because a
    // row is found by user and key together.
    EXPECT_EQ(PutEnvironment(QStringLiteral("kim"), QStringLiteral("GdsHelpMulti"), -1), QString());
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpMulti")), -1);
    EXPECT_EQ(GetEnvInt(QStringLiteral("lee"), QStringLiteral("GdsHelpMulti")), 5);
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT COUNT(*) FROM ZevEnvironment")).getInt(0), 2);

    // Looks at the columns that PutEnvironment is not given a value for: after an insert they read
    // back as empty texts and zeros.
    Recordset rs = MainConn.query(QStringLiteral("SELECT * FROM ZevEnvironment WHERE EnvID = 'lee'"));
    EXPECT_EQ(rs.getText(QStringLiteral("EnvKey")), QStringLiteral("GdsHelpMulti"));
    EXPECT_EQ(rs.getText(QStringLiteral("EnvChar")), QString());
    EXPECT_EQ(rs.getText(QStringLiteral("EnvText")), QString());
    for (const char* c : {"EnvSss1", "EnvSss2", "EnvSss3", "EnvSss4", "EnvSss5"})
        EXPECT_EQ(rs.getInt(QString::fromLatin1(c)), 0) << c;
}

TEST_P(DbSettings, PutRegistryInsertsOrChangesTheValueOnly)
{
    CreateTables();
    EXPECT_EQ(PutRegistry(QStringLiteral("PosCstJumsu"), 1000), QString());
    EXPECT_EQ(GetRegInt(QStringLiteral("PosCstJumsu")), 1000);
    // The first two parts are empty, not NULL: a new row gets empty RegChar and RegText, a NULL
    // RegBigo and five zeros.
    EXPECT_EQ(RegistryRest(QStringLiteral("PosCstJumsu")), QStringLiteral("||NULL|0|0|0|0|0"));

    // Another column's value and the spare numbers stay as stored, even those beyond 16 bits.
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("ZevMultiTable"), 0, QStringLiteral("  x "),
                QStringLiteral("text "));
    // Taken before the write, so the same text can be compared after it. It is also checked
    // against the literal, so that two equal but wrong readings cannot pass.
    const QString before = RegistryRest(QStringLiteral("ZevMultiTable"));
    EXPECT_EQ(before, QStringLiteral("  x |text |note|1|-2|100000|4|5"));
    EXPECT_EQ(PutRegistry(QStringLiteral("ZevMultiTable"), 1), QString());
    EXPECT_EQ(RegInt(QStringLiteral("ZevMultiTable")), 1);
    EXPECT_EQ(RegistryRest(QStringLiteral("ZevMultiTable")), before);
    EXPECT_EQ(MainConn.transDepth(), 0);
}

TEST_P(DbSettings, PutRegistryWithAKeyTheSelectMissesUpdatesTheRow)
{
    // The select looks for the key as given, the write for the key trimmed: the insert then meets
    // the existing row (as when another terminal inserted it meanwhile) and updates it instead.
    CreateTables();
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("ZevSetCstIrt"), 0);
    EXPECT_EQ(PutRegistry(QStringLiteral("ZevSetCstIrt "), 9), QString());
    EXPECT_EQ(RegInt(QStringLiteral("ZevSetCstIrt")), 9);
    // The count shows that the write did not add a second row under the key with the blank.
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT COUNT(*) FROM ZevRegistry")).getInt(0), 1);
}

TEST_P(DbSettings, UpsertsTrimBlanksOnly)
{
    CreateTables();
    // Only the outer spaces go: the key is stored as tab, PosTab, newline. Qt's trimmed() would
    // take the tab and newline too, and the exact lookup below would find nothing.
    EXPECT_EQ(PutRegistry(QStringLiteral(" \tPosTab\n "), 4), QString());
    EXPECT_EQ(PutEnvironment(QStringLiteral(" \tkim "), QStringLiteral(" GdsHelpMulti\r\n"), 3), QString());
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT regInt FROM ZevRegistry WHERE regKey = ?"),
                             {QStringLiteral("\tPosTab\n")}).getInt(0), 4);
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT EnvInt FROM ZevEnvironment WHERE EnvID = ? AND EnvKey = ?"),
                             {QStringLiteral("\tkim"), QStringLiteral("GdsHelpMulti\r\n")}).getInt(0), 3);
}

TEST_P(DbSettings, FailedWriteIsReportedAndLeavesNoTransaction)
{
    // No tables: the select fails.
    QString error = PutRegistry(QStringLiteral("PosCstJumsu"), 1000);
    EXPECT_FALSE(error.isEmpty());
    // The failure must also end whatever transaction the write began, or later statements of the
    // program would run inside it without knowing.
    EXPECT_EQ(MainConn.transDepth(), 0);
    EXPECT_FALSE(PutEnvironment(QStringLiteral("kim"), QStringLiteral("PosCstFrm"), 1).isEmpty());
    EXPECT_EQ(MainConn.transDepth(), 0);

    // A table that lacks the value column: the select works, the insert fails.
    MainConn.execute(QStringLiteral("CREATE TABLE ZevRegistry (RegKey %1 PRIMARY KEY)").arg(dialect().columnType(ColType::Text)));
    error = PutRegistry(QStringLiteral("PosCstJumsu"), 1000);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(MainConn.transDepth(), 0);
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT COUNT(*) FROM ZevRegistry")).getInt(0), 0);

    // A closed connection.
    MainConn.close();
    // The closed connection is reported as an error text as well, so callers need to check only
    // the returned string.
    EXPECT_FALSE(PutRegistry(QStringLiteral("PosCstJumsu"), 1000).isEmpty());
}

// A sale's snapshot: each registry table read once per connection, answering as the key reads do.
TEST_P(DbSettings, SnapshotAnswersAsTheRowsDoFromOneReadPerTable)
{
    CreateTables();
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("PosJulRound"), 42, QStringLiteral("  A  "),
                QStringLiteral(" 긴 텍스트 "));
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("NullInt"), SqlValue());
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("PosBnsGum"), 12);
    AddRegistry(PosConn, QStringLiteral("ZevRegistryTs"), QStringLiteral("PosJulRound"), 7);
    // Each entry turns its answer into text so that the results can be compared as one list. The
    // entries cover two spellings of a key, a NULL, a missing key, a trailing blank and the copy
    // on PosConn.
    const std::vector<std::pair<const char*, std::function<QString()>>> getters = {
        {"int", [] { return QString::number(GetRegInt(QStringLiteral("PosJulRound"))); }},
        {"int, other case", [] { return QString::number(GetRegInt(QStringLiteral("posJULround"))); }},
        {"money", [] { return GetRegIntCur(QStringLiteral("PosBnsGum")).toString(); }},
        {"char", [] { return GetRegChar(QStringLiteral("PosJulRound")); }},
        {"text", [] { return GetRegText(QStringLiteral("PosJulRound")); }},
        {"null", [] { return QString::number(GetRegInt(QStringLiteral("NullInt"))) + GetRegChar(QStringLiteral("NullInt")); }},
        {"missing", [] { return QString::number(GetRegInt(QStringLiteral("NoSuchKey"))) + GetRegText(QStringLiteral("NoSuchKey")); }},
        {"blank after the key", [] { return QString::number(GetRegInt(QStringLiteral("PosJulRound "))); }},
        {"local copy", [] { return QString::number(GetRegTsInt(QStringLiteral("PosJulRound"))); }},
    };
    // The expected answers are collected by key reads before the snapshot exists. The snapshot is
    // thus held to whatever the engine itself answers, for instance for the key with a trailing
    // blank.
    QStringList byKey;
    for (const auto& [name, get] : getters)
        byKey << get();

    // The version stands for the answers: kept as long as they cannot change, new when they can.
    const QString reg = QStringLiteral("ZevRegistry");
    const auto version = [&] { return RegistrySnapshotVersion(MainConn, reg); };
    EXPECT_EQ(version(), 0u) << "no snapshot";
    int statements = 0;
    SetStatementHook([&](const QString&) { ++statements; });
    KeepRegistrySnapshot();
    EXPECT_EQ(version(), 0u) << "nothing read yet";
    // The first round loads both tables and the second must be answered from memory, so the
    // running count is 2 after either round.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < getters.size(); ++i)
            EXPECT_EQ(getters[i].second(), byKey[qsizetype(i)]) << getters[i].first;
        // One read of ZevRegistry on MainConn and one of ZevRegistryTs on PosConn, the first round only.
        EXPECT_EQ(statements, 2) << round;
    }
    const quint64 first = version();
    EXPECT_NE(first, 0u);
    // Versions belong to a connection: PosConn gives 0 unless it shares with MainConn.
    EXPECT_EQ(RegistrySnapshotVersion(PosConn, reg), MainConn.sharesWith(PosConn) ? first : 0u) << "read on MainConn only";

    // A change made elsewhere counts once the snapshot is dropped (the next sale).
    Connection other;
    // A link of its own stands for another terminal. Its updates run straight through QSqlQuery,
    // not through Connection::execute, so the snapshot cannot notice them.
    other.open(connText(), ShareMode::Separate);
    QSqlQuery(other.database()).exec(QStringLiteral("UPDATE ZevRegistry SET RegInt = 43 WHERE RegKey = 'PosJulRound'"));
    EXPECT_EQ(GetRegInt(QStringLiteral("PosJulRound")), 42);
    EXPECT_EQ(version(), first);
    // One made through this program counts at once; so does a reopened connection.
    statements = 0;
    // Writing one key discards the whole table's copy, not just that key. This is why PosJulRound
    // also turns from 42 to 43 below.
    EXPECT_EQ(PutRegistry(QStringLiteral("PosBnsGum"), 5), QString());
    EXPECT_EQ(version(), 0u) << "written: to be read again";
    EXPECT_EQ(GetRegInt(QStringLiteral("PosBnsGum")), 5);
    EXPECT_EQ(GetRegInt(QStringLiteral("PosJulRound")), 43);
    const quint64 second = version();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    QSqlQuery(other.database()).exec(QStringLiteral("UPDATE ZevRegistry SET RegInt = 44 WHERE RegKey = 'PosJulRound'"));
    EXPECT_EQ(GetRegInt(QStringLiteral("PosJulRound")), 43);
    // The text leads to the same database, but a copy read over the old link no longer counts, so
    // the 44 written meanwhile appears.
    MainConn.open(connText(), ShareMode::Separate);
    EXPECT_EQ(version(), 0u) << "a new link: to be read again";
    EXPECT_EQ(GetRegInt(QStringLiteral("PosJulRound")), 44);
    EXPECT_NE(version(), 0u);
    // A version is not used again after a reload, so anything derived from the old rows can be
    // recognised as stale by comparing numbers.
    EXPECT_NE(version(), second);
    DropRegistrySnapshot();
    EXPECT_FALSE(RegistrySnapshotKept());
    EXPECT_EQ(version(), 0u);
    QSqlQuery(other.database()).exec(QStringLiteral("UPDATE ZevRegistry SET RegInt = 45 WHERE RegKey = 'PosJulRound'"));
    EXPECT_EQ(GetRegInt(QStringLiteral("PosJulRound")), 45);
}

// Keys that a routine reads afresh at every call, read together: each answers as its own key
// read does, in one statement, and a change made elsewhere counts even while a sale keeps its
// snapshot of the registry.
TEST_P(DbSettings, KeysReadTogetherAnswerAsTheKeyReadsAndAfresh)
{
    CreateTables();
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("PosJulRound"), 42, QStringLiteral("  A  "));
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("Negative"), -7, QStringLiteral("x"));
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("NullInt"), SqlValue());
    // Two spellings lead to the same row, and other keys have a NULL, no row or a trailing blank.
    // Each must be answered under the key as it was asked for.
    const QStringList keys = {QStringLiteral("PosJulRound"), QStringLiteral("posJULround"), QStringLiteral("Negative"),
                              QStringLiteral("NullInt"), QStringLiteral("NoSuchKey"), QStringLiteral("PosJulRound ")};
    // Joins the three kinds of answer for a key into one text, so a single comparison covers
    // number, money and char.
    const auto each = [](const QString& key, int32_t i, Currency money, const QString& ch) {
        return QStringLiteral("%1: %2|%3|%4").arg(key).arg(i).arg(money.toString(), ch);
    };
    QStringList byKey;
    for (const QString& k : keys)
        byKey << each(k, GetRegInt(k), GetRegIntCur(k), GetRegChar(k));

    int statements = 0;
    // Set after the key reads above, so that only the statement made by the RegistryKeys
    // constructor is counted.
    SetStatementHook([&](const QString&) { ++statements; });
    const RegistryKeys together(keys);
    EXPECT_EQ(statements, 1);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString& k = keys[i];
        EXPECT_EQ(each(k, together.regInt(k), together.regIntCur(k), together.regChar(k)), byKey[i]);
    }
    // A key that was not in the list gives 0, the same as a missing row.
    EXPECT_EQ(together.regInt(QStringLiteral("NotAsked")), 0);

    // A sale keeps its snapshot; the back office changes a key meanwhile.
    KeepRegistrySnapshot();
    // This read fills the snapshot with 42. Without it the table would first be loaded after the
    // update below, and the two ways of reading could not be told apart.
    EXPECT_EQ(GetRegInt(QStringLiteral("PosJulRound")), 42);
    Connection other;
    other.open(connText(), ShareMode::Separate);
    QSqlQuery(other.database()).exec(QStringLiteral("UPDATE ZevRegistry SET RegInt = 43 WHERE RegKey = 'PosJulRound'"));
    EXPECT_EQ(GetRegInt(QStringLiteral("PosJulRound")), 42);
    // The getter just gave 42 from the snapshot; RegistryKeys goes to the table and finds 43.
    EXPECT_EQ(RegistryKeys({QStringLiteral("PosJulRound")}).regInt(QStringLiteral("PosJulRound")), 43);

    // Without the table every key gives nothing, and a transaction around the read goes on.
    SetStatementHook({});
    MainConn.execute(QStringLiteral("DROP TABLE ZevRegistry"));
    MainConn.beginTrans();
    const RegistryKeys none(keys);
    EXPECT_EQ(none.regInt(QStringLiteral("PosJulRound")), 0);
    EXPECT_EQ(none.regChar(QStringLiteral("PosJulRound")), QString());
    // The statement matters, not the rows: on PostgreSQL it would throw if the failed read had
    // spoiled the transaction.
    EXPECT_NO_THROW(MainConn.execute(QStringLiteral("DELETE FROM ZevEnvironment")));
    // Undoes the delete and closes the transaction before the fixture is taken down.
    MainConn.rollbackTrans();
}

TEST_P(DbSettings, SnapshotWithoutTheTableReadsKeyByKey)
{
    KeepRegistrySnapshot();
    EXPECT_EQ(GetRegInt(QStringLiteral("PosCardCnt")), 0);
    EXPECT_EQ(GetRegChar(QStringLiteral("SupTrsName")), QString());
    // Version 0 tells callers that there is no loaded copy that their derived values could rest
    // on.
    EXPECT_EQ(RegistrySnapshotVersion(MainConn, QStringLiteral("ZevRegistry")), 0u) << "the table could not be read whole";
    CreateTables();
    AddRegistry(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("PosCardCnt"), 3);
    // The snapshot is still being kept, yet the new row counts: the earlier failure was not
    // remembered as an empty table.
    EXPECT_EQ(GetRegInt(QStringLiteral("PosCardCnt")), 3);
}

// TEST_P bodies run only for a suite that is instantiated with parameters, so the name here must
// be the fixture's.
ZEVPOS_DB_TEST(DbSettings);

} // namespace
