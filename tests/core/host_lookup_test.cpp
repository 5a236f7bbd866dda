/*
 * Checks how an IPv4 address becomes text and how ResolveHost turns a resolver's answer into text,
 * pads the caller's variable and rejects a name that is too long. Three tests put a lambda behind
 * ResolveHost through SetHostResolver, which is shared by the whole process. The last one installs
 * none and asks the system.
 */
#include "core/host_lookup.h"

#include "core/pos_error.h"

#include <gtest/gtest.h>

namespace {

// Takes the lambda out again however the test ends, since it may hold references to that test's
// locals.
struct ResolverGuard {
    ~ResolverGuard() { SetHostResolver({}); }
};

TEST(HostLookup, IpToTextJoinsTheFourBytesInOrder)
{
    EXPECT_EQ(IpToText({10, 0, 0, 254}), QStringLiteral("10.0.0.254"));
    EXPECT_EQ(IpToText({192, 168, 0, 1}), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(IpToText({255, 255, 255, 255}), QStringLiteral("255.255.255.255"));
}

TEST(HostLookup, AnswersOfTheResolver)
{
    ResolverGuard guard;
    QString asked;
    HostAnswer next;
    SetHostResolver([&](const QString& name) {
        asked = name;
        return next;
    });
    struct Case {
        HostAnswer answer;
        QString expected;
    } cases[] = {
        {{HostAnswer::Found, {10, 0, 0, 254}}, QStringLiteral("10.0.0.254")},
        {{HostAnswer::NoEntry, {}}, QStringLiteral("No DNS Entry")},
        {{HostAnswer::SocketError, {}}, QString()},
    };
    for (const Case& c : cases) {
        // The lambda reads next by reference, so one installation serves the three rows.
        next = c.answer;
        QString name = QStringLiteral("pos.example");
        EXPECT_EQ(ResolveHost(name), c.expected);
        EXPECT_EQ(asked, QStringLiteral("pos.example"));  // asked without the padding
    }
}

TEST(HostLookup, CallersNameIsPaddedWithNulsTo64)
{
    ResolverGuard guard;
    SetHostResolver([](const QString&) { return HostAnswer{}; });
    QString name = QStringLiteral("unknown.host");
    EXPECT_EQ(ResolveHost(name), QStringLiteral("No DNS Entry"));
    // The name has 12 characters, so 52 NULs follow it in the caller's own variable.
    EXPECT_EQ(name, QStringLiteral("unknown.host") + QString(64 - 12, QChar(0)));

    // A second call with the padded variable asks for the same name.
    EXPECT_EQ(ResolveHost(name), QStringLiteral("No DNS Entry"));
    EXPECT_EQ(name.size(), 64);
}

TEST(HostLookup, NameLongerThan64IsTheCallersFault)
{
    ResolverGuard guard;
    bool asked = false;
    SetHostResolver([&](const QString&) { asked = true; return HostAnswer{}; });
    QString name(65, u'a');
    // Length 65 throws before the resolver is asked, while 64 is still accepted.
    EXPECT_THROW(ResolveHost(name), PosError);
    EXPECT_FALSE(asked);
    QString exact(64, u'a');
    EXPECT_NO_THROW(ResolveHost(exact));
}

TEST(HostLookup, SystemResolverAnswersLocalNames)
{
    QString literal = QStringLiteral("10.0.0.254");
    EXPECT_EQ(ResolveHost(literal), QStringLiteral("10.0.0.254"));
    QString localhost = QStringLiteral("localhost");
    EXPECT_EQ(ResolveHost(localhost), QStringLiteral("127.0.0.1"));
}

} // namespace
