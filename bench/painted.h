#pragma once
// What the cashier waits for ends when the window shows it: a benchmark's work runs, then the
// event loop until the part of the window that shows the result has been painted. A window that
// is never painted is a failure, not a figure.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <algorithm>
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

// The paints of a window and of its parts, from start() on, and the longest time between two.
// It asks for none: how soon a window repaints what the window system uncovers is taken from the
// screen (zevpos_wait_watch), not from requests of the benchmark's own.
class WindowPaintGaps : public QObject {
public:
    explicit WindowPaintGaps(QWidget* window) : window_(window) {}
    WindowPaintGaps(const WindowPaintGaps&) = delete;
    WindowPaintGaps& operator=(const WindowPaintGaps&) = delete;

    void start()
    {
        watch(window_);
        for (QWidget* w : window_->findChildren<QWidget*>())
            watch(w);
        clock_.start();
        last_ = longest_ = 0;
        paints_ = 0;
        running_ = true;
    }
    void stop()
    {
        if (!running_)
            return;
        note();
        running_ = false;
    }
    qint64 longestMs() const { return longest_; }
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (running_ && e->type() == QEvent::Paint) {
            ++paints_;
            note();
        }
        return false;
    }

private:
    void watch(QWidget* w)
    {
        if (w && !watched_.contains(w)) {
            w->installEventFilter(this);
            watched_.insert(w);
        }
    }
    void note()
    {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QPointer<QWidget> window_;
    QSet<QWidget*> watched_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int paints_ = 0;
    bool running_ = false;
};

// The event loop's longest still time beside some work: a timer of 1 ms, its longest interval,
// and the intervals past a bound counted.
class LoopGaps : public QObject {
public:
    explicit LoopGaps(qint64 boundMs) : bound_(boundMs)
    {
        beat_.setTimerType(Qt::PreciseTimer);
        connect(&beat_, &QTimer::timeout, this, [this] { note(); });
    }
    void start()
    {
        clock_.start();
        last_ = longest_ = 0;
        over_ = 0;
        beat_.start(1);
    }
    void stop()
    {
        note();
        beat_.stop();
    }
    qint64 longestMs() const { return longest_; }
    int over() const { return over_; }

private:
    void note()
    {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        over_ += now - last_ > bound_;
        last_ = now;
    }

    qint64 bound_;
    QTimer beat_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int over_ = 0;
};
