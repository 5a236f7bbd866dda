#pragma once
// The windows of other subsystems that the sales screen opens modally, by their window names
// ("frmTerminate", "frmPanSerch", ...). Each subsystem registers its window at start-up; a name
// nobody registered (a test program registers only what it opens) records the call, resets every
// result record the window stands for (as a window closed without a result), and tells the cashier
// the window is not there. A caller writes, stamps and clears nothing on that answer.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

using ModalOpener = std::function<void(QWidget* parent)>;

// Installs the opener of a window (replacing the placeholder or an earlier opener); an empty
// opener puts the placeholder back.
void RegisterModalWindow(const QString& name, ModalOpener opener);
// Opens the named window modally and returns when it is closed: true. An unknown name is a
// placeholder: false, after the "not built" message.
bool ShowModalWindow(const QString& name, QWidget* parent);
// True while the named window has no opener: a caller that would change the sale before opening
// it asks first.
bool IsPlaceholderWindow(const QString& name);
// The "not built" message under a caption, for a window or a routine that does not exist yet;
// the caller then changes nothing.
void ShowNotBuilt(const QString& caption);

// Every ShowModalWindow call so far, by name, and the names that are still placeholders.
const QStringList& ModalWindowCalls();
void ClearModalWindowCalls();
QStringList PlaceholderWindows();
// The names that have an opener now, sorted.
QStringList RegisteredWindows();
