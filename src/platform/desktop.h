#pragma once
// The desktop's part of the platform services: message and input boxes as Qt dialogs with the
// buttons, icon and default button the box style asks for, and modal windows.
class QDialog;

namespace platform {

// Installs the dialogs as the message service and lets the event gate see Qt's modal windows.
// The program calls it at start; so does the test main.
void InstallDesktop();

// Shows the dialog modally inside a ModalScope; returns its result.
int ShowModal(QDialog& dialog);

} // namespace platform
