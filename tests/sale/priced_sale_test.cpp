// Lines priced from real goods lookups on both engines, and the sales screen's totals over them:
// colours, locks and flag letters of each kind of line, free-goods quantities, the membership
// letter, the total labels and the new-sale signal, the work-date guard, the total check, and the
// whole-sale discount with the store's scale prefixes and its rate box.
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/line_pricing.h"
#include "sale/sale_grid.h"
#include "sale/sale_totals_calc.h"
#include "sale/screen_commands.h"
#include "sale/whole_sale_dc.h"
#include "sale/work_date.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "slips/one_moa_goods.h"
#include "slips/sale_records.h"
#include "support/isolated_dirs.h"
#include "support/store_fixture.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "ui/display_amounts.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Puts goods on the sales grid the way a scan does and checks what the screen makes of them. A
// lookup fills the globals GdsCodeRec and GdsLookupResult, PriceLine writes a row from them, and
// RecalcTotals adds the rows up into the labels, DisplayAmounts and the signal settings. So the
// lookup has to come right before the pricing, and the totals after a change to the grid. Work
// date, return mode and store settings are globals too, which the tests change to reach the cases
// they want.
constexpr auto kMilk = u"8801234567890";     // tax-free, bundle 5, own bonus points, size "1L", deposit 100
constexpr auto kCola = u"8800000000104";     // comes with the free coupon goods 301
constexpr auto kBread = u"8800000000105";    // plain
constexpr auto kBeer = u"8800000000106";     // taxed, bottle deposit 100

// A small store whose goods differ in one or two traits, so that a flag letter, colour or lock can
// be traced to the column that causes it.
class PricedSale : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        ClearScreenState();
        createTables({"GdsCode", "CmsCode", "BssCode", "BsnCode", "TrsPris", "ZevRegistry", "OmaGods", "SleDate"});
        setReg("PosGdsBnsPoint", 1);
        // The size "1L" is added to the name as [1L]. A positive GcdSss5 gives the letter B; the
        // negative one of goods 102 gives X.
        goods(101, 1001, kMilk, u"우유", {{"GcdTax", 1}, {"GcdSss5", 3}, {"GcdKyg", QStringLiteral("1L")},
                                          {"GcdGongBng", C(100)}});
        // Ties goods key 101 to bundle 5, which the lookup hands on as BssNo.
        insert(QStringLiteral("BssCode"), {{"BssNo", 5}, {"BssNo2", C(101)}});
        // Without a barcode these goods are found by their number, 1002. The size is blanks alone,
        // so no brackets are added to the name.
        goods(102, 1002, u"", u"빵(번호)", {{"GcdPSel3", 1}, {"GcdSss5", -5}, {"GcdKyg", QStringLiteral("   ")}});
        goods(104, 1004, kCola, u"콜라", {});
        // CmsNo is the goods given free and CmsNo2 the goods bought: buying 104 earns 301.
        insert(QStringLiteral("CmsCode"), {{"CmsNo", C(301)}, {"CmsNo2", C(104)}});
        // One free piece for two bought (GcdCmsSu), given from 1 to 31 July.
        goods(301, 3001, u"", u"콜라 증정", {{"GcdSel1", 9}, {"GcdCmsSu", 2}, {"GcdStdate", QStringLiteral("20210701")},
                                             {"GcdEddate", QStringLiteral("20210731")}});
        goods(105, 1005, kBread, u"식빵", {});
        goods(106, 1006, kBeer, u"맥주", {{"GcdGongBng", C(100)}});
        // Cuts line amounts to whole tens, as the totals tests show: 9999 becomes 9990.
        PosSettings.giSetJulsa = 10;
        LoginUser.LogPwd = QStringLiteral("1234");
        // The screen is built last, when the tables, the goods and the settings are in place.
        w = std::make_unique<frmMain>();
    }
    void TearDown() override
    {
        // The screen goes first, while the database and the records it works with are still there.
        w.reset();
        ClearScreenState();
        ClearGdsCodeRec();
        ClearGdsLookupResult();
        StoreTest::TearDown();
    }

    void setReg(const char* key, int value)
    {
        // The old row is deleted first, so a key set twice in a test still has one row.
        conn().execute(QStringLiteral("DELETE FROM ZevRegistry WHERE RegKey = ?"), {QString::fromLatin1(key)});
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QString::fromLatin1(key)}, {"RegInt", value}});
    }
    void goods(long long key, long long no, const char16_t* barcode, const char16_t* name,
               std::initializer_list<std::pair<const char*, SqlValue>> more)
    {
        // The four common columns are inserted, the rest follow as one update each. Column names
        // go into the SQL text itself and have to be literals of the test; values are bound.
        conn().execute(QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdBarcode, GcdName) VALUES (?, ?, ?, ?)"),
                       {C(key), C(no), QString::fromUtf16(barcode), QString::fromUtf16(name)});
        for (const auto& [col, value] : more)
            conn().execute(QStringLiteral("UPDATE GdsCode SET %1 = ? WHERE GcdKey = ?").arg(QLatin1String(col)),
                           {value, C(key)});
    }

    platform::SpreadGrid& grid() { return *w->vaSpread1; }
    QString at(int row, int col) { return GridGet(grid(), row, col); }
    // The scanner's road: the goods looked up by barcode (or number), priced into the first free row.
    int scan(const char16_t* code, long long price)
    {
        const QString text = QString::fromUtf16(code);
        // Eight characters or more are taken for a barcode, fewer for a goods number: "1002" goes
        // to FindGoodsByCode.
        const int found = text.size() >= 8 ? FindGoodsByBarcode(text) : FindGoodsByCode(C(text.toLongLong()));
        EXPECT_GT(found, 0) << text.toStdString();
        const int row = FirstFreeRow(grid());
        PriceLine(grid(), row, C(price));
        return row;
    }
    uint32_t colour(int row, int col)
    {
        // setRow and setCol choose the cell to be read and do not move the cursor, so the checks
        // of activeRow made afterwards still hold.
        grid().setRow(row);
        grid().setCol(col);
        return grid().backColor();
    }
    std::vector<int> lockedCols(int row)
    {
        std::vector<int> cols;
        for (int c = 1; c <= 5; ++c) {
            grid().setRow(row);
            grid().setCol(c);
            if (grid().lock())
                cols.push_back(c);
        }
        return cols;
    }
    QString setting(const char* key) { return GetSetting(QString::fromLatin1(key)); }

    IsolatedDirs dirs;
    std::unique_ptr<frmMain> w;
};

// The four cases fill rows 1 to 4 of one grid without clearing it, which is why the checks at the
// end find the milk in row 1 and the cola in row 3.
TEST_P(PricedSale, LinesFromRealLookupsShowTheirColoursLocksAndFlags)
{
    struct Case {
        const char* name;
        const char16_t* code;
        long long price;
        // The store setting PosGdsDanga for this scan. With 1, the number-only goods have columns
        // 4 and 5 locked besides 1 and 2.
        int danga;
        const char16_t* shownCode;
        const char16_t* name2;
        const char* flags;
        std::vector<std::pair<int, uint32_t>> colours;   // the other cells of columns 1..5 stay white
        std::vector<int> locked;
        const char* qty;
        const char* amount;
    };
    constexpr uint32_t Y = kFlagCellColor, P = kBonusCellColor;
    const Case cases[] = {
        {"tax-free bundle goods with bonus points", kMilk, 1500, 0, kMilk, u"우유[1L]", "TMB",
         {{1, Y}, {3, Y}, {5, P}}, {1, 2}, "1", "1500"},
        {"number-only points-excluded goods, fixed prices", u"1002", 2000, 1, u"1002", u"빵(번호)", "X%",
         {{4, Y}, {5, P}}, {1, 2, 4, 5}, "1", "2000"},
        {"goods with free goods", kCola, 1200, 0, kCola, u"콜라", "C", {{2, Y}}, {1, 2}, "1", "1200"},
        {"plain goods", kBread, 2500, 0, kBread, u"식빵", "", {}, {1, 2}, "1", "2500"},
    };
    for (const Case& c : cases) {
        // Has to be set before the scan, because pricing the line decides the locks.
        setReg("PosGdsDanga", c.danga);
        const int row = scan(c.code, c.price);
        EXPECT_EQ(at(row, ColCode), QString::fromUtf16(c.shownCode)) << c.name;
        EXPECT_EQ(at(row, ColName), QString::fromUtf16(c.name2)) << c.name;
        EXPECT_EQ(at(row, ColFlags), QString::fromLatin1(c.flags)) << c.name;
        EXPECT_EQ(at(row, ColQty), QString::fromLatin1(c.qty)) << c.name;
        EXPECT_EQ(at(row, ColPrice), QString::number(c.price)) << c.name;
        EXPECT_EQ(at(row, ColAmount), QString::fromLatin1(c.amount)) << c.name;
        // GdsCodeRec still holds the goods of this scan; the next lookup overwrites it.
        EXPECT_EQ(at(row, ColGoodsKey), GdsCodeRec.GcdKey.toString()) << c.name;
        EXPECT_EQ(at(row, ColGoodsNo), GdsCodeRec.GcdNo.toString()) << c.name;
        EXPECT_EQ(lockedCols(row), c.locked) << c.name;
        for (int col = 1; col <= 5; ++col) {
            // White unless the table lists the cell, so a colour in the wrong column fails as well
            // as a missing one.
            uint32_t want = platform::kWinWhite;
            for (const auto& [cc, colourWanted] : c.colours)
                if (cc == col)
                    want = colourWanted;
            EXPECT_EQ(colour(row, col), want) << c.name << " column " << col;
        }
        // After a priced line the cursor stands on the code cell of the next row, ready for the
        // next scan.
        EXPECT_EQ(grid().activeRow(), row + 1) << c.name;
        EXPECT_EQ(grid().activeCol(), ColCode) << c.name;
        EXPECT_EQ(CurrentBundleNo, GdsLookupResult.BssNo) << c.name;
    }
    // The hidden attributes of the milk line.
    EXPECT_EQ(at(1, ColTax), QStringLiteral("1"));
    EXPECT_EQ(at(1, ColBundleNo), QStringLiteral("5"));
    EXPECT_EQ(at(1, ColDeposit), QStringLiteral("100"));
    // The cola line carries the key of its free goods, which links the two lines.
    EXPECT_EQ(at(3, ColLinkKey), QStringLiteral("301"));
}

// Free goods are lines of negative quantity, worked out from the bought goods on the grid less
// what was already given.
TEST_P(PricedSale, ReturnModeAndTheFreeGoodsLine)
{
    scan(kCola, 1200);
    scan(kCola, 1200);
    ReturnMode = 1;
    const int back = scan(kBread, 2500);
    EXPECT_EQ(at(back, ColQty), QStringLiteral("-1"));
    EXPECT_EQ(at(back, ColAmount), QStringLiteral("-2500"));
    // Two colas bought, one free per two: the free line ignores return mode.
    const int free = scan(u"3001", 1200);
    EXPECT_EQ(at(free, ColKind), QStringLiteral("9"));
    EXPECT_EQ(at(free, ColQty), QStringLiteral("-1"));
    EXPECT_EQ(at(free, ColAmount), QStringLiteral("-1200"));
    // Quantity and price are locked too: the quantity follows from the colas, so it is not for the
    // cashier to change.
    EXPECT_EQ(lockedCols(free), (std::vector<int>{1, 2, 3, 4}));
    // With it given, two more colas are needed for the next one.
    EXPECT_EQ(FreeGoodsQuantity(grid()), C(0));
    ReturnMode = 0;
    scan(kCola, 1200);
    scan(kCola, 1200);
    // The cola scans have overwritten the lookup record, so the free goods are looked up again
    // before the question. Four colas earn two, one is given, which leaves -1.
    FindGoodsByCode(C(3001));
    EXPECT_EQ(FreeGoodsQuantity(grid()), C(-1));
    // Outside the free goods' sale window.
    WorkDate = {2021, 8, 1};
    EXPECT_EQ(FreeGoodsQuantity(grid()), C(0));
    const int late = scan(u"3001", 1200);
    // Outside the window the scan still makes a line, but with quantity 0 and amount 0.
    EXPECT_EQ(at(late, ColQty), QStringLiteral("0"));
    EXPECT_EQ(at(late, ColAmount), QStringLiteral("0"));
}

TEST_P(PricedSale, WithoutAPriceTheCursorWaitsOnThePriceCell)
{
    // The price rules answer zero, so neither the caller nor the rules have a price.
    SetSpecialPricesOverride([](platform::SpreadGrid&, int) { return Currency(); });
    // A marker value: it must survive, because a line without a price does not hand on its bundle
    // number.
    CurrentBundleNo = C(77);
    const int row = scan(kMilk, 0);
    EXPECT_EQ(at(row, ColQty), QStringLiteral("1"));
    EXPECT_EQ(at(row, ColFlags), QStringLiteral("TMB"));
    EXPECT_EQ(at(row, ColPrice), QString());
    EXPECT_EQ(at(row, ColAmount), QString());
    EXPECT_EQ(grid().activeRow(), row);
    EXPECT_EQ(grid().activeCol(), ColPrice);
    EXPECT_EQ(CurrentBundleNo, C(77));

    // The rules' price is taken when the caller has none; a caller's price is never replaced.
    int asked = 0;
    // Counts the questions. The scan with price 0 asks once, the one at 1500 does not, so the
    // count ends at 1.
    SetSpecialPricesOverride([&asked](platform::SpreadGrid&, int) { ++asked; return C(990); });
    const int ruled = scan(kBread, 0);
    EXPECT_EQ(at(ruled, ColAmount), QStringLiteral("990"));
    scan(kBread, 1500);
    EXPECT_EQ(asked, 1);
}

TEST_P(PricedSale, MembershipLetterOnlyWithTheStoresClientCodeAndABarcode)
{
    // Listed up to 15 July, so the scan with the work date moved to 16 July below gets no letter.
    insert(QStringLiteral("OmaGods"), {{"OmaCode", QString::fromUtf16(kMilk)}, {"OmaStDate", QStringLiteral("20210701")},
                                       {"OmaEdDate", QStringLiteral("20210715")}});
    // Listed under its goods number, and still without the letter O, because these goods have no
    // barcode to ask with.
    insert(QStringLiteral("OmaGods"), {{"OmaCode", QStringLiteral("1002")}, {"OmaStDate", QStringLiteral("20210701")},
                                       {"OmaEdDate", QStringLiteral("20210731")}});
    EXPECT_EQ(IsOneMoaGoods(QString::fromUtf16(kMilk)), QString::fromUtf16(kMilk));
    // Quotes and SQL words in a code are just characters of a code that is not listed.
    EXPECT_EQ(IsOneMoaGoods(QStringLiteral("x' OR '1'='1")), QString());
    EXPECT_EQ(at(scan(kMilk, 1500), ColFlags), QStringLiteral("TMB")) << "no client code";
    OneMoaClientCode = QStringLiteral("C100");
    EXPECT_EQ(at(scan(kMilk, 1500), ColFlags), QStringLiteral("TMBO"));
    EXPECT_EQ(at(scan(u"1002", 1500), ColFlags), QStringLiteral("X%")) << "no barcode, never asked";
    WorkDate = {2021, 7, 16};
    EXPECT_EQ(at(scan(kMilk, 1500), ColFlags), QStringLiteral("TMB")) << "past the listing";
}

TEST_P(PricedSale, EnterMovesOnToTheAmountWhenTheStoreAsks)
{
    const int row = scan(kBread, 2500);
    GridSet(grid(), row, ColQty, QStringLiteral("3"));
    // With PosHabMove set, recalculating the line sends the cursor to the amount of the same row.
    // The new quantity gives 3 x 2500 = 7500.
    setReg("PosHabMove", 1);
    CellEditStarted = 1;
    RecalcLine(grid(), row, Currency(), C(1));
    EXPECT_EQ(at(row, ColAmount), QStringLiteral("7500"));
    EXPECT_EQ(grid().activeRow(), row);
    EXPECT_EQ(grid().activeCol(), ColAmount);
    EXPECT_EQ(CellEditStarted, 0);
}

TEST_P(PricedSale, TotalsLabelsAndTheNewSaleSignal)
{
    EXPECT_EQ(setting("giSetWavStart"), QStringLiteral("0"));
    EXPECT_EQ(w->lblHabGum->text(), QStringLiteral("0"));
    // One tax-free line of 1,000 and one taxed line of 11,000 with a bottle deposit of 100.
    const int first = scan(kBread, 1000);
    // The bread is made tax-free by hand in the hidden tax cell, which the totals read.
    GridSet(grid(), first, ColTax, QStringLiteral("1"));
    RecalcTotals(*w, 1);
    EXPECT_EQ(setting("giSetWavStart"), QStringLiteral("1")) << "the sale's first line";
    EXPECT_EQ(setting("giSetWavCard"), QStringLiteral("1"));
    // Put back to 0 by hand, so that a second signal would be seen.
    SaveSetting(QStringLiteral("giSetWavStart"), QStringLiteral("0"));
    scan(kBeer, 11000);
    RecalcTotals(*w, 1);
    EXPECT_EQ(setting("giSetWavStart"), QStringLiteral("0")) << "a second line is no new sale";
    // The deposit of 100 is taken out of the 11,000 before tax: 10,900 / 11 gives 990 tax and
    // leaves 9,910. The tax-free sum is 1,000 + 100 = 1,100, and 9,910 + 990 + 1,100 makes the
    // 12,000 again.
    const std::pair<QLabel*, const char*> labels[] = {
        {w->lblHabGum, "12,000"}, {w->lblSuSum, "2"},     {w->lblDCSum, "0"},  {w->lblKongSum, "9,910"},
        {w->lblNtxSum, "1,100"},  {w->lblBugaSum, "990"}, {w->lblSuHab, "2"},  {w->Label7, "합계"},
    };
    for (const auto& [label, text] : labels)
        EXPECT_EQ(label->text(), QString::fromUtf8(text)) << label->objectName().toStdString();
    EXPECT_EQ(DisplayAmounts.Total, C(12000));

    // Amounts to round: written back only on a handled key; the percent cell always.
    GridSet(grid(), 2, ColAmount, QStringLiteral("9999"));
    RecalcTotals(*w, 0);
    EXPECT_EQ(at(2, ColAmount), QStringLiteral("9999"));
    EXPECT_EQ(at(2, ColDc), QStringLiteral("9"));
    // The label uses the rounded amount even though the cell still shows 9999: 1,000 + 9,990. The
    // discount is 11,000 - 9,990 = 1,010, about 9.2 percent, shown as 9.
    EXPECT_EQ(w->lblHabGum->text(), QStringLiteral("10,990"));
    EXPECT_EQ(w->lblDCSum->text(), QStringLiteral("1,010"));
    RecalcTotals(*w, 1);
    EXPECT_EQ(at(2, ColAmount), QStringLiteral("9990"));

    // The sale cleared: the card prompt is withdrawn, the quantity sum shows nothing.
    ClearGrid(grid());
    RecalcTotals(*w, 1);
    EXPECT_EQ(setting("giSetWavCard"), QStringLiteral("0"));
    EXPECT_EQ(w->lblHabGum->text(), QStringLiteral("0"));
    EXPECT_EQ(w->lblSuHab->text(), QString());
    EXPECT_EQ(w->lblSuSum->text(), QStringLiteral("0"));
}

TEST_P(PricedSale, NewSaleAfterAPaidSaleAndOnTheSecondMonitor)
{
    struct Case { int disp; bool settings; int16_t flag; };
    // With display setting 0 the new sale is signalled through the settings; with 5 it is
    // signalled through DisplayAmounts.NewSale, and the received amount of the last sale is
    // cleared.
    for (const Case c : {Case{0, true, 0}, Case{5, false, 1}}) {
        ClearGrid(grid());
        // The first case leaves the signal at 1 and the second expects 0, so it is silenced before
        // each round.
        StopTts();
        DisplayAmounts = {C(0), C(20000), C(500), 0, C(0)};
        PosSettings.giSetDisp = int16_t(c.disp);
        // The commit shows the change: the next totals take it as the start of a sale.
        w->Label7->setText(QStringLiteral("잔돈"));
        // A total of 500 alone would look like a sale under way; the change caption set with it
        // tells the two apart.
        w->lblHabGum->setText(QStringLiteral("500"));
        scan(kBread, 2500);
        RecalcTotals(*w, 1);
        EXPECT_EQ(w->Label7->text(), QStringLiteral("합계"));
        EXPECT_EQ(setting("giSetWavStart"), c.settings ? QStringLiteral("1") : QStringLiteral("0")) << c.disp;
        EXPECT_EQ(DisplayAmounts.NewSale, c.flag) << c.disp;
        EXPECT_EQ(DisplayAmounts.Total, C(2500)) << c.disp;
        EXPECT_EQ(DisplayAmounts.Received, c.flag ? C(0) : C(20000)) << c.disp;
    }
}

// A changed work date is questioned at the next totals. The right password keeps 14 July, a wrong
// one brings back 15 July. A line that would start the sale is dropped either way, while a sale
// already under way keeps its lines.
TEST_P(PricedSale, WorkDateGuardDropsOnlyTheLineThatStartedTheSale)
{
    struct Case {
        const char* name;
        int lines;
        std::optional<QString> answer;
        int linesLeft;
        const char* total;
        QDate workDate;
    };
    const Case cases[] = {
        {"first line, right password", 1, QStringLiteral("1234"), 0, "0", {2021, 7, 14}},
        {"first line, wrong password", 1, QStringLiteral("9"), 0, "0", {2021, 7, 15}},
        {"sale under way", 2, QStringLiteral("9"), 2, "4,000", {2021, 7, 15}},
    };
    for (const Case& c : cases) {
        ClearGrid(grid());
        // Brings the total label back to 0, so that the next line counts as the first of a sale.
        RecalcTotals(*w, 1);
        StopTts();
        services.msg.inputs.clear();
        services.msg.boxes.clear();
        // No totals run between the two scans, so the sale under way is recognised by its lines
        // and not by an earlier total.
        for (int i = 0; i < c.lines; ++i)
            scan(kBread, 2000);
        SetWorkDate({2021, 7, 14});
        w->ShowWorkDate({2021, 7, 14});
        // This flag makes the next RecalcTotals ask; the question sets it back to 0.
        WorkDateChanged = 1;
        services.msg.inputAnswers = {c.answer};
        RecalcTotals(*w, 1);
        ASSERT_EQ(services.msg.inputs.size(), 1u) << c.name;
        EXPECT_EQ(services.msg.inputs[0].text, QString::fromUtf16(kGuardPrompt)) << c.name;
        EXPECT_EQ(WorkDateChanged, 0) << c.name;
        EXPECT_EQ(WorkDateValue(), c.workDate) << c.name;
        EXPECT_EQ(w->dtpWrkDate->date(), c.workDate) << c.name;
        int left = 0;
        for (int r = 1; r <= kSaleGridRows; ++r)
            left += CurNz(at(r, ColGoodsKey)).isZero() ? 0 : 1;
        EXPECT_EQ(left, c.linesLeft) << c.name;
        // The labels and the display follow the grid as the guard left it.
        EXPECT_EQ(w->lblHabGum->text(), QString::fromLatin1(c.total)) << c.name;
        EXPECT_EQ(FmtMoney(DisplayAmounts.Total, 0), QString::fromLatin1(c.total)) << c.name;
        EXPECT_EQ(w->lblSuHab->text(), c.linesLeft ? QString::number(c.linesLeft) : QString()) << c.name;
        if (c.linesLeft == 0) {
            // With the line gone there is no sale, so the start signal and the card prompt that
            // came with it are withdrawn.
            EXPECT_EQ(setting("giSetWavStart"), QStringLiteral("0")) << c.name;
            EXPECT_EQ(setting("giSetWavCard"), QStringLiteral("0")) << c.name;
            EXPECT_EQ(grid().activeRow(), 1);
            EXPECT_EQ(grid().activeCol(), ColCode);
        }
        // Asked once per change.
        RecalcTotals(*w, 1);
        EXPECT_EQ(services.msg.inputs.size(), 1u) << c.name;
    }
}

// The label holds the rounded total, while the check adds up the cells as they stand. 1239 written
// back is 1230, and 1230 + 500 agrees with the label's 1730. Not written back, the cells give 1739
// and the check fails.
TEST_P(PricedSale, TotalCheckComparesTheLabelWithTheLines)
{
    struct Case { const char* name; bool bundle; const char* amount; int16_t writeBack; bool ok; };
    const Case cases[] = {
        {"rounded and written back", false, "1239", 1, true},
        {"rounded but not written back", false, "1239", 0, false},
        {"a bundle line keeps its digit", true, "3335", 1, false},
        {"whole tens", false, "1230", 0, true},
    };
    for (const Case& c : cases) {
        ClearGrid(grid());
        services.msg.boxes.clear();
        const int row = scan(c.bundle ? kMilk : kBread, 1000);
        GridSet(grid(), row, ColAmount, QString::fromLatin1(c.amount));
        scan(kBeer, 500);
        RecalcTotals(*w, c.writeBack);
        // A leftover total, which has to be gone whether the check passes or fails.
        PanChitRec.PctHab = C(99);
        EXPECT_EQ(CheckSaleTotal(*w), c.ok) << c.name;
        EXPECT_EQ(PanChitRec.PctHab, C(0)) << c.name << ": the records are emptied for the builders";
        if (c.ok) {
            EXPECT_TRUE(services.msg.boxes.empty()) << c.name;
        } else {
            ASSERT_EQ(services.msg.boxes.size(), 1u) << c.name;
            EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("* 판매금액(합계) 오류발생 !"));
            EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("확인요망"));
            EXPECT_EQ(services.msg.boxes[0].style, platform::vbInformation);
        }
    }
    // No goods line: false, no message, the records untouched.
    ClearGrid(grid());
    services.msg.boxes.clear();
    // False without a message: a caller cannot assume that the user has been told why.
    EXPECT_FALSE(CheckSaleTotal(*w));
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(PricedSale, EndSkipsTheStoresOwnScalePrefixes)
{
    // The value is read as two-digit prefixes, here 21 and 28. The barcode beginning with 28 is
    // left out of the discount, the one with 29 is not.
    insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("PosJulBarcode")}, {"RegChar", QStringLiteral("2128")}});
    goods(201, 2001, u"2812345000007", u"저울 돼지고기", {});
    goods(202, 2002, u"2912345000006", u"코드 29", {});
    PosSettings.giVeldaAllDc = C(10);
    const int scale = scan(u"2812345000007", 5970);
    const int other = scan(u"2912345000006", 5970);
    const int plain = scan(kBread, 5970);
    // Ten percent off 5970 is 5373, cut to tens 5370.
    ApplyAllDc(grid(), 0);
    EXPECT_EQ(at(scale, ColAmount), QStringLiteral("5970"));
    EXPECT_EQ(at(other, ColAmount), QStringLiteral("5370"));
    EXPECT_EQ(at(plain, ColAmount), QStringLiteral("5370"));
    RecalcTotals(*w, 1);
    ApplyAllDc(grid(), 1);
    // Working back from 5370 at ten percent would give about 5967, so taking the discount off
    // cannot be a division; the full 5970 has to return.
    EXPECT_EQ(at(other, ColAmount), QStringLiteral("5970"));
    EXPECT_EQ(at(plain, ColAmount), QStringLiteral("5970"));
}

TEST_P(PricedSale, RateBoxKeepsOneToThirtyAndStoresIt)
{
    // The screen's activation gives the grid the focus: let it happen before the box takes it.
    SalesScreenActivated = 1;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return w->isActiveWindow() && w->vaSpread1->hasFocus(); }));
    w->cmdHelp_Click();
    ASSERT_TRUE(w->fraHelp->isVisible());
    // The key strokes typed, the text left in the box and the rate stored. "7.9" is cut to 7, not
    // rounded, and 45 leaves an empty box and rate 0.
    struct Case { const char* typed; const char* shown; long long rate; };
    // A typed decimal keeps its whole part; a rate outside 1 to 30 is none and empties the box.
    const Case cases[] = {{"7.9", "7", 7}, {"12.5", "12", 12}, {"45", "", 0}, {"30", "30", 30}};
    PosSettings.giVeldaAllDc = C(12);
    w->PanDcTxt->setText(QStringLiteral("12"));
    for (const Case& c : cases) {
        w->PanDcTxt->setFocus();
        // Focus arrives through the event loop, so the test waits for it; the highlight and the
        // replacing of the old rate depend on it.
        ASSERT_TRUE(WaitFor([&] { return w->PanDcTxt->hasFocus(); }));
        EXPECT_EQ(platform::BackColor(w->PanDcTxt), 0x0080FFFFu);
        // The first keystroke replaces the rate shown.
        QTest::keyClicks(w->PanDcTxt, QString::fromLatin1(c.typed));
        QTest::keyClick(w->PanDcTxt, Qt::Key_Return);
        // Enter moves the focus to the exit button. Waiting for that makes sure the rate has been
        // taken before it is compared.
        ASSERT_TRUE(WaitFor([&] { return w->fraExitCmd->hasFocus(); })) << c.typed;
        EXPECT_EQ(w->PanDcTxt->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(platform::BackColor(w->PanDcTxt), platform::kWinWhite);
        EXPECT_EQ(PosSettings.giVeldaAllDc, C(c.rate)) << c.typed;
        // The rate has to reach both the running settings and the stored ones.
        EXPECT_EQ(setting("giVeldaAllDc"), QString::number(c.rate)) << c.typed;
    }
    // A key that starts no number (a letter) does not empty the box.
    w->PanDcTxt->setFocus();
    ASSERT_TRUE(WaitFor([&] { return w->PanDcTxt->hasFocus(); }));
    // Puts the cursor behind the 30 without selecting it, so the letter is added to the text
    // instead of typing over a selection.
    w->PanDcTxt->end(false);
    QTest::keyClicks(w->PanDcTxt, QStringLiteral("x5"));
    EXPECT_EQ(w->PanDcTxt->text(), QStringLiteral("30x5"));
}

ZEVPOS_DB_TEST(PricedSale);

} // namespace
