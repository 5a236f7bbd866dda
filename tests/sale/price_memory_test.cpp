// The price remembered per trading account, and when a changed price is remembered.
#include "support/store_fixture.h"

#include "core/session.h"
#include "db/connection.h"
#include "sale/price_memory.h"
#include "support/failure_box.h"
#include "support/test_values.h"

namespace {

// Checks the rule that decides whether a changed price is remembered for the account, and then the
// write to TrsPris. Both read globals: RemembersAccountPrice looks at PosOnLineMode and SaleTrs
// besides the level it is given, and WriteTrsPris takes the account from SaleTrs, so these have to
// be set before a call. The write looks for an existing row first, then inserts one with date and
// time or changes the price of the one it found. A failure ends in a message box and leaves no
// transaction open.
TEST(AccountPriceMemory, RememberedOnlyOnlineForAnAccountAtTheAccountLevel)
{
    struct Case {
        const char* what;
        int16_t online;
        long long key, no;
        int level;
        bool remembers;
    };
    // The first row meets all the conditions; the others depart from it in one respect, so a wrong
    // result points at the condition that is missing.
    const Case cases[] = {
        {"an account at level 7", 1, 12, 3001, kLevelAccount, true},
        {"walk-in account", 1, 1, kWalkInAccountNo, kLevelAccount, false},
        {"no account key", 1, 0, 3001, kLevelAccount, false},
        {"account number 0", 1, 12, 0, kLevelAccount, false},
        {"offline", 2, 12, 3001, kLevelAccount, false},
        {"standard level", 1, 12, 3001, kLevelStandard, false},
        {"special level C", 1, 12, 3001, kLevelSpecialC, false},
    };
    for (const Case& c : cases) {
        PosOnLineMode = c.online;
        SaleTrs = {C(c.key), C(c.no), QStringLiteral("거래처")};
        EXPECT_EQ(RemembersAccountPrice(c.level), c.remembers) << c.what;
    }
}

// A store with one empty price table, a fixed account and a fixed clock.
class PriceMemoryTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"TrsPris"});
        // The key 12 is also written into the query of stored() and the count below, so they have
        // to change together.
        SaleTrs = {C(12), C(3001), QStringLiteral("거래처")};
        // Stamps are written with leading zeros: 09:05:07 becomes "090507".
        services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(9, 5, 7)));
    }
    struct Row {
        Currency price;
        QString date, time;
        int rows = 0;
    };
    // Returns the first matching row along with the number of rows, so a second insert for the
    // same goods would show as 2. A result with 0 rows means nothing is stored.
    Row stored(long long goods)
    {
        const Recordset rs = conn().query(
            QStringLiteral("SELECT TpsMech1, TpsWrtdate, TpsWrttime FROM TrsPris WHERE TpsTrsKey=12 AND TpsGdsKey=?"),
            {goods});
        if (rs.recordCount() == 0)
            return {};
        // The texts are trimmed because a fixed-width column can hand back padding.
        return {rs.getMoney(0), rs.getText(1).trimmed(), rs.getText(2).trimmed(), rs.recordCount()};
    }
};

TEST_P(PriceMemoryTest, InsertStampsAndUpdateKeepsThem)
{
    // A price with a fraction, which has to come back unrounded.
    WriteTrsPris(C(101), *Currency::fromDecimalText(u"1234.5"));
    Row r = stored(101);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.price.toString(), u"1234.5");
    EXPECT_EQ(r.date, u"20210715") << "the computer's date, not the work date";
    EXPECT_EQ(r.time, u"090507");

    // The work date and the clock are set apart, 1 July against 16 July, so the stamp of goods 102
    // tells which one was used. Goods 101 keeps 15 July because its second write is an update.
    WorkDate = {2021, 7, 1};
    services.clock.set(QDateTime(QDate(2021, 7, 16), QTime(18, 0, 0)));
    WriteTrsPris(C(101), C(1500));
    WriteTrsPris(C(102), C(700));
    r = stored(101);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.price, C(1500));
    EXPECT_EQ(r.date, u"20210715");
    EXPECT_EQ(r.time, u"090507");
    r = stored(102);
    EXPECT_EQ(r.price, C(700));
    EXPECT_EQ(r.date, u"20210716");
    EXPECT_EQ(r.time, u"180000");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TrsPris WHERE TpsTrsKey=12")), 2);
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_EQ(MainConn.transDepth(), 0);
}

TEST_P(PriceMemoryTest, AFailedWriteRollsBackAndIsShown)
{
    // The insert fails inside the transaction.
    SetStatementHook([](const QString& sql) {
        // Lets the lookup through and fails the insert, so the error strikes while the transaction
        // is open.
        if (sql.contains(QStringLiteral("INSERT INTO TrsPris")))
            throw PosError(1205, QStringLiteral("잠금 대기 시간 초과"));
    });
    WriteTrsPris(C(101), C(1500));
    SetStatementHook({});
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    // The numbered frame with Korean words and a reference; the engine's words in the log under it.
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(
        QStringLiteral("거래처 단가를 저장하지 못했습니다.\r\n오류번호:1205\r\n오류내용:이전 단가는 그대로입니다.")))
        << services.msg.boxes[0].text.toStdString();
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("[1205]잠금 대기 시간 초과"));
    EXPECT_EQ(services.msg.boxes[0].style, int(platform::vbOKOnly));
    // Depth 0 shows that the transaction was ended, and the missing row below that nothing was
    // committed.
    EXPECT_EQ(MainConn.transDepth(), 0);
    EXPECT_EQ(stored(101).rows, 0);

    // The first query fails: no transaction was opened, the message is the same kind.
    conn().execute(QStringLiteral("DROP TABLE TrsPris"));
    WriteTrsPris(C(101), C(1500));
    ASSERT_EQ(services.msg.boxes.size(), 2u);
    EXPECT_TRUE(services.msg.boxes[1].text.startsWith(QStringLiteral("거래처 단가를 저장하지 못했습니다.\r\n오류번호:")));
    // The box speaks to the user, so the function's name must not appear in it.
    EXPECT_FALSE(services.msg.boxes[1].text.contains(QStringLiteral("WriteTrsPris")));
    EXPECT_EQ(MainConn.transDepth(), 0);
}

ZEVPOS_DB_TEST(PriceMemoryTest);

} // namespace
