// The print-or-not choice: the key table by the focused button, the window's answers, a window
// closed without a choice, and the receipt question of a paid sale through the window.
#include "payment/sale_commit.h"
#include "slips/tender_values.h"
#include "support/wait_for.h"
#include "ui/frm_print_on_off.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(PrintOnOff, KeyTable)
{
    struct Case {
        int key;
        PrintKeyStep onPrint, onNoPrint;
    };
    // Esc on the print button only moves the focus to no-print; on no-print it is the answer.
    // PageUp prints from either button, while Enter follows the focused one.
    const Case cases[] = {
        {Qt::Key_Return, PrintKeyStep::Print, PrintKeyStep::NoPrint},
        {Qt::Key_Enter, PrintKeyStep::Print, PrintKeyStep::NoPrint},
        {Qt::Key_Escape, PrintKeyStep::FocusNoPrint, PrintKeyStep::NoPrint},
        {Qt::Key_PageUp, PrintKeyStep::Print, PrintKeyStep::Print},
        {Qt::Key_Up, PrintKeyStep::FocusPrint, PrintKeyStep::FocusPrint},
        {Qt::Key_Down, PrintKeyStep::FocusNoPrint, PrintKeyStep::FocusNoPrint},
        {Qt::Key_A, PrintKeyStep::Nothing, PrintKeyStep::Nothing},
        {Qt::Key_PageDown, PrintKeyStep::Nothing, PrintKeyStep::Nothing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintOnOffKey(c.key, true), c.onPrint) << c.key;
        EXPECT_EQ(PrintOnOffKey(c.key, false), c.onNoPrint) << c.key;
    }
}

class PrintOnOffWindow : public ::testing::Test {
protected:
    // The window as its opener shows it: the answer -1 until a choice.
    void open(frmPrintOnOff& w)
    {
        // Set before showing, so that a window closed without a choice (-1) can be told from an
        // answer of no (0).
        PrintOnOffAnswer = -1;
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        // The window starts on the no-print button, and the key sequences count on that, so no key
        // is sent before the focus has arrived.
        ASSERT_TRUE(WaitFor([&] { return w.PrintOffCmd->hasFocus(); }));
    }
    // Back to 0 because AskPrintReceipt asks only at 0; a leftover 1 or -1 would keep it from
    // asking in a later test.
    void TearDown() override { PrintOnOffAnswer = 0; }
};

TEST_F(PrintOnOffWindow, AnswersByKeyAndClick)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
        int16_t answer;
    };
    // For example Up, Esc, Enter goes to print, back to no-print, then answers 0. In the last case
    // Space would normally press a focused button, but here it must leave the window open, so that
    // Up and Enter still give 1.
    const Case cases[] = {
        {"Enter at once", {Qt::Key_Return}, 0},
        {"PgUp", {Qt::Key_PageUp}, 1},
        {"Up then Enter", {Qt::Key_Up, Qt::Key_Return}, 1},
        {"Up then PgUp", {Qt::Key_Up, Qt::Key_PageUp}, 1},
        {"Up, Esc moves back, Enter", {Qt::Key_Up, Qt::Key_Escape, Qt::Key_Return}, 0},
        {"Up, two Esc", {Qt::Key_Up, Qt::Key_Escape, Qt::Key_Escape}, 0},
        {"Down stays, Enter", {Qt::Key_Down, Qt::Key_Return}, 0},
        {"other keys do nothing", {Qt::Key_A, Qt::Key_Space, Qt::Key_Up, Qt::Key_Return}, 1},
    };
    for (const Case& c : cases) {
        frmPrintOnOff w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("영수증 출력 선택"));
        open(w);
        for (int k : c.keys) {
            // Checked before each key, so no key except the last may close the window.
            ASSERT_TRUE(w.isVisible()) << c.name;
            // Looked up anew for each key, since Up, Down and Esc can move the focus to the other
            // button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
        }
        EXPECT_EQ(PrintOnOffAnswer, c.answer) << c.name;
        EXPECT_FALSE(w.isVisible()) << c.name;
    }
    frmPrintOnOff w;
    open(w);
    w.PrintOnCmd->click();
    EXPECT_EQ(PrintOnOffAnswer, 1);
}

TEST_F(PrintOnOffWindow, ClosedWithoutAChoiceLeavesMinusOne)
{
    frmPrintOnOff w;
    open(w);
    w.close();
    EXPECT_EQ(PrintOnOffAnswer, -1);
}

TEST_F(PrintOnOffWindow, TheReceiptQuestionOpensTheWindow)
{
    // Copied before the asker is emptied, so the real window opens here and the last line can
    // restore what was installed.
    const PrintChoiceAsker scripted = InstalledPrintChoiceAsker();
    SetPrintChoiceAsker({});
    QTimer answer;
    // AskPrintReceipt blocks while its window is up, so the timer answers from inside. PageUp is
    // sent to the no-print button and still gives 1.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<frmPrintOnOff*>(QApplication::activeModalWidget()))
            if (w->PrintOffCmd->hasFocus())
                QTest::keyClick(w->PrintOffCmd, Qt::Key_PageUp);
    });
    answer.start(5);
    PrintOnOffAnswer = 0;
    AskPrintReceipt();
    EXPECT_EQ(PrintOnOffAnswer, 1);
    // Asked only when the answer is 0: the tender window's marker is left alone.
    PrintOnOffAnswer = kTenderLoadedMark;
    // The timer is still running: if a window opened here, it would be answered with 1 and the
    // check below would fail.
    AskPrintReceipt();
    EXPECT_EQ(PrintOnOffAnswer, kTenderLoadedMark);
    answer.stop();
    SetPrintChoiceAsker(scripted);
}

} // namespace
