// A paid sale is written once or not at all, whatever fails: every statement and every COMMIT of
// the commit failed in turn (a plain failure, and a COMMIT whose link goes down), and the process
// killed at each statement of the write. An unwritten sale stays on the sales screen and is then
// written once; a written one leaves nothing on the screen to be saved again.
#include "payment/commit_faults_fixture.h"
#include "payment/onemoa_service.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/unique_id.h"
#include "db/connection.h"
#include "customer/onemoa_client.h"
#include "journal/journal_member.h"
#include "onemoa_sim.h"
#include "payment/card_step.h"
#include "payment/approval_cancel.h"
#include "payment/frm_card_chk.h"
#include "payment/frm_cash.h"
#include "payment/sale_commit.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "exchange/local_copies.h"
#include "slips/card_result.h"
#include "slips/hold_records.h"
#include "slips/open_sales.h"
#include "slips/sale_id.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "journal/journal_notes.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "support/held_lock.h"
#include "support/kill_child.h"
#include "support/running_commit.h"
#include "support/two_db_sweep.h"
#include "support/table_rows.h"
#include "van/van_steps.h"
#include "van_sim.h"
#include "support/sweep_slice.h"

#include <QApplication>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace committest;

namespace {

TEST_P(CommitFaults, EachStatementAndCommitFailedInTurnWritesTheSaleOnceOrNotAtAll)
{
    QStringList clean;
    {
        frmCash& w = ready();
        StatementTrace trace;
        w.CommitSaleNow();
        clean = trace.statements;
    }
    ASSERT_EQ(mainGroup(), Sale());
    ASSERT_EQ(clean.filter(QStringLiteral("COMMIT")).size(), offline() ? 1 : 2);
    clearSales();
    const Connection mainDb = MainConn;
    const int16_t onLineMode = PosOnLineMode;

    const std::vector<FailedRun> runs = FailedRuns(clean);
    const SweepSlice slice;
    int step = 0;
    for (const FailedRun& r : runs) {
        if (!slice.takes(++step))
            continue;
        const std::string what = std::to_string(r.nth) + (r.kind == PosError::ConnectionLost ? " lost: " : ": ")
                                 + clean[r.nth - 1].left(80).toStdString();
        services.msg.boxes.clear();
        FillSale(screen());
        SalePaidFlag = 0;
        {
            frmCash& w = ready();
            FailNth fail(r.nth, r.kind);
            w.CommitSaleNow();
        }
        // A failed probe in the screen's reset switches the terminal offline: back online for the
        // next run, on the databases the test counts.
        if (!MainConn.sharesWith(mainDb)) {
            MainConn = mainDb;
            PosOnLineMode = onLineMode;
        }
        checkOutcome(what);
        if (HasFatalFailure())
            return;
        clearSales();
    }
}

TEST_P(CommitFaults, CommitWhoseAnswerIsLostIsLookedUpAndNeverWrittenTwice)
{
    for (const bool lookupFails : {false, true}) {
        SCOPED_TRACE(lookupFails ? "the slip cannot be looked up" : "the slip is looked up");
        services.msg.boxes.clear();
        FillSale(screen());
        SalePaidFlag = 0;
        frmCash& w = ready();
        // The main database's COMMIT goes through, then its link drops before the answer comes.
        bool committed = false;
        SetStatementHook([&](const QString& sql) {
            if (!committed && IsCommit(sql.trimmed())) {
                committed = true;
                QSqlQuery(MainConn.database()).exec(QStringLiteral("COMMIT"));
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
            }
            if (lookupFails && committed
                && (sql.contains(QStringLiteral("count(*) From PanChit"), Qt::CaseInsensitive) || sql.contains(QStringLiteral("FROM SaleId WHERE SidId"), Qt::CaseInsensitive) || sql.contains(QStringLiteral("txid_status"))))
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        });
        w.CommitSaleNow();
        SetStatementHook({});
        ASSERT_TRUE(committed);

        // Written once, on both databases, and nothing left on the screen to write again.
        EXPECT_EQ(mainGroup(), Sale());
        EXPECT_EQ(localGroup(), Sale());
        EXPECT_EQ(SalePaidFlag, 1);
        EXPECT_EQ(GridHasLines(*screen().vaSpread1), 0);
        // When it cannot be looked up the cashier hears that the server's answer is missing.
        EXPECT_EQ(boxTexts().join(u'|').contains(QStringLiteral("서버의 저장 여부를 확인하지 못했습니다")), lookupFails);
        clearSales();
    }
}

// Main's COMMIT loses its answer while the server is still running it (on PostgreSQL it waits for
// a synchronous standby; its rows are not yet visible to any other link): the sale must not be
// taken for unwritten then, or the cashier pays it again and the first COMMIT, once it ends,
// makes it two.
TEST_P(CommitFaults, ACommitStillRunningOnTheServerIsNotTakenForUnwritten)
{
    services.msg.boxes.clear();
    FillSale(screen());
    SalePaidFlag = 0;
    frmCash& w = ready();
    const Connection mainDb = MainConn;
    const int16_t onLineMode = PosOnLineMode;
    // Main's link as the terminal's next step finds it again.
    const auto revive = [&] {
        MainConn = mainDb;
        PosOnLineMode = onLineMode;
        if (!MainConn.isOpen() || (MainConn.engine() == DbEngine::PostgreSQL && MainConn.probe(QStringLiteral("SELECT 1"), 4000) < 0)) {
            Connection fresh;
            fresh.open(MainConn.connText(), ShareMode::Separate);
            MainConn = fresh;
        }
    };
    {
        RunningCommit commit(MainConn);
        // The look waits for the server; once the cashier is told so, the backend is seen still
        // inside its COMMIT and is ended: its COMMIT stands.
        bool told = false;
        SetDoubtWait(50, kDoubtLimitMs);
        SetDoubtNotice([&](const QString& text) {
            if (text.isEmpty() || told)
                return;
            told = true;
            EXPECT_TRUE(commit.waiting()) << "the backend must still be inside its COMMIT";
            EXPECT_TRUE(commit.end());
        });
        w.CommitSaleNow();
        SetDoubtNotice({});
        SetDoubtWait(kDoubtNoticeMs, kDoubtLimitMs);
        ASSERT_TRUE(commit.cut());
        EXPECT_EQ(told, commit.real());
        // Told written: nothing left on the screen to be paid a second time, and no doubt left.
        EXPECT_EQ(SalePaidFlag, 1) << boxTexts().join(u'|').toStdString();
        EXPECT_FALSE(boxTexts().join(u'|').contains(QStringLiteral("서버의 저장 여부를 확인하지 못했습니다")));
        EXPECT_EQ(GridHasLines(*screen().vaSpread1), 0);
        if (SalePaidFlag == 0) {
            // What the cashier does with a sale told unsaved: pays it again.
            services.msg.boxes.clear();
            revive();
            BuildSaleRecords(screen());
            ready().CommitSaleNow();
        }
        ASSERT_TRUE(commit.end());
    }
    revive();
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(localGroup(), Sale());
}

// ---- A process killed at each statement ----

// A held sale of the terminal, as the hold save stored it.
void StoreTheHold()
{
    testrows::InsertRow(PosConn, QStringLiteral("WatChitT"),
                        {{QStringLiteral("WctYear"), 2021}, {QStringLiteral("WctMon"), 7}, {QStringLiteral("WctDay"), 15},
                         {QStringLiteral("WctDate"), QStringLiteral("20210715")}, {QStringLiteral("WctChtNo"), 5},
                         {QStringLiteral("WctPosNo"), 3}, {QStringLiteral("WctHab"), 10000},
                         {QStringLiteral("WctWrtdate"), QStringLiteral("20210715")},
                         {QStringLiteral("WctWrttime"), QStringLiteral("093000")}});
    testrows::InsertRow(PosConn, QStringLiteral("WatGodsT"),
                        {{QStringLiteral("WcgYear"), 2021}, {QStringLiteral("WcgMon"), 7}, {QStringLiteral("WcgDay"), 15},
                         {QStringLiteral("WcgDate"), QStringLiteral("20210715")}, {QStringLiteral("WcgChtNo"), 5},
                         {QStringLiteral("WcgSeqNo"), 1}, {QStringLiteral("WcgGdsKey"), 101}});
}

// The sale on the screen is that hold taken back, as the recall leaves its record.
void RecallTheHold()
{
    ClearWatChitRec();
    WatChitRec.WctDate = QStringLiteral("20210715");
    WatChitRec.WctChtNo = 5;
    WatChitRec.WctHab = Currency::fromInt(10000);
    WatChitRec.WctWrtdate = QStringLiteral("20210715");
    WatChitRec.WctWrttime = QStringLiteral("093000");
}

void RingForOneMoa(frmMain& screen)
{
    for (int row : {1, 2})
        saletest::SetRow(screen, row, {{7, "O"}});
    BuildSaleRecords(screen);
    OneMoaMember.OneMoaPersonCode = QStringLiteral("1234567890123");
    OneMoaMember.OneMoaPersonNum = QStringLiteral("010-1234-5678");
    OneMoaMember.OneMoaLongNum = 1;
    OneMoaMember.OneMoaUsingPoint = Currency::fromInt(5000);
}

// Runs in a child process (the parent starts this program filtered to it): one cash sale on the
// parent's databases (recalled from the hold with ZEVPOS_COMMIT_HOLD=1), SIGKILLed when the statement numbered ZEVPOS_COMMIT_KILL_AT is about to go
// out; with 0 it lists its statements instead.
TEST(CommitKillChild, OneSale)
{
    KillChildSession child(QStringLiteral("ZEVPOS_COMMIT"));
    if (!child.started())
        GTEST_SKIP() << "run by CommitFaults.KilledAtEachStatement";
    child.openForSale();
    LoginUser.PcdName = QStringLiteral("김계산");
    frmMain screen;
    screen.Form_Load();
    screen.show();
    FillSale(screen);
    frmCash w(&screen);
    w.Form_Load();
    w.show();
    w.SelectTender(kTenderCash);
    if (child.var("HOLD") == u"1")
        RecallTheHold();
    if (child.var("MEMBER") == u"1") {
        CstServerState = 0;
        ReadCurrentCstRec(MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=55")));
        NoteCstTotalsAsRead();
        BuildSaleRecords(screen);
    }
    if (const QString host = child.var("ONEMOA"); !host.isEmpty()) {
        UseOneMoaService(host);
        RingForOneMoa(screen);
        // The points used count as gift certificates.
        w.txtJaSangPum->setText(QStringLiteral("500"));
        w.SelectTender(kTenderCash);
        w.txtPayGum->setText(QStringLiteral("10000"));
    }
    child.arm();
    w.CommitSaleNow();
    child.disarm();
    EXPECT_EQ(SalePaidFlag, 1);
}

TEST_P(CommitFaults, KilledAtEachStatementLeavesNoHalfWrittenSlip)
{
    KillRuns runs(QStringLiteral("CommitKillChild.OneSale"), QStringLiteral("ZEVPOS_COMMIT"), offline());
    auto runChild = [&](int killAt, QString* out) { return runs.run(killAt, out); };

    // The statements of an undisturbed commit, and the stretch from the first BEGIN to the last COMMIT.
    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    ASSERT_EQ(mainGroup(), Sale()) << listing.toStdString();
    ASSERT_EQ(localGroup(), Sale());
    int first = 0;
    int last = 0;
    for (const QString& line : listing.split(u'\n')) {
        if (!line.startsWith(u"STMT "))
            continue;
        const int n = line.section(u' ', 1, 1).toInt();
        const QString sql = line.section(u' ', 2);
        if (first == 0 && sql.startsWith(u"BEGIN", Qt::CaseInsensitive))
            first = n;
        if (IsCommit(sql))
            last = n;
    }
    ASSERT_GT(first, 0);
    ASSERT_GT(last, first);
    clearSales();

    const SweepSlice slice;
    for (int n = first; n <= last + 1; ++n) {
        if (!slice.takes(n - first + 1))
            continue;
        SCOPED_TRACE(n);
        EXPECT_TRUE(runChild(n, nullptr)) << "the child was not killed";
        const Group m = mainGroup();
        const Group l = localGroup();
        EXPECT_TRUE(m == None() || m == Sale()) << m.chit << "/" << m.list << "/" << m.gods;
        EXPECT_TRUE(l == None() || l == Sale()) << l.chit << "/" << l.list << "/" << l.gods;
        // The terminal's copy commits after the main database, never before it.
        if (m == None()) {
            EXPECT_EQ(l, None());
        }
        // Past the last COMMIT both are there.
        if (n > last) {
            EXPECT_EQ(m, Sale());
        }
        clearSales();
    }
}

// A lock another terminal holds on the store server (the member's row, the month's slip table, the
// slip number its insert has taken and not committed yet) ends the sale's wait within the bound,
// in the sale's failure path: nothing written, the sale on the screen, the cashier told; once the
// lock is gone, Enter again writes it once.
TEST_P(CommitFaults, ALockHeldOnTheServerEndsInTheSaleFailurePathAndEnterAgainWritesIt)
{
    if (offline())
        GTEST_SKIP() << "the terminal's own file: no other terminal holds its lock";
    struct Bound {
        Bound() { SetLockWaitMs(500); }
        ~Bound() { SetLockWaitMs(0); }
    } bound;
    // Links opened with the bound.
    const QString mainText = MainConn.connText();
    MainConn.open(mainText, ShareMode::Separate);
    MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
    testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                        {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                         {QStringLiteral("CcdName"), QStringLiteral("홍길동")}});
    CstServerState = 0;
    // A sale already there: the next one draws the number after it.
    commit();
    ASSERT_EQ(mainGroup(), Sale());
    const auto slips = [&] { return count(MainConn, QStringLiteral("SELECT COUNT(*) FROM PanChit2107")); };
    struct Case {
        const char* what;
        QStringList hold;
    };
    std::vector<Case> cases = {
        // One file: another writer holds its write lock (the holder's BEGIN takes it).
        {"the database's write lock", {QStringLiteral("SELECT 1")}},
    };
    if (isPostgres() && !offline())
        cases = {
        {"the member's row", {QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=55 FOR UPDATE")}},
        {"the month's slip table", {QStringLiteral("LOCK TABLE PanChit2107 IN ACCESS EXCLUSIVE MODE")}},
        // The number this sale draws next (one after the last), inserted and not committed.
        {"the slip number", {QStringLiteral("CREATE TEMP TABLE taken AS SELECT * FROM PanChit2107 "
                                            "ORDER BY PctChtNo DESC LIMIT 1"),
                             QStringLiteral("UPDATE taken SET PctChtNo=PctChtNo+1, PctPosNo=4"),
                             QStringLiteral("INSERT INTO PanChit2107 SELECT * FROM taken")}},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = slips();
        services.msg.boxes.clear();
        FillSale(screen());
        CurrentCstRec.CcdKey = Currency::fromInt(55);
        SalePaidFlag = 0;
        {
            HeldLock lock(mainText, c.hold, 10);
            ASSERT_TRUE(lock.held()) << lock.error().toStdString();
            commit();
            EXPECT_EQ(SalePaidFlag, 0);
            EXPECT_EQ(GridHasLines(*screen().vaSpread1), 1);
            EXPECT_TRUE(boxTexts().join(u'|').contains(QStringLiteral("판매를 저장하지 못했습니다"))) << boxTexts().join(u'|').toStdString();
        }
        EXPECT_EQ(slips(), before);
        services.msg.boxes.clear();
        BuildSaleRecords(screen());
        commit();
        EXPECT_EQ(SalePaidFlag, 1);
        EXPECT_EQ(slips(), before + 1);
    }
}

// A lock held on main at each statement by which the sale writes there (another terminal's
// transaction holding the table against writers; on a SQLite main, the file's write lock): each
// wait ends within the bound in the sale's failure path, and once the lock is gone Enter again
// writes the sale once.
TEST_P(CommitFaults, ALockHeldOnMainAtEachWriteOfTheSaleEndsInItsFailurePath)
{
    if (offline())
        GTEST_SKIP() << "the terminal's own file: no other terminal holds its lock";
    struct Bound {
        Bound() { SetLockWaitMs(500); }
        ~Bound() { SetLockWaitMs(0); }
    } bound;
    const QString mainText = MainConn.connText();
    MainConn.open(mainText, ShareMode::Separate);
    // The tables the sale writes on main, from an undisturbed sale's statements.
    QStringList tables;
    {
        StatementTrace trace;
        commit();
        static const QRegularExpression written(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        for (const QString& sql : trace.statements)
            if (const QRegularExpressionMatch m = written.match(sql); m.hasMatch())
                if (const QString t = m.captured(1); !tables.contains(t, Qt::CaseInsensitive) && SchemaTableExists(MainConn, t))
                    tables << t;
    }
    ASSERT_EQ(mainGroup(), Sale());
    clearSales();
    std::vector<std::pair<QString, QStringList>> holds;
    if (isPostgres()) {
        for (const QString& t : tables)
            holds.push_back({t, {QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(t)}});
    } else {
        holds.push_back({QStringLiteral("the file's write lock"), {QStringLiteral("SELECT 1")}});
    }
    ASSERT_FALSE(holds.empty());
    for (const auto& [what, hold] : holds) {
        SCOPED_TRACE(what.toStdString());
        // The audit row never stops its sale: the sale goes without it.
        const bool stops = !what.startsWith(u"PosLogs", Qt::CaseInsensitive);
        services.msg.boxes.clear();
        FillSale(screen());
        SalePaidFlag = 0;
        {
            HeldLock lock(mainText, hold, 10);
            ASSERT_TRUE(lock.held()) << lock.error().toStdString();
            commit();
            EXPECT_EQ(SalePaidFlag, stops ? 0 : 1);
            EXPECT_EQ(boxTexts().join(u'|').contains(QStringLiteral("판매를 저장하지 못했습니다")), stops);
        }
        if (stops) {
            EXPECT_EQ(mainGroup(), None());
            EXPECT_EQ(localGroup(), None());
            BuildSaleRecords(screen());
            commit();
        }
        EXPECT_EQ(SalePaidFlag, 1);
        EXPECT_LE(saleLogRows(), 1);
        EXPECT_EQ(mainGroup(), Sale());
        EXPECT_EQ(localGroup(), Sale());
        clearSales();
    }
    std::printf("SWEEP sale under a lock on main: %d tables written, %d locks held\n", int(tables.size()), int(holds.size()));
}

// The sale of a recalled hold takes the hold away with it: after a kill at any statement and the
// next login, a sale on the main database has no hold left to be recalled and sold again, and a
// sale not written still has its hold.
TEST_P(CommitFaults, RecalledHoldKilledAtEachStatementIsSoldOnceOrStaysHeld)
{
    KillRuns runs(QStringLiteral("CommitKillChild.OneSale"), QStringLiteral("ZEVPOS_COMMIT"), offline(),
                  {{QStringLiteral("ZEVPOS_COMMIT_HOLD"), QStringLiteral("1")}});
    auto runChild = [&](int killAt, QString* out) { return runs.run(killAt, out); };
    const auto holds = [&] { return count(PosConn, QStringLiteral("SELECT count(*) FROM WatChitT")); };
    const auto reset = [&] {
        clearSales();
        PosConn.execute(QStringLiteral("DELETE FROM WatChitT"));
        PosConn.execute(QStringLiteral("DELETE FROM WatGodsT"));
        StoreTheHold();
    };
    reset();
    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    ASSERT_EQ(mainGroup(), Sale()) << listing.toStdString();
    ASSERT_EQ(holds(), 0);
    int first = 0;
    int last = 0;
    for (const QString& line : listing.split(u'\n')) {
        if (!line.startsWith(u"STMT "))
            continue;
        const int n = line.section(u' ', 1, 1).toInt();
        const QString sql = line.section(u' ', 2);
        if (first == 0 && sql.startsWith(u"BEGIN", Qt::CaseInsensitive))
            first = n;
        if (IsCommit(sql))
            last = n;
    }
    ASSERT_GT(last, first);

    const SweepSlice slice;
    for (int n = first; n <= last + 1; ++n) {
        if (!slice.takes(n - first + 1))
            continue;
        SCOPED_TRACE(n);
        reset();
        EXPECT_TRUE(runChild(n, nullptr)) << "the child was not killed";
        // The next login.
        if (!offline()) {
            EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
        }
        const bool sold = mainGroup() == Sale();
        EXPECT_EQ(localGroup(), mainGroup());
        EXPECT_EQ(holds(), sold ? 0 : 1);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM WatGodsT")), sold ? 0 : 1);
    }
    clearSales();
}

// The sale under the one sweep of every two-database write, for a cash sale, a member's sale and a
// sale recalled from a hold: after each fault and the next try (the next login, and the sale
// rung again where it is not on the main database) the sale is there once on both databases with
// its audit row, the member counted once and no hold left.
// A member's sale of the membership service under the one sweep: the report (the sale and its two
// service goods, 500 points used) is noted before the commit and carried by the sale. After each
// fault and the next try (the next start, and the sale rung again where it is not on main) the
// service has the report exactly once and the stored sale carries its three requests; a request that
// left before a stop and whose answer was never noted is told to the cashier, never sent again.
TEST_P(CommitFaults, TwoDatabaseSweepOfTheMembershipReport)
{
    OneMoaSweepService stand;
    ASSERT_TRUE(stand.begin());
    OneMoaOnItsThread& service = stand.service;
    struct Totals {
        int runs = 0, sells = 0, lines = 0, carried = 0, told = 0, refused = 0, given = 0;
    } totals;
    const auto ring = [&] {
        services.msg.boxes.clear();
        FillSale(screen());
        RingForOneMoa(screen());
        SalePaidFlag = 0;
    };
    const auto pay = [&] {
        frmCash& w = open();
        w.txtJaSangPum->setText(QStringLiteral("500"));
        w.SelectTender(kTenderCash);
        w.txtPayGum->setText(QStringLiteral("10000"));
        w.CommitSaleNow();
    };
    // The requests the stored sale carries, on the database that holds it.
    const auto carried = [&] {
        Connection& holder = offline() ? PosConn : MainConn;
        return count(holder, QStringLiteral("SELECT count(*) FROM NetCarry"));
    };
    const auto open = [&](const char* states) {
        return count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=20 AND CopState IN (") + QLatin1String(states)
                                  + u')');
    };
    const auto start = [&] {
        if (journal::SettleMemberNotes() > 0)
            journal::TellUnknownMemberRequests();
    };
    twodb::Path p;
    p.offline = offline();
    p.arrange = [&] {
        clearSales();
        for (const char* t : {"CardOpen", "NetCarry"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        service.forget();
        ring();
    };
    p.act = [&] { pay(); };
    p.nextTry = [&](bool killed) {
        if (!offline()) {
            EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
        }
        start();
        if (mainGroup() != None())
            return;
        if (killed)
            ring();
        else
            BuildSaleRecords(screen());
        pay();
    };
    p.arrange();
    p.act();
    ASSERT_EQ(mainGroup(), Sale());
    ASSERT_EQ(service.received("proc_pos_sells"), 1);
    ASSERT_EQ(service.received("proc_pos_sellslist"), 2);
    p.check = [&](const std::string&) {
        ++totals.runs;
        EXPECT_EQ(mainGroup(), Sale());
        const int sells = service.received("proc_pos_sells");
        const int lines = service.received("proc_pos_sellslist");
        EXPECT_EQ(sells, 1);
        EXPECT_EQ(lines, 2);
        EXPECT_EQ(carried(), 3);
        totals.sells += sells;
        totals.lines += lines;
        totals.carried += carried();
        // What the service answered each request, as its note keeps it.
        totals.given += open("23");
        totals.refused += open("24");
        // Told by the start or, its answer lost while the cashier waited, by the sale's window.
        totals.told += open("26");
        // Nothing left to send or to settle; a second start sends nothing.
        EXPECT_EQ(open("20, 21, 22, 25"), 0);
        start();
        EXPECT_EQ(service.received("proc_pos_sells"), 1);
        EXPECT_EQ(service.received("proc_pos_sellslist"), 2);
    };
    p.killChild = QStringLiteral("CommitKillChild.OneSale");
    p.killPrefix = QStringLiteral("ZEVPOS_COMMIT");
    p.killVars = {{QStringLiteral("ZEVPOS_COMMIT_ONEMOA"), service.hostPort()}};
    // The service's own faults on every request of the sale's report. Each request reached it once:
    // never sent again, carried by the stored sale.
    p.network = OneMoaNetworkFaults(service);
    p.networkBack = [&] { OneMoaNetworkBack(service); };
    // The identity faults: the terminal's file restored from the copy taken before the sale, or a
    // new file with the terminal's number selling to the member again. Every sale on main once,
    // carrying its own three requests; the service has each sale's report once.
    p.identity.writer = "sale commit";
    p.identity.again = [&] {
        ring();
        pay();
    };
    p.identity.check = [&](const std::string&, int writes) {
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")), writes);
        EXPECT_EQ(service.received("proc_pos_sells"), writes);
        EXPECT_EQ(service.received("proc_pos_sellslist"), 2 * writes);
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(DISTINCT NcyNoteId) FROM NetCarry")), 3 * writes);
        EXPECT_EQ(open("20, 21, 22, 25"), 0);
        start();
        EXPECT_EQ(service.received("proc_pos_sells"), writes);
    };
    const std::string name = std::string("sale: membership service report") + (offline() ? " (offline)" : "");
    twodb::Sweep(name, p);
    SetCommitLinks(&links);
    std::printf("SWEEP %s: network over %d runs: requests carried by stored slips %d: at the service %d (sales %d, "
                "lines %d): given %d, refused %d, told unanswered %d\n",
                name.c_str(), totals.runs, totals.carried, totals.sells + totals.lines, totals.sells, totals.lines, totals.given,
                totals.refused, totals.told);
    std::fflush(stdout);
}

TEST_P(CommitFaults, TwoDatabaseSweep)
{
    MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
    testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                        {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                         {QStringLiteral("CcdName"), QStringLiteral("홍길동")}, {QStringLiteral("CcdVelda"), 1000},
                         {QStringLiteral("CcdJumsu"), 10}});
    const auto member = [&] {
        const Recordset rs = MainConn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdCnt FROM CstCode WHERE CcdKey=55"));
        return rs.getMoney(0).toString() + u'/' + rs.getMoney(1).toString() + u'/' + rs.getMoney(2).toString();
    };
    enum Kind { Cash, Member, Held };
    for (const Kind kind : {Cash, Member, Held}) {
        const char* name = kind == Cash ? "cash sale" : kind == Member ? "member's sale" : "recalled hold's sale";
        SCOPED_TRACE(name);
        // The sale as the cashier rings it.
        const auto ring = [&] {
            services.msg.boxes.clear();
            CstServerState = 0;
            ClearCurrentCstRec();
            ClearWatChitRec();
            FillSale(screen());
            if (kind == Member) {
                ReadCurrentCstRec(MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=55")));
                NoteCstTotalsAsRead();
                BuildSaleRecords(screen());
            }
            if (kind == Held)
                RecallTheHold();
            SalePaidFlag = 0;
        };
        twodb::Path p;
        p.offline = offline();
        p.arrange = [&] {
            clearSales();
            MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdVelda=1000, CcdJumsu=10, CcdCnt=0, CcdTcnt=0 WHERE CcdKey=55"));
            for (const char* t : {"WatChitT", "WatGodsT", "SaleOpen"})
                PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            if (kind == Held)
                StoreTheHold();
            ring();
        };
        p.act = [&] { ready().CommitSaleNow(); };
        p.nextTry = [&](bool killed) {
            if (!offline()) {
                EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
            }
            if (mainGroup() != None())
                return;
            // Not written: rung again (after a kill the screen was gone), or still on the screen.
            if (killed)
                ring();
            else
                BuildSaleRecords(screen());
            ready().CommitSaleNow();
        };
        p.arrange();
        p.act();
        ASSERT_EQ(mainGroup(), Sale());
        const QString counted = member();
        p.check = [&](const std::string&) {
            EXPECT_EQ(mainGroup(), Sale());
            EXPECT_EQ(localGroup(), Sale());
            EXPECT_LE(saleLogRows(), 1);   // the audit row never stops the sale, and never doubles
            EXPECT_EQ(member(), counted);
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM WatChitT")), 0);
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM SaleOpen")), 0);
        };
        p.killChild = QStringLiteral("CommitKillChild.OneSale");
        p.killPrefix = QStringLiteral("ZEVPOS_COMMIT");
        if (kind == Held)
            p.killVars = {{QStringLiteral("ZEVPOS_COMMIT_HOLD"), QStringLiteral("1")}};
        if (kind == Member)
            p.killVars = {{QStringLiteral("ZEVPOS_COMMIT_MEMBER"), QStringLiteral("1")}};
        twodb::Sweep(std::string("sale: ") + name + (offline() ? " (offline)" : ""), p);
        if (HasFatalFailure())
            return;
    }
}

// A recalled hold's sale noted before main's COMMIT, the terminal stopped before its own: the next
// start takes the hold away only when main holds that sale, by the sale's own id. A slip alike in
// terminal, date, stamp and total that another writer stored (a spare PC given the terminal's
// number, a restored file) is not it: the hold stays to be sold.
TEST_P(CommitFaults, ARecalledHoldsNoteIsSettledByTheSalesOwnIdNeverByASlipAlike)
{
    if (offline())
        GTEST_SKIP() << "offline one transaction takes the hold away with the sale";
    const struct {
        const char* name;
        bool alike;     // a slip of another writer with the sale's stamp and total on main
        bool stored;    // the sale itself on main, its id beside it
        int taken;
    } cases[] = {
        {"main lacks the sale", false, false, 0},
        {"main holds a slip alike, not the sale", true, false, 0},
        {"main holds the sale", false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearSales();
        for (const char* t : {"WatChitT", "WatGodsT", "SaleOpen"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        StoreTheHold();
        ClearWatChitRec();
        FillSale(screen());
        RecallTheHold();
        const QString saleId = NewUniqueId();
        ASSERT_TRUE(NoteOpenSale(saleId));
        const PanChitRow& k = PanChitRec;
        if (c.alike || c.stored)
            testrows::InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                                {{QStringLiteral("PctDate"), k.PctDate}, {QStringLiteral("PctChtNo"), 90001},
                                 {QStringLiteral("PctPosNo"), int(k.PctPosNo)}, {QStringLiteral("PctWrtdate"), k.PctWrtdate},
                                 {QStringLiteral("PctWrttime"), k.PctWrttime}, {QStringLiteral("PctHab"), qlonglong(k.PctHab.toInt64HalfEven())}});
        if (c.stored)
            RecordSaleId(MainConn, saleId, SaleSlipKind::Slip,
                         {QStringLiteral("2107"), k.PctDate, 90001, int32_t(k.PctPosNo), k.PctWrtdate, k.PctWrttime});
        EXPECT_EQ(SettleOpenSales(), c.taken);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM WatChitT")), 1 - c.taken);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM SaleOpen")), 0);
    }
}

ZEVPOS_SALE_DB_TEST(CommitFaults);

} // namespace
