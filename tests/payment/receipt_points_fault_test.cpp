// Points from a receipt posted to the customer server: the receipt is attached on the main
// database and the points credited on the customer server, two COMMITs. Killed at any statement,
// the posting is credited once and attached, or neither, once the next try has run; the next try
// finishes a posting left half done and otherwise posts the receipt once.
#include "payment/commit_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "customer/receipt_points.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "exchange/server_tables.h"
#include "support/child_test.h"
#include "support/identity_faults.h"
#include "support/kill_child.h"
#include "support/sweep_slice.h"
#include "support/table_rows.h"
#include "support/two_db_sweep.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>
#include <vector>

using namespace committest;

namespace {

const QString kPrefix = QStringLiteral("ZEVPOS_RPOINTS");

// The receipt and the customer as the window loads them: the customer from the customer server,
// or (server false) from the store's own tables.
std::pair<PointsReceiptRec, PointsCustomerRec> LoadedReceipt(bool server = true, int32_t chtNo = 123)
{
    Connection& customers = server ? CstServerConn : MainConn;
    const PointsReceiptRec r = LoadReceiptForPoints(2021, 6, 9, chtNo, customers);
    return {r, LoadCustomerForPoints(customers, 0, 55, {}, r)};
}

// The customer server as the window finds it: linked, this store number 12.
void LinkCustomerServer(const QString& text)
{
    CstServerConn.open(text, ShareMode::Separate);
    CstServerState = 2;
    CstServerSettings.SupTrsNo = 12;
}

// Runs in a child process: the receipt posted to the customer server (on the store's own tables
// with ZEVPOS_RPOINTS_STORE=1), SIGKILLed at the statement numbered ZEVPOS_RPOINTS_KILL_AT (0
// lists them).
TEST(ReceiptPointsKillChild, Posting)
{
    KillChildSession child(kPrefix);
    if (!child.started())
        GTEST_SKIP() << "run by ReceiptPointsFaults";
    child.openForSale();
    LinkCustomerServer(child.var("SERVER"));
    const bool server = child.var("STORE") != u"1";
    auto [r, c] = LoadedReceipt(server);
    child.arm();
    EXPECT_EQ(PostReceiptPoints(r, c, server), ReceiptPosting::Posted);
    child.disarm();
    CstServerConn.close();
}

const QString kRacePrefix = QStringLiteral("ZEVPOS_RPOINTSRACE");

// Runs in a child process: one settlement of terminal 3's receipt points notes, each statement
// printed as it is about to go ("STMT sql"), then what it did ("SETTLED finished dropped error").
TEST(ReceiptPointsRaceChild, Settle)
{
    KillChildSession child(kRacePrefix);
    if (!child.started())
        GTEST_SKIP() << "run by ReceiptPointsFaults.TwoSettlementsOfOneNoteAtOnceCreditItOnce";
    // The other settlement's hold is waited out, however slow the machine.
    SetLockWaitMs(60000);
    child.openForSale();
    LinkCustomerServer(child.var("SERVER"));
    SetStatementHook([](const QString& sql) {
        std::printf("STMT %s\n", sql.simplified().toUtf8().constData());
        std::fflush(stdout);
    });
    const ReceiptPostingsFinished out = FinishReceiptPostings();
    SetStatementHook({});
    std::printf("SETTLED %d %d %s\n", out.Finished, out.Dropped, out.Error.toUtf8().constData());
    std::fflush(stdout);
    EXPECT_EQ(out.Error, QString());
    CstServerConn.close();
}

class ReceiptPointsFaults : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!SchemaTableExists(MainConn, QStringLiteral("PanChit2106")))
            CreateCatalogueTable(MainConn, QStringLiteral("PanChit"), QStringLiteral("PanChit2106"));
        serverText = makeDatabase();
        LinkCustomerServer(serverText);
        CreateCatalogueTable(CstServerConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"));
        for (const QString& sql : CstWnjgTStatements(QStringLiteral("CstWnjgT2106"), engine()))
            CstServerConn.execute(sql);
        testrows::InsertRow(CstServerConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55}, {QStringLiteral("CcdVelda"), 50000},
                             {QStringLiteral("CcdJumsu"), 800}, {QStringLiteral("CcdTvelda"), 90000},
                             {QStringLiteral("CcdTjumsu"), 900}});
        reset();
    }
    void TearDown() override
    {
        CstServerConn.close();
        CstServerState = 0;
        CommitTest::TearDown();
    }
    // The receipt of 12,000 won and 120 points not attached, the customer as he was.
    void reset()
    {
        MainConn.execute(QStringLiteral("DELETE FROM PanChit2106"));
        addReceipt(123);
        CstServerConn.execute(QStringLiteral("DELETE FROM CstWnjgT2106"));
        CstServerConn.execute(QStringLiteral("UPDATE CstCode SET CcdVelda=50000, CcdJumsu=800, CcdTvelda=90000, "
                                             "CcdTjumsu=900 WHERE CcdKey=55"));
        if (SchemaTableExists(PosConn, QStringLiteral("PointsOpen")))
            PosConn.execute(QStringLiteral("DELETE FROM PointsOpen"));
        if (SchemaTableExists(MainConn, QStringLiteral("PointsOpen")))
            MainConn.execute(QStringLiteral("DELETE FROM PointsOpen"));
    }
    // The notes left on both databases (once where the terminal's file is main's).
    int notesLeft()
    {
        int n = 0;
        for (Connection* conn : {&PosConn, &MainConn})
            if ((conn == &PosConn || !MainConn.sharesWith(PosConn)) && SchemaTableExists(*conn, QStringLiteral("PointsOpen")))
                n += count(*conn, QStringLiteral("SELECT count(*) FROM PointsOpen"));
        return n;
    }
    // Main's receipt chtNo of 12,000 won and 120 points, not attached.
    void addReceipt(int32_t chtNo)
    {
        testrows::InsertRow(MainConn, QStringLiteral("PanChit2106"), QStringLiteral("PanChit"),
                            {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 6}, {QStringLiteral("PctDay"), 9},
                             {QStringLiteral("PctDate"), QStringLiteral("20210609")}, {QStringLiteral("PctChtNo"), chtNo},
                             {QStringLiteral("PctPosNo"), 3}, {QStringLiteral("PctHab"), 12000},
                             {QStringLiteral("PctChk"), 120}, {QStringLiteral("PctCstKey"), 0}});
    }
    bool attached() { return count(MainConn, QStringLiteral("SELECT PctCstKey FROM PanChit2106 WHERE PctChtNo=123")) == 55; }
    int ledgerRows() { return count(CstServerConn, QStringLiteral("SELECT count(*) FROM CstWnjgT2106")); }
    QString totals()
    {
        const Recordset r = CstServerConn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu FROM CstCode WHERE CcdKey=55"));
        return r.getMoney(0).toString() + u'/' + r.getMoney(1).toString();
    }
    // The cashier saves the receipt again, as the window does.
    void saveAgain(bool server = true)
    {
        FinishReceiptPostings();
        auto [r, c] = LoadedReceipt(server);
        if (ReceiptPostingRefusal(r, c, 2021, 7).isEmpty()) {
            EXPECT_EQ(PostReceiptPoints(r, c, server), ReceiptPosting::Posted);
        }
    }
    bool runChild(int killAt, QString* out)
    {
        if (!runs_)
            runs_ = std::make_unique<KillRuns>(QStringLiteral("ReceiptPointsKillChild.Posting"), kPrefix, offline(),
                                               ChildVars{{kPrefix + QStringLiteral("_SERVER"), serverText}});
        return runs_->run(killAt, out);
    }
    std::unique_ptr<KillRuns> runs_;
    // The customer on the store's own tables, as he is on the customer server, with no ledger row.
    void resetStoreCustomer()
    {
        MainConn.execute(QStringLiteral("DELETE FROM CstWnjg"));
        MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
        testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55}, {QStringLiteral("CcdVelda"), 50000},
                             {QStringLiteral("CcdJumsu"), 800}, {QStringLiteral("CcdTvelda"), 90000},
                             {QStringLiteral("CcdTjumsu"), 900}});
    }

    QString serverText;
};

TEST_P(ReceiptPointsFaults, KilledAtEachStatementCreditedOnceAndAttachedOrNeither)
{
    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    ASSERT_TRUE(attached()) << listing.toStdString();
    ASSERT_EQ(ledgerRows(), 1);
    ASSERT_EQ(totals(), QStringLiteral("62000/920"));
    int first = 0;
    int last = 0;
    int total = 0;
    // The COMMITs between the posting's note and its drop: the note's own (where the terminal's file
    // is apart), main's, the server's.
    int noted = 0;
    std::vector<int> commits;
    bool dropped = false;
    for (const QString& line : listing.split(u'\n')) {
        if (!line.startsWith(u"STMT "))
            continue;
        const int n = line.section(u' ', 1, 1).toInt();
        total = n;
        const QString sql = line.section(u' ', 2);
        if (first == 0 && sql.startsWith(u"BEGIN", Qt::CaseInsensitive))
            first = n;
        const bool commit = sql.compare(u"COMMIT", Qt::CaseInsensitive) == 0;
        if (commit)
            last = n;
        if (noted == 0 && sql.startsWith(u"INSERT INTO PointsOpen", Qt::CaseInsensitive))
            noted = n;
        else if (noted > 0 && sql.startsWith(u"DELETE FROM PointsOpen", Qt::CaseInsensitive))
            dropped = true;
        else if (noted > 0 && !dropped && commit)
            commits.push_back(n);
    }
    ASSERT_GT(last, first);
    // Killed after main's COMMIT and before the server's, the posting is left half done.
    ASSERT_GE(commits.size(), 2u) << listing.toStdString();
    const int mainCommit = commits[commits.size() - 2];
    const int serverCommit = commits.back();

    const SweepSlice slice;
    for (int n = first; n <= std::min(last + 1, total); ++n) {
        if (!slice.takes(n - first + 1))
            continue;
        SCOPED_TRACE(n);
        reset();
        EXPECT_TRUE(runChild(n, nullptr)) << "the child was not killed";
        // The sweep's fault, reached by whichever slice takes the step.
        const bool half = attached() != (ledgerRows() == 1);
        EXPECT_EQ(half, n > mainCommit && n <= serverCommit);
        // The next try finishes what was left half done, or posts the receipt: once, either way.
        saveAgain();
        EXPECT_TRUE(attached());
        EXPECT_EQ(ledgerRows(), 1);
        EXPECT_EQ(totals(), QStringLiteral("62000/920"));
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PointsOpen")), 0);
        EXPECT_EQ(notesLeft(), 0);
    }
}

// A posting stopped between main's COMMIT and the server's, then the terminal's file restored from
// the copy taken before it (last night's copy, or a spare PC given the terminal's number): main
// holds the receipt attached, the server no credit, and the note that would finish it is gone. The
// next save must still credit it once: the note lives on main with the attach (offline the
// terminal's file is main's, and a restored file takes the attach back with the note).
TEST_P(ReceiptPointsFaults, AHalfDonePostingWhoseNoteARestoredFileLostIsStillCredited)
{
    if (offline())
        GTEST_SKIP() << "the note is written in main's own transaction";
    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    // The server's COMMIT: the last after the note is written and before it is taken away.
    int serverCommit = 0;
    bool noted = false;
    for (const QString& line : listing.split(u'\n')) {
        const QString sql = line.section(u' ', 2);
        if (!line.startsWith(u"STMT "))
            continue;
        if (sql.startsWith(u"INSERT INTO PointsOpen", Qt::CaseInsensitive))
            noted = true;
        else if (noted && sql.startsWith(u"DELETE FROM PointsOpen", Qt::CaseInsensitive))
            break;
        else if (noted && sql.compare(u"COMMIT", Qt::CaseInsensitive) == 0)
            serverCommit = line.section(u' ', 1, 1).toInt();
    }
    ASSERT_GT(serverCommit, 0) << listing.toStdString();
    reset();
    const twodb::TerminalFileCopy copy;
    ASSERT_TRUE(runChild(serverCommit, nullptr)) << "the child was not killed";
    ASSERT_TRUE(attached());
    ASSERT_EQ(ledgerRows(), 0);
    copy.restore();
    saveAgain();
    EXPECT_TRUE(attached());
    EXPECT_EQ(ledgerRows(), 1);
    EXPECT_EQ(totals(), QStringLiteral("62000/920"));
    EXPECT_EQ(notesLeft(), 0);
}

// The notes a settlement meets besides those of its own postings: one the terminal's own file kept
// from before the notes went to main (it names no terminal), and another terminal's on main. The
// file's note of a receipt main attached is credited once and leaves both databases; that of a
// receipt main never attached goes uncredited; another terminal's is left for it to settle. A
// second settlement changes nothing.
TEST_P(ReceiptPointsFaults, NotesOfAnEarlierFileAndOfAnotherTerminal)
{
    struct Case {
        const char* name;
        bool inFile;     // the terminal's own file, no terminal named; else main, another terminal's
        bool attach;     // main attached the receipt
        int credits;     // ledger rows after
        int notesLeft;
    };
    const Case cases[] = {
        {"the file's, attached", true, true, 1, 0},
        {"the file's, never attached", true, false, 0, 0},
        {"another terminal's, attached", false, true, 0, 1},
    };
    const int other = PosSettings.giSetPosNo + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.attach)
            MainConn.execute(QStringLiteral("UPDATE PanChit2106 SET PctCstKey=55 WHERE PctChtNo=123"));
        testrows::Values note{{QStringLiteral("PopYear"), 2021}, {QStringLiteral("PopMon"), 6}, {QStringLiteral("PopDay"), 9},
                           {QStringLiteral("PopChtNo"), 123}, {QStringLiteral("PopCstKey"), 55},
                           {QStringLiteral("PopTable"), QStringLiteral("CstWnjgT2106")}, {QStringLiteral("PopComNo"), 12},
                           {QStringLiteral("PopDate"), QStringLiteral("20210715")}, {QStringLiteral("PopNo"), 1},
                           {QStringLiteral("PopTime"), QStringLiteral("101500")}, {QStringLiteral("PopAmount"), 12000},
                           {QStringLiteral("PopPoints"), 120}};
        if (!c.inFile)
            note[QStringLiteral("PopPosNo")] = other;
        testrows::InsertRow(c.inFile ? PosConn : MainConn, QStringLiteral("PointsOpen"), note);
        for (int pass = 1; pass <= 2; ++pass) {
            SCOPED_TRACE(pass);
            EXPECT_EQ(FinishReceiptPostings().Error, QString());
            EXPECT_EQ(ledgerRows(), c.credits);
            EXPECT_EQ(totals(), c.credits == 1 ? QStringLiteral("62000/920") : QStringLiteral("50000/800"));
            EXPECT_EQ(notesLeft(), c.notesLeft);
        }
    }
}

// Two settlements of one half-done posting at once, in two processes (the terminal started twice,
// or its start beside the window's save): one takes its claim on the note and waits for the
// customer's row at the server, held by a third link, while the other comes to the claim. Released,
// the points are credited once: one ledger row, the totals up once, the note gone.
TEST_P(ReceiptPointsFaults, TwoSettlementsOfOneNoteAtOnceCreditItOnce)
{
    if (offline())
        GTEST_SKIP() << "the note is settled on main";
    reset();
    MainConn.execute(QStringLiteral("UPDATE PanChit2106 SET PctCstKey=55 WHERE PctChtNo=123"));
    // Terminal 3's note (the children's terminal), its ledger row not written.
    testrows::InsertRow(MainConn, QStringLiteral("PointsOpen"),
                        {{QStringLiteral("PopYear"), 2021}, {QStringLiteral("PopMon"), 6}, {QStringLiteral("PopDay"), 9},
                         {QStringLiteral("PopChtNo"), 123}, {QStringLiteral("PopCstKey"), 55},
                         {QStringLiteral("PopTable"), QStringLiteral("CstWnjgT2106")}, {QStringLiteral("PopComNo"), 12},
                         {QStringLiteral("PopDate"), QStringLiteral("20210715")}, {QStringLiteral("PopNo"), 1},
                         {QStringLiteral("PopTime"), QStringLiteral("101500")}, {QStringLiteral("PopAmount"), 12000},
                         {QStringLiteral("PopPoints"), 120}, {QStringLiteral("PopPosNo"), 3}});
    Connection holder;
    holder.open(serverText, ShareMode::Separate);
    std::optional<TransScope> held;
    held.emplace(holder);
    holder.execute(QStringLiteral("UPDATE CstCode SET CcdKey=CcdKey WHERE CcdKey=?"), {55});

    const ChildVars vars{{kRacePrefix + QStringLiteral("_MAIN"), MainConn.connText()},
                         {kRacePrefix + QStringLiteral("_LOCAL"), PosSettings.gsSetPosDB},
                         {kRacePrefix + QStringLiteral("_OFFLINE"), QStringLiteral("0")},
                         {kRacePrefix + QStringLiteral("_SERVER"), serverText}};
    std::unique_ptr<ChildProcess> peers[2] = {StartChildTest(QStringLiteral("ReceiptPointsRaceChild.Settle"), vars),
                                              StartChildTest(QStringLiteral("ReceiptPointsRaceChild.Settle"), vars)};
    QString said[2];
    const auto read = [&](int i, int waitMs) {
        if (peers[i]->bytesAvailable() > 0 || peers[i]->waitForReadyRead(waitMs))
            said[i] += QString::fromUtf8(peers[i]->readAllStandardOutput());
    };
    // Its claim taken and the server's transaction begun: held there, the claim kept.
    const QRegularExpression begin(QStringLiteral("^STMT BEGIN"), QRegularExpression::MultilineOption);
    const auto claimed = [&](const QString& o) {
        const qsizetype claim = o.indexOf(QStringLiteral("STMT UPDATE PointsOpen SET PopPosNo"));
        return claim >= 0 && o.indexOf(begin, claim) >= 0;
    };
    // At the claim: on SQLite its transaction waits for the claimant's; on PostgreSQL its UPDATE
    // waits for the claimed row.
    const QString atClaim = isPostgres() ? QStringLiteral("STMT UPDATE PointsOpen SET PopPosNo") : QStringLiteral("STMT BEGIN");
    const QDeadlineTimer bound(60000);
    bool met = false;
    while (!met && !bound.hasExpired()) {
        for (int i = 0; i < 2; ++i)
            read(i, 50);
        met = (claimed(said[0]) && said[1].contains(atClaim)) || (claimed(said[1]) && said[0].contains(atClaim));
    }
    held.reset();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(peers[i]->waitForFinished(60000));
        said[i] += QString::fromUtf8(peers[i]->readAllStandardOutput());
        EXPECT_EQ(peers[i]->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(peers[i]->exitCode(), 0) << said[i].toStdString() << peers[i]->readAllStandardError().toStdString();
        EXPECT_TRUE(said[i].contains(QStringLiteral("SETTLED "))) << said[i].toStdString();
    }
    ASSERT_TRUE(met) << "the two settlements never met at the note:\n" << said[0].toStdString() << "\n" << said[1].toStdString();
    EXPECT_TRUE(attached());
    EXPECT_EQ(ledgerRows(), 1);
    EXPECT_EQ(totals(), QStringLiteral("62000/920"));
    EXPECT_EQ(notesLeft(), 0);
}

// Both roads under the one sweep of every two-database write: on the store's own tables (one
// COMMIT on the main database) and with the customer on the customer server (main's COMMIT, then
// the server's). The next try is the window's save: half-done postings finished, the receipt
// reloaded, posted unless refused. After it the receipt is attached once and credited once (one
// ledger row, the totals up once), never one without the other, and no note is left.
TEST_P(ReceiptPointsFaults, TwoDatabaseSweep)
{
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "customer server" : "store's tables");
        const QString ledger = server ? QStringLiteral("CstWnjgT2106") : QStringLiteral("CstWnjg");
        const auto customers = [server]() -> Connection& { return server ? CstServerConn : MainConn; };
        const auto credited = [&] {
            const Recordset r = customers().query(
                QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdTvelda, CcdTjumsu FROM CstCode WHERE CcdKey=55"));
            return QStringList{r.getMoney(0).toString(), r.getMoney(1).toString(), r.getMoney(2).toString(),
                               r.getMoney(3).toString()}
                .join(u'/');
        };
        PointsReceiptRec receipt;
        PointsCustomerRec customer;
        twodb::Path p;
        p.offline = offline();
        p.arrange = [&] {
            reset();
            resetStoreCustomer();
            std::tie(receipt, customer) = LoadedReceipt(server);
        };
        p.act = [&] { PostReceiptPoints(receipt, customer, server); };
        p.nextTry = [&](bool) { saveAgain(server); };
        p.check = [&](const std::string&) {
            const int rows = count(customers(), QStringLiteral("SELECT count(*) FROM ") + ledger);
            EXPECT_EQ(attached(), rows == 1);
            EXPECT_TRUE(attached());
            EXPECT_EQ(rows, 1);
            EXPECT_EQ(credited(), QStringLiteral("62000/920/102000/1020"));
            if (SchemaTableExists(PosConn, QStringLiteral("PointsOpen"))) {
                EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PointsOpen")), 0);
            }
            EXPECT_EQ(notesLeft(), 0);
        };
        // The identity faults: the terminal's file restored from the copy taken before the posting,
        // or a new file with the terminal's number posting another receipt of the day to the same
        // customer. Each receipt attached once and credited once (a ledger row each, the totals up
        // once for each), no note left.
        p.identity.writer = "receipt points";
        p.identity.again = [&] {
            addReceipt(124);
            std::tie(receipt, customer) = LoadedReceipt(server, 124);
            PostReceiptPoints(receipt, customer, server);
        };
        p.identity.check = [&](const std::string&, int writes) {
            EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2106 WHERE PctCstKey=55")), writes);
            EXPECT_EQ(count(customers(), QStringLiteral("SELECT count(*) FROM ") + ledger), writes);
            EXPECT_EQ(count(customers(), QStringLiteral("SELECT count(DISTINCT CwjChtNo) FROM ") + ledger), writes);
            EXPECT_EQ(credited(), writes == 1 ? QStringLiteral("62000/920/102000/1020") : QStringLiteral("74000/1040/114000/1140"));
            if (SchemaTableExists(PosConn, QStringLiteral("PointsOpen"))) {
                EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PointsOpen")), 0);
            }
            EXPECT_EQ(notesLeft(), 0);
        };
        p.killChild = QStringLiteral("ReceiptPointsKillChild.Posting");
        p.killPrefix = kPrefix;
        p.killVars = {{kPrefix + QStringLiteral("_SERVER"), serverText}};
        if (!server)
            p.killVars.push_back({kPrefix + QStringLiteral("_STORE"), QStringLiteral("1")});
        twodb::Sweep(std::string("receipt points, ") + (server ? "customer server" : "store's tables")
                         + (offline() ? " (offline)" : ""),
                     p);
        if (HasFatalFailure())
            return;
    }
}

ZEVPOS_SALE_DB_TEST(ReceiptPointsFaults);

} // namespace
