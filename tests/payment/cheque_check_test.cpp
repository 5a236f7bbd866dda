// The cheque check on each network through its simulator: the request exactly as the component
// got it, for a bank and a household cheque, the answers read into the dialog's message and box,
// no trace and no sequence number, a network without a road, a component that is not there; and
// the dialog itself: its boxes, the missing-number messages, the date sent as "000000", the error
// box and the resident-number checker.
#include "support/amount_box_table.h"
#include "support/store_fixture.h"

#include "core/cp949.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "kicc_sim_server.h"
#include "payment/cheque_check.h"
#include "payment/frm_supyo_chk.h"
#include "platform/colors.h"
#include "support/van_sim_scope.h"
#include "support/wait_for.h"
#include "van/van_components.h"
#include "van/van_reply.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace van;

namespace {

// Runs RunChequeCheck against simulated payment networks. SetUp makes the KIS and SMARTRO
// components once, run() picks the network through the global giSetVan, and script() both steers
// the simulated answers and records the requests. Script settings and vcatState carry over from
// one run to the next within a test, so the order of steps in a test matters. ChequeDialogTest
// builds on this fixture to drive the window itself.
class ChequeCheckTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so each derived SetUp has
        // to ask for itself before it touches the store.
        if (IsSkipped())
            return;
        // The table starts out empty, so the count of 0 in expectNoTraceNoSequence catches a
        // single trace row.
        createTables({"CardLog"});
        simulators.emplace();
        // Set in memory only and not saved. The stored count is read separately into storedCount,
        // so a change to either one shows.
        PosSettings.gcSetCdCount = Currency::fromInt(57);
        kis = MakeKisPosAgent();
        vcat = MakeSmtVcat();
        ConnectChequeVcat(*vcat, vcatState, &context);
        storedCount = SettingsStore().value(QStringLiteral("gcSetCdCount"));
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp. After a skipped SetUp the optional is empty and the
        // reset does nothing.
        simulators.reset();
        StoreTest::TearDown();
    }
    sim::Script& script() { return sim::CurrentScript(); }
    static ChequeInput Bank()
    {
        ChequeInput in;
        in.chequeNo = QStringLiteral("12345678110123");
        in.accountNo = QStringLiteral("123456789");
        in.issueDate = QStringLiteral("210701");
        // Face 1 goes out as code 14 with the amount 300000 on all four networks when the cheque
        // is a bank cheque.
        in.face = 1;
        in.residentNo = QStringLiteral("9002152345674");
        return in;
    }
    static ChequeInput Household()
    {
        // Starts from the bank cheque, so face stays 1. KIS and KICC send householdAmount in its
        // place, while SMARTRO and NICE still send 14 and 300000. The five-digit account is there
        // to show the padding SMARTRO needs.
        ChequeInput in = Bank();
        in.household = true;
        in.accountNo = QStringLiteral("12345");
        in.householdAmount = QStringLiteral("1,234,000");
        return in;
    }
    ChequeOutcome run(const ChequeInput& in, int16_t van)
    {
        // The global stays set after the call. The controls are built anew each time, but they
        // point at the same components and the same vcatState.
        PosSettings.giSetVan = van;
        ChequeControls c{kis.get(), vcat.get(), &vcatState};
        return run(in, c);
    }
    // Takes the caller's own controls and leaves giSetVan alone, so the caller must set the
    // network first.
    static ChequeOutcome run(const ChequeInput& in, ChequeControls& c) { return RunChequeCheck(in, c); }
    // Whatever the answer, a cheque check leaves no trace and takes no sequence number.
    void expectNoTraceNoSequence()
    {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CardLog")), 0);
        EXPECT_EQ(PosSettings.gcSetCdCount, Currency::fromInt(57));
        EXPECT_EQ(SettingsStore().value(QStringLiteral("gcSetCdCount")), storedCount);
    }

    std::optional<VanSimScope> simulators;
    std::unique_ptr<KisPosAgent> kis;
    std::unique_ptr<SmtVcat> vcat;
    ChequeVcatState vcatState;
    // Declared after vcat and vcatState, so it is destroyed before them.
    QObject context;
    QString storedCount;
};

using Box = ChequeOutcome::Box;

// Demands that something was sent, so a network that sends nothing is checked by hand instead. An
// empty optional for message means the check gave no new message, which differs from an empty
// text.
void ExpectOutcome(const ChequeOutcome& o, bool passed, const std::optional<QString>& message, Box box)
{
    EXPECT_TRUE(o.sent);
    EXPECT_EQ(o.passed, passed);
    EXPECT_EQ(o.message, message);
    EXPECT_EQ(o.box, box);
}

TEST_P(ChequeCheckTest, KisSendsTheChequePropertiesWithTheHouseholdCodeAndCommaAmount)
{
    // The two message properties are trimmed and joined with " / ". With the second one empty the
    // separator still stands, hence the ending here.
    ExpectOutcome(run(Bank(), kVanKis), true, QStringLiteral("정상승인 / "), Box::None);
    const std::map<int, QString> bank = {
        {1, QStringLiteral("127.0.0.1")}, {2, QStringLiteral("8090")},     {3, QStringLiteral("C1")},
        {40, QStringLiteral("12345678110123")}, {41, QStringLiteral("210701")}, {42, QStringLiteral("14")},
        {5, QStringLiteral("300000")},    {43, QStringLiteral("123456789")},
    };
    // The whole map is compared, so a property too many fails as surely as one missing or wrong.
    EXPECT_EQ(script().kisRequests.back(), bank);

    script().kisReplyCode = QStringLiteral("8001");
    script().kisReply = {{kKisMessage1, QStringLiteral(" 사고수표 ")}, {kKisMessage2, QStringLiteral("조회불가")}};
    ExpectOutcome(run(Household(), kVanKis), false, QStringLiteral("사고수표 / 조회불가"), Box::Critical);
    // Only three properties differ for a household cheque: the code, the amount, which keeps its
    // commas, and the account.
    std::map<int, QString> household = bank;
    household[42] = QStringLiteral("19");
    household[5] = QStringLiteral("1,234,000");
    household[43] = QStringLiteral("12345");
    EXPECT_EQ(script().kisRequests.back(), household);
    // Status not 0 fails as well.
    script().kisReplyCode = QStringLiteral("0000");
    // The reply code is back at "0000", so the status alone has to cause the failure.
    script().kisStatus = 1;
    EXPECT_FALSE(run(Bank(), kVanKis).passed);
    expectNoTraceNoSequence();
}

TEST_P(ChequeCheckTest, KiccSendsC1WithTwentyFieldsAndReadsSucAndRs04)
{
    sim::KiccSimServer agent;
    ASSERT_TRUE(agent.listen());
    // The agent listens on a port of its own, which has to be in the settings before the check
    // connects.
    PosSettings.gsSetServerPort = QString::number(agent.port());
    // The opening "C1^^300000^14^210701" holds 4 carets. With these 15 that makes 19, so the
    // request has 20 fields and the cheque number is the last, after 14 empty ones.
    const QString carets(15, u'^');
    agent.reply = {{QStringLiteral("SUC"), QStringLiteral("00")}, {QStringLiteral("MSG"), QStringLiteral("정상")},
                   {QStringLiteral("RS04"), QStringLiteral("0000")}};
    // A passed check shows a fixed text and not the agent's MSG, which was "정상". A refusal shows
    // MSG, as the next case proves.
    ExpectOutcome(run(Bank(), kVanKicc), true, QStringLiteral("조회응답성공"), Box::None);
    EXPECT_EQ(agent.requests.back(), QStringLiteral("C1^^300000^14^210701") + carets + QStringLiteral("12345678110123"));
    EXPECT_EQ(agent.requests.back().split(u'^').size(), 20);

    // The household cheque: code 42 and the amount without its separators.
    agent.reply = {{QStringLiteral("SUC"), QStringLiteral("99")}, {QStringLiteral("MSG"), QStringLiteral("한도초과")}};
    ExpectOutcome(run(Household(), kVanKicc), false, QStringLiteral("한도초과"), Box::VanMsgBox);
    EXPECT_EQ(agent.requests.back(), QStringLiteral("C1^^1234000^42^210701") + carets + QStringLiteral("12345678110123"));

    // SUC "00" with another reply code: the box, and the message stays as it was.
    agent.reply = {{QStringLiteral("SUC"), QStringLiteral("00")}, {QStringLiteral("RS04"), QStringLiteral("8000")}};
    ExpectOutcome(run(Bank(), kVanKicc), false, std::nullopt, Box::VanMsgBox);
    expectNoTraceNoSequence();
}

// A reply the agent sent but that cannot be read (more than 10,000 fields) says nothing of the
// cheque: it fails as an unchecked cheque with a Korean message, never as an error number with the
// reader's own text. A cheque inquiry has nothing to cancel; the same request may simply go again.
TEST_P(ChequeCheckTest, KiccReplyThatCannotBeReadFailsTheCheckWithAKoreanMessage)
{
    sim::KiccSimServer agent;
    ASSERT_TRUE(agent.listen());
    PosSettings.gsSetServerPort = QString::number(agent.port());
    agent.reply = {{QStringLiteral("SUC"), QStringLiteral("00")}, {QStringLiteral("RS04"), QStringLiteral("0000")}};
    // Spoils one reply only, so the second check below gets a readable one without any change
    // here. The codes in the reply are those of a success, which leaves the unreadable reply as
    // the sole cause of the failure.
    agent.paddedReplies = 1;
    // Declared outside the macro because the outcome is still needed after the guarded statement.
    ChequeOutcome o;
    ASSERT_NO_THROW(o = run(Bank(), kVanKicc));
    ExpectOutcome(o, false, QString::fromUtf16(kChequeReplyUnreadable), Box::Critical);
    // One request means the check did not repeat itself after the bad reply.
    EXPECT_EQ(agent.requests.size(), 1);
    // The next check reads its reply as ever.
    ExpectOutcome(run(Bank(), kVanKicc), true, QStringLiteral("조회응답성공"), Box::None);
    expectNoTraceNoSequence();
}

TEST_P(ChequeCheckTest, SmartroSendsItsFieldsAndReadsTheReplyOrTheErrorEvent)
{
    ExpectOutcome(run(Household(), kVanSmartro), true, QStringLiteral("정상승인"), Box::None);
    // The cheque kind and the household amount play no part; the account is cut or padded to 6.
    const std::map<int, QString> sent = {
        {1, QStringLiteral("0401")},   {56, QStringLiteral("00")},     {57, QStringLiteral("12345678110123") + QStringLiteral("12345 ")},
        {58, QStringLiteral("210701")}, {59, QStringLiteral("14")}, {60, QStringLiteral("300000")},
    };
    EXPECT_EQ(script().vcatRequests.back(), sent);
    EXPECT_EQ(vcatState.RequestKind, QStringLiteral("0401"));
    run(Bank(), kVanSmartro);
    // Field 57 is the 14 digits of the cheque number and 6 places of account, 20 in all:
    // "123456789" is cut to "123456", while "12345" above gained a blank.
    EXPECT_EQ(script().vcatRequests.back().at(57), QStringLiteral("12345678110123123456"));

    script().vcatReplyCode = QStringLiteral("05");
    ExpectOutcome(run(Bank(), kVanSmartro), false, QStringLiteral("거래거절 / ErrCode [ 05 ] - "), Box::Critical);
    // An error event: the message of the last reply stays, with the control's error text.
    script().vcat = sim::VcatAnswer::ErrorEvent;
    // The message text comes from the refusal just before, kept in the shared vcatState, so this
    // step depends on the one above it. Only the code and the error text are new.
    ExpectOutcome(run(Bank(), kVanSmartro), false,
                  QStringLiteral("거래거절 / ErrCode [ -3 ] - 승인 DATA 전문구성실패"), Box::Critical);
    expectNoTraceNoSequence();
}

TEST_P(ChequeCheckTest, NiceSendsTenFieldsWithBlanksOrTheResidentNumber)
{
    // Position 2 is the reply code and position 4 the message, which is trimmed before it is
    // shown. The refusal below changes just these two.
    script().niceFields = {QStringLiteral("0210"), QStringLiteral("20"), QStringLiteral("0000"), QString(),
                           QStringLiteral(" 조회정상 ")};
    ExpectOutcome(run(Bank(), kVanNice), true, QStringLiteral("조회정상"), Box::None);
    const QChar fs(28);
    // Builds the ten fields with the separator after each one, the last included, and turns the
    // whole into CP949, since the request is compared as bytes. Only the kind, resident number and
    // account vary between the two cheques.
    const auto request = [&](const char* kind, const QString& resident, const char* account) {
        QString r;
        for (const QString& f : {QStringLiteral("0200"), QStringLiteral("20"), QStringLiteral("K"), QString::fromLatin1(kind),
                                 QStringLiteral("14"), QStringLiteral("12345678110123"), QStringLiteral("210701"), resident,
                                 QStringLiteral("300000"), QString::fromLatin1(account)})
            r += f + fs;
        return ToCp949(r);
    };
    // Bank() does carry a resident number, yet a bank cheque sends 13 blanks in its place. Only
    // the household request below carries the number.
    EXPECT_EQ(script().niceRequests.back(), request("00", QString(13, u' '), "123456789"));
    run(Household(), kVanNice);
    EXPECT_EQ(script().niceRequests.back(), request("01", QStringLiteral("9002152345674"), "12345"));

    script().niceFields[2] = QStringLiteral("7001");
    script().niceFields[4] = QStringLiteral("사고수표 ");
    ExpectOutcome(run(Bank(), kVanNice), false, QStringLiteral("사고수표 / ErrCode [ 7001 ]"), Box::Critical);
    // A library that did not complete: the dialog's own text, the reply fields left alone.
    NiceReplyFields[17] = QStringLiteral("earlier");
    script().niceResult = 0;
    ExpectOutcome(run(Bank(), kVanNice), false, QStringLiteral("수표조회실패"), Box::Critical);
    EXPECT_EQ(NiceReplyFields[17], QStringLiteral("earlier"));
    expectNoTraceNoSequence();
}

TEST_P(ChequeCheckTest, OtherNetworksSendNothingAndMissingComponentsRaise)
{
    for (int16_t van : {0, 2, 3, 6}) {
        const ChequeOutcome o = run(Bank(), van);
        EXPECT_FALSE(o.sent) << van;
        EXPECT_EQ(o.message, std::nullopt);
        EXPECT_EQ(o.box, Box::None);
    }
    EXPECT_TRUE(script().kisRequests.empty() && script().vcatRequests.empty() && script().niceRequests.empty());

    SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("0"));
    // The fixture's components were made while the simulators were switched on, so a new pair is
    // needed to meet the missing-component error.
    auto agent = MakeKisPosAgent();
    auto terminal = MakeSmtVcat();
    ChequeVcatState state;
    ChequeControls c{agent.get(), terminal.get(), &state};
    // NICE is reached through a library, so its absence has an error number of its own. The other
    // two share the missing-component error.
    const std::pair<int16_t, long> cases[] = {{kVanKis, kErrNoComponent}, {kVanSmartro, kErrNoComponent}, {kVanNice, kErrNoLibrary}};
    for (const auto& [van, error] : cases) {
        PosSettings.giSetVan = van;
        try {
            run(Bank(), c);
            // Not a fatal failure, so the remaining networks are still tried when one of them
            // fails to raise.
            ADD_FAILURE() << van;
        } catch (const PosError& e) {
            EXPECT_EQ(e.number(), error) << van;
        }
    }
    expectNoTraceNoSequence();
}

ZEVPOS_DB_TEST(ChequeCheckTest);

// The dialog over the same simulators.
class ChequeDialogTest : public ChequeCheckTest {
protected:
    void SetUp() override
    {
        ChequeCheckTest::SetUp();
        if (IsSkipped())
            return;
        // The network for every dialog test unless the test changes it. A dialog reads its hint
        // when it is constructed, so a change must come before that.
        PosSettings.giSetVan = kVanKis;
    }
    void TearDown() override
    {
        // The dialog goes while the simulators are still up, before the base fixture takes them
        // down.
        d.reset();
        ChequeCheckTest::TearDown();
    }
    frmSupyoChk& open()
    {
        d = std::make_unique<frmSupyoChk>();
        d->show();
        QApplication::setActiveWindow(d.get());
        // hasFocus() is true only inside the active window, so the focus checks would fail without
        // this wait. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(WaitFor([&] { return d->isActiveWindow(); }));
        return *d;
    }
    // Sends real key presses, so the box's own key handling takes part, which setText would pass
    // by.
    void type(QLineEdit* b, const char* text)
    {
        b->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(b, QString::fromLatin1(text));
    }
    // The recorded boxes pile up over a test, which is why later checks expect a size of 2 or
    // clear the list first.
    std::vector<platform::MsgCall>& boxes() { return services.msg.boxes; }
    std::unique_ptr<frmSupyoChk> d;
};

TEST_P(ChequeDialogTest, BoxesKeepDigitsAndCountThemAndTheAmountIsFormatted)
{
    frmSupyoChk& w = open();
    EXPECT_TRUE(w.opt1->isChecked() && w.opt10->isChecked());
    EXPECT_TRUE(w.txtSuGum->isHidden() && w.Label14->isHidden() && w.fraJuminChk->isHidden());
    EXPECT_EQ(w.Label13->text(), QStringLiteral("6 (농협단위조합일경우)"));
    // The dash and the blank are dropped as they are typed, which leaves ten digits and a count of
    // "10".
    type(w.txtSuNo, "1234-5678 90");
    EXPECT_EQ(w.txtSuNo->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(w.txtSuNoLen->text(), QStringLiteral("10"));
    w.txtSuNo->clear();
    // An empty box shows no count at all, not "0".
    EXPECT_EQ(w.txtSuNoLen->text(), QString());
    w.opt2->click();
    EXPECT_TRUE(w.txtSuGum->isVisible());
    EXPECT_TRUE(w.txtSuGum->hasFocus());
    QTest::keyClicks(w.txtSuGum, QStringLiteral("1234000"));
    EXPECT_EQ(w.txtSuGum->text(), QStringLiteral("1,234,000"));
    // Position 9 is the end of "1,234,000". The cursor has to stay behind the inserted commas, or
    // the next digit would land inside the amount.
    EXPECT_EQ(w.txtSuGum->cursorPosition(), 9);
    EXPECT_EQ(platform::BackColor(w.txtSuGum), kChequeFocusBack);
    // The guarded reading: a paste it cannot take whole is refused with the message and the box
    // keeps its amount; a letter typed is dropped where it comes, without a message box.
    AmountBoxTrial t;
    t.box = w.txtSuGum;
    t.held = QStringLiteral("1234000");
    TryAmountBoxTable(t, AmountBoxCases("", "", {{u"-5", nullptr}}), services.msg);
    w.txtSuGum->setText(QStringLiteral("1234000"));
    // The table run above raises message boxes of its own. Clearing them lets the check below
    // speak for the typed letter alone.
    boxes().clear();
    QTest::keyClicks(w.txtSuGum, QStringLiteral("x"));
    EXPECT_EQ(w.txtSuGum->text(), QStringLiteral("1,234,000"));
    EXPECT_TRUE(boxes().empty());
    w.opt1->click();
    EXPECT_TRUE(w.txtSuGum->isHidden());
    // SMARTRO's hint.
    PosSettings.giSetVan = kVanSmartro;
    // A second dialog, since the first was built for KIS and has its hint already. The text is set
    // without the window being shown.
    frmSupyoChk five;
    EXPECT_EQ(five.Label13->text(), QStringLiteral("06"));
}

TEST_P(ChequeDialogTest, MissingNumbersAreAskedForAndAnEmptyDateGoesAsSixZeros)
{
    frmSupyoChk& w = open();
    w.cmdSerch_Click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("* 수표번호가 입력되지 않았습니다 !"));
    EXPECT_EQ(boxes()[0].title, QStringLiteral("필수항목 입력오류"));
    EXPECT_EQ(boxes()[0].style, platform::vbInformation);
    EXPECT_TRUE(w.txtSuNo->hasFocus());

    w.txtSuNo->setText(QStringLiteral("12345678110123"));
    w.opt2->click();
    // With a household cheque the account is required. The checks run in order: the cheque number,
    // then the date filled in, then the account.
    w.cmdSerch_Click();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].text, QStringLiteral("* 계좌번호가 입력되지 않았습니다 !"));
    EXPECT_TRUE(w.txtGNo->hasFocus());
    EXPECT_TRUE(script().kisRequests.empty());
    // The date was made "000000" before the account was missed.
    EXPECT_EQ(w.txtBalDate->text(), QStringLiteral("000000"));

    // A bank cheque goes without an account; F2 runs the inquiry.
    w.opt1->click();
    // Emptied again so that the zeros checked below come from this inquiry and not from the failed
    // one.
    w.txtBalDate->clear();
    w.txtSuNo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.txtSuNo, Qt::Key_F2);
    ASSERT_EQ(script().kisRequests.size(), 1u);
    EXPECT_EQ(script().kisRequests[0].at(kKisChequeDate), QStringLiteral("000000"));
    // The account property is sent even when empty: at() would throw if it were missing from the
    // request.
    EXPECT_EQ(script().kisRequests[0].at(kKisAccountNo), QString());
    EXPECT_EQ(w.txtBalDate->text(), QStringLiteral("000000"));
    EXPECT_EQ(w.lblMsg2->text(), QStringLiteral("정상승인 / "));
    // Still the two boxes from before, so a passed inquiry reports only in lblMsg2.
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(w.txtSuNo->isEnabled() && w.opt1->isEnabled() && w.cmdJuminChk->isEnabled());
    expectNoTraceNoSequence();
}

TEST_P(ChequeDialogTest, RefusalAndComponentErrorsAreShownAndTheDialogStaysReady)
{
    frmSupyoChk& w = open();
    type(w.txtSuNo, "12345678110123");
    // Enter walks from the cheque number to the account to the date, and in the date box it starts
    // the inquiry.
    QTest::keyClick(w.txtSuNo, Qt::Key_Return);
    EXPECT_TRUE(w.txtGNo->hasFocus());
    QTest::keyClick(w.txtGNo, Qt::Key_Return);
    EXPECT_TRUE(w.txtBalDate->hasFocus());
    script().kisReplyCode = QStringLiteral("8001");
    script().kisReply = {{kKisMessage1, QStringLiteral("사고수표")}};
    // Enter in the date box runs the inquiry.
    QTest::keyClicks(w.txtBalDate, QStringLiteral("210701"));
    QTest::keyClick(w.txtBalDate, Qt::Key_Return);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("* 수표조회가 정상처리 되지 않았습니다 !"));
    EXPECT_EQ(boxes()[0].title, QStringLiteral("수표조회실패"));
    EXPECT_EQ(boxes()[0].style, platform::vbCritical);
    EXPECT_EQ(w.lblMsg2->text(), QStringLiteral("사고수표 / "));
    // After a refusal the focus goes to the account box, although the inquiry was started from the
    // date box.
    EXPECT_TRUE(w.txtGNo->hasFocus());

    // A component that is not there: its error in the dialog's error box.
    SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("0"));
    // A new dialog, built after the simulators were switched off in the settings, so it finds no
    // KIS component.
    frmSupyoChk bare;
    bare.show();
    bare.txtSuNo->setText(QStringLiteral("12345678110123"));
    bare.cmdSerch_Click();
    ASSERT_EQ(boxes().size(), 2u);
    // Only the number and the layout are compared, because the rest is the error's own
    // description.
    EXPECT_TRUE(boxes()[1].text.startsWith(QStringLiteral("오류번호:429\r\n오류내용:"))) << boxes()[1].text.toStdString();
    EXPECT_EQ(boxes()[1].title, QStringLiteral("수표조회실패"));
    EXPECT_EQ(boxes()[1].style, platform::vbCritical);
    // The boxes must be usable again after an error too, not just after an answer.
    EXPECT_TRUE(bare.txtSuNo->isEnabled() && bare.opt2->isEnabled());
    EXPECT_TRUE(bare.isVisible());
}

TEST_P(ChequeDialogTest, ResidentNumberCheckerClosesTheDialogOnAValidNumber)
{
    frmSupyoChk& w = open();
    // The number beside the account is coloured by its check digit when left.
    type(w.txtJumin13, "9002152345675");
    w.txtSuNo->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(platform::ForeColor(w.txtJumin13), kResidentNoBad);
    w.txtJumin13->setText(QStringLiteral("9002152345674"));
    // setText does not move the focus, and the colour changes only when the box is left, so the
    // box is entered and left once more.
    w.txtJumin13->setFocus(Qt::OtherFocusReason);
    w.txtSuNo->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(platform::ForeColor(w.txtJumin13), kResidentNoGood);

    QTest::keyClick(w.txtSuNo, Qt::Key_F1);
    EXPECT_TRUE(w.fraJuminChk->isVisible());
    EXPECT_TRUE(w.txtJuminNo->hasFocus());
    // This box takes the number with its dash, and Enter checks it. A wrong number leaves both the
    // checker and the dialog open for another try.
    QTest::keyClicks(w.txtJuminNo, QStringLiteral("900215-2345675"));
    QTest::keyClick(w.txtJuminNo, Qt::Key_Return);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("* 주민번호가 잘못되었습니다 !"));
    EXPECT_EQ(boxes()[0].style, platform::vbOKOnly);
    EXPECT_TRUE(boxes()[0].title.isEmpty());
    EXPECT_TRUE(w.isVisible() && w.fraJuminChk->isVisible());
    w.txtJuminNo->setText(QStringLiteral("900215-2345674"));
    QTest::keyClick(w.txtJuminNo, Qt::Key_Return);
    // A valid number closes the whole dialog, not just the checker, and no cheque inquiry is sent
    // on the way.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(script().kisRequests.empty());
}

// A derived fixture is a suite of its own to GoogleTest, so it needs this line besides the one for
// ChequeCheckTest.
ZEVPOS_DB_TEST(ChequeDialogTest);

} // namespace
