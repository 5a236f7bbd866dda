#pragma once
// Keys typed ahead of the program: queued as the window system queues a keyboard's keys, so each
// reaches whatever control holds the focus when the event loop next takes user input (QTest's key
// events are delivered at once, to the widget named).
#include <QRect>
#include <QString>

class QWidget;

// A press and release of a Qt key on the window of w, with the text it types.
void TypeAhead(QWidget* w, int qtKey, const QString& text = QString());

class QWindow;

// What the window system sends when part of a window is uncovered (another window moved away),
// queued as it queues it; callable from any thread.
void ExposeFromWindowSystem(QWindow* window, const QRect& area);
