// The cash receipt dialog on both engines with real key events: the prefill from the customer,
// the identity and amount filters, the amount locked by the tender window, Enter routed by the
// amount's sign, the F-keys, the sign pad's number, the busy guard during a wait, the exit latch
// and the stored choices, a component that is not there, and the customer's number stored as the
// identity box loses the focus.
#include "support/amount_box_table.h"
#include "support/store_fixture.h"

#include "core/settings.h"
#include "core/settings_store.h"
#include "db/cst_server.h"
#include "payment/frm_money_chk.h"
#include "platform/colors.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/money_slip.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CashReceiptDialog : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CardLog", "ComCode", "CstCode", "ZevRegistry", "PosLogs:PosLogs2107", "PanMoney:PanMoney2107", "CardOpen", "NetCarry"});
        insert(QStringLiteral("ComCode"), {{"ComPrtName", QStringLiteral("제브마트")}});
        PosSettings.giSetVan = kVanKis;
        PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("printer.out"));
        PosOnLineMode = 1;
        van::sim::RegisterSimulators();
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        w.reset();
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("0"));
        StoreTest::TearDown();
    }
    void setReg(const char* key, int value)
    {
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QString::fromLatin1(key)}, {"RegInt", value}});
    }
    // Loaded, activated and shown, the identity box focused.
    frmMoneyChk& open()
    {
        w = std::make_unique<frmMoneyChk>();
        w->Form_Load();
        w->Form_Activate();
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow(); }));
        focus(w->txtiCard);
        return *w;
    }
    void focus(QWidget* b)
    {
        b->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(WaitFor([&] { return b->hasFocus(); })) << b->objectName().toStdString();
    }
    void press(Qt::Key key)
    {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, key);
    }
    void type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text)); }
    void customer(const char* jumin, const char* bank)
    {
        CurrentCstRec.CcdKey = N(55);
        CurrentCstRec.CcdNo = N(1055);
        CurrentCstRec.CcdName = QStringLiteral(" 홍길동 ");
        CurrentCstRec.CcdJumin = QString::fromLatin1(jumin);
        CurrentCstRec.CcdBank = QString::fromLatin1(bank);
    }

    QTemporaryDir dir;
    std::unique_ptr<frmMoneyChk> w;
};

TEST_P(CashReceiptDialog, PrefillTakesAStoredPhoneNumberOverTheResidentDigitsButNeverACardNumber)
{
    struct Case {
        const char* name;
        const char* jumin;
        const char* bank;
        int telAutoNot;
        const char* prefilled;
    };
    const Case cases[] = {
        {"phone-like stored number", "800101-1234567", "010-1234-5678", 0, "010-1234-5678"},
        {"MoneyTelAutoNot 1", "800101-1234567", "010-1234-5678", 1, "8001011234567"},
        {"16 digits", "800101-1234567", "9410851234567890", 0, "8001011234567"},
        {"a track with =", "", "941085=2512", 0, ""},
        {"a value out of range counts as 0", "", "0109999", 7, "0109999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().execute(QStringLiteral("DELETE FROM ZevRegistry"));
        setReg("MoneyTelAutoNot", c.telAutoNot);
        customer(c.jumin, c.bank);
        frmMoneyChk& d = open();
        // The identity box keeps 0-9, "+", "-" and "=" only: the resident digits' "-" stays.
        EXPECT_EQ(d.txtiCard->text(), QString::fromLatin1(c.prefilled));
        EXPECT_EQ(d.CstMoneyLbl->text(), QString::fromLatin1(c.bank));
        EXPECT_EQ(d.CstNoLbl->text(), QStringLiteral("1055"));
        EXPECT_EQ(d.CstNameLbl->text(), QStringLiteral("홍길동"));
        EXPECT_EQ(d.CstSave1Chk->isEnabled(), c.telAutoNot != 1);
        w.reset();
    }
    // No customer: nothing offered.
    ClearCurrentCstRec();
    EXPECT_EQ(open().txtiCard->text(), QString());
}

TEST_P(CashReceiptDialog, BoxesFilterTheirTextAndEnterGoesByTheAmountsSign)
{
    frmMoneyChk& d = open();
    // Typed keys lose what is not digits, "+", "-" or "="; a pasted number is cut at its ".".
    type("01a0");
    EXPECT_EQ(d.txtiCard->text(), QStringLiteral("010"));
    d.txtiCard->clear();
    d.txtiCard->insert(QStringLiteral("010-12a34.5678"));
    EXPECT_EQ(d.txtiCard->text(), QStringLiteral("010-1234"));
    EXPECT_EQ(CashReceiptMirror.IdNo, QStringLiteral("010-1234"));
    press(Qt::Key_F4);
    EXPECT_EQ(d.txtiCard->text(), QString());
    EXPECT_TRUE(d.txtiCard->hasFocus());
    type("+82=1");
    EXPECT_EQ(d.txtiCard->text(), QStringLiteral("+82=1"));
    press(Qt::Key_Up);
    EXPECT_TRUE(d.txtiCard->hasFocus());
    press(Qt::Key_Return);
    EXPECT_TRUE(d.txtiGum->hasFocus());
    EXPECT_EQ(platform::BackColor(d.txtiGum), kMoneyFocusBack);
    EXPECT_EQ(platform::BackColor(d.txtiCard), platform::kWinWhite);

    // The amount: digits and "-" only, "###,###,###".
    type("12a345");
    EXPECT_EQ(d.txtiGum->text(), QStringLiteral("12,345"));
    EXPECT_EQ(CashReceiptMirror.Amount, N(12345));
    d.txtiGum->clear();
    press(Qt::Key_Return);   // 0: the focus stays
    EXPECT_TRUE(d.txtiGum->hasFocus());
    type("-1000");
    EXPECT_EQ(d.txtiGum->text(), QStringLiteral("-1,000"));
    press(Qt::Key_Tab);      // negative: on to the approval to cancel
    EXPECT_TRUE(d.txtiNo->hasFocus());
    type("30012345");
    EXPECT_EQ(d.txtiNoLen->text(), QStringLiteral("8"));
    press(Qt::Key_Down);
    EXPECT_TRUE(d.txtiDate->hasFocus());
    press(Qt::Key_Up);
    EXPECT_TRUE(d.txtiNo->hasFocus());
    press(Qt::Key_Up);
    EXPECT_TRUE(d.txtiGum->hasFocus());
    press(Qt::Key_Up);
    EXPECT_TRUE(d.txtiCard->hasFocus());

    // Enter on the date sends the cancellation: KIS approves and the dialog closes.
    focus(d.txtiDate);
    type("210715");
    EXPECT_EQ(d.txtiDateLen->text(), QStringLiteral("6"));
    press(Qt::Key_Return);
    EXPECT_TRUE(d.unloaded());
    ASSERT_EQ(van::sim::CurrentScript().kisRequests.size(), 1u);
    EXPECT_EQ(van::sim::CurrentScript().kisRequests[0].at(3), QStringLiteral("CR"));
    EXPECT_EQ(van::sim::CurrentScript().kisRequests[0].at(8), QStringLiteral("210715"));
    EXPECT_EQ(d.ReceiptAmount, N(1000));
    EXPECT_EQ(d.ReceiptSupply, N(908));
    EXPECT_EQ(d.ReceiptVat, N(92));
    EXPECT_EQ(d.ReceiptVanName, QStringLiteral("KIS"));
    EXPECT_EQ(PanMoneyRec.PmoCmitNo, QStringLiteral("30012345"));
}

// The receipt's amount box read by the one guarded reader: a text put into the box holding 500 is
// taken whole (the amount the request goes with) or refused with the message, the box keeping
// 500 and the focus, and the key typed next still lands.
TEST_P(CashReceiptDialog, AmountBoxTakesPlainAmountsWholeAndRefusesTheRest)
{
    frmMoneyChk& d = open();
    focus(d.txtiGum);
    AmountBoxTrial t;
    t.box = d.txtiGum;
    t.afterKey = QStringLiteral("5,007");
    // The amount the request goes with: what was taken, or the 500 kept.
    t.after = [&](const AmountBoxCase& c) { EXPECT_EQ(CashReceiptMirror.Amount, N(c.shown ? c.value : 500)); };
    TryAmountBoxTable(t, AmountBoxCases("", "", {{u"-", "-", 0}, {u"-1,000", "-1,000", -1000}}), services.msg);
}

TEST_P(CashReceiptDialog, EnterOnAPositiveAmountRequestsAndARefusalKeepsTheDialogAsTyped)
{
    van::sim::CurrentScript().kisReplyCode = QStringLiteral("8001");
    frmMoneyChk& d = open();
    type("01012345678");
    press(Qt::Key_Return);
    type("5000");
    press(Qt::Key_Return);
    EXPECT_FALSE(d.unloaded());
    ASSERT_NE(services.msg.last(), nullptr);
    EXPECT_EQ(services.msg.last()->title, QStringLiteral("재승인요청"));
    EXPECT_EQ(d.txtiCard->text(), QStringLiteral("01012345678"));
    EXPECT_EQ(d.txtiGum->text(), QStringLiteral("5,000"));
    EXPECT_TRUE(d.ReceiptTerminalNo.isEmpty());
    EXPECT_TRUE(PanMoneyRec.PmoCmitNo.isEmpty());
    EXPECT_EQ(HelpParams.Result, 0);

    // F1 sends again; this time the network approves.
    van::sim::CurrentScript().kisReplyCode = QStringLiteral("0000");
    press(Qt::Key_F1);
    EXPECT_TRUE(d.unloaded());
    EXPECT_EQ(van::sim::CurrentScript().kisRequests.size(), 2u);
    EXPECT_EQ(HelpParams.Result, 1);
}

TEST_P(CashReceiptDialog, AnAmountFromTheTenderWindowCannotBeRetyped)
{
    PaymentWindowMarks.TenderWindowOpen = 1;
    PanChitRec.PctHab = N(10000);
    CashReceiptAmount = N(9000);
    PosSettings.giSetKey = 1;
    frmMoneyChk& d = open();
    EXPECT_EQ(d.txtiGum->text(), QStringLiteral("9,000"));
    focus(d.txtiGum);
    press(Qt::Key_End);
    type("5");
    press(Qt::Key_F10);
    EXPECT_EQ(d.txtiGum->text(), QStringLiteral("9,000"));

    // From the sales screen the amount is typed, and F10 types the minus of keyboard 1.
    PaymentWindowMarks.TenderWindowOpen = 0;
    CashReceiptAmount = N(0);
    frmMoneyChk& e = open();
    EXPECT_EQ(e.txtiGum->text(), QString());
    focus(e.txtiGum);
    press(Qt::Key_F10);
    type("700");
    EXPECT_EQ(e.txtiGum->text(), QStringLiteral("-700"));
}

TEST_P(CashReceiptDialog, FunctionKeysTickBusinessUseCycleTheReasonAndShowTheSignButton)
{
    frmMoneyChk& d = open();
    EXPECT_EQ(platform::BackColor(d.chkSaup), kMoneySaupOff);
    press(Qt::Key_F2);
    EXPECT_TRUE(d.chkSaup->isChecked());
    EXPECT_EQ(platform::BackColor(d.chkSaup), kMoneySaupOn);
    EXPECT_EQ(CashReceiptMirror.Business, 1);
    press(Qt::Key_F7);
    EXPECT_FALSE(d.chkSaup->isChecked());
    EXPECT_EQ(CashReceiptMirror.Business, 0);

    EXPECT_EQ(d.cancelReason(), 1);
    for (const int next : {2, 3, 1}) {
        press(Qt::Key_F8);
        EXPECT_EQ(d.cancelReason(), next);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(platform::ForeColor(d.MnyCancelOpt[std::size_t(r)]),
                      r + 1 == next ? kMoneyReasonChosen : platform::kWinBlack);
    }
    // KIS without a pad: no sign button. NICE: always, and F3 hides and shows it.
    EXPECT_TRUE(d.cmdSignInput->isHidden());
    w.reset();
    PosSettings.giSetVan = kVanNice;
    frmMoneyChk& n = open();
    EXPECT_FALSE(n.cmdSignInput->isHidden());
    press(Qt::Key_F3);
    EXPECT_TRUE(n.cmdSignInput->isHidden());
    press(Qt::Key_F3);
    EXPECT_FALSE(n.cmdSignInput->isHidden());
}

TEST_P(CashReceiptDialog, TheKisPadTypesTheNumberWhenItsSettingAllows)
{
    PosSettings.giSetSignPad = 1;
    SaveSetting(QStringLiteral("giSetSignNotUse"), QStringLiteral("1"));
    EXPECT_TRUE(open().cmdSignInput->isHidden());
    SaveSetting(QStringLiteral("giSetSignNotUse"), QStringLiteral("0"));
    frmMoneyChk& d = open();
    ASSERT_FALSE(d.cmdSignInput->isHidden());
    van::sim::CurrentScript().padNumber = QStringLiteral("01099998888");
    press(Qt::Key_F3);
    EXPECT_TRUE(WaitFor([&] { return d.txtiCard->text() == QStringLiteral("01099998888"); }));
    EXPECT_TRUE(WaitFor([&] { return d.txtiGum->hasFocus(); }));
    SaveSetting(QStringLiteral("giSetSignNotUse"), QString());
}

TEST_P(CashReceiptDialog, ASecondRequestWhileOneWaitsDoesNothing)
{
    PosSettings.giSetVan = kVanSmartro;
    van::sim::CurrentScript().vcat = van::sim::VcatAnswer::Silent;
    frmMoneyChk& d = open();
    d.roads.vcatWaitMs = 300;
    type("01012345678");
    press(Qt::Key_Return);
    type("1000");
    int seenBusy = 0;
    QTimer::singleShot(0, &d, [&] {
        seenBusy = d.busy() ? 1 : -1;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F1);
    EXPECT_EQ(seenBusy, 1);
    EXPECT_FALSE(d.busy());
    EXPECT_EQ(van::sim::CurrentScript().vcatRequests.size(), 1u);
    // The terminal stayed silent: its own time-out's text, then the receipt kept in doubt (a late
    // answer may have issued it).
    ASSERT_EQ(services.msg.boxes.size(), 2u);
    EXPECT_TRUE(services.msg.boxes[0].text.contains(QStringLiteral("ErrCode [ -9 ] - TimerOut")));
    EXPECT_TRUE(services.msg.boxes[1].text.startsWith(QStringLiteral("카드사(VAN사)의 응답을 받지 못했거나 읽을 수 없어")))
        << services.msg.boxes[1].text.toStdString();
    EXPECT_FALSE(d.unloaded());
}

TEST_P(CashReceiptDialog, EscClosesOnceStoresTheChoicesAndAMissingComponentIsAnApprovalFailure)
{
    SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("0"));
    frmMoneyChk& d = open();
    type("01012345678");
    press(Qt::Key_Return);
    type("1000");
    press(Qt::Key_F1);
    ASSERT_NE(services.msg.last(), nullptr);
    EXPECT_EQ(services.msg.last()->title, QStringLiteral("승인실패"));
    EXPECT_TRUE(services.msg.last()->text.startsWith(QStringLiteral("오류번호:429\r\n오류내용:")));
    EXPECT_FALSE(d.unloaded());

    PosSettings.giSetDisp = 5;
    d.CstSave2Chk->setChecked(true);
    press(Qt::Key_Escape);
    EXPECT_TRUE(d.unloaded());
    EXPECT_EQ(GetSetting(QStringLiteral("giCstMoneySave1")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("giCstMoneySave2")), QStringLiteral("1"));
    EXPECT_EQ(PaymentWindowMarks.CashReceiptOpen, 0);
    d.cmdExit_Click();   // the latch: nothing more
    EXPECT_EQ(PaymentWindowMarks.CashReceiptOpen, 0);

    // The next show accepts Esc again and opens the display's panel.
    frmMoneyChk& e = open();
    EXPECT_EQ(PaymentWindowMarks.CashReceiptOpen, 1);
    press(Qt::Key_Escape);
    EXPECT_TRUE(e.unloaded());
}

TEST_P(CashReceiptDialog, TheIdentityBoxLosingTheFocusStoresTheCustomersNumber)
{
    insert(QStringLiteral("CstCode"), {{"CcdKey", 55}, {"CcdBank", QStringLiteral("old")}});
    customer("", "");
    open();
    type("0107776666");
    press(Qt::Key_Return);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT CcdBank FROM CstCode WHERE CcdKey=55")).getText(0),
              QStringLiteral("0107776666"));
    EXPECT_EQ(CurrentCstRec.CcdBank, QStringLiteral("0107776666"));
}

ZEVPOS_DB_TEST(CashReceiptDialog);

} // namespace
