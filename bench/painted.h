#pragma once
// What the cashier waits for ends when the window shows it: a benchmark's work runs, then the
// event loop until the part of the window that shows the result has been painted. A window that
// is never painted is a failure, not a figure.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <utility>

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* part) : part_(part) { part_->installEventFilter(this); }
    ~PaintWatch() override { part_->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Runs work, then the event loop until the part has been painted since with shown() true
    // (the rows there; at most boundMs): false when it was not.
    bool runUntilPainted(const std::function<void()>& work, std::function<bool()> shown = {}, int boundMs = 20000)
    {
        painted_ = false;
        shown_ = std::move(shown);
        work();
        QElapsedTimer t;
        t.start();
        while (!painted_ && t.elapsed() < boundMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return painted_;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && (!shown_ || shown_()))
            painted_ = true;
        return false;
    }

private:
    QWidget* part_;
    bool painted_ = false;
    std::function<bool()> shown_;
};
