#include "devices/sound.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "slips/card_result.h"
#include "ui/window_routines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include "support/wait_for.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(WindowRoutines, EnableAndDisableControlsSkipTagOneAndOtherKinds)
{
    QWidget form;
    auto* frame = new QFrame(&form);
    auto* text = new QLineEdit(frame);
    auto* button = new QPushButton(&form);
    auto* option = new QRadioButton(&form);
    auto* grid = new platform::SpreadGrid(&form);
    auto* tagged = new QLineEdit(&form);
    tagged->setProperty("Tag", QStringLiteral("1"));
    auto* taggedButton = new QPushButton(&form);
    taggedButton->setProperty("Tag", QStringLiteral("1"));
    taggedButton->setEnabled(false);
    auto* label = new QLabel(&form);
    auto* check = new QCheckBox(&form);
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    auto* date = new QDateEdit(&form);

    DisableControls(&form);
    EXPECT_FALSE(text->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(option->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_TRUE(tagged->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(combo->lineEdit()->isEnabled()) << "the line box inside a combo box is not the window's";
    EXPECT_TRUE(date->isEnabled());

    EnableControls(&form);
    EXPECT_TRUE(text->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(option->isEnabled());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_FALSE(taggedButton->isEnabled()) << "Tag \"1\" keeps its state both ways";
}

TEST(WindowRoutines, SetButtonColorLooks)
{
    QPushButton button;
    QLabel label;
    struct Case { int16_t state; uint32_t back; uint32_t fore; };
    const Case cases[] = {{1, 14535134, 16777215}, {0, 14016463, 0}, {2, 14016463, 0}, {-1, 14016463, 0}};
    for (const Case& c : cases) {
        label.setProperty("ForeColor", QVariant());
        SetButtonColor(&button, c.state);
        SetButtonColor(&label, c.state);
        EXPECT_EQ(platform::BackColor(&button), c.back) << c.state;
        EXPECT_FALSE(button.property("ForeColor").isValid()) << "a push button gets the back colour only";
        EXPECT_EQ(platform::BackColor(&label), c.back) << c.state;
        EXPECT_EQ(platform::ForeColor(&label), c.fore) << c.state;
        EXPECT_EQ(label.palette().color(QPalette::Window), platform::WinColor(c.back));
    }
    EXPECT_EQ(platform::WinColor(14535134), QColor(222, 201, 221));
    EXPECT_EQ(platform::WinColor(14016463), QColor(207, 223, 213));
}

TEST(WindowRoutines, FitMainFormDecisions)
{
    struct Case { int w, h; bool max; };
    const Case cases[] = {{1280, 1024, false}, {1366, 768, false}, {1024, 768, true}, {800, 600, true}, {1024, 600, true}};
    for (const Case& c : cases) {
        const MainFormFit f = FitMainFormDecision(QSize(c.w, c.h));
        EXPECT_EQ(f.maximised, c.max) << c.w << "x" << c.h;
        if (!c.max) {
            EXPECT_EQ(f.widthTwips, 15480);
            EXPECT_EQ(f.heightTwips, 11200);
        }
    }
    // A flag other than 0 does nothing.
    QWidget main;
    main.resize(300, 200);
    SetMainForm(&main);
    FitMainForm(1);
    EXPECT_EQ(main.size(), QSize(300, 200));
    FitMainForm(0);
    EXPECT_NE(main.size(), QSize(300, 200));
    SetMainForm(nullptr);
}

TEST(WindowRoutines, CloseWindowsByTitleAndPlayWave)
{
    QWidget a, b;
    a.setWindowTitle(QStringLiteral("TeamViewer Panel"));
    b.setWindowTitle(QStringLiteral("POS 판매"));
    a.show();
    b.show();
    EXPECT_EQ(CloseWindowProc(&b, 0), 1);
    CloseWindowsByTitle(QStringLiteral("teamviewer"));   // case-sensitive: no match
    CloseWindowsByTitle(QString());                      // an empty text matches nothing
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(b.isVisible());
    CloseWindowsByTitle(QStringLiteral("TeamViewer"));
    ASSERT_TRUE(WaitFor([&] { return !a.isVisible(); }));
    EXPECT_TRUE(b.isVisible());

    platform::RecordedSound sound;
    platform::setSoundService(&sound);
    PlayWave(QStringLiteral("eMedal.wav"));
    platform::setSoundService(nullptr);
    EXPECT_EQ(sound.played, QStringList{QStringLiteral("eMedal.wav")});
}

TEST(CardResult, ClearCardResultBlanksTheRecordOnly)
{
    CardApprovalResult.IssuerName = QStringLiteral("국민");
    CardApprovalResult.AcquirerCode = QStringLiteral("0100");
    CardApprovalResult.AcquirerName = QStringLiteral("KB");
    CardApprovalResult.CardNo = QStringLiteral("9410123412341234");
    CardApprovalResult.CardExpiry = QStringLiteral("2512");
    CardApprovalResult.ApprovedAmount = Currency::fromInt(15000);
    CardApprovalResult.Instalments = 3;
    CardApprovalResult.ApprovalNo = QStringLiteral("12345678");
    CardApprovalResult.ApprovalDate = QStringLiteral("210715");
    CardApprovalResult.MerchantNo = QStringLiteral("99887766");
    SlipMessage1 = QStringLiteral("line 1");
    SlipMessage2 = QStringLiteral("line 2");
    CardApproved = 1;

    ClearCardResult();

    const CardApprovalResultRec empty;
    EXPECT_EQ(CardApprovalResult.IssuerName, empty.IssuerName);
    EXPECT_TRUE(CardApprovalResult.AcquirerCode.isEmpty());
    EXPECT_TRUE(CardApprovalResult.AcquirerName.isEmpty());
    EXPECT_TRUE(CardApprovalResult.CardNo.isEmpty());
    EXPECT_TRUE(CardApprovalResult.CardExpiry.isEmpty());
    EXPECT_TRUE(CardApprovalResult.ApprovedAmount.isZero());
    EXPECT_EQ(CardApprovalResult.Instalments, 0);
    EXPECT_TRUE(CardApprovalResult.ApprovalNo.isEmpty());
    EXPECT_TRUE(CardApprovalResult.ApprovalDate.isEmpty());
    EXPECT_TRUE(CardApprovalResult.MerchantNo.isEmpty());
    EXPECT_EQ(SlipMessage1, u"line 1");
    EXPECT_EQ(SlipMessage2, u"line 2");
    EXPECT_EQ(CardApproved, 1);
    SlipMessage1.clear();
    SlipMessage2.clear();
    CardApproved = 0;
}
