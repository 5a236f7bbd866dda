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
#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <memory>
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

// The longest time a window went unpainted through a wait. The paints of the window and of its
// parts are noted, while a thread beside asks the window for a paint every few ms (askMs; 0 asks
// nothing), as a window moved over it would: the ask is a posted paint request, taken whenever
// the program lets the window paint, so a gap is a time in which the window could not.
class WindowPaintGaps : public QObject {
public:
    explicit WindowPaintGaps(QWidget* window, int askMs = 20) : window_(window), askMs_(askMs) {}
    ~WindowPaintGaps() override { stop(); }
    WindowPaintGaps(const WindowPaintGaps&) = delete;
    WindowPaintGaps& operator=(const WindowPaintGaps&) = delete;

    void start()
    {
        watch(window_);
        for (QWidget* w : window_->findChildren<QWidget*>())
            watch(w);
        clock_.start();
        last_ = longest_ = longestFrom_ = 0;
        paints_ = 0;
        running_ = true;
        if (askMs_ <= 0)
            return;
        asking_ = true;
        QWidget* target = window_;
        asker_ = std::thread([this, target] {
            while (asking_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(askMs_));
                if (asking_ && !pending_->exchange(true))
                    QCoreApplication::postEvent(target, new Ask(pending_));
            }
        });
    }
    void stop()
    {
        if (!running_)
            return;
        note();
        running_ = false;
        asking_ = false;
        if (asker_.joinable())
            asker_.join();
    }
    qint64 longestMs() const { return longest_; }
    // When the longest gap began, on clockMs()'s clock.
    qint64 longestFromMs() const { return longestFrom_; }
    qint64 clockMs() const { return clock_.isValid() ? clock_.elapsed() : 0; }
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The window marked for a whole paint; the request itself then paints it.
        if (running_ && o == window_ && dynamic_cast<Ask*>(e))
            window_->update();
        if (running_ && e->type() == QEvent::Paint) {
            ++paints_;
            note();
        }
        return false;
    }

private:
    // A paint request of this watch's own among the program's; one at a time (the application
    // may fold it into one of its own, which deletes it).
    struct Ask : QEvent {
        explicit Ask(std::shared_ptr<std::atomic<bool>> pending) : QEvent(QEvent::UpdateRequest), pending_(std::move(pending)) {}
        ~Ask() override { *pending_ = false; }
        std::shared_ptr<std::atomic<bool>> pending_;
    };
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
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longestFrom_ = last_;
        }
        last_ = now;
    }

    QPointer<QWidget> window_;
    int askMs_;
    QSet<QWidget*> watched_;
    std::thread asker_;
    std::atomic<bool> asking_{false};
    // Outlives the watch while a request of its own is still queued.
    std::shared_ptr<std::atomic<bool>> pending_ = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 longestFrom_ = 0;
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
