/*
 * Exercises the OneMoa client from the text of its addresses to its log lines, sending real HTTP
 * requests to servers inside the test process. The fixture saves the simulator's host and port as
 * settings, and the address builders take them from there, so a built address leads back to the
 * simulator. Client and servers share one thread, so a request can be answered only because the
 * client runs the event loop while it waits. OneMoaReportFailed is a global that a failed send
 * sets to 1 and a successful one leaves alone, so tests set it to 0 before a send whose effect
 * they check.
 */
#include "core/cp949.h"
#include "core/event_wait.h"
#include "core/settings_store.h"
#include "customer/onemoa_client.h"
#include "customer/onemoa_wire.h"
#include "onemoa_sim.h"
#include "support/isolated_dirs.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

using van::sim::OneMoaSimMode;
using van::sim::OneMoaSimServer;

TEST(OneMoaText, UrlEncodeAndDateTime)
{
    struct Case { QString in; QString out; };
    // Each UTF-8 byte outside the unreserved characters becomes % and two capital hex digits, so a
    // blank is %20 and not a plus sign. The last row is a surrogate pair in a QString: it must
    // come out as one four-byte sequence, not as two encoded halves.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("AZaz09-_.~"), QStringLiteral("AZaz09-_.~")},
        {QStringLiteral("a b+c*d%e"), QStringLiteral("a%20b%2Bc%2Ad%25e")},
        {QStringLiteral("원"), QStringLiteral("%EC%9B%90")},
        {QStringLiteral("홍 길동/&="), QStringLiteral("%ED%99%8D%20%EA%B8%B8%EB%8F%99%2F%26%3D")},
        {QString::fromUtf16(u"\U0001F600"), QStringLiteral("%F0%9F%98%80")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncodeUtf8(c.in), c.out) << c.in.toStdString();

    EXPECT_EQ(OneMoaDateTimeText(QStringLiteral("20261213"), QStringLiteral("093005")), QStringLiteral("2026-12-13 09:30:05"));
    // Short values are padded with blanks on the left to 8 and 6 characters before they are cut
    // up: '1213' fills only month and day, and '5' ends up as the last digit of the seconds.
    EXPECT_EQ(OneMoaDateTimeText(QStringLiteral("1213"), QStringLiteral("5")), QStringLiteral("    -12-13   :  : 5"));
}

// Gives each test a fresh simulator with one known member, and settings that point the client at
// it.
class OneMoaClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulator has to be listening before its host and port are saved; ASSERT_TRUE ends
        // the setup here if it cannot.
        ASSERT_TRUE(sim.listen());
        SaveSetting(QString::fromUtf16(kOneMoaHostKey), sim.hostPort());
        // Three seconds: the simulator's answer comes within them on a machine busy with other tests (a
        // late one comes after six).
        SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("3"));
        // The flag outlives a test, so a failure in an earlier one would still show here.
        OneMoaReportFailed = 0;
        sim.addMember({QStringLiteral("010-1234-5678"), QStringLiteral("1234567890123"), QStringLiteral("홍길동"), 1500});
    }
    QString base() const { return QStringLiteral("http://") + sim.hostPort() + QStringLiteral("/ONE/C100.mart"); }
    // Returns the log lines for one slip date, decoded from CP949. A file that cannot be opened
    // gives an empty list, so a missing log and an empty one look the same to the caller.
    QStringList logLines(const QString& date) const
    {
        QFile f(OneMoaLogPath(date));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = FromCp949(f.readAll()).split(QStringLiteral("\r\n"));
        // The line break that ends the last line leaves an empty piece after the split, which
        // would spoil the line counts.
        lines.removeAll(QString());
        return lines;
    }

    // Members are destroyed in reverse order, so the simulator goes first and the directories
    // outlast it.
    IsolatedDirs dirs;
    OneMoaSimServer sim;
};

TEST_F(OneMoaClientTest, AddressesAsBuilt)
{
    EXPECT_EQ(PersonFindAddress(QStringLiteral("010-1234-5678"), QStringLiteral("C01")),
              base() + QStringLiteral("?mode=proc_pos_personfind&person_num=010-1234-5678&clienttel=&clientcode=C01"));
    // The fields are filled by position, so their order in the struct matters here. The blank in
    // the user name is dropped before encoding, while the one between date and time stays plain.
    // Using 300 points leaves buypoint at 0.
    OneMoaSaleReport s{QStringLiteral("C01"), QStringLiteral("1234567890123"), C("-2.5"), QStringLiteral("20261213"),
                       QStringLiteral("120000"), 300, QStringLiteral("김 계산"), QStringLiteral("192.168.0.7 (POS 1)")};
    EXPECT_EQ(SellsAddress(s),
              base() + QStringLiteral("?mode=proc_pos_sells&salecode=C01&personcode=1234567890123&totalamount=-2.5&buypoint=0"
                                      "&buy_datetime=2026-12-13 12:00:00&usepoint=300&old_buydatetime=&gubun=G"
                                      "&pos_username=%EA%B9%80%EA%B3%84%EC%82%B0&pos_pcip=192.168.0.7 (POS 1)"));
    // The product name loses its blanks before it is encoded, and the decimal 2.5 is written as it
    // stands.
    OneMoaLineReport l{QStringLiteral("C01"), QStringLiteral("P9"), QStringLiteral("880 1&x"), QStringLiteral("새 우 깡"),
                       C("900"), C("2.5"), QStringLiteral("20261213"), QStringLiteral("120000")};
    EXPECT_EQ(SellsListAddress(l),
              base() + QStringLiteral("?mode=proc_pos_sellslist&salecode=C01&personcode=P9&productcode=880 1&x"
                                      "&productname=%EC%83%88%EC%9A%B0%EA%B9%A1&price=900&qty=2.5&couphoncode="
                                      "&buy_datetime=2026-12-13 12:00:00"));
    // Name and address are treated differently: the blank in the name is dropped, the one in
    // personjuso is kept as %20. An empty field still sends its key, as the closing 'ordertel='
    // shows.
    OneMoaRegistration r{QStringLiteral("C01"), QStringLiteral("홍 길동"), QStringLiteral("010-1-2"), QStringLiteral("0"),
                         QStringLiteral("0000-00-00"), QStringLiteral("M"), QStringLiteral("서울 1"), QString()};
    EXPECT_EQ(PersonRegAddress(r),
              base() + QStringLiteral("?mode=proc_person_reg_order&salescode=C01&personname=%ED%99%8D%EA%B8%B8%EB%8F%99"
                                      "&persontel=010-1-2&salespoint=0&clientcode=&personbirth=0000-00-00&personsex=M"
                                      "&personjuso=%EC%84%9C%EC%9A%B8%201&ordertel="));
}

TEST_F(OneMoaClientTest, RequestReadsTheLastRowAndTheWireCarriesTheBlank)
{
    // The request fills this map with the values of the keys asked for; the same map is handed to
    // the second request.
    QHash<QString, QString> v;
    const QStringList keys{QStringLiteral("personcode"), QStringLiteral("personname"), QStringLiteral("usingpoint")};
    ASSERT_TRUE(OneMoaRequest(PersonFindAddress(QStringLiteral("010-1234-5678"), QStringLiteral("C01")), keys, v));
    EXPECT_EQ(v.value(QStringLiteral("personcode")), QStringLiteral("1234567890123"));
    EXPECT_EQ(v.value(QStringLiteral("personname")), QStringLiteral("홍길동"));
    EXPECT_EQ(v.value(QStringLiteral("usingpoint")), QStringLiteral("1500"));

    ASSERT_TRUE(OneMoaRequest(SellsAddress({QStringLiteral("C01"), QStringLiteral("1"), C("1"), QStringLiteral("20261213"),
                                            QStringLiteral("120000"), 0, QString(), QString()}),
                              {QStringLiteral("resultcode")}, v));
    // SellsAddress leaves a plain blank between date and time, which may not stand in a request
    // line. The raw target must therefore carry it as %20, and the decoded value below must be the
    // blank again.
    EXPECT_EQ(sim.targets.last().count(QStringLiteral("buy_datetime=2026-12-13%2012:00:00")), 1) << sim.targets.last().toStdString();
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sells"), QStringLiteral("buy_datetime")),
              QStringList{QStringLiteral("2026-12-13 12:00:00")});
}

// The success rule on report replies, served by a tiny fixed-body server (the stand-in answers
// well-formed rows only).
TEST_F(OneMoaClientTest, SuccessRuleOnTheLastRow)
{
    struct Case { const char* body; bool failed; const char* msg; };
    // Only the last row counts: 0 followed by 9 fails with the message of the 9, while 9 followed
    // by 0 succeeds and the earlier message is dropped. The code may be the number 0 or the text
    // '0'. A reply that is no array of objects, or whose code is itself an object, fails without a
    // message. Double quotes in a message come back as backquotes.
    const Case cases[] = {
        {"[]", true, ""},
        {"[{\"resultcode\":\"0\",\"returnmsg\":\"\"}]", false, ""},
        {"[{\"resultcode\":0}]", false, ""},
        {"[{\"resultcode\":\"0\"},{\"resultcode\":\"9\",\"returnmsg\":\"한도 초과\"}]", true, "한도 초과"},
        {"[{\"resultcode\":\"9\",\"returnmsg\":\"it's\"},{\"resultcode\":\"0\"}]", false, ""},
        {"{\"resultcode\":\"0\"}", true, ""},
        {"[1]", true, ""},
        {"[{\"resultcode\":{\"a\":1}}]", true, ""},
        {"[{\"resultcode\":\" 7 \",\"returnmsg\":\"say \\\"no\\\"\"}]", true, "say `no`"},
        {"<html>500</html>", true, ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own server on a port the system picks, closed at the end of the
        // round.
        QTcpServer fixed;
        ASSERT_TRUE(fixed.listen(QHostAddress::LocalHost));
        const QByteArray body(c.body);
        // The outer lambda may hold references because it is called only while the send below runs
        // the event loop. The inner one copies the body, so it does not depend on that local.
        QObject::connect(&fixed, &QTcpServer::newConnection, &fixed, [&] {
            QTcpSocket* s = fixed.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, body] {
                s->readAll();
                // The length is counted in UTF-8 bytes, not characters, which matters for the
                // Korean message.
                s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
        // Without this, a successful case after a failed one would still read 1.
        OneMoaReportFailed = 0;
        const OneMoaSendResult r = SendOneMoaChit(QStringLiteral("http://127.0.0.1:%1/ONE/C100.mart?mode=proc_pos_sells").arg(fixed.serverPort()));
        EXPECT_EQ(r.failed, c.failed) << c.body;
        EXPECT_EQ(r.replyMsg, QString::fromUtf8(c.msg)) << c.body;
        EXPECT_EQ(OneMoaReportFailed, c.failed ? 1 : 0) << c.body;
    }
    // A success never clears the report's failure.
    OneMoaReportFailed = 1;
    EXPECT_FALSE(SendOneMoaChit(SellsAddress({})).failed);
    EXPECT_EQ(OneMoaReportFailed, 1);
}

// A dead service costs one bounded wait per request, and the event loop runs all along.
TEST_F(OneMoaClientTest, DeadServiceReturnsWithinTheTimeOut)
{
    const QString address = SellsAddress({QStringLiteral("C01"), QStringLiteral("1"), C("1"), QStringLiteral("20261213"),
                                          QStringLiteral("120000"), 0, QString(), QString()});
    struct Case { const char* name; OneMoaSimMode mode; int lateMs; };
    // Six seconds for the late answer is twice the saved time-out of three, so the client must
    // have given up before it comes.
    for (const Case c : {Case{"never", OneMoaSimMode::Never, 0}, {"late", OneMoaSimMode::Late, 6000},
                         {"cut", OneMoaSimMode::Cut, 0}, {"garbled", OneMoaSimMode::Garbled, 0},
                         {"refused", OneMoaSimMode::Refuse, 0}}) {
        sim.setMode(c.mode, c.lateMs);
        int ticks = 0;
        // Ticks can only be counted if the event loop runs during the send, which is how the test
        // sees that the wait does not block.
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(50);
        OneMoaReportFailed = 0;
        // The three-second time-out plus four seconds of slack for a busy machine. Waiting for the
        // late answer at six seconds would still fit, so it is the check on r.failed that rules
        // that out.
        const QDeadlineTimer bound(3000 + 4000);
        const OneMoaSendResult r = SendOneMoaChit(address);
        EXPECT_FALSE(bound.hasExpired()) << c.name;
        EXPECT_TRUE(r.failed) << c.name;
        EXPECT_TRUE(r.replyMsg.isEmpty()) << c.name;
        EXPECT_EQ(OneMoaReportFailed, 1) << c.name;
        // The other modes can end before the first tick at 50 ms, so no tick may be demanded of
        // them.
        if (c.mode == OneMoaSimMode::Never || c.mode == OneMoaSimMode::Late) {
            EXPECT_GT(ticks, 0) << c.name;
        }
    }
    // The same address succeeds once the service answers again, so the failures leave nothing
    // behind that blocks a later send.
    sim.setMode(OneMoaSimMode::Answer);
    EXPECT_FALSE(SendOneMoaChit(address).failed);
}

// A report leaves once: a connection that ends before the answer is no answer (the service may have
// counted it), never a second report.
TEST_F(OneMoaClientTest, AReportLeavesOnceWhenItsConnectionEndsBeforeTheAnswer)
{
    const QString address = SellsAddress({QStringLiteral("C01"), QStringLiteral("1"), C("1"), QStringLiteral("20261213"),
                                          QStringLiteral("120000"), 0, QString(), QString()});
    sim.setMode(OneMoaSimMode::Hangup);
    // Starts the list of received targets empty, so that the counts below cover this one report.
    sim.clear();
    OneMoaReportFailed = 0;
    const OneMoaSendResult r = SendOneMoaChit(address);
    EXPECT_TRUE(r.failed);
    // The request did go out, so the result must say that no answer came and not that nothing was
    // sent; the two call for different handling, as only an unsent report is surely uncounted.
    EXPECT_TRUE(r.noAnswer);
    EXPECT_FALSE(r.notSent);
    EXPECT_EQ(OneMoaReportFailed, 1);
    // Keeps the event loop running for 300 ms, since a repeat could arrive after the send has
    // returned. False means the wait ran out with no second request; the count after it also rules
    // out none at all.
    EXPECT_FALSE(WaitOnEvents([&] { return sim.targets.size() > 1; }, 300));
    EXPECT_EQ(sim.targets.size(), 1);
}

TEST_F(OneMoaClientTest, LogLinesPerSlipDate)
{
    const QString addr = QStringLiteral("http://h/ONE/C100.mart?mode=proc_pos_sells&buy_datetime=2026-12-13 12:00:00");
    LogOneMoaOk(QStringLiteral("20261213"), QStringLiteral("120000"), QStringLiteral("15"), QStringLiteral("WriteChit"), addr, QString());
    LogOneMoaFail(QStringLiteral("20261213"), QStringLiteral("120000"), QStringLiteral("15"),
                  QStringLiteral("WriteGods-2:새우깡,큰것"), addr, QStringLiteral("실패"));
    LogOneMoaOk(QStringLiteral("20261214"), QStringLiteral("080000"), QStringLiteral("1"), QStringLiteral("WriteChit"), addr, QString());
    EXPECT_EQ(logLines(QStringLiteral("20261213")),
              (QStringList{QStringLiteral("O,20261213,120000,15,WriteChit,") + addr + u',',
                           QStringLiteral("X,20261213,120000,15,WriteGods-2:새우깡,큰것,") + addr + QStringLiteral(",실패")}));
    // Fields are not quoted: a line has 7 of them, and the comma inside the step name makes 8
    // pieces. Code that splits such a line cannot rely on fixed positions after the step.
    EXPECT_EQ(logLines(QStringLiteral("20261213"))[1].split(u',').size(), 8);
    // The slip date chooses the file, so the third line is alone in its own.
    EXPECT_EQ(logLines(QStringLiteral("20261214")).size(), 1);

    // A log that cannot be written costs nothing but the line.
    QFile::remove(OneMoaLogPath(QStringLiteral("20261215")));
    // The date 'x' serves only to learn the log folder. Any file of this name is removed first,
    // because mkpath cannot make a folder where a file stands.
    QFile blocker(QFileInfo(OneMoaLogPath(QStringLiteral("x"))).absolutePath() + QStringLiteral("/OneMoaError20261215.Txt"));
    ASSERT_TRUE(QDir().mkpath(blocker.fileName()));   // a folder where the file would go
    LogOneMoaOk(QStringLiteral("20261215"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("WriteChit"), addr, QString());
    EXPECT_TRUE(logLines(QStringLiteral("20261215")).isEmpty());
}

} // namespace
