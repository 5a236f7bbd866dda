// The KICC client against its loopback agent: the request as the agent decodes it, the reply
// read from code page 949, and every failure mode ending within its bound.
#include "core/event_wait.h"
#include "core/pos_error.h"
#include "devices/kicc_client.h"
#include "kicc_sim_server.h"
#include "van/van_reply.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace van;

namespace {

// Short bounds, so a silent agent ends the test quickly: the whole exchange at most 1.5 s.
const KiccTimeouts kShort{0, 500, 500, 500};

struct Outcome {
    QString reply;
    int status = 0;
    long error = 0;
};

Outcome Exchange(quint16 port, const QString& req, const KiccTimeouts& t = kShort)
{
    Outcome o;
    try {
        o.reply = KiccExchange(QStringLiteral("127.0.0.1"), QString::number(port), req, t, &o.status);
    } catch (const PosError& e) {
        o.error = e.number();
    }
    return o;
}

TEST(KiccClient, UrlCarriesTheRequestAsItIs)
{
    EXPECT_EQ(KiccUrlText(QStringLiteral("127.0.0.1"), QStringLiteral("8090"), QStringLiteral("B1^00^1000^^^^^^^^^30^A")),
              QStringLiteral("http://127.0.0.1:8090/?callback=vqvgo69606827546116488&REQ=B1^00^1000^^^^^^^^^30^A"));
}

TEST(KiccClient, ApprovalReachesTheAgentAndComesBackInCp949)
{
    sim::KiccSimServer agent;
    ASSERT_TRUE(agent.listen());
    const QString req = QStringLiteral("D1^^7000^00^^^^^^^^^30^^^");
    const Outcome o = Exchange(agent.port(), req, KiccTimeouts::Requested());
    ASSERT_EQ(o.error, 0);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(agent.requests, QStringList{req});
    EXPECT_EQ(agent.callbacks, QStringList{QStringLiteral("vqvgo69606827546116488")});
    // On the wire the carets were percent-encoded; the agent decodes them.
    EXPECT_TRUE(agent.rawTargets.first().contains(u"%5E")) << agent.rawTargets.first().toStdString();
    EXPECT_EQ(ParseVanReply(o.reply), QStringLiteral("00"));
    EXPECT_EQ(KiccReply.RS04, QStringLiteral("0000"));
    EXPECT_EQ(KiccReply.RS12, QStringLiteral("비씨카드"));
    EXPECT_EQ(KiccReply.RS17, QStringLiteral("똠양꿍 감사합니다"));   // an extended syllable survives

    // A blank in a request travels as %20 and arrives as a blank.
    const QString withBlank = QStringLiteral("C1^^100000^13^000000^^^^^^^^^^^^^^^^12345678 0102");
    ASSERT_EQ(Exchange(agent.port(), withBlank).error, 0);
    EXPECT_EQ(agent.requests.last(), withBlank);
}

TEST(KiccClient, EveryFailureModeEndsWithinItsBound)
{
    sim::KiccSimServer agent;
    ASSERT_TRUE(agent.listen());
    struct Case {
        const char* name;
        sim::KiccAnswer answer;
        int lateMs;
        long error;        // 0: a reply came back
        int status;
        const char* suc;   // ParseVanReply of the reply
        const char* msg;
    };
    const Case cases[] = {
        {"HTTP 500: its body, no SUC", sim::KiccAnswer::Http500, -1, 0, 500, "", ""},
        {"not JSONP", sim::KiccAnswer::NotJsonp, -1, 0, 200, "", ""},
        {"a value with a comma is cut", sim::KiccAnswer::CommaValue, -1, 0, 200, "00", "승인금액 1"},
        {"late but within the bound", sim::KiccAnswer::TooLate, 100, 0, 200, "00", "정상처리"},
        {"too late", sim::KiccAnswer::TooLate, 3000, kErrKiccTimeout, 0, "", ""},
        {"never", sim::KiccAnswer::TooLate, -1, kErrKiccTimeout, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.answer = c.answer;
        agent.lateMs = c.lateMs;
        const Outcome o = Exchange(agent.port(), QStringLiteral("D1^^1000"));
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(ParseVanReply(o.reply), QString::fromUtf8(c.suc));
        EXPECT_EQ(KiccReply.MSG, QString::fromUtf8(c.msg));
    }

    // Nobody listens: the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closed = probe.serverPort();
    probe.close();
    EXPECT_EQ(Exchange(closed, QStringLiteral("D1")).error, kErrKiccCannotConnect);
    // No address at all.
    Outcome bad;
    try {
        KiccExchange(QString(), QString(), QStringLiteral("D1"), kShort);
    } catch (const PosError& e) {
        bad.error = e.number();
    }
    EXPECT_EQ(bad.error, kErrKiccCannotConnect);
}

// The simulator as a program, as an integrator runs it beside the terminal: on time, late (within
// the terminal's bound and beyond it) and lost, each by its switch.
TEST(KiccClient, TheSimulatorProgramAnswersOnTimeLateOrNever)
{
    struct Case {
        const char* name;
        QStringList switches;
        long error;   // 0: the approval came back
    };
    const Case cases[] = {
        {"on time", {}, 0},
        {"late within the bound", {QStringLiteral("--late"), QStringLiteral("100")}, 0},
        {"late beyond the bound", {QStringLiteral("--late"), QStringLiteral("3000")}, kErrKiccTimeout},
        {"lost", {QStringLiteral("--lost")}, kErrKiccTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess sim;
        sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../zevpos_kicc_sim"),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0")} + c.switches);
        ASSERT_TRUE(sim.waitForStarted(5000));
        QDeadlineTimer bound(10000);
        while (!sim.canReadLine() && !bound.hasExpired())
            sim.waitForReadyRead(100);
        const QString line = QString::fromLatin1(sim.readLine()).trimmed();
        ASSERT_TRUE(line.startsWith(QStringLiteral("zevpos_kicc_sim: listening on 127.0.0.1:"))) << line.toStdString();
        const Outcome o = Exchange(quint16(line.section(u':', -1).toUInt()), QStringLiteral("D1^^1000"));
        EXPECT_EQ(o.error, c.error);
        if (c.error == 0) {
            EXPECT_EQ(ParseVanReply(o.reply), QStringLiteral("00"));
        }
        sim.kill();
        sim.waitForFinished(5000);
    }
    // A delay that is no number is refused at the start.
    QProcess wrong;
    wrong.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../zevpos_kicc_sim"),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--late"), QStringLiteral("soon")});
    ASSERT_TRUE(wrong.waitForFinished(10000));
    EXPECT_EQ(wrong.exitCode(), 2);
}

// One Enter is one request: a connection that ends before the answer (at once, or halfway through
// a promised body) is no answer, never a second request to the agent.
TEST(KiccClient, ARequestLeavesOnceWhateverItsConnectionDoes)
{
    sim::KiccSimServer agent;
    ASSERT_TRUE(agent.listen());
    struct Case {
        const char* name;
        sim::KiccAnswer answer;
        long error;
    };
    const Case cases[] = {
        {"closed before any answer", sim::KiccAnswer::Hangup, kErrKiccConnectionLost},
        {"answered", sim::KiccAnswer::Reply, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.requests.clear();
        agent.answer = c.answer;
        const Outcome o = Exchange(agent.port(), QStringLiteral("D1^^1000"), KiccTimeouts::Requested());
        EXPECT_EQ(o.error, c.error);
        // A second request would follow at once: given a moment, none comes.
        EXPECT_FALSE(WaitOnEvents([&] { return agent.requests.size() > 1; }, 300));
        EXPECT_EQ(agent.requests.size(), 1);
    }
}

} // namespace
