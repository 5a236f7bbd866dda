// Column widths fitted to a list's width: the design when it fits, shrunk in proportion above
// each column's minimum when it does not, the minimums when even they do not fit; following the
// texts, the empty columns and then the least needed give way before a needed one is cut.
#include "platform/fit_columns.h"

#include "support/wait_for.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QTableWidget>
#include <QToolTip>

#include <gtest/gtest.h>
#include <numeric>

namespace {

TEST(FitColumns, ShrinkInProportionAboveTheirMinimums)
{
    struct Case {
        std::vector<int> design, minimum;
        int room;
        std::vector<int> want;
    } cases[] = {
        {{100, 200}, {30, 30}, 300, {100, 200}},        // fits as designed
        {{100, 200}, {30, 30}, 1000, {100, 200}},       // room to spare: no column grows
        {{100, 200}, {20, 20}, 150, {53, 96}},          // 260 over the floor kept 110/260
        {{100, 200}, {90, 20}, 150, {92, 57}},          // the first gives only its 10 over 90
        {{100, 200}, {90, 90}, 150, {90, 90}},          // even the minimums do not fit
        {{40, 200}, {60, 20}, 100, {40, 60}},           // a design under its minimum stays
        {{}, {}, 100, {}},
    };
    for (const Case& c : cases) {
        const std::vector<int> got = platform::FittedWidths(c.design, c.minimum, c.room);
        EXPECT_EQ(got, c.want) << "room " << c.room;
        const int sum = std::accumulate(got.begin(), got.end(), 0);
        const int floor = std::accumulate(c.minimum.begin(), c.minimum.end(), 0);
        EXPECT_TRUE(sum <= c.room || sum <= floor) << "room " << c.room;
    }
}

// Where the minimums do not fit, the groups give way in turn down to their stubs, each just as
// far as the room asks; what is still over comes out of the widest column.
TEST(FitColumns, GroupsGiveWayInTurnBeforeTheWidest)
{
    struct Case {
        const char* what;
        std::vector<int> design, minimum, stub;
        std::vector<std::vector<size_t>> groups;
        int room;
        std::vector<int> want;
    } cases[] = {
        {"the minimums fit", {100, 200}, {30, 30}, {10, 10}, {{0}}, 300, {100, 200}},
        {"the minimums fit, shrunk above them", {100, 200}, {20, 20}, {10, 10}, {{0}}, 150, {53, 96}},
        {"two empty columns narrow alike, the name stays", {40, 40, 200}, {40, 40, 200}, {12, 12, 200}, {{0, 1}}, 260, {30, 30, 200}},
        {"the empty one to its stub, then the first least needed as far as asked",
         {40, 100, 80, 200}, {40, 100, 80, 200}, {12, 12, 12, 200}, {{0}, {1}, {2}}, 350, {12, 58, 80, 200}},
        {"no group has more: the widest gives way", {40, 200}, {40, 200}, {12, 200}, {{0}}, 150, {12, 138}},
        {"the widest no narrower than the least", {40, 200}, {40, 200}, {12, 200}, {{0}}, 20, {12, 48}},
        {"no groups", {}, {}, {}, {}, 100, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::GiveWayWidths(c.design, c.minimum, c.stub, c.groups, c.room, 48), c.want) << c.what;
    }
}

// The view draws the cell's text whole: Qt's own elision finds nothing to cut.
bool FitColumnsWhole(const QTableWidget& view, int row, int col)
{
    const QString text = view.item(row, col)->text();
    const int room = view.columnWidth(col) - 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1)
                     - (view.showGrid() ? 1 : 0);
    return view.fontMetrics().elidedText(text, Qt::ElideRight, room) == text;
}

// Texts whose widths fall between two pixels, as the terminal's font draws codes and names, in
// columns designed narrower: they grow to their texts and no further, and still show whole.
TEST(FitColumnsView, CodesAndNamesAreNotElidedByAFractionOfAPixel)
{
    QTableWidget view(3, 3);
    view.setHorizontalHeaderLabels({QStringLiteral("번호"), QStringLiteral("상품명"), QStringLiteral("비고")});
    view.resize(400, 300);
    for (int c = 0; c < 3; ++c)
        view.setColumnWidth(c, 30);
    platform::FitColumnsToText(&view);
    view.show();
    for (int r = 0; r < 3; ++r) {
        view.setItem(r, 0, new QTableWidgetItem(QStringLiteral("00000000%1").arg(r, 2, 10, QLatin1Char('0'))));
        view.setItem(r, 1, new QTableWidgetItem(QStringLiteral("새우깡 대용량 봉지과자")));
    }
    ASSERT_TRUE(WaitFor([&] { return view.columnWidth(1) != 30; }));
    for (int c : {0, 1})
        EXPECT_TRUE(FitColumnsWhole(view, 0, c)) << view.item(0, c)->text().toStdString() << " in " << view.columnWidth(c);
}

// Columns with one-letter headers and nothing in them give way only down to the header's own
// least section width: the others shrink by that much more, and the columns stay in the view.
TEST(FitColumnsView, NarrowHeadersStopAtTheHeadersLeastWidth)
{
    QTableWidget view(1, 5);
    view.setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("S"), QStringLiteral("상품명"),
                                    QStringLiteral("B"), QStringLiteral("금액")});
    view.setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    view.setItem(0, 2, new QTableWidgetItem(QStringLiteral("생수 2L")));
    view.setItem(0, 4, new QTableWidgetItem(QStringLiteral("1,500")));
    view.resize(250, 200);
    for (int c = 0; c < 5; ++c)
        view.setColumnWidth(c, 90);
    platform::FitColumnsToText(&view);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_LE(view.horizontalHeader()->length(), view.viewport()->width());
    for (int c : {1, 3})
        EXPECT_GE(view.columnWidth(c), view.horizontalHeader()->minimumSectionSize());
}

// A goods list too narrow for its headings: the empty columns narrow to a stub (the heading as
// their tooltip) and the least needed one gives way before the code and the name are cut.
TEST(FitColumnsView, EmptyColumnsNarrowToAStubBeforeTheNameIsCut)
{
    QTableWidget view(2, 6);
    view.setHorizontalHeaderLabels({QStringLiteral("상품번호"), QStringLiteral("상품명"), QStringLiteral("등급"),
                                    QStringLiteral("단위"), QStringLiteral("판매단가B"), QStringLiteral("비고")});
    view.verticalHeader()->hide();
    view.horizontalHeader()->setMinimumSectionSize(12);
    for (int r = 0; r < 2; ++r) {
        view.setItem(r, 0, new QTableWidgetItem(QStringLiteral("000000123%1").arg(r)));
        view.setItem(r, 1, new QTableWidgetItem(QStringLiteral("고을 가정용 유기농 배추김치 포기김치 10kg")));
        view.setItem(r, 4, new QTableWidgetItem(QStringLiteral("126,500")));
    }
    view.resize(1600, 200);
    platform::FitColumnsToText(&view, {{0, 1}, {4}});
    view.show();
    QCoreApplication::processEvents();
    const int whole = view.columnWidth(0) + view.columnWidth(1);
    const int price = view.columnWidth(4);
    // Room for the code, the name, four stubs and 20 pixels of the price.
    view.resize(view.width() - view.viewport()->width() + whole + 4 * 12 + 20, 200);
    QCoreApplication::processEvents();
    EXPECT_LE(view.horizontalHeader()->length(), view.viewport()->width());
    for (int c : {0, 1})
        EXPECT_TRUE(FitColumnsWhole(view, 0, c)) << view.item(0, c)->text().toStdString() << " in " << view.columnWidth(c);
    for (int c : {2, 3, 5})
        EXPECT_EQ(view.columnWidth(c), 12) << c;
    EXPECT_GE(view.columnWidth(4), 12 + 19);
    EXPECT_LT(view.columnWidth(4), price);
    // The stub's heading and the cut price show whole as tooltips.
    QHeaderView* header = view.horizontalHeader();
    const QPoint stub(header->sectionViewportPosition(2) + 6, header->height() / 2);
    QHelpEvent onHeading(QEvent::ToolTip, stub, header->viewport()->mapToGlobal(stub));
    QApplication::sendEvent(header->viewport(), &onHeading);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("등급"));
    const QPoint cut = view.visualRect(view.model()->index(0, 4)).center();
    QHelpEvent onPrice(QEvent::ToolTip, cut, view.viewport()->mapToGlobal(cut));
    QApplication::sendEvent(view.viewport(), &onPrice);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("126,500"));
}

} // namespace
