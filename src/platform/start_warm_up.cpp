/*
 * Makes early, and for their side effects alone, the library calls that the first window would
 * otherwise trigger, and fills in a bus address where the environment lacks one.
 */
#include "platform/start_warm_up.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <dlfcn.h>

namespace platform {

void LoadFontConfiguration()
{
    // Fontconfig comes with Qt's GUI library: its entry is taken from the copy loaded already.
    using FcInitFn = int (*)();
    // Without this symbol in the process nothing is called here.
    if (auto init = reinterpret_cast<FcInitFn>(dlsym(RTLD_DEFAULT, "FcInit")))
        init();
}

void LoadKoreanFallbacks()
{
    QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("로그인"));
}

void ConnectSessionBus()
{
    QDBusConnection::sessionBus();
}

QString RefuseBusLauncher()
{
    // An empty variable counts as a missing one, so the check goes on to the socket.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return {};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return {};
    const QString address = QStringLiteral("unix:path=") + QDir::tempPath() + QStringLiteral("/zevpos-no-session-bus");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
    return address;
}

} // namespace platform
