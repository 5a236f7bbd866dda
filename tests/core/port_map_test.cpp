/*
 * Checks which device path a COM or LPT name leads to. Settings and environment variables are put
 * in place first, then two maps are built, one from the settings and one by default. Each name is
 * asked of both, so a row shows what the settings change. The environment outranks the settings
 * and reaches the default map too. Lookups by number and paths set by hand come last.
 */
#include "core/port_map.h"
#include "core/settings_store.h"
#include "support/env_var.h"
#include "support/isolated_dirs.h"

#include <gtest/gtest.h>

namespace {

// One settings file and one environment, and where each port name leads with the ports the
// settings name and with none.
TEST(PortMap, DefaultsEnvironmentAndSettings)
{
    // Must come before the first SaveSetting, so that the entries land in this test's own store.
    IsolatedDirs dirs;
    SaveSetting(QStringLiteral("gsPortDevCOM4"), QStringLiteral("/dev/ttyUSB0"));
    SaveSetting(QStringLiteral("gsportdevlpt2"), QStringLiteral("/dev/usb/lp1"));
    SaveSetting(QStringLiteral("gsPortDevCOM3"), QStringLiteral("/dev/ttyUSB9"));
    // The blanks around the path are dropped: LPT1 leads to /var/spool/lp.prn.
    SaveSetting(QStringLiteral("gsPortDevLPT1"), QStringLiteral(" /var/spool/lp.prn "));
    SaveSetting(QStringLiteral("gsPortDevCOM7"), QStringLiteral("  "));
    // These four keys name no usable port: 0 and 256 lie outside 1 to 255, x is no number, and the
    // last lacks COM or LPT. Their path, /dev/zero, must turn up in no result.
    SaveSetting(QStringLiteral("gsPortDevCOM0"), QStringLiteral("/dev/zero"));
    SaveSetting(QStringLiteral("gsPortDevCOM256"), QStringLiteral("/dev/zero"));
    SaveSetting(QStringLiteral("gsPortDevCOMx"), QStringLiteral("/dev/zero"));
    SaveSetting(QStringLiteral("gsPortDev5"), QStringLiteral("/dev/zero"));
    // A bare number means a serial port, while a printer needs LPT before it. COM3 also has a
    // setting, which shows that this one wins.
    EnvVar e3("ZEVPOS_PORT_3", QStringLiteral("/dev/pts/99"));
    EnvVar el3("ZEVPOS_PORT_LPT3", QStringLiteral("/tmp/receipt.prn"));
    EnvVar e0("ZEVPOS_PORT_0", QStringLiteral("/dev/zero"));
    EnvVar el0("ZEVPOS_PORT_LPT0", QStringLiteral("/dev/zero"));
    const PortMap fromSettings = PortMapFromSettings();
    const PortMap none;

    struct Case { const char16_t* name; const char16_t* withSettings; const char16_t* withNone; };
    // Without an entry the device number is one less than the port's: COM255 gives /dev/ttyS254
    // and LPT4 gives /dev/lp3. Case, outer blanks and a closing colon don't matter. A port number
    // out of range gives an empty path, even one too big for an int, but a name that is no
    // numbered port passes through as a path.
    const Case cases[] = {
        {u"COM1", u"/dev/ttyS0", u"/dev/ttyS0"},
        {u"COM3", u"/dev/pts/99", u"/dev/pts/99"},            // the environment comes first
        {u"com3:", u"/dev/pts/99", u"/dev/pts/99"},
        {u"COM4", u"/dev/ttyUSB0", u"/dev/ttyS3"},
        {u" COM4: ", u"/dev/ttyUSB0", u"/dev/ttyS3"},
        {u"COM5", u"/dev/ttyS4", u"/dev/ttyS4"},              // "gsPortDev5" names no port
        {u"COM7", u"/dev/ttyS6", u"/dev/ttyS6"},              // a blank setting keeps the default
        {u"COM255", u"/dev/ttyS254", u"/dev/ttyS254"},
        {u"COM0", u"", u""},
        {u"COM256", u"", u""},
        {u"COM99999999999", u"", u""},
        {u"LPT1", u"/var/spool/lp.prn", u"/dev/lp0"},
        {u"lpt2:", u"/dev/usb/lp1", u"/dev/lp1"},             // keys are case-blind
        {u"LPT3", u"/tmp/receipt.prn", u"/tmp/receipt.prn"},
        {u"LPT4", u"/dev/lp3", u"/dev/lp3"},
        {u"LPT0", u"", u""},
        {u"LPT256", u"", u""},
        {u"/dev/usb/lp0", u"/dev/usb/lp0", u"/dev/usb/lp0"},
        {u"receipt.out:", u"receipt.out", u"receipt.out"},
        {u"COMX", u"COMX", u"COMX"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(fromSettings.devicePath(name), QString::fromUtf16(c.withSettings)) << name.toStdString();
        EXPECT_EQ(none.devicePath(name), QString::fromUtf16(c.withNone)) << name.toStdString();
    }

    // By number, as a serial port control asks.
    EXPECT_EQ(fromSettings.serialPath(4), u"/dev/ttyUSB0");
    EXPECT_EQ(fromSettings.printerPath(2), u"/dev/usb/lp1");
    for (int bad : {-1, 0, 256})
        EXPECT_TRUE(fromSettings.serialPath(bad).isEmpty() && fromSettings.printerPath(bad).isEmpty()) << bad;

    // A path set by hand, and taken back.
    PortMap ports;
    ports.setSerial(9, QStringLiteral("/dev/ttyACM0"));
    ports.setPrinter(9, QStringLiteral("/dev/usb/lp9"));
    ports.setSerial(300, QStringLiteral("/dev/zero"));
    EXPECT_EQ(ports.devicePath(QStringLiteral("COM9")), u"/dev/ttyACM0");
    EXPECT_EQ(ports.devicePath(QStringLiteral("LPT9")), u"/dev/usb/lp9");
    EXPECT_EQ(ports.serialPath(300), u"");
    // An empty path removes the entry, so COM9 falls back to /dev/ttyS8 while printer 9 keeps its
    // own.
    ports.setSerial(9, QString());
    EXPECT_EQ(ports.serialPath(9), u"/dev/ttyS8");
    EXPECT_EQ(ports.printerPath(9), u"/dev/usb/lp9");
}

} // namespace
