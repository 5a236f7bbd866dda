// The cashier's closing totals on both engines: which slips count (open, this cashier, the three
// month slots that exist), the four queries and the derived balances, the goods grid's rows, the
// float with every cash drop, and a failing statement reaching the caller.
#include "support/store_fixture.h"

#include "core/session.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "core/settings.h"
#include "slips/closing_totals.h"

#include <QRegularExpression>

namespace {

// The cashier key that the Slip, drop and floatRow defaults fall back on, so a test names a
// cashier only where the row belongs to somebody else.
const Currency kMe = Currency::fromInt(7);
const Currency kOther = Currency::fromInt(8);

Currency M(int64_t v) { return Currency::fromInt(v); }

// A PanChitT header row built with designated initialisers, so a test spells out just the fields
// that matter. Left alone, it is an open slip of kMe with zero amounts. sss3 = 1 closes it, sss2 =
// 9 makes it a collection, and dc is stored in PctSss4.
struct Slip {
    const char* month;   // yymm of the tables
    int chtNo;
    Currency psn = kMe;
    int sss2 = 0, sss3 = 0;
    int hab = 0, money = 0, rgum = 0, card = 0, oiSang = 0, cSobi = 0, gum = 0, buga = 0, ntx = 0, dc = 0;
};

// A PanGodsT row. month and chtNo must repeat those of a Slip, because the slip decides whose line
// it is and whether it is still open; seq tells the lines of one slip apart.
struct Line {
    const char* month;
    int chtNo, seq, gdsKey;
    int su, gum;
};

// Fills a store for the fixture's work date in July 2021. Month tables exist for 2105 to 2107 and
// not for 2108, so one set of data covers a month before the slots, two usable slots and a slot
// without tables.
class ClosingTotalsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip raised in the base SetUp only returns from that function. Without this check the
        // code below would go on to create tables on a connection that was never set up.
        if (IsSkipped())
            return;
        createTables({"GdsCode", "InitGum", "InitGumLog"});
        for (const char* m : {"2105", "2106", "2107"})
            monthTables(m);
        LoginUser.LogPsnKey = kMe;
        PosSettings.giSetPosNo = 1;
        // The three items differ in what the grid cells need: 101 has a barcode and a GcdKyg text,
        // 102 has neither, and 900 has no barcode but carries GcdSel1 = 9, which makes it a
        // coupon.
        insert(QStringLiteral("GdsCode"), {{"GcdKey", 101}, {"GcdNo", QStringLiteral("101")},
                                           {"GcdBarCode", QStringLiteral("8801")}, {"GcdName", QStringLiteral("사과")},
                                           {"GcdKyg", QStringLiteral("1kg")}});
        insert(QStringLiteral("GdsCode"), {{"GcdKey", 102}, {"GcdNo", QStringLiteral("102")},
                                           {"GcdName", QStringLiteral("배")}});
        insert(QStringLiteral("GdsCode"), {{"GcdKey", 900}, {"GcdNo", QStringLiteral("900")},
                                           {"GcdName", QStringLiteral("쿠폰")}, {"GcdSel1", 9}});
    }
    // Creates the three tables of one month from their catalogue definitions, adding the yymm to
    // the base name: "2107" gives PanChitT2107, PanListT2107 and PanGodsT2107.
    void monthTables(const char* m)
    {
        const QString s = QString::fromLatin1(m);
        for (const char* base : {"PanChitT", "PanListT", "PanGodsT"})
            CreateCatalogueTable(conn(), QString::fromLatin1(base), QString::fromLatin1(base) + s);
    }
    // Gives the 10th of the month, "2107" becoming "20210710". Slip, tender row and goods lines
    // all take their date from here, so rows with the same month and number belong together.
    QString date(const char* month) const { return QStringLiteral("20") + QString::fromLatin1(month) + QStringLiteral("10"); }
    // Stores a slip and, unless withList is false, its PanListT row. The four trailing amounts
    // exist only in that second row, so they are lost when withList is false.
    void slip(const Slip& s, bool withList = true, int ja = 0, int ta = 0, int g05 = 0, int g06 = 0)
    {
        const QString m = QString::fromLatin1(s.month);
        insert(QStringLiteral("PanChitT") + m,
               {{"PctDate", date(s.month)}, {"PctChtNo", s.chtNo}, {"PctPsnKey", s.psn}, {"PctSss2", s.sss2},
                {"PctSss3", s.sss3}, {"PctHab", s.hab}, {"PctMoney", s.money}, {"PctRGum", s.rgum}, {"PctCard", s.card},
                {"PctOiSang", s.oiSang}, {"PctCSobi", s.cSobi}, {"PctGum", s.gum}, {"PctBuga", s.buga},
                {"PctNtx", s.ntx}, {"PctSss4", s.dc}},
               "PanChitT");
        if (withList)
            insert(QStringLiteral("PanListT") + m,
                   {{"PclDate", date(s.month)}, {"PclChtNo", s.chtNo}, {"PclJaSangPum", ja}, {"PclTaSangPum", ta},
                    {"PclGum05", g05}, {"PclGum06", g06}},
                   "PanListT");
    }
    // Adds a goods line and does not check that its slip exists; a test inserts the slip itself.
    void line(const Line& l)
    {
        insert(QStringLiteral("PanGodsT") + QString::fromLatin1(l.month),
               {{"PcgDate", date(l.month)}, {"PcgChtNo", l.chtNo}, {"PcgSeqNo", l.seq}, {"PcgGdsKey", l.gdsKey},
                {"PcgSu", l.su}, {"PcgGum", l.gum}},
               "PanGodsT");
    }
    // Writes a cash drop dated 20210715. The default guBun1 = 2 is the kind that the totals count;
    // 1 and 3 are left out of them. wrtTime is hhmmss text.
    void drop(int seq, const char* wrtTime, int amount, int posNo = 1, int guBun1 = 2, Currency psn = kMe)
    {
        insert(QStringLiteral("InitGumLog"),
               {{"IntYear", 2021}, {"IntMon", 7}, {"IntDay", 15}, {"IntDate", QStringLiteral("20210715")},
                {"IntSeqNo", seq}, {"IntPosNo", posNo}, {"IntPsnKey", psn}, {"IntMidGum", amount},
                {"IntWrtDate", QStringLiteral("20210715")}, {"IntWrtTime", QString::fromLatin1(wrtTime)},
                {"IntGuBun", 0}, {"IntGuBun1", guBun1}});
    }
    // Writes the opening float of one terminal and cashier. Unlike drops, floats are picked by
    // terminal, so posNo decides whether the row is seen.
    void floatRow(int amount, int posNo = 1, Currency psn = kMe)
    {
        insert(QStringLiteral("InitGum"), {{"IntPosNo", posNo}, {"IntPsnKey", psn}, {"IntDate", QStringLiteral("20210715")},
                                           {"IntTime", QStringLiteral("090000")}, {"IntInitGum", amount}});
    }
};

// ClosingMonthsFor works from the date alone, which is why this needs no store and why existing()
// stays empty; LoadClosingMonths is the call that finds out which tables are there.
TEST(ClosingMonths, SlotsFollowTheWorkDateAcrossYears)
{
    struct Case {
        WorkDateRec date;
        const char *prev, *cur, *next, *text;
    };
    // The cases cover both year ends, the last day of a month, and the turn of the century, where
    // January 2000 gives 9912, 0001, 0002. A yymm therefore keeps its leading zeros, and its text
    // order is not always date order.
    const Case cases[] = {
        {{2021, 7, 15}, "2106", "2107", "2108", "20210715"},
        {{2022, 1, 3}, "2112", "2201", "2202", "20220103"},
        {{2021, 12, 31}, "2111", "2112", "2201", "20211231"},
        {{2000, 1, 1}, "9912", "0001", "0002", "20000101"},
        {{2009, 12, 9}, "0911", "0912", "1001", "20091209"},
    };
    for (const Case& c : cases) {
        const ClosingMonthsRec m = ClosingMonthsFor(c.date);
        EXPECT_EQ(m.PrevYymm, QLatin1String(c.prev)) << c.text;
        EXPECT_EQ(m.CurYymm, QLatin1String(c.cur)) << c.text;
        EXPECT_EQ(m.NextYymm, QLatin1String(c.next)) << c.text;
        EXPECT_TRUE(m.existing().isEmpty());
        EXPECT_EQ(WorkDateText(c.date), QLatin1String(c.text));
    }
}

// The float, drop and collection boxes are filled before ApplySlipSums, since the balances it
// derives read them as well as the slip sums.
TEST(ClosingTotalsFormulas, DerivedBalancesFromTheBoxes)
{
    TerminateTotals t;
    t.txtInitGum = M(100000);
    t.txtMidGum = M(30000);
    t.txtOiReturn = M(5000);
    t.txtOiMoney = M(3000);
    t.txtOiCard = M(2000);
    SlipSums s;
    s.PctHab = M(50000);
    s.PctMoney = M(41000);
    s.PctRGum = M(45000);   // cash figure 41000 + 50000 - 45000 = 46000
    s.PctCard = M(4000);
    s.PctOiSang = M(1000);
    s.PctCSobi = M(500);
    s.PclJaSangPum = M(700);
    s.PclTaSangPum = M(300);
    s.PclGum06 = M(60);
    s.PctSss4 = M(90);
    ApplySlipSums(t, s);
    EXPECT_EQ(t.txtPctMoney, M(46000));
    // Cash by the books: float, sales and collections, less drops, credit sales and PctCSobi, here
    // 123500. It starts from PctHab, not from the cash figure.
    EXPECT_EQ(t.txtNowMoney, M(100000 + 50000 + 5000 - 30000 - 1000 - 500));
    // Built from the cash figure 46000 and the cash part of collections, plus PclGum06, less both
    // PclJaSangPum and PclTaSangPum and the drops: 118060.
    EXPECT_EQ(t.txtRealMoney, M(100000 + 46000 + 3000 + 60 - 700 - 300 - 30000));
    EXPECT_EQ(t.txtRealCard, M(6000));
    // This is PclJaSangPum + PclTaSangPum, 700 + 300. That it equals PctOiSang here is chance; the
    // store test below has 1500 against a credit sum of 2000.
    EXPECT_EQ(t.txtRealSang, M(1000));
    EXPECT_EQ(t.txtDcGum, M(90));
}

TEST_P(ClosingTotalsTest, OpenSlipsOfThisCashierInTheSlotsThatExist)
{
    // Slots 2106, 2107, 2108 (2108 has no tables); 2105 is outside them.
    slip({.month = "2106", .chtNo = 1, .hab = 10000, .money = 12000, .rgum = 12000, .gum = 9091, .buga = 909}, true, 1000, 500, 70, 30);
    slip({.month = "2107", .chtNo = 1, .hab = 20000, .money = 0, .rgum = 0, .card = 20000, .gum = 18182, .buga = 1818, .dc = 300});
    // Has no PanListT row, yet its amounts must still count, so the slip sums may not depend on a
    // matching tender row.
    slip({.month = "2107", .chtNo = 2, .hab = 5000, .money = 5000, .rgum = 5000, .oiSang = 2000, .cSobi = 1000, .ntx = 5000}, false);
    slip({.month = "2107", .chtNo = 3, .hab = -3000, .money = -3000, .rgum = -3000});
    slip({.month = "2107", .chtNo = 4, .sss3 = 1, .hab = 99999});                       // closed
    slip({.month = "2107", .chtNo = 5, .psn = kOther, .hab = 77777});                   // another cashier
    slip({.month = "2105", .chtNo = 1, .hab = 55555});                                  // outside the slots
    slip({.month = "2107", .chtNo = 6, .sss2 = 9, .money = 4000, .rgum = 6000, .card = 2000});   // collection
    slip({.month = "2106", .chtNo = 2, .sss2 = 9, .sss3 = 1, .rgum = 8888});                     // closed collection
    drop(1, "100000", 10000);
    floatRow(50000);

    const ClosingMonthsRec months = LoadClosingMonths(WorkDate);
    EXPECT_EQ(months.existing(), (QStringList{QStringLiteral("2106"), QStringLiteral("2107")}));
    const TerminateTotals t = ComputeTerminateTotals(months, kMe, 1);
    // 10000 + 20000 + 5000 - 3000. The excluded slips carry amounts such as 99999, 77777 and
    // 55555, so a wrongly included one can be recognised from the failing sum.
    EXPECT_EQ(t.txtPctHab, M(32000));
    // PctMoney and PctRGum both sum to 14000 over the four sales slips. If the open collection
    // slipped in, they would be 18000 and 20000 and the result 30000 instead of 32000.
    EXPECT_EQ(t.txtPctMoney, M(14000 + 32000 - 14000));
    EXPECT_EQ(t.txtPctCard, M(20000));
    EXPECT_EQ(t.txtPctOiSang, M(2000));
    EXPECT_EQ(t.txtPctCSobi, M(1000));
    EXPECT_EQ(t.txtPclJa, M(1000));
    EXPECT_EQ(t.txtPclTa, M(500));
    EXPECT_EQ(t.txtPclGum05, M(70));
    EXPECT_EQ(t.txtPclGum06, M(30));
    EXPECT_EQ(t.txtPctGum, M(27273));
    EXPECT_EQ(t.txtPctBuga, M(2727));
    EXPECT_EQ(t.txtPctNtx, M(5000));
    EXPECT_EQ(t.txtDcGum, M(300));
    // A collection's total is its PctRGum, 6000, split below into 4000 cash and 2000 card. The
    // closed collection's 8888 stays out.
    EXPECT_EQ(t.txtOiReturn, M(6000));
    EXPECT_EQ(t.txtOiMoney, M(4000));
    EXPECT_EQ(t.txtOiCard, M(2000));
    EXPECT_EQ(t.txtInitGum, M(50000));
    EXPECT_EQ(t.txtMidGum, M(10000));
    // Counts slips with a negative total, here number 3 of 2107 with its -3000.
    EXPECT_EQ(t.txtBanSu, M(1));
    EXPECT_EQ(t.txtNowMoney, M(50000 + 32000 + 6000 - 10000 - 2000 - 1000));
    EXPECT_EQ(t.txtRealMoney, M(50000 + 32000 + 4000 + 30 - 1000 - 500 - 10000));
    // Sales by card 20000 plus the 2000 collected by card, although txtPctCard above holds the
    // sales alone.
    EXPECT_EQ(t.txtRealCard, M(22000));
    EXPECT_EQ(t.txtRealSang, M(1500));
}

TEST_P(ClosingTotalsTest, NoOpenSlipGivesZeroSalesAndFloatLessDrops)
{
    slip({.month = "2107", .chtNo = 1, .sss3 = 1, .hab = 1000});
    drop(1, "100000", 7000);
    drop(2, "110000", 3000, 2);   // another terminal of this database
    floatRow(100000);
    floatRow(900000, 2);          // the float of another terminal does not count
    const TerminateTotals t = ComputeTerminateTotals(LoadClosingMonths(WorkDate), kMe, 1);
    EXPECT_EQ(t.txtPctHab, M(0));
    EXPECT_EQ(t.txtPctMoney, M(0));
    EXPECT_EQ(t.txtBanSu, M(0));
    EXPECT_EQ(t.txtInitGum, M(100000));
    // Drops are summed over terminals, 7000 + 3000, although terminal 1 was asked for; the float
    // above is that terminal's own 100000.
    EXPECT_EQ(t.txtMidGum, M(10000));
    EXPECT_EQ(t.txtNowMoney, M(90000));
    EXPECT_EQ(t.txtRealMoney, M(90000));
}

TEST_P(ClosingTotalsTest, NoMonthTableGivesZerosWithoutAnError)
{
    // Removes every month table SetUp made, so no slot has anything to query.
    for (const char* m : {"2105", "2106", "2107"})
        for (const char* base : {"PanChitT", "PanListT", "PanGodsT"})
            conn().execute(QStringLiteral("DROP TABLE ") + QString::fromLatin1(base) + QString::fromLatin1(m));
    floatRow(20000);
    const ClosingMonthsRec months = LoadClosingMonths(WorkDate);
    EXPECT_TRUE(months.existing().isEmpty());
    EXPECT_TRUE(QueryClosingGoods(months, kMe).rows.empty());
    const TerminateTotals t = ComputeTerminateTotals(months, kMe, 1);
    EXPECT_EQ(t.txtPctHab, M(0));
    // The float does not come from month tables, so it still reaches the balance when all sales
    // are zero.
    EXPECT_EQ(t.txtNowMoney, M(20000));
}

TEST_P(ClosingTotalsTest, GoodsGridOnePerItemAndSignOverBothMonths)
{
    slip({.month = "2106", .chtNo = 1, .hab = 1});
    slip({.month = "2107", .chtNo = 1, .hab = 1});
    slip({.month = "2107", .chtNo = 2, .sss3 = 1});
    line({"2106", 1, 1, 101, 2, 2000});
    line({"2107", 1, 1, 101, 1, 1000});
    line({"2107", 1, 2, 101, -1, -1000});   // a return of apples
    line({"2107", 1, 3, 102, 1, 0});        // amount 0: listed nowhere
    line({"2107", 1, 4, 900, -1, -500});    // a coupon returned: coupon sums, not returns
    line({"2107", 1, 5, 555, 3, 300});      // goods item deleted from GdsCode
    line({"2107", 2, 1, 102, 9, 9000});     // closed slip

    const GoodsTotals g = QueryClosingGoods(LoadClosingMonths(WorkDate), kMe);
    // The unnamed item first on both engines, then by name and sign.
    ASSERT_EQ(g.rows.size(), 4u);
    EXPECT_EQ(g.rows[0].name, QString());
    EXPECT_EQ(g.rows[0].gdsKey, M(555));
    // With its GdsCode row gone, the item has neither a barcode nor a number to show, and without
    // GcdSel1 it cannot count as a coupon.
    EXPECT_EQ(g.rows[0].barcodeCell(), QString());
    EXPECT_FALSE(g.rows[0].coupon());
    EXPECT_EQ(g.rows[1].nameCell(), QStringLiteral("사과[1kg]"));
    EXPECT_EQ(g.rows[1].barcodeCell(), QStringLiteral("8801"));
    EXPECT_EQ(g.rows[1].ord, 0);
    // 2 from June and 1 from July merge into one row. The returned apple has a row of its own with
    // ord 1 and does not bring this down to 2.
    EXPECT_EQ(g.rows[1].su, M(3));
    EXPECT_EQ(g.rows[1].gum, M(3000));
    EXPECT_EQ(g.rows[2].nameCell(), QStringLiteral("사과[1kg]"));
    EXPECT_EQ(g.rows[2].ord, 1);
    EXPECT_EQ(g.rows[2].gum, M(-1000));
    EXPECT_EQ(g.rows[3].nameCell(), QStringLiteral("쿠폰"));
    // Item 900 has no barcode, so the cell falls back to GcdNo.
    EXPECT_EQ(g.rows[3].barcodeCell(), QStringLiteral("900"));
    EXPECT_TRUE(g.rows[3].coupon());
    // Only the apples' return counts here; the coupon's -500 goes to cmsGum, so no amount is in
    // both sums.
    EXPECT_EQ(g.banGum, M(-1000));
    EXPECT_EQ(g.cmsSu, M(-1));
    EXPECT_EQ(g.cmsGum, M(-500));
    EXPECT_EQ(g.banSu, M(0));   // no slip with a negative total
}

TEST_P(ClosingTotalsTest, EveryCashDropCountsPastAThousand)
{
    // One transaction around all 1003 inserts means a single commit instead of one per row.
    conn().beginTrans();
    // Pads i to six digits, so 1 becomes "000001" and 1001 becomes "001001", and text order
    // matches insertion order. The temporary byte array lives until drop returns, which is long
    // enough because drop turns the pointer into a QString.
    for (int i = 1; i <= 1001; ++i)
        drop(i, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')).toLatin1().constData(), 100);
    drop(1002, "235959", 5000, 1, 3);   // a deleted drop
    drop(1003, "235959", 5000, 1, 1);   // a settled one
    conn().commitTrans();
    floatRow(30000);
    const FloatTotals f = QueryFloatTotals(kMe, 1);
    EXPECT_EQ(f.drops.size(), 1001u);
    // 1001 drops of 100. Had either 5000 been counted, or the list stopped at 1000 rows, this sum
    // would differ.
    EXPECT_EQ(f.midGum, M(100100));
    EXPECT_EQ(f.initGum, M(30000));
    EXPECT_EQ(f.floatDate, QStringLiteral("20210715"));
    EXPECT_EQ(f.floatTime, QStringLiteral("090000"));
    EXPECT_EQ(f.drops.front().MidGumTime, QStringLiteral("000001"));
    EXPECT_EQ(f.drops.back().MidGumTime, QStringLiteral("001001"));
}

TEST_P(ClosingTotalsTest, AFailingStatementReachesTheCaller)
{
    slip({.month = "2107", .chtNo = 1, .hab = 1000});
    const ClosingMonthsRec months = LoadClosingMonths(WorkDate);
    // The hook sees each statement's text and throws for those naming PanListT. The slip sums read
    // that table and the collection totals do not, so the same hook fails one query and lets the
    // other pass.
    SetStatementHook([](const QString& sql) {
        if (sql.contains(QStringLiteral("PanListT")))
            throw PosError(-1, QStringLiteral("disk I/O error"));
    });
    EXPECT_THROW(QuerySlipSums(months, kMe), PosError);
    EXPECT_NO_THROW(QueryCollectionTotals(months, kMe));
    SetStatementHook({});
    // With the hook removed the same query gives its sum again, so the failure left the connection
    // usable.
    EXPECT_EQ(QuerySlipSums(months, kMe).PctHab, M(1000));
}

// The shift's totals find its cashier's open slips by index, and their lines and tenders by slip,
// in every month table they read: each statement the totals run is planned (its values in) and no
// slip, line or tender table is read whole. The month's tables of a store made before these
// indexes get them at the next month check.
TEST_P(ClosingTotalsTest, ShiftTotalsReadTheShiftNotTheMonth)
{
    slip({.month = "2107", .chtNo = 1, .hab = 1000});
    line({.month = "2107", .chtNo = 1, .seq = 1, .gdsKey = 101, .su = 1, .gum = 1000});
    // An older store: the month's tables without the indexes.
    for (const char* ix : {"IX_PanChitT2107_Psn", "IX_PanGodsT2107_Cht", "IX_PanListT2107_Cht"})
        conn().execute(QStringLiteral("DROP INDEX ") + QLatin1StringView(ix));
    EnsureMonthTables(2107);

    QStringList statements;
    // Keeps the text of the statements that name PanChitT, which leaves out the float and drop
    // queries. The lambda holds a reference to the local list, so the hook has to be cleared
    // before the test ends.
    SetStatementHook([&](const QString& sql) {
        if (sql.contains(QStringLiteral("PanChitT")))
            statements << sql;
    });
    const ClosingMonthsRec months = LoadClosingMonths(WorkDate);
    EXPECT_EQ(ComputeTerminateTotals(months, kMe, 1).txtPctHab, M(1000));
    SetStatementHook({});
    // An exact count guards the loop below: with an empty list it would pass without having
    // planned anything.
    ASSERT_EQ(statements.size(), 4);
    // On tables this small PostgreSQL would prefer a sequential scan even with a fitting index.
    // Switched off, such a scan appears only where no index can serve the query.
    if (isPostgres())
        conn().execute(QStringLiteral("SET enable_seqscan = off"));
    static const QRegularExpression wholeTable(isSqlite() ? QStringLiteral("^SCAN [AB]\\b")
                                                          : QStringLiteral("Seq Scan on pan(chitt|godst|listt)"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (QString sql : statements) {
        // The recorded text still has its placeholders, and EXPLAIN is run here without
        // parameters, so each gets a literal. 7 is kMe's key; the loop variable is a copy, so the
        // list keeps the original text.
        sql.replace(u'?', QStringLiteral("7"));
        QStringList plan;
        Recordset rs = conn().query((isSqlite() ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
        // The step's description is the last column on both engines: SQLite puts id columns before
        // it, PostgreSQL returns just the one.
        for (; !rs.eof(); rs.moveNext())
            plan << rs.getText(rs.fieldCount() - 1).trimmed();
        for (const QString& step : plan)
            EXPECT_FALSE(wholeTable.match(step).hasMatch()) << sql.toStdString() << "\n" << plan.join(u'\n').toStdString();
    }
    // The setting belongs to the session, so it is put back for whatever uses this connection
    // next.
    if (isPostgres())
        conn().execute(QStringLiteral("RESET enable_seqscan"));
}

ZEVPOS_DB_TEST(ClosingTotalsTest);

} // namespace
