// The opening float on both engines (the float row replaced, one log row per save numbered per
// work date and terminal, a failed step rolling everything back), the float log of a month, and
// the drawer count: reading a count box, the totals and the stored counts.
#include "support/isolated_dirs.h"
#include "support/store_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "slips/float_entry.h"
#include "slips/float_records.h"

namespace {

// Checks the opening float, its log and the drawer count by comparing what the calls leave behind
// with fixed figures. The database tests share one path: a fixture fills tables with log rows,
// PrepareFloatRecords takes in the totals on display, SaveInitGum writes, and plain queries read
// the tables back. The prepare step comes before each save, because the new balance is worked out
// from the float and balance it was handed. The CoinCount tests need no database: they cover text
// to count, counts to totals, and counts through the settings store.
const Currency kMe = Currency::fromInt(7);
Currency M(int64_t v) { return Currency::fromInt(v); }

class FloatEntryTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be tested here
        // before tables are created.
        if (IsSkipped())
            return;
        createTables({"InitGum", "InitGumLog", "PsnCode"});
        LoginUser.LogPsnKey = kMe;
        PosSettings.giSetPosNo = 1;
    }
    void logRow(const char* date, int seq, int posNo, Currency psn, int guBun, const char* wrtDate)
    {
        // The amount follows the sequence number, so a row can be recognised by its float:
        // sequence 2 carries 2,000.
        insert(QStringLiteral("InitGumLog"),
               {{"IntDate", QString::fromLatin1(date)}, {"IntSeqNo", seq}, {"IntPosNo", posNo}, {"IntPsnKey", psn},
                {"IntInitGum", 1000 * seq}, {"IntGuBun", guBun}, {"IntGuBun1", 1},
                {"IntWrtDate", QString::fromLatin1(wrtDate)}, {"IntWrtTime", QStringLiteral("101500")}});
    }
    // The closing as F1 saw it: float 10,000, balance 60,000.
    void pressF1()
    {
        // The figures agree with each other: float 10,000 plus takings 50,000 gives 60,000, and
        // the takings are 30,000 money and 20,000 card.
        TerminateTotals shown;
        shown.txtInitGum = M(10000);
        shown.txtNowMoney = M(60000);
        shown.txtPctHab = M(50000);
        shown.txtPctMoney = M(30000);
        shown.txtPctCard = M(20000);
        // Five past midnight on the 16th, while the work date is still the 15th, so a mix-up of
        // the two dates shows in the stored rows.
        PrepareFloatRecords(shown, QDateTime(QDate(2021, 7, 16), QTime(0, 5, 9)));
    }
};

TEST_P(FloatEntryTest, TwoChangesGiveOneFloatRowAndTwoLogRows)
{
    // Numbering is shared by all cashiers of a terminal and day: after this 4, cashier 7 gets 5
    // and 6.
    logRow("20210715", 4, 1, Currency::fromInt(99), 1, "20210715");   // another cashier, same day and terminal
    pressF1();
    ASSERT_FALSE(SaveInitGum(M(25000)).has_value());
    pressF1();
    ASSERT_FALSE(SaveInitGum(M(-5000)).has_value());

    Recordset f = conn().query(QStringLiteral("SELECT IntInitGum, IntNGum, IntBGum, IntDate, IntTime FROM InitGum"));
    ASSERT_EQ(f.recordCount(), 1);
    EXPECT_EQ(f.getMoney(0), M(-5000));
    // The old float is taken out of the balance and the new one put in. The second save also
    // starts from the 10,000 that pressF1 hands over, not from the 25,000 saved before.
    EXPECT_EQ(f.getMoney(1), M(60000 - 10000 - 5000));
    EXPECT_EQ(f.getMoney(2), M(60000));
    EXPECT_EQ(f.getText(3), QStringLiteral("20210715"));   // the work date, not the clock's
    EXPECT_EQ(f.getText(4), QStringLiteral("000509"));

    Recordset l = conn().query(QStringLiteral(
        "SELECT IntSeqNo, IntInitGum, IntNGum, IntBGum, IntMoney, IntCard, IntWrtDate, IntGuBun, IntGuBun1 "
        "FROM InitGumLog WHERE IntPsnKey=7 ORDER BY IntSeqNo"));
    ASSERT_EQ(l.recordCount(), 2);
    EXPECT_EQ(l.getInt(0), 5);
    EXPECT_EQ(l.getMoney(1), M(25000));
    // 60,000 - 10,000 + 25,000; the balance before the change stays beside it as 60,000.
    EXPECT_EQ(l.getMoney(2), M(75000));
    EXPECT_EQ(l.getMoney(3), M(60000));
    EXPECT_EQ(l.getMoney(4), M(30000));
    EXPECT_EQ(l.getMoney(5), M(20000));
    EXPECT_EQ(l.getText(6), QStringLiteral("20210716"));
    EXPECT_EQ(l.getInt(7), 0);
    EXPECT_EQ(l.getInt(8), 1);
    l.moveNext();
    EXPECT_EQ(l.getInt(0), 6);
    EXPECT_EQ(l.getMoney(2), M(45000));
}

TEST_P(FloatEntryTest, AFailedStepKeepsTheOldFloatAndLog)
{
    pressF1();
    ASSERT_FALSE(SaveInitGum(M(25000)).has_value());
    // Each statement of the save failed in turn.
    for (const char* needle : {"Delete From InitGum", "Insert Into InitGum(", "max(IntSeqNo)", "Insert Into InitGumLog"}) {
        // The error is thrown from inside the save at the matching statement. The bracket in the
        // second needle keeps it from matching the log insert.
        SetStatementHook([needle](const QString& sql) {
            if (sql.contains(QLatin1String(needle), Qt::CaseInsensitive))
                throw PosError(-7, QStringLiteral("no room"));
        });
        pressF1();
        const std::optional<PosError> e = SaveInitGum(M(40000));
        SetStatementHook({});
        ASSERT_TRUE(e.has_value()) << needle;
        EXPECT_EQ(e->number(), -7);
        // The 25,000 row has to be back even when the failure comes after the delete, and the log
        // may not have grown.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM InitGum WHERE IntInitGum=25000")), 1) << needle;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM InitGumLog")), 1) << needle;
    }
}

TEST_P(FloatEntryTest, LogOfOneMonthByWorkDateWithEmptyNamesForUnknownPersons)
{
    insert(QStringLiteral("PsnCode"), {{"PcdKey", kMe}, {"PcdName", QStringLiteral("김계산")}});
    logRow("20210701", 1, 1, kMe, 0, "20210701");
    logRow("20210731", 2, 2, kMe, 1, "20210801");   // written in August, dated July
    logRow("20210630", 1, 1, kMe, 0, "20210630");   // June
    logRow("20210801", 1, 1, kMe, 0, "20210801");   // August
    logRow("20210715", 3, 1, Currency::fromInt(8), 0, "20210715");
    // The month is matched on the work date and the person on the key; the terminal does not
    // narrow it, as rows of terminals 1 and 2 both come back.
    std::vector<FloatLogLine> lines = QueryFloatLog(QStringLiteral("202107"), kMe);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, QStringLiteral("김계산"));
    EXPECT_EQ(lines[0].kindText(), QStringLiteral("수 정"));
    EXPECT_EQ(lines[1].wrtDate, QStringLiteral("20210801"));
    EXPECT_EQ(lines[1].kindText(), QStringLiteral("삭 제"));
    EXPECT_EQ(lines[1].initGum, M(2000));

    lines = QueryFloatLog(QStringLiteral("202107"), Currency::fromInt(8));
    ASSERT_EQ(lines.size(), 1u);
    // Person 8 has no PsnCode row, yet the log line is still listed.
    EXPECT_EQ(lines[0].name, QString());
    EXPECT_TRUE(QueryFloatLog(QStringLiteral("202102"), kMe).empty());
}

ZEVPOS_DB_TEST(FloatEntryTest);

TEST(CoinCount, BoxTextReadAsALeadingNumberWithinNineDigits)
{
    // Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4), an exponent is read as part of
    // the number, and anything too large is held at nine digits with its sign.
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},       {"3", 3},          {"12abc", 12},         {"abc", 0},       {",5", 0},
        {"2.5", 2},    {"3.5", 4},        {"-4", -4},            {" 7 ", 7},       {"999999999", 999999999},
        {"1E20", 999999999}, {"99999999999999999999", 999999999}, {"-1E20", -999999999},
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(CoinCountFromText(QString::fromLatin1(text)), count) << text;
    EXPECT_EQ(CoinCountText(0), QString());
    // No thousands separator: read back from a box, "1,234" would count as 1.
    EXPECT_EQ(CoinCountText(1234), QStringLiteral("1234"));
}

TEST(CoinCount, TypedCountIsTheLeadingNumberNeverDigitsJoinedAcrossALetter)
{
    // Unlike the reader above, an exponent is not followed ("1e3" gives 1) and a count out of
    // range gives no value instead of the limit. The limit is on the rounded value, not the
    // length: thirteen characters of zeros and a 1 give 1, while 999999999.5 rounds up to ten
    // digits and is refused.
    const std::pair<const char16_t*, std::optional<int32_t>> cases[] = {
        {u"", 0},           {u"3", 3},        {u"12ab", 12},     {u"abc", 0},        {u",5", 0},
        {u"1,234", 1},      {u"2.5", 2},      {u"3.5", 4},       {u"2.51", 3},       {u"2.49", 2},
        {u"-2.5", -2},      {u"-3.5", -4},    {u"-", 0},         {u" 7 ", 7},        {u"1e3", 1},
        {u"1 2", 1},        {u"0x10", 0},     {u"&H10", 0},      {u"１２", 12},       {u"0000000000001", 1},
        {u"999999999", 999999999},            {u"999999999.5", std::nullopt},        {u"1234567890", std::nullopt},
        {u"-999999999", -999999999},          {u"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(ReadCoinCountBox(QString::fromUtf16(text)), count) << QString::fromUtf16(text).toStdString();
}

TEST(CoinCount, TotalsByGroup)
{
    std::array<int32_t, kCoinKinds> ones;
    ones.fill(1);
    const CoinTotals t = CalcCoinTotals(ones);
    EXPECT_EQ(t.total1, M(160000));
    EXPECT_EQ(t.total2, M(6660));
    EXPECT_EQ(t.total, M(166660));
    std::array<int32_t, kCoinKinds> most;
    most.fill(999999999);
    // The product is about 166.66 trillion, so the expected value must be multiplied in 64 bits;
    // plain int would overflow.
    EXPECT_EQ(CalcCoinTotals(most).total, Currency::fromInt(int64_t(999999999) * 166660));
}

TEST(CoinCount, CountsKeptInTheSettingsStore)
{
    IsolatedDirs dirs;
    // With nothing stored, every count loads as zero.
    std::array<int32_t, kCoinKinds> none{};
    EXPECT_EQ(LoadCoinCounts(), none);
    SaveCoinCounts({QStringLiteral("3"), QString(), QStringLiteral("12"), QString(), QString(), QString(), QString(),
                    QString(), QStringLiteral("7")});
    EXPECT_EQ(GetSetting(QStringLiteral("giSetCoin10000")), QStringLiteral("12"));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetCoin50000")), QString());
    // An empty box is stored as empty text and loads as 0; position 2 is the 10,000 note and
    // position 8 the 10 coin.
    EXPECT_EQ(LoadCoinCounts(), (std::array<int32_t, kCoinKinds>{3, 0, 12, 0, 0, 0, 0, 0, 7}));
    // A count edited past 32 bits in the file reads as the nine-digit limit.
    SaveSetting(QStringLiteral("giSetCoin10"), QStringLiteral("123456789012"));
    EXPECT_EQ(LoadCoinCounts()[8], 999999999);
}

} // namespace
