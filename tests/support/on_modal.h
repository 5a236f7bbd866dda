#pragma once
// Runs fn once on the next modal window of type W, as soon as it is up and has the keyboard (the
// test's own call opened it through ShowModal); after the bound the modal window is closed so the
// test goes on.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

template <class W>
class OnModal {
public:
    explicit OnModal(std::function<void(W&)> fn, int boundMs = 10000) : fn_(std::move(fn)), bound_(boundMs)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            if (w && w->isVisible() && w->isActiveWindow() && QApplication::focusWidget()
                && QApplication::focusWidget()->window() == w) {
                timer_.stop();
                ran_ = true;
                fn_(*w);
            } else if (bound_.hasExpired()) {
                timer_.stop();
                if (QWidget* m = QApplication::activeModalWidget())
                    m->close();
            }
        });
        timer_.start(5);
    }
    bool ran() const { return ran_; }

private:
    std::function<void(W&)> fn_;
    QTimer timer_;
    QDeadlineTimer bound_;
    bool ran_ = false;
};
