#pragma once
// The windows of other subsystems that the sales screen opens modally, by the names the documents
// give them ("frmTerminate", "frmPanSerch", ...). Each subsystem registers its window when it is
// built; until then a placeholder records the call, leaves the result record as a window closed
// without a result would, and tells the cashier the window is not there yet.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

using ModalOpener = std::function<void(QWidget* parent)>;

// Installs the opener of a window (replacing the placeholder or an earlier opener); an empty
// opener puts the placeholder back.
void RegisterModalWindow(const QString& name, ModalOpener opener);
// Opens the named window modally and returns when it is closed. An unknown name is a placeholder.
void ShowModalWindow(const QString& name, QWidget* parent);

// Every ShowModalWindow call so far, by name, and the names that are still placeholders.
const QStringList& ModalWindowCalls();
void ClearModalWindowCalls();
QStringList PlaceholderWindows();
