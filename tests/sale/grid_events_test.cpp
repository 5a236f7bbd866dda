// The sales grid's layout and row rules, its number-cell filter under real typing, the focus
// flag, the small entry boxes and the clock labels.
#include "core/settings.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "sale/entry_boxes.h"
#include "sale/frm_main.h"
#include "sale/grid_events.h"
#include "sale/sale_grid.h"
#include "sale_screen_fixture.h"
#include "screen/screen_state.h"
#include "support/amount_box_table.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The row rules on a bare grid of the sales grid's size.
TEST(SaleGridRows, GridHasLinesAndFirstFreeRow)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> keys;   // row, goods key
        bool allRows;                                      // every row 1..150 holds goods
        int16_t hasLines;
        int32_t firstFree;
    };
    // A key counts as goods when it is not zero after trimming. Having lines and the first free
    // row are separate answers: goods in row 150 alone gives 1 and 1, while a full grid gives 1
    // and 0, where 0 means that no row is free.
    const Case cases[] = {
        {"empty grid", {}, false, 0, 1},
        {"zero and blank keys are no goods", {{1, "0"}, {2, ""}, {3, " 0 "}}, false, 0, 1},
        {"a goods line in row 1", {{1, "17"}}, false, 1, 2},
        {"a negative key counts", {{1, "-4"}}, false, 1, 2},
        {"a gap is the first free row", {{1, "5"}, {3, "6"}}, false, 1, 2},
        {"only the last row", {{150, "9"}}, false, 1, 1},
        {"all 150 rows", {}, true, 1, 0},
    };
    for (const Case& c : cases) {
        // A new grid for each case, so no keys are left over from the one before.
        platform::SpreadGrid grid;
        LayOutSaleGrid(grid);
        if (c.allRows)
            for (int row = 1; row <= kSaleGridRows; ++row)
                GridSet(grid, row, ColGoodsKey, QString::number(row));
        for (const auto& [row, key] : c.keys)
            GridSet(grid, row, ColGoodsKey, QString::fromLatin1(key));
        EXPECT_EQ(GridHasLines(grid), c.hasLines) << c.name;
        EXPECT_EQ(FirstFreeRow(grid), c.firstFree) << c.name;
    }
}

TEST(SaleGridRows, SetGridCellActions)
{
    platform::SpreadGrid grid;
    LayOutSaleGrid(grid);
    for (int row = 1; row <= 3; ++row)
        GridSet(grid, row, ColCode, QStringLiteral("code%1").arg(row));
    // Action 0 moves the cursor and leaves the contents alone.
    SetGridCell(grid, 2, ColQty, 0);
    EXPECT_EQ(grid.activeRow(), 2);
    EXPECT_EQ(grid.activeCol(), ColQty);
    // Action 12 empties the cell.
    SetGridCell(grid, 3, ColCode, 12);
    EXPECT_TRUE(GridGet(grid, 3, ColCode).isEmpty());
    // Action 5 deletes the row: row 2 moves up, so row 1 now reads code2. The grid must still have
    // its 150 rows afterwards, or repeated deletions would use it up.
    SetGridCell(grid, 1, ColCode, 5);
    EXPECT_EQ(GridGet(grid, 1, ColCode), QStringLiteral("code2"));
    EXPECT_EQ(grid.maxRows(), kSaleGridRows);
}

class SaleGrid : public SaleScreenTest {
protected:
    // Types the keys one by one into whatever holds the focus, as a keyboard does.
    void type(const QString& keys)
    {
        // The focus widget is looked up for each key because the first key opens the cell editor,
        // which then holds the focus in place of the grid.
        for (QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    QString cell(int row, int col)
    {
        // Reads value(), the number without separators; the layout test uses text() where it wants
        // what the cashier sees.
        platform::SpreadGrid& g = grid();
        g.setRow(row);
        g.setCol(col);
        return g.value();
    }
};

TEST_P(SaleGrid, LayoutOfTheForm)
{
    frmMain& s = open();
    platform::SpreadGrid& g = *s.vaSpread1;
    EXPECT_EQ(g.maxRows(), 150);
    EXPECT_EQ(g.maxCols(), 22);
    const char16_t* const headers[] = {u"바코드", u"상품명 & 규격", u"수량", u"단가", u"합계", u"DC", u"구분",
                                       u"GdsKey", u"면세구분", u"묶음No", u"CmsNo", u"Cms구분(9)", u"단종구분",
                                       u"재고제외", u"점수제외", u"할인제외", u"", u"GdsNo", u"공병금액", u"행사가격",
                                       u"행사구분", u"멀티카드No"};
    for (int c = 1; c <= 22; ++c) {
        // Row 0 addresses the header line and row -1 the column as a whole, so the lock is read
        // for the column and not for one cell.
        g.setRow(0);
        g.setCol(c);
        EXPECT_EQ(g.value(), QString::fromUtf16(headers[c - 1])) << c;
        // Columns 8 to 22 hold working data for the line and stay hidden; of the visible ones only
        // the name, DC and 구분 are locked.
        EXPECT_EQ(g.colHidden(), c >= 8) << c;
        g.setRow(-1);
        EXPECT_EQ(g.lock(), c == 2 || c == 6 || c == 7) << c;
    }
    // Number cells show separators except the discount; text cells keep what they are given.
    GridSet(g, 1, ColQty, QStringLiteral("1200"));
    GridSet(g, 1, ColPrice, QStringLiteral("12345678"));
    // This amount does not fit in 32 bits, so the column has to carry larger numbers than the
    // price does.
    GridSet(g, 1, ColAmount, QStringLiteral("-1234567890123"));
    GridSet(g, 1, ColDc, QStringLiteral("12345"));
    const std::pair<int, const char*> shown[] = {
        {ColQty, "1,200"}, {ColPrice, "12,345,678"}, {ColAmount, "-1,234,567,890,123"}, {ColDc, "12345"}};
    for (const auto& [col, text] : shown) {
        g.setRow(1);
        g.setCol(col);
        EXPECT_EQ(g.text(), QString::fromLatin1(text)) << col;
    }
}

TEST_P(SaleGrid, NumberCellsFilterTheCashiersTyping)
{
    frmMain& s = open();
    struct Case {
        const char* name;
        int col;
        const char* code;    // the row's code cell
        const char* before;  // the cell's number before typing
        const char* keys;
        const char* after;   // the cell's text while the edit is open
        const char* goodsKey = "";   // a goods line takes letters in its code cell as typed
    };
    // While CellEditStarted is 0, the next accepted key replaces the number: over 12, a 7 gives 7
    // and a following 5 gives 75. A refused letter does not use the switch up, so "a5" over 3000
    // ends as 5.
    const Case cases[] = {
        {"first digit replaces", ColQty, "8801", "12", "7", "7"},
        {"later digits append", ColQty, "8801", "12", "75", "75"},
        {"a letter first keeps the number", ColAmount, "8801", "3000", "a", "3000"},
        {"and the next digit still replaces", ColAmount, "8801", "3000", "a5", "5"},
        {"minus first", ColPrice, "8801", "1500", "-", "-"},
        {"minus then a digit", ColPrice, "8801", "1500", "-3", "-3"},
        {"separators and letters dropped", ColPrice, "8801", "1500", "1,2a3", "123"},
        {"no code: the quantity is wiped", ColQty, "", "", "7", ""},
        {"no code: the amount too", ColAmount, "", "", "12", ""},
        {"the code cell is not filtered", ColCode, "", "", "12a-", "12a-", "5"},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSet(grid(), row, ColCode, QString::fromLatin1(c.code));
        GridSet(grid(), row, ColGoodsKey, QString::fromLatin1(c.goodsKey));
        GridSet(grid(), row, c.col, QString::fromLatin1(c.before));
        cursorTo(row, c.col);
        ASSERT_TRUE(focusOn(s.vaSpread1));
        // The switch is shared state which the case before has changed. Without the reset a first
        // 7 would be added to the 12 instead of replacing it.
        CellEditStarted = 0;
        type(QString::fromLatin1(c.keys));
        ASSERT_TRUE(grid().isEditing());
        EXPECT_EQ(cell(row, c.col), QString::fromLatin1(c.after));
        if (c.col != ColCode && !QString::fromLatin1(c.after).isEmpty()) {
            // The filter may rewrite the text while the cashier types, so the caret must end up
            // behind it, at 3 for "123"; otherwise the next digit would land inside the number.
            EXPECT_EQ(grid().selStart(), int(qstrlen(c.after))) << "typing goes on at the end";
        }
        grid().commitEdit();
        // Each case has a row of its own, so the checks after the loop can look back at the second
        // case in row 2 and the sixth in row 6.
        ++row;
    }
    // The committed number is what the cell keeps.
    EXPECT_EQ(cell(2, ColQty), QStringLiteral("75"));
    EXPECT_EQ(cell(6, ColPrice), QStringLiteral("-3"));
}

// The quantity and price cells read what is put in at once (a paste, an input method's text; as
// the first input it replaces the number as a first key does) by the guarded amount reader: taken whole, or refused with the amount boxes' message, the cell
// keeping its number and the next key still replacing it; what is committed is what was taken.
TEST_P(SaleGrid, NumberCellsTakePastedAmountsWholeOrRefuseThem)
{
    frmMain& s = open();
    // The cell's text after the paste; nullptr: refused. Full-width digits were once dropped, a
    // 16-digit paste refused only at the commit.
    const struct {
        // The shared amount cases run in both columns, and the listed pairs give the results that
        // belong to this column: 12345 is refused as a quantity but taken as a price, while
        // "1,500" becomes 1500 in both.
        int col;
        std::vector<AmountBoxCase> cases;
    } columns[] = {
        {int(ColQty), AmountBoxCases("0", "", {{u"12345", nullptr}, {u"1,500", "1500"}, {u"1,2a3", "123"}})},   // beyond a quantity
        {int(ColPrice), AmountBoxCases("0", "", {{u"12345", "12345"}, {u"1,500", "1500"}, {u"1,2a3", "123"}, {u"12원", "12"}, {u"12.5", nullptr}})},
    };
    int row = 1;
    for (const auto& [col, cases] : columns) {
        for (const auto& c : cases) {
            const QString pasted = QString::fromUtf16(c.typed);
            SCOPED_TRACE(std::to_string(col) + " " + pasted.toStdString());
            GridSet(grid(), row, ColCode, QStringLiteral("8801"));
            GridSet(grid(), row, col, QStringLiteral("12"));
            cursorTo(row, col);
            ASSERT_TRUE(focusOn(s.vaSpread1));
            CellEditStarted = 0;
            // item() counts rows and columns from 0, the grid's own calls from 1.
            grid().editItem(grid().item(row - 1, col - 1));
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            // Emptied for each case, so the count of 0 or 1 boxes below belongs to this paste
            // alone.
            services.msg.boxes.clear();
            // The editor opens with the caret after the number: a paste lands there. The empty
            // case wipes the number instead.
            if (pasted.isEmpty()) {
                // Inserting an empty text would change nothing, so the empty case deletes the
                // selected number instead.
                editor->selectAll();
                editor->del();
            } else {
                editor->setCursorPosition(int(editor->text().size()));
                editor->insert(pasted);
            }
            const char* taken = c.shown;
            EXPECT_EQ(cell(row, col), taken ? QString::fromLatin1(taken) : QStringLiteral("12"));
            ASSERT_EQ(services.msg.boxes.size(), taken ? 0u : 1u);
            if (!taken) {
                EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("입력된 숫자가 범위를 넘었습니다."));
                EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("입력오류"));
                EXPECT_TRUE(grid().isEditing());
                // The 12 is still in the editor here. A result of 7 and not 127 shows that the
                // refusal left the first-key switch unused.
                type(QStringLiteral("7"));
                EXPECT_EQ(cell(row, col), QStringLiteral("7"));
            }
            grid().commitEdit();
            EXPECT_EQ(cell(row, col), taken ? QString::fromLatin1(taken) : QStringLiteral("7"));
            ++row;
        }
    }
    // After the first keystroke a paste joins what was typed, its stray characters dropped.
    GridSet(grid(), row, ColCode, QStringLiteral("8801"));
    GridSet(grid(), row, ColPrice, QStringLiteral("12"));
    cursorTo(row, ColPrice);
    ASSERT_TRUE(focusOn(s.vaSpread1));
    CellEditStarted = 0;
    type(QStringLiteral("7"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    services.msg.boxes.clear();
    editor->insert(QStringLiteral("1,2a3"));
    // The 7 has replaced the 12 and used the switch up, so the paste is appended: 7 and 123 give
    // 7123. Had it counted as first input, 123 would be left.
    EXPECT_EQ(cell(row, ColPrice), QStringLiteral("7123"));
    EXPECT_TRUE(services.msg.boxes.empty());
    grid().commitEdit();
    EXPECT_EQ(cell(row, ColPrice), QStringLiteral("7123"));
}

TEST_P(SaleGrid, ProgramWritesAreNotFiltered)
{
    open();
    // A row without a code keeps what the program writes; the first-keystroke switch stays.
    CellEditStarted = 0;
    GridSet(grid(), 4, ColQty, QStringLiteral("3"));
    GridSet(grid(), 4, ColAmount, QStringLiteral("4500"));
    // The same write typed by hand into a row without a code is wiped, so the filter has to tell
    // typing from writes by the program.
    EXPECT_EQ(cell(4, ColQty), QStringLiteral("3"));
    EXPECT_EQ(cell(4, ColAmount), QStringLiteral("4500"));
    EXPECT_EQ(CellEditStarted, 0);
}

TEST_P(SaleGrid, FocusFlagFollowsTheGrid)
{
    frmMain& s = open();
    EXPECT_EQ(s.GridHasFocus, 1);
    EXPECT_FALSE(s.lblLine->autoFillBackground());
    ASSERT_TRUE(focusOn(s.cmdHelp));
    EXPECT_EQ(s.GridHasFocus, 0);
    EXPECT_TRUE(s.lblLine->autoFillBackground());
    // An open cell editor is still the grid.
    cursorTo(1, ColCode);
    ASSERT_TRUE(focusOn(s.vaSpread1));
    // Typing moves the focus from the grid to its editor, so the flag cannot simply drop when the
    // grid widget loses the focus.
    type(QStringLiteral("88"));
    ASSERT_TRUE(grid().isEditing());
    EXPECT_EQ(s.GridHasFocus, 1);
}

TEST_P(SaleGrid, HandScannerBoxHandsOverItsDigits)
{
    frmMain& s = open();
    struct Case {
        const char* typed;
        const char* handed;   // nullptr: dropped
    };
    // Only the digits count: "A-880123b" has six and is handed over, "12-345" has five and is
    // dropped.
    const Case cases[] = {
        {"A-880123b", "880123"},
        {"  88-0123-4567893 ", "8801234567893"},
        {"12-345", nullptr},
        {"abc", nullptr},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dispatched.clear();
        cursorTo(row, ColCode);
        OpenHandScanner(s);
        // The box may get the focus only after events have run, and keys sent earlier would not
        // test it as the cashier uses it.
        ASSERT_TRUE(WaitFor([&] { return s.BarScanTxt->hasFocus(); }));
        EXPECT_TRUE(s.BarScanFme->isVisible());
        EXPECT_EQ(platform::BackColor(s.BarScanTxt), 0x0080FFFFu);
        QTest::keyClicks(s.BarScanTxt, QString::fromLatin1(c.typed));
        QTest::keyClick(s.BarScanTxt, Qt::Key_Return);
        if (c.handed) {
            ASSERT_EQ(dispatched.size(), 1u);
            EXPECT_EQ(dispatched[0].row, row);
            EXPECT_EQ(dispatched[0].code, QString::fromLatin1(c.handed));
            // Only a code that was handed over moves on to the next row; after a dropped one the
            // row's code cell is still empty and serves the next case.
            ++row;
        } else {
            EXPECT_TRUE(dispatched.empty());
            EXPECT_TRUE(GridGet(grid(), row, ColCode).isEmpty());
        }
        EXPECT_TRUE(WaitFor([&] { return s.GridHasFocus == 1; }));
        EXPECT_FALSE(s.BarScanFme->isVisible());
        EXPECT_EQ(platform::BackColor(s.BarScanTxt), platform::kWinWhite);
    }
}

TEST_P(SaleGrid, HandScannerBoxClosesOnLeavingKeys)
{
    frmMain& s = open();
    // The flag tells whether the key closes the box. Left and a digit are ordinary input and must
    // leave it open.
    const std::pair<Qt::Key, bool> keys[] = {{Qt::Key_Tab, true},  {Qt::Key_Escape, true}, {Qt::Key_Up, true},
                                             {Qt::Key_Down, true}, {Qt::Key_F1, true},     {Qt::Key_F12, true},
                                             {Qt::Key_Left, false}, {Qt::Key_5, false}};
    for (const auto& [key, closes] : keys) {
        SCOPED_TRACE(int(key));
        OpenHandScanner(s);
        ASSERT_TRUE(WaitFor([&] { return s.BarScanTxt->hasFocus(); }));
        // A complete barcode is in the box, so the check on dispatched shows that leaving by these
        // keys hands nothing over.
        QTest::keyClicks(s.BarScanTxt, QStringLiteral("8801234567893"));
        QTest::keyClick(s.BarScanTxt, key);
        EXPECT_EQ(!s.BarScanFme->isVisible(), closes);
        EXPECT_EQ(s.GridHasFocus == 1, closes);
        EXPECT_TRUE(dispatched.empty());
        // For the keys that left the box open, moving the focus to the grid is what closes it;
        // after the others it is closed already. Either way the next key starts from a closed box.
        ASSERT_TRUE(focusOn(s.vaSpread1));
        EXPECT_FALSE(s.BarScanFme->isVisible()) << "leaving the box closes it";
    }
}

TEST_P(SaleGrid, GoodsEditPasswordBox)
{
    insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("PosGdsPass")}, {"RegChar", QStringLiteral("Ab 1")}});
    frmMain& s = open();
    std::vector<std::pair<int, int>> edits;
    // The recorder takes the place of the goods edit window, so no modal window blocks the test.
    // It refers to the local list and must be removed before the test ends.
    SetGoodsEditOpener([&](int row, int col) { edits.emplace_back(row, col); });
    struct Case {
        const char* typed;
        Qt::Key key;
        bool edits;
        const char* kept;   // GdsPassEntered afterwards
    };
    // The order matters: GdsPassEntered carries over from case to case, and the Esc case expects
    // the "Ab1" which the third one left there.
    const Case cases[] = {
        {"Ab 1", Qt::Key_Return, true, "Ab 1"},
        {"ab 1", Qt::Key_Return, false, "ab 1"},   // case counts
        {"Ab1", Qt::Key_Return, false, "Ab1"},     // and spaces
        {"Ab 1", Qt::Key_Escape, false, "Ab1"},    // Esc keeps the last attempt
    };
    // The opener must get row 3 from the cursor, but the goods key column whatever column the
    // cursor is in.
    cursorTo(3, ColCode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edits.clear();
        OpenGoodsPassword(s);
        ASSERT_TRUE(WaitFor([&] { return s.txtNumber->hasFocus(); }));
        // The box opens empty even though the last attempt is still kept in GdsPassEntered.
        EXPECT_TRUE(s.txtNumber->text().isEmpty());
        EXPECT_TRUE(s.vaSpread1->isEnabled());
        QTest::keyClicks(s.txtNumber, QString::fromLatin1(c.typed));
        QTest::keyClick(s.txtNumber, c.key);
        EXPECT_EQ(edits.size(), c.edits ? 1u : 0u);
        if (c.edits) {
            EXPECT_EQ(edits[0], std::make_pair(3, int(ColGoodsKey)));
        }
        EXPECT_EQ(GdsPassEntered, QString::fromLatin1(c.kept));
        EXPECT_FALSE(s.fraNumber->isVisible());
        EXPECT_TRUE(WaitFor([&] { return s.GridHasFocus == 1; }));
    }
    EXPECT_EQ(s.txtNumber->echoMode(), QLineEdit::Password);
    EXPECT_EQ(s.txtNumber->maxLength(), 10);
    SetGoodsEditOpener({});
}

TEST_P(SaleGrid, EmptyStoredPasswordMatchesAnEmptyBox)
{
    // No password row is inserted here, so the stored password is empty and Enter in the untouched
    // box counts as a match.
    frmMain& s = open();
    int edits = 0;
    SetGoodsEditOpener([&](int, int) { ++edits; });
    OpenGoodsPassword(s);
    ASSERT_TRUE(WaitFor([&] { return s.txtNumber->hasFocus(); }));
    QTest::keyClick(s.txtNumber, Qt::Key_Return);
    EXPECT_EQ(edits, 1);
    SetGoodsEditOpener({});
}

TEST_P(SaleGrid, TerminalNumberBoxTakesNoTyping)
{
    frmMain& s = open();
    ASSERT_TRUE(focusOn(s.txtPosNo));
    QTest::keyClicks(s.txtPosNo, QStringLiteral("79"));
    // The 3 is the terminal number the screen opened with; the typed 79 must neither replace it
    // nor be added.
    EXPECT_EQ(s.txtPosNo->text(), QStringLiteral("3"));
}

TEST_P(SaleGrid, ClockLabelsShowTheClockService)
{
    services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(14, 15, 0)));
    frmMain& s = open();
    EXPECT_TRUE(s.Timer1.enabled());
    EXPECT_EQ(s.Timer1.interval(), 1000);
    // The running clock picks the time up at its next tick.
    ASSERT_TRUE(WaitFor([&] { return s.lblTime->text() == u"14:15:00"; }));
    EXPECT_EQ(s.lblNow->text(), QStringLiteral("2021-07-15"));
    services.clock.set(QDateTime(QDate(2022, 1, 2), QTime(9, 5, 7)));
    // The tick is called by hand to save waiting for the one-second timer. A timer tick in between
    // would do no harm, as it reads the same set clock.
    s.Timer1_Timer();
    EXPECT_EQ(s.lblNow->text(), QStringLiteral("2022-01-02"));
    EXPECT_EQ(s.lblTime->text(), QStringLiteral("09:05:07"));
    // The clock goes backwards here, so the labels have to be read anew from the service at each
    // tick and cannot be counted on from the last value.
    services.clock.set(QDateTime(QDate(2021, 12, 31), QTime(23, 59, 59)));
    s.Timer1_Timer();
    EXPECT_EQ(s.lblNow->text(), QStringLiteral("2021-12-31"));
    EXPECT_EQ(s.lblTime->text(), QStringLiteral("23:59:59"));
}

ZEVPOS_DB_TEST(SaleGrid);

} // namespace
