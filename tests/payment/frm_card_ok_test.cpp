// The manual card record window with real keys: what its load shows, the card box rule, the
// amount box from either opener, the "00"/"000" keys, F1 and Enter, the code entry and the three
// messages, Exit after a failed attempt; and a recorded card paying a sale from the tender
// window's PgUp to the written slip, on every set-up.
#include "payment/commit_fixture.h"
#include "support/store_fixture.h"

#include "core/settings.h"
#include "db/connection.h"
#include "payment/frm_card_ok.h"
#include "payment/frm_cash.h"
#include "sale/frm_main.h"
#include "screen/modal_windows.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/wait_for.h"
#include "van/manual_card_record.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each test drives one frmCardOK through global state. SetUp gives the two amounts the window
// reads separately: PctHab, which F1 needs to be other than zero, and ApprovedAmount, which the
// amount box shows.
class ManualCardWindow : public StoreTest {
protected:
    // A skip or return inside the base SetUp leaves only that function, so IsSkipped() is asked
    // again here before any table is created.
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"ZevRegistry"});
        PosSettings.giSetVan = 10;
        PosSettings.gsSetDanId = QStringLiteral("DAN1234");
        PanChitRec.PctHab = Currency::fromInt(10000);
        CardApprovalResult.ApprovedAmount = Currency::fromInt(10000);
    }
    // The window goes first, while the store it was opened on is still set up.
    void TearDown() override
    {
        w.reset();
        StoreTest::TearDown();
    }
    // Replaces the window of an earlier call, so a reference returned before is dead after the
    // next open(). It waits until the window is active and the card box has the focus, because the
    // tests send keys at once. A wait that times out is reported, but the window is returned all
    // the same.
    frmCardOK& open()
    {
        w = std::make_unique<frmCardOK>();
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow() && w->txtiCard->hasFocus(); }));
        return *w;
    }
    void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(target, k, mods);
    }
    // The wait matters because the focus may arrive only after events have been processed; the
    // keys go to the box once it really holds it.
    void typeInto(QLineEdit* b, const QString& text)
    {
        b->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(WaitFor([&] { return b->hasFocus(); }));
        QTest::keyClicks(b, text);
    }
    // setText sends no key events, so the values pass by the boxes' key handling. That lets a test
    // leave a box empty or put a lone space in it. The texts are read as Latin-1, so keep them to
    // plain characters.
    void fill(frmCardOK& d, const char* card, const char* no, const char* date)
    {
        d.txtiCard->setText(QString::fromLatin1(card));
        d.txtiNo->setText(QString::fromLatin1(no));
        d.txtiDate->setText(QString::fromLatin1(date));
    }
    platform::ScriptedMessages& msg() { return services.msg; }
    std::unique_ptr<frmCardOK> w;
};

// One window is opened per network number, each from the same handed-over approval with another
// amount.
TEST_P(ManualCardWindow, LoadShowsTheHandedOverCardAndTheNetworksDateHint)
{
    struct Case {
        int16_t van;
        long long amount;
        const char* shownAmount;
        const char* shownDate;
        const char* hint;
    };
    // The handed-over date is 20210715 each time: network 2 shows only its last four digits, 0715,
    // while 6 and 10 show all eight. An amount of 0 leaves the box empty rather than showing "0",
    // and a negative one keeps its sign before the grouped digits.
    const Case cases[] = {
        {2, 12345, "12,345", "0715", "0101(월일)"},
        {6, -5000, "-5,000", "20210715", "010101(년월일)"},
        {10, 0, "", "20210715", "년월일(YYMMDD/YYYYMMDD)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.van);
        PosSettings.giSetVan = c.van;
        // Set to 1 beforehand so that the 0 expected below proves that opening the window clears
        // it.
        CardApproved = 1;
        CardApprovalResult.ApprovedAmount = Currency::fromInt(c.amount);
        CardApprovalResult.Instalments = 3;
        CardApprovalResult.ApprovalNo = QStringLiteral("30012345");
        CardApprovalResult.ApprovalDate = QStringLiteral("20210715");
        frmCardOK& d = open();
        EXPECT_EQ(CardApproved, 0);
        EXPECT_EQ(d.txtDanNo->text(), QStringLiteral("DAN1234"));
        EXPECT_EQ(d.txtiGum->text(), QString::fromLatin1(c.shownAmount));
        // The 3 instalments handed over are shown padded to two digits.
        EXPECT_EQ(d.txtiHalbu->text(), QStringLiteral("03"));
        EXPECT_EQ(d.txtiNo->text(), QStringLiteral("30012345"));
        EXPECT_EQ(d.txtiDate->text(), QString::fromLatin1(c.shownDate));
        EXPECT_EQ(d.Label1->text(), QString::fromUtf8(c.hint));
        EXPECT_TRUE(d.txtiCard->text().isEmpty());
        EXPECT_TRUE(d.cmdiOK->isEnabled());
    }
}

TEST_P(ManualCardWindow, CardBoxKeepsDigitsAndEqualsAndATrackTurnsOkOff)
{
    frmCardOK& d = open();
    // A card track as a reader types it: the leading ";" and the closing "?" are dropped, while
    // "=" stays as the divider between the number and what follows it.
    QTest::keyClicks(d.txtiCard, QStringLiteral(";9410851234567890=2512101?"));
    EXPECT_EQ(d.txtiCard->text(), QStringLiteral("9410851234567890=2512101"));
    EXPECT_FALSE(d.cmdiOK->isEnabled());
    // F1 needs OK on; Enter in the date box runs the OK routine all the same.
    key(d.txtiCard, Qt::Key_F1);
    EXPECT_TRUE(msg().inputs.empty());
    d.txtiNo->setText(QStringLiteral("30012345"));
    d.txtiDate->setText(QStringLiteral("210715"));
    // In the code entry "=" stands for "00", so "1=" is stored below as "100".
    msg().inputAnswers = {QStringLiteral("1=")};
    d.txtiDate->setFocus(Qt::OtherFocusReason);
    key(d.txtiDate, Qt::Key_Return);
    ASSERT_EQ(msg().inputs.size(), 1u);
    EXPECT_EQ(msg().inputs[0].text, ManualCardPrompt(10));
    EXPECT_EQ(msg().inputs[0].title, QStringLiteral("카드사입력"));
    EXPECT_EQ(CardApproved, 1);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(CardApprovalResult.AcquirerCode, QStringLiteral("100"));
    // The number is kept masked: the first six digits, six asterisks for the middle, the last
    // four. The expiry is the four digits after "=", so 2512101 gives 2512.
    EXPECT_EQ(CardApprovalResult.CardNo, QStringLiteral("941085******7890"));
    EXPECT_EQ(CardApprovalResult.CardExpiry, QStringLiteral("2512"));

    // A typed 16-digit number turns OK on again.
    frmCardOK& again = open();
    // Too short and holding "=", so OK goes off. The box is then cleared, and the "x" typed among
    // the digits is dropped, which leaves exactly 16 digits.
    QTest::keyClicks(again.txtiCard, QStringLiteral("123="));
    EXPECT_FALSE(again.cmdiOK->isEnabled());
    again.txtiCard->clear();
    QTest::keyClicks(again.txtiCard, QStringLiteral("9410x851234567890"));
    EXPECT_EQ(again.txtiCard->text(), QStringLiteral("9410851234567890"));
    EXPECT_TRUE(again.cmdiOK->isEnabled());
}

TEST_P(ManualCardWindow, AmountIsTypedOnlyForTheCreditCollection)
{
    // With this setting F10 serves as the minus key, so the test can show that the amount box
    // refuses a minus from there too.
    PosSettings.giSetKey = 1;
    {
        frmCardOK& d = open();
        typeInto(d.txtiGum, QStringLiteral("5-"));
        key(d.txtiGum, Qt::Key_F10);
        // Lets a minus that arrives late reach the box; without this the check could pass before
        // it came.
        QCoreApplication::processEvents();
        EXPECT_EQ(d.txtiGum->text(), QStringLiteral("10,000"));
        key(d.txtiGum, Qt::Key_Return);
        EXPECT_TRUE(d.txtiNo->hasFocus());
    }
    // Must be set before open(), and the amount is zeroed so that the box starts empty and
    // everything in it later was typed.
    OiReturnMode = 1;
    CardApprovalResult.ApprovedAmount = Currency();
    frmCardOK& d = open();
    EXPECT_TRUE(d.txtiGum->text().isEmpty());
    d.txtiGum->setFocus(Qt::OtherFocusReason);
    key(d.txtiGum, Qt::Key_F10);   // the keyboard's minus key
    EXPECT_TRUE(WaitFor([&] { return d.txtiGum->text() == u"-"; }));
    // The box already holds "-", so a second minus between the digits is dropped and 1234 is
    // grouped as "-1,234". The cursor at 6 is the end of that text.
    QTest::keyClicks(d.txtiGum, QStringLiteral("12-34"));
    EXPECT_EQ(d.txtiGum->text(), QStringLiteral("-1,234"));
    EXPECT_EQ(d.txtiGum->cursorPosition(), 6);
    key(d.txtiGum, Qt::Key_Return);   // does nothing for the collection
    EXPECT_TRUE(d.txtiGum->hasFocus());
    key(d.txtiGum, Qt::Key_Down);
    EXPECT_TRUE(d.txtiNo->hasFocus());
    // Put back by hand, since this is a global that the fixture's own SetUp does not set.
    OiReturnMode = 0;
}

// The order walked is card, instalments, amount, approval number, date. Down and Enter go forward
// and Up goes back, one box at a time.
TEST_P(ManualCardWindow, BoxKeysMoveAndTheApprovalNumberTakesDoubleAndTripleZeros)
{
    frmCardOK& d = open();
    key(d.txtiCard, Qt::Key_Return);
    EXPECT_TRUE(d.txtiHalbu->hasFocus());
    QTest::keyClicks(d.txtiHalbu, QStringLiteral("1a"));
    EXPECT_EQ(d.txtiHalbu->text(), QStringLiteral("1"));   // the selected "03" was replaced
    key(d.txtiHalbu, Qt::Key_Up);
    EXPECT_TRUE(d.txtiCard->hasFocus());
    key(d.txtiCard, Qt::Key_Down);
    key(d.txtiHalbu, Qt::Key_Down);
    EXPECT_TRUE(d.txtiGum->hasFocus());
    key(d.txtiGum, Qt::Key_Down);
    EXPECT_TRUE(d.txtiNo->hasFocus());
    d.txtiNo->clear();
    // "=" adds two zeros and "." three, with no thousands separators in this box: 12 becomes 1200,
    // then 1200000.
    QTest::keyClicks(d.txtiNo, QStringLiteral("12="));
    EXPECT_EQ(d.txtiNo->text(), QStringLiteral("1200"));
    QTest::keyClicks(d.txtiNo, QStringLiteral("."));
    EXPECT_EQ(d.txtiNo->text(), QStringLiteral("1200000"));
    key(d.txtiNo, Qt::Key_Up);
    EXPECT_TRUE(d.txtiGum->hasFocus());
    key(d.txtiGum, Qt::Key_Up);
    EXPECT_TRUE(d.txtiHalbu->hasFocus());
    d.txtiNo->setFocus(Qt::OtherFocusReason);
    key(d.txtiNo, Qt::Key_Return);
    EXPECT_TRUE(d.txtiDate->hasFocus());
    // The slash and the letter are dropped and the six digits stay.
    QTest::keyClicks(d.txtiDate, QStringLiteral("2107/15x"));
    EXPECT_EQ(d.txtiDate->text(), QStringLiteral("210715"));
    key(d.txtiDate, Qt::Key_Up);
    EXPECT_TRUE(d.txtiNo->hasFocus());
}

TEST_P(ManualCardWindow, F1WantsATotalTheCodeEntryAndTheThreeMessages)
{
    frmCardOK& d = open();
    fill(d, "9410851234567890", "", "");
    // With a total of zero F1 stops before the code entry, so the two presses further down make
    // exactly two inputs.
    PanChitRec.PctHab = Currency();
    key(d.txtiCard, Qt::Key_F1);
    EXPECT_TRUE(msg().inputs.empty());
    PanChitRec.PctHab = Currency::fromInt(10000);
    // Cancel and the proposed "0000": the window stays, nothing is said.
    msg().inputAnswers = {std::nullopt, QStringLiteral("0000")};
    key(d.txtiCard, Qt::Key_F1);
    key(d.txtiCard, Qt::Key_F1);
    EXPECT_EQ(msg().inputs.size(), 2u);
    EXPECT_TRUE(msg().boxes.empty());
    // The entered code is kept in the result even though the window refuses to go on with it.
    EXPECT_EQ(CardApprovalResult.AcquirerCode, QStringLiteral("0000"));
    EXPECT_TRUE(d.isVisible());

    struct Case {
        const char* card;
        const char* no;
        const char* date;
        const char* message;
    };
    // Each case leaves out one field only, so its message cannot come from another check. A single
    // space counts as no approval number.
    const Case cases[] = {
        {"", "30012345", "210715", "카드번호가 입력되지 않았습니다."},
        {"9410851234567890", " ", "210715", "승인번호가 입력되지 않았습니다."},
        {"9410851234567890", "30012345", "", "승인일자가 입력되지 않았습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fill(d, c.card, c.no, c.date);
        // The code is asked for before the fields are checked: "7." is already stored as "7000"
        // when the message appears. Each attempt uses up an answer, so a new one is given every
        // time.
        msg().inputAnswers = {QStringLiteral("7.")};
        key(d.txtiCard, Qt::Key_F1);
        ASSERT_NE(msg().last(), nullptr);
        EXPECT_EQ(msg().last()->text, QString::fromUtf8(c.message));
        EXPECT_EQ(msg().last()->style, platform::vbOKOnly);
        EXPECT_TRUE(msg().last()->title.isEmpty());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(CardApproved, 0);
        EXPECT_EQ(CardApprovalResult.AcquirerCode, QStringLiteral("7000"));
    }
}

// A failed attempt has already written the masked card number into the shared result, so Esc has
// to take it out again.
TEST_P(ManualCardWindow, ExitAfterAFailedAttemptLeavesNoCardNumber)
{
    frmCardOK& d = open();
    fill(d, "9410851234567890", "30012345", "");
    msg().inputAnswers = {QStringLiteral("0100")};
    d.cmdiOK->click();
    EXPECT_EQ(CardApprovalResult.CardNo, QStringLiteral("941085******7890"));
    key(d.txtiCard, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    // The other fields of the attempt stay; the card number does not, so no opener takes it.
    EXPECT_TRUE(CardApprovalResult.CardNo.isEmpty());
    EXPECT_EQ(CardApprovalResult.ApprovalNo, QStringLiteral("30012345"));
    EXPECT_EQ(CardApproved, 0);
}

ZEVPOS_DB_TEST(ManualCardWindow);

// PgUp on the tender window records the card by hand and writes the sale with it at once.
class ManualCardSale : public committest::CommitTest {
protected:
    // A fatal failure in the base SetUp also returns only from that function, so it is tested here
    // beside the skip.
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosSettings.giSetVan = 10;
        // The window as registered, driven by keys where exec() would wait for the cashier.
        RegisterModalWindow(QStringLiteral("frmCardOK"), [this](QWidget* parent) {
            frmCardOK d(parent);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(WaitFor([&] { return d.isActiveWindow() && d.txtiCard->hasFocus(); }));
            // Read before the cashier's keys, so it is the amount the window came up with.
            shownAmount = d.txtiGum->text();
            if (cashierTypes)
                cashierTypes(d);
        });
    }
    void TearDown() override
    {
        // The registered function captures this fixture, so it is replaced before the fixture goes
        // away.
        RegisterModalWindow(QStringLiteral("frmCardOK"), {});
        CommitTest::TearDown();
    }
    // The card window opens and finishes inside the PgUp key click, so cashierTypes must be set
    // before the call. A failed ASSERT leaves only this helper and the caller carries on.
    void pressPgUp(frmCash& w)
    {
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
        w.txtPayGum->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitFor([&] { return w.txtPayGum->hasFocus(); }));
        QTest::keyClick(w.txtPayGum, Qt::Key_PageUp);
    }
    std::function<void(frmCardOK&)> cashierTypes;
    QString shownAmount;
};

TEST_P(ManualCardSale, RecordedCardIsWrittenAsTheSalesCardPayment)
{
    cashierTypes = [this](frmCardOK& d) {
        QTest::keyClicks(d.txtiCard, QStringLiteral("9410851234567890"));
        QTest::keyClick(d.txtiCard, Qt::Key_Return);
        QTest::keyClicks(d.txtiHalbu, QStringLiteral("3"));
        QTest::keyClick(d.txtiHalbu, Qt::Key_Return);
        // Enter passes over the amount box, as the amount comes from the sale and is not typed.
        QTest::keyClick(d.txtiGum, Qt::Key_Return);
        QTest::keyClicks(d.txtiNo, QStringLiteral("30012345"));
        QTest::keyClick(d.txtiNo, Qt::Key_Return);
        QTest::keyClicks(d.txtiDate, QStringLiteral("210715"));
        // Queued before the last Enter, because that key opens the code entry at once.
        services.msg.inputAnswers = {QStringLiteral("1=")};
        QTest::keyClick(d.txtiDate, Qt::Key_Return);
    };
    frmCash& w = open();
    pressPgUp(w);
    EXPECT_EQ(shownAmount, QStringLiteral("10,000"));
    EXPECT_EQ(mainGroup(), committest::Sale());
    const Recordset chit = MainConn.query(QStringLiteral(
        "SELECT PctCard, PctMoney, PctCardNo, PctCardDate, PctCmitNo, PctCmitDate, PctCdGubun, PctCdComNo FROM PanChit2107"));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctCard")), Currency::fromInt(10000));
    // The whole 10,000 went to the card, so no cash is left on the slip. The typed instalment "3"
    // is written as "03" and the entered "1=" as "100".
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctMoney")), Currency());
    EXPECT_EQ(chit.getText(QStringLiteral("PctCardNo")), QStringLiteral("941085******7890"));
    EXPECT_EQ(chit.getText(QStringLiteral("PctCmitNo")), QStringLiteral("30012345"));
    EXPECT_EQ(chit.getText(QStringLiteral("PctCmitDate")), QStringLiteral("210715"));
    EXPECT_EQ(chit.getText(QStringLiteral("PctCdGubun")), QStringLiteral("03"));
    EXPECT_EQ(chit.getText(QStringLiteral("PctCdComNo")), QStringLiteral("100"));
    EXPECT_TRUE(w.unloaded());
}

// In both cases the tender window closes as well, and nothing of the sale is written.
TEST_P(ManualCardSale, ExitOrAZeroApprovalNumberClosesTheWindowUnsaved)
{
    const std::pair<const char*, std::function<void(frmCardOK&)>> cases[] = {
        {"exit", [](frmCardOK& d) { QTest::keyClick(d.txtiCard, Qt::Key_Escape); }},
        {"approval number 0", [this](frmCardOK& d) {
             d.txtiCard->setText(QStringLiteral("9410851234567890"));
             d.txtiNo->setText(QStringLiteral("000"));
             d.txtiDate->setText(QStringLiteral("210715"));
             services.msg.inputAnswers = {QStringLiteral("0100")};
             // Calls the OK routine directly, so this case does not depend on which box has the
             // focus.
             d.cmdiOK_Click();
         }},
    };
    for (const auto& [name, typing] : cases) {
        SCOPED_TRACE(name);
        cashierTypes = typing;
        frmCash& w = open();
        pressPgUp(w);
        EXPECT_TRUE(w.unloaded());
        EXPECT_EQ(mainGroup(), committest::None());
    }
    // A total below the card minimum never opens the window.
    cashierTypes = [](frmCardOK&) { ADD_FAILURE() << "opened"; };
    // 99 won is under the card minimum. It is set before open() so that the tender window loads
    // with it, and the cashier function above fails the test if the card window comes up.
    PanChitRec.PctHab = Currency::fromInt(99);
    frmCash& w = open();
    pressPgUp(w);
    EXPECT_TRUE(w.unloaded());
    ASSERT_NE(services.msg.last(), nullptr);
    EXPECT_EQ(services.msg.last()->text, QStringLiteral("카드최소금액 오류입니다."));
    EXPECT_EQ(services.msg.last()->title, QStringLiteral("카드금액오류"));
}

ZEVPOS_SALE_DB_TEST(ManualCardSale);

} // namespace
