#pragma once
// The longest run of statements (and of time) between two paints of a window while its work
// runs: a window that paints every few thousand rows keeps the cashier's screen alive whatever the
// size of the store. Statements are counted, not time, so the check holds on any machine; the
// time is recorded beside it.
#include "db/connection.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <algorithm>

struct PaintGaps {
    int paints = 0;
    int since = 0;
    int longest = 0;
    qint64 longestMs = 0;
    QElapsedTimer clock;
    void start()
    {
        *this = {};
        clock.start();
        SetStatementHook([this](const QString&) { ++since; });
    }
    void painted()
    {
        ++paints;
        longest = std::max(longest, since);
        longestMs = std::max(longestMs, clock.restart());
        since = 0;
    }
    void stop()
    {
        SetStatementHook({});
        longest = std::max(longest, since);
        longestMs = std::max(longestMs, clock.elapsed());
    }
};

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(PaintGaps& gaps) : gaps_(gaps) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            gaps_.painted();
        return false;
    }

private:
    PaintGaps& gaps_;
};

