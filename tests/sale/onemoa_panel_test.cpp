// The member of the membership service on the sales screen, against the service's stand-in: the
// masked code and the long-number colours, the last reply row, an empty or failed reply, the
// customer panel's lookup and the member-number box.
#include "screen_fixture.h"

#include "core/settings_store.h"
#include "customer/onemoa_client.h"
#include "onemoa_sim.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "sale/customer_panel.h"
#include "sale/onemoa_panel.h"
#include "slips/goods_customer_records.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using van::sim::OneMoaSimMode;

// Asks a simulator of the membership service for members and compares what the sales screen shows.
// The fixture starts the simulator and saves its address and a timeout in the settings;
// ReadCstOneMoa puts the reply into the global OneMoaMember, and ShowOneMoaPanel paints the labels
// from it, so a lookup has to come before the painting. The number asked for is stored even when
// the lookup fails, while the member shown changes only with a usable reply.
TEST(OneMoaPanelText, MaskedCode)
{
    // The mask keeps at most nine characters and adds four asterisks: thirteen digits are cut to
    // nine, four stay whole. An empty code gets no asterisks, so a screen without a member stays
    // blank.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"1234", "1234****"}, {"123456789", "123456789****"}, {"1234567890123", "123456789****"}};
    for (const auto& [code, shown] : cases)
        EXPECT_EQ(OneMoaMaskedCode(QString::fromLatin1(code)), QString::fromLatin1(shown)) << code;
}

// A screen test with three members on the simulator, stored under a phone number, a sixteen-digit
// number with dashes and a twelve-digit number.
class OneMoaPanel : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped())
            return;
        // The simulator has to be listening before its address is saved in the next step.
        ASSERT_TRUE(sim.listen());
        SaveSetting(QString::fromUtf16(kOneMoaHostKey), sim.hostPort());
        // Three seconds: the simulator's answer comes within them on a machine busy with other tests.
        SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("3"));
        // The store's client code; the lookup test finds it again as clientcode in the request.
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("OneMoaClientCode")}, {"RegChar", QStringLiteral("C01")}});
        // The second field is the code the screen masks: 2101234567890 is shown as 210123456****.
        // The first is the number a lookup asks for.
        sim.addMember({QStringLiteral("010-2345-6789"), QStringLiteral("2101234567890"), QStringLiteral("이서연"), 13200});
        sim.addMember({QStringLiteral("2101-2345-6789-0123"), QStringLiteral("2109876543210"), QStringLiteral("박도윤"), 0});
        sim.addMember({QStringLiteral("210123456789"), QStringLiteral("77"), QStringLiteral("열두자리"), 5});
    }
    QStringList labels() const
    {
        return {w->OneMoaNoLbl->text(), w->OneMoaNameLbl->text(), w->OneMoaPointLbl->text()};
    }
    // The colour of the number label is the mark of a long number, so the tests read it along with
    // the texts.
    uint32_t color() const { return platform::ForeColor(w->OneMoaNoLbl); }

    van::sim::OneMoaSimServer sim;
};

// The lookups follow one another without clearing in between, so each reply has to replace the
// texts and the colour of the one before.
TEST_P(OneMoaPanel, LookupsShowTheMemberAsTheServiceAnswers)
{
    frmMain& s = open();
    EXPECT_TRUE(s.OneMoaCmd->isVisibleTo(&s));
    EXPECT_TRUE(s.OneMoaPointLbl->isVisibleTo(&s));
    EXPECT_EQ(labels(), (QStringList{QString(), QString(), QString()}));

    struct Case { const char* number; QStringList shown; uint32_t color; };
    // The sixteen-digit number turns the label to 0x00FF0000; the phone number and the
    // twelve-digit number leave it black, although the latter also begins with 2101.
    const Case cases[] = {
        {"010-2345-6789", {QStringLiteral("210123456****"), QStringLiteral("이서연"), QStringLiteral("13,200")}, platform::kWinBlack},
        {"2101-2345-6789-0123", {QStringLiteral("210987654****"), QStringLiteral("박도윤"), QStringLiteral("0")}, 0x00FF0000},
        {"210123456789", {QStringLiteral("77****"), QStringLiteral("열두자리"), QStringLiteral("5")}, platform::kWinBlack},
    };
    for (const Case& c : cases) {
        ReadCstOneMoa(QString::fromLatin1(c.number));
        ShowOneMoaPanel(s);
        EXPECT_EQ(labels(), c.shown) << c.number;
        EXPECT_EQ(color(), c.color) << c.number;
        // The number is kept as it was asked, dashes included, and not replaced by the code in the
        // reply.
        EXPECT_EQ(OneMoaMember.OneMoaPersonNum, QString::fromLatin1(c.number));
    }
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_personfind"), QStringLiteral("clientcode")).last(), QStringLiteral("C01"));
    // This is the request for the twelve-digit number, the last in the table; it travels in
    // person_num while clienttel stays empty.
    EXPECT_TRUE(sim.targets.last().contains(QStringLiteral("&person_num=210123456789&clienttel=&clientcode=C01")));

    // An unknown number: the service's row without a member empties the member.
    ReadCstOneMoa(QStringLiteral("010-0000-0000"));
    ShowOneMoaPanel(s);
    EXPECT_EQ(labels(), (QStringList{QString(), QString(), QString()}));

    s.ClearOneMoa();
    EXPECT_EQ(labels(), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(OneMoaMember.OneMoaLongNum, 0);
}

// After a failed lookup OneMoaMember mixes two numbers: OneMoaPersonNum is the one just asked for,
// while the labels and the long-number mark still belong to the member found before.
TEST_P(OneMoaPanel, AFailedLookupKeepsTheMember)
{
    frmMain& s = open();
    ReadCstOneMoa(QStringLiteral("2101-2345-6789-0123"));
    ShowOneMoaPanel(s);
    const QStringList before = labels();
    // The member is not looked up again between the modes, so it has to survive the three failures
    // in a row.
    for (const OneMoaSimMode mode : {OneMoaSimMode::Never, OneMoaSimMode::Garbled, OneMoaSimMode::Refuse}) {
        sim.setMode(mode);
        ReadCstOneMoa(QStringLiteral("010-2345-6789"));
        ShowOneMoaPanel(s);
        EXPECT_EQ(labels(), before);
        EXPECT_EQ(color(), 0x00FF0000u);   // the long number's mark stays with the member
        EXPECT_EQ(OneMoaMember.OneMoaPersonNum, QStringLiteral("010-2345-6789"));
        EXPECT_EQ(OneMoaMember.OneMoaLongNum, 1);
    }
}

TEST_P(OneMoaPanel, AChosenCustomerIsLookedUpAndTheNumberBoxAsksToo)
{
    frmMain& s = open();
    // A reference to the global record: the assignments below fill the current customer in place,
    // which ShowCstPanel then reads.
    CstCodeRow& c = CurrentCstRec;
    c.CcdKey = Currency::fromInt(1);
    c.CcdNo = Currency::fromInt(1001);
    c.CcdName = QStringLiteral("이서연");
    c.CcdBarcode = QStringLiteral("2900000010017");
    c.CcdHp = QStringLiteral("010-2345-6789");
    // Showing the customer also asks the service, with the mobile number in CcdHp; the member that
    // appears is the one stored under that number.
    ShowCstPanel(s);
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("210123456****"), QStringLiteral("이서연"), QStringLiteral("13,200")}));

    s.fraOneMoa->show();
    s.txtOneMoa->setFocus();
    ASSERT_TRUE(WaitFor([&] { return s.txtOneMoa->hasFocus(); }));
    QTest::keyClick(s.txtOneMoa, Qt::Key_Return);   // empty: the box stays
    EXPECT_TRUE(s.fraOneMoa->isVisible());
    // Typed without dashes, yet it finds the member stored as 2101-2345-6789-0123.
    QTest::keyClicks(s.txtOneMoa, QStringLiteral("2101234567890123"));
    QTest::keyClick(s.txtOneMoa, Qt::Key_Return);
    EXPECT_FALSE(s.fraOneMoa->isVisible());
    EXPECT_EQ(labels()[0], QStringLiteral("210987654****"));
    EXPECT_EQ(color(), 0x00FF0000u);
    ASSERT_TRUE(WaitFor([&] { return s.vaSpread1->hasFocus(); }));

    // Esc leaves the member as it was.
    s.fraOneMoa->show();
    s.txtOneMoa->setFocus();
    ASSERT_TRUE(WaitFor([&] { return s.txtOneMoa->hasFocus(); }));
    // This number would bring up the first member, so the unchanged label below shows that Esc
    // dropped it without a lookup.
    QTest::keyClicks(s.txtOneMoa, QStringLiteral("010-2345-6789"));
    QTest::keyClick(s.txtOneMoa, Qt::Key_Escape);
    EXPECT_FALSE(s.fraOneMoa->isVisible());
    EXPECT_EQ(labels()[0], QStringLiteral("210987654****"));
}

ZEVPOS_DB_TEST(OneMoaPanel);

} // namespace
