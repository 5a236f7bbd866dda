// The session bus address the program sets before its threads start, by what the session has.
#include "platform/start_warm_up.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs RefuseBusLauncher under four pairs of bus address and runtime folder, checking both the
// text it returns and the address it leaves in the environment. BusEnv copies the process's own
// two values when built and writes them back when the test's scope ends, even after a failed
// ASSERT.
struct BusEnv {
    QByteArray address, runtime;
    BusEnv() : address(qgetenv("DBUS_SESSION_BUS_ADDRESS")), runtime(qgetenv("XDG_RUNTIME_DIR")) {}
    ~BusEnv()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
};

TEST(BusLauncher, RefusedAddressOnlyWhereTheSessionHasNoBus)
{
    BusEnv keep;
    QTemporaryDir withBus, withoutBus;
    // An empty plain file is enough here: the case expects a bus to count as present without a
    // connection to it.
    QFile socket(withBus.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    struct Case {
        const char* name;
        QByteArray address;
        QString runtime;
        bool set;
    } cases[] = {
        {"an address given is kept", "unix:path=/run/user/0/bus", withoutBus.path(), false},
        {"a bus in the runtime folder is found by the library", "", withBus.path(), false},
        {"no address, no bus", "", withoutBus.path(), true},
        {"no address, no runtime folder", "", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("DBUS_SESSION_BUS_ADDRESS", c.address);
        // A null runtime becomes empty bytes, so the last case has the variable empty, not unset.
        qputenv("XDG_RUNTIME_DIR", c.runtime.toLocal8Bit());
        const QString set = platform::RefuseBusLauncher();
        EXPECT_EQ(!set.isEmpty(), c.set);
        // When nothing is set, the address must stay as given, so the folder with a bus keeps it
        // empty.
        EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), c.set ? set.toLocal8Bit() : c.address);
        if (c.set) {
            EXPECT_TRUE(set.startsWith(QStringLiteral("unix:path=")));
        }
    }
}

} // namespace
