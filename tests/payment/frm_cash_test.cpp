// The tender window on both engines with real key events: what its load sets by the store's
// settings, the amount due and the signs, the boxes' formatting and focus rules, Enter, the
// quick save, the "00"/"000" keys, F1, F9, F10, the tender keys and their guard, the automatic
// card key of a reversal, the cheque and cash-receipt keys, and the window opened by name.
#include "core/host_lookup.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "payment/frm_cash.h"
#include "payment/frm_cash_seams.h"
#include "platform/colors.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "support/amount_box_table.h"
#include "support/isolated_dirs.h"
#include "support/store_fixture.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "ui/display_amounts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TenderWindow : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"ZevRegistry", "TrsCode", "TrsMast:TrsMast2107"});
        PosOnLineMode = 1;
        PosSettings.giSetVan = 10;
        PanChitRec.PctHab = N(10000);
        SaleQuantityTotal = N(3);
        SetTenderCommit([this](frmCash&, Currency& card) { commits.push_back(card); });
        SetTenderCardStep([this](frmCash& w, int16_t kind) {
            cardSteps.push_back(kind);
            if (duringCardStep)
                duringCardStep(w);
            w.Unload();
        });
    }
    void TearDown() override
    {
        w.reset();
        for (const char* name : {"frmMoneyChk", "frmSupyoChk", "frmCash"})
            RegisterModalWindow(QString::fromLatin1(name), {});
        StoreTest::TearDown();
    }

    void setReg(const char* key, int value)
    {
        conn().execute(QStringLiteral("DELETE FROM ZevRegistry WHERE RegKey = ?"), {QString::fromLatin1(key)});
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QString::fromLatin1(key)}, {"RegInt", value}});
    }
    void setRegChar(const char* key, const QString& text)
    {
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QString::fromLatin1(key)}, {"RegChar", text}});
    }
    // Customer money and points may be spent: 100 won a unit, 1,000 won of sales or 10 points a unit.
    void customerWithBalance(long long velda = 125000, long long points = 345)
    {
        setReg("PosBnsMnySel", 1);
        setReg("PosBnsJumsu", 10);
        setReg("PosBnsGum", 1000);
        setReg("PosBnsMoney", 100);
        CurrentCstRec.CcdKey = N(501);
        CurrentCstRec.CcdVelda = N(velda);
        CurrentCstRec.CcdJumsu = N(points);
    }

    // A loaded, shown and active window after its first activation (which may close it).
    frmCash& open()
    {
        w = std::make_unique<frmCash>();
        w->Form_Load();
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(WaitFor([&] { return (w->isActiveWindow() || w->unloaded()) && !w->lblTotSu->text().isEmpty(); }));
        return *w;
    }
    void focus(QWidget* b)
    {
        b->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(WaitFor([&] { return b->hasFocus(); })) << b->objectName().toStdString();
    }
    // A key on whatever has the focus, as the keyboard sends it.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, key, mods);
    }
    void typeInto(QLineEdit* b, const char* text)
    {
        focus(b);
        QTest::keyClicks(b, QString::fromLatin1(text));
    }
    const platform::MsgCall* lastBox() const { return services.msg.last(); }
    // The change deduction switched on by F10: 45 of 12,345 won paid with the customer's 50 points.
    frmCash& openDeducting()
    {
        setRegChar("PosBnsMoneyPoint", QStringLiteral("1"));
        customerWithBalance(125000, 50);
        PanChitRec.PctHab = N(12345);
        frmCash& c = open();
        press(Qt::Key_F10);
        return c;
    }

    IsolatedDirs dirs;
    std::unique_ptr<frmCash> w;
    std::vector<Currency> commits;
    std::vector<int16_t> cardSteps;
    std::function<void(frmCash&)> duringCardStep;
};

TEST_P(TenderWindow, LoadSwitchesEachTenderKindOffBySetting)
{
    for (int n = 2; n <= 8; ++n) {
        conn().execute(QStringLiteral("DELETE FROM ZevRegistry"));
        setReg(QStringLiteral("BrisaMart%1").arg(n).toLatin1().constData(), 1);
        frmCash& c = open();
        for (int k = 3; k <= 8; ++k) {
            QLineEdit* b = c.boxOfKind(int16_t(k));
            const bool off = k == n;
            // The customer box stays disabled without a customer in any case.
            if (k != kTenderCustomer) {
                EXPECT_EQ(b->isEnabled(), !off) << "switch " << n << " box " << k;
            }
            EXPECT_EQ(platform::BackColor(b) == kTenderOffBack, off) << "switch " << n << " box " << k;
            EXPECT_EQ(platform::ForeColor(c.lblGbn[std::size_t(k)]) == kTenderOtherLabel, off) << n << "/" << k;
        }
        EXPECT_EQ(c.lblDcGum->isHidden(), n == 2);
        EXPECT_EQ(c.Label13->isHidden(), n == 2);
        EXPECT_EQ(c.Label14->isHidden(), n == 2);
        // A switched-off kind's key does nothing: its label is not highlighted.
        if (n >= 3) {
            press(Qt::Key(Qt::Key_F1 + n - 1));
            EXPECT_NE(platform::BackColor(c.lblGbn[std::size_t(n)]), kTenderChosenLabel) << n;
        }
        w.reset();
    }
}

TEST_P(TenderWindow, LoadReadsCollectionOfflineCreditReceivableUsableAmountsAndCardResult)
{
    CollectedCreditSlip = {1, 77};
    CardApprovalResult.ApprovalNo = QStringLiteral("1234");
    PanChitRec.PctCardNo = QStringLiteral("9409");
    frmCash& c = open();
    EXPECT_FALSE(c.txtOisang->isEnabled());
    EXPECT_FALSE(c.lblGbn[kTenderCredit]->isEnabled());
    EXPECT_TRUE(c.chkIpGum->isChecked());
    EXPECT_EQ(c.txtNo->text(), QStringLiteral("77"));
    EXPECT_TRUE(c.TrsMisuFme->isHidden());
    EXPECT_FALSE(c.txtCustJum->isEnabled());
    // A sale that is not negative starts without card data.
    EXPECT_TRUE(CardApprovalResult.ApprovalNo.isEmpty());
    EXPECT_TRUE(PanChitRec.PctCardNo.isEmpty());
    EXPECT_EQ(PaymentWindowMarks.TenderWindowOpen, 1);
    EXPECT_EQ(PrintOnOffAnswer, kTenderLoadedMark);
    EXPECT_EQ(GetSetting(QStringLiteral("giSetWavAmt")), QStringLiteral("10000"));
    EXPECT_EQ(c.lblTotSu->text(), QStringLiteral("수량합 :        3"));
    w.reset();

    // Offline: no credit sale, whatever the store's switch says.
    CollectedCreditSlip = {};
    PosOnLineMode = 2;
    frmCash& off = open();
    EXPECT_FALSE(off.txtOisang->isEnabled());
    EXPECT_FALSE(off.lblGbn[kTenderCredit]->isEnabled());
    EXPECT_FALSE(off.chkIpGum->isChecked());
    w.reset();

    // Online with a limited account and a customer who may spend his balance.
    PosOnLineMode = 1;
    setReg("TrsMisuLimit", 1);
    insert(QStringLiteral("TrsCode"), {{"TcdKey", 1}, {"TcdNo", 88000}, {"TcdName", QStringLiteral("일반")},
                                       {"TcdSss5", 1}, {"TcdVelda", 500000}});
    insert(QStringLiteral("TrsMast2107"), {{"TmsYear", 2021}, {"TmsMon", 7}, {"TmsDay", 3}, {"TmsTrsKey", 1},
                                           {"TmsDate", QStringLiteral("20210703")}, {"TmsMcMisu", 45000},
                                           {"TmsMiMiji", 5000}},
           "TrsMast");
    customerWithBalance();
    PanChitRec.PctHab = N(-5000);
    CardApprovalResult.ApprovalNo = QStringLiteral("1234");
    frmCash& on = open();
    EXPECT_FALSE(on.TrsMisuFme->isHidden());
    EXPECT_EQ(on.TrsNoLbl->text(), QStringLiteral("88000"));
    EXPECT_EQ(on.TrsNameLbl->text(), QStringLiteral("일반"));
    EXPECT_EQ(on.TrsNowLbl->text(), QStringLiteral("40,000"));
    EXPECT_EQ(on.TrsCheckLbl->text(), QStringLiteral("500,000"));
    EXPECT_TRUE(on.txtCustJum->isEnabled());
    EXPECT_EQ(on.lblUseCustGum->text(), QStringLiteral("12,500"));   // Int(125,000 / 1,000) x 100
    EXPECT_EQ(on.lblUseCustJum->text(), QStringLiteral("3,400"));    // Int(345 / 10) x 100
    EXPECT_EQ(TenderMirror[kMirrorUsableMoney], N(12500));
    EXPECT_EQ(TenderMirror[kMirrorUsablePoints], N(3400));
    // A negative sale keeps the card data of the sale it reverses.
    EXPECT_EQ(CardApprovalResult.ApprovalNo, QStringLiteral("1234"));
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(TenderWindow, DueRoundsByTheStoreUnitAndANegativeDueMakesEveryBoxNegative)
{
    struct Case { int julsa; long long total; const char* due; };
    const Case cases[] = {{4, 12344, "12,340"}, {4, 12345, "12,350"}, {4, 12340, "12,340"},
                          {0, 12341, "12,350"}, {9, 12349, "12,340"}, {4, -12344, "-12,340"}};
    for (const auto& c : cases) {
        PosSettings.giSetJulsa = int16_t(c.julsa);
        PanChitRec.PctHab = N(c.total);
        EXPECT_EQ(open().lblHabGum->text(), QString::fromLatin1(c.due)) << c.total << " unit " << c.julsa;
        EXPECT_EQ(TenderMirror[kMirrorDue], ParseAmount(QString::fromLatin1(c.due)));
        w.reset();
    }
    // On a return every amount typed comes out negative; the change is what is paid back.
    PosSettings.giSetJulsa = 4;
    PanChitRec.PctHab = N(-12344);
    frmCash& r = open();
    typeInto(r.txtPayGum, "5000");
    EXPECT_EQ(r.txtPayGum->text(), QStringLiteral("-5,000"));
    r.txtCSobi->setText(QStringLiteral("2000"));
    EXPECT_EQ(r.txtCSobi->text(), QStringLiteral("-2,000"));
    EXPECT_EQ(r.lblRGum->text(), QStringLiteral("-7,000"));
    EXPECT_EQ(r.lblReGum->text(), QStringLiteral("5,340"));
    EXPECT_EQ(TenderMirror[kMirrorCompanyUse], N(-2000));
    EXPECT_EQ(DisplayAmounts.Change, N(5340));
}

TEST_P(TenderWindow, BoxesStayFormattedAndRefuseTheFourteenthCharacter)
{
    frmCash& c = open();
    typeInto(c.txtPayGum, "12345");
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("12,345"));
    EXPECT_EQ(c.txtPayGum->cursorPosition(), 6);
    EXPECT_EQ(TenderMirror[kMirrorCash], N(12345));
    EXPECT_EQ(c.lblRGum->text(), QStringLiteral("12,345"));
    EXPECT_EQ(c.lblReGum->text(), QStringLiteral("2,345"));
    // A letter is refused where it is typed, without a message box that would swallow the keys
    // typed after it: they land in the box.
    QTest::keyClicks(c.txtPayGum, QStringLiteral("a"));
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("12,345"));
    EXPECT_EQ(c.txtPayGum->cursorPosition(), 6);
    QTest::keyClicks(c.txtPayGum, QStringLiteral("6"));
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("123,456"));
    EXPECT_TRUE(services.msg.boxes.empty());
    // Deleting everything leaves "0".
    c.txtPayGum->selectAll();
    QTest::keyClick(c.txtPayGum, Qt::Key_Backspace);
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("0"));
    EXPECT_EQ(c.lblRGum->text(), QStringLiteral("0"));

    c.txtPayGum->selectAll();
    QTest::keyClicks(c.txtPayGum, QStringLiteral("9999999999"));
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("9,999,999,999"));
    EXPECT_TRUE(services.msg.boxes.empty());
    const QString change = c.lblReGum->text();
    EXPECT_EQ(change, QStringLiteral("9,999,989,999"));
    // A 14th character brings the message, and the box starts again from "0".
    QTest::keyClicks(c.txtPayGum, QStringLiteral("9"));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(lastBox()->text, QStringLiteral("입력된 숫자가 범위를 넘었습니다."));
    EXPECT_EQ(lastBox()->title, QStringLiteral("입력오류"));
    EXPECT_EQ(lastBox()->style, platform::vbInformation);
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("0"));
    EXPECT_TRUE(c.txtPayGum->hasFocus());
    EXPECT_EQ(TenderMirror[kMirrorCash], N(0));
    EXPECT_EQ(c.lblRGum->text(), QStringLiteral("0"));
    // The next digit starts a new amount.
    QTest::keyClicks(c.txtPayGum, QStringLiteral("7"));
    EXPECT_EQ(TenderMirror[kMirrorCash], N(7));
}

TEST_P(TenderWindow, TextTheBoxCannotReadWholeIsRefusedAndFullWidthDigitsCount)
{
    frmCash& c = open();
    // Put into a box holding 500, as a paste or an input method does.
    auto cases = AmountBoxCases("0", "0",
                                {{u"12-3", nullptr},   // once 12
                                 {u"12원", nullptr},
                                 {u"1 2", nullptr},
                                 {u"\uFF11,\uFF10\uFF10\uFF10", "1,000", 1000},
                                 {u"1,234", "1,234", 1234},   // separators as ever
                                 {u"1234.56", "1,234", 1234},   // a decimal part is dropped
                                 {u"1234.00", "1,234", 1234},
                                 {u"1.2.3", nullptr},
                                 {u"12345678901234567", nullptr},
                                 {u"-700", "-700", -700}});
    // Longer than "9,999,999,999": the message, and the box starts again from "0".
    for (AmountBoxCase& k : cases)
        if (QString::fromUtf16(k.typed).size() > 13)
            k = {k.typed, "0", 0, true};
    for (QLineEdit* box : {c.txtPayGum, c.txtCard}) {
        AmountBoxTrial t;
        t.box = box;
        t.before = [&] { focus(box); };
        TryAmountBoxTable(t, cases, services.msg);
    }
    // Typed key by key: the letter is dropped where it comes, without a message box, and the
    // keys after it count.
    focus(c.txtPayGum);
    c.txtPayGum->selectAll();
    services.msg.boxes.clear();
    QTest::keyClicks(c.txtPayGum, QStringLiteral("1e3"));
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("13"));
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_EQ(TenderMirror[kMirrorCash], N(13));
}

TEST_P(TenderWindow, LeavingABoxWithOneToNineWonClearsItAndKeepsTheFocus)
{
    frmCash& c = open();
    for (const char* small : {"5", "-5"}) {
        typeInto(c.txtPayGum, "5");
        if (small[0] == '-') {
            QTest::keyClick(c.txtPayGum, Qt::Key_Home);
            QTest::keyClick(c.txtPayGum, Qt::Key_Minus);
        }
        EXPECT_EQ(c.txtPayGum->text(), QString::fromLatin1(small));
        press(Qt::Key_Tab);
        EXPECT_TRUE(WaitFor([&] { return c.txtPayGum->text() == QStringLiteral("0") && c.txtPayGum->hasFocus(); }))
            << small << " shows " << c.txtPayGum->text().toStdString();
    }
    // 10 stays, and the window's Tab goes to the save button, not to the next box.
    typeInto(c.txtPayGum, "10");
    press(Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([&] { return c.cmdSave->hasFocus(); }));
    QApplication::processEvents();
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("10"));
    EXPECT_TRUE(c.cmdSave->hasFocus());
    EXPECT_TRUE(commits.empty());
}

TEST_P(TenderWindow, TheCardBoxLeftWithAnAmountPressesTheCardKey)
{
    frmCash& c = open();
    typeInto(c.txtCard, "7");
    press(Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([&] { return c.txtCard->text() == QStringLiteral("0") && c.txtCard->hasFocus(); }));
    EXPECT_TRUE(cardSteps.empty());
    typeInto(c.txtCard, "10000");
    press(Qt::Key_Down);
    ASSERT_TRUE(WaitFor([&] { return !cardSteps.empty(); }));
    EXPECT_EQ(cardSteps, std::vector<int16_t>{kTenderCard});
    // The boxes reached the sale record before the card step.
    EXPECT_EQ(PanChitRec.PctCard, N(10000));
    EXPECT_EQ(platform::BackColor(c.lblGbn[kTenderCard]), kTenderChosenLabel);
    EXPECT_EQ(PaymentWindowMarks.TenderWindowOpen, 0);
    EXPECT_FALSE(c.isVisible());
}

TEST_P(TenderWindow, EnterFillsTheRestAndGoesToTheSaveButton)
{
    frmCash& c = open();
    c.txtCSobi->setText(QStringLiteral("4000"));
    focus(c.txtPayGum);
    press(Qt::Key_Return);
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("6,000"));
    EXPECT_EQ(c.txtNo->text(), QStringLiteral("1"));
    EXPECT_EQ(PanChitRec.PctChtNo, 1);
    EXPECT_TRUE(WaitFor([&] { return c.cmdSave->hasFocus(); }));
    EXPECT_EQ(c.lblReGum->text(), QStringLiteral("0"));
    // Enter in a box never presses a default button, nor closes the window.
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(c.isVisible());

    c.txtCSobi->setText(QStringLiteral("12000"));
    c.txtPayGum->setText(QString());
    c.txtNo->setText(QStringLiteral("5"));
    focus(c.txtPayGum);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("-2,000"));
    EXPECT_EQ(c.txtNo->text(), QStringLiteral("5"));
    focus(c.txtPayGum);
    press(Qt::Key_Return);
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("-2,000"));

    // Enter on the focused save button presses it.
    focus(c.cmdSave);
    press(Qt::Key_Return);
    EXPECT_EQ(commits, std::vector<Currency>{N(0)});
}

TEST_P(TenderWindow, QuickSaveSavesFromTheBoxesButRefusesTheCustomerBoxOffline)
{
    setReg("PosWriteSpeed", 1);
    customerWithBalance();
    frmCash& c = open();
    typeInto(c.txtPayGum, "10000");
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(commits.size(), 3u);

    // The terminal went offline while the window was open.
    commits.clear();
    PosOnLineMode = 2;
    typeInto(c.txtCustJum, "300");
    press(Qt::Key_Return);
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->text, QStringLiteral("고객 점수나 금액 사용은 온라인모드에서만 사용가능합니다."));
    EXPECT_EQ(lastBox()->title, QStringLiteral("사용금지"));
    EXPECT_EQ(lastBox()->style, platform::vbOKOnly);
    EXPECT_EQ(c.txtCustJum->text(), QStringLiteral("0"));
    EXPECT_TRUE(c.txtCustJum->hasFocus());
    EXPECT_TRUE(commits.empty());
}

TEST_P(TenderWindow, DoubleAndTripleZeroKeys)
{
    frmCash& c = open();
    typeInto(c.txtPayGum, "12");
    QTest::keyClick(c.txtPayGum, Qt::Key_Equal);
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("1,200"));
    QTest::keyClick(c.txtPayGum, Qt::Key_Period);
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("1,200,000"));
    // The card box takes them only without a card network.
    typeInto(c.txtCard, "12");
    QTest::keyClick(c.txtCard, Qt::Key_Equal);
    QTest::keyClick(c.txtCard, Qt::Key_Period);
    EXPECT_EQ(c.txtCard->text(), QStringLiteral("12"));
    PosSettings.giSetVan = 3;
    QTest::keyClick(c.txtCard, Qt::Key_Equal);
    EXPECT_EQ(c.txtCard->text(), QStringLiteral("1,200"));
    // The keys' own characters are no text for the boxes to refuse.
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(TenderWindow, MinusKeyOfF10OnTheKeyboardWithoutOne)
{
    PosSettings.giSetKey = 1;
    frmCash& c = open();
    typeInto(c.txtPayGum, "500");
    QTest::keyClick(c.txtPayGum, Qt::Key_Home);
    press(Qt::Key_F10);
    EXPECT_TRUE(WaitFor([&] { return c.txtPayGum->text() == QStringLiteral("-500"); }))
        << c.txtPayGum->text().toStdString();
}

TEST_P(TenderWindow, ChangeDeductionPaysTheTotalBelowAHundredWithPoints)
{
    frmCash& c = openDeducting();
    EXPECT_EQ(c.state.ChangeDeductOn, 1);
    EXPECT_FALSE(c.txtDisCoinPoint->isHidden());
    EXPECT_FALSE(c.lblDisCoinPoint->isHidden());
    EXPECT_EQ(c.txtDisCoinPoint->text(), QStringLiteral("45"));
    EXPECT_EQ(c.txtCustJum->text(), QStringLiteral("45"));
    EXPECT_EQ(c.lblRGum->text(), QStringLiteral("45"));
    // The deducted amount passes the balance test.
    EXPECT_EQ(c.CheckCustomerBalance(), 0);

    // Another customer amount ends the deduction.
    typeInto(c.txtCustJum, "60");
    EXPECT_EQ(c.state.ChangeDeductOn, 0);
    EXPECT_TRUE(c.txtDisCoinPoint->isHidden());
    EXPECT_TRUE(c.lblDisCoinPoint->isHidden());
    EXPECT_TRUE(ParseAmount(c.txtDisCoinPoint->text()).isZero());

    // F9 takes the change as points and ends a deduction; F9 again switches it off.
    press(Qt::Key_F10);
    EXPECT_EQ(c.state.ChangeDeductOn, 1);
    press(Qt::Key_F9);
    EXPECT_EQ(c.state.ChangeToPointsOn, 1);
    EXPECT_FALSE(c.lblCoinPoint->isHidden());
    EXPECT_EQ(c.state.ChangeDeductOn, 0);
    EXPECT_TRUE(c.txtDisCoinPoint->isHidden());
    EXPECT_EQ(c.txtCustJum->text(), QStringLiteral("0"));
    press(Qt::Key_F9);
    EXPECT_EQ(c.state.ChangeToPointsOn, 0);
    EXPECT_TRUE(c.lblCoinPoint->isHidden());
    w.reset();

    // Too few points: the message and nothing changes.
    CurrentCstRec.CcdJumsu = N(30);
    frmCash& s = open();
    press(Qt::Key_F10);
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->text, QStringLiteral("차감할 점수가 부족합니다."));
    EXPECT_EQ(lastBox()->title, QStringLiteral("차감점수 부족"));
    EXPECT_EQ(lastBox()->style, platform::vbInformation);
    EXPECT_EQ(s.state.ChangeDeductOn, 0);
    EXPECT_TRUE(s.txtDisCoinPoint->isHidden());
    w.reset();

    // A total in whole hundreds turns the deduction on with nothing deducted; offline F10 does nothing.
    PanChitRec.PctHab = N(12300);
    frmCash& h = open();
    press(Qt::Key_F10);
    EXPECT_EQ(h.state.ChangeDeductOn, 1);
    EXPECT_TRUE(ParseAmount(h.txtDisCoinPoint->text()).isZero());
    w.reset();
    PosOnLineMode = 2;
    frmCash& o = open();
    press(Qt::Key_F10);
    EXPECT_EQ(o.state.ChangeDeductOn, 0);
}

// The deducted change's box read by the one guarded reader: the window writes it, and a text it
// cannot read whole is refused with the tender boxes' message, the box keeping the deducted amount
// (so the balance test still knows a deduction is on).
TEST_P(TenderWindow, DeductionBoxTakesPlainAmountsWholeAndRefusesTheRest)
{
    frmCash& c = openDeducting();
    ASSERT_EQ(c.txtDisCoinPoint->text(), QStringLiteral("45"));
    AmountBoxTrial t;
    t.box = c.txtDisCoinPoint;
    t.held = QStringLiteral("45");
    t.takesFocus = false;   // the cashier never types into it
    t.after = [&](const AmountBoxCase& k) {
        EXPECT_EQ(c.state.ChangeDeductOn, 1);
        EXPECT_EQ(ParseAmount(c.txtDisCoinPoint->text()), N(k.shown ? k.value : 45));
    };
    TryAmountBoxTable(t, AmountBoxCases("0", "0", {{u"1,234", "1,234", 1234}, {u"-45", "-45", -45}}), services.msg);
}

TEST_P(TenderWindow, WholeSlipDiscountTakesRatesFromZeroToAHundredOnly)
{
    PanChitRec.PctHab = N(12345);
    PosSettings.giSetJulsa = 4;
    frmCash& c = open();
    services.msg.inputAnswers = {QStringLiteral("10"), QStringLiteral("200"), QStringLiteral("-5"), QStringLiteral("1E30"),
                                 QStringLiteral("abc")};
    press(Qt::Key_F1);
    ASSERT_EQ(services.msg.inputs.size(), 1u);
    EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("할인율을 입력하세요"));
    EXPECT_EQ(services.msg.inputs[0].title, QStringLiteral("전체할인"));
    EXPECT_EQ(c.lblDcGum->text(), QStringLiteral("1,230"));
    EXPECT_EQ(PanChitRec.PctSss4, N(1230));
    EXPECT_EQ(c.lblRGum->text(), QStringLiteral("1,230"));
    EXPECT_EQ(TenderMirror[kMirrorDiscount], N(1230));
    // Beyond the range: refused with a message, the discount stays.
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_F1);
        ASSERT_NE(lastBox(), nullptr);
        EXPECT_EQ(lastBox()->text, QStringLiteral("할인율은 0에서 100 사이로 입력하세요."));
        EXPECT_EQ(lastBox()->title, QStringLiteral("전체할인"));
        EXPECT_EQ(c.lblDcGum->text(), QStringLiteral("1,230"));
        EXPECT_EQ(PanChitRec.PctSss4, N(1230));
    }
    EXPECT_EQ(services.msg.boxes.size(), 3u);
    // Not a number: the discount is cleared.
    press(Qt::Key_F1);
    EXPECT_EQ(c.lblDcGum->text(), QString());
    EXPECT_EQ(PanChitRec.PctSss4, N(0));
    EXPECT_EQ(c.lblRGum->text(), QStringLiteral("0"));
    // Cancelled: nothing changes.
    press(Qt::Key_F1);
    EXPECT_EQ(c.lblDcGum->text(), QString());
    w.reset();

    setReg("BrisaMart2", 1);
    open();
    press(Qt::Key_F1);
    EXPECT_EQ(services.msg.inputs.size(), 6u);
}

TEST_P(TenderWindow, TenderKeysHighlightFocusAndAreRefusedBySmallAmounts)
{
    frmCash& c = open();
    QTest::mouseClick(c.lblGbn[kTenderCompanyUse], Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return c.txtCSobi->hasFocus(); }));
    for (int k = kTenderCash; k <= kTenderCustomer; ++k)
        EXPECT_EQ(platform::BackColor(c.lblGbn[std::size_t(k)]),
                  k == kTenderCompanyUse ? kTenderChosenLabel : kTenderOtherLabel)
            << k;
    // 5 won in any box refuses the tender keys; 10 does not.
    c.txtTaSangPum->setText(QStringLiteral("5"));
    press(Qt::Key_F2);
    EXPECT_TRUE(c.txtCSobi->hasFocus());
    EXPECT_EQ(c.TenderKeyGuard(), 1);
    c.txtTaSangPum->setText(QStringLiteral("10"));
    press(Qt::Key_F2);
    EXPECT_TRUE(WaitFor([&] { return c.txtPayGum->hasFocus(); }));
    EXPECT_EQ(platform::BackColor(c.lblGbn[kTenderCash]), kTenderChosenLabel);
    EXPECT_EQ(PanListRec.PclTaSangPum, N(10));   // the boxes reached the records
    // Clicking a box presses its key.
    QTest::mouseClick(c.txtOisang, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return platform::BackColor(c.lblGbn[kTenderCredit]) == kTenderChosenLabel; }));
    // F5 while a credit slip is collected does nothing after the guard.
    CollectedCreditSlip = {1, 77};
    focus(c.txtPayGum);
    press(Qt::Key_F2);
    press(Qt::Key_F5);
    EXPECT_EQ(platform::BackColor(c.lblGbn[kTenderCredit]), kTenderOtherLabel);
    // F8 without a customer does nothing.
    press(Qt::Key_F8);
    EXPECT_EQ(platform::BackColor(c.lblGbn[kTenderCustomer]), kTenderOtherLabel);
    EXPECT_TRUE(cardSteps.empty());
}

TEST_P(TenderWindow, OfflineCreditKeyTakesCash)
{
    PosOnLineMode = 2;
    frmCash& c = open();
    focus(c.txtTaSangPum);
    press(Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return c.txtPayGum->hasFocus(); }));
    EXPECT_EQ(platform::BackColor(c.lblGbn[kTenderCash]), kTenderChosenLabel);
    EXPECT_EQ(platform::BackColor(c.lblGbn[kTenderCredit]), kTenderOtherLabel);
}

TEST_P(TenderWindow, OwnGiftCertificatesServeThePointsServiceInItsStores)
{
    OneMoaClientCode = QStringLiteral("C01");
    OneMoaMember.OneMoaPersonCode = QStringLiteral("M77");
    OneMoaMember.OneMoaLongNum = 1;
    OneMoaMember.OneMoaUsingPoint = N(5000);
    frmCash& c = open();
    EXPECT_EQ(c.state.OneMoaAsGiftCert, 1);
    EXPECT_TRUE(c.lblJaSangPum->autoFillBackground());
    typeInto(c.txtJaSangPum, "1237");
    press(Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([&] { return c.txtJaSangPum->text() == QStringLiteral("1,230"); }));
    EXPECT_TRUE(WaitFor([&] { return c.cmdSave->hasFocus(); }));
    // Beyond the member's points: emptied, and the box keeps the focus.
    typeInto(c.txtJaSangPum, "6000");
    press(Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([&] { return c.txtJaSangPum->text() == QStringLiteral("0") && c.txtJaSangPum->hasFocus(); }));
    w.reset();

    // A store of the service without a member on the sale takes no gift certificates in this box.
    OneMoaMember = {};
    frmCash& n = open();
    EXPECT_EQ(n.state.OneMoaAsGiftCert, 0);
    typeInto(n.txtJaSangPum, "5000");
    press(Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([&] { return n.txtJaSangPum->text() == QStringLiteral("0") && n.txtJaSangPum->hasFocus(); }));
    w.reset();

    // Any other store keeps what was typed.
    OneMoaClientCode.clear();
    frmCash& o = open();
    typeInto(o.txtJaSangPum, "5005");
    press(Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([&] { return o.cmdSave->hasFocus(); }));
    QApplication::processEvents();
    EXPECT_EQ(o.txtJaSangPum->text(), QStringLiteral("5,005"));
}

TEST_P(TenderWindow, CustomerAmountThatIsNoWholeUnitClosesTheWindow)
{
    customerWithBalance();
    frmCash& c = open();
    typeInto(c.txtCustJum, "250");
    c.txtCSobi->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(WaitFor([&] { return c.unloaded(); }));
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->text, QStringLiteral("고객금액입력이 잘못되었습니다"));
    EXPECT_EQ(lastBox()->title, QStringLiteral("입력오류"));
    EXPECT_EQ(PaymentWindowMarks.TenderWindowOpen, 0);
    EXPECT_FALSE(c.isVisible());
    EXPECT_TRUE(commits.empty());
}

TEST_P(TenderWindow, EscClosesWithoutSavingAndNoDefaultButtonActs)
{
    frmCash& c = open();
    typeInto(c.txtPayGum, "10000");
    press(Qt::Key_Escape);
    EXPECT_FALSE(c.isVisible());
    EXPECT_TRUE(c.unloaded());
    EXPECT_EQ(PaymentWindowMarks.TenderWindowOpen, 0);
    EXPECT_TRUE(commits.empty());
}

TEST_P(TenderWindow, ReturnModeCancelsTheCardOnceThoughActivationRepeats)
{
    SaleWorkMode = 2;
    PosSettings.giSetJulsa = 4;
    PanChitRec.PctHab = N(-12340);
    PanChitRec.PctMoney = N(-2340);
    PanChitRec.PctCard = N(-10000);
    PanChitRec.PctRGum = N(-12340);
    PanListRec.PclGum06 = N(7);
    RecalledCardAmount = N(-10000);
    CardApprovalResult.ApprovalNo = QStringLiteral("30012345");
    CardApprovalResult.ApprovedAmount = N(-10000);
    // The card dialog's closing activates the window again while the card step still runs.
    duringCardStep = [](frmCash& w) { w.Form_Activate(); };
    frmCash& c = open();
    ASSERT_TRUE(WaitFor([&] { return !cardSteps.empty(); }));
    EXPECT_EQ(cardSteps, std::vector<int16_t>{kTenderCard});
    EXPECT_FALSE(c.CwtDispLbl->isHidden());
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("-2,340"));
    EXPECT_EQ(c.txtCard->text(), QStringLiteral("-10,000"));
    for (int i = 0; i < kTenderBoxes; ++i)
        EXPECT_FALSE(c.box(i)->isEnabled()) << i;
    EXPECT_TRUE(c.cmdSave->isEnabled());
    EXPECT_TRUE(c.cmdCancel->isEnabled());
    EXPECT_EQ(TenderMirror[kMirrorCard], N(-10000));
    EXPECT_EQ(DisplayAmounts.ChangePoints, N(7));
    EXPECT_EQ(CardKeyBusy, 0);
    w.reset();

    // Without an approval number there is nothing to cancel: no card key.
    cardSteps.clear();
    CardApprovalResult.ApprovalNo.clear();
    RecalledCardAmount = N(-10000);
    frmCash& r = open();
    EXPECT_TRUE(RecalledCardAmount.isZero());
    r.Form_Activate();
    press(Qt::Key_F1);
    press(Qt::Key_F2);
    EXPECT_TRUE(cardSteps.empty());
    EXPECT_TRUE(services.msg.inputs.empty());
    EXPECT_TRUE(r.isVisible());
}

TEST_P(TenderWindow, ChequeKeyIsTheMainKeyboardSlashAndAsksWithoutAConnection)
{
    SetHostResolver([](const QString&) { return HostAnswer{HostAnswer::NoEntry, {}}; });
    int dialogs = 0;
    RegisterModalWindow(QStringLiteral("frmSupyoChk"), [&](QWidget*) { ++dialogs; });
    frmCash& c = open();
    focus(c.txtPayGum);
    press(Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_TRUE(services.msg.boxes.empty());
    services.msg.answers = {platform::vbNo};
    press(Qt::Key_Slash);
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->text, QStringLiteral("인터넷이 연결되지 않은것 같습니다."));
    EXPECT_EQ(lastBox()->title, QStringLiteral("인터넷연결실패!!"));
    EXPECT_EQ(lastBox()->style, platform::vbYesNo);
    EXPECT_EQ(dialogs, 0);
    c.lblTotSu->clear();
    press(Qt::Key_Slash);
    EXPECT_EQ(dialogs, 1);
    // The window's activation ran again after the dialog.
    EXPECT_FALSE(c.lblTotSu->text().isEmpty());
    // The key typed nothing into the box.
    EXPECT_TRUE(c.txtPayGum->text().isEmpty());
}

TEST_P(TenderWindow, CashReceiptKeyFillsTheCashAndSavesOnlyAfterAnIssuedReceipt)
{
    Currency handed;
    int16_t mirrorOpen = 0;
    bool issue = true;
    RegisterModalWindow(QStringLiteral("frmMoneyChk"), [&](QWidget*) {
        handed = CashReceiptAmount;
        mirrorOpen = PaymentWindowMarks.CashReceiptOpen;
        PanChitRec.PctSss5 = issue ? 1 : 0;
    });
    frmCash& c = open();
    c.txtCSobi->setText(QStringLiteral("1000"));
    focus(c.txtCSobi);
    press(Qt::Key_M);
    EXPECT_EQ(c.txtPayGum->text(), QStringLiteral("9,000"));
    EXPECT_EQ(handed, N(9000));
    EXPECT_EQ(mirrorOpen, 1);
    EXPECT_EQ(PaymentWindowMarks.CashReceiptOpen, 0);
    EXPECT_EQ(PanChitRec.PctMoney, N(9000));
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_EQ(CashReceiptKeyBusy, 0);
    w.reset();

    issue = false;
    frmCash& d = open();
    focus(d.txtPayGum);
    press(Qt::Key_M);
    EXPECT_TRUE(commits.size() == 1u);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(CashReceiptAmount.isZero());
}

TEST_P(TenderWindow, SalesScreenOpensTheWindowByName)
{
    RegisterTenderWindow();
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* cash = qobject_cast<frmCash*>(QApplication::activeModalWidget());
            cash && cash->isActiveWindow() && !cash->lblTotSu->text().isEmpty() && QApplication::focusWidget()) {
            EXPECT_EQ(PaymentWindowMarks.TenderWindowOpen, 1);
            EXPECT_EQ(cash->windowTitle(), QStringLiteral("계산결과"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    });
    closer.start();
    ShowModalWindow(QStringLiteral("frmCash"), nullptr);
    EXPECT_EQ(PaymentWindowMarks.TenderWindowOpen, 0);
    EXPECT_FALSE(PlaceholderWindows().contains(QStringLiteral("frmCash")));
    EXPECT_EQ(ModalWindowCalls(), QStringList{QStringLiteral("frmCash")});
}

ZEVPOS_DB_TEST(TenderWindow);

} // namespace
