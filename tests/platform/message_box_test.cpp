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
            answer.stop();
            title = box->windowTitle();
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                shown << b->text();
                if (b->text() == QString::fromUtf8(c.click))
                    target = b;
            }
            if (target)
                target->click();
            else
                box->reject();
        });
        answer.start();
        const int result = platform::MsgBox(QStringLiteral("저장할까요?"), c.style, QStringLiteral("확인요망!!"));
        std::sort(shown.begin(), shown.end());
        QStringList want = c.texts;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(shown, want) << shown.join(u'|').toStdString();
        EXPECT_EQ(title, QStringLiteral("확인요망!!"));
        EXPECT_EQ(result, c.answer);
    }
}

} // namespace
