/*
 * Runs the program's start once per row of a decision table and checks whether it shows the login
 * or ends. Each row prepares the settings, the resolver's answer and the updater file, then calls
 * Main with a callback that counts logins. Scripted services record started programs and message
 * boxes. Afterwards the test compares these records and the stored updater flag with the row.
 */
#include "core/program_start.h"

#include "core/host_lookup.h"
#include "core/settings_store.h"
#include "platform/services.h"
#include "support/isolated_dirs.h"
#include "support/scripted_services.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

enum class Road { Login, Ended };

struct Case {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::optional<QString> autoUpdate;  // nullopt: key absent
    HostAnswer::Kind host;
    bool updaterPresent;
    std::optional<QString> flag;
    // expected
    Road road;
    bool resolverAsked;
    bool handedOver;
    bool missingMessage;
    // With nullopt the key must not exist after the run, which differs from an empty value.
    std::optional<QString> flagAfter;
};

// GoogleTest finds this by its name and prints the row's name in place of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const HostAnswer::Kind Found = HostAnswer::Found, NoEntry = HostAnswer::NoEntry, SockErr = HostAnswer::SocketError;
const auto None = std::nullopt;
QString T(const char* s) { return QString::fromUtf8(s); }

class ProgramStart : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramStart, TakesTheRightRoad)
{
    const Case& c = GetParam();
    IsolatedDirs dirs;
    platform::ScriptedServices svc;
    int resolved = 0;
    HostAnswer answer{c.host, {203, 0, 113, 5}};
    SetHostResolver([&](const QString& name) {
        ++resolved;
        EXPECT_EQ(name, QString::fromUtf16(kUpdateHost));
        return answer;
    });
    // Written only when the row has a value, so that an absent key and an empty one stay separate
    // cases.
    if (c.autoUpdate)
        SaveSetting(QStringLiteral("giSetAutoUpdate"), *c.autoUpdate);
    if (c.flag)
        SaveSetting(QStringLiteral("giSetUpdater"), *c.flag);
    // An empty file is enough, since only its presence matters here. It is closed at the end of
    // this block, before Main runs.
    if (c.updaterPresent) {
        QDir().mkpath(DataDir());
        QFile f(UpdaterPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    int loginShown = 0;
    bool ended = false;
    // The end of the program arrives here as an exception, so the test can go on and look at what
    // was left behind.
    try {
        Main([&] { ++loginShown; });
    } catch (const platform::ProgramEnded&) {
        ended = true;
    }
    // Removed before the checks, because a failed ASSERT below returns at once and the lambda
    // refers to locals.
    SetHostResolver({});

    EXPECT_EQ(ended, c.road == Road::Ended);
    EXPECT_EQ(loginShown, c.road == Road::Login ? 1 : 0);
    EXPECT_EQ(resolved, c.resolverAsked ? 1 : 0);
    if (c.handedOver) {
        // ASSERT rather than EXPECT, as the next lines read element 0.
        ASSERT_EQ(svc.prog.started.size(), 1u);
        EXPECT_EQ(svc.prog.started[0].first, UpdaterPath());
        EXPECT_TRUE(svc.prog.started[0].second.isEmpty());
    } else {
        EXPECT_TRUE(svc.prog.started.empty());
    }
    if (c.missingMessage) {
        ASSERT_EQ(svc.msg.boxes.size(), 1u);
        EXPECT_EQ(svc.msg.boxes[0].text, QStringLiteral("AutoUpdate.exe 파일을 찾을수없습니다."));
        EXPECT_EQ(svc.msg.boxes[0].title, QStringLiteral("확인요망!!"));
        EXPECT_EQ(svc.msg.boxes[0].style, platform::vbCritical | platform::vbOKOnly);
    } else {
        EXPECT_TRUE(svc.msg.boxes.empty());
    }
    SettingsStore store;
    EXPECT_EQ(store.contains(QStringLiteral("giSetUpdater")), c.flagAfter.has_value());
    if (c.flagAfter) {
        EXPECT_EQ(store.value(QStringLiteral("giSetUpdater")), *c.flagAfter);
    }
}

// Only a setting equal to 1 asks the resolver: "1.0" counts, "1.4" and "on" don't. No DNS entry
// leads to the login, but a socket error goes on like a found host. A flag other than zero then
// means the updater has just run, so it is set back to 0 and the login follows. Otherwise the
// updater is started with the flag at 1, or its absence is reported and the flag stays as it was.
// The flag "abc" counts as zero.
INSTANTIATE_TEST_SUITE_P(
    DecisionTable, ProgramStart,
    ::testing::Values(
        //    name              auto         host     upd    flag        road         asked  hand   msg    flag after
        Case{"AutoAbsent",      None,        Found,   true,  T("0"),     Road::Login, false, false, false, T("0")},
        Case{"AutoEmpty",       T(""),       Found,   true,  None,       Road::Login, false, false, false, None},
        Case{"AutoZero",        T("0"),      Found,   true,  None,       Road::Login, false, false, false, None},
        Case{"AutoTwo",         T("2"),      Found,   true,  T("1"),     Road::Login, false, false, false, T("1")},
        Case{"AutoText",        T("on"),     Found,   true,  None,       Road::Login, false, false, false, None},
        Case{"AutoFraction",    T("1.4"),    Found,   true,  None,       Road::Login, false, false, false, None},
        Case{"NoDnsEntry",      T("1"),      NoEntry, false, T("0"),     Road::Login, true,  false, false, T("0")},
        Case{"UpdaterMissing",  T("1"),      Found,   false, T("0"),     Road::Ended, true,  false, true,  T("0")},
        Case{"HandOver",        T("1"),      Found,   true,  None,       Road::Ended, true,  true,  false, T("1")},
        Case{"HandOverFlag0",   T("1.0"),    Found,   true,  T("0"),     Road::Ended, true,  true,  false, T("1")},
        Case{"SocketErrorGoes", T("1"),      SockErr, true,  T("abc"),   Road::Ended, true,  true,  false, T("1")},
        Case{"AfterUpdate",     T("1"),      Found,   true,  T("1"),     Road::Login, true,  false, false, T("0")},
        Case{"AfterUpdateAny",  T("1"),      Found,   true,  T("-3"),    Road::Login, true,  false, false, T("0")}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
