#pragma once
// The desktop's part of the platform services: message and input boxes as Qt dialogs with the
// buttons, icon and default button the box style asks for, and modal windows.
#include <QPointer>
#include <QWidget>

class QDialog;

namespace platform {

// Installs the dialogs as the message service and lets the event gate see Qt's modal windows.
// The program calls it at start; so does the test main.
void InstallDesktop();

// Shows the dialog modally inside a ModalScope and gives the keyboard back to the window under
// it when it closes (ModalReturn); returns its result. Every modal window and box goes through it.
int ShowModal(QDialog& dialog);

// Remembers the active window and its focus widget; when it goes, that window is activated again
// and the widget takes the focus. With no window manager (a kiosk terminal) nothing else does it:
// the keyboard falls to the root window when a modal window closes, and the keys typed next (a
// keyboard scanner's) are lost. `under` stands in when no window is active at the start.
class ModalReturn {
public:
    explicit ModalReturn(QWidget* under = nullptr);
    ~ModalReturn();
    ModalReturn(const ModalReturn&) = delete;
    ModalReturn& operator=(const ModalReturn&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

} // namespace platform
