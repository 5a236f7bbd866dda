// Column widths fitted to a list's width: the design when it fits, shrunk in proportion above
// each column's minimum when it does not, the minimums when even they do not fit.
#include "platform/fit_columns.h"

#include "support/wait_for.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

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

} // namespace

