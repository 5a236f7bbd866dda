// The tender window's cash-receipt key end to end, online on both engines and offline: M opens
// the real dialog with the cash part, the cashier types the number and presses Enter twice, the
// KIS simulator approves, the slip prints and the sale is saved with its money slip. A printer
// that fails after the approval still leaves one approved receipt and a correct money slip.
#include "payment/commit_fixture.h"

#include "core/pos_error.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/schema.h"
#include "payment/frm_cash.h"
#include "payment/frm_money_chk.h"
#include "sale/frm_main.h"
#include "sale/sale_db_fixture.h"
#include "screen/modal_windows.h"
#include "slips/money_slip.h"
#include "journal/journal_notes.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/read_all.h"
#include "support/table_rows.h"
#include "support/wait_for.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace committest;

namespace {

// Types into the cash receipt dialog once it is up with the focus in it.
class DialogScript : public QObject {
public:
    // Starts polling on construction, so it must be created before the key that opens the dialog:
    // that key press runs the dialog modally, and only timer events can reach it from the test.
    // The steps capture test locals by reference, so both have to stay alive until the key press
    // returns.
    explicit DialogScript(std::function<void(frmMoneyChk&)> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // Null while no modal window is up or another kind is on top; the timer then tries
            // again 10 ms later.
            auto* d = qobject_cast<frmMoneyChk*>(QApplication::activeModalWidget());
            if (!d)
                return;
            QWidget* f = QApplication::focusWidget();
            // Type and Press send keys to whatever widget has the focus, so the steps wait until
            // that widget belongs to the dialog.
            if (!f || f->window() != d) {
                // Over another modal window the new one may still wait for the activation.
                QApplication::setActiveWindow(d);
                d->txtiCard->setFocus(Qt::ActiveWindowFocusReason);
                // 500 tries at 10 ms give the dialog about five seconds. Closing it lets the modal
                // call return instead of hanging the test, and ran stays false so the caller's
                // check fails as well.
                if (++tries_ > 500) {   // never reached the keyboard: give up and close it
                    ADD_FAILURE() << "the cash receipt dialog never took the focus";
                    timer_.stop();
                    d->cmdExit_Click();
                }
                return;
            }
            // Stopped before the steps run: they can process events themselves, and another
            // timeout would type everything a second time.
            timer_.stop();
            ran = true;
            steps_(*d);
        });
        timer_.start();
    }
    // Tells the test that the steps were reached; without that check, a dialog that never opened
    // would go unnoticed here.
    bool ran = false;

private:
    std::function<void(frmMoneyChk&)> steps_;
    QTimer timer_;
    int tries_ = 0;
};

// The focus is looked up on each call, so text typed after an Enter goes to the field that Enter
// moved to. Some widget must hold the focus.
void Type(const char* text)
{
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
}

void Press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

class CashReceiptEntry : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it is
        // tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The table is created only where the base set-up has not made it; the row is added either
        // way.
        if (!SchemaTableExists(MainConn, QStringLiteral("ComCode")))
            CreateCatalogueTable(MainConn, QStringLiteral("ComCode"), QStringLiteral("ComCode"));
        testrows::InsertRow(MainConn, QStringLiteral("ComCode"), {{QStringLiteral("ComPrtName"), QStringLiteral("제브마트")}});
        PosSettings.giSetVan = kVanKis;
        van::sim::RegisterSimulators();
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
        RegisterCashReceiptWindow();
    }
    void TearDown() override
    {
        // Undoes the simulator setting and the window registration before the base class tears
        // down the rest.
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("0"));
        RegisterModalWindow(QStringLiteral("frmMoneyChk"), {});
        CommitTest::TearDown();
    }
    QTemporaryDir dir;
};

TEST_P(CashReceiptEntry, TheMKeyIssuesAReceiptAndSavesTheSaleWithItsMoneySlip)
{
    struct Case {
        const char* name;
        const char* port;       // under the test's folder
        bool printed;
    };
    // The second path lies in folders that do not exist, so opening it for writing fails; the
    // first is an ordinary file that can be read back.
    const Case cases[] = {{"printed", "printer.out", true}, {"printer gone", "no/such/printer", false}};
    // Both cases share one database and one simulator record, so the expected counts grow from 1
    // to 2.
    int sales = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillSale(screen());
        services.msg.boxes.clear();
        PosSettings.gsSetPrnPort = dir.filePath(QString::fromLatin1(c.port));
        frmCash& w = open();
        QApplication::setActiveWindow(&w);
        w.txtPayGum->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitFor([&] { return w.txtPayGum->hasFocus(); }));

        Currency shownAmount;
        DialogScript script([&](frmMoneyChk& d) {
            // Read while the dialog is open and before any key, then compared once it has closed.
            shownAmount = CashReceiptMirror.Amount;
            Type("01012345678");
            Press(Qt::Key_Return);
            Type("5");   // the tender window's amount cannot be retyped
            EXPECT_EQ(d.txtiGum->text(), QStringLiteral("10,000"));
            Press(Qt::Key_Return);
        });
        // Returns only after the dialog has closed, so the checks below see the finished sale.
        QTest::keyClick(w.txtPayGum, Qt::Key_M);
        EXPECT_TRUE(script.ran);
        EXPECT_EQ(shownAmount, Currency::fromInt(10000));
        ++sales;

        // One receipt asked for and approved; the sale written with its money slip.
        EXPECT_EQ(van::sim::CurrentScript().kisRequests.size(), size_t(sales));
        // The amount travels as eight digits padded with zeros: 10,000 becomes 00010000.
        EXPECT_EQ(van::sim::CurrentScript().kisRequests.back().at(5), QStringLiteral("00010000"));
        EXPECT_TRUE(w.unloaded());
        ASSERT_EQ(mainGroup().chit, sales);
        // Newest slip first, so the current row is this case's sale even when the earlier one is
        // still in the table.
        const Recordset chit = MainConn.query(QStringLiteral("SELECT PctChtNo, PctSss5, PctMoney FROM PanChit2107 "
                                                             "ORDER BY PctChtNo DESC"));
        EXPECT_EQ(chit.getInt(QStringLiteral("PctSss5")), 1);
        EXPECT_EQ(chit.getMoney(QStringLiteral("PctMoney")), Currency::fromInt(10000));
        const Recordset m = MainConn.query(QStringLiteral("SELECT PmoChtNo, PmoHab, PmoCardNo, PmoCmitNo, PmoCmitDate, "
                                                          "PmoDate, PmoPosNo, PmoPsnKey FROM PanMoney2107 "
                                                          "ORDER BY PmoNo DESC"));
        ASSERT_EQ(m.recordCount(), sales);
        // The money slip points to its sale by the slip number.
        EXPECT_EQ(m.getInt(QStringLiteral("PmoChtNo")), chit.getInt(QStringLiteral("PctChtNo")));
        EXPECT_EQ(m.getMoney(QStringLiteral("PmoHab")), Currency::fromInt(10000));
        EXPECT_EQ(m.getText(QStringLiteral("PmoCardNo")), QStringLiteral("01012345678"));
        EXPECT_EQ(m.getText(QStringLiteral("PmoCmitNo")), QStringLiteral("30012345"));
        EXPECT_EQ(m.getText(QStringLiteral("PmoCmitDate")), QStringLiteral("210715"));
        EXPECT_EQ(m.getText(QStringLiteral("PmoDate")), QStringLiteral("20210715"));
        EXPECT_EQ(m.getInt(QStringLiteral("PmoPosNo")), 3);
        EXPECT_EQ(m.getMoney(QStringLiteral("PmoPsnKey")), Currency::fromInt(7));
        EXPECT_TRUE(PanMoneyRec.PmoCmitNo.isEmpty());   // cleared with the sale

        const QByteArray printed = ReadAll(PosSettings.gsSetPrnPort);
        // With the printer gone there is no output to hold the approval number, yet the rows
        // checked above must be the same.
        EXPECT_EQ(printed.contains("30012345"), c.printed);
        QStringList titles;
        for (const auto& b : services.msg.boxes)
            titles << b.title;
        // The whole list is compared, so a printed receipt must raise no box and a failed one
        // exactly one.
        EXPECT_EQ(titles, c.printed ? QStringList() : QStringList{QStringLiteral("프린트실패")});
        // The log masks the middle digits (01012345678 becomes 010****5678) and joins approval
        // date and number: 210715 and 30012345. Both cases must add one entry.
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PosLogs2107 WHERE PlgSel=108 AND "
                                                 "PlgText1='010****5678,10000,21071530012345'")),
                  sales);
    }
}

TEST_P(CashReceiptEntry, AReceiptWhoseSaleIsNotStoredIsCancelledOrKeptOpen)
{
    // The second time the network is down when the cancellation goes out.
    for (const bool cancelFails : {false, true}) {
        SCOPED_TRACE(cancelFails ? "cancellation failing" : "cancellation going through");
        // Clears the refusal and the requests of the previous run, so the codes collected below
        // belong to this run alone.
        van::sim::ResetScript();
        FillSale(screen());
        services.msg.boxes.clear();
        PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("printer.out"));
        frmCash& w = open();
        QApplication::setActiveWindow(&w);
        w.txtPayGum->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitFor([&] { return w.txtPayGum->hasFocus(); }));
        DialogScript script([](frmMoneyChk&) {
            Type("01012345678");
            Press(Qt::Key_Return);
            Press(Qt::Key_Return);
        });
        {
            // Declared in its own block so that the failing insert covers the key press and not
            // the queries that follow.
            const saletest::FailStatement fault(QStringLiteral(" Insert into PanChit2107"), 1, -1, QStringLiteral("장애"));
            if (cancelFails)
                SetStatementHook([](const QString& sql) {
                    // The receipt is already approved when this insert runs, so changing the reply
                    // here refuses only the cancellation. Set earlier, it would refuse the
                    // approval and leave nothing to cancel.
                    if (sql.contains(QStringLiteral(" Insert into PanChit2107"), Qt::CaseInsensitive)) {
                        van::sim::CurrentScript().kisReplyCode = QStringLiteral("8001");
                        throw PosError(-1, QStringLiteral("장애"));
                    }
                });
            QTest::keyClick(w.txtPayGum, Qt::Key_M);
        }
        EXPECT_TRUE(script.ran);
        QStringList codes;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            codes << r.at(van::kKisTranCode);
        // Exactly one approval followed by one cancellation in both runs: a refused cancellation
        // is not sent again.
        EXPECT_EQ(codes, (QStringList{QStringLiteral("CC"), QStringLiteral("CR")}));
        EXPECT_EQ(van::sim::CurrentScript().kisRequests.back().at(van::kKisCancelNo).trimmed(), QStringLiteral("30012345"));
        // Neither the sale nor its money slip may remain, whatever became of the cancellation.
        EXPECT_EQ(mainGroup(), None());
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanMoney2107")), 0);
        const QString told = boxTexts().join(u'|');
        if (cancelFails) {
            EXPECT_TRUE(told.contains(QStringLiteral("현금영수증승인을 취소하지 못했습니다"))) << told.toStdString();
            // A receipt that could not be cancelled is kept as an open approval, with the full
            // number rather than the masked one, and the amount.
            const std::vector<OpenApprovalRow> open = LoadOpenApprovals();
            ASSERT_EQ(open.size(), 1u);
            EXPECT_EQ(open[0].Approval.Kind, 10);
            EXPECT_EQ(open[0].Approval.IdNo, QStringLiteral("01012345678"));
            EXPECT_EQ(open[0].Approval.Amount, Currency::fromInt(10000));
        } else {
            EXPECT_TRUE(told.contains(QStringLiteral("현금영수증승인이 취소되었습니다.\r\n금액 10,000원, 승인번호 30012345")))
                << told.toStdString();
            // Once the cancellation went through, nothing may be left open.
            EXPECT_TRUE(LoadOpenApprovals().empty());
        }
    }
}

// Supplies the parameters for the TEST_P cases above; they do not run without an instantiation.
ZEVPOS_SALE_DB_TEST(CashReceiptEntry);

} // namespace
