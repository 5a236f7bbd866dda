#include "platform/start_warm_up.h"

#include <QDBusConnection>
#include <dlfcn.h>

namespace platform {

void LoadFontConfiguration()
{
    // Fontconfig comes with Qt's GUI library: its entry is taken from the copy loaded already.
    using FcInitFn = int (*)();
    if (auto init = reinterpret_cast<FcInitFn>(dlsym(RTLD_DEFAULT, "FcInit")))
        init();
}

void ConnectSessionBus()
{
    QDBusConnection::sessionBus();
}

} // namespace platform
