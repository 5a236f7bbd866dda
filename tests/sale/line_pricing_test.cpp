// Line pricing, line recalculation and the whole-sale discount on a bare sales grid: the flag
// letters and colours per line kind, the three recalculation modes, End and Home over every kind
// of line, and the store's scale prefixes.
#include "core/settings.h"
#include "platform/grid.h"
#include "sale/line_pricing.h"
#include "sale/sale_grid.h"
#include "sale/sale_totals_calc.h"
#include "sale/whole_sale_dc.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::SpreadGrid;

Currency W(long long v) { return Currency::fromInt(v); }

// A bare spread with the sale grid's dimensions, so the tests can hand it straight to the pricing
// functions without a window. The dimensions have to be set before any cell is written, hence in
// the constructor.
struct SaleGrid : SpreadGrid {
    SaleGrid()
    {
        setMaxCols(kSaleGridCols);
        setMaxRows(kSaleGridRows);
    }
    // Writes one sale line as text, cell by cell. The goods key is "7" on each line, because the
    // totals count a row only when that cell is filled. The defaults give a line without discount
    // or flags, of kind "0". The name cell is not written.
    void line(int row, const char* code, const char* qty, const char* price, const char* amount,
              const char* dc = "", const char* flags = "", const char* kind = "0")
    {
        const std::pair<int, const char*> cells[] = {{ColCode, code}, {ColQty, qty},    {ColPrice, price},
                                                     {ColAmount, amount}, {ColDc, dc}, {ColFlags, flags},
                                                     {ColGoodsKey, "7"}, {ColKind, kind}};
        for (const auto& [col, text] : cells)
            GridSet(*this, row, col, QString::fromUtf8(text));
    }
    QString at(int row, int col) { return GridGet(*this, row, col); }
    // Row and column only select a cell; the action is what makes the selected cell the active
    // one, which is what activeRow and activeCol report.
    void cursorTo(int row, int col)
    {
        setRow(row);
        setCol(col);
        setAction(ActionActiveCell);
    }
};

TEST(LinePricing, FlagLettersAndColoursPerLineKind)
{
    constexpr uint32_t Y = kFlagCellColor;
    constexpr uint32_t P = kBonusCellColor;
    // The inputs stand in the order of the LineFlags parameters, followed by the expected letters
    // and the expected cell colours.
    struct Case {
        const char* name;
        int16_t tax; long long bundle; long long link; int16_t pSel3; int16_t bonus; bool oneMoa;
        const char* letters;
        std::vector<std::pair<int, uint32_t>> colours;
    };
    // Letters are collected in the fixed order T, M, C, X, B or %, O. Only tax kind 1 gives T;
    // kind 2 gives nothing. The sign of the bonus picks its letter: 3 gives B, -5 gives %, both
    // with the bonus colour on the amount. O colours no cell. So tax 1, bundle 5 and bonus 3 give
    // "TMB" with code, quantity and amount coloured.
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 0, false, "", {}},
        {"tax-free", 1, 0, 0, 0, 0, false, "T", {{ColCode, Y}}},
        {"tax kind 2 is taxed", 2, 0, 0, 0, 0, false, "", {}},
        {"bundle", 0, 5, 0, 0, 0, false, "M", {{ColQty, Y}}},
        {"linked free goods", 0, 0, 301, 0, 0, false, "C", {{ColName, Y}}},
        {"points excluded", 0, 0, 0, 1, 0, false, "X", {{ColPrice, Y}}},
        {"own bonus points", 0, 0, 0, 0, 3, false, "B", {{ColAmount, P}}},
        {"own bonus percent", 0, 0, 0, 0, -5, false, "%", {{ColAmount, P}}},
        {"membership goods", 0, 0, 0, 0, 0, true, "O", {}},
        {"tax-free bundle with bonus", 1, 5, 0, 0, 3, false, "TMB", {{ColCode, Y}, {ColQty, Y}, {ColAmount, P}}},
        {"everything", 1, 1, 1, 1, 1, true, "TMCXBO",
         {{ColCode, Y}, {ColQty, Y}, {ColName, Y}, {ColPrice, Y}, {ColAmount, P}}},
    };
    for (const Case& c : cases) {
        const LineFlagsResult f = LineFlags(c.tax, W(c.bundle), W(c.link), c.pSel3, c.bonus, c.oneMoa);
        EXPECT_EQ(f.letters, QString::fromLatin1(c.letters)) << c.name;
        // The lists are compared in sequence, so the order in which LineFlags adds its colours
        // matters, not just the set of them.
        EXPECT_EQ(f.colours, c.colours) << c.name;
    }
}

TEST(LinePricing, CellColourAndLockLeaveTheCursor)
{
    SaleGrid g;
    // The cursor is parked on another row than the one changed below, so a helper that left it on
    // its own cell would be noticed.
    g.cursorTo(4, 1);
    // The last argument picks what is coloured: 0 the background, 1 the text. The second call must
    // leave the background of the first in place.
    SetCellColor(g, 2, ColAmount, kBonusCellColor, 0);
    SetCellColor(g, 2, ColAmount, 0x000000FF, 1);
    LockCell(g, 2, ColPrice, true);
    EXPECT_EQ(g.activeRow(), 4);
    EXPECT_EQ(g.activeCol(), 1);
    // Selecting a cell for reading does not move the active cell, so this comes after the cursor
    // checks only for clarity of order.
    g.setRow(2);
    g.setCol(ColAmount);
    EXPECT_EQ(g.backColor(), kBonusCellColor);
    EXPECT_EQ(g.foreColor(), 0x000000FFu);
    g.setCol(ColPrice);
    EXPECT_TRUE(g.lock());
    // The selection is not set again before the next read, so the check also relies on LockCell
    // leaving row 2 and the price column selected.
    LockCell(g, 2, ColPrice, false);
    EXPECT_FALSE(g.lock());
}

TEST(LineRecalc, ThreeModes)
{
    // The discount cell starts as "5" in each case. An empty wantDc therefore means that the line
    // was recalculated, and "5" that it was left alone.
    struct Case {
        const char* name;
        const char* qty; const char* price; const char* amount; const char* kind;
        long long newQty; long long mode;
        const char* wantQty; const char* wantPrice; const char* wantAmount; const char* wantDc;
        int cursorRow; int cursorCol;   // the cursor starts on (9, 3)
    };
    // Mode 0 takes the new quantity: 3 x 1500 = 4500. Mode 1 multiplies the quantity already in
    // the cell. Mode 2 divides the amount by the quantity: 1000 / 3 gives 333, while the halves
    // 500.5 and 501.5 become 500 and 502. A recalculated line sends the cursor to the code cell of
    // the next row, (6, 1). Without a price, quantity or amount to work with it stays on (9, 3).
    // Kind "9" keeps its figures but still moves the cursor.
    const Case cases[] = {
        {"mode 0: the typed quantity", "1", "1500", "1500", "0", 3, 0, "3", "1500", "4500", "", 6, 1},
        {"mode 0 without a price: quantity only", "1", "", "", "0", 4, 0, "4", "", "", "5", 9, 3},
        {"mode 1: quantity cell", "2", "1500", "1500", "0", 0, 1, "2", "1500", "3000", "", 6, 1},
        {"mode 1 with quantity 0", "0", "1500", "1500", "0", 0, 1, "0", "1500", "1500", "5", 9, 3},
        {"mode 2: price from the amount", "3", "400", "1000", "0", 0, 2, "3", "333", "1000", "", 6, 1},
        {"mode 2: a half goes to even", "2", "400", "1001", "0", 0, 2, "2", "500", "1001", "", 6, 1},
        {"mode 2: a half goes to even up", "2", "400", "1003", "0", 0, 2, "2", "502", "1003", "", 6, 1},
        {"mode 2 with amount 0", "3", "400", "0", "0", 0, 2, "3", "400", "0", "5", 9, 3},
        {"free goods: mode 0 moves only", "-1", "500", "-500", "9", 3, 0, "-1", "500", "-500", "5", 6, 1},
        {"free goods: mode 1 moves only", "-1", "500", "-500", "9", 0, 1, "-1", "500", "-500", "5", 6, 1},
        {"another mode changes nothing", "1", "1500", "1500", "0", 3, 3, "1", "1500", "1500", "5", 9, 3},
    };
    for (const Case& c : cases) {
        SaleGrid g;
        g.line(5, "8801234567890", c.qty, c.price, c.amount, "5", "", c.kind);
        g.cursorTo(9, 3);
        // This flag is global and outlives a case, so it is raised before each call; otherwise the
        // check for 0 below could pass on a leftover.
        CellEditStarted = 1;
        RecalcLine(g, 5, W(c.newQty), W(c.mode));
        EXPECT_EQ(g.at(5, ColQty), QString::fromLatin1(c.wantQty)) << c.name;
        EXPECT_EQ(g.at(5, ColPrice), QString::fromLatin1(c.wantPrice)) << c.name;
        EXPECT_EQ(g.at(5, ColAmount), QString::fromLatin1(c.wantAmount)) << c.name;
        EXPECT_EQ(g.at(5, ColDc), QString::fromLatin1(c.wantDc)) << c.name;
        EXPECT_EQ(g.activeRow(), c.cursorRow) << c.name;
        EXPECT_EQ(g.activeCol(), c.cursorCol) << c.name;
        // The flag is checked only for mode 1 cases that moved the cursor, which includes the free
        // goods line.
        if (c.mode == 1 && c.cursorRow != 9) {
            EXPECT_EQ(CellEditStarted, 0) << c.name;
        }
    }
}

TEST(LineRecalc, TheLastRowKeepsTheCursorInTheGrid)
{
    SaleGrid g;
    // There is no row below this one to move to. The line must still be calculated, 2 x 1500 =
    // 3000, and the cursor must settle on the code cell of the same row.
    g.line(kSaleGridRows, "8801234567890", "1", "1500", "1500");
    EXPECT_NO_THROW(RecalcLine(g, kSaleGridRows, W(2), W(0)));
    EXPECT_EQ(g.at(kSaleGridRows, ColAmount), QStringLiteral("3000"));
    EXPECT_EQ(g.activeRow(), kSaleGridRows);
    EXPECT_EQ(g.activeCol(), ColCode);
}

TEST(WholeSaleDc, ScalePrefixesFromTheStoresSetting)
{
    struct Case { const char* setting; QStringList prefixes; };
    // The setting is read in pairs of characters. A blank pair is skipped, not kept as an empty
    // prefix, and a single digit makes no pair. With twelve digits the sixth pair is also the last
    // two characters, so only a longer setting shows the difference.
    const Case cases[] = {
        {"", {}},
        {"2122", {"21", "22"}},
        {"212223242526", {"21", "22", "23", "24", "25", "26"}},
        {"21  23", {"21", "23"}},
        {"21222324252627", {"21", "22", "23", "24", "25", "27"}},   // the sixth is the last two
        {"2", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScalePrefixList(QString::fromLatin1(c.setting)), c.prefixes) << c.setting;
}

// One line of each kind: which End and Home touch, and what they make of it (rate 10).
struct DcRow {
    const char* name;
    const char* code; const char* qty; const char* price; const char* amount; const char* dc; const char* flags;
    // Home runs on the grid that End has left, so afterHome is the result of both steps in turn,
    // not of Home on the amounts as entered.
    const char* afterEnd; const char* afterHome;
};
// Ten percent off 5970 is 5373, expected as 5370; a return gives the same figure with a minus
// sign. The tax-free flag T does not prevent a discount, but M and X do. Prefix 20 is left out
// although the test passes only "21". The bundle costs 1500 where 2 x 1000 would be 2000, so a
// Home that recalculated it would show.
const DcRow kDcRows[] = {
    {"EAN-13 line", "8801234567890", "3", "1990", "5970", "", "", "5370", "5970"},
    {"return line", "8801234567891", "-3", "1990", "-5970", "", "", "-5370", "-5970"},
    {"EAN-8 line", "88012345", "2", "1000", "2000", "", "T", "1800", "2000"},
    {"discounted before", "8801234567892", "3", "1990", "5370", "10", "", "5370", "5970"},
    {"goods number", "1001", "1", "1000", "1000", "", "", "1000", "1000"},
    {"scale goods", "2012345012340", "1", "1234", "1234", "", "", "1234", "1234"},
    {"store's own scale prefix", "2112345012342", "1", "1234", "1234", "", "", "1234", "1234"},
    {"in-house code", "1300000000010", "1", "990", "990", "", "", "990", "990"},
    {"bundle goods", "8801234567893", "2", "1000", "1500", "", "TM", "1500", "1500"},
    {"points excluded", "8801234567894", "1", "1995", "1995", "", "X", "1995", "1995"},
    {"not priced yet", "8801234567895", "1", "", "", "", "", "", ""},
};

// Rows are filled from 1 in table order without gaps, which lets the checks find a line's row by
// counting along the same table.
void FillDcRows(SaleGrid& g)
{
    int row = 1;
    for (const DcRow& r : kDcRows)
        g.line(row++, r.code, r.qty, r.price, r.amount, r.dc, r.flags);
}

TEST(WholeSaleDc, EndAndHomeOverEveryKindOfLine)
{
    const QStringList prefixes = {QStringLiteral("21")};
    SaleGrid g;
    FillDcRows(g);
    // The second argument chooses the action: 0 discounts like End, 1 restores like Home.
    ApplyAllDc(g, 0, W(10), prefixes);
    int row = 1;
    for (const DcRow& r : kDcRows)
        EXPECT_EQ(g.at(row++, ColAmount), QString::fromLatin1(r.afterEnd)) << "End: " << r.name;
    ApplyAllDc(g, 1, W(10), prefixes);
    row = 1;
    for (const DcRow& r : kDcRows)
        EXPECT_EQ(g.at(row++, ColAmount), QString::fromLatin1(r.afterHome)) << "Home: " << r.name;
}

TEST(WholeSaleDc, RatesOneToThirtyOnly)
{
    struct Case { long long rate; int16_t remove; const char* plainLine; const char* discountedLine; };
    // The second line comes in at 5370 with 10 in its percent cell. A new rate starts from
    // quantity times price, not from the reduced amount: 2 percent off 5970 is 5850.6, expected as
    // 5850 on both lines. At 30 percent, 4179 becomes 4170. A rate out of range leaves both lines
    // as entered, whichever action is asked for.
    const Case cases[] = {
        {0, 0, "5970", "5370"},  {0, 1, "5970", "5370"},   // no rate: Home does not restore either
        {31, 0, "5970", "5370"}, {31, 1, "5970", "5370"}, {-5, 1, "5970", "5370"},
        {1, 0, "5970", "5970"},                            // 1 percent restores like Home
        {2, 0, "5850", "5850"},  {30, 0, "4170", "4170"}, {10, 1, "5970", "5970"},
    };
    for (const Case& c : cases) {
        SaleGrid g;
        g.line(1, "8801234567890", "3", "1990", "5970");
        g.line(2, "8801234567892", "3", "1990", "5370", "10");
        ApplyAllDc(g, c.remove, W(c.rate), {});
        EXPECT_EQ(g.at(1, ColAmount), QString::fromLatin1(c.plainLine)) << c.rate << " " << c.remove;
        EXPECT_EQ(g.at(2, ColAmount), QString::fromLatin1(c.discountedLine)) << c.rate << " " << c.remove;
    }
}

TEST(WholeSaleDc, EndTwiceWithTheTotalsBetweenDiscountsOnce)
{
    // PosSettings is shared by the whole process, so the value is set here and not taken from
    // whichever test ran before.
    PosSettings.giSetJulsa = 10;
    SaleGrid g;
    g.line(1, "8801234567890", "3", "1990", "5970");
    ApplyAllDc(g, 0, W(10), {});
    TotalsFromGrid(g, 1);
    // 5370 against 3 x 1990 = 5970 is about 10.05 percent off, and the cell must read 10. This is
    // what tells the next End that the amount is already reduced.
    EXPECT_EQ(g.at(1, ColDc), QStringLiteral("10"));
    ApplyAllDc(g, 0, W(10), {});
    EXPECT_EQ(g.at(1, ColAmount), QStringLiteral("5370"));
    // Without the totals between, the percent cell does not tell and End discounts again.
    GridSet(g, 1, ColDc, QString());
    ApplyAllDc(g, 0, W(10), {});
    // With the percent cell empty, 5370 counts as a full amount: ten percent off is 4833, expected
    // as 4830.
    EXPECT_EQ(g.at(1, ColAmount), QStringLiteral("4830"));
}

// The totals, the first free row and the question whether the sale has lines keep what they read
// of a row only until the row changes, however it changes.
TEST(SaleTotalsFromGrid, FollowEveryChangeOfTheRows)
{
    PosSettings.giSetJulsa = 10;
    SaleGrid g;
    g.line(1, "8801234567890", "3", "1990", "5970");
    g.line(2, "8801234567892", "1", "1000", "1000");
    g.line(3, "8801234567893", "2", "500", "1000");
    // The steps share one grid and build on each other, so moving or inserting one changes the
    // figures expected of those after it.
    struct Step {
        const char* name;
        std::function<void()> change;
        long long total;
        long long qty;
        int firstFree;
        int hasLines;
    };
    // The first total is 5970 + 1000 + 1000 = 7970. Deleting row 1 moves the others up, leaving
    // 4000 + 1000. Emptying the key of row 1 drops only that row: row 2 still counts 1000, yet row
    // 1 is now the first free one. A line on row 5 alone leaves row 1 free. Filling rows 1 to 4
    // gives 400 + 2500 = 2900 and makes row 6 the first free.
    const Step steps[] = {
        {"as entered", [] {}, 7970, 6, 4, 1},
        {"quantity and amount set", [&] { GridSet(g, 2, ColQty, QStringLiteral("4")); GridSet(g, 2, ColAmount, QStringLiteral("4000")); }, 10970, 9, 4, 1},
        {"row deleted", [&] { g.setRow(1); g.setCol(ColCode); g.setAction(SpreadGrid::ActionDeleteRow); }, 5000, 6, 3, 1},
        {"goods key emptied", [&] { GridSet(g, 1, ColGoodsKey, QString()); }, 1000, 2, 1, 1},
        {"goods key set again", [&] { GridSet(g, 1, ColGoodsKey, QStringLiteral("101")); }, 5000, 6, 3, 1},
        {"grid cleared", [&] { ClearGrid(g); }, 0, 0, 1, 0},
        {"new line", [&] { g.line(5, "8801234567894", "1", "2500", "2500"); }, 2500, 1, 1, 1},
        {"first rows filled", [&] { for (int r = 1; r <= 4; ++r) g.line(r, "8801234567895", "1", "100", "100"); }, 2900, 5, 6, 1},
    };
    for (const Step& s : steps) {
        s.change();
        const SaleTotalsFigures f = TotalsFromGrid(g, 1);
        EXPECT_EQ(f.total, Currency::fromInt(s.total)) << s.name;
        EXPECT_EQ(f.qtySum, Currency::fromInt(s.qty)) << s.name;
        // Twice in a row: the same figures from what was kept.
        EXPECT_EQ(TotalsFromGrid(g, 1).total, f.total) << s.name;
        // The first round follows the change, the second finds the rows unchanged; both must give
        // the same answer.
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(FirstFreeRow(g), s.firstFree) << s.name;
            EXPECT_EQ(GridHasLines(g), s.hasLines) << s.name;
        }
    }
}

TEST(WholeSaleDc, RateBoxKeepsOneToThirty)
{
    struct Case { const char* typed; long long rate; };
    // A typed decimal keeps its whole part; digits run together from another notation ("1e1",
    // "0x10") or around a letter are no rate, as one out of range is none.
    const Case cases[] = {{"45", 0},  {"30", 30}, {"7.9", 7},  {"12.5", 12}, {"30.9", 30}, {"0.9", 0},
                          {"7.0", 7}, {"1", 1},   {"0", 0},    {"-5", 0},    {"", 0},     {"1a2", 0},
                          {"1e1", 0}, {"0x10", 0}, {"\xef\xbc\x91\xef\xbc\x95", 15}};
    // The text is read as UTF-8 because one case is written as UTF-8 bytes; Latin-1 would turn
    // each byte into a character of its own.
    for (const Case& c : cases)
        EXPECT_EQ(AllDcRateFromText(QString::fromUtf8(c.typed)), W(c.rate)) << c.typed;
}

} // namespace
