// The real input box: a long card company list stands whole in a scrolling area above the
// answer line; OK gives the typed text, Cancel none.
#include "platform/input_box.h"
#include "platform/services.h"
#include "van/manual_card_record.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(InputBox, LongPromptScrollsWholeAndTheAnswerComesBack)
{
    // The scroll check below needs this text to be taller than the prompt area, so a much shorter
    // list would fail it.
    const QString prompt = ManualCardPrompt(8);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        QString shownPrompt;
        QString proposed;
        bool scrolls = false;
        QTimer answer;
        answer.setInterval(10);
        // InputBox returns only after its dialog closes, so the answer has to come from a timer
        // firing meanwhile; ticks before the dialog is up do nothing.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<platform::InputBoxDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            answer.stop();
            shownPrompt = box->promptLabel()->text();
            // Reading the selection rather than the text shows that the proposed answer stands
            // selected: the typed "1=" then replaces "0000" instead of giving "00001=".
            proposed = box->answerBox()->selectedText();
            scrolls = box->promptArea()->verticalScrollBar()->maximum() > 0;
            if (!ok) {
                box->reject();
                return;
            }
            QTest::keyClicks(box->answerBox(), QStringLiteral("1="));
            QTest::keyClick(box->answerBox(), Qt::Key_Return);
        });
        answer.start();
        const std::optional<QString> typed = platform::InputBox(prompt, QStringLiteral("카드사입력"), QStringLiteral("0000"));
        EXPECT_EQ(shownPrompt, prompt);
        EXPECT_EQ(proposed, QStringLiteral("0000"));
        EXPECT_TRUE(scrolls);
        // Cancel must give nullopt, which a caller can tell from an empty answer accepted with OK.
        EXPECT_EQ(typed, ok ? std::optional<QString>(QStringLiteral("1=")) : std::nullopt);
    }
}

} // namespace
