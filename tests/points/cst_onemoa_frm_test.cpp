// The membership service's member window against the service's stand-in, with real key events:
// the prefill from the current customer, searches (the last row, an empty reply, the masked code),
// the hand-back on "확인" to the sales screen's panel, the registration's address and values,
// the customer's mark only with a current customer, and the recommender phone kept between
// openings.
#include "sale/screen_fixture.h"

#include "core/settings_store.h"
#include "customer/onemoa_client.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/table_catalogue.h"
#include "journal/journal_member.h"
#include "db/schema.h"
#include "onemoa_sim.h"
#include "platform/colors.h"
#include "platform/services.h"
#include "points/cst_onemoa_frm.h"
#include "screen/modal_windows.h"
#include "slips/goods_customer_records.h"
#include "support/amount_box_table.h"
#include "support/identity_faults.h"
#include "support/kill_child.h"
#include "support/onemoa_on_thread.h"
#include "support/two_db_sweep.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <QTimer>

namespace {

using van::sim::OneMoaSimServer;

// Customer 41 as the sales screen holds it.
void CurrentCustomer41()
{
    CstCodeRow& c = CurrentCstRec;
    c.CcdKey = Currency::fromInt(41);
    c.CcdNo = Currency::fromInt(41);
    c.CcdName = QStringLiteral(" 이 서연 ");
    c.CcdHp = QStringLiteral("011-123-4567");
    c.CcdTel = QStringLiteral(" 010-2345-6789 ");
    c.CcdSex = 0;
    c.CcdBirth = QStringLiteral("19850307");
    c.CcdJumsu = Currency::fromInt(1500);
    c.CcdJuso = QStringLiteral("서울 중구");
}

// The registration of customer 41 typed on the window, before "등록".
void TypeRegistration(CstOneMoaFrm& w)
{
    w.bPersonCodeTxt->setText(QStringLiteral("이서연"));
    w.bPersonTelTxt->setText(QStringLiteral("010-2345-6789"));
}

// The terminal's own file apart from main, as a store's terminal has it: the journal's notes there,
// main's records on main. As it was again at the end.
class TerminalApart {
public:
    TerminalApart() { openNew(); }
    ~TerminalApart()
    {
        PosSettings.gsSetPosDB = posDb_;
        PosConn = MainConn;
    }
    // A new file with the terminal's number (a spare PC, or the file made anew).
    void openNew()
    {
        ConnParts parts;
        parts.driver = QStringLiteral("SQLite");
        parts.database = dir_.filePath(QStringLiteral("local%1.sqlite").arg(++files_));
        Connection terminal;
        terminal.open(MakeConnText(parts), ShareMode::Separate);
        CreateCatalogueTable(terminal, QStringLiteral("CardOpen"), QStringLiteral("CardOpen"));
        PosConn = terminal;
        PosSettings.gsSetPosDB = MakeConnText(parts);
    }

private:
    QTemporaryDir dir_;
    QString posDb_ = PosSettings.gsSetPosDB;
    int files_ = 0;
};

// Main's records of the person's registrations: how many, and how many the service gave.
std::pair<int, int> MainRecords(const QString& tel)
{
    const Recordset rs = MainConn.query(QStringLiteral("SELECT count(*), COALESCE(SUM(MrgGiven), 0) FROM MemberReg WHERE MrgPerson=?"), {tel});
    return {rs.getInt(0), rs.getInt(1)};
}

// Runs in a child process: the registration of customer 41 on the member window, killed when the
// statement numbered ZEVPOS_MEMBERKILL_KILL_AT is about to go out. ZEVPOS_MEMBERKILL_ONEMOA names
// the service's stand-in.
TEST(MemberKillChild, Registration)
{
    KillChildSession child(QStringLiteral("ZEVPOS_MEMBERKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by MemberWindow.RegistrationTwoDatabaseSweep";
    child.open();
    PosOnLineMode = 1;
    SaveSetting(QString::fromUtf16(kOneMoaHostKey), child.var("ONEMOA"));
    SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("3"));
    OneMoaClientCode = QStringLiteral("C01");
    LoginUser.PcdMbTele = QStringLiteral("010-9999-0000");
    CurrentCustomer41();
    CstOneMoaFrm w;
    w.show();
    TypeRegistration(w);
    child.arm();
    w.PsnInputCmd_Click();
    child.disarm();
}

class MemberWindow : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(sim.listen());
        // The journal's notes of the registrations, on the terminal's own database.
        if (!SchemaTableExists(PosConn, QStringLiteral("CardOpen")))
            CreateCatalogueTable(PosConn, QStringLiteral("CardOpen"), QStringLiteral("CardOpen"));
        // And main's record of them.
        if (!SchemaTableExists(MainConn, QStringLiteral("MemberReg")))
            CreateCatalogueTable(MainConn, QStringLiteral("MemberReg"), QStringLiteral("MemberReg"));
        SaveSetting(QString::fromUtf16(kOneMoaHostKey), sim.hostPort());
        SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("3"));
        OneMoaClientCode = QStringLiteral("C01");
        LoginUser.PcdMbTele = QStringLiteral("010-9999-0000");
        for (const char* code : {"1111111111111", "2222222222222", "AB12"})
            sim.addMember({QStringLiteral("010-1234-5678"), QString::fromLatin1(code), QStringLiteral("회원 ") + QString::fromLatin1(code), 1500});
    }
    void TearDown() override
    {
        win.reset();
        ScreenTest::TearDown();
    }
    CstOneMoaFrm& openWindow()
    {
        win = std::make_unique<CstOneMoaFrm>();
        win->show();
        QApplication::setActiveWindow(win.get());
        EXPECT_TRUE(WaitFor([&] { return win->ChtExitCmd->hasFocus(); }));
        return *win;
    }
    void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }));
        QTest::keyClicks(box, text);
    }
    void customer()
    {
        CurrentCustomer41();
        insert(QStringLiteral("CstCode"), {{"CcdKey", 41}, {"CcdNo", 41}, {"CcdName", CurrentCstRec.CcdName}, {"CcdSss2", 0}});
    }
    int customerMark() { return count(QStringLiteral("SELECT CcdSss2 FROM CstCode WHERE CcdKey=41")) ; }
    // The person registered on w: the texts of the boxes shown.
    QStringList registerPerson(CstOneMoaFrm& w, const QString& tel, std::deque<int> answers)
    {
        services.msg.boxes.clear();
        services.msg.answers = std::move(answers);
        w.bPersonCodeTxt->setText(QStringLiteral("김회원"));
        w.bPersonTelTxt->setText(tel);
        w.PsnInputCmd_Click();
        QStringList texts;
        for (const auto& b : services.msg.boxes)
            texts << b.text;
        return texts;
    }
    int registrationsSent() const { return int(sim.values(QStringLiteral("proc_person_reg_order"), QStringLiteral("persontel")).size()); }
    // The service as a case sets it: the mode and a refusal's code; its answer within a second.
    void serviceAs(van::sim::OneMoaSimMode mode, const char* refusal)
    {
        SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("1"));
        sim.setMode(mode);
        sim.resultCodes.clear();
        if (refusal)
            sim.resultCodes.push_back(QString::fromLatin1(refusal));
    }

    OneMoaSimServer sim;
    std::unique_ptr<CstOneMoaFrm> win;
};

TEST_P(MemberWindow, PrefillWithAndWithoutACustomer)
{
    CstOneMoaFrm& w = openWindow();
    EXPECT_EQ(w.bPersonCodeTxt->text(), QStringLiteral("?"));
    EXPECT_TRUE(w.bPersonSex1Opt->isChecked());
    EXPECT_TRUE(w.aaPerson_NumTxt->text().isEmpty());
    EXPECT_TRUE(w.bPersonBirthYearTxt->text().isEmpty());
    EXPECT_FALSE(w.CstKeyLbl->isVisible());
    EXPECT_EQ(w.aaClientCodeLbl->text(), QStringLiteral("C01"));
    EXPECT_EQ(w.bOrderTelTxt->text(), QStringLiteral("010-9999-0000"));

    customer();
    for (const int16_t online : {1, 2}) {
        PosOnLineMode = online;
        CstOneMoaFrm& c = openWindow();
        EXPECT_EQ(c.bPersonCodeTxt->text(), QStringLiteral("이서연"));
        // The mobile number does not begin with 010: the phone number serves both boxes.
        EXPECT_EQ(c.aaPerson_NumTxt->text(), QStringLiteral("010-2345-6789"));
        EXPECT_EQ(c.bPersonTelTxt->text(), QStringLiteral("010-2345-6789"));
        EXPECT_EQ(c.bSalesPointTxt->text(), QStringLiteral("1500"));
        EXPECT_TRUE(c.bPersonSex0Opt->isChecked());
        EXPECT_EQ((QStringList{c.bPersonBirthYearTxt->text(), c.bPersonBirthMonTxt->text(), c.bPersonBirthDayTxt->text()}),
                  (QStringList{QStringLiteral("1985"), QStringLiteral("3"), QStringLiteral("7")}));
        EXPECT_EQ(c.bPersonJuso2Txt->text(), QStringLiteral("서울 중구"));
        EXPECT_EQ(c.CstKeyLbl->isVisible(), online == 1);
        EXPECT_EQ(c.CstKeyLbl->text(), online == 1 ? QStringLiteral("41") : QString());
    }
}

TEST_P(MemberWindow, SearchShowsTheLastRowAndConfirmHandsItToThePanel)
{
    RegisterMemberWindow();
    frmMain& s = open();
    // The sales screen's button opens the window; "확인" after a search hands the member over.
    bool searched = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<CstOneMoaFrm*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->aaPerson_NumTxt->setText(QStringLiteral("010-1234-5678"));
        w->PsnViewCmd_Click();
        searched = true;
        // Three rows: the third is shown and held; its code is shown masked.
        EXPECT_EQ(w->aPersonCodeLbl->text(), QStringLiteral("AB12****"));
        EXPECT_EQ(w->heldCode(), QStringLiteral("AB12"));
        EXPECT_EQ(w->aPersonNameLbl->text(), QStringLiteral("회원 AB12"));
        EXPECT_EQ(w->aUsingPointLbl->text(), QStringLiteral("1500"));
        EXPECT_EQ(w->aResultCodeLbl->text(), QStringLiteral("0"));
        EXPECT_TRUE(w->ChtEnterCmd->hasFocus());
        QTest::keyClick(w->ChtEnterCmd, Qt::Key_Space);
    });
    s.OneMoaCmd_Click();
    ASSERT_TRUE(searched);
    EXPECT_EQ(OneMoaMember.OneMoaPersonCode, QStringLiteral("AB12"));
    EXPECT_EQ(OneMoaMember.OneMoaPersonName, QStringLiteral("회원 AB12"));
    EXPECT_EQ(OneMoaMember.OneMoaUsingPoint, Currency::fromInt(1500));
    EXPECT_EQ(OneMoaMember.OneMoaLongNum, 0);
    EXPECT_EQ(s.OneMoaNoLbl->text(), QStringLiteral("AB12****"));
    EXPECT_EQ(s.OneMoaPointLbl->text(), QStringLiteral("1,500"));
    EXPECT_TRUE(WaitFor([&] { return s.vaSpread1->hasFocus(); }));
}

TEST_P(MemberWindow, EmptyRepliesCancelAndConfirmWithoutASearch)
{
    CstOneMoaFrm& w = openWindow();
    type(w.aaPerson_NumTxt, QStringLiteral("010-1234-5678"));
    QTest::keyClick(w.aaPerson_NumTxt, Qt::Key_Return);   // Enter moves to "조회"
    EXPECT_TRUE(w.PsnViewCmd->hasFocus());
    w.PsnViewCmd_Click();
    // An empty reply keeps the member on screen, with "?" as the result code.
    sim.unknownAsEmpty = true;
    w.aaPerson_NumTxt->setText(QStringLiteral("010-0000-0000"));
    w.PsnViewCmd_Click();
    EXPECT_EQ(w.aPersonCodeLbl->text(), QStringLiteral("AB12****"));
    EXPECT_EQ(w.aResultCodeLbl->text(), QStringLiteral("?"));
    EXPECT_TRUE(w.ChtEnterCmd->hasFocus());
    w.PsnCancel1Cmd_Click();
    EXPECT_TRUE(w.aPersonCodeLbl->text().isEmpty());
    EXPECT_TRUE(w.heldCode().isEmpty());

    // "확인" without a member: the number, no code, no points, the long-number flag by digits.
    for (const auto& [number, longNum] : {std::pair{"2101-2345-6789-0", 1}, {"2101-2345-6789", 0}}) {
        CstOneMoaFrm& c = openWindow();
        c.aaPerson_NumTxt->setText(QString::fromLatin1(number));
        c.ChtEnterCmd_Click();
        EXPECT_EQ(OneMoaMember.OneMoaPersonNum, QString::fromLatin1(number));
        EXPECT_TRUE(OneMoaMember.OneMoaPersonCode.isEmpty());
        EXPECT_EQ(OneMoaMember.OneMoaUsingPoint, Currency());
        EXPECT_EQ(OneMoaMember.OneMoaLongNum, longNum) << number;
    }
    // "취소" leaves the member as it was.
    OneMoaMember.OneMoaPersonCode = QStringLiteral("KEEP");
    openWindow().ChtExitCmd_Click();
    EXPECT_EQ(OneMoaMember.OneMoaPersonCode, QStringLiteral("KEEP"));
}

TEST_P(MemberWindow, RegistrationSendsTheValuesAndMarksOnlyACurrentCustomer)
{
    // No customer: the name "?" is sent, empty birth boxes give 0000-00-00, nothing is marked.
    CstOneMoaFrm& w = openWindow();
    w.bPersonTelTxt->setText(QStringLiteral("010-5555-1212"));
    w.PsnInputCmd_Click();
    EXPECT_EQ(w.bResultCodeLbl->text(), QStringLiteral("성공"));
    EXPECT_EQ(sim.values(QStringLiteral("proc_person_reg_order"), QStringLiteral("personname")), QStringList{QStringLiteral("?")});
    EXPECT_EQ(sim.values(QStringLiteral("proc_person_reg_order"), QStringLiteral("personbirth")), QStringList{QStringLiteral("0000-00-00")});
    EXPECT_EQ(sim.values(QStringLiteral("proc_person_reg_order"), QStringLiteral("salespoint")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(sim.values(QStringLiteral("proc_person_reg_order"), QStringLiteral("personsex")), QStringList{QStringLiteral("L")});

    customer();
    CstOneMoaFrm& c = openWindow();
    // The first digit typed into a number box replaces its value; leaving shows the separators.
    c.bSalesPointTxt->setText(QStringLiteral("1,500"));
    type(c.bSalesPointTxt, QStringLiteral("2500"));
    QTest::keyClick(c.bSalesPointTxt, Qt::Key_Return);
    EXPECT_TRUE(c.bPersonBirthYearTxt->hasFocus());
    EXPECT_EQ(c.bSalesPointTxt->text(), QStringLiteral("2,500"));
    QTest::keyClicks(c.bPersonBirthYearTxt, QStringLiteral("1990"));
    QTest::keyClick(c.bPersonBirthYearTxt, Qt::Key_Return);
    QTest::keyClicks(c.bPersonBirthMonTxt, QStringLiteral("13"));
    QTest::keyClick(c.bPersonBirthMonTxt, Qt::Key_Return);
    EXPECT_TRUE(c.bPersonBirthMonTxt->text().isEmpty());   // no 13th month
    QTest::keyClicks(c.bPersonBirthDayTxt, QStringLiteral("9"));
    QTest::keyClick(c.bPersonBirthDayTxt, Qt::Key_Return);
    EXPECT_TRUE(c.bPersonJusoTxt->hasFocus());
    QTest::keyClicks(c.bPersonJusoTxt, QStringLiteral("Apt 5 '7'"));
    c.bPersonSex1Opt->setChecked(true);
    sim.clear();
    c.PsnInputCmd_Click();
    EXPECT_EQ(c.bResultCodeLbl->text(), QStringLiteral("성공"));
    const QString target = sim.targets.value(0);
    EXPECT_TRUE(target.contains(QStringLiteral("&personname=%EC%9D%B4%EC%84%9C%EC%97%B0&persontel=010-2345-6789&salespoint=2500"
                                                "&clientcode=&personbirth=1990-00-09&personsex=L&personjuso=")))
        << target.toStdString();
    EXPECT_EQ(sim.values(QStringLiteral("proc_person_reg_order"), QStringLiteral("personjuso")),
              QStringList{QStringLiteral("Apt 5 `7` 서울 중구")});
    EXPECT_EQ(sim.values(QStringLiteral("proc_person_reg_order"), QStringLiteral("ordertel")), QStringList{QStringLiteral("010-9999-0000")});
    EXPECT_EQ(customerMark(), 1);

    // A refused registration shows "실패" with the service's message, and marks nothing new (the
    // same person again: the cashier says yes).
    MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdSss2=0"));
    sim.resultCodes = {QStringLiteral("7")};
    services.msg.answers = {platform::vbYes};
    c.PsnInputCmd_Click();
    EXPECT_EQ(c.bResultCodeLbl->text(), QStringLiteral("실패"));
    EXPECT_EQ(c.bResultMsgLbl->text(), QStringLiteral("처리 실패 7"));
    EXPECT_EQ(customerMark(), 0);
}

// The registration's points box read by the one guarded reader: a text put into the box holding
// 500 is taken whole or refused with the message, the box keeping 500 and the focus, and the first
// key typed next replaces it as ever; what is registered after a refusal is what the box kept.
TEST_P(MemberWindow, PointsBoxTakesPlainAmountsWholeAndRefusesTheRest)
{
    CstOneMoaFrm& w = openWindow();
    QLineEdit* const box = w.bSalesPointTxt;
    TryAmountBoxTable(TypeOverTrial(box, w.bPersonTelTxt, QStringLiteral("500")),
                      AmountBoxCases("", "", {{u"-", "-"}, {u"1,234", "1234", 1234}, {u"-20", "-20", -20}}), services.msg);

    w.bPersonTelTxt->setText(QStringLiteral("010-5555-1212"));
    box->setText(QStringLiteral("500"));
    box->setText(QStringLiteral("5e5"));
    sim.clear();
    w.PsnInputCmd_Click();
    EXPECT_EQ(sim.values(QStringLiteral("proc_person_reg_order"), QStringLiteral("salespoint")),
              QStringList{QStringLiteral("500")});
    EXPECT_EQ(box->text(), QStringLiteral("500"));

    // A typed decimal keeps its point until the box is left, then its whole part: 7, ".", 9 is
    // 7 points, not 79.
    services.msg.boxes.clear();
    for (const char* leave : {"enter", "register"}) {
        SCOPED_TRACE(leave);
        FocusAfresh(w.bPersonTelTxt, box)();
        QTest::keyClicks(box, QStringLiteral("7.9"));
        EXPECT_EQ(box->text(), QStringLiteral("7.9"));
        if (leave[0] == 'e') {
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(box->text(), QStringLiteral("7"));
        }
        sim.clear();
        // Another person each time: one registered already would be asked about.
        w.bPersonTelTxt->setText(QStringLiteral("010-5555-121") + QLatin1Char(leave[0]));
        w.PsnInputCmd_Click();
        EXPECT_EQ(sim.values(QStringLiteral("proc_person_reg_order"), QStringLiteral("salespoint")),
                  QStringList{QStringLiteral("7")});
    }
    FocusAfresh(w.bPersonTelTxt, box)();
    QTest::keyClicks(box, QStringLiteral("1,500.75"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("1,500"));
    EXPECT_TRUE(services.msg.boxes.empty());
}

// A registration pressed twice, or pressed again after its answer was lost, would register the person
// twice with the starting points twice: the second goes only on the cashier's yes. So does one for a
// customer marked registered. A registration the service never received (it was down) is no
// registration: pressed again, it goes without asking.
TEST_P(MemberWindow, ASecondRegistrationOfOnePersonGoesOnlyOnTheCashiersYes)
{
    const QString mode = QStringLiteral("proc_person_reg_order");
    const QString asked = QStringLiteral("이미 원모아 회원 등록을 요청한 고객입니다.");
    const auto registrations = [&] { return sim.values(mode, QStringLiteral("persontel")).size(); };
    CstOneMoaFrm& w = openWindow();
    const auto press = [&](const char* tel, std::deque<int> answers) {
        services.msg.boxes.clear();
        services.msg.answers = std::move(answers);
        w.bPersonCodeTxt->setText(QStringLiteral("김회원"));
        w.bPersonTelTxt->setText(QString::fromLatin1(tel));
        w.PsnInputCmd_Click();
        QStringList texts;
        for (const auto& b : services.msg.boxes)
            texts << b.text;
        return texts;
    };

    // Pressed twice: the cashier says no, then yes.
    EXPECT_TRUE(press("010-1111-2222", {}).isEmpty());
    EXPECT_EQ(w.bResultCodeLbl->text(), QStringLiteral("성공"));
    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(press("010-1111-2222", {platform::vbNo}).filter(asked).size(), 1);
    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(press("010-1111-2222", {platform::vbYes}).filter(asked).size(), 1);
    EXPECT_EQ(registrations(), 2);

    // Its answer lost: the cashier is told, and pressing again asks first.
    SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("1"));
    sim.setMode(van::sim::OneMoaSimMode::Never);
    EXPECT_EQ(press("010-3333-4444", {}).filter(QStringLiteral("응답을 받지 못했습니다")).size(), 1);
    EXPECT_EQ(registrations(), 3);
    sim.setMode(van::sim::OneMoaSimMode::Answer);
    EXPECT_EQ(press("010-3333-4444", {platform::vbNo}).filter(asked).size(), 1);
    EXPECT_EQ(registrations(), 3);

    // The service down: nothing reached it, so pressing again is a first registration.
    sim.setMode(van::sim::OneMoaSimMode::Refuse);
    press("010-5555-6666", {});
    sim.setMode(van::sim::OneMoaSimMode::Answer);
    EXPECT_TRUE(press("010-5555-6666", {}).filter(asked).isEmpty());
    EXPECT_EQ(registrations(), 4);

    // A customer marked registered is asked about on any terminal.
    customer();
    MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdSss2=1 WHERE CcdKey=41"));
    CstOneMoaFrm& c = openWindow();
    services.msg.boxes.clear();
    services.msg.answers = {platform::vbNo};
    c.PsnInputCmd_Click();
    EXPECT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(registrations(), 4);
}

// A registration without an answer is marked told only once the cashier read it: a stop between
// the request and the window's message leaves it for the next start to tell.
TEST_P(MemberWindow, ARegistrationWithoutAnAnswerIsToldOnceTheWindowSaidIt)
{
    SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("1"));
    sim.setMode(van::sim::OneMoaSimMode::Never);
    // The request alone, as a stop before the window's message leaves it.
    const journal::MemberRegistered sent = journal::SendMemberRegistration(
        QStringLiteral("http://%1/ONE/C100.mart?mode=proc_person_reg_order&persontel=010-7777-8888").arg(sim.hostPort()),
        QStringLiteral("010-7777-8888"));
    ASSERT_TRUE(sent.NoAnswer);
    services.msg.boxes.clear();
    EXPECT_EQ(journal::TellUnknownMemberRequests(), 1);
    EXPECT_EQ(services.msg.boxes.size(), 1u);

    // Through the window: its message tells, and the next start has nothing to say.
    CstOneMoaFrm& w = openWindow();
    services.msg.boxes.clear();
    w.bPersonCodeTxt->setText(QStringLiteral("김회원"));
    w.bPersonTelTxt->setText(QStringLiteral("010-3333-9999"));
    w.PsnInputCmd_Click();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_TRUE(services.msg.boxes[0].text.contains(QStringLiteral("응답을 받지 못했습니다")));
    services.msg.boxes.clear();
    EXPECT_EQ(journal::TellUnknownMemberRequests(), 0);
    EXPECT_TRUE(services.msg.boxes.empty());
    sim.setMode(van::sim::OneMoaSimMode::Answer);
}

// A registration that may have registered its person (the service gave it, or it went and no
// answer came) is asked about again when the terminal's file no longer knows it: the file restored
// from the copy taken before it, or a new file with the terminal's number. Main's record tells it,
// with no current customer whose mark could. One the service refused, or never received,
// registered no one: the next goes without asking.
TEST_P(MemberWindow, ARegistrationIsAskedAboutAgainFromARestoredOrNewTerminalFile)
{
    using Mode = van::sim::OneMoaSimMode;
    const struct Case {
        const char* outcome;
        Mode mode;
        const char* refusal;
        int records, given;   // main's for the person after the first
    } cases[] = {
        {"given", Mode::Answer, nullptr, 1, 1},
        {"unanswered", Mode::Never, nullptr, 1, 0},
        {"refused", Mode::Answer, "7", 0, 0},
        {"never received", Mode::Refuse, nullptr, 0, 0},
    };
    const QString asked = QStringLiteral("이미 원모아 회원 등록을 요청한 고객입니다.");
    TerminalApart terminal;
    CstOneMoaFrm& w = openWindow();
    int person = 0;
    for (const bool restored : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(restored ? "restored, " : "new file, ") + c.outcome);
            const QString tel = QStringLiteral("010-4000-%1").arg(1000 + ++person);
            const twodb::TerminalFileCopy before;
            serviceAs(c.mode, c.refusal);
            EXPECT_TRUE(registerPerson(w, tel, {}).filter(asked).isEmpty());
            serviceAs(Mode::Answer, nullptr);
            EXPECT_EQ(MainRecords(tel), std::make_pair(c.records, c.given));
            if (restored)
                before.restore();
            else
                terminal.openNew();
            const int sent = registrationsSent();
            const bool again = c.records > 0;
            EXPECT_EQ(registerPerson(w, tel, {platform::vbNo}).filter(asked).size(), again ? 1 : 0);
            EXPECT_EQ(registrationsSent(), again ? sent : sent + 1);
        }
    }
}

// Offline, main cannot be asked: the terminal's own notes say who was registered here, and a
// person they do not name is registered without the question (which would tell the cashier the
// person was registered before); the one they name is asked about. Main's record follows online.
TEST_P(MemberWindow, OfflineTheTerminalsOwnNotesDecideTheQuestion)
{
    const QString asked = QStringLiteral("이미 원모아 회원 등록을 요청한 고객입니다.");
    const QString tel = QStringLiteral("010-6000-1001");
    CstOneMoaFrm& w = openWindow();
    PosOnLineMode = 2;
    const int sent = registrationsSent();
    EXPECT_TRUE(registerPerson(w, tel, {}).filter(asked).isEmpty());
    EXPECT_EQ(registrationsSent(), sent + 1);
    EXPECT_EQ(registerPerson(w, tel, {platform::vbNo}).filter(asked).size(), 1);
    EXPECT_EQ(registrationsSent(), sent + 1);
    PosOnLineMode = 1;
}

// Main away when the answer comes: the note owes main's record (and, given, the customer's mark).
// The next start writes them; a start after it writes nothing; a note owing a record main has (its
// COMMIT's answer lost) writes it again, and main keeps it once.
TEST_P(MemberWindow, ARecordMainMissedAtTheAnswerIsWrittenByTheNextStartOnce)
{
    using Mode = van::sim::OneMoaSimMode;
    const struct Case {
        const char* name;
        bool customer;
        Mode mode;
        int given;
        int mark;   // the customer's after the start
    } cases[] = {
        {"given, no customer", false, Mode::Answer, 1, 0},
        {"given, a current customer", true, Mode::Answer, 1, 1},
        {"unanswered, a current customer", true, Mode::Never, 0, 0},
    };
    TerminalApart terminal;
    customer();
    const auto owed = [] { return PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=22 AND CopHalbu<>0")).getInt(0); };
    int person = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tel = QStringLiteral("010-5000-%1").arg(1000 + ++person);
        MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdSss2=0 WHERE CcdKey=41"));
        if (c.customer)
            CurrentCustomer41();
        else
            CurrentCstRec = CstCodeRow();
        CstOneMoaFrm& w = openWindow();
        serviceAs(c.mode, nullptr);
        SetStatementHook([](const QString& sql) {
            if (sql.contains(QStringLiteral("MrgNoteId")))
                throw PosError(-1, QStringLiteral("주 서버 장애"));
        });
        registerPerson(w, tel, {});
        SetStatementHook({});
        serviceAs(Mode::Answer, nullptr);
        EXPECT_EQ(MainRecords(tel), std::make_pair(0, 0));
        EXPECT_EQ(customerMark(), 0);
        EXPECT_EQ(owed(), 1);

        journal::SettleMemberNotes();
        EXPECT_EQ(MainRecords(tel), std::make_pair(1, c.given));
        EXPECT_EQ(customerMark(), c.mark);
        EXPECT_EQ(owed(), 0);

        QStringList statements;
        SetStatementHook([&](const QString& sql) { statements << sql; });
        journal::SettleMemberNotes();
        SetStatementHook({});
        EXPECT_TRUE(statements.filter(QStringLiteral("MemberReg")).isEmpty()) << statements.join(u'\n').toStdString();
        EXPECT_TRUE(statements.filter(QStringLiteral("CstCode")).isEmpty());

        PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopHalbu=1 WHERE CopGbn=22 AND CopKey=?"), {tel});
        journal::SettleMemberNotes();
        EXPECT_EQ(MainRecords(tel), std::make_pair(1, c.given));
        EXPECT_EQ(customerMark(), c.mark);
        EXPECT_EQ(owed(), 0);
    }
}

// The registration of a current customer under the one sweep: noted on the terminal, sent, recorded
// on main with the customer's mark; killed at each statement from the note to the mark's last step.
// After each fault and the next try (the next start, then the cashier pressing again and answering
// no when asked) the service has given the person once (asked again only after a refusal), every
// request it received has its note given, refused or told unanswered, main records once each that
// was given or told, the customer is marked exactly when the service gave it or the cashier was
// told, and no note is left owed.
TEST_P(MemberWindow, RegistrationTwoDatabaseSweep)
{
    // The service on a thread of its own: a killed child reaches it while this process waits.
    const QTemporaryDir record;
    OneMoaOnItsThread service(record.filePath(QStringLiteral("requests.txt")));
    ASSERT_TRUE(service.begin());
    SaveSetting(QString::fromUtf16(kOneMoaHostKey), service.hostPort());
    // The terminal's own database apart from main: the note there, the customer's mark on main.
    const QTemporaryDir local;
    ConnParts parts;
    parts.driver = QStringLiteral("SQLite");
    parts.database = local.filePath(QStringLiteral("local.sqlite"));
    Connection terminal;
    terminal.open(MakeConnText(parts), ShareMode::Separate);
    CreateCatalogueTable(terminal, QStringLiteral("CardOpen"), QStringLiteral("CardOpen"));
    PosConn = terminal;
    const QString posDb = PosSettings.gsSetPosDB;
    PosSettings.gsSetPosDB = MakeConnText(parts);
    customer();
    CstOneMoaFrm& w = openWindow();
    const auto registrations = [&] { return service.received("proc_person_reg_order"); };
    const auto notes = [&](const char* states) {
        return PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=22 AND CopState IN (") + QLatin1String(states) + u')')
            .getInt(0);
    };
    // On main's link as the sweep gives it back (a real lost answer ends the fixture's own).
    const auto mark = [] { return MainConn.query(QStringLiteral("SELECT CcdSss2 FROM CstCode WHERE CcdKey=41")).getInt(0); };
    const auto press = [&] {
        services.msg.answers = {platform::vbNo};
        TypeRegistration(w);
        w.PsnInputCmd_Click();
    };
    std::string networkFault;
    twodb::Path p;
    p.arrange = [&] {
        networkFault.clear();
        PosConn.execute(QStringLiteral("DELETE FROM CardOpen"));
        MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdSss2=0 WHERE CcdKey=41"));
        MainConn.execute(QStringLiteral("DELETE FROM MemberReg"));
        service.forget();
        services.msg.boxes.clear();
    };
    p.act = press;
    p.nextTry = [&](bool) {
        if (journal::SettleMemberNotes() > 0)
            journal::TellUnknownMemberRequests();
        press();
    };
    int runs = 0, marked = 0, toldUnmarked = 0, toldMarked = 0, refused = 0, given = 0;
    p.check = [&](const std::string&) {
        ++runs;
        // The service refused only the request its fault refused; it gave the person once.
        const int refusedThere = networkFault == "refused" ? 1 : 0;
        EXPECT_EQ(registrations() - refusedThere, 1) << "the person registered at the service";
        EXPECT_EQ(registrations(), 1 + notes("24"));
        // Each request that reached the service: given, refused, or told to the cashier.
        EXPECT_EQ(registrations(), notes("23, 24, 26"));
        // Marked exactly when the service gave it, or the cashier told he may check it there.
        EXPECT_EQ(mark(), notes("23") > 0 ? 1 : mark());
        EXPECT_TRUE(mark() == 1 || notes("26") > 0) << "given at the service, the customer unmarked and nothing told";
        EXPECT_EQ(notes("21, 22, 25"), 0);
        EXPECT_EQ(PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=22 AND CopState=23 AND CopHalbu<>0")).getInt(0), 0)
            << "a given registration's mark left owed";
        // Main records each request that may have registered the person, once: given or told (one
        // given whose note's move was lost is told, and main knows it given).
        const auto [records, givenThere] = MainRecords(QStringLiteral("010-2345-6789"));
        EXPECT_EQ(records, notes("23, 26"));
        EXPECT_GE(givenThere, notes("23"));
        EXPECT_EQ(PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=22 AND CopState=26 AND CopHalbu<>0")).getInt(0), 0)
            << "an unanswered registration's record left owed";
        given += registrations() - refusedThere;
        marked += mark();
        toldUnmarked += mark() == 0 ? 1 : 0;
        toldMarked += mark() == 1 && notes("26") > 0 ? 1 : 0;
        refused += notes("24");
    };
    p.killChild = QStringLiteral("MemberKillChild.Registration");
    p.killPrefix = QStringLiteral("ZEVPOS_MEMBERKILL");
    p.killVars = {{QStringLiteral("ZEVPOS_MEMBERKILL_ONEMOA"), service.hostPort()}};
    // Killed also while the request is out: the note moved before it goes and as its answer comes.
    p.killThrough = QStringLiteral("UPDATE CardOpen SET CopHalbu");
    // One request: one refusal.
    p.network = OneMoaNetworkFaults(service, 1);
    for (twodb::Path::NetworkFault& f : p.network)
        f.set = [&networkFault, name = f.name, set = f.set] {
            networkFault = name;
            set();
        };
    p.networkBack = [&] { OneMoaNetworkBack(service); };
    // The identity faults: the terminal's file restored from the copy taken before the
    // registration, or a new file with the terminal's number pressing again. The notes went with
    // the old file; main's mark tells the registration, so the person is asked for at the service
    // once, the customer marked, nothing left owed.
    p.identity.writer = "member registration";
    p.identity.again = press;
    p.identity.check = [&](const std::string&, int) {
        EXPECT_EQ(registrations(), 1) << "the person registered at the service";
        EXPECT_EQ(mark(), 1);
        EXPECT_EQ(MainRecords(QStringLiteral("010-2345-6789")), std::make_pair(1, 1));
        EXPECT_EQ(notes("21, 22, 24, 25"), 0);
        EXPECT_EQ(PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=22 AND CopHalbu<>0")).getInt(0), 0);
    };
    twodb::Sweep("membership registration", p);
    // Each registration the service gave has its customer marked or, unmarked, told to the cashier.
    std::printf("SWEEP membership registration: network over %d runs: registrations given %d: customers marked %d, "
                "unmarked and told unanswered %d (told of a marked one too %d); refusals %d\n",
                runs, given, marked, toldUnmarked, toldMarked, refused);
    std::fflush(stdout);
    PosSettings.gsSetPosDB = posDb;
    PosConn = MainConn;
}

TEST_P(MemberWindow, TheRecommenderPhoneIsOfferedAtTheNextOpening)
{
    CstOneMoaFrm& w = openWindow();
    w.bOrderTelTxt->clear();
    type(w.bOrderTelTxt, QStringLiteral("010-7777-8888"));
    w.bPersonJusoTxt->setFocus();   // leaving the box keeps it
    ASSERT_TRUE(WaitFor([&] { return w.bPersonJusoTxt->hasFocus(); }));
    EXPECT_EQ(openWindow().bOrderTelTxt->text(), QStringLiteral("010-7777-8888"));

    CstOneMoaFrm& again = openWindow();
    again.bOrderTelTxt->setFocus();
    ASSERT_TRUE(WaitFor([&] { return again.bOrderTelTxt->hasFocus(); }));
    again.bOrderTelTxt->clear();
    again.bPersonJusoTxt->setFocus();
    ASSERT_TRUE(WaitFor([&] { return again.bPersonJusoTxt->hasFocus(); }));
    EXPECT_EQ(openWindow().bOrderTelTxt->text(), QStringLiteral("010-9999-0000"));
}

ZEVPOS_DB_TEST(MemberWindow);

} // namespace
