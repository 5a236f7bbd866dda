// The card dialogs' message window: caption and message from MsgBoxParams, a second message
// dropped while one is up, the shown flag cleared by every kind of close, and the window pulled to
// the front by its timer.
#include "screen/screen_state.h"
#include "support/wait_for.h"
#include "ui/frm_msg_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Saves the installed shower and empties it, so ShowTopmostMsgBox opens the real frmMsgBox during
// a test. The initializer copies the shower before the body clears it, and the destructor puts it
// back for the tests that follow.
class TopmostBox : public ::testing::Test {
protected:
    TopmostBox() : scripted_(InstalledTopmostBoxShower()) { SetTopmostBoxShower({}); }
    ~TopmostBox() override { SetTopmostBoxShower(scripted_); }

private:
    TopmostBoxShower scripted_;
};

TEST_F(TopmostBox, ShowsTheMessageAndDropsASecondOne)
{
    QString title, text;
    bool secondReturned = false;
    QTimer t;
    // ShowTopmostMsgBox returns only after its window closes, so the checks on the open window run
    // from this timer inside the modal loop. Ticks that come before the window is up return early
    // and try again 5 ms later.
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* w = qobject_cast<frmMsgBox*>(QApplication::activeModalWidget());
        if (!w)
            return;
        t.stop();
        title = w->windowTitle();
        text = w->MeMsgLbl->text();
        EXPECT_EQ(MsgBoxOpen, 1);
        EXPECT_EQ(w->Timer1->interval(), 1000);
        EXPECT_TRUE(w->Timer1->isActive());
        // With MsgBoxOpen at 1 this call has to return at once and leave the label alone;
        // secondReturned shows that it did not block.
        ShowTopmostMsgBox(QStringLiteral("B"), QStringLiteral("second"));
        secondReturned = true;
        EXPECT_EQ(w->MeMsgLbl->text(), text);
        w->MeCloseCmd->click();
    });
    t.start(5);
    ShowTopmostMsgBox(QStringLiteral("카드재승인요청"), QStringLiteral("* 승인을 다시 하세요 !\r\n한도초과"));
    EXPECT_EQ(title, QStringLiteral("카드재승인요청"));
    EXPECT_EQ(text, QStringLiteral("* 승인을 다시 하세요 !\r\n한도초과"));
    EXPECT_TRUE(secondReturned);
    EXPECT_EQ(MsgBoxOpen, 0);
    // Still the first caption: the dropped call must not write "B" into MsgBoxParams.
    EXPECT_EQ(MsgBoxParams.Caption, QStringLiteral("카드재승인요청"));
}

TEST_F(TopmostBox, EveryCloseClearsTheFlag)
{
    struct Case {
        const char* name;
        void (*close)(frmMsgBox&);
    };
    const Case cases[] = {
        {"close button", [](frmMsgBox& w) { w.MeCloseCmd->click(); }},
        {"Esc", [](frmMsgBox& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"Enter", [](frmMsgBox& w) { QTest::keyClick(w.MeCloseCmd, Qt::Key_Return); }},
        {"title bar", [](frmMsgBox& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        MsgBoxParams.Caption = QStringLiteral("T");
        frmMsgBox w;
        // Shown directly, without ShowTopmostMsgBox, so the flag's 1 and 0 come from the window
        // itself.
        w.show();
        EXPECT_EQ(MsgBoxOpen, 1) << c.name;
        c.close(w);
        EXPECT_EQ(MsgBoxOpen, 0) << c.name;
        EXPECT_FALSE(w.Timer1->isActive()) << c.name;
        EXPECT_FALSE(w.isVisible()) << c.name;
    }
}

TEST_F(TopmostBox, TheTickBringsItToTheFront)
{
    QWidget other;
    other.show();
    frmMsgBox w;
    w.show();
    QApplication::setActiveWindow(&other);
    other.activateWindow();
    // The other window must really be active first, or the last wait could pass without the tick
    // doing anything.
    ASSERT_TRUE(WaitFor([&] { return other.isActiveWindow(); }));
    w.Timer1_Timer();
    EXPECT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    w.close();
}

} // namespace
