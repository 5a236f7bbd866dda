#pragma once
// A long wait's line on a label: what the wait does with its counts, as the wait reports them
// ("GdsCode 12000/50000"). When they have not moved for a second (one statement filling an index,
// a log copied into its file), the seconds since they last did stand beside them, so that the
// line moves at least once a second however long a step takes ("GdsCode 50000/50000 (12초)").
#include "platform/event_gate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;

namespace platform {

class WaitLine : public QObject {
public:
    explicit WaitLine(QLabel* label, QObject* parent = nullptr);
    // The label shows text now; the seconds count again from here (from its first showing when
    // the same text comes again).
    void show(const QString& text);

private:
    void tick();
    QPointer<QLabel> label_;
    QString text_;
    QElapsedTimer since_;
    qint64 shown_ = 0;   // the seconds on the label
    PosTimer timer_;
};

} // namespace platform
