// unity: alone
// The day's credit sales window: which slips it lists and how, the pick that presets the slip and
// its account, the refused card slip that leaves nothing behind, and Esc.
#include "sale_db_fixture.h"

#include "core/session.h"
#include "core/text_width.h"
#include "inquiry/credit_sales.h"
#include "inquiry/frm_oisang.h"
#include "platform/colors.h"
#include "sale/frm_main.h"
#include "screen/sale_window_results.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "support/failure_box.h"
#include "support/table_rows.h"
#include "support/test_values.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace saletest;

namespace {

// Drives the real credit sales window against July 2021 tables that SetUp fills with two listable
// slips and five that each miss one condition. The tests build frmOisang, read its grid directly,
// and send real keys to it. Enter on a row has two outcomes, covered in one test: a slip with a
// card part is refused and the window stays, while a plain credit slip closes it and fills the
// shared records and preset values. Those values are globals, so the refusal is checked before the
// successful pick, while they are still zero.
class CreditSalesWindowTest : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so this
        // one has to stop by itself before touching the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (offline())
            GTEST_SKIP() << "credit sales are listed from the store's server";
        // The middle field of the listed name comes from CcdEMail, which holds a department text
        // here, not an address.
        testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 5}, {QStringLiteral("CcdNo"), 1005},
                             {QStringLiteral("CcdName"), QStringLiteral("이서연")},
                             {QStringLiteral("CcdEMail"), QStringLiteral("한빛상사 영업부")}});
        // Key and number differ on purpose: slips refer to the partner by key 2, while the grid
        // and the pick must give number 88001.
        testrows::InsertRow(MainConn, QStringLiteral("TrsCode"),
                            {{QStringLiteral("TcdKey"), 2}, {QStringLiteral("TcdNo"), 88001},
                             {QStringLiteral("TcdName"), QStringLiteral("O'Neil 한빛식당 본점")}});
        //     number, date, time, terminal, cashier, credit, Sss2, card, customer, partner
        credit(11, "20210715", "103010", 3, 7, 5000, 0, 0, 5, 2);   // listed
        credit(12, "20210715", "110500", 3, 7, 3000, 0, 500, 0, 0);  // listed first, with a card part
        // Slips 13 to 17 each break a single condition, so an extra row in the list points to the
        // one filter that failed.
        credit(13, "20210715", "120000", 4, 7, 3000, 0, 0, 0, 0);    // another terminal
        credit(14, "20210715", "120000", 3, 8, 3000, 0, 0, 0, 0);    // another cashier
        credit(15, "20210715", "120000", 3, 7, 3000, 1, 0, 0, 0);    // settled
        credit(16, "20210715", "120000", 3, 7, 0, 0, 0, 0, 0);       // no credit part
        credit(17, "20210714", "120000", 3, 7, 3000, 0, 0, 0, 0);    // another day
        // Only slip 11 gets goods lines, two of 2500 that add up to its credit of 5000.
        for (int seq = 1; seq <= 2; ++seq)
            testrows::InsertRow(MainConn, QStringLiteral("PanGods2107"), QStringLiteral("PanGods"),
                                {{QStringLiteral("PcgDate"), QStringLiteral("20210715")}, {QStringLiteral("PcgChtNo"), 11},
                                 {QStringLiteral("PcgSeqNo"), seq}, {QStringLiteral("PcgGdsKey"), 200 + seq},
                                 {QStringLiteral("PcgGum"), 2500}});
    }
    // The tables are those of 2107, so date must lie in July 2021; only the day is taken from it.
    // The total is credit plus card plus 100, which keeps it distinct from the credit: slip 11 has
    // 5000 + 0 + 100 = 5100.
    void credit(int no, const char* date, const char* time, int pos, int psn, int oisang, int sss2, int card, int cst,
                int trs)
    {
        const QString d = QLatin1String(date);
        testrows::InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                            {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7},
                             {QStringLiteral("PctDay"), d.mid(6, 2).toInt()}, {QStringLiteral("PctDate"), d},
                             {QStringLiteral("PctChtNo"), no}, {QStringLiteral("PctPosNo"), pos},
                             {QStringLiteral("PctPsnKey"), psn}, {QStringLiteral("PctHab"), oisang + card + 100},
                             {QStringLiteral("PctOisang"), oisang}, {QStringLiteral("PctSss2"), sss2},
                             {QStringLiteral("PctCard"), card}, {QStringLiteral("PctCstKey"), cst},
                             {QStringLiteral("PctTrsKey"), trs}, {QStringLiteral("PctWrtTime"), QLatin1String(time)}});
    }
    // Row and column count from 1, as in the grid's column numbers, while Qt's item() counts from
    // 0. A cell without an item reads as empty text.
    static QString cell(const frmOisang& w, int row, int col)
    {
        const QTableWidgetItem* item = w.vaSpread1->item(row - 1, col - 1);
        return item ? item->text() : QString();
    }
};

TEST_P(CreditSalesWindowTest, ListsTheCashiersCreditSlipsOfTheDayNewestFirst)
{
    frmOisang w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("외상현황 조회"));
    // The constructor alone fills the list; the window is never shown here. The check is fatal
    // because later lines dereference items of both rows.
    ASSERT_EQ(w.vaSpread1->rowCount(), 2);
    EXPECT_EQ(cell(w, 1, 1), QStringLiteral("12"));
    EXPECT_EQ(cell(w, 2, 1), QStringLiteral("11"));
    // Widths are in ANSI bytes, two per Hangul character: 8 + 1 + 8 + 1 + 12 = 30. The partner's
    // part takes "O'Neil 한빛" (11 bytes); the next character would need bytes 12 and 13, so a blank
    // fills the last one.
    EXPECT_EQ(cell(w, 2, 2), QStringLiteral("이서연  /한빛상사/O'Neil 한빛 "));
    EXPECT_EQ(LenAnsi(cell(w, 2, 2)), 30);
    EXPECT_EQ(cell(w, 1, 2), QStringLiteral("        /        /            "));   // no customer nor partner
    EXPECT_EQ(cell(w, 2, 3), QStringLiteral("10:30:10"));
    EXPECT_EQ(cell(w, 2, 4), QStringLiteral("5100"));
    EXPECT_EQ(cell(w, 2, 5), QStringLiteral("20210715"));
    EXPECT_EQ(cell(w, 2, 17), QStringLiteral("88001"));
    EXPECT_EQ(cell(w, 2, 21), QStringLiteral("O'Neil 한빛식당 본점"));
    // Hidden columns still carry data, such as the partner's number in 17 and full name in 21.
    for (int c = 6; c <= 21; ++c)
        EXPECT_TRUE(w.vaSpread1->isColumnHidden(c - 1)) << c;
    // The card slip's row in its colour, the other in the default one.
    for (int c = 1; c <= 21; ++c)
        EXPECT_EQ(w.vaSpread1->item(0, c - 1)->foreground().color(), platform::WinColor(frmOisang::kCardSlipColor)) << c;
    EXPECT_NE(w.vaSpread1->item(1, 0)->foreground().color(), platform::WinColor(frmOisang::kCardSlipColor));
    // Moving the cursor to slip 11 fills the label with the uncut names.
    w.vaSpread1->setCurrentCell(1, 0);
    EXPECT_EQ(w.DspNameLbl->text(), QStringLiteral("이서연, 한빛상사 영업부, O'Neil 한빛식당 본점"));
}

TEST_P(CreditSalesWindowTest, PickPresetsTheSlipAndAccountCardSlipIsRefusedEscPicksNothing)
{
    {
        frmOisang w;
        w.show();
        // The card slip: the window stays, and nothing of the slip stays in the records.
        w.vaSpread1->setCurrentCell(0, 0);
        QTest::keyClick(w.vaSpread1, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(PresetChtNo, 0);
        EXPECT_EQ(PresetChtFlag, 0);
        EXPECT_EQ(PanChitRec.PctChtNo, 0);
        // Slip 12 has a card part of 500, so any other value than zero would mean the refused slip
        // was left in the records.
        EXPECT_TRUE(PanChitRec.PctCard.isZero());
        // Esc leaves without a pick.
        QTest::keyClick(w.vaSpread1, Qt::Key_Escape);
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_TRUE(CreditPickTrsNo.isZero());
    }
    frmOisang w;
    w.show();
    w.vaSpread1->setCurrentCell(1, 0);
    QTest::keyClick(w.vaSpread1, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(PresetChtNo, 11);
    EXPECT_EQ(PresetChtFlag, 1);
    // This is the partner's number, not the key 2 stored in the slip.
    EXPECT_EQ(CreditPickTrsNo, Currency::fromInt(88001));
    EXPECT_EQ(PanChitRec.PctChtNo, 11);
    EXPECT_EQ(PanChitRec.PctOiSang, Currency::fromInt(5000));
    // Lines sit at their sequence number, counted from 1, and the entry after the last one stays
    // zero.
    EXPECT_EQ(PanGodsRec.PcgGdsKey[1], Currency::fromInt(201));
    EXPECT_EQ(PanGodsRec.PcgGdsKey[2], Currency::fromInt(202));
    EXPECT_TRUE(PanGodsRec.PcgGdsKey[3].isZero());
}

TEST_P(CreditSalesWindowTest, MonthWithoutItsTablesIsToldNotThrown)
{
    // Must be set before the window is built, since its constructor reads the list; September 2021
    // gives the table suffix 2109.
    WorkDate = {2021, 9, 1};   // no September tables
    frmOisang w;
    EXPECT_EQ(w.vaSpread1->rowCount(), 0);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    // Korean words with a reference; the engine's, naming the month's table, in the log.
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("2109"), QStringLiteral("외상현황 조회"));
    // With no rows there is nothing to press Enter on, so the pick is called directly. Unlike the
    // window, it passes the error to its caller, and it leaves no preset behind.
    EXPECT_NE(ErrorNumber([] { PickCreditSale(11, Currency()); }), 0);
    EXPECT_EQ(PresetChtNo, 0);
}

ZEVPOS_SALE_DB_TEST(CreditSalesWindowTest);

} // namespace
