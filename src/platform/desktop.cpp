#include "platform/desktop.h"

#include "platform/event_gate.h"
#include "platform/input_box.h"
#include "platform/services.h"

#include <QApplication>
#include <QTimer>
#include <QDebug>
#include <QDialog>
#include <QMessageBox>
#include <QWindow>

namespace platform {
namespace {

class RealMessages : public MessageService {
public:
    int msgBox(const QString& text, int style, const QString& title) override
    {
        // What the cashier was told goes to the log too, on one line: support reads it after the
        // fact, and the end-to-end runs follow the program by it.
        qInfo().noquote() << "message:" << QString(text).replace(u'\n', u' ').replace(u'\r', u' ');
        QMessageBox box;
        box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
        box.setText(text);
        switch (style & 0x70) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct B { QMessageBox::StandardButton b; int result; };
        std::vector<B> buttons;
        switch (style & 0x7) {
        case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
        case vbAbortRetryIgnore:
            buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
            break;
        case vbYesNoCancel:
            buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
        case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
        default: buttons = {{QMessageBox::Ok, vbOK}}; break;
        }
        QMessageBox::StandardButtons all;
        for (auto& b : buttons)
            all |= b.b;
        box.setStandardButtons(all);
        size_t def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
        if (def < buttons.size())
            box.setDefaultButton(buttons[def].b);
        auto clicked = QMessageBox::StandardButton(ShowModal(box));
        for (auto& b : buttons)
            if (b.b == clicked)
                return b.result;
        return (style & 0x7) == vbOKOnly ? vbOK : vbCancel;
    }

    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool password) override
    {
        return ShowInputBox(prompt, title, defaultText, password);
    }
};

RealMessages g_boxes;

} // namespace

void InstallDesktop()
{
    setMessageService(&g_boxes);
    SetModalWindowProbe([] { return QApplication::activeModalWidget() != nullptr; });
    desktopBeep = [] { QApplication::beep(); };
}

ModalReturn::ModalReturn(QWidget* under)
{
    window_ = QApplication::activeWindow();
    if (!window_ && under)
        window_ = under->window();
    if (window_)
        focus_ = window_->focusWidget();
}

ModalReturn::~ModalReturn()
{
    QWidget* w = window_;
    // The window under it went too (an error closed it): a modal window still open takes the keys.
    if (!w || !w->isVisible())
        w = QApplication::activeModalWidget();
    if (!w || !w->isVisible())
        return;
    // Asked of the platform directly: Qt may still count the window active while the keyboard has
    // already fallen to the root window, and activateWindow() then does nothing.
    w->activateWindow();
    if (QWindow* handle = w->windowHandle())
        handle->requestActivate();
    QWidget* f = focus_ && focus_->window() == w && focus_->isVisible() && focus_->isEnabled() ? focus_.data()
                                                                                               : w->focusWidget();
    (f ? f : w)->setFocus(Qt::ActiveWindowFocusReason);
}

int ShowModal(QDialog& dialog)
{
    ModalReturn back(dialog.parentWidget());
    ModalScope scope;
    // With no window manager a window that opens is not given the keyboard: it takes it as soon as
    // it is up (its own choice of widget stands).
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (!dialog.isVisible())
            return;
        dialog.activateWindow();
        if (QWindow* handle = dialog.windowHandle())
            handle->requestActivate();
    });
    return dialog.exec();
}

} // namespace platform
