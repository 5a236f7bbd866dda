#include "core/pos_error.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QRegularExpression>
#include "support/wait_for.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using platform::SpreadGrid;
using namespace platform;

namespace {

// A sales-grid-like layout: code, name, quantity, price, amount, and a hidden key column.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<SpreadGrid>();
        grid->setMaxCols(6);
        grid->setMaxRows(10);
        grid->setTextCell(1, 60);
        grid->setTextCell(2, 60);
        grid->setNumberCell(3, Currency::fromInt(-9999), Currency::fromInt(9999), 0, true);
        grid->setNumberCell(4, Currency::fromInt(-99999999), Currency::fromInt(99999999), 0, true);
        grid->setNumberCell(5, Currency::fromInt(-9999999), Currency::fromInt(9999999), 2, true);
        grid->setRow(-1);
        grid->setCol(2);
        grid->setLock(true);
        grid->setCol(6);
        grid->setColHidden(true);
    }

    // Shows the grid with the keyboard focus on it and the cursor on (row, col).
    void focusAt(int row, int col)
    {
        grid->resize(600, 300);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        grid->activateWindow();
        grid->setFocus();
        grid->setRow(row);
        grid->setCol(col);
        grid->setAction(SpreadGrid::ActionActiveCell);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        ASSERT_TRUE(WaitFor([&] { return grid->hasFocus(); }));
    }

    // Real key events go to whatever widget holds the focus (the grid or its cell editor).
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, m);
    }
    static void type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w, char(c.toLatin1()));
        }
    }

    std::unique_ptr<SpreadGrid> grid;
};

TEST_F(GridTest, CurrentCellIsNotTheCursor)
{
    focusAt(2, 1);
    EXPECT_EQ(GridSet(*grid, 5, 4, QStringLiteral("1500")), QString());
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->activeRow(), 2);
    EXPECT_EQ(grid->activeCol(), 1);
    EXPECT_EQ(GridGet(*grid, 5, 4), u"1500");

    grid->setRow(7);
    grid->setCol(3);
    EXPECT_EQ(grid->activeRow(), 2) << "setting Row/Col must not move the cursor";
    grid->setAction(SpreadGrid::ActionActiveCell);
    EXPECT_EQ(grid->activeRow(), 7);
    EXPECT_EQ(grid->activeCol(), 3);

    // GridGet trims; an empty cell gives the empty text.
    GridSet(*grid, 1, 1, QStringLiteral("  12  "));
    EXPECT_EQ(GridGet(*grid, 1, 1), u"12");
    EXPECT_EQ(GridGet(*grid, 9, 1), QString());

    // A cell outside the grid is an error that reaches the caller.
    EXPECT_THROW(GridGet(*grid, 11, 1), PosError);
    EXPECT_THROW(GridSet(*grid, 1, 7, QStringLiteral("x")), PosError);
    grid->setRow(1);
    grid->setCol(1);
    EXPECT_THROW(grid->setAction(3), PosError);
}

TEST_F(GridTest, DeleteRowAndClearActions)
{
    for (int r = 1; r <= 4; ++r)
        GridSet(*grid, r, 1, QStringLiteral("code%1").arg(r));
    GridSet(*grid, 10, 1, QStringLiteral("last"));
    grid->setRow(2);
    grid->setAction(SpreadGrid::ActionDeleteRow);
    EXPECT_EQ(grid->maxRows(), 10);
    EXPECT_EQ(GridGet(*grid, 1, 1), u"code1");
    EXPECT_EQ(GridGet(*grid, 2, 1), u"code3");
    EXPECT_EQ(GridGet(*grid, 3, 1), u"code4");
    EXPECT_EQ(GridGet(*grid, 9, 1), u"last");
    EXPECT_EQ(GridGet(*grid, 10, 1), QString());
    // The row added at the end keeps the column's lock.
    grid->setRow(10);
    grid->setCol(2);
    EXPECT_TRUE(grid->lock());

    // Clear one cell.
    GridSet(*grid, 1, 3, QStringLiteral("5"));
    grid->setRow(1);
    grid->setCol(1);
    grid->setAction(SpreadGrid::ActionClearText);
    EXPECT_EQ(GridGet(*grid, 1, 1), QString());
    EXPECT_EQ(GridGet(*grid, 1, 3), u"5");

    // Clear a block: rows 2-3, columns 1-3 only.
    GridSet(*grid, 2, 3, QStringLiteral("7"));
    GridSet(*grid, 2, 4, QStringLiteral("100"));
    grid->setRow(2);
    grid->setRow2(3);
    grid->setCol(1);
    grid->setCol2(3);
    grid->setBlockMode(true);
    grid->setAction(SpreadGrid::ActionClearText);
    grid->setBlockMode(false);
    EXPECT_EQ(GridGet(*grid, 2, 1), QString());
    EXPECT_EQ(GridGet(*grid, 3, 1), QString());
    EXPECT_EQ(GridGet(*grid, 2, 3), QString());
    EXPECT_EQ(GridGet(*grid, 2, 4), u"100");
    EXPECT_EQ(GridGet(*grid, 9, 1), u"last");
}

TEST_F(GridTest, LocksRefuseTypingButNotTheProgram)
{
    GridSet(*grid, 1, 2, QStringLiteral("상품"));
    focusAt(1, 2);
    type(QStringLiteral("ab"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_EQ(GridGet(*grid, 1, 2), u"상품");
    EXPECT_FALSE(grid->isEditing());

    // An unlocked cell takes typing; locking the whole grid makes it read-only.
    grid->setRow(1);
    grid->setCol(1);
    grid->setAction(SpreadGrid::ActionActiveCell);
    type(QStringLiteral("12"));
    key(Qt::Key_Return);
    EXPECT_EQ(GridGet(*grid, 1, 1), u"12");
    grid->setRow(-1);
    grid->setCol(-1);
    grid->setLock(true);
    type(QStringLiteral("3"));
    EXPECT_EQ(GridGet(*grid, 1, 1), u"12");
    // The program still writes a locked cell.
    GridSet(*grid, 1, 1, QStringLiteral("99"));
    EXPECT_EQ(GridGet(*grid, 1, 1), u"99");
}

TEST_F(GridTest, NumberCellsShowFormattedAndReadPlain)
{
    struct Case { int col; const char16_t* set; const char16_t* value; const char16_t* text; };
    const Case cases[] = {
        {4, u"1500", u"1500", u"1,500"},
        {4, u"1,234,567", u"1234567", u"1,234,567"},
        {4, u"-1234", u"-1234", u"-1,234"},
        {4, u"0", u"0", u"0"},
        {4, u"", u"", u""},
        {5, u"3.5", u"3.5", u"3.50"},
        {5, u"1234.567", u"1234.567", u"1,234.57"},
        {3, u"999", u"999", u"999"},
    };
    for (const Case& c : cases) {
        GridSet(*grid, 1, c.col, QString::fromUtf16(c.set));
        EXPECT_EQ(GridGet(*grid, 1, c.col), QString::fromUtf16(c.value)) << c.col << " " << QString::fromUtf16(c.set).toStdString();
        EXPECT_EQ(grid->text(), QString::fromUtf16(c.text));
    }

    // Typed numbers are committed as plain values; one outside min..max is refused.
    GridSet(*grid, 2, 3, QStringLiteral("12"));
    focusAt(2, 3);
    type(QStringLiteral("34"));
    key(Qt::Key_Return);
    EXPECT_EQ(GridGet(*grid, 2, 3), u"1234");
    EXPECT_EQ(grid->text(), u"1,234");
    type(QStringLiteral("5"));   // 12345 is above 9999
    key(Qt::Key_Return);
    EXPECT_EQ(GridGet(*grid, 2, 3), u"1234");
    GridSet(*grid, 2, 3, QString());
    type(QStringLiteral("1a"));
    key(Qt::Key_Return);
    EXPECT_EQ(GridGet(*grid, 2, 3), QString()) << "text that is not a number is refused";
}

// A long grid's rows that nothing wrote yet act as rows written empty: they read empty in the
// column's colours, take the column's lock and number format when typed into, follow a whole
// column's lock set later, and every row, hidden or added later, has the grid's row height.
TEST_F(GridTest, RowsNotWrittenYetActAsWrittenOnes)
{
    constexpr int kRows = 20000;
    grid->setMaxRows(kRows);
    grid->setRowHeightUnits(-1, 20);
    const int height = grid->rowHeight(0);
    grid->setRowHidden(kRows - 2, true);
    grid->setRowHeightUnits(-1, 14);
    const int smaller = grid->rowHeight(0);
    ASSERT_NE(smaller, height);
    grid->setRowHidden(kRows - 2, false);
    grid->setMaxRows(kRows + 5);
    for (int r : {1, kRows / 2, kRows - 1, kRows, kRows + 5})
        EXPECT_EQ(grid->rowHeight(r - 1), smaller) << r;

    for (int c = 1; c <= 5; ++c) {
        grid->setRow(kRows);
        grid->setCol(c);
        EXPECT_EQ(grid->value(), QString()) << c;
        EXPECT_EQ(grid->text(), QString()) << c;
        EXPECT_EQ(grid->lock(), c == 2) << c;
        EXPECT_EQ(grid->backColor(), kWinWhite) << c;
        EXPECT_EQ(grid->foreColor(), kWinBlack) << c;
    }
    // Delete on an empty row clears nothing; typing goes in as in any row: a number formatted, a
    // locked column refused.
    focusAt(kRows + 5, 4);
    key(Qt::Key_Delete);
    EXPECT_EQ(GridGet(*grid, kRows + 5, 4), QString());
    type(QStringLiteral("1500"));
    key(Qt::Key_Return);
    EXPECT_EQ(GridGet(*grid, kRows + 5, 4), u"1500");
    grid->setRow(kRows + 5);
    grid->setCol(4);
    EXPECT_EQ(grid->text(), u"1,500");
    EXPECT_EQ(grid->item(kRows + 4, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    focusAt(kRows - 1, 2);
    type(QStringLiteral("ab"));
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(GridGet(*grid, kRows - 1, 2), QString());

    // A whole column locked and then one cell of it opened again.
    grid->setRow(-1);
    grid->setCol(1);
    grid->setLock(true);
    grid->setRow(kRows - 3);
    EXPECT_TRUE(grid->lock());
    grid->setLock(false);
    EXPECT_FALSE(grid->lock());
    grid->setRow(kRows - 4);
    EXPECT_TRUE(grid->lock());
    focusAt(kRows - 3, 1);
    type(QStringLiteral("x"));
    key(Qt::Key_Return);
    EXPECT_EQ(GridGet(*grid, kRows - 3, 1), u"x");
    // A column turned into numbers later shows the rows written before in its format.
    grid->setNumberCell(1, Currency::fromInt(0), Currency::fromInt(99999), 0, true);
    GridSet(*grid, kRows / 2, 1, QStringLiteral("12345"));
    grid->setRow(kRows / 2);
    EXPECT_EQ(grid->text(), u"12,345");
}

TEST_F(GridTest, EnterOnAnEditedCellReachesKeyDownCommitted)
{
    GridSet(*grid, 1, 1, QStringLiteral("880"));
    focusAt(1, 1);
    struct Seen { int key, shift; QString value; bool editing; };
    std::vector<Seen> seen;
    QObject::connect(grid.get(), &SpreadGrid::KeyDown, grid.get(), [&](int& k, int& s) {
        seen.push_back({k, s, GridGet(*grid, 1, 1), grid->isEditing()});
        k = 0;
        s = 0;
    });
    type(QStringLiteral("1234"));
    EXPECT_TRUE(grid->isEditing());
    key(Qt::Key_Return);
    ASSERT_FALSE(seen.empty());
    const Seen& enter = seen.back();
    EXPECT_EQ(enter.key, vbKeyReturn);
    EXPECT_EQ(enter.shift, 0);
    EXPECT_EQ(enter.value, u"8801234") << "typing appends to the cell's text";
    EXPECT_FALSE(enter.editing) << "the editor is committed before the key-down";
    EXPECT_EQ(grid->activeRow(), 1);

    // The same for a function key with Shift, read as Windows codes.
    seen.clear();
    type(QStringLiteral("5"));
    key(Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_EQ(seen.size(), 3u);   // 5, Shift, F2
    EXPECT_EQ(seen[1].key, vbKeyShift);
    EXPECT_TRUE(seen[1].editing) << "Shift alone leaves the editor open";
    EXPECT_EQ(seen[2].key, vbKeyF2);
    EXPECT_EQ(seen[2].shift, int(vbShiftMask));
    EXPECT_EQ(seen[2].value, u"88012345");
    EXPECT_FALSE(seen[2].editing);
}

TEST_F(GridTest, KeyDownBeforeKeyPressAndCancelling)
{
    focusAt(3, 1);
    QStringList order;
    bool stopDown = false;
    int pressReplace = -1;   // -1 leaves the character alone
    QObject::connect(grid.get(), &SpreadGrid::KeyDown, grid.get(), [&](int& k, int& s) {
        order << QStringLiteral("down %1/%2").arg(k).arg(s);
        if (stopDown && k == vbKeyDown) {
            k = 0;
            s = 0;
        }
    });
    QObject::connect(grid.get(), &SpreadGrid::KeyPress, grid.get(), [&](int& a) {
        order << QStringLiteral("press %1").arg(a);
        if (pressReplace >= 0)
            a = pressReplace;
    });

    type(QStringLiteral("a"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("down 65/0"), QStringLiteral("press 97")}));
    EXPECT_EQ(GridGet(*grid, 3, 1), u"a");

    // Shift+b: key code of B with shift 1, character "B".
    order.clear();
    QTest::keyClick(QApplication::focusWidget(), 'B', Qt::ShiftModifier);
    EXPECT_EQ(order, (QStringList{QStringLiteral("down 16/1"), QStringLiteral("down 66/1"), QStringLiteral("press 66")}));

    // Swallowing and replacing the character.
    pressReplace = 0;
    type(QStringLiteral("c"));
    pressReplace = 'X';
    type(QStringLiteral("d"));
    pressReplace = -1;
    key(Qt::Key_Return);
    EXPECT_EQ(GridGet(*grid, 3, 1), u"aBX");

    // Zeroing key code and shift stops the grid's own move; leaving them moves the cursor.
    stopDown = true;
    key(Qt::Key_Down);
    EXPECT_EQ(grid->activeRow(), 3);
    stopDown = false;
    key(Qt::Key_Down);
    EXPECT_EQ(grid->activeRow(), 4);
    key(Qt::Key_Up);
    EXPECT_EQ(grid->activeRow(), 3);

    // Keypad digits and the main keyboard's = and . keys.
    order.clear();
    key(Qt::Key_5, Qt::KeypadModifier);
    key(Qt::Key_Equal);
    key(Qt::Key_Period);
    EXPECT_EQ(order.filter(QStringLiteral("down")),
              (QStringList{QStringLiteral("down 101/0"), QStringLiteral("down 187/0"), QStringLiteral("down 190/0")}));
}

TEST_F(GridTest, ChangeOnlyWhileTypingAndWritesReachTheEditor)
{
    GridSet(*grid, 1, 1, QStringLiteral("8801"));
    std::vector<std::pair<int, int>> changes;
    // A number-cell filter like the sales screen's: keep digits and "-", caret to the end.
    QObject::connect(grid.get(), &SpreadGrid::Change, grid.get(), [&](int col, int row) {
        changes.emplace_back(col, row);
        QString t = GridGet(*grid, row, col);
        t.remove(QRegularExpression(QStringLiteral("[^0-9-]")));
        GridSet(*grid, row, col, t);
        grid->setSelStart(int(t.size()));
    });
    GridSet(*grid, 1, 3, QStringLiteral("5"));
    EXPECT_TRUE(changes.empty()) << "program writes raise no Change";

    focusAt(1, 3);
    type(QStringLiteral("1a2"));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], std::make_pair(3, 1));
    EXPECT_EQ(GridGet(*grid, 1, 3), u"512") << "a write during the edit replaces the editor's text";
    EXPECT_EQ(grid->selStart(), 3);
    key(Qt::Key_Backspace);
    EXPECT_EQ(changes.size(), 4u);
    key(Qt::Key_Return);
    EXPECT_EQ(GridGet(*grid, 1, 3), u"51");
}

TEST_F(GridTest, FocusEventsHiddenColumnsColoursAndInputMethod)
{
    int gained = 0, lost = 0;
    QObject::connect(grid.get(), &SpreadGrid::GotFocus, grid.get(), [&] { ++gained; });
    QObject::connect(grid.get(), &SpreadGrid::LostFocus, grid.get(), [&] { ++lost; });
    focusAt(1, 5);
    EXPECT_EQ(gained, 1);
    type(QStringLiteral("7"));   // the editor takes the focus: still inside the grid
    key(Qt::Key_Return);
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(grid->testAttribute(Qt::WA_InputMethodEnabled));
    type(QStringLiteral("1"));
    ASSERT_TRUE(grid->isEditing());
    EXPECT_FALSE(QApplication::focusWidget()->testAttribute(Qt::WA_InputMethodEnabled));
    key(Qt::Key_Escape);

    // Right from column 5 skips the hidden column 6: there is nowhere to go.
    key(Qt::Key_Right);
    EXPECT_EQ(grid->activeCol(), 5);
    key(Qt::Key_End);
    EXPECT_EQ(grid->activeCol(), 5);
    grid->setCol(6);
    EXPECT_TRUE(grid->colHidden());

    // Colours per block, as Windows colour numbers.
    grid->setRow(1);
    grid->setRow2(2);
    grid->setCol(1);
    grid->setCol2(2);
    grid->setBlockMode(true);
    grid->setBackColor(0x0080FFFF);
    grid->setBlockMode(false);
    grid->setRow(2);
    grid->setCol(2);
    EXPECT_EQ(grid->backColor(), 0x0080FFFFu);
    EXPECT_EQ(grid->item(1, 1)->background().color(), QColor(255, 255, 0x80));
    grid->setRow(3);
    EXPECT_EQ(grid->backColor(), kWinWhite);

    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    ASSERT_TRUE(WaitFor([&] { return lost == 1; }));
}

// A batch announces its cell changes once, as one block, when the outermost batch ends; rows
// deleted inside it announce what was pending first, and the rows' own notices go out as usual.
TEST_F(GridTest, BatchAnnouncesItsCellsOnceAsOneBlock)
{
    QStringList heard;
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        heard << QStringLiteral("%1,%2-%3,%4").arg(a.row() + 1).arg(a.column() + 1).arg(b.row() + 1).arg(b.column() + 1);
    });
    QObject::connect(grid->model(), &QAbstractItemModel::rowsRemoved, [&] { heard << QStringLiteral("removed"); });
    const auto set = [&](int r, int c, const char* text) { GridSet(*grid, r, c, QString::fromLatin1(text)); };
    struct Case {
        const char* name;
        std::function<void()> steps;
        const char* heard;   // the notices, as a pattern
    };
    const Case cases[] = {
        {"no batch", [&] { set(2, 1, "a"); set(2, 4, "100"); }, "2,1-2,1\\|2,4-2,4"},
        {"one batch", [&] {
             GridBatch b(*grid);
             set(3, 4, "1");
             set(3, 1, "b");
             grid->setRow(4);
             grid->setCol(3);
             grid->setBackColor(0x000000FFu);
             grid->setLock(true);
             EXPECT_EQ(GridGet(*grid, 3, 4), QStringLiteral("1")) << "read inside the batch";
         }, "3,1-4,4"},
        {"nested batches", [&] {
             GridBatch outer(*grid);
             { GridBatch inner(*grid); set(5, 2, "c"); }
             set(6, 5, "2");
         }, "5,2-6,5"},
        {"nothing changed", [&] { GridBatch b(*grid); set(5, 2, "c"); }, ""},
        {"row deleted inside", [&] {
             GridBatch b(*grid);
             set(7, 1, "d");
             grid->setRow(1);
             grid->setCol(1);
             grid->setAction(SpreadGrid::ActionDeleteRow);
             set(8, 1, "e");
         }, "7,1-7,1\\|removed\\|8,1-8,1"},   // the row added at the end is made empty: no cell notices
    };
    for (const Case& c : cases) {
        heard.clear();
        c.steps();
        const QString all = heard.join(u'|');
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(%1)$").arg(QLatin1String(c.heard))).match(all).hasMatch())
            << c.name << ": " << all.toStdString();
    }
    // The values and the cell states written inside the batches stay.
    EXPECT_EQ(GridGet(*grid, 2, 4), QStringLiteral("1")) << "row 3 moved up";
    grid->setRow(3);
    grid->setCol(3);
    EXPECT_EQ(grid->backColor(), 0x000000FFu);
    EXPECT_TRUE(grid->lock());
}

// Outside a batch each write that changes a cell is heard once, with the roles it changed, and one
// that changes nothing is not heard; what the view reads through the model is what was written,
// also for cells written through the model itself or made by it.
TEST_F(GridTest, EveryChangeOfACellIsHeardOnceWithItsRoles)
{
    QStringList heard;
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                         QList<int> r = roles;
                         std::sort(r.begin(), r.end());
                         QStringList names;
                         for (int x : r)
                             names << QString::number(x);
                         heard << QStringLiteral("%1,%2-%3,%4:%5")
                                      .arg(a.row() + 1).arg(a.column() + 1).arg(b.row() + 1).arg(b.column() + 1)
                                      .arg(names.join(u' '));
                     });
    QAbstractItemModel* m = grid->model();
    const auto at = [&](int r, int c) {
        grid->setRow(r);
        grid->setCol(c);
    };
    const QString value = QString::number(Qt::UserRole), shown = QStringLiteral("0 2");
    GridSet(*grid, 4, 1, QStringLiteral("w"));   // a cell made already (see the end for one that is not)
    struct Case {
        const char* name;
        std::function<void()> steps;
        QString heard;
    };
    const Case cases[] = {
        {"text", [&] { GridSet(*grid, 2, 1, QStringLiteral("a")); }, QStringLiteral("2,1-2,1:0 2 ") + value},
        {"same text", [&] { GridSet(*grid, 2, 1, QStringLiteral("a")); }, QString()},
        {"number, shown the same", [&] { GridSet(*grid, 2, 4, QStringLiteral("1500")); },
         QStringLiteral("2,4-2,4:0 2 ") + value},
        {"same number typed with a separator", [&] { GridSet(*grid, 2, 4, QStringLiteral("1,500")); }, QString()},
        {"back colour", [&] { at(2, 1); grid->setBackColor(0x000000FFu); },
         QStringLiteral("2,1-2,1:8 %1").arg(Qt::UserRole + 2)},
        {"same back colour", [&] { at(2, 1); grid->setBackColor(0x000000FFu); }, QString()},
        {"fore colour", [&] { at(2, 1); grid->setForeColor(0x00FF0000u); },
         QStringLiteral("2,1-2,1:9 %1").arg(Qt::UserRole + 3)},
        {"shown text through the model", [&] { m->setData(m->index(3, 0), QStringLiteral("x")); },
         QStringLiteral("4,1-4,1:") + shown},
        {"same through the model", [&] { m->setData(m->index(3, 0), QStringLiteral("x")); }, QString()},
    };
    for (const Case& c : cases) {
        heard.clear();
        c.steps();
        EXPECT_EQ(heard.join(u'|'), c.heard) << c.name;
    }
    EXPECT_EQ(m->data(m->index(1, 3)), QVariant(QStringLiteral("1,500")));
    EXPECT_EQ(m->data(m->index(1, 3), Qt::EditRole), QVariant(QStringLiteral("1,500")));
    EXPECT_EQ(GridGet(*grid, 2, 4), QStringLiteral("1500"));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
    EXPECT_FALSE(m->data(m->index(2, 0), Qt::BackgroundRole).isValid()) << "a cell never coloured";
    EXPECT_EQ(grid->item(3, 0)->text(), QStringLiteral("x"));

    // A cell the model makes itself (its row came after the cells were laid) keeps the same roles.
    grid->setItem(0, 0, nullptr);
    heard.clear();
    m->setData(m->index(0, 0), QStringLiteral("y"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("y"));
    EXPECT_EQ(heard.join(u'|'), QStringLiteral("1,1-1,1:")) << "a new cell: every role";
    GridSet(*grid, 1, 1, QStringLiteral("z"));
    EXPECT_EQ(GridGet(*grid, 1, 1), QStringLiteral("z"));
    EXPECT_EQ(m->data(m->index(0, 0)), QVariant(QStringLiteral("z")));
}

TEST(WinColors, ConvertInOnePlace)
{
    EXPECT_EQ(ParseWinColor(QStringLiteral("&H0080FFFF")), 0x0080FFFF);
    EXPECT_EQ(ParseWinColor(QStringLiteral("&H80C0FF&")), 0x0080C0FF);
    EXPECT_EQ(ParseWinColor(QStringLiteral("0x00C0FFFF")), 0x00C0FFFF);
    EXPECT_EQ(ParseWinColor(QStringLiteral("14535134")), 14535134);
    EXPECT_EQ(ParseWinColor(QStringLiteral("&Hxyz")), -1);
    EXPECT_EQ(ParseWinColor(QString()), -1);
    EXPECT_EQ(WinColor(0x00CAE2C7), QColor(0xC7, 0xE2, 0xCA));
    EXPECT_EQ(ToWinColor(QColor(222, 201, 221)), 14535134u);
    EXPECT_EQ(WinColorText(0x0080FFFF), u"&H0080FFFF");
    EXPECT_TRUE(WinColor(0x80000012).isValid());
}

TEST(WinKeys, QtKeysMapToWindowsCodes)
{
    struct Case { int qt; Qt::KeyboardModifiers m; int win; };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, vbKeyReturn}, {Qt::Key_Enter, Qt::KeypadModifier, vbKeyReturn},
        {Qt::Key_Escape, Qt::NoModifier, vbKeyEscape}, {Qt::Key_F12, Qt::NoModifier, vbKeyF12},
        {Qt::Key_7, Qt::NoModifier, vbKey7}, {Qt::Key_7, Qt::KeypadModifier, vbKeyNumpad7},
        {Qt::Key_Minus, Qt::NoModifier, vbKeyOemMinus}, {Qt::Key_Minus, Qt::KeypadModifier, vbKeySubtract},
        {Qt::Key_Period, Qt::KeypadModifier, vbKeyDecimal}, {Qt::Key_Exclam, Qt::ShiftModifier, vbKey1},
        {Qt::Key_Insert, Qt::NoModifier, vbKeyInsert}, {Qt::Key_Delete, Qt::NoModifier, vbKeyDelete},
        {Qt::Key_Backtab, Qt::ShiftModifier, vbKeyTab}, {Qt::Key_Shift, Qt::ShiftModifier, vbKeyShift},
        {Qt::Key_Hangul, Qt::NoModifier, vbKeyHangul}, {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsKeyCode(c.qt, c.m), c.win) << c.qt;
    EXPECT_EQ(WindowsShiftState(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(WindowsShiftState(Qt::ControlModifier | Qt::KeypadModifier), 2);
    EXPECT_EQ(QtKeyFor(vbKeyF5), Qt::Key_F5);
}

} // namespace
