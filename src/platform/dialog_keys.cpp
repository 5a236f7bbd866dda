/*
 * Claims Return, keypad Enter and Escape by accepting the event; other keys leave it untouched.
 */
#include "platform/dialog_keys.h"

#include <QKeyEvent>

namespace platform {

bool TakeDialogEnterEsc(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        e->accept();
        return true;
    default:
        return false;
    }
}

} // namespace platform
