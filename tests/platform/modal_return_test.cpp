// The window under a message box, an input box or a modal window takes the keyboard back when it
// closes, with its focus where it was: also when the platform left no window active, as a kiosk
// terminal without a window manager does (the keyboard falls to the root window).
#include "platform/desktop.h"
#include "platform/services.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(ModalReturn, TheWindowUnderABoxTakesTheKeyboardBack)
{
    QWidget under;
    auto* layout = new QVBoxLayout(&under);
    auto* first = new QLineEdit(&under);
    auto* second = new QLineEdit(&under);
    layout->addWidget(first);
    layout->addWidget(second);
    under.show();
    QApplication::setActiveWindow(&under);
    ASSERT_TRUE(WaitFor([&] { return under.isActiveWindow(); }));

    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"message box",
         [] { platform::MsgBox(QStringLiteral("영수증을 출력하시겠습니까?"), platform::vbYesNo, QStringLiteral("영수증")); }},
        {"input box", [] { platform::InputBox(QStringLiteral("비밀번호를 입력하세요")); }},
        {"modal window", [&] {
             QDialog window(&under);
             platform::ShowModal(window);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        second->setFocus();
        ASSERT_TRUE(WaitFor([&] { return second->hasFocus(); }));
        // Closed as soon as it is up, and the keyboard taken from every window of the program.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            closer.stop();
            box->reject();
            QApplication::setActiveWindow(nullptr);
        });
        closer.start();
        c.open();
        EXPECT_TRUE(WaitFor([&] { return under.isActiveWindow() && second->hasFocus(); }));
    }
}

} // namespace
