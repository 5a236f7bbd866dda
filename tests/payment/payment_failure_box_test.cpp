// What the cashier reads when a step of the payment windows fails: each step failed in turn with
// the engine's or the store's own words, and every box holds plain Korean with a reference whose
// log line keeps those words, under the window's own title.
#include "payment/commit_fixture.h"

#include "core/host_lookup.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "inquiry/frm_oi_return.h"
#include "payment/frm_card_cancel.h"
#include "payment/frm_money_chk.h"
#include "payment/sale_commit.h"
#include "platform/keys.h"
#include "sale/account_panel.h"
#include "screen/modal_windows.h"
#include "sale/price_memory.h"
#include "slips/sale_records.h"
#include "van/van_steps.h"
#include "support/failure_box.h"
#include "support/scripted_services.h"

#include <QDialog>
#include <functional>
#include <gtest/gtest.h>

using namespace committest;

namespace {

const char* const kPaymentEngineText =
    "ERROR:  relation \"cardlog\" does not exist LINE 1: SELECT ClgDate, ClgTime FROM CardLog";

struct PaymentFault {
    const char* name;
    std::function<void()> act;   // runs the step with its failure in place
    const char* title;           // the box's title, nullptr when the box chose its own
    const char* detail;          // what the log must keep under the reference
};

class PaymentFailureBoxes : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SaleTrs = {Currency::fromInt(2), Currency::fromInt(88001), QStringLiteral("한빛식당")};
        SetHostResolver([](const QString&) {
            HostAnswer a;
            a.kind = HostAnswer::Found;
            a.address = {10, 0, 0, 1};
            return a;
        });
    }
    void TearDown() override
    {
        RegisterModalWindow(QStringLiteral("frmCardChk"), {});
        SetHostResolver({});
        SaleTrs = {};
        CommitTest::TearDown();
    }
    FailureLog log;
};

TEST_P(PaymentFailureBoxes, EveryFailedStepTellsTheCashierInKoreanAndLogsTheDetail)
{
    const QString engine = QString::fromUtf8(kPaymentEngineText);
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
             static_cast<QDialog&>(m).reject();
         },
         "현금영수증 발행!!", "ZevVelda.ini"},
        {"collection receivable",
         [&] {
             frmOiReturn w(&screen());
             saletest::FailStatement fail(QString(), 1, 1234, engine);
             w.Form_Load();
         },
         "외매회수", kPaymentEngineText},
        {"collection card dialog",
         [&] {
             PosSettings.giSetVan = kVanKis;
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
    };
    for (const PaymentFault& f : faults) {
        SCOPED_TRACE(f.name);
        services.msg.boxes.clear();
        f.act();
        ASSERT_FALSE(services.msg.boxes.empty());
        const platform::MsgCall box = services.msg.boxes.back();
        ExpectFailureBox(box, log.text(), QString::fromUtf8(f.detail),
                         f.title ? QString::fromUtf8(f.title) : QString());
    }
}

ZEVPOS_SALE_DB_TEST(PaymentFailureBoxes);

} // namespace
