// The held-sales board: which held sales it lists and how, the lines of the one under the cursor,
// and the pick with real keys, from the sales screen's PgDn to the recalled grid.
#include "sale_db_fixture.h"

#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/frm_wait.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "print/delivery_slip.h"
#include "screen/modal_windows.h"
#include "slips/delivery_record.h"
#include "slips/goods_customer_records.h"
#include "sale/holds.h"
#include "sale/sale_grid.h"
#include "sale/sale_totals_calc.h"
#include "slips/hold_records.h"
#include "slips/sale_records.h"
#include "support/failure_box.h"
#include "support/table_rows.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

struct Hold {
    int no;
    const char* time;
    int lines = 1;
    int cstKey = 0;
    int posNo = 3;
    int psnKey = 7;
    const char* date = "20210715";
    int sss2 = 0;
    int commit = 0;
};

class HeldSalesBoardTest : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        for (int key : {101, 102, 103}) {
            testrows::InsertRow(PosConn, QStringLiteral("GdsCode"),
                                {{QStringLiteral("GcdKey"), key}, {QStringLiteral("GcdNo"), key}, {QStringLiteral("GcdName"), QStringLiteral("상품%1").arg(key)},
                                 {QStringLiteral("GcdKyg"), QStringLiteral("1kg")},
                                 {QStringLiteral("GcdBarcode"), QStringLiteral("880000000%1").arg(key)}});
            testrows::InsertRow(PosConn, QStringLiteral("GdsName"),
                                {{QStringLiteral("GnaGdsKey"), key}, {QStringLiteral("GnaGdsName"), QStringLiteral("상품%1 1kg").arg(key)}});
        }
        testrows::InsertRow(PosConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 5}, {QStringLiteral("CcdNo"), 1005}, {QStringLiteral("CcdName"), QStringLiteral("이서연")}});
    }
    // A held sale: its header and `lines` lines of goods 101.., line i of amount 1000*i, each with
    // its grid-row text.
    void Store(const Hold& h)
    {
        const QString date = QString::fromLatin1(h.date);
        const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
        testrows::InsertRow(PosConn, QStringLiteral("WatChitT"),
                            {{QStringLiteral("WctYear"), d.year()}, {QStringLiteral("WctMon"), d.month()},
                             {QStringLiteral("WctDay"), d.day()}, {QStringLiteral("WctDate"), date},
                             {QStringLiteral("WctChtNo"), h.no}, {QStringLiteral("WctPosNo"), h.posNo},
                             {QStringLiteral("WctPsnKey"), h.psnKey}, {QStringLiteral("WctHab"), 1000 * h.lines},
                             {QStringLiteral("WctCstKey"), h.cstKey}, {QStringLiteral("WctWrttime"), QString::fromLatin1(h.time)},
                             {QStringLiteral("WctSss2"), h.sss2}, {QStringLiteral("WctCommit"), h.commit}});
        for (int i = 1; i <= h.lines; ++i) {
            testrows::InsertRow(PosConn, QStringLiteral("WatGodsT"),
                                {{QStringLiteral("WcgYear"), d.year()}, {QStringLiteral("WcgMon"), d.month()},
                                 {QStringLiteral("WcgDay"), d.day()}, {QStringLiteral("WcgDate"), date},
                                 {QStringLiteral("WcgChtNo"), h.no}, {QStringLiteral("WcgSeqNo"), i},
                                 {QStringLiteral("WcgGdsKey"), 100 + i}, {QStringLiteral("WcgSu"), i},
                                 {QStringLiteral("WcgDanga"), 1000}, {QStringLiteral("WcgGum"), 1000 * i}});
            testrows::InsertRow(PosConn, QStringLiteral("WatGodsTSpeed"),
                                {{QStringLiteral("WcgSYear"), d.year()}, {QStringLiteral("WcgSMon"), d.month()},
                                 {QStringLiteral("WcgSDay"), d.day()}, {QStringLiteral("WcgSDate"), date},
                                 {QStringLiteral("WcgSChtNo"), h.no}, {QStringLiteral("WcgSSeqNo"), i},
                                 {QStringLiteral("WcgSText"), QStringLiteral("%1\t%2").arg(h.no).arg(i)}});
        }
    }
    static QString Cell(QTableWidget* g, int row, int col)
    {
        const QTableWidgetItem* item = g->item(row - 1, col - 1);
        return item ? item->text() : QString();
    }
    // The list as "time|total|customer|note" per row.
    static QStringList Listed(frmWait& board)
    {
        QStringList out;
        for (int r = 1; r <= board.vaSpread1->rowCount(); ++r)
            out << QStringList{Cell(board.vaSpread1, r, 1), Cell(board.vaSpread1, r, 2), Cell(board.vaSpread1, r, 5),
                               Cell(board.vaSpread1, r, 6)}
                       .join(u'|');
        return out;
    }
};

TEST_P(HeldSalesBoardTest, ListsThisCashiersOpenHeldSalesOfTheWorkDateNewestFirst)
{
    const Hold holds[] = {
        {1, "090000", 2},
        {2, "101500", 3, 5},                      // a customer on file
        {3, "094500", 1, 9},                      // a customer key without a customer row
        {4, "110000", 0},                         // no lines: a row with nothing in it
        {5, "120000", 1, 0, 4},                   // another terminal
        {6, "120000", 1, 0, 3, 8},                // another cashier
        {7, "120000", 1, 0, 3, 7, "20210714"},    // another day
        {8, "120000", 1, 0, 3, 7, "20210715", 1}, // taken up by a sale
        {9, "120000", 1, 0, 3, 7, "20210715", 0, 1},
    };
    for (const Hold& h : holds)
        Store(h);
    frmWait board;
    EXPECT_EQ(board.windowTitle(), QStringLiteral("대기현황 조회"));
    EXPECT_EQ(Listed(board), (QStringList{QStringLiteral("|||"), QStringLiteral("10:15:00|3,000|이서연|상품103 1kg 외"),
                                          QStringLiteral("9:45:00|1,000|*신규*|상품101 1kg 외"),
                                          QStringLiteral("9:00:00|2,000||상품102 1kg 외")}));
    for (int col : {3, 4, 7})
        EXPECT_TRUE(board.vaSpread1->isColumnHidden(col - 1));

    // The cursor row's lines; an empty row shows none.
    EXPECT_EQ(board.selectedRow(), 1);
    EXPECT_EQ(board.vaSpread2->rowCount(), 0);
    QTest::keyClick(board.vaSpread1, Qt::Key_Down);
    EXPECT_EQ(board.selectedRow(), 2);
    ASSERT_EQ(board.vaSpread2->rowCount(), 3);
    EXPECT_EQ((QStringList{Cell(board.vaSpread2, 3, 1), Cell(board.vaSpread2, 3, 3), Cell(board.vaSpread2, 3, 4),
                           Cell(board.vaSpread2, 3, 5), Cell(board.vaSpread2, 3, 6), Cell(board.vaSpread2, 3, 7),
                           Cell(board.vaSpread2, 3, 8)}),
              (QStringList{"3", "상품103", "1kg", "3", "1,000", "3,000", "880000000103"}));

    // At most 20.
    for (int n = 20; n < 40; ++n)
        Store({n, "080000"});
    frmWait full;
    EXPECT_EQ(full.vaSpread1->rowCount(), 20);
}

TEST_P(HeldSalesBoardTest, EnterPicksTheCursorRowWithNoLinesOfAnEarlierPickAndEscPicksNothing)
{
    Store({1, "090000", 5});
    Store({2, "100000", 2});
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        int chtNo;    // WatChitRec afterwards; 0: nothing picked
        int lines;
    };
    const Case cases[] = {
        {"older, five lines", {Qt::Key_Down, Qt::Key_Return}, 1, 5},
        {"newer, two lines after five", {Qt::Key_Return}, 2, 2},
        {"escape", {Qt::Key_Escape}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWatChitRec();
        frmWait board;
        board.show();
        for (Qt::Key k : c.keys)
            QTest::keyClick(board.vaSpread1, k);
        EXPECT_FALSE(board.isVisible());
        EXPECT_EQ(WatChitRec.WctChtNo, c.chtNo);
        if (c.chtNo == 0)
            continue;
        int stored = 0;
        for (int i = 1; i <= 150; ++i)
            stored += WatGodsSpeedRec.WcgSText[i].isEmpty() ? 0 : 1;
        EXPECT_EQ(stored, c.lines);
        EXPECT_EQ(WatGodsRec.WcgGum[c.lines], Currency::fromInt(1000 * c.lines));
        EXPECT_EQ(WatGodsSpeedRec.WcgSText[1], QStringLiteral("%1\t1").arg(c.chtNo));
    }
}

// PgDn on an empty grid opens the real board; Enter on its newest row loads that held sale.
TEST_P(HeldSalesBoardTest, PgDnOnTheSalesScreenRecallsThePickedHeldSale)
{
    frmMain& w = screen();
    SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "2"}, {4, "1000"}, {5, "2000"}, {8, "101"}});
    SetRow(w, 2, {{1, "8802"}, {2, "빵"}, {3, "1"}, {4, "500"}, {5, "500"}, {8, "102"}});
    w.lblHabGum->setText(QStringLiteral("2,500"));
    RecalcTotals(w, 0);
    const QStringList sale = GridPicture(w);
    // The stored-row loader: the goods of these rows are not on file to be looked up again.
    SetRegInt(QStringLiteral("PosSpeedWait"), 1);
    HoldFromGrid(w, 1);
    ASSERT_EQ(GridHasLines(*w.vaSpread1), 0);

    RegisterHeldSalesBoard();
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* board = qobject_cast<frmWait*>(QApplication::activeModalWidget());
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(board->vaSpread1->rowCount(), 1);
        QTest::keyClick(board->vaSpread1, Qt::Key_Return);
        answered = true;
    });
    HoldFromGrid(w, 1);
    RegisterModalWindow(QStringLiteral("frmWait"), {});
    EXPECT_TRUE(answered);
    EXPECT_NE(WatChitRec.WctChtNo, 0);
    EXPECT_EQ(GridPicture(w), sale);
}

// A pick whose read fails at any of its three statements chooses nothing: the board stays, the
// records stay as they were, and the sales screen neither loads a header without its lines nor
// lets the next hold replace the stored held sale.
TEST_P(HeldSalesBoardTest, AFailedReadOfThePickedHeldSaleChoosesNothing)
{
    Store({1, "090000", 3});
    frmMain& w = screen();
    RegisterHeldSalesBoard();
    const char* const reads[] = {"From WatChitT Where", "From WatGodsT Where", "From WatGodsTSpeed Where"};
    for (const char* read : reads) {
        SCOPED_TRACE(read);
        services.msg.boxes.clear();
        ClearWatChitRec();
        PanChitRec.PctChtNo = 4321;   // what the screen held before the board
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* board = qobject_cast<frmWait*>(QApplication::activeModalWidget());
            ASSERT_NE(board, nullptr);
            {
                FailStatement fail(QString::fromLatin1(read), 1, -3, QStringLiteral("읽기 실패"));
                QTest::keyClick(board->vaSpread1, Qt::Key_Return);
            }
            EXPECT_TRUE(board->isVisible());
            QTest::keyClick(board->vaSpread1, Qt::Key_Escape);
            answered = true;
        });
        HoldFromGrid(w, 1);
        EXPECT_TRUE(answered);
        const auto told = [](const auto& box) { return box.text.startsWith(QStringLiteral("보류 판매를 불러오지 못했습니다.")); };
        EXPECT_EQ(std::count_if(services.msg.boxes.begin(), services.msg.boxes.end(), told), 1);
        // Plain Korean with a reference; the engine's words go to the log under it.
        const auto box = std::find_if(services.msg.boxes.begin(), services.msg.boxes.end(), told);
        if (box != services.msg.boxes.end())
            ExpectFailureBox(*box, FailureLog().text(), QStringLiteral("읽기 실패"));
        EXPECT_EQ(WatChitRec.WctChtNo, 0);
        EXPECT_TRUE(WatGodsSpeedRec.WcgSText[1].isEmpty());
        EXPECT_EQ(PanChitRec.PctChtNo, 4321);
        EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
    }
    // A new sale held now is stored beside the untouched held sale.
    ClearPanChitRec();
    SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "1"}, {4, "1000"}, {5, "1000"}, {8, "101"}});
    w.lblHabGum->setText(QStringLiteral("1,000"));
    RecalcTotals(w, 0);
    HoldFromGrid(w, 1);
    RegisterModalWindow(QStringLiteral("frmWait"), {});
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsT WHERE WcgChtNo=1")), 3);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsTSpeed WHERE WcgSChtNo=1")), 3);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatChitT WHERE WctChtNo=1")), 1);
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);   // the new sale went to the held sales
}

TEST(DeliveryContents, FortyColumnsPerMarkedLine)
{
    const struct {
        const char* name;
        const char* size;
        const char* qty;
        QString line;
    } cases[] = {
        {"사과", "1L", "2", QString::fromUtf8("사과") + QString(16, u' ') + QStringLiteral("1L") + QString(14, u' ') + QStringLiteral("   2")},
        {" 배 ", "", "10", QString::fromUtf8("배") + QString(18 + 16, u' ') + QStringLiteral("  10")},
        // A quantity of 0 shows as an empty cell: four blanks.
        {"A", "", "", QStringLiteral("A") + QString(19 + 16 + 4, u' ')},
        // The cut falls in the middle of a Hangul character: a blank.
        {"가나다라마바사아자차카", "", "1", QString::fromUtf8("가나다라마바사아자차") + QString(16, u' ') + QStringLiteral("   1")},
        {"A가나다라마바사아자차", "", "1", QString::fromUtf8("A가나다라마바사아자 ") + QString(16, u' ') + QStringLiteral("   1")},
        {"", "12345678901234567", "12345", QString(20, u' ') + QStringLiteral("1234567890123456") + QStringLiteral("2345")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = DeliveryContentsLine(QString::fromUtf8(c.name), QString::fromUtf8(c.size), QString::fromUtf8(c.qty));
        EXPECT_EQ(line, c.line);
    }
}

// The detail grid: F8 marks lines for the slip's contents, Enter prints the delivery slip of the
// selected held sale, records its chit once and leaves the screen's customer as it was.
TEST_P(HeldSalesBoardTest, DetailGridMarksLinesAndPrintsTheDeliverySlip)
{
    QTemporaryDir dir;
    const QString printer = dir.filePath(QStringLiteral("printer.out"));
    PosSettings.gsSetPrnPort = printer;
    testrows::InsertRow(MainConn, QStringLiteral("ComCode"), {{QStringLiteral("ComPrtName"), QStringLiteral("젤다마트")}});
    Store({1, "090000", 2, 5});
    Store({2, "100000", 1});
    Store({3, "110000", 0});   // no lines: its row holds nothing
    PosConn.execute(QStringLiteral("UPDATE GdsCode SET GcdName=?, GcdKyg=? WHERE GcdKey=101"), {QStringLiteral("사과"), QStringLiteral("1L")});
    PosConn.execute(QStringLiteral("UPDATE GdsCode SET GcdName=?, GcdKyg=? WHERE GcdKey=102"), {QStringLiteral("배"), QString()});
    PosConn.execute(QStringLiteral("UPDATE WatGodsT SET WcgSu=? WHERE WcgChtNo=1 AND WcgSeqNo=?"), {2, 1});
    PosConn.execute(QStringLiteral("UPDATE WatGodsT SET WcgSu=? WHERE WcgChtNo=1 AND WcgSeqNo=?"), {10, 2});
    CurrentCstRec.CcdKey = Currency::fromInt(77);
    CurrentCstRec.CcdName = QStringLiteral("화면고객");
    const auto printed = [&] {
        QFile f(printer);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("\x1b\x69") : 0;
    };
    const auto chits = [] { return Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM DlvChit2107")); };
    const QString first = QString::fromUtf8("사과") + QString(16, u' ') + QStringLiteral("1L") + QString(14, u' ') + QStringLiteral("   2");
    const QString second = QString::fromUtf8("배") + QString(34, u' ') + QStringLiteral("  10");

    frmWait board;
    board.show();
    QTest::keyClick(board.vaSpread1, Qt::Key_Down);
    QTest::keyClick(board.vaSpread1, Qt::Key_Down);
    ASSERT_EQ(board.selectedRow(), 3);
    ASSERT_EQ(board.vaSpread2->rowCount(), 2);
    board.vaSpread2->setFocus();
    const struct {
        int row;
        QString text;
    } marks[] = {{1, first}, {2, first + u'\'' + second}, {1, second}};
    for (const auto& m : marks) {
        board.vaSpread2->setCurrentCell(m.row - 1, 0);
        QTest::keyClick(board.vaSpread2, Qt::Key_F8);
        EXPECT_EQ(DeliverySlipContent, m.text);
    }
    // Without a receipt printer Enter does nothing and the board stays.
    PosSettings.giSetPrint = 0;
    QTest::keyClick(board.vaSpread2, Qt::Key_Return);
    EXPECT_TRUE(board.isVisible());
    EXPECT_EQ(printed(), 0);
    PosSettings.giSetPrint = 1;
    QTest::keyClick(board.vaSpread2, Qt::Key_Return);
    EXPECT_FALSE(board.isVisible());
    EXPECT_EQ(DeliverySlipHeldSale, 1);
    EXPECT_EQ(printed(), 2);
    EXPECT_EQ(chits(), 1);
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency::fromInt(77));
    EXPECT_EQ(CurrentCstRec.CcdName, QStringLiteral("화면고객"));
    EXPECT_TRUE(services.msg.boxes.empty());

    // Printed again: still printed, still one chit.
    {
        frmWait again;
        again.show();
        QTest::keyClick(again.vaSpread1, Qt::Key_Down);
        QTest::keyClick(again.vaSpread1, Qt::Key_Down);
        QTest::keyClick(again.vaSpread2, Qt::Key_Return);
        EXPECT_EQ(printed(), 4);
        EXPECT_EQ(chits(), 1);
    }
    // The row of a held sale without lines prints nothing.
    {
        frmWait empty;
        empty.show();
        ASSERT_EQ(empty.selectedRow(), 1);
        QTest::keyClick(empty.vaSpread2, Qt::Key_Return);
        EXPECT_TRUE(empty.isVisible());
        EXPECT_EQ(printed(), 4);
    }
    // Another terminal's chit holds the number: printed, and the cashier is told.
    testrows::InsertRow(MainConn, QStringLiteral("DlvChit2107"), QStringLiteral("DlvChit"),
                        {{QStringLiteral("DlvYear"), 2021}, {QStringLiteral("DlvMon"), 7}, {QStringLiteral("DlvDay"), 15},
                         {QStringLiteral("DlvDate"), QStringLiteral("20210715")}, {QStringLiteral("DlvNo"), 2},
                         {QStringLiteral("DlvPosNo"), 4}});
    {
        frmWait other;
        other.show();
        QTest::keyClick(other.vaSpread1, Qt::Key_Down);
        QTest::keyClick(other.vaSpread2, Qt::Key_Return);
        EXPECT_EQ(printed(), 6);
        EXPECT_EQ(chits(), 2);
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].text, DeliveryChitTakenText(4));
    }
}

} // namespace

ZEVPOS_SALE_DB_TEST(HeldSalesBoardTest);
