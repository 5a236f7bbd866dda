// A written slip taken up again: the three recall panels with their keys and options, the work
// mode they set, and the ends of a modify job at the tender window.
#include "sale_db_fixture.h"

#include "core/daily_log.h"
#include "core/settings.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/charge_sale.h"
#include "sale/frm_main.h"
#include "sale/recall_panels.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "support/table_rows.h"
#include "ui/grid_routines.h"
#include "support/failure_box.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

// Runs a modify job through the sales screen with the slip lookup and the tender window replaced
// by scripted functions. The scripted lookup fills the grid and the slip labels; SetWorkMode turns
// those labels into RecalledSlip and RecalledCardAmount; ChargeSale or the panel's OK then opens
// the scripted tender window, and the rows stored in the database supply the reversal. The stored
// rows and the scripted labels have to describe the same slip, or the reversal would not belong to
// the recall. Work mode, slip records and settings are globals, so a step sees what the step
// before it left.
class ModifyJobTest : public SaleDbTest {
protected:
    // Slip 15 of 6 July 2021: 3,000 won, one line.
    void StoreWrittenSlip()
    {
        // The suffix 2107 in both table names is the year and month of this date, so a slip moved
        // to another month needs other table names as well.
        const QString date = QStringLiteral("20210706");
        // The total of 3000 is what the reversal negates: the tests expect the tender window to
        // open with -3000.
        testrows::InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                            {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 6},
                             {QStringLiteral("PctDate"), date}, {QStringLiteral("PctChtNo"), 15},
                             {QStringLiteral("PctPosNo"), 3}, {QStringLiteral("PctHab"), 3000}});
        // Quantity 3 and amount 3000 match the header's total and the line that RecallFindsSlip15
        // puts on the grid.
        testrows::InsertRow(MainConn, QStringLiteral("PanGods2107"), QStringLiteral("PanGods"),
                            {{QStringLiteral("PcgDate"), date}, {QStringLiteral("PcgChtNo"), 15}, {QStringLiteral("PcgSeqNo"), 1},
                             {QStringLiteral("PcgGdsKey"), 101}, {QStringLiteral("PcgSu"), 3}, {QStringLiteral("PcgGum"), 3000}});
    }
    // What a recall of slip 15 leaves: its line in the grid, its figures in the panel's labels.
    void RecallFindsSlip15()
    {
        // The lambda holds the fixture's address, so it must not be called once the test is over.
        // A later assignment replaces it, which is how one test goes from "nothing found" to
        // "found".
        recallServices().RecallBySlipNo = [this](frmMain& w, const QString& id) {
            recalled << id;
            // Column 5 is quantity times price, 3 x 1000 = 3000, and column 8 is the goods key 101
            // of the stored line.
            SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "3"}, {4, "1000"}, {5, "3000"}, {8, "101"}});
            w.CwtChtDateLbl->setText(QStringLiteral("2021.07.06"));
            w.CwtChtNoLbl->setText(QStringLiteral("15"));
            w.CwtChtHabLbl->setText(QStringLiteral("3,000"));
            w.CwtChtCardLbl->setText(QStringLiteral("5,000"));
        };
    }
    void Key(QWidget* box, int windowsKey)
    {
        // The tests name keys by their Windows codes, while QTest wants Qt's, so the code is
        // translated first. The key goes straight to the given box, whatever has the focus.
        QTest::keyClick(box, platform::QtKeyFor(windowsKey));
    }
    // The slip numbers handed to the scripted lookup, in call order. It starts empty in each test
    // because gtest builds a new fixture object per test.
    QStringList recalled;
};

// Both panels follow one protocol, so they run through one table: Enter on a blank box, Enter on a
// number, reopening, Esc. The recorder notes the grid's state at the moment of the lookup, which
// proves the order of the steps and not just their end.
TEST_P(ModifyJobTest, RecallPanelsTakeTheirBoxOnEnterAndCloseOnEsc)
{
    frmMain& w = screen();
    const struct {
        QGroupBox* panel;
        QLineEdit* box;
        void (*open)(frmMain&);
        bool bySlip;
    } panels[] = {
        {w.fraChtNo, w.txtChtNo, OpenSlipRecallPanel, true},
        {w.fraCard, w.txtCommitNo, OpenApprovalPanel, false},
    };
    QStringList calls;
    // Starts at -1 so that the check for 0 cannot pass in the first round without a lookup having
    // been made.
    int gridLinesAtRecall = -1;
    // Builds one recorder per lookup. The kind is captured by copy because the parameter is gone
    // when the inner lambda runs; an entry reads like "slip:210706-15".
    auto recorder = [&](const char* kind) {
        return [&, kind](frmMain& s, const QString& text) {
            calls << QLatin1String(kind) + u':' + text;
            gridLinesAtRecall = GridHasLines(*s.vaSpread1);
        };
    };
    // Both lookups are in place during both rounds, so a panel that calls the wrong one shows up
    // through the wrong prefix.
    recallServices().RecallBySlipNo = recorder("slip");
    recallServices().RecallByApproval = recorder("approval");
    for (const auto& p : panels) {
        SCOPED_TRACE(p.bySlip ? "slip" : "approval");
        calls.clear();
        // Leftovers of another sale: a line, a preset slip and a coloured label. They are set anew
        // in each round because the recall before it has cleared them.
        SetRow(w, 1, {{1, "8801"}, {3, "1"}, {8, "101"}});
        PresetChtFlag = 1;
        PresetChtNo = 20003;
        platform::SetBackColor(w.lblOiip, 0x0080C0FF);

        p.open(w);
        EXPECT_TRUE(p.panel->isVisible());
        EXPECT_FALSE(w.vaSpread1->isEnabled());
        // An empty box: Enter does nothing.
        QTest::keyClicks(p.box, QStringLiteral("  "));
        // Two blanks were typed and still count as empty, so the box has to be judged by its
        // trimmed text.
        Key(p.box, platform::vbKeyReturn);
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_TRUE(p.panel->isVisible());

        // The blanks around the number must be gone from the text the lookup receives.
        p.box->setText(QStringLiteral(" 210706-15 "));
        Key(p.box, platform::vbKeyReturn);
        EXPECT_EQ(calls, QStringList{QLatin1String(p.bySlip ? "slip" : "approval") + QStringLiteral(":210706-15")});
        EXPECT_EQ(gridLinesAtRecall, 0);   // the grid was cleared first
        EXPECT_EQ(PresetChtFlag, 0);
        EXPECT_EQ(PresetChtNo, 0);
        EXPECT_EQ(platform::BackColor(w.lblOiip), platform::kWinWhite);
        EXPECT_FALSE(p.panel->isVisible());
        EXPECT_TRUE(w.vaSpread1->isEnabled());

        p.open(w);
        EXPECT_EQ(p.box->text(), QString());
        Key(p.box, platform::vbKeyEscape);
        EXPECT_FALSE(p.panel->isVisible());
        EXPECT_TRUE(w.vaSpread1->isEnabled());
        // Still the one call from the Enter above, so Esc closed the panel without asking for a
        // slip.
        EXPECT_EQ(calls.size(), 1);
    }
}

// Takes one panel through its life in a fixed order: option keys, nothing found, found, X,
// rewrite, Cancel. Each stage starts from the grid and labels the stage before it left, so the
// stages cannot be reordered.
TEST_P(ModifyJobTest, ModifyPanelKeysOptionsAndButtons)
{
    frmMain& w = screen();
    // The lookup returns nothing to its caller, so the panel can tell "found" from "not found"
    // only by what the lookup did to the screen or its globals.
    recallServices().RecallBySlipNo = [this](frmMain&, const QString& id) { recalled << id; };   // finds nothing
    OpenModifyPanel(w);
    EXPECT_TRUE(w.fraChtNoX->isVisible());
    // The panel opens on ChtWrite1Opt, the reversal in work mode 2; ChtWrite0Opt is the rewrite in
    // work mode 1. The digits in the names are not the work modes.
    EXPECT_TRUE(w.ChtWrite1Opt->isChecked());
    EXPECT_FALSE(w.cmdSave->isEnabled());
    EXPECT_EQ(w.vaSpread2->maxRows(), 150);
    EXPECT_EQ(platform::ForeColor(w.ChtWrite1Opt), 0x00FF0000u);

    // F1 and F2 choose the option and keep what is typed; Enter leaves the option alone.
    QTest::keyClicks(w.txtChtNoX, QStringLiteral("99"));
    Key(w.txtChtNoX, platform::vbKeyF1);
    EXPECT_TRUE(w.ChtWrite0Opt->isChecked());
    // The colour follows the choice: the chosen option carries 0x00FF0000 and the one left goes
    // back to black.
    EXPECT_EQ(platform::ForeColor(w.ChtWrite0Opt), 0x00FF0000u);
    EXPECT_EQ(platform::ForeColor(w.ChtWrite1Opt), platform::kWinBlack);
    EXPECT_EQ(w.txtChtNoX->text(), QStringLiteral("99"));
    Key(w.txtChtNoX, platform::vbKeyReturn);
    EXPECT_EQ(recalled, QStringList{QStringLiteral("99")});
    EXPECT_TRUE(w.ChtWrite0Opt->isChecked());
    EXPECT_FALSE(w.cmdSave->isEnabled());   // nothing found: box emptied, no OK
    EXPECT_EQ(w.txtChtNoX->text(), QString());
    EXPECT_TRUE(w.fraChtNoX->isVisible());

    // Found: the panel shows the slip and OK is offered.
    RecallFindsSlip15();
    // The account number and the customer barcode are set before Enter because the panel copies
    // them into its own labels when a slip is found. The barcode loses its blank on the way: "1234
    // 5678" becomes "12345678".
    w.txtTrsNo->setText(QStringLiteral("88000"));
    w.lblCcdBarcode->setText(QStringLiteral("1234 5678"));
    w.txtChtNoX->setText(QStringLiteral("210706-15"));
    Key(w.txtChtNoX, platform::vbKeyReturn);
    EXPECT_TRUE(w.cmdSave->isEnabled());
    EXPECT_EQ(GridGet(*w.vaSpread2, 1, 5), QStringLiteral("3000"));
    EXPECT_EQ(GridGet(*w.vaSpread2, 1, 6), QString());   // columns 1 to 5 only
    EXPECT_EQ(w.CwtTrsNoLbl->text(), QStringLiteral("88000"));
    EXPECT_EQ(w.CwtCstBarLbl->text(), QStringLiteral("12345678"));
    // Finding a slip does not begin the job; the work mode stays 0 until OK is pressed.
    EXPECT_EQ(SaleWorkMode, 0);

    // X: normal mode, the lines stay as an ordinary sale.
    cmdExt_Click(w);
    EXPECT_FALSE(w.fraChtNoX->isVisible());
    EXPECT_EQ(SaleWorkMode, 0);
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 1);

    // OK with the rewrite: work mode 1 with the slip's key and card amount from the labels.
    w.fraChtNoX->show();
    // The labels and the line from the recall above are still there for OK to read. The rewrite
    // leaves the line on the grid so that it can be corrected.
    w.ChtWrite0Opt->setChecked(true);
    cmdSave_Click(w);
    EXPECT_EQ(SaleWorkMode, 1);
    EXPECT_EQ(w.CwtStatLbl->text(), QStringLiteral("수정작업"));
    EXPECT_EQ(RecalledSlip.Year, 2021);
    EXPECT_EQ(RecalledSlip.Month, 7);
    EXPECT_EQ(RecalledSlip.Day, 6);
    EXPECT_EQ(RecalledSlip.ChtNo, 15);
    // Read from the label text "5,000", comma included. It differs from the slip's total of 3,000,
    // so a mix-up of the two labels would show here.
    EXPECT_EQ(RecalledCardAmount, Currency::fromInt(5000));
    EXPECT_FALSE(w.fraChtNoX->isVisible());
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 1);

    // Cancel: normal mode and the sale cleared.
    w.fraChtNoX->show();
    // Cancel differs from X above: X keeps the line as an ordinary sale, Cancel empties the grid.
    cmdCancel_Click(w);
    EXPECT_EQ(SaleWorkMode, 0);
    EXPECT_EQ(w.CwtStatLbl->text(), QString());
    EXPECT_EQ(RecalledSlip.ChtNo, 0);
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
    EXPECT_FALSE(w.fraChtNoX->isVisible());
}

// SetWorkMode takes the slip's key from the labels and not from its arguments, so the labels must
// be filled before it is called. The steps run one after another over the same labels.
TEST_P(ModifyJobTest, SetWorkModeReadsTheSlipLabels)
{
    frmMain& w = screen();
    w.CwtChtDateLbl->setText(QStringLiteral("2021.07.06"));
    w.CwtChtNoLbl->setText(QStringLiteral("15"));
    w.CwtChtCardLbl->setText(QStringLiteral("5,000"));
    // The mode asked for and the mode stored can differ: 5 ends as work mode 2 with the same
    // caption as 2. Mode 0 empties the caption and the recalled key.
    const struct {
        int16_t mode;
        int16_t expectMode;
        const char16_t* caption;
        int32_t chtNo;
    } steps[] = {
        {1, 1, u"수정작업", 15}, {2, 2, u"삭제작업", 15}, {5, 2, u"삭제작업", 15}, {0, 0, u"", 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.mode);
        SetWorkMode(w, s.mode);
        EXPECT_EQ(SaleWorkMode, s.expectMode);
        EXPECT_EQ(w.CwtStatLbl->text(), QString::fromUtf16(s.caption));
        EXPECT_EQ(RecalledSlip.ChtNo, s.chtNo);
        // Key and card amount go together: slip 15 comes with 5000, and a cleared key with a zero
        // amount.
        EXPECT_EQ(RecalledCardAmount, s.chtNo ? Currency::fromInt(5000) : Currency());
    }
}

// The tender window as the commit leaves it: each opening takes the next paid flag.
struct TenderScript {
    // Values for SalePaidFlag, one used up per opening. {1, 0} pays the first opening and leaves
    // the second unpaid; when the queue is empty an opening leaves the flag as it is.
    std::deque<int16_t> paid;
    struct Opening {
        int16_t workMode;
        Currency hab;
    };
    // Mode and total are noted at the moment of opening, because the job resets both before the
    // test gets control back.
    std::vector<Opening> openings;
    // The registered handler keeps the address of this object, so the script has to outlive the
    // openings and must not be moved after install. A later install under the same name takes
    // over.
    void install()
    {
        RegisterModalWindow(QStringLiteral("frmCash"), [this](QWidget*) {
            openings.push_back({SaleWorkMode, PanChitRec.PctHab});
            if (!paid.empty()) {
                SalePaidFlag = paid.front();
                paid.pop_front();
            }
        });
    }
};

// In work mode 1 ChargeSale can open the tender window twice: first for the corrected sale, then,
// once that is paid, for the original slip negated in work mode 2. The three cases are the three
// places where this chain can end.
TEST_P(ModifyJobTest, ModifyJobEndsPaidUnpaidOrWithTheReversalUnsaved)
{
    // A warning is due in the third case alone: the corrected sale is written but the original is
    // not reversed, so both would count. With the first opening unpaid nothing was written.
    const struct {
        const char* name;
        std::deque<int16_t> paid;
        size_t openings;
        bool warned;
    } cases[] = {
        {"paid and reversed", {1, 1}, 2, false},
        {"tender window left unpaid", {0}, 1, false},
        {"paid, reversal not saved", {1, 0}, 2, true},
    };
    frmMain& w = screen();
    StoreWrittenSlip();
    PosSettings.giSetLog = 1;
    // The log is filed under 15 July, not under the slip's own date of 6 July.
    const QString logFile = QDir(LogFolder()).filePath(QStringLiteral("Log20210715.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed in each round, so that both the existence check and the text found below belong
        // to the current case.
        QFile::remove(logFile);
        services.msg.boxes.clear();
        TenderScript tender{c.paid, {}};
        tender.install();
        // The recalled slip rewritten: work mode 1, its corrected line on the grid.
        RecallFindsSlip15();
        // The lookup is called directly, without the panel. It has to come before SetWorkMode,
        // which reads the labels it fills.
        recallServices().RecallBySlipNo(w, QStringLiteral("210706-15"));
        SetWorkMode(w, 1);
        // The correction: quantity 3 becomes 2, and 2 x 1000 gives 2000. The price cell keeps the
        // recalled 1000.
        SetRow(w, 1, {{3, "2"}, {5, "2000"}});
        // Switched off here so that the 1 expected after the reset can come from the reset alone.
        HalinFlag = 0;
        // The record starts with the corrected total; the reversal has to replace it with the
        // stored slip's -3000, not with -2000.
        PanChitRec.PctHab = Currency::fromInt(2000);

        ChargeSale(w);
        // An assertion that stops the test, because the entries are indexed below.
        ASSERT_EQ(tender.openings.size(), c.openings);
        EXPECT_EQ(tender.openings[0].workMode, 1);
        if (c.openings == 1) {
            // Unpaid: the job goes on with the corrected sale on the screen; nothing is reversed.
            EXPECT_EQ(SaleWorkMode, 1);
            EXPECT_EQ(w.CwtStatLbl->text(), QStringLiteral("수정작업"));
            EXPECT_EQ(GridGet(*w.vaSpread1, 1, ColAmount), QStringLiteral("2000"));
            EXPECT_TRUE(services.msg.boxes.empty());
            continue;
        }
        // The reversal pass: the slip negated in work mode 2, then the reset.
        EXPECT_EQ(tender.openings[1].workMode, 2);
        EXPECT_EQ(tender.openings[1].hab, Currency::fromInt(-3000));
        EXPECT_EQ(SaleWorkMode, 0);
        EXPECT_EQ(RecalledSlip.ChtNo, 0);
        EXPECT_EQ(w.CwtStatLbl->text(), QString());
        EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
        EXPECT_EQ(PanChitRec.PctHab, Currency());
        EXPECT_EQ(PanGodsRec.PcgGdsKey[1], Currency());
        EXPECT_EQ(w.txtTrsNo->text(), QStringLiteral("88000"));
        EXPECT_EQ(HalinFlag, 1);   // "giSetDangaStop" unset: the discount is on again
        // The reset leaves the flag of the last opening standing: 1 after {1, 1}, 0 after {1, 0}.
        EXPECT_EQ(SalePaidFlag, c.warned ? 0 : 1);
        QFile log(logFile);
        if (!c.warned) {
            EXPECT_TRUE(services.msg.boxes.empty());
            EXPECT_FALSE(log.exists());
            continue;
        }
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        // The message names the slip by date and number, although RecalledSlip is already cleared,
        // since the user needs both to cancel the original again.
        EXPECT_EQ(services.msg.boxes[0].text,
                  QStringLiteral("수정한 판매는 저장되었으나 원래 전표(2021.07.06 전표번호 15)의 반품이 저장되지 "
                                 "않았습니다.\r\n원래 전표를 다시 거래취소 하십시오."));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The commas make 501 a whole field of the log line, so a longer number containing it does
        // not match.
        EXPECT_TRUE(log.readAll().contains(",501,"));
    }
}

// The corrected sale is paid, then reading the original's lines fails, so the reversal never
// reaches the tender window. Two boxes are due in this order: the database failure, then the
// warning that names the slip still to be cancelled.
TEST_P(ModifyJobTest, ReversalThatCannotBeLoadedAfterARewriteIsReportedAndTheScreenReset)
{
    frmMain& w = screen();
    StoreWrittenSlip();
    PosSettings.giSetLog = 1;
    TenderScript tender{{1}, {}};
    tender.install();
    RecallFindsSlip15();
    recallServices().RecallBySlipNo(w, QStringLiteral("210706-15"));
    SetWorkMode(w, 1);
    {
        // The braces end this object's life right after the charge, so the failure is tied to that
        // one call.
        FailStatement fail(QStringLiteral("FROM PanGods2107"), 1, 3146, QStringLiteral("lost"));
        ChargeSale(w);
    }
    ASSERT_EQ(tender.openings.size(), 1u);   // the corrected sale only
    ASSERT_EQ(services.msg.boxes.size(), 2u);
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("[3146]lost"));
    EXPECT_TRUE(services.msg.boxes[1].text.contains(QStringLiteral("2021.07.06 전표번호 15")));
    EXPECT_EQ(SaleWorkMode, 0);
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
    QFile log(QDir(LogFolder()).filePath(QStringLiteral("Log20210715.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(",501,"));
}

// With the reversal option OK goes straight on to the tender window; the test makes no ChargeSale
// call of its own.
TEST_P(ModifyJobTest, CancelOfTheSlipReversesItAtOnce)
{
    frmMain& w = screen();
    StoreWrittenSlip();
    TenderScript tender{{0}, {}};
    tender.install();
    RecallFindsSlip15();
    OpenModifyPanel(w);
    w.txtChtNoX->setText(QStringLiteral("210706-15"));
    Key(w.txtChtNoX, platform::vbKeyReturn);
    // A disabled button ignores clicks, so the test stops here with the true cause instead of
    // failing later on a missing opening.
    ASSERT_TRUE(w.cmdSave->isEnabled());
    ASSERT_TRUE(w.ChtWrite1Opt->isChecked());
    QTest::mouseClick(w.cmdSave, Qt::LeftButton);

    ASSERT_EQ(tender.openings.size(), 1u);
    EXPECT_EQ(tender.openings[0].workMode, 2);
    EXPECT_EQ(tender.openings[0].hab, Currency::fromInt(-3000));
    // No corrected sale was written, so a reversal left unpaid is no double count.
    EXPECT_TRUE(services.msg.boxes.empty());
    // An unpaid rewrite keeps work mode 1 on the screen, but an unpaid reversal ends the job and
    // clears it.
    EXPECT_EQ(SaleWorkMode, 0);
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
    EXPECT_FALSE(w.fraChtNoX->isVisible());
}

// The danger is a work mode 2 left behind by the failed load: the next customer's goods would then
// be written as a reversal. A fresh sale after the failure proves that the mode, the key and the
// records were reset.
TEST_P(ModifyJobTest, CancelWhoseReversalCannotBeLoadedLeavesTheNextSaleNormal)
{
    frmMain& w = screen();
    StoreWrittenSlip();
    TenderScript tender{{0}, {}};
    tender.install();
    RecallFindsSlip15();
    OpenModifyPanel(w);
    w.txtChtNoX->setText(QStringLiteral("210706-15"));
    Key(w.txtChtNoX, platform::vbKeyReturn);
    ASSERT_TRUE(w.ChtWrite1Opt->isChecked());
    {
        FailStatement fail(QStringLiteral("FROM PanGods2107"), 1, 3146, QStringLiteral("lost"));
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    }
    // No opening yet, so the script still holds its one flag for the sale further down.
    EXPECT_TRUE(tender.openings.empty());
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("[3146]lost"));
    EXPECT_EQ(SaleWorkMode, 0);
    EXPECT_EQ(RecalledSlip.ChtNo, 0);
    EXPECT_EQ(w.CwtStatLbl->text(), QString());
    EXPECT_EQ(PanChitRec.PctHab, Currency());
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);

    // The next sale goes to the tender window as a sale, not as a reversal.
    SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "1"}, {4, "1000"}, {5, "1000"}, {8, "101"}});
    ChargeSale(w);
    ASSERT_EQ(tender.openings.size(), 1u);
    EXPECT_EQ(tender.openings[0].workMode, 0);
}

ZEVPOS_SALE_DB_TEST(ModifyJobTest);

} // namespace
