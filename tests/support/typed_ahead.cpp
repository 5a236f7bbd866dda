/*
 * Posts key and expose events through Qt's window-system interface with asynchronous delivery, so
 * both functions return before anything has handled the events.
 */
#include "support/typed_ahead.h"

#include <QWidget>
#include <QRegion>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

void TypeAhead(QWidget* w, int qtKey, const QString& text)
{
    // windowHandle() is null until the top-level widget has a native window, so show w first.
    QWindow* window = w->window()->windowHandle();
    using Qws = QWindowSystemInterface;
    Qws::handleKeyEvent<Qws::AsynchronousDelivery>(window, QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    Qws::handleKeyEvent<Qws::AsynchronousDelivery>(window, QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
}

void ExposeFromWindowSystem(QWindow* window, const QRect& area)
{
    using Qws = QWindowSystemInterface;
    Qws::handleExposeEvent<Qws::AsynchronousDelivery>(window, QRegion(area));
}
