#pragma once
// The card networks' simulators chosen for a test: the address and port the roads are given, the
// simulators registered and chosen by giSetVanSim; no longer chosen when the scope ends. Make it
// after the store's fixture is set up (the choice is a stored setting).
#include "core/settings.h"
#include "core/settings_store.h"
#include "van_sim.h"

#include <optional>

class VanSimScope {
public:
    VanSimScope()
    {
        PosSettings.gsSetServerIp = QStringLiteral("127.0.0.1");
        PosSettings.gsSetServerPort = QStringLiteral("8090");
        van::sim::RegisterSimulators();
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
    }
    ~VanSimScope() { SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("0")); }
    VanSimScope(const VanSimScope&) = delete;
    VanSimScope& operator=(const VanSimScope&) = delete;
};
