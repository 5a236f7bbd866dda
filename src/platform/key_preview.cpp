/*
 * Filters the application's events and offers key presses bound for one window's focused control
 * to KeyDown and KeyPress handlers first. What the handlers leave in the referenced values decides
 * whether the original event goes on, is swallowed, or is replaced by a new one carrying another
 * character.
 */
#include "platform/key_preview.h"

#include "platform/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

KeyPreview::KeyPreview(QWidget* window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || resending_ || !window_)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // One key event reaches the focus widget once; only keys of this window count.
    if (!w || w != QApplication::focusWidget() || w->window() != window_)
        return false;
    auto* e = static_cast<QKeyEvent*>(event);
    // A handler may destroy the focused control; the guarded pointer then turns null and the event
    // is swallowed.
    QPointer<QWidget> target(w);
    int k = WindowsKeyCode(e);
    int s = WindowsShiftState(e->modifiers());
    if (k != 0)
        emit KeyDown(k, s);
    const bool keyStopped = k == 0 && s == 0;
    const QString text = e->text();
    // Delete's 0x7f and printable text typed with Ctrl or Alt raise no KeyPress.
    const bool hasChar = !text.isEmpty() && text[0] != QChar(0x7f)
        && !((e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && text[0].isPrint());
    if (!hasChar)
        return keyStopped || !target;
    int a = text[0].unicode();
    emit KeyPress(a);
    if (!target || a == 0)
        return true;
    if (a == text[0].unicode() && !keyStopped)
        return false;
    // The control gets the character the handler left (and, for a stopped key, nothing else).
    QKeyEvent replaced(QEvent::KeyPress, a == text[0].unicode() ? e->key() : 0, e->modifiers() & ~Qt::ShiftModifier,
                       QString(QChar(a)));
    // sendEvent passes through this filter again; the flag lets the replacement through without
    // raising the signals twice.
    resending_ = true;
    QApplication::sendEvent(target, &replaced);
    resending_ = false;
    return true;
}

} // namespace platform
