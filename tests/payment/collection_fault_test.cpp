// A credit collection is money received: written once or not at all, whatever fails. Every
// statement and every COMMIT of the collection commit failed in turn (a plain failure, and a
// COMMIT whose link goes down), and the process killed at each statement of the write.
#include "payment/commit_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "exchange/local_copies.h"
#include "inquiry/frm_oi_return.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_records.h"
#include "support/kill_child.h"
#include "support/sweep_slice.h"
#include "support/table_rows.h"
#include "support/two_db_sweep.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using namespace committest;

namespace {

const Group kCollectionSlip{1, 1, 0};

// Fails the nth statement sent from now on, once, as kind.
struct CollectionFailNth {
    int seen = 0;
    CollectionFailNth(int nth, PosError::Kind kind)
    {
        SetStatementHook([this, nth, kind](const QString&) {
            if (++seen == nth)
                throw PosError(-1, QStringLiteral("장애 %1").arg(nth), kind);
        });
    }
    ~CollectionFailNth() { SetStatementHook({}); }
};

void SetCollectionPartner()
{
    SaleTrs = {Currency::fromInt(2), Currency::fromInt(88001), QStringLiteral("한빛식당")};
    PosSettings.giSetVan = 3;
    PosSettings.giSetPrint = 0;
}

// The window over the screen with 12,000 in the cash box, and Enter in it.
void CollectCash(frmOiReturn& w)
{
    w.txtOiIpgum->setText(QStringLiteral("12000"));
    w.txtOiIpgum_KeyDown(platform::vbKeyReturn);
}

class CollectionFaults : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetCollectionPartner();
    }
    void TearDown() override
    {
        SaleTrs = {};
        CommitTest::TearDown();
    }
    void clearSlips()
    {
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PosLogs2107", "NetCarry"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    int collectionLogRows() { return count(MainConn, QStringLiteral("SELECT count(*) FROM PosLogs2107 WHERE PlgSel=107")); }
};

TEST_P(CollectionFaults, EachStatementAndCommitFailedInTurnWritesTheCollectionOnceOrNotAtAll)
{
    QStringList clean;
    {
        frmOiReturn w(&screen());
        SetStatementHook([&](const QString& sql) { clean << sql.simplified(); });
        CollectCash(w);
        SetStatementHook({});
        ASSERT_EQ(w.result(), QDialog::Accepted);
    }
    ASSERT_EQ(mainGroup(), kCollectionSlip);
    ASSERT_EQ(clean.filter(QStringLiteral("COMMIT")).size(), offline() ? 1 : 2);
    clearSlips();
    const Connection mainDb = MainConn;
    const int16_t onLineMode = PosOnLineMode;

    int written = 0;
    int refused = 0;
    const SweepSlice slice;
    int step = 0;
    for (int n = 1; n <= clean.size(); ++n) {
        for (const PosError::Kind kind : {PosError::Other, PosError::ConnectionLost}) {
            if (kind == PosError::ConnectionLost && clean[n - 1].compare(u"COMMIT", Qt::CaseInsensitive) != 0)
                continue;
            if (!slice.takes(++step))
                continue;
            SCOPED_TRACE(std::to_string(n) + (kind == PosError::ConnectionLost ? " lost: " : ": ")
                         + clean[n - 1].left(80).toStdString());
            services.msg.boxes.clear();
            FillSale(screen());
            SetCollectionPartner();
            frmOiReturn w(&screen());
            {
                CollectionFailNth fail(n, kind);
                CollectCash(w);
            }
            if (!MainConn.sharesWith(mainDb)) {
                MainConn = mainDb;
                PosOnLineMode = onLineMode;
            }
            const Group m = mainGroup();
            const Group l = localGroup();
            ASSERT_TRUE(m == None() || m == kCollectionSlip) << m.chit << "/" << m.list << "/" << m.gods;
            ASSERT_TRUE(l == None() || l == kCollectionSlip) << l.chit << "/" << l.list << "/" << l.gods;
            if (m == None()) {
                ++refused;
                // Nothing anywhere; the window stays with its amount and the cashier was told.
                EXPECT_EQ(l, None());
                EXPECT_NE(w.result(), QDialog::Accepted);
                EXPECT_EQ(w.txtOiIpgum->text(), QStringLiteral("12,000"));
                EXPECT_FALSE(services.msg.boxes.empty());
                EXPECT_EQ(collectionLogRows(), 0);
                EXPECT_EQ(GridHasLines(*screen().vaSpread1), 1);
                // Enter again writes it once.
                w.txtOiIpgum_KeyDown(platform::vbKeyReturn);
                EXPECT_EQ(mainGroup(), kCollectionSlip);
                EXPECT_EQ(localGroup(), kCollectionSlip);
                EXPECT_EQ(collectionLogRows(), 1);
            } else {
                ++written;
            }
            // A written collection closes the window and leaves nothing to collect again.
            EXPECT_EQ(w.result(), QDialog::Accepted);
            EXPECT_EQ(GridHasLines(*screen().vaSpread1), 0);
            EXPECT_EQ(PanChitRec.PctRGum, Currency());
            if (HasFatalFailure())
                return;
            clearSlips();
        }
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
}

// The collection's customer as the screen's reader leaves him: member 55 read from the main
// database, his totals noted as read, the points rules of the store's registry.
void TakeCollectionCustomer()
{
    ZevSetCstIrt = 1;
    CstServerState = 0;
    ClearCurrentCstRec();
    ReadCurrentCstRec(MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=55")));
    NoteCstTotalsAsRead();
}

// Runs in a child process (the parent starts this program filtered to it): one cash collection on
// the parent's databases (for customer 55 with ZEVPOS_COLLECT_CUSTOMER=1), SIGKILLed when the
// statement numbered ZEVPOS_COLLECT_KILL_AT is about to go out; with 0 it lists its statements
// instead.
TEST(CollectionKillChild, OneCollection)
{
    KillChildSession child(QStringLiteral("ZEVPOS_COLLECT"));
    if (!child.started())
        GTEST_SKIP() << "run by CollectionFaults.KilledAtEachStatement";
    child.openForSale();
    frmMain screen;
    screen.Form_Load();
    SetCollectionPartner();
    if (child.var("CUSTOMER") == u"1")
        TakeCollectionCustomer();
    frmOiReturn w(&screen);
    child.arm();
    CollectCash(w);
    child.disarm();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_P(CollectionFaults, KilledAtEachStatementLeavesNoHalfCollection)
{
    KillRuns runs(QStringLiteral("CollectionKillChild.OneCollection"), QStringLiteral("ZEVPOS_COLLECT"), offline());
    auto runChild = [&](int killAt, QString* out) { return runs.run(killAt, out); };

    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    ASSERT_EQ(mainGroup(), kCollectionSlip) << listing.toStdString();
    ASSERT_EQ(localGroup(), kCollectionSlip);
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
    clearSlips();

    const SweepSlice slice;
    for (int n = first; n <= last + 1; ++n) {
        if (!slice.takes(n - first + 1))
            continue;
        SCOPED_TRACE(n);
        EXPECT_TRUE(runChild(n, nullptr)) << "the child was not killed";
        const Group m = mainGroup();
        const Group l = localGroup();
        EXPECT_TRUE(m == None() || m == kCollectionSlip) << m.chit << "/" << m.list << "/" << m.gods;
        EXPECT_TRUE(l == None() || l == kCollectionSlip) << l.chit << "/" << l.list << "/" << l.gods;
        // The terminal's copy commits after the main database, never before it.
        if (m == None()) {
            EXPECT_EQ(l, None());
        }
        if (n > last) {
            EXPECT_EQ(m, kCollectionSlip);
        }
        clearSlips();
    }
}

// The collection of a customer under the one sweep of every two-database write: after each fault
// and the next try (the next login, then Enter again in the window still open, or after a kill
// the collection typed again) the slip is there once on both databases with at most one audit
// row, and the customer is counted once: his totals and points, and the slip's tender list
// carrying them.
TEST_P(CollectionFaults, TwoDatabaseSweep)
{
    saletest::SetRegInt(QStringLiteral("PosBnsOisangNot"), 1);
    saletest::SetRegInt(QStringLiteral("PosCstCard"), 0);
    saletest::SetRegInt(QStringLiteral("PosCstJumsu"), 1000);
    saletest::SetRegInt(QStringLiteral("PosCstJumsuPoint"), 0);
    MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
    testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                        {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                         {QStringLiteral("CcdName"), QStringLiteral("홍길동")}, {QStringLiteral("CcdVelda"), 1000},
                         {QStringLiteral("CcdJumsu"), 10}});
    const auto customer = [&] {
        const Recordset rs =
            MainConn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdCnt, CcdTcnt FROM CstCode WHERE CcdKey=55"));
        return QStringList{rs.getMoney(0).toString(), rs.getMoney(1).toString(), rs.getMoney(2).toString(),
                           rs.getMoney(3).toString()}
            .join(u'/');
    };
    const auto carried = [&](Connection& c, const QString& table) {
        const Recordset rs = c.query(QStringLiteral("SELECT PclGum03, PclGum04 FROM ") + table);
        return rs.eof() ? QStringLiteral("<none>") : rs.getMoney(0).toString() + u'/' + rs.getMoney(1).toString();
    };
    std::unique_ptr<frmOiReturn> window;
    // The customer taken on the screen, the partner chosen, the window open.
    const auto open = [&] {
        services.msg.boxes.clear();
        window.reset();
        TakeCollectionCustomer();
        FillSale(screen());
        SetCollectionPartner();
        window = std::make_unique<frmOiReturn>(&screen());
    };
    const QString before = customer();
    twodb::Path p;
    p.offline = offline();
    p.arrange = [&] {
        clearSlips();
        MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdVelda=1000, CcdJumsu=10, CcdCnt=0, CcdTcnt=0, CcdTvelda=0, "
                                        "CcdTjumsu=0 WHERE CcdKey=55"));
        open();
    };
    p.act = [&] { CollectCash(*window); };
    p.nextTry = [&](bool killed) {
        if (!offline()) {
            EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
        }
        if (mainGroup() != None())
            return;
        // Not written: typed again after a kill (the window was gone), else Enter again in it.
        if (killed) {
            open();
            CollectCash(*window);
        } else {
            window->txtOiIpgum_KeyDown(platform::vbKeyReturn);
        }
    };
    p.arrange();
    p.act();
    ASSERT_EQ(mainGroup(), kCollectionSlip);
    const QString counted = customer();
    ASSERT_NE(counted, before);
    const QString counts = counted.section(u'/', 0, 1);
    p.check = [&](const std::string&) {
        EXPECT_EQ(mainGroup(), kCollectionSlip);
        EXPECT_EQ(localGroup(), kCollectionSlip);
        EXPECT_LE(collectionLogRows(), 1);
        EXPECT_EQ(customer(), counted);
        EXPECT_EQ(carried(MainConn, QStringLiteral("PanList2107")), counts);
        EXPECT_EQ(carried(PosConn, QStringLiteral("PanListT2107")), counts);
    };
    p.killChild = QStringLiteral("CollectionKillChild.OneCollection");
    p.killPrefix = QStringLiteral("ZEVPOS_COLLECT");
    p.killVars = {{QStringLiteral("ZEVPOS_COLLECT_CUSTOMER"), QStringLiteral("1")}};
    twodb::Sweep(std::string("collection with a customer") + (offline() ? " (offline)" : ""), p);
    window.reset();
}

ZEVPOS_SALE_DB_TEST(CollectionFaults);

} // namespace
