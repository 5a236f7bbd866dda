// The switches to offline on either engine: when they probe, what a failed probe does (sound,
// message, local reopening, marks, month tables), and what they leave alone. The same through a
// real network failure is in relay_switch_test.cpp.
#include "support/db_fixture.h"
#include "support/failure_box.h"
#include "support/isolated_dirs.h"

#include "core/session.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "exchange/online_switch.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Drives the offline switches against the test database and a local SQLite file, with a statement
// hook playing the lost server. The hook logs each statement before it may throw, the signals
// double records sounds and marks in order, and services.msg collects the boxes, so a test
// compares what was sent, shown and changed. The connections, PosOnLineMode and CstServerState are
// globals shared with the code under test. SetUp therefore puts them in a known online state and
// TearDown takes the hooks out before the base fixture ends.
class RecordingSignals : public SwitchSignals {
public:
    QStringList calls;
    void PlayAlarm(const QString& path) override { calls << QStringLiteral("alarm ") + QFileInfo(path).fileName(); }
    // Kept out of calls, so the exact comparisons of marks see only sounds and offline marks; the
    // tests look at the last value alone.
    void SetWait(bool on) override { waiting = on; }
    void ShowOffline() override { calls << QStringLiteral("offline"); }
    void ShowCustomerServerOffline() override { calls << QStringLiteral("customer offline"); }
    bool waiting = false;
};

class OnlineSwitchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before a connection is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        localText = QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=") + dirs.filePath(u"local.db"_s);
        // Flag 0 gives the test server's text, any other flag the local file's. localText is read
        // at each call, so a test can still change it after SetUp.
        SetConnTextSource([this](int16_t flag) { return flag == 0 ? connText() : localText; });
        MainConn.open(connText());
        MainConn.execute(QStringLiteral("CREATE TABLE ComCode (CcdKey INT)"));
        PosConn.open(localText);
        PosOnLineMode = 1;
        WorkDate = {2021, 7, 15};
        SetSwitchSignals(&marks);
        // Installed last, so the statements of the setup are not in the log. Only statements
        // naming ComCode fail; those that build the local tables still run.
        SetStatementHook([this](const QString& sql) {
            sent << sql;
            if (failProbe && sql.contains(u"ComCode"))
                throw PosError(-1, QStringLiteral("server closed the connection unexpectedly"), PosError::ConnectionLost);
        });
    }
    void TearDown() override
    {
        // The hook and the text source capture this, and the signals pointer leads to a member, so
        // none of them may outlive the fixture.
        SetStatementHook({});
        SetSwitchSignals(nullptr);
        SetConnTextSource({});
        CstServerConn.close();
        CstServerState = 0;
        ClearDbState();
        DbTest::TearDown();
    }
    int probesSent() const { return int(sent.filter(u"ComCode"_s).size()); }

    IsolatedDirs dirs;
    QString localText;
    RecordingSignals marks;
    QStringList sent;
    bool failProbe = false;
};

TEST_P(OnlineSwitchTest, AnsweringServerStaysOnlineEvenWithNoCodes)
{
    EXPECT_EQ(ProbeMainConn(), 0);   // an empty ComCode still answers
    MainConn.execute(QStringLiteral("INSERT INTO ComCode VALUES (1)"));
    MainConn.execute(QStringLiteral("INSERT INTO ComCode VALUES (2)"));
    EXPECT_EQ(ProbeMainConn(), 2);
    // False means that no switch took place, not that the server is away.
    EXPECT_FALSE(CheckOnline());
    EXPECT_EQ(PosOnLineMode, 1);
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_FALSE(MainConn.sharesWith(PosConn));
    EXPECT_FALSE(marks.waiting);
}

TEST_P(OnlineSwitchTest, MissingProbeTableFailsTheProbe)
{
    MainConn.execute(QStringLiteral("DROP TABLE ComCode"));
    // No hook is involved: the engine's own error gives -1, which stays distinct from the 0 of an
    // empty table.
    EXPECT_EQ(ProbeMainConn(), -1);
}

TEST_P(OnlineSwitchTest, LostMainDatabaseSwitchesToTheLocalOneOnce)
{
    // An empty file is enough, since the recorder only notes its name.
    QFile wave(QDir(DataDir()).filePath(u"eMedal.wav"_s));
    ASSERT_TRUE(QDir().mkpath(DataDir()) && wave.open(QIODevice::WriteOnly));
    wave.close();
    failProbe = true;
    EXPECT_TRUE(CheckOnline());
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, u"오프라인으로 전환합니다 !"_s);
    EXPECT_EQ(services.msg.boxes[0].title, u"통신오류"_s);
    EXPECT_EQ(services.msg.boxes[0].style, platform::vbInformation);
    EXPECT_EQ(marks.calls, (QStringList{u"alarm eMedal.wav"_s, u"offline"_s}));
    EXPECT_EQ(PosOnLineMode, 2);
    // One link to the local file: the sale's two connections never lock each other.
    EXPECT_TRUE(MainConn.sharesWith(PosConn));
    EXPECT_EQ(MainConn.engine(), DbEngine::SQLite);
    // 2107 is the year and month of WorkDate, July 2021: the switch leaves that month's tables
    // ready in the local file.
    EXPECT_EQ(ExistsPanChitTable(QString(), 2107, 0), 1);
    EXPECT_EQ(ExistsPanGodsTable(QString(), 2107, 0), 1);
    EXPECT_FALSE(marks.waiting);

    // Offline: nothing more is probed or said.
    sent.clear();
    EXPECT_FALSE(CheckOnline());
    EXPECT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(probesSent(), 0);
}

TEST_P(OnlineSwitchTest, NoAlarmFileNoSound)
{
    failProbe = true;
    EXPECT_TRUE(CheckOnline());
    EXPECT_EQ(marks.calls, QStringList{u"offline"_s});
}

TEST_P(OnlineSwitchTest, BothDatabasesGoneEndsTheProgram)
{
    failProbe = true;
    // PosConn is already open on the good file; this text is met at the next opening, and SQLite
    // creates no missing directory.
    localText = QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=/nonexistent/dir/local.db");
    EXPECT_THROW(CheckOnline(), platform::ProgramEnded);
    ASSERT_EQ(services.msg.boxes.size(), 2u);
    EXPECT_EQ(services.msg.boxes[0].text, u"오프라인으로 전환합니다 !"_s);
    EXPECT_EQ(services.msg.boxes[1].title, u"DB연결실패"_s);
    // The connection box's numbered frame with Korean words; the engine's, naming the file, in the log.
    EXPECT_TRUE(services.msg.boxes[1].text.startsWith(u"오류번호 : "_s));
    EXPECT_TRUE(services.msg.boxes[1].text.contains(u"\r\n오류내용 : "_s));
    ExpectFailureBox(services.msg.boxes[1], FailureLog().text(), u"/nonexistent/dir/local.db"_s, u"DB연결실패"_s);
    // The offline mark is not shown although the switch notice already was.
    EXPECT_TRUE(marks.calls.isEmpty());
}

TEST_P(OnlineSwitchTest, OfflineTerminalProbesNothing)
{
    PosOnLineMode = 2;
    failProbe = true;
    EXPECT_FALSE(CheckOnline());
    EXPECT_EQ(probesSent(), 0);
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(OnlineSwitchTest, ProbeInsideATransactionSendsNothing)
{
    // PostgreSQL would fail it in an aborted transaction, and its own failure would abort one.
    MainConn.beginTrans();
    failProbe = true;
    EXPECT_EQ(ProbeMainConn(), 0);
    EXPECT_EQ(probesSent(), 0);
    MainConn.rollbackTrans();
    // The same call now fails, so it was the open transaction that held the probe back.
    EXPECT_EQ(ProbeMainConn(), -1);
}

TEST_P(OnlineSwitchTest, CustomerServerProbedOnlyWhileConnected)
{
    CstServerConn.open(connText(), ShareMode::Separate);
    failProbe = true;
    for (int16_t state : {int16_t(0), int16_t(1)}) {
        CstServerState = state;
        EXPECT_FALSE(CheckCustomerServerOnline());
    }
    EXPECT_EQ(probesSent(), 0);
    EXPECT_TRUE(services.msg.boxes.empty());

    CstServerState = 2;
    EXPECT_TRUE(CheckCustomerServerOnline());
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, u"통합고객 오프라인으로 전환합니다 !"_s);
    EXPECT_EQ(services.msg.boxes[0].title, u"통신오류"_s);
    // The state falls to 1, not 0, and 1 is among the states that are not probed, so the second
    // call below stays silent.
    EXPECT_EQ(CstServerState, 1);
    EXPECT_EQ(marks.calls, QStringList{u"customer offline"_s});
    EXPECT_TRUE(CstServerConn.isOpen());   // left as it is
    // The main connection is not the customer server's business.
    EXPECT_EQ(PosOnLineMode, 1);

    sent.clear();
    EXPECT_FALSE(CheckCustomerServerOnline());
    EXPECT_EQ(probesSent(), 0);
}

ZEVPOS_DB_TEST(OnlineSwitchTest);

} // namespace
