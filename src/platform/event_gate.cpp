#include "platform/event_gate.h"

namespace platform {
namespace {
int modalDepth = 0;
bool (*modalProbe)() = nullptr;
}

ModalScope::ModalScope() { ++modalDepth; }
ModalScope::~ModalScope() { --modalDepth; }

bool ModalWindowOpen()
{
    return modalDepth > 0 || (modalProbe && modalProbe());
}

void SetModalWindowProbe(bool (*probe)()) { modalProbe = probe; }

PosTimer::PosTimer(QObject* parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &PosTimer::tick);
}

void PosTimer::setInterval(int ms)
{
    timer_.setInterval(ms);
    if (enabled_)
        timer_.start();
}

void PosTimer::setEnabled(bool on)
{
    enabled_ = on;
    if (on)
        timer_.start();
    else
        timer_.stop();
}

void PosTimer::tick()
{
    if (running_ || ModalWindowOpen())
        return;
    running_ = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset{running_};
    emit Timer();
}

} // namespace platform
