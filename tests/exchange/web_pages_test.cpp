// The clock and the server codes from the support pages: the reply readers at their edges, and
// the whole requests against a stub web server on the loopback (scripted replies, slow ones,
// none at all). The clock is never set here: the test main's recording setter takes it.
#include "support/http_stub.h"
#include "support/isolated_dirs.h"
#include "support/scripted_services.h"

#include "core/settings_store.h"
#include "db/conn_text.h"
#include "exchange/web_pages.h"

#include <gtest/gtest.h>

namespace {

using platform::TestClockSetter;

// ---- The date reply ----

struct DateCase {
    const char* name;
    QString reply;
    // No value means the reply must be refused as a whole, not read in part.
    std::optional<WebDateTime> expected;
};

// The fields are taken by position after the marker, which is why any separator passes but a blank
// or a letter inside a field does not. All 19 characters are needed: a reply ending in 09:05:3 has
// 18 and is refused. A marker at the very first character counts as not found, and CRs are removed
// before the search, so a CR in front of it does not help.
TEST(DateReply, ReadsTheSixFieldsAfterTheMarker)
{
    const WebDateTime june{2021, 6, 7, 9, 5, 30};
    const DateCase cases[] = {
        {"marker mid-line", QStringLiteral("server time ~> Date:2021-06-07 09:05:30 KST"), june},
        {"marker on a later line, LF breaks", QStringLiteral("<html>\n<body>\n~> Date:2021-06-07 09:05:30\n"), june},
        {"CR LF and lone CR", QStringLiteral("x\r\n\r~> Date:2021-06-07 09:05:30\r"), june},
        {"separators not looked at", QStringLiteral("x~> Date:2021/06/07T09.05.30"), june},
        {"first marker counts", QStringLiteral("x~> Date:2021-06-07 09:05:30 ~> Date:2030-01-01 00:00:00"), june},
        {"out-of-range values are read as they are", QStringLiteral("x~> Date:2100-13-00 24:60:99"),
         WebDateTime{2100, 13, 0, 24, 60, 99}},
        {"marker at the first character", QStringLiteral("~> Date:2021-06-07 09:05:30"), std::nullopt},
        {"marker after a CR that is removed", QStringLiteral("\r~> Date:2021-06-07 09:05:30"), std::nullopt},
        {"no marker", QStringLiteral("Date: 2021-06-07 09:05:30"), std::nullopt},
        {"marker in another case", QStringLiteral("x~> DATE:2021-06-07 09:05:30"), std::nullopt},
        {"a field not a number", QStringLiteral("x~> Date:2021-0a-07 09:05:30"), std::nullopt},
        {"a blank in a field", QStringLiteral("x~> Date:2021-06- 7 09:05:30"), std::nullopt},
        {"cut short", QStringLiteral("x~> Date:2021-06-07 09:05:3"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(ParseDateReply(c.reply), c.expected) << c.name;
}

// The year must be 2012 to 2099, the month 1 to 12 and the day 1 to 31, and the date must then
// exist: 29 February passes for 2024 but not for 2023.
TEST(DateReply, SetsDateAndTimeOnlyWithinTheirRanges)
{
    struct Case {
        // The time cases below reuse these fields for hour, minute and second.
        int16_t y, mo, d;
        bool set;
    };
    const Case dates[] = {
        {2012, 1, 1, true},  {2099, 12, 31, true}, {2024, 2, 29, true}, {2011, 12, 31, false},
        {2100, 1, 1, false}, {2021, 13, 1, false}, {2021, 0, 1, false}, {2021, 6, 0, false},
        {2021, 6, 32, false},
        // Passes the range test but is no day: skipped, and the time is still set (below).
        {2021, 2, 30, false}, {2023, 2, 29, false}, {2021, 4, 31, false},
    };
    for (const Case& c : dates) {
        // Cleared for each case, so the size afterwards shows whether this call alone reached the
        // setter.
        TestClockSetter().dates.clear();
        EXPECT_EQ(SetPcDate(c.y, c.mo, c.d), c.set) << c.y << '-' << c.mo << '-' << c.d;
        EXPECT_EQ(TestClockSetter().dates.size(), c.set ? 1 : 0);
    }
    // The loop checks only how many dates were set; this checks the text handed over, with month
    // and day padded to two digits.
    EXPECT_TRUE(SetPcDate(2021, 6, 7));
    EXPECT_EQ(TestClockSetter().dates.last(), QStringLiteral("2021-06-07"));

    // Both ends of the range are covered: 0:00:00 and 23:59:59 pass, while hour 24, minute 60,
    // second 60 and a negative hour are refused.
    const Case times[] = {
        {0, 0, 0, true},    {23, 59, 59, true}, {24, 0, 0, false},
        {12, 60, 0, false}, {12, 0, 60, false}, {-1, 0, 0, false},
    };
    for (const Case& c : times) {
        TestClockSetter().times.clear();
        EXPECT_EQ(SetPcTime(c.y, c.mo, c.d), c.set) << c.y << ':' << c.mo << ':' << c.d;
        EXPECT_EQ(TestClockSetter().times.size(), c.set ? 1 : 0);
    }
    EXPECT_TRUE(SetPcTime(9, 5, 3));
    EXPECT_EQ(TestClockSetter().times.last(), QStringLiteral("09:05:03"));
}

// ---- The server-code reply ----

TEST(ServerCodeReply, TakesTheFirstLineThatBeginsWithTheMarker)
{
    // An empty address stands for no usable answer. QString compares null and empty as equal, so
    // the test does not tell the two apart.
    struct Case {
        const char* name;
        QString reply;
        QString address;
    };
    // Only text closed by LF or a capital <P> counts as a line, so an unfinished last line is
    // ignored. The reply with other lines first splits into "<html>", "code 12345678" and "~>
    // db.store.kr "; the third begins with the marker, and trimming leaves db.store.kr. Blanks
    // before the marker are dropped too, and so is the CR of a CR LF.
    const Case cases[] = {
        {"one line, no break", QStringLiteral("~>10.1.2.3"), QString()},
        {"one line and LF", QStringLiteral("~>10.1.2.3\n"), QStringLiteral("10.1.2.3")},
        {"one line and CR LF", QStringLiteral("~>10.1.2.3\r\n"), QStringLiteral("10.1.2.3")},
        {"a lone CR is no break", QStringLiteral("~>10.1.2.3\r"), QString()},
        {"<P> is a break", QStringLiteral("~>10.1.2.3<P>"), QStringLiteral("10.1.2.3")},
        {"<p> is not", QStringLiteral("~>10.1.2.3<p>"), QString()},
        {"other lines first", QStringLiteral("<html><P>code 12345678<P>~> db.store.kr <P>"),
         QStringLiteral("db.store.kr")},
        {"blanks around", QStringLiteral("  ~>   10.1.2.3   \n"), QStringLiteral("10.1.2.3")},
        {"first marker line counts", QStringLiteral("~>first\n~>second\n"), QStringLiteral("first")},
        {"marker not at the line's start", QStringLiteral("x ~>10.1.2.3\n"), QString()},
        {"marker alone", QStringLiteral("~>\n"), QString()},
        {"blank reply", QStringLiteral("   \n  "), QString()},
        {"no marker", QStringLiteral("not found\n"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseServerCodeReply(c.reply), c.address) << c.name;
}

// ---- Against the stub web server ----

class WebPagesTest : public ::testing::Test {
protected:
    // Points the web host setting at the stub, so requests stay on the loopback. The recording
    // setter outlives each test, so its lists are emptied here. UseWebServerCodes installs the
    // lookup that ResolveServerName goes through.
    void SetUp() override
    {
        SaveSetting(QString::fromUtf16(kWebHostKey), web.hostPort());
        TestClockSetter().dates.clear();
        TestClockSetter().times.clear();
        UseWebServerCodes();
    }
    // The lookup is global; left in place, it would still be used by later tests, after this stub
    // is gone.
    void TearDown() override { SetServerCodeLookup(nullptr); }

    const QString datePage = QString::fromUtf16(kDatePagePath);
    IsolatedDirs dirs;
    HttpStub web;
};

TEST_F(WebPagesTest, ClockFromTheDatePage)
{
    // The line before the marker is needed: a marker at the reply's first character is refused.
    web.reply(datePage, QByteArray("<html>\n~> Date:2021-06-07 09:05:30\n</html>"));
    SyncClockFromWeb();
    EXPECT_EQ(web.requests(), QStringList{datePage});
    EXPECT_EQ(TestClockSetter().dates, QStringList{QStringLiteral("2021-06-07")});
    EXPECT_EQ(TestClockSetter().times, QStringList{QStringLiteral("09:05:30")});
}

// Date and time are set separately: 30 February passes the range test but is no day, so the date
// is skipped and the time still goes through.
TEST_F(WebPagesTest, DayThatDoesNotExistSetsOnlyTheTime)
{
    web.reply(datePage, QByteArray("x~> Date:2021-02-30 23:59:58"));
    SyncClockFromWeb();
    EXPECT_TRUE(TestClockSetter().dates.isEmpty());
    EXPECT_EQ(TestClockSetter().times, QStringList{QStringLiteral("23:59:58")});
}

TEST_F(WebPagesTest, ClockStaysWhenThePageFails)
{
    struct Case {
        const char* name;
        HttpStub::Reply reply;
    };
    // The bodies of the server error and the slow reply would parse as a good date, so only the
    // status or the time-out can stop them. The slow one comes 5000 ms after the limit.
    const Case cases[] = {
        {"refused request", {404, "~> Date:2021-06-07 09:05:30", 0, false}},
        {"server error", {500, "x~> Date:2021-06-07 09:05:30", 0, false}},
        {"marker first", {200, "~> Date:2021-06-07 09:05:30", 0, false}},
        {"slower than the time-out", {200, "x~> Date:2021-06-07 09:05:30", kWebPageTimeoutMs + 5000, false}},
        {"no reply at all", {200, {}, 0, true}},
    };
    for (const Case& c : cases) {
        // Forgets the previous case's request, so the count of 1 below belongs to this case and
        // also shows that a failure is not retried.
        web.clear();
        web.reply(datePage, c.reply);
        SyncClockFromWeb();   // returns: the time-out ends a reply that does not come
        EXPECT_EQ(web.requests().size(), 1) << c.name;
        // The lists are not cleared between cases, because no case may add to them; once one does,
        // the later cases fail as well.
        EXPECT_TRUE(TestClockSetter().dates.isEmpty()) << c.name;
        EXPECT_TRUE(TestClockSetter().times.isEmpty()) << c.name;
    }
}

TEST_F(WebPagesTest, SlowReplyWithinTheTimeOutSetsTheClock)
{
    // A delay of 300 ms shows that the call waits for the reply instead of giving up when none is
    // there at once.
    web.reply(datePage, HttpStub::Reply{200, "x~> Date:2021-06-07 09:05:30", 300, false});
    SyncClockFromWeb();
    EXPECT_EQ(TestClockSetter().times, QStringList{QStringLiteral("09:05:30")});
}

TEST_F(WebPagesTest, NoHostAsksNothing)
{
    // Overrides the host saved by SetUp. Without a host the eight-digit code comes back unchanged,
    // though it would otherwise be looked up.
    SaveSetting(QString::fromUtf16(kWebHostKey), QString());
    SyncClockFromWeb();
    EXPECT_EQ(ResolveServerName(QStringLiteral("12345678"), 0), QStringLiteral("12345678"));
    EXPECT_TRUE(web.requests().isEmpty());
    EXPECT_TRUE(TestClockSetter().times.isEmpty());
}

TEST_F(WebPagesTest, ServerCodeResolvesThroughThePage)
{
    // The stub is keyed by path and query together, so the reply is found only if the code is sent
    // without its blanks and port.
    web.reply(QStringLiteral("/zevmyipdn.php?Tna=12345678"), QByteArray("store 7<P>~> 127.0.0.1 <P>"));
    EXPECT_EQ(ResolveServerName(QStringLiteral(" 12345678,5433 "), 1), QStringLiteral("127.0.0.1,5433"));
    // Only the server value changes; the driver, login and database parts keep their text and
    // order.
    EXPECT_EQ(ResolveConnServer(QStringLiteral("server=12345678;driver={PostgreSQL};uid=u;pwd=p;database=d")),
              QStringLiteral("server=127.0.0.1;driver={PostgreSQL};uid=u;pwd=p;database=d"));
    // One request for each call above: the second lookup of the same code asks the page again.
    EXPECT_EQ(web.requests().size(), 2);

    // Names, dotted addresses and (local) are not asked for.
    web.clear();
    // abc12345 has eight characters like a code but is not all digits. A failed lookup would also
    // return the name unchanged, so only the empty request list below proves that nothing was
    // asked.
    for (const char* name : {"db.store.kr", "192.168.10.5", "(local)", "127.0.0.1:5432", "abc12345"})
        EXPECT_EQ(ResolveServerName(QString::fromLatin1(name), 0), QString::fromLatin1(name));
    EXPECT_TRUE(web.requests().isEmpty());
}

TEST_F(WebPagesTest, CodeThePageCannotResolveStaysAsWritten)
{
    struct Case {
        const char* name;
        HttpStub::Reply reply;
    };
    // The refused reply has a complete marker line, so there it is the status that rules it out;
    // the reply without a break fails in the parser although its status is 200.
    const Case cases[] = {
        {"no marker line", {200, "unknown code\n", 0, false}},
        {"one line without a break", {200, "~>10.1.2.3", 0, false}},
        {"refused", {403, "~>10.1.2.3\n", 0, false}},
        {"no reply", {200, {}, 0, true}},
    };
    for (const Case& c : cases) {
        web.clear();
        web.reply(QStringLiteral("/zevmyipdn.php?Tna=87654321"), c.reply);
        // The code itself is the fallback, so the caller gets back the name it passed and not an
        // empty one.
        EXPECT_EQ(ResolveServerName(QStringLiteral("87654321"), 1), QStringLiteral("87654321")) << c.name;
        // Shows that the page really was asked, once, and that the unchanged code does not come
        // from skipping the lookup.
        EXPECT_EQ(web.requests().size(), 1) << c.name;
    }
}

} // namespace
