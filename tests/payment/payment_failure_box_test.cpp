// What the cashier reads when a step of the payment windows fails: each step failed in turn with
// the engine's or the store's own words, and every box holds plain Korean with a reference whose
// log line keeps those words, under the window's own title.
#include "payment/commit_fixture.h"

#include "core/host_lookup.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "inquiry/frm_oi_return.h"
#include "payment/approval_cancel.h"
#include "payment/frm_card_cancel.h"
#include "payment/frm_cash.h"
#include "payment/frm_cash_seams.h"
#include "payment/frm_money_chk.h"
#include "payment/sale_commit.h"
#include "platform/keys.h"
#include "sale/account_panel.h"
#include "sale/frm_main.h"
#include "screen/modal_windows.h"
#include "sale/price_memory.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_records.h"
#include "van/van_steps.h"
#include "support/failure_box.h"
#include "support/scripted_services.h"
#include "support/table_rows.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace committest;

namespace {

// Serves both ends of a check: the steps fail with these words, and the log must hold the same
// words afterwards. A step that fails in another way, with a file name or "Overflow", gives its
// own detail text in the table.
const char* const kPaymentEngineText =
    "ERROR:  relation \"cardlog\" does not exist LINE 1: SELECT ClgDate, ClgTime FROM CardLog";

// One row of the table in the test below. The steps run in order within one test and share its
// database and globals, so an act has to set whatever it depends on instead of counting on a fresh
// start.
struct PaymentFault {
    const char* name;
    std::function<void()> act;   // runs the step with its failure in place
    const char* title;           // the box's title, nullptr when the box chose its own
    const char* detail;          // what the log must keep under the reference
};

// The store's text setting of the change-to-points rate, as the back office stored it.
void PaymentBoxPointsRate(const QString& text)
{
    // The old row goes first so that the key has one row however often a step changes the rate;
    // the two tender window steps set it three times between them.
    MainConn.execute(QStringLiteral("DELETE FROM ZevRegistry WHERE regKey = 'PosBnsMoneyPoint'"));
    testrows::InsertRow(MainConn, QStringLiteral("ZevRegistry"),
                        {{QStringLiteral("regKey"), QStringLiteral("PosBnsMoneyPoint")}, {QStringLiteral("regChar"), text}});
}

// A rate no amount can hold: reading it fails on money's own limit.
const char* const kPaymentBoxRateTooLarge = "99999999999999999999";

// Holds what the steps share: an account for the sale, a host resolver that needs no network, and
// the log that the references in the boxes are looked up in.
class PaymentFailureBoxes : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it is
        // asked for here before anything is built on a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        SaleTrs = {Currency::fromInt(2), Currency::fromInt(88001), QStringLiteral("한빛식당")};
        // Every host name gets the same fixed answer, so no step waits on a real lookup or changes
        // its outcome with the machine's network.
        SetHostResolver([](const QString&) {
            HostAnswer a;
            a.kind = HostAnswer::Found;
            a.address = {10, 0, 0, 1};
            return a;
        });
    }
    void TearDown() override
    {
        // The registrations outlive the test, and the frmCardChk opener refers to the test's local
        // engine text. Both names are emptied here so that a later test can't call an opener whose
        // captured text is gone.
        RegisterModalWindow(QStringLiteral("frmCardChk"), {});
        RegisterModalWindow(QStringLiteral("frmCash"), {});
        SetHostResolver({});
        CurrentCstRec = {};
        SaleTrs = {};
        CommitTest::TearDown();
    }
    FailureLog log;
};

TEST_P(PaymentFailureBoxes, EveryFailedStepTellsTheCashierInKoreanAndLogsTheDetail)
{
    const QString engine = QString::fromUtf8(kPaymentEngineText);
    // The lambdas capture by reference and are run by the loop below while the captured locals
    // still exist. Each keeps its fault object inside its own body, so the fault's lifetime ends
    // before the box is checked.
    const PaymentFault faults[] = {
        {"card log list",
         [&] {
             saletest::FailStatement fail(QStringLiteral("CardLog"), 1, 1234, engine);
             frmCardCancel v;
             v.ListCardLog();
         },
         nullptr, kPaymentEngineText},
        {"step after the sale",
         [&] { AfterSale(QStringLiteral("영수증"), [&] { throw PosError(1234, engine); }); }, "영수증",
         kPaymentEngineText},
        {"cash receipt window closed",
         [] {
             frmMoneyChk m;
             m.Form_Load();
             const UnwritableSettings broken;
             // The window is loaded before the settings become unwritable, so the failure belongs
             // to closing it. The call goes through QDialog, where reject is public, and as a
             // virtual call it still reaches the window's own handling.
             static_cast<QDialog&>(m).reject();
         },
         "현금영수증 발행!!", "ZevVelda.ini"},
        {"collection receivable",
         [&] {
             frmOiReturn w(&screen());
             // Declared after the window, so the fault covers Form_Load and not the window's
             // construction.
             saletest::FailStatement fail(QString(), 1, 1234, engine);
             w.Form_Load();
         },
         "외매회수", kPaymentEngineText},
        {"collection card dialog",
         [&] {
             PosSettings.giSetVan = kVanKis;
             // The opener throws in place of showing a card dialog, so F2 in the collection window
             // meets a failure that comes from the window it tries to open.
             RegisterModalWindow(QStringLiteral("frmCardChk"), [&](QWidget*) { throw PosError(1234, engine); });
             frmOiReturn w(&screen());
             int key = platform::vbKeyF2;
             int shift = 0;
             w.Form_KeyDown(key, shift);
         },
         "외매회수", kPaymentEngineText},
        {"sale account read",
         [&] {
             saletest::FailStatement fail(QStringLiteral("FROM TrsCode WHERE TcdNo"), 1, 1234, engine);
             GetIdkeyTrs(screen());
         },
         "거래처", kPaymentEngineText},
        {"account price remembered",
         [&] {
             saletest::FailStatement fail(QStringLiteral("TrsPris"), 1, 1234, engine);
             WriteTrsPris(Currency::fromInt(5), Currency::fromInt(1200));
         },
         nullptr, kPaymentEngineText},
        {"open approvals list",
         [&] {
             saletest::FailStatement fail(QStringLiteral("FROM CardOpen"), 1, 1234, engine);
             OfferOpenApprovals();
         },
         "승인취소", kPaymentEngineText},
        {"open approval not kept",
         [&] {
             // An approval another network gave cannot be cancelled here: it is kept as open.
             PendingApprovalRec a;
             a.VanGbn = int16_t(VanKind() + 1);
             a.ApprovalNo = QStringLiteral("30001234");
             a.ApprovalDate = QStringLiteral("210715");
             a.Amount = Currency::fromInt(10000);
             // Noted as asked first; then its keeping as open fails.
             saletest::FailStatement fail(QStringLiteral("AND CopState IN (6)"), 1, 1234, engine);
             SettleApprovalInDoubt(a);
         },
         "승인취소", kPaymentEngineText},
        {"tender window load",
         [&] {
             CurrentCstRec.CcdKey = Currency::fromInt(5);
             PaymentBoxPointsRate(QString::fromLatin1(kPaymentBoxRateTooLarge));
             // The opener has to be registered before ShowModalWindow, which finds the window by
             // its name.
             RegisterTenderWindow();
             ShowModalWindow(QStringLiteral("frmCash"), &screen());
         },
         "계산결과", "Overflow"},
        {"tender window key",
         [&] {
             // The step before left a member and the oversized rate behind. Both are put back so
             // that this window opens without a failure; they are set again once it is open, which
             // leaves the F9 key to meet the overflow.
             CurrentCstRec = {};
             PaymentBoxPointsRate(QStringLiteral("0"));
             frmCash& w = open();
             QApplication::setActiveWindow(&w);
             // Activation arrives through the event loop, and the key needs a focused widget to go
             // to. A failed ASSERT leaves this lambda alone; the loop then stops at its own check
             // for a box.
             ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow() && QApplication::focusWidget(); }));
             CurrentCstRec.CcdKey = Currency::fromInt(5);
             PaymentBoxPointsRate(QString::fromLatin1(kPaymentBoxRateTooLarge));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
         },
         "계산결과", "Overflow"},
    };
    for (const PaymentFault& f : faults) {
        SCOPED_TRACE(f.name);
        // Without this, a step that shows no box would be judged by the box of the step before it.
        services.msg.boxes.clear();
        f.act();
        // Has to be fatal, because back() on an empty list is undefined.
        ASSERT_FALSE(services.msg.boxes.empty());
        const platform::MsgCall box = services.msg.boxes.back();
        // A step without a title passes an empty one. The log is read after the step has run, so
        // that it includes the line the box's reference points to.
        ExpectFailureBox(box, log.text(), QString::fromUtf8(f.detail),
                         f.title ? QString::fromUtf8(f.title) : QString());
    }
}

ZEVPOS_SALE_DB_TEST(PaymentFailureBoxes);

} // namespace
