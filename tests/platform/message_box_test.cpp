// The real message box, answered by clicking its buttons: Qt's own button texts are Korean.
#include "platform/services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(MessageBox, ButtonsSpeakKoreanAndAnswerAsClicked)
{
    // Each case gives the box's style, the text of the button to click, the button texts expected
    // and the result expected. The last case makes the second button the default yet clicks the
    // first, so a result taken from the default instead of the click would fail.
    struct Case {
        int style;
        const char* click;
        QStringList texts;
        int answer;
    } cases[] = {
        {platform::vbOKOnly, "확인", {QStringLiteral("확인")}, platform::vbOK},
        {platform::vbOKCancel, "취소", {QStringLiteral("확인"), QStringLiteral("취소")}, platform::vbCancel},
        {platform::vbOKCancel | platform::vbDefaultButton2, "확인", {QStringLiteral("확인"), QStringLiteral("취소")},
         platform::vbOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        QStringList shown;
        QString title;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the click, so no later tick can append the button texts to the list a
            // second time.
            answer.stop();
            title = box->windowTitle();
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                shown << b->text();
                if (b->text() == QString::fromUtf8(c.click))
                    target = b;
            }
            // Without a button of that text the box is still closed, so MsgBox returns and the
            // text comparison fails instead of the test hanging.
            if (target)
                target->click();
            else
                box->reject();
        });
        answer.start();
        const int result = platform::MsgBox(QStringLiteral("저장할까요?"), c.style, QStringLiteral("확인요망!!"));
        // Both lists are sorted because the order of the buttons may differ by platform style;
        // only the texts count.
        std::sort(shown.begin(), shown.end());
        QStringList want = c.texts;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(shown, want) << shown.join(u'|').toStdString();
        EXPECT_EQ(title, QStringLiteral("확인요망!!"));
        EXPECT_EQ(result, c.answer);
    }
}

// Qt takes a plain function as its message handler, which can capture nothing, so the lines are
// kept in a global and cleared by the test.
QStringList g_boxLogLines;
void KeepBoxLogLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtInfoMsg)
        g_boxLogLines << text;
}

// What the cashier is told is in the program's log too, one line a box however many lines it
// had: support reads it, and the end-to-end runs follow the program by it.
TEST(MessageBox, TextGoesToTheLogOnOneLine)
{
    g_boxLogLines.clear();
    // The earlier handler is put back before the check, so later messages go where they went
    // before.
    const QtMessageHandler before = qInstallMessageHandler(KeepBoxLogLine);
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answer.stop();
            box->accept();
        }
    });
    answer.start();
    platform::MsgBox(QStringLiteral("오프라인으로\r\n전환합니다 !"), platform::vbInformation, QStringLiteral("통신오류"));
    qInstallMessageHandler(before);
    // The carriage return and the line feed each become a space, hence two spaces between the
    // words.
    EXPECT_EQ(g_boxLogLines, QStringList{QStringLiteral("message: 오프라인으로  전환합니다 !")});
}

} // namespace
