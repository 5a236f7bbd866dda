// The touch keyboard: character and jamo keys, double taps, ← and ⓒ, Enter, Exit and Esc.
#include "support/amount_box_table.h"
#include "support/scripted_services.h"
#include "support/wait_for.h"

#include "core/cp949.h"
#include "core/paths.h"
#include "screen/screen_state.h"
#include "ui/keypad_all_frm.h"
#include "ui/keypad_params.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class KeyPadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = DataDir();
        SetDataDir(dir_.path());
        QDir(dir_.path()).mkpath(QStringLiteral("Data"));
        QFile f(dir_.filePath(QStringLiteral("Data/HanGeul.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ToCp949(QStringLiteral("하,ㅎ,ㅏ\r\n한ㅎㅏㄴ\r\n")));
    }
    void TearDown() override
    {
        SetDataDir(previous_);
        KeyPadParams = {};
        ClearScreenState();
    }
    static void tap(KeyPadAllFrm& w, const QString& name)
    {
        KeyPadKey* k = w.key(name);
        ASSERT_NE(k, nullptr) << name.toStdString();
        QTest::mouseClick(k, Qt::LeftButton);
    }
    static void doubleTap(KeyPadAllFrm& w, const QString& name)
    {
        KeyPadKey* k = w.key(name);
        ASSERT_NE(k, nullptr) << name.toStdString();
        QTest::mouseClick(k, Qt::LeftButton);
        QTest::mouseDClick(k, Qt::LeftButton);
    }
    platform::ScriptedServices services;
    QTemporaryDir dir_;
    QString previous_;
};

TEST_F(KeyPadTest, KeysComposeAsTyped)
{
    HelpParams.Guard = 1;
    KeyPadParams.OK = 1;
    KeyPadAllFrm w;
    EXPECT_EQ(HelpParams.Guard, 0);
    EXPECT_EQ(KeyPadParams.OK, 0);
    EXPECT_EQ(w.table().HanTableCount(), 2);
    // A, ㅎ, ㅏ, ㄴ: A, Aㅎ, A하, A한 (jamo keys 14 ㅎ, 28 ㅏ, 11 ㄴ).
    const struct {
        const char* key;
        const char16_t* shown;
    } steps[] = {{"KeyAhLbl", u"A"}, {"KeyHanLbl14", u"Aㅎ"}, {"KeyHanLbl28", u"A하"}, {"KeyHanLbl11", u"A한"},
                 {"KeyBsLbl", u"A하"}, {"KeySpcLbl", u"A하 "}, {"KeyAndLbl", u"A하 @"}, {"KeyWonLbl", u"A하 @\\"}};
    for (const auto& s : steps) {
        tap(w, QString::fromLatin1(s.key));
        EXPECT_EQ(w.KeyGumTxt->text(), QString::fromUtf16(s.shown)) << s.key;
    }
    EXPECT_EQ(w.KeyGumTxt->cursorPosition(), int(w.KeyGumTxt->text().size()));
    // Text typed on a physical keyboard is not among the keys: the next jamo key drops it.
    w.KeyGumTxt->setText(w.KeyGumTxt->text() + QStringLiteral("zz"));
    tap(w, QStringLiteral("KeyHanLbl8"));
    EXPECT_EQ(w.KeyGumTxt->text(), QStringLiteral("A하 @\\ㄱ"));
}

TEST_F(KeyPadTest, DoubleTapsAndClearing)
{
    KeyPadAllFrm w;
    doubleTap(w, QStringLiteral("Key7Lbl"));
    EXPECT_EQ(w.KeyGumTxt->text(), QStringLiteral("77"));
    doubleTap(w, QStringLiteral("KeyHanLbl8"));   // the second tap of a jamo's double tap is lost
    EXPECT_EQ(w.RawKeys(), QStringLiteral("77ㄱ"));
    doubleTap(w, QStringLiteral("KeyBsLbl"));
    EXPECT_EQ(w.RawKeys(), QStringLiteral("7"));
    tap(w, QStringLiteral("KeyDelLbl"));
    EXPECT_TRUE(w.RawKeys().isEmpty());
    EXPECT_TRUE(w.KeyGumTxt->text().isEmpty());
    tap(w, QStringLiteral("KeyBsLbl"));   // ← on nothing
    EXPECT_TRUE(w.KeyGumTxt->text().isEmpty());
}

TEST_F(KeyPadTest, EnterGivesTheCleanedTextExitAndEscNothing)
{
    {
        KeyPadAllFrm w;
        for (const char* k : {"KeySpcLbl", "Key1Lbl", "Key2Lbl", "KeySpcLbl"})
            tap(w, QString::fromLatin1(k));
        tap(w, QStringLiteral("KeyEnterLbl"));
        EXPECT_EQ(KeyPadParams.OK, 1);
        EXPECT_EQ(KeyPadParams.Text, QStringLiteral("12"));
        EXPECT_EQ(KeyPadParams.Amount, Currency::fromInt(12));
    }
    {
        KeyPadAllFrm w;
        w.show();
        QApplication::setActiveWindow(&w);
        w.KeyGumTxt->setFocus();
        w.KeyGumTxt->setText(QStringLiteral("O'Neil \"A\""));
        QTest::keyClick(w.KeyGumTxt, Qt::Key_Down);   // Down confirms like Enter
        EXPECT_EQ(KeyPadParams.OK, 1);
        EXPECT_EQ(KeyPadParams.Text, QStringLiteral("O`Neil `A`"));
    }
    {
        KeyPadAllFrm w;
        tap(w, QStringLiteral("Key5Lbl"));
        tap(w, QStringLiteral("KeyExitLbl"));
        EXPECT_EQ(KeyPadParams.OK, 0);
        EXPECT_TRUE(KeyPadParams.Text.isEmpty());
    }
    {
        KeyPadAllFrm w;
        w.show();
        tap(w, QStringLiteral("Key5Lbl"));
        QTest::keyClick(w.KeyGumTxt, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(KeyPadParams.OK, 0);
    }
}

// The keyboard's amount is the typed text read by the one guarded reader: an amount's whole part
// (full-width digits folded, letters around it dropped), digits of another notation 0, never a
// part of them; the text goes on as typed and no message stops a search text.
TEST_F(KeyPadTest, EnterReadsTheAmountByTheGuardedReader)
{
    // A text the boxes refuse is 0 here; a decimal part and letters around the number are dropped.
    for (const AmountBoxCase& c : AmountBoxCases("", "", {{u"1,234", "", 1234}, {u"-700", "", -700}, {u"A12", "", 12},
                                                           {u"12원", "", 12}, {u"12.5", "", 12}, {u"1.2.3", nullptr}})) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        KeyPadAllFrm w;
        w.KeyGumTxt->setText(typed);
        tap(w, QStringLiteral("KeyEnterLbl"));
        EXPECT_EQ(KeyPadParams.OK, 1);
        EXPECT_EQ(KeyPadParams.Amount, Currency::fromInt(c.shown ? c.value : 0));
        EXPECT_EQ(KeyPadParams.Text, typed);
        EXPECT_TRUE(services.msg.boxes.empty());
    }
}

TEST_F(KeyPadTest, HundredTwentySixKeysFromTheTable)
{
    KeyPadAllFrm w;
    EXPECT_EQ(w.findChildren<KeyPadKey*>().size(), 126);
    for (int i = 0; i <= 32; ++i)
        EXPECT_NE(w.key(QStringLiteral("KeyHanLbl%1").arg(i)), nullptr) << i;
    for (const char* name : {"KeyALbl", "KeyZhLbl", "Key0Lbl", "KeyVirLbl", "KeyQuestLbl", "KeyGraveLbl"})
        EXPECT_NE(w.key(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("숫자 문자 입력"));
}
