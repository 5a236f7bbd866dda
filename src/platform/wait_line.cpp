#include "platform/wait_line.h"

#include <QLabel>

namespace platform {

namespace {
// The seconds are looked at this often: a new one shows within this of its start.
constexpr int kLookMs = 200;
}

WaitLine::WaitLine(QLabel* label, QObject* parent) : QObject(parent), label_(label)
{
    since_.start();
    timer_.setInterval(kLookMs);
    timer_.setRunsInWaits(true);
    connect(&timer_, &PosTimer::Timer, this, &WaitLine::tick);
    timer_.setEnabled(true);
}

void WaitLine::show(const QString& text)
{
    // The same again has not moved: its seconds go on.
    if (text == text_)
        return;
    text_ = text;
    shown_ = 0;
    since_.start();
    if (label_)
        label_->setText(text);
}

void WaitLine::tick()
{
    const qint64 still = since_.elapsed() / 1000;
    if (!label_ || text_.isNull() || still < 1 || still == shown_)
        return;
    shown_ = still;
    label_->setText(text_ + QStringLiteral(" (%1초)").arg(still));
}

} // namespace platform
