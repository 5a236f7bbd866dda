#pragma once
// Enter and Esc that reach a dialog itself were the window's own keys already (its key preview
// or its boxes handled them): taken here, so that no default button is pressed and the dialog
// does not reject on its own. False for other keys, which the dialog handles as usual.
class QKeyEvent;

namespace platform {

bool TakeDialogEnterEsc(QKeyEvent* e);

} // namespace platform
