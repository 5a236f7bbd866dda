// The offline upload sends every row exactly once whatever is cut: every statement and COMMIT
// failed in turn, a main COMMIT whose answer is lost, the process killed at each statement, the
// link cut by a relay at random points of a 50-slip upload, and two terminals uploading at once.
// After each, the next login's upload completes and every row is on the main database once.
#include "exchange/upload_fixture.h"

#include "core/unique_id.h"
#include "support/kill_child.h"
#include "support/sweep_slice.h"
#include "support/tcp_relay.h"
#include "support/two_db_sweep.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

using namespace uploadtest;

namespace {

bool IsUploadCommit(const QString& sql)
{
    return sql.trimmed().compare(u"COMMIT"_s, Qt::CaseInsensitive) == 0;
}

class UploadFaults : public UploadTest {
protected:
    // What an offline day leaves: slips, loose money slips, audit rows and closings.
    void day(int slips)
    {
        for (int i = 0; i < slips; ++i) {
            OfflineSlip s;
            s.no = 100003 + i * 10;
            s.wrttime = QStringLiteral("%1").arg(100000 + i, 6, 10, QLatin1Char('0'));
            s.money = i % 3 == 0 ? 1 : 0;
            s.staged = i % 2 == 0;
            s.customer = i % 4 == 0 ? 55 : 0;
            if (i == 1 && cardsAndDelivery_) {
                s.cardSlots = {0, 1};
                s.delivery = true;
            }
            // Every second slip with its sale's id, the others as a program before ids left them.
            if (withIds_ && i % 2 == 1)
                s.id = NewUniqueId();
            addSlip(s);
        }
        addLooseMoney(2021, 7, 1, "080000");
        addLooseMoney(2021, 6, 1, "080000");
        addLog(2021, 7, 1, u"a'b"_s);
        addLog(2021, 7, 2, u"a'b"_s);
        addLog(2021, 6, 1, u"c"_s);
        addClosing(1, "200000");
        addClosing(2, "210000");
        slips_ = slips;
    }
    // Every row on the main database once and marked locally, the queue matching.
    void expectAllSentOnce()
    {
        const int slips = slips_;
        const int withMoney = (slips + 2) / 3;
        const int withCst = (slips + 3) / 4;
        EXPECT_EQ(onMain(u"PanChit2107"_s), slips);
        EXPECT_EQ(onMain(u"PanList2107"_s), slips);
        EXPECT_EQ(onMain(u"PanGods2107"_s), 2 * slips);
        EXPECT_EQ(onMain(u"PanMoney2107"_s), withMoney + 1);
        EXPECT_EQ(onMain(u"PanMoney2106"_s), 1);
        EXPECT_EQ(onMain(u"PosLogs2107"_s), 2);
        EXPECT_EQ(onMain(u"PosLogs2106"_s), 1);
        EXPECT_EQ(onMain(u"TemData"_s), 2);
        EXPECT_EQ(MainConn.query(u"SELECT CcdCnt FROM CstCode WHERE CcdKey=55"_s).getInt(0), 10 + withCst);
        EXPECT_EQ(count(MainConn, u"SELECT count(DISTINCT PctWrttime) FROM PanChit2107"_s), slips);
        EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0"_s), 0);
        EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanMoney2107 WHERE PmoJunsong=0"_s), 0);
        EXPECT_EQ(onLocal(u"SELECT count(*) FROM PosLogs2107 WHERE PlgSss1=0"_s), 0);
        EXPECT_EQ(onLocal(u"SELECT count(*) FROM TemData"_s), 0);
        EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChitOff"_s), 0);
        EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChitOn"_s), (slips + 1) / 2);
        EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanListOn"_s), (slips + 1) / 2);
        // The queue rows name slips that are on the main database.
        int queued = 0;
        for (Recordset rs = PosConn.query(u"SELECT PctChtNo FROM PanChitOn"_s); !rs.eof(); rs.moveNext())
            queued += count(MainConn, u"SELECT count(*) FROM PanChit2107 WHERE PctChtNo=?"_s, {rs.getInt(0)});
        EXPECT_EQ(queued, (slips + 1) / 2);
        if (cardsAndDelivery_) {
            EXPECT_EQ(onMain(u"PanCard2107"_s), 2);
            EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM PanCard2107 c WHERE EXISTS (SELECT 1 FROM PanChit2107 h "
                                      "WHERE h.PctChtNo=c.PcdChtNo AND h.PctWrttime='100001')"_s),
                      2);
            EXPECT_EQ(onMain(u"DlvChit2107"_s), 1);
            EXPECT_EQ(onLocal(u"SELECT count(*) FROM DlvChit2107 WHERE DlvJunsong=0"_s), 0);
        }
    }
    // The databases as before the upload.
    void resetDay()
    {
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PanMoney2107", "PanMoney2106", "PosLogs2107",
                              "PosLogs2106", "TemData", "DlvChit2107", "PanCard2107"})
            if (SchemaTableExists(MainConn, QLatin1String(t)))
                MainConn.execute(u"DELETE FROM "_s + QLatin1String(t));
        MainConn.execute(u"UPDATE CstCode SET CcdCnt=10, CcdTcnt=10, CcdVelda=1000"_s);
        MainConn.execute(u"DELETE FROM SaleId"_s);
        PosConn.execute(u"DELETE FROM SaleId"_s);
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PanMoney2107", "PanMoney2106", "PosLogs2107",
                              "PosLogs2106", "TemData", "PanChitOn", "PanListOn", "PanChitOff", "PanListOff",
                              "PanCard2107", "DlvChit2107"})
            PosConn.execute(u"DELETE FROM "_s + QLatin1String(t));
        day(slips_);
    }
    // The next login: both connections anew, then an upload that must complete.
    void nextLogin()
    {
        SetStatementHook({});
        reopen();
        try {
            upload();
        } catch (const PosError& e) {
            ADD_FAILURE() << "the next login's upload failed: " << e.description().toStdString();
        }
    }
    int slips_ = 0;
    bool cardsAndDelivery_ = false;   // the second slip paid by two cards and delivered
    bool withIds_ = false;            // every second slip with its sale's id
};

TEST_P(UploadFaults, EachStatementAndCommitFailedInTurnSendsEveryRowOnce)
{
    day(2);
    upload();   // the month tables made, so every run sends the same statements
    resetDay();
    QStringList clean;
    SetStatementHook([&](const QString& sql) { clean << sql.simplified(); });
    upload();
    SetStatementHook({});
    expectAllSentOnce();
    ASSERT_GT(clean.size(), 40);

    struct Run {
        int nth;
        PosError::Kind kind;
        bool commitThrough;   // the COMMIT reaches the main database, its answer is lost
    };
    std::vector<Run> runs;
    for (int n = 1; n <= clean.size(); ++n) {
        runs.push_back({n, PosError::Other, false});
        if (IsUploadCommit(clean[n - 1])) {
            runs.push_back({n, PosError::ConnectionLost, false});
            runs.push_back({n, PosError::ConnectionLost, true});
        }
    }
    const SweepSlice slice;
    int step = 0;
    for (const Run& r : runs) {
        if (!slice.takes(++step))
            continue;
        SCOPED_TRACE(std::to_string(r.nth) + (r.commitThrough ? " through" : r.kind == PosError::ConnectionLost ? " lost" : "")
                     + ": " + clean[r.nth - 1].left(80).toStdString());
        resetDay();
        int seen = 0;
        SetStatementHook([&](const QString& sql) {
            if (++seen != r.nth)
                return;
            // Only the main database's COMMIT (the local one comes when no main transaction is open).
            if (r.commitThrough && IsUploadCommit(sql) && MainConn.transDepth() > 0)
                QSqlQuery(MainConn.database()).exec(u"COMMIT"_s);
            throw PosError(-1, QStringLiteral("장애 %1").arg(r.nth), r.kind);
        });
        try {
            upload();
        } catch (const PosError&) {
        }
        nextLogin();
        expectAllSentOnce();
        if (HasFailure())
            return;
    }
}

// An upload stopped by a failure keeps the local marks of every row the main database committed
// before it: the local sent marks match the main rows table by table, before any next login.
TEST_P(UploadFaults, FailureKeepsTheMarksOfEveryRowMainCommitted)
{
    day(4);
    upload();   // the month tables made, so every run sends the same statements
    resetDay();
    // The local COMMITs are left out: a batch of marks that cannot commit is found on main next time.
    std::vector<bool> localCommit;
    SetStatementHook([&](const QString& sql) { localCommit.push_back(IsUploadCommit(sql) && MainConn.transDepth() == 0); });
    upload();
    SetStatementHook({});
    const int total = int(localCommit.size());
    ASSERT_GT(total, 40);
    struct Marked {
        const char* main;
        const char* localSent;
    };
    const Marked tables[] = {
        {"PanChit2107", "SELECT count(*) FROM PanChit2107 WHERE PctJunsong=1"},
        {"PanGods2107", "SELECT count(*) FROM PanGods2107 WHERE PcgJunsong=1"},
        {"PanMoney2107", "SELECT count(*) FROM PanMoney2107 WHERE PmoJunsong=1"},
        {"PanMoney2106", "SELECT count(*) FROM PanMoney2106 WHERE PmoJunsong=1"},
        {"PosLogs2107", "SELECT count(*) FROM PosLogs2107 WHERE PlgSss1=1"},
        {"PosLogs2106", "SELECT count(*) FROM PosLogs2106 WHERE PlgSss1=1"},
        {"TemData", "SELECT 2-count(*) FROM TemData"},
    };
    for (int nth = 1; nth <= total; ++nth) {
        if (localCommit[std::size_t(nth - 1)])
            continue;
        resetDay();
        QString failed;
        int seen = 0;
        SetStatementHook([&](const QString& sql) {
            if (++seen == nth) {
                failed = sql.simplified().left(80);
                throw PosError(-1, QStringLiteral("장애 %1").arg(nth));
            }
        });
        try {
            upload();
        } catch (const PosError&) {
        }
        SetStatementHook({});
        SCOPED_TRACE(std::to_string(nth) + ": " + failed.toStdString());
        EXPECT_EQ(MainConn.transDepth(), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
        for (const Marked& t : tables)
            EXPECT_EQ(onLocal(QLatin1String(t.localSent)), onMain(QLatin1String(t.main))) << t.main;
        if (HasFailure())
            return;
    }
}

// Runs in a child process: the upload on the parent's databases, SIGKILLed when the statement
// numbered ZEVPOS_UPLOAD_KILL_AT is about to go out (0: lists the statements, -1: runs whole).
TEST(UploadKillChild, Upload)
{
    const QString mainText = qEnvironmentVariable("ZEVPOS_UPLOAD_MAIN");
    if (mainText.isEmpty())
        GTEST_SKIP() << "run by UploadFaults";
    IsolatedDirs dirs;
    platform::ScriptedServices services;
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = qEnvironmentVariable("ZEVPOS_UPLOAD_LOCAL");
    MainConn.open(mainText, ShareMode::Separate);
    PosConn.open(PosSettings.gsSetPosDB, ShareMode::Separate);
    PosOnLineMode = 1;
    const int killAt = ServeKillRuns(u"ZEVPOS_UPLOAD"_s);
    int seen = 0;
    SetStatementHook([&](const QString& sql) {
        if (++seen == killAt)
            std::raise(SIGKILL);
        if (killAt == 0)
            std::printf("STMT %d %s\n", seen, sql.simplified().toUtf8().constData());
    });
    RecordedProgress p;
    UploadOfflineSales(p);
    SetStatementHook({});
    std::fflush(stdout);
    MainConn.close();
    PosConn.close();
}

// Starts the child on these databases (local: another terminal's file), run whole; returns its process.
std::unique_ptr<ChildProcess> StartUploadChild(const QString& mainText, const QString& local)
{
    return StartChildTest(u"UploadKillChild.Upload"_s, {{u"ZEVPOS_UPLOAD_MAIN"_s, mainText},
                                                        {u"ZEVPOS_UPLOAD_LOCAL"_s, local},
                                                        {u"ZEVPOS_UPLOAD_KILL_AT"_s, u"-1"_s}});
}

TEST_P(UploadFaults, KilledAtEachStatementLosesAndDoublesNothing)
{
    day(2);
    upload();   // the month tables made, so every child sends the same statements
    resetDay();
    MainConn.close();
    PosConn.close();
    // The child on these databases (local: another terminal's file).
    KillRuns runs(u"UploadKillChild.Upload"_s, u"ZEVPOS_UPLOAD"_s, [&] {
        return ChildVars{{u"ZEVPOS_UPLOAD_MAIN"_s, connText()}, {u"ZEVPOS_UPLOAD_LOCAL"_s, localText}};
    });
    QString out;
    ASSERT_FALSE(runs.run(0, &out));
    const QStringList listing = out.split(u'\n').filter(u"STMT "_s);
    reopen();
    expectAllSentOnce();
    ASSERT_GT(listing.size(), 40);
    const SweepSlice slice;
    for (int n = 1; n <= listing.size(); ++n) {
        if (!slice.takes(n))
            continue;
        SCOPED_TRACE(listing[n - 1].left(100).toStdString());
        resetDay();
        MainConn.close();
        PosConn.close();
        EXPECT_TRUE(runs.run(n)) << "the child was not killed";
        nextLogin();
        expectAllSentOnce();
        if (HasFailure())
            return;
    }
}

// The audit rows of a run are written after one read of the main rows they meet: another terminal
// taking a sequence in between undoes the run, which goes again row by row, each row once and
// under a free sequence, the other terminal's row kept.
TEST_P(UploadFaults, AuditSequenceTakenByAnotherTerminalMidRunIsSentOnce)
{
    if (GetParam() == DbEngine::SQLite)
        GTEST_SKIP() << "a SQLite main takes one writer at a time: nobody writes between the read and the insert";
    day(1);
    Connection other;
    other.open(connText(), ShareMode::Separate);
    bool taken = false;
    SetStatementHook([&](const QString& sql) {
        if (taken || !sql.trimmed().startsWith(u"INSERT INTO PosLogs2107"_s, Qt::CaseInsensitive))
            return;
        taken = true;
        testrows::InsertRow(other, u"PosLogs2107"_s, u"PosLogs"_s,
                            {{u"PlgYear"_s, 2021}, {u"PlgMon"_s, 7}, {u"PlgDay"_s, 4}, {u"PlgDate"_s, u"20210704"_s},
                             {u"PlgChtNo"_s, 1}, {u"PlgTime"_s, u"101010"_s}, {u"PlgNo"_s, 1}, {u"PlgSeq"_s, 1},
                             {u"PlgPosNo"_s, 3}, {u"PlgPsnKey"_s, 7}, {u"PlgSel"_s, 6}, {u"PlgText1"_s, u"다른 단말"_s},
                             {u"PlgSss1"_s, 0}});
    });
    upload();
    SetStatementHook({});
    other.close();
    ASSERT_TRUE(taken);
    const auto seqs = [&] {
        QStringList out;
        for (Recordset rs = MainConn.query(u"SELECT PlgSeq, PlgText1 FROM PosLogs2107 ORDER BY PlgSeq"_s); !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1 %2").arg(rs.getInt(0)).arg(rs.getText(1));
        return out.join(u'|');
    };
    EXPECT_EQ(seqs(), u"1 다른 단말|2 a'b|3 a'b"_s);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PosLogs2107 WHERE PlgSss1=0"_s), 0);
    // Sent again from the start: every row is found there.
    PosConn.execute(u"UPDATE PosLogs2107 SET PlgSss1=0"_s);
    nextLogin();
    EXPECT_EQ(seqs(), u"1 다른 단말|2 a'b|3 a'b"_s);
}

TEST_P(UploadFaults, TwoTerminalsUploadingAtOnceBothSucceed)
{
    // The second terminal's day: the same slip numbers, its own terminal number.
    const QString other = QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=") + dirs.filePath(u"other.db"_s);
    {
        Connection mine = PosConn;
        PosConn.open(other, ShareMode::Separate);
        for (const char* t : {"TemData", "PanChitOff", "PanListOff", "PanChitOn", "PanListOn", "SaleId"})
            CreateCatalogueTable(PosConn, QLatin1String(t), QLatin1String(t));
        localMonth(2021, 7);
        for (int i = 0; i < 20; ++i) {
            OfflineSlip s;
            s.no = 100000 + i * 10;
            s.wrttime = QStringLiteral("%1").arg(100000 + i, 6, 10, QLatin1Char('0'));
            s.posNo = 4;
            s.money = 1;
            addSlip(s);
        }
        PosConn = mine;
    }
    for (int i = 0; i < 20; ++i) {
        OfflineSlip s;
        s.no = 100000 + i * 10;
        s.wrttime = QStringLiteral("%1").arg(100000 + i, 6, 10, QLatin1Char('0'));
        s.money = 1;
        addSlip(s);
    }
    MainConn.close();
    PosConn.close();
    auto a = StartUploadChild(connText(), localText);
    auto b = StartUploadChild(connText(), other);
    ASSERT_TRUE(a->waitForFinished(120000));
    ASSERT_TRUE(b->waitForFinished(120000));
    EXPECT_EQ(a->exitCode(), 0) << a->readAllStandardOutput().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAllStandardOutput().toStdString();
    reopen();
    EXPECT_EQ(onMain(u"PanChit2107"_s), 40);
    EXPECT_EQ(onMain(u"PanGods2107"_s), 80);
    EXPECT_EQ(onMain(u"PanMoney2107"_s), 40);
    EXPECT_EQ(count(MainConn, u"SELECT count(DISTINCT PmoNo) FROM PanMoney2107"_s), 40);
    EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM (SELECT DISTINCT PctPosNo, PctWrttime FROM PanChit2107) x"_s), 40);
    // Every slip's lines carry its main number.
    EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM PanGods2107 g WHERE NOT EXISTS (SELECT 1 FROM PanChit2107 c "
                              "WHERE c.PctChtNo=g.PcgChtNo)"_s),
              0);
}

TEST_P(UploadFaults, RelayCutsTheLinkAtRandomPointsOfAFiftySlipUpload)
{
    if (!isPostgres())
        GTEST_SKIP() << "the relay cuts network links";
    const auto [host, port] = ConnServer(connText());
    TcpRelay relay(host, port);
    ASSERT_TRUE(relay.started()) << relay.error().toStdString();
    const QString relayed = RelayedConnText(connText(), relay);
    PosSettings.gsSetMainDB = relayed;
    day(50);
    // The statements of a whole upload, to pick the points from.
    int total = 0;
    {
        MainConn.open(relayed, ShareMode::Separate);
        SetStatementHook([&](const QString&) { ++total; });
        upload();
        SetStatementHook({});
        expectAllSentOnce();
        resetDay();
    }
    QRandomGenerator random(53);
    std::vector<int> points;
    for (int i = 0; i < 20; ++i)
        points.push_back(1 + int(random.bounded(quint32(total))));
    std::sort(points.begin(), points.end());
    int seen = 0;
    std::size_t next = 0;
    int cuts = 0;
    for (int run = 0; run < 40 && next <= points.size(); ++run) {
        MainConn.open(relayed, ShareMode::Separate);
        PosConn.open(localText, ShareMode::Separate);
        SetStatementHook([&](const QString&) {
            if (++seen == (next < points.size() ? points[next] : -1)) {
                ++next;
                relay.resetAll();
            }
        });
        try {
            upload();
            SetStatementHook({});
            if (next >= points.size())
                break;
        } catch (const PosError&) {
            ++cuts;
        }
        SetStatementHook({});
        while (next < points.size() && points[next] <= seen)
            ++next;
    }
    EXPECT_GT(cuts, 5);
    MainConn.open(relayed, ShareMode::Separate);
    upload();
    expectAllSentOnce();
}

// The upload under the one sweep of every write across two databases: after whatever stopped it
// and the next login's upload, every slip with its lines, tender list, card rows, delivery, money
// slips, audit rows and closings is on the main database once, every local row marked sent, the
// customer counted once and the customer server's queue holding each staged sale once.
TEST_P(UploadFaults, TwoDatabaseSweep)
{
    cardsAndDelivery_ = true;
    withIds_ = true;
    day(2);
    upload();   // the month tables made, so every run sends the same statements
    twodb::Path p;
    p.arrange = [&] { resetDay(); };
    p.act = [&] { upload(); };
    p.nextTry = [&](bool) { nextLogin(); };
    p.check = [&](const std::string&) {
        expectAllSentOnce();
        // The first slip's customer: one more visit and its amount, once.
        const Recordset cst = MainConn.query(u"SELECT CcdTcnt, CcdVelda FROM CstCode WHERE CcdKey=55"_s);
        EXPECT_EQ(cst.getInt(0), 11);
        EXPECT_EQ(cst.getMoney(1), Currency::fromInt(11000));
    };
    p.killChild = u"UploadKillChild.Upload"_s;
    p.killPrefix = u"ZEVPOS_UPLOAD"_s;
    // The identity faults: the terminal's file restored from the copy taken before the upload
    // (every slip unsent again: each found on main and only marked), or a new file with the
    // terminal's number whose day is alike to the second and the won (each of its sales its own
    // id): the new file's sales go up beside the old file's, each once.
    p.identity.writer = "offline upload";
    p.identity.again = [&] {
        for (Recordset rs = PosConn.query(u"SELECT PctDate, PctChtNo, PctPosNo, PctWrtdate, PctWrttime FROM PanChit2107"_s);
             !rs.eof(); rs.moveNext()) {
            PosConn.execute(u"DELETE FROM SaleId WHERE SidDate=? AND SidChtNo=?"_s, {rs.getText(0), rs.getInt(1)});
            RecordSaleId(PosConn, NewUniqueId(), SaleSlipKind::Slip,
                         {u"2107"_s, rs.getText(0), rs.getInt(1), rs.getInt(2), rs.getText(3), rs.getText(4)});
        }
        upload();
    };
    p.identity.check = [&](const std::string& run, int writes) {
        if (writes == 1) {
            p.check(run);
            return;
        }
        EXPECT_EQ(onMain(u"PanChit2107"_s), 2 * slips_);
        EXPECT_EQ(onMain(u"PanGods2107"_s), 4 * slips_);
        EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0"_s), 0);
        for (Recordset rs = PosConn.query(u"SELECT SidId FROM SaleId WHERE SidCopy=0"_s); !rs.eof(); rs.moveNext())
            EXPECT_TRUE(SaleOnMain(MainConn, rs.getText(0).trimmed()).has_value());
        EXPECT_EQ(MainConn.query(u"SELECT CcdTcnt FROM CstCode WHERE CcdKey=55"_s).getInt(0), 12);
    };
    twodb::Sweep("offline upload", p);
}

ZEVPOS_DB_TEST(UploadFaults);

} // namespace
