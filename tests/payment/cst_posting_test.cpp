// A member's sale paid at the tender window reaches the customer server: queued while the server
// is away, sent when the points label links again, and posted live once linked; the customer's
// totals on the server grow once per sale, also when the process is killed at any statement
// between the sale's first BEGIN and the post's COMMIT.
#include "commit_fixture.h"

#include "core/scrambler.h"
#include "core/session.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/schema.h"
#include "exchange/cst_queue_send.h"
#include "exchange/local_copies.h"
#include "exchange/screen_exchange.h"
#include "exchange/server_tables.h"
#include "payment/frm_cash.h"
#include "payment/sale_commit.h"
#include "sale/frm_main.h"
#include "sale/frm_msg_cst.h"
#include "sale/sale_fill.h"
#include "screen/modal_windows.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/kill_child.h"
#include "support/main_identity.h"
#include "support/sweep_slice.h"
#include "support/table_rows.h"
#include "support/two_db_sweep.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

using namespace committest;

// Posts for real; the rest stays recorded.
class PostingLinks : public RecordingLinks {
public:
    void WriteSaleToServer(int16_t r) override { CommitLinks::WriteSaleToServer(r); }
    void WriteSaleStagingOn(int16_t r) override { CommitLinks::WriteSaleStagingOn(r); }
    void WriteSaleStagingOff(int16_t r) override { CommitLinks::WriteSaleStagingOff(r); }
};

// The sale's rows on the main database and the terminal, its queue rows and its open-sale note
// gone: the start of every run of the sweep.
void ClearTheSale()
{
    for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PosLogs2107", "NetCarry"})
        MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107", "PanChitOn", "PanListOn", "PanChitOff", "PanListOff",
                          "SaleOpen"})
        PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
}

// The sale written to the main database with its copy's COMMIT on the terminal failed, and with
// it the sale's queue row: the post that follows is the live one, its staging the fallback. The
// post itself is left for the caller.
void CommitSaleWithItsCopyLost(frmCash& w)
{
    RecordingLinks recorded;
    SetCommitLinks(&recorded);
    {
        const saletest::FailStatement copy(QStringLiteral("COMMIT"), 2, -1, QStringLiteral("사본 장애"), true);
        w.CommitSaleNow();
    }
    SetCommitLinks(nullptr);
    EXPECT_EQ(SalePaidFlag, 1);
    EXPECT_EQ(recorded.calls.filter(QStringLiteral("WriteSaleToServer")).size(), 1);
}

class CstPosting : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetCommitLinks(&posting);
        serverText = makeDatabase();
        Connection server;
        server.open(serverText, ShareMode::Separate);
        CreateCatalogueTable(server, QStringLiteral("CstCode"), QStringLiteral("CstCode"));
        CreateCatalogueTable(server, QStringLiteral("ComCode"), QStringLiteral("ComCode"));   // the probe's table
        testrows::InsertRow(server, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                             {QStringLiteral("CcdName"), QStringLiteral("홍길동")}, {QStringLiteral("CcdSss1"), 7},
                             {QStringLiteral("CcdTcnt"), 4}, {QStringLiteral("CcdCnt"), 4},
                             {QStringLiteral("CcdTvelda"), 8000}, {QStringLiteral("CcdVelda"), 8000}});
        PosConn.execute(QStringLiteral("INSERT INTO CstCodeTs (CcdKey, CcdNo, CcdName, CcdSss1) VALUES (55, 55, '홍길동', 7)"));
        SetServerKeys(ParseConnText(serverText).database);
        ScreenExchange().ReadServerSettings();
        RegisterCustomerServerWindows();
    }
    void TearDown() override
    {
        RegisterModalWindow(QStringLiteral("frmMsgSendCst"), {});
        RegisterModalWindow(QStringLiteral("frmMsgRecvCst"), {});
        SetScreenExchange(nullptr);
        CstServerConn.close();
        CommitTest::TearDown();
    }
    // The member's sale of 10,000 paid in cash, the customer read as the sales screen reads him.
    void SellToMember(const Recordset& customer)
    {
        ReadCurrentCstRec(customer);
        NoteCstTotalsAsRead();
        FillSale(screen());
        frmCash& w = open();
        w.txtPayGum->setText(QStringLiteral("10000"));
        w.cmdSave_Click();
        ASSERT_EQ(SalePaidFlag, 1);
    }
    // The store's settings rows that name the customer server, as kept outside the terminal.
    void SetServerKeys(const QString& database)
    {
        const ConnParts p = ParseConnText(serverText);
        saletest::SetRegInt(QStringLiteral("SupTrsNo"), 7);
        const std::pair<const char*, QString> keys[] = {
            {"PosServerName", p.server}, {"PosServerDB", database}, {"PosServerID", p.uid}, {"PosServerPass", p.pwd.isEmpty() ? QStringLiteral("trusted") : p.pwd}};   // the test cluster trusts any
        for (const auto& [key, value] : keys) {
            MainConn.execute(QStringLiteral("DELETE FROM ZevRegistry WHERE regKey=?"), {QString::fromLatin1(key)});
            testrows::InsertRow(MainConn, QStringLiteral("ZevRegistry"),
                                {{QStringLiteral("regKey"), QString::fromLatin1(key)}, {QStringLiteral("regText"), EncodeText(value)}});
        }
    }
    int64_t ServerCount(const QString& sql) { return CstServerConn.query(sql).getInt64(0); }

    PostingLinks posting;
    QString serverText;
};

TEST_P(CstPosting, SaleQueuedWhileTheServerIsAwayReachesItOnceWhenLinkedAgain)
{
    // The server away: the sale waits in the queue (online) or the offline table (offline).
    CstServerState = 1;
    SellToMember(PosConn.query(QStringLiteral("Select * From CstCodeTs Where CcdKey=55")));
    EXPECT_EQ(boxTexts(), QStringList());
    const QString staged = offline() ? QStringLiteral("PanChitOff") : QStringLiteral("PanChitOn");
    ASSERT_EQ(saletest::Count(PosConn, QStringLiteral("Select count(*) From ") + staged), 1);
    if (offline())
        return;   // the upload at the next online login queues it

    // The cashier clicks the points label: a database that is not there first, then the server.
    if (isPostgres()) {
        SetScreenExchange(nullptr);
        SetServerKeys(QStringLiteral("no_such_database"));
        screenExchange().ReadServerSettings();
        screen().TotPointLbl_Click();
        ASSERT_EQ(CstServerState, 1);
        EXPECT_EQ(saletest::Count(PosConn, QStringLiteral("Select count(*) From PanChitOn")), 1);
        SetServerKeys(ParseConnText(serverText).database);
        screenExchange().ReadServerSettings();
        screen().TotPointLbl_Click();
        ASSERT_EQ(CstServerState, 2);
    } else {
        CstServerConn.open(serverText, ShareMode::Separate);
        CstServerState = 2;
        EnsureServerTables(2107);
        EXPECT_EQ(SendQueuedSales().Error, QString());
    }
    EXPECT_EQ(saletest::Count(PosConn, QStringLiteral("Select count(*) From PanChitOn")), 0);
    EXPECT_EQ(ServerCount(QStringLiteral("Select count(*) From PanChitT2107 Where PctComNo=7")), 1);

    // Linked: the next sale goes straight to the server, read from there.
    SellToMember(CstServerConn.query(QStringLiteral("Select * From CstCode Where CcdKey=55")));
    EXPECT_EQ(boxTexts(), QStringList()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(ServerCount(QStringLiteral("Select count(*) From PanChitT2107")), 2);
    EXPECT_EQ(ServerCount(QStringLiteral("Select count(*) From PanListT2107")), 2);
    const Recordset totals = CstServerConn.query(QStringLiteral("Select CcdTcnt, CcdCnt, CcdTvelda From CstCode Where CcdKey=55"));
    EXPECT_EQ(totals.getMoney(0), Currency::fromInt(6));
    EXPECT_EQ(totals.getMoney(1), Currency::fromInt(6));
    const Currency sold = CstServerConn.query(QStringLiteral("Select sum(PclGum01) From PanListT2107")).getMoney(0);
    EXPECT_EQ(totals.getMoney(2), Currency::fromInt(8000) + sold);
}

// Runs in a child process (the parent starts this program filtered to it): one member's cash sale
// with the customer server linked, on the parent's databases, SIGKILLed when the statement
// numbered ZEVPOS_CSTPOST_KILL_AT is about to go out; with 0 it lists its statements instead.
// With ZEVPOS_CSTPOST_COPYLOST=1 the sale's copy fails to commit (its queue row goes with it) and
// only the post that follows is counted.
TEST(CstPostKillChild, MemberSale)
{
    KillChildSession child(QStringLiteral("ZEVPOS_CSTPOST"));
    if (!child.started())
        GTEST_SKIP() << "run by CstPosting.KilledAtEachStatementTheSaleReachesTheServerOnce";
    child.openForSale();
    LoginUser.PcdName = QStringLiteral("김계산");
    CstServerConn.open(child.var("SERVER"), ShareMode::Separate);
    CstServerState = 2;
    CstServerSettings.SupTrsNo = 7;
    frmMain screen;
    screen.Form_Load();
    screen.show();
    ReadCurrentCstRec(CstServerConn.query(QStringLiteral("Select * From CstCode Where CcdKey=55")));
    NoteCstTotalsAsRead();
    FillSale(screen);
    frmCash w(&screen);
    w.Form_Load();
    w.show();
    w.SelectTender(kTenderCash);
    if (child.var("COPYLOST") == u"1") {
        // The parent's arrangement wrote the sale in its own process: written again here, from
        // the same start, for the post to have it in hand.
        ClearTheSale();
        CommitSaleWithItsCopyLost(w);
        child.arm();
        PostToCustomerServer(0);
        child.disarm();
        CstServerConn.close();
        return;
    }
    child.arm();
    w.CommitSaleNow();
    child.disarm();
    EXPECT_EQ(SalePaidFlag, 1);
    CstServerConn.close();
}

TEST_P(CstPosting, KilledAtEachStatementTheSaleReachesTheServerOnce)
{
    CstServerConn.open(serverText, ShareMode::Separate);
    CstServerState = 2;
    EnsureServerTables(2107);   // as the link does when it comes up
    KillRuns runs(QStringLiteral("CstPostKillChild.MemberSale"), QStringLiteral("ZEVPOS_CSTPOST"), offline(),
                  {{QStringLiteral("ZEVPOS_CSTPOST_SERVER"), serverText}});
    auto runChild = [&](int killAt, QString* out) { return runs.run(killAt, out); };
    const QString staged = offline() ? QStringLiteral("PanChitOff") : QStringLiteral("PanChitOn");
    auto reset = [&] {
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "NetCarry"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107", "PanChitOn", "PanListOn", "PanChitOff",
                              "PanListOff"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107"})
            CstServerConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        CstServerConn.execute(QStringLiteral("UPDATE CstCode SET CcdTcnt=4, CcdCnt=4, CcdTvelda=8000 WHERE CcdKey=55"));
    };
    auto visits = [&] { return CstServerConn.query(QStringLiteral("Select CcdTcnt From CstCode Where CcdKey=55")).getMoney(0); };

    // The statements of an undisturbed sale and post, from the first BEGIN to the last COMMIT.
    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    ASSERT_EQ(mainGroup(), Sale()) << listing.toStdString();
    ASSERT_EQ(localGroup(), Sale());
    if (!offline()) {
        EXPECT_EQ(ServerCount(QStringLiteral("Select count(*) From PanChitT2107")), 1);
        EXPECT_EQ(visits(), Currency::fromInt(5));
    }
    EXPECT_EQ(saletest::Count(PosConn, QStringLiteral("Select count(*) From ") + staged), offline() ? 1 : 0);
    int first = 0;
    int last = 0;
    for (const QString& line : listing.split(u'\n')) {
        if (!line.startsWith(u"STMT "))
            continue;
        const int n = line.section(u' ', 1, 1).toInt();
        const QString sql = line.section(u' ', 2);
        if (first == 0 && sql.startsWith(u"BEGIN", Qt::CaseInsensitive))
            first = n;
        if (sql.compare(u"COMMIT", Qt::CaseInsensitive) == 0)
            last = n;
    }
    ASSERT_GT(first, 0);
    ASSERT_GT(last, first);
    reset();

    const SweepSlice slice;
    for (int n = first; n <= last + 1; ++n) {
        if (!slice.takes(n - first + 1))
            continue;
        SCOPED_TRACE(n);
        EXPECT_TRUE(runChild(n, nullptr)) << "the child was not killed";
        const bool sold = mainGroup() == Sale();
        const bool copied = localGroup() == Sale();
        if (offline()) {
            // The sale and its row for the next online login's upload are one transaction.
            EXPECT_EQ(saletest::Count(PosConn, QStringLiteral("Select count(*) From PanChitOff")), sold ? 1 : 0);
        } else {
            // The next login copies a sale the terminal lost back, then whatever is queued goes,
            // as at the next link.
            EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
            EXPECT_EQ(localGroup(), mainGroup());
            EXPECT_EQ(SendQueuedSales().Error, QString());
            EXPECT_EQ(saletest::Count(PosConn, QStringLiteral("Select count(*) From PanChitOn")), 0);
            const int64_t onServer = ServerCount(QStringLiteral("Select count(*) From PanChitT2107"));
            // A sale on the main database reaches the server once; one it never wrote, never.
            EXPECT_EQ(onServer, sold ? 1 : 0) << (copied ? "copy kept" : "copy lost");
            EXPECT_EQ(visits(), Currency::fromInt(4 + onServer));
        }
        reset();
    }
}

// The member's sale and its post to the customer server under the one sweep of every write across
// two databases: the whole sale, and the post alone after a sale whose copy on the terminal failed
// to commit (the live post without a queue row, and its staging when it fails). After whatever
// stopped it, the next login (the lost copy restored and queued), the sale rung again where the
// main database lacks it, and the next link's sending, the sale is on the main database and in the
// terminal's copy once, on the customer server once, and the member's visits and totals there grew
// once. Offline the sale waits once for the next online login's upload.
TEST_P(CstPosting, TwoDatabaseSweep)
{
    CstServerConn.open(serverText, ShareMode::Separate);
    CstServerState = 2;
    EnsureServerTables(2107);   // as the link does when it comes up
    const auto ring = [&] {
        services.msg.boxes.clear();
        ClearCurrentCstRec();
        ReadCurrentCstRec(CstServerConn.query(QStringLiteral("Select * From CstCode Where CcdKey=55")));
        NoteCstTotalsAsRead();
        FillSale(screen());
        SalePaidFlag = 0;
    };
    const auto ready = [&]() -> frmCash& {
        frmCash& w = open();
        w.SelectTender(kTenderCash);
        return w;
    };
    const auto server = [&] {
        QStringList rows;
        for (const char* sql : {"Select count(*), sum(PctHab) From PanChitT2107", "Select count(*), sum(PclGum01) From PanListT2107",
                                "Select CcdTcnt, CcdCnt, CcdTvelda, CcdVelda, CcdTjumsu, CcdJumsu From CstCode Where CcdKey=55"}) {
            const Recordset rs = CstServerConn.query(QLatin1String(sql));
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << rs.getMoney(i).toString();
            rows << fields.join(u'/');
        }
        return rows.join(u' ');
    };
    const QString staged = offline() ? QStringLiteral("PanChitOff") : QStringLiteral("PanChitOn");
    const QString stagedList = offline() ? QStringLiteral("PanListOff") : QStringLiteral("PanListOn");
    enum Kind { WholeSale, PostAfterLostCopy };
    for (const Kind kind : {WholeSale, PostAfterLostCopy}) {
        if (kind == PostAfterLostCopy && offline())
            continue;   // one file: the copy is the sale
        const char* name = kind == WholeSale ? "member's sale posted" : "post after a lost copy";
        SCOPED_TRACE(name);
        twodb::Path p;
        p.offline = offline();
        p.arrange = [&] {
            ClearTheSale();
            for (const char* t : {"PanChitT2107", "PanListT2107"})
                CstServerConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            CstServerConn.execute(QStringLiteral("UPDATE CstCode SET CcdTcnt=4, CcdCnt=4, CcdTvelda=8000, CcdVelda=8000, "
                                                 "CcdTjumsu=0, CcdJumsu=0 WHERE CcdKey=55"));
            ring();
            if (kind == PostAfterLostCopy) {
                CommitSaleWithItsCopyLost(ready());
                SetCommitLinks(&posting);
            }
        };
        p.act = [&] {
            if (kind == PostAfterLostCopy)
                PostToCustomerServer(0);
            else
                ready().CommitSaleNow();
        };
        p.nextTry = [&](bool killed) {
            if (!offline()) {
                EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
            }
            if (mainGroup() == None()) {
                // Not written: rung again (after a kill the screen was gone), or still on the screen.
                if (killed)
                    ring();
                else
                    BuildSaleRecords(screen());
                ready().CommitSaleNow();
            }
            if (!offline()) {
                EXPECT_EQ(SendQueuedSales().Error, QString());
            }
        };
        p.arrange();
        p.act();
        ASSERT_EQ(mainGroup(), Sale());
        const QString posted = server();
        if (!offline()) {
            ASSERT_TRUE(posted.startsWith(u"1/")) << posted.toStdString();
        }
        // The server as writes such sales leave it: their rows and sums, the member's totals grown
        // from the arranged ones by as much again for each.
        const auto postedTimes = [&](int writes) {
            const QStringList one = posted.split(QRegularExpression(QStringLiteral("[ /]")));
            const int arranged[] = {0, 0, 0, 0, 4, 4, 8000, 8000, 0, 0};
            QStringList out;
            for (int i = 0; i < one.size() && i < 10; ++i)
                out << QString::number(arranged[i] + writes * (one[i].toDouble() - arranged[i]), 'g', 15);
            return out.mid(0, 2).join(u'/') + u' ' + out.mid(2, 2).join(u'/') + u' ' + out.mid(4).join(u'/');
        };
        p.check = [&](const std::string&) {
            EXPECT_EQ(mainGroup(), Sale());
            EXPECT_EQ(localGroup(), Sale());
            EXPECT_EQ(server(), posted);
            // Online the queue is empty once sent; offline the sale waits there once.
            EXPECT_EQ(count(PosConn, QStringLiteral("Select count(*) From ") + staged), offline() ? 1 : 0);
            EXPECT_EQ(count(PosConn, QStringLiteral("Select count(*) From ") + stagedList), offline() ? 1 : 0);
        };
        // The identity faults: the terminal's file restored from the copy taken before the write,
        // or a new file with the terminal's number selling to the member again (after a lost copy
        // too). Each sale on main and in the terminal's copy once, on the customer server once
        // under its own number, and the member's visits and totals there grew once for each.
        // The post alone sends no COMMIT to main (the terminal's queue and the customer server):
        // main replaced at its COMMIT cannot fall on it, so that path leaves main's own faults out.
        if (kind == WholeSale || !mainid::OwnMain())
            p.identity.writer = "customer posting";
        p.identity.again = [&] {
            ring();
            if (kind == PostAfterLostCopy) {
                CommitSaleWithItsCopyLost(ready());
                SetCommitLinks(&posting);
            }
            p.act();
        };
        p.identity.check = [&](const std::string&, int writes) {
            EXPECT_EQ(count(MainConn, QStringLiteral("Select count(*) From PanChit2107")), writes);
            EXPECT_EQ(count(PosConn, QStringLiteral("Select count(*) From PanChitT2107")), writes);
            EXPECT_EQ(count(MainConn, QStringLiteral("Select count(DISTINCT PctChtNo) From PanChit2107")), writes);
            EXPECT_EQ(server(), postedTimes(writes));
            EXPECT_EQ(count(PosConn, QStringLiteral("Select count(*) From ") + staged), 0);
            EXPECT_EQ(count(PosConn, QStringLiteral("Select count(*) From ") + stagedList), 0);
        };
        p.killChild = QStringLiteral("CstPostKillChild.MemberSale");
        p.killPrefix = QStringLiteral("ZEVPOS_CSTPOST");
        p.killVars = {{QStringLiteral("ZEVPOS_CSTPOST_SERVER"), serverText}};
        if (kind == PostAfterLostCopy)
            p.killVars.push_back({QStringLiteral("ZEVPOS_CSTPOST_COPYLOST"), QStringLiteral("1")});
        twodb::Sweep(std::string(name) + (offline() ? " (offline)" : ""), p);
        if (HasFatalFailure())
            return;
    }
}

ZEVPOS_SALE_DB_TEST(CstPosting);

} // namespace
