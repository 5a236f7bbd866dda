// Parking a sale and taking it back, and handing it to the tender window: the save over both
// connections, what a failed save or commit leaves, and the roads of Enter, Esc and PgDn.
#include "sale_db_fixture.h"

#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/holds.h"
#include "sale/sale_grid.h"
#include "sale/sale_totals_calc.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/hold_doubt.h"
#include "slips/hold_records.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/work_mode.h"
#include "support/daily_log_file.h"
#include "support/failure_box.h"
#include "support/kill_child.h"
#include "support/table_rows.h"
#include "support/two_db_sweep.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

// A sale of two lines, the second spread over all 22 columns.
void FillHeldSale(frmMain& w)
{
    SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "2"}, {4, "1000"}, {5, "2000"}, {8, "101"}});
    SetRow(w, 2, {{1, "8802"}, {2, "빵 [소]"}, {3, "1"}, {4, "500"}, {5, "500"}, {6, "0"}, {7, "TO"}, {8, "102"},
                  {9, "1"}, {10, "3"}, {11, "0"}, {12, "0"}, {13, "1"}, {14, "0"}, {15, "1"}, {16, "0"},
                  {18, "102"}, {19, "100"}, {20, "450"}, {21, "1,2"}, {22, "1"}});
    w.lblHabGum->setText(QStringLiteral("2,500"));
}

// The held-sale board as a cashier uses it: picks the stored hold numbered pick (0: none).
void PickOnBoard(int pick)
{
    RegisterModalWindow(QStringLiteral("frmWait"), [pick](QWidget*) {
        if (pick == 0)
            return;
        const SqlArgs key{QStringLiteral("20210715"), pick};
        ReadWatChitRec(PosConn.query(QStringLiteral("SELECT * FROM WatChitT WHERE WctDate=? AND WctChtNo=?"), key));
        for (Recordset rs = PosConn.query(QStringLiteral("SELECT * FROM WatGodsT WHERE WcgDate=? AND WcgChtNo=?"), key);
             !rs.eof(); rs.moveNext())
            ReadWatGodsRec(rs, rs.getInt(QStringLiteral("WcgSeqNo")));
        for (Recordset rs = PosConn.query(
                 QStringLiteral("SELECT * FROM WatGodsTSpeed WHERE WcgSDate=? AND WcgSChtNo=?"), key);
             !rs.eof(); rs.moveNext())
            ReadWatGodsSpeedRec(rs, rs.getInt(QStringLiteral("WcgSSeqNo")));
    });
}

class HoldsTest : public SaleDbTest {
protected:
    void FillSale() { FillHeldSale(screen()); }
    int PosRows(const QString& table, const QString& where = QStringLiteral("1=1"))
    {
        return Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
    }
    void StoreOtherHold(int number)
    {
        testrows::InsertRow(PosConn, QStringLiteral("WatChitT"),
                            {{QStringLiteral("WctDate"), QStringLiteral("20210715")}, {QStringLiteral("WctChtNo"), number},
                             {QStringLiteral("WctWrtdate"), QStringLiteral("20210715")},
                             {QStringLiteral("WctWrttime"), QStringLiteral("090000")}});
    }
    void BoardPicks(int pick) { PickOnBoard(pick); }
};

TEST_P(HoldsTest, HoldThenRecallGivesTheSameGridAndAReHoldReplacesTheStoredCopy)
{
    frmMain& w = screen();
    // A board closed without a pick leaves the empty grid as it was.
    BoardPicks(0);
    HoldFromGrid(w, 1);
    EXPECT_EQ(ModalWindowCalls(), QStringList{QStringLiteral("frmWait")});
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);

    for (int n : {1, 2, 3})
        StoreOtherHold(n);
    FillSale();
    // The loaders end with the totals, which put the line discounts in their own form.
    RecalcTotals(w, 0);
    const QStringList sale = GridPicture(w);
    SaleWorkMode = 1;
    HoldFromGrid(w, 1);
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
    EXPECT_EQ(SaleWorkMode, 0);
    EXPECT_EQ(PosRows(QStringLiteral("WatChitT"), QStringLiteral("WctChtNo = 4")), 1);
    EXPECT_EQ(PosRows(QStringLiteral("WatGodsT"), QStringLiteral("WcgChtNo = 4")), 2);
    EXPECT_EQ(PosRows(QStringLiteral("WatGodsTSpeed"), QStringLiteral("WcgSChtNo = 4")), 2);
    EXPECT_EQ(MainConn.transDepth(), 0);
    EXPECT_EQ(PosConn.transDepth(), 0);

    // The stored-row loader gives the grid back cell by cell (the replaying one looks the goods up
    // again: hold_loaders_test).
    {
        SetRegInt(QStringLiteral("PosSpeedWait"), 1);
        ClearGrid(*w.vaSpread1);
        BoardPicks(4);
        HoldFromGrid(w, 1);
        EXPECT_EQ(WatChitRec.WctChtNo, 4);
        EXPECT_EQ(GridPicture(w), sale);
    }

    // Another hold is stored meanwhile; holding the recalled sale again drops its old copy and
    // stores it under the next number the save gives.
    StoreOtherHold(5);
    HoldFromGrid(w, 1);
    EXPECT_EQ(PosRows(QStringLiteral("WatChitT"), QStringLiteral("WctChtNo = 4")), 0);
    EXPECT_EQ(PosRows(QStringLiteral("WatGodsT"), QStringLiteral("WcgChtNo = 4")), 0);
    EXPECT_EQ(PosRows(QStringLiteral("WatGodsTSpeed"), QStringLiteral("WcgSChtNo = 4")), 0);
    EXPECT_EQ(PosRows(QStringLiteral("WatChitT")), 5);
    EXPECT_EQ(PosRows(QStringLiteral("WatGodsTSpeed"), QStringLiteral("WcgSChtNo = 6")), 2);
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
    EXPECT_EQ(WatChitRec.WctChtNo, 0);
}

TEST_P(HoldsTest, FailedSaveOrCommitKeepsTheSaleOnScreenAndWritesNothing)
{
    const struct {
        HoldKind kind;
        const char* needle;
        int nth;
        const char* shown;
        bool onlineOnly;
    } cases[] = {
        {HoldKind::Held, "Insert into WatGodsT(", 2, "[gsWatGodsTInsSql(2):547:refused]", false},
        {HoldKind::Held, "COMMIT", 1, "[CommitTrans:547:refused]", false},
        {HoldKind::Held, "COMMIT", 2, "[CommitTrans:547:refused]", true},   // the local commit, after the main one
        {HoldKind::Delivery, "Insert into BdlGodsSpeed(", 1, "[gsBdlGodsSpeedInsSql(1):547:refused]", false},
        {HoldKind::Delivery, "COMMIT", 1, "[CommitTrans:547:refused]", false},
    };
    frmMain& w = screen();
    holdRoadServices().ScreenGoodsPrint = [](frmMain&) { return true; };
    for (const auto& c : cases) {
        if (c.onlineOnly && offline())
            continue;
        SCOPED_TRACE(std::string(c.needle) + " " + std::to_string(c.nth));
        const bool held = c.kind == HoldKind::Held;
        ClearGrid(*w.vaSpread1);
        FillSale();
        if (!held)
            SetRow(w, 3, {{1, "4444"}});
        const QStringList sale = GridPicture(w);
        services.msg.boxes.clear();
        QString logged;
        {
            const DailyLogFile log;
            const bool commit = QLatin1String(c.needle) == QLatin1String("COMMIT");
            FailStatement fail(QLatin1String(c.needle), c.nth, 547, QStringLiteral("refused"), commit);
            held ? HoldFromGrid(w, 1) : DeliveryFromGrid(w);
            // The failing step is for the log; the cashier reads plain words.
            EXPECT_TRUE(log.text().contains(QStringLiteral(",503,") + QLatin1String(c.shown))) << log.text().toStdString();
            logged = log.text();
        }
        EXPECT_EQ(GridPicture(w), sale);
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_TRUE(services.msg.boxes[0].text.startsWith(HoldUnsavedText(c.kind))) << services.msg.boxes[0].text.toStdString();
        // Its reference leads to the failing step in the log, whatever the log switch says.
        ExpectFailureBox(services.msg.boxes[0], logged, QLatin1String(c.shown), QStringLiteral(""));
        EXPECT_EQ(services.msg.boxes[0].style, platform::vbOKOnly);
        for (const char* t : {"WatChitT", "WatGodsT", "WatGodsTSpeed", "BdlChit", "BdlGods", "BdlGodsSpeed"})
            EXPECT_EQ(PosRows(QLatin1String(t)), 0) << t;
        EXPECT_EQ(MainConn.transDepth(), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
        EXPECT_EQ(WatChitRec.WctChtNo, 0);
        EXPECT_EQ(BdlChitRec.BctChtNo, 0);
        EXPECT_TRUE(w.vaSpread1->isEnabled());
        EXPECT_TRUE(w.cmdExit->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // The cashier tries again and the sale is parked.
        services.msg.boxes.clear();
        held ? HoldFromGrid(w, 1) : DeliveryFromGrid(w);
        EXPECT_TRUE(services.msg.boxes.empty());
        EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
        EXPECT_EQ(PosRows(held ? QStringLiteral("WatChitT") : QStringLiteral("BdlChit")), 1);
        for (const char* t : {"WatChitT", "WatGodsT", "WatGodsTSpeed", "BdlChit", "BdlGods", "BdlGodsSpeed"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
}

// Holding a recalled sale again replaces its stored copy: when that copy cannot be found or taken
// away, nothing is stored and the cashier is told, so the board never shows the sale twice (or an
// old header without its lines); the next try replaces it.
TEST_P(HoldsTest, ReHoldWhoseOldCopyCannotBeFoundOrTakenAwayStoresNothing)
{
    frmMain& w = screen();
    holdRoadServices().ScreenGoodsPrint = [](frmMain&) { return true; };
    SetRegInt(QStringLiteral("PosSpeedWait"), 1);   // the stored rows come back as they were
    for (const char* needle : {"WctWrtDate", "DELETE FROM WatChitT", "DELETE FROM WatGodsT ", "DELETE FROM WatGodsTSpeed"}) {
        SCOPED_TRACE(needle);
        for (const char* t : {"WatChitT", "WatGodsT", "WatGodsTSpeed"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ClearGrid(*w.vaSpread1);
        FillSale();
        HoldFromGrid(w, 1);
        ASSERT_EQ(PosRows(QStringLiteral("WatChitT")), 1);
        BoardPicks(1);
        HoldFromGrid(w, 1);
        ASSERT_EQ(WatChitRec.WctChtNo, 1);
        const QStringList sale = GridPicture(w);
        services.msg.boxes.clear();
        {
            FailStatement fail(QLatin1String(needle), 1, 547, QStringLiteral("refused"));
            HoldFromGrid(w, 1);
        }
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_TRUE(services.msg.boxes[0].text.startsWith(HoldUnsavedText(HoldKind::Held))) << services.msg.boxes[0].text.toStdString();
        EXPECT_EQ(GridPicture(w), sale);
        EXPECT_EQ(PosRows(QStringLiteral("WatChitT")), 1);
        EXPECT_EQ(PosRows(QStringLiteral("WatChitT"), QStringLiteral("WctChtNo = 1")), 1);
        EXPECT_EQ(PosRows(QStringLiteral("WatGodsT")), 2);
        EXPECT_EQ(PosRows(QStringLiteral("WatGodsTSpeed")), 2);
        EXPECT_EQ(WatChitRec.WctChtNo, 1);

        services.msg.boxes.clear();
        HoldFromGrid(w, 1);
        EXPECT_TRUE(services.msg.boxes.empty()) << services.msg.boxes[0].text.toStdString();
        EXPECT_EQ(PosRows(QStringLiteral("WatChitT")), 1);
        EXPECT_EQ(PosRows(QStringLiteral("WatGodsT")), 2);
        EXPECT_EQ(PosRows(QStringLiteral("WatGodsTSpeed")), 2);
        EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
    }
}

TEST_P(HoldsTest, DeliveryHoldPrintsAfterTheCommitAndResetsTheSale)
{
    frmMain& w = screen();
    QStringList printed;
    holdRoadServices().ScreenGoodsPrint = [&](frmMain& s) {
        // The paper shows the screen's goods, and the hold is already stored.
        printed << GridGet(*s.vaSpread1, 1, ColCode) + u'/' + QString::number(PosRows(QStringLiteral("BdlChit")));
        return true;
    };
    FillSale();
    SetRow(w, 3, {{1, "4444"}});
    HalinFlag = 0;
    DeliveryFromGrid(w);
    EXPECT_EQ(printed, QStringList{QStringLiteral("8801/1")});
    EXPECT_EQ(PosRows(QStringLiteral("BdlGods"), QStringLiteral("BcgChtNo = 1")), 2);
    EXPECT_EQ(GridPicture(w).join(QString()), QString());
    EXPECT_EQ(BdlChitRec.BctChtNo, 0);
    EXPECT_EQ(HalinFlag, 1);
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSel = 301")).getInt(0), 1);

    // With no goods line the code opens the list; nothing picked leaves "4444" where it was.
    SetRow(w, 1, {{1, "4444"}});
    DeliveryFromGrid(w);
    EXPECT_EQ(ModalWindowCalls().last(), QStringLiteral("frmBdlChit"));
    EXPECT_EQ(GridGet(*w.vaSpread1, 1, ColCode), QStringLiteral("4444"));
}

TEST_P(HoldsTest, EnterAndEscHandTheSaleOverOnlyAfterThePassedTotalCheck)
{
    frmMain& w = screen();
    w.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &w; }));
    int cashOpened = 0;
    RegisterModalWindow(QStringLiteral("frmCash"), [&](QWidget*) { ++cashOpened; });
    bool totalOk = false;
    holdRoadServices().CheckSaleTotal = [&](frmMain&) { return totalOk; };
    FillSale();
    w.lblSuSum->setText(QStringLiteral("1,234"));
    CardApprovalResult.CardNo = QStringLiteral("4518******1234");

    // A failing check: Enter builds nothing; Esc in the code column goes to the closing button,
    // elsewhere it does nothing.
    w.vaSpread1->setFocus();
    ASSERT_TRUE(WaitFor([&] { return w.vaSpread1->hasFocus(); }));
    PayFromGrid(w);
    EscFromGrid(w, 3);
    EXPECT_TRUE(w.vaSpread1->hasFocus());
    EXPECT_EQ(PanChitRec.PctDate, QString());
    EscFromGrid(w, 1);
    EXPECT_TRUE(WaitFor([&] { return w.cmdTerMinate->hasFocus(); }));
    EXPECT_EQ(cashOpened, 0);
    EXPECT_EQ(PanChitRec.PctDate, QString());

    // Passed: the records, the quantity total, a stale card result forgotten, the tender window.
    totalOk = true;
    EscFromGrid(w, 1);
    EXPECT_EQ(cashOpened, 1);
    EXPECT_EQ(PanChitRec.PctHab, Currency::fromInt(2500));
    EXPECT_EQ(PanGodsRec.PcgGdsKey[2], Currency::fromInt(102));
    EXPECT_EQ(SaleQuantityTotal, Currency::fromInt(1234));
    EXPECT_EQ(CardApprovalResult.CardNo, QString());

    // The store that takes payment elsewhere: records filled, no tender window.
    SetRegInt(QStringLiteral("PosMultiCardDanSelt"), 1);
    ClearPanChitRec();
    PayFromGrid(w);
    EXPECT_EQ(cashOpened, 1);
    EXPECT_EQ(PanChitRec.PctHab, Currency::fromInt(2500));
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 1);
}

// The local COMMIT of a hold goes through and its answer is lost: the save looks and finds the hold
// stored, so the screen is cleared as after any hold. Told that nothing was stored, the cashier
// would park the sale a second time.
TEST_P(HoldsTest, ACommitWhoseAnswerIsLostIsLookedUpAndTheHoldStoredOnce)
{
    frmMain& w = screen();
    holdRoadServices().ScreenGoodsPrint = [](frmMain&) { return true; };
    for (const HoldKind kind : {HoldKind::Held, HoldKind::Delivery}) {
        const bool held = kind == HoldKind::Held;
        SCOPED_TRACE(held ? "held" : "delivery");
        ClearGrid(*w.vaSpread1);
        FillSale();
        if (!held)
            SetRow(w, 3, {{1, "4444"}});
        services.msg.boxes.clear();
        // The local COMMIT is the last (offline the only one).
        int commits = 0;
        SetStatementHook([&](const QString& sql) {
            if (sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0 && ++commits == (offline() ? 1 : 2)) {
                QSqlQuery(PosConn.database()).exec(QStringLiteral("COMMIT"));
                throw PosError(-1, QStringLiteral("응답 끊김"), PosError::ConnectionLost);
            }
        });
        held ? HoldFromGrid(w, 1) : DeliveryFromGrid(w);
        SetStatementHook({});
        EXPECT_EQ(commits, offline() ? 1 : 2);
        for (const auto& box : services.msg.boxes)
            EXPECT_FALSE(box.text.startsWith(HoldUnsavedText(kind))) << box.text.toStdString();
        EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
        EXPECT_EQ(PosRows(held ? QStringLiteral("WatChitT") : QStringLiteral("BdlChit")), 1);
        EXPECT_EQ(PosRows(held ? QStringLiteral("WatGodsT") : QStringLiteral("BdlGods")), 2);
        EXPECT_EQ(MainConn.transDepth(), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
    }
}

// The sale the hold takes: rung afresh, or (recalled) the stored old copy taken back from the board.
void RingTheHeldSale(frmMain& w, bool recalled)
{
    ClearWatChitRec();
    ClearGrid(*w.vaSpread1);
    if (!recalled) {
        FillHeldSale(w);
        return;
    }
    PickOnBoard(1);
    HoldFromGrid(w, 1);
}

// The local COMMIT of a hold loses its answer (made or never made) and every look after it fails:
// the hold is kept in doubt, not told unsaved (the cashier would park the sale a second time), and
// the next start finds it stored or stores it from its note: one hold, the recalled copy it
// replaces gone.
TEST_P(HoldsTest, AHoldWhoseVerdictStaysUnknownIsThereOnceAfterTheNextStart)
{
    frmMain& w = screen();
    SetRegInt(QStringLiteral("PosSpeedWait"), 1);
    const auto notes = [] { return QDir(HoldDoubtDir()).entryList({QStringLiteral("*.json")}, QDir::Files).size(); };
    const auto rows = [&](const char* table, const char* where = "1=1") { return PosRows(QLatin1String(table), QLatin1String(where)); };
    for (const bool recalled : {false, true}) {
        for (const bool made : {false, true}) {
            SCOPED_TRACE(std::string(recalled ? "recalled hold" : "new hold") + (made ? ", the COMMIT made" : ", the COMMIT never went"));
            for (const char* t : {"WatChitT", "WatGodsT", "WatGodsTSpeed"})
                PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            QDir(HoldDoubtDir()).removeRecursively();
            if (recalled) {
                services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(10, 0, 0)));
                ClearWatChitRec();
                ClearGrid(*w.vaSpread1);
                FillSale();
                HoldFromGrid(w, 1);
                services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(10, 30, 0)));
                ASSERT_EQ(rows("WatChitT", "WctWrttime='100000'"), 1);
            }
            RingTheHeldSale(w, recalled);
            services.msg.boxes.clear();
            // The local COMMIT is the last (offline the only one).
            int commits = 0;
            bool lost = false;
            SetStatementHook([&](const QString& sql) {
                if (sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0 && ++commits == (offline() ? 1 : 2)) {
                    lost = true;
                    if (made)
                        QSqlQuery(PosConn.database()).exec(QStringLiteral("COMMIT"));
                    throw PosError(-1, QStringLiteral("응답 끊김"), PosError::ConnectionLost);
                }
                if (lost && sql.contains(QStringLiteral("count(*) FROM WatChitT"), Qt::CaseInsensitive))
                    throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
            });
            HoldFromGrid(w, 1);
            SetStatementHook({});
            ASSERT_TRUE(lost);
            for (const auto& box : services.msg.boxes)
                EXPECT_FALSE(box.text.startsWith(HoldUnsavedText(HoldKind::Held))) << box.text.toStdString();
            EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
            EXPECT_EQ(notes(), 1);
            for (int start = 1; start <= 2; ++start) {
                SCOPED_TRACE(start);
                SettleHoldsInDoubt();
                EXPECT_EQ(rows("WatChitT"), 1);
                EXPECT_EQ(rows("WatChitT", "WctWrttime='103000'"), 1);
                EXPECT_EQ(rows("WatGodsT"), 2);
                EXPECT_EQ(rows("WatGodsTSpeed"), 2);
                EXPECT_EQ(notes(), 0);
            }
            EXPECT_EQ(PosConn.transDepth(), 0);
        }
    }
}

// Runs in a child process: one hold (ZEVPOS_HOLD_RECALLED=1: the old copy recalled and held again)
// on the parent's databases, SIGKILLed when the statement numbered ZEVPOS_HOLD_KILL_AT is about to
// go out; with 0 it lists its statements instead.
TEST(HoldKillChild, OneHold)
{
    KillChildSession child(QStringLiteral("ZEVPOS_HOLD"));
    if (!child.started())
        GTEST_SKIP() << "run by HoldsTest.TwoDatabaseSweep";
    child.openForSale();
    frmMain screen;
    screen.Form_Load();
    screen.show();
    holdRoadServices().ScreenGoodsPrint = [](frmMain&) { return true; };
    RingTheHeldSale(screen, child.var("RECALLED") == u"1");
    ASSERT_EQ(GridHasLines(*screen.vaSpread1), 1);
    child.arm();
    HoldFromGrid(screen, 1);
    child.disarm();
    EXPECT_EQ(GridHasLines(*screen.vaSpread1), 0);
}

// The hold under the one sweep of every two-database write, for a sale held afresh and a recalled
// hold held again: after each fault the sale is stored once (header, lines, grid rows) or, with
// nothing stored, still on the screen with the cashier told; PgDn again (or, after a kill, the sale
// rung again where nothing of it is stored) stores it once. A recalled hold's old copy is gone
// exactly when its new copy is there.
TEST_P(HoldsTest, TwoDatabaseSweep)
{
    frmMain& w = screen();
    SetRegInt(QStringLiteral("PosSpeedWait"), 1);   // the recall gives the stored grid rows back
    // The terminal's database opened as the login opens it: a switch to offline shares its link.
    if (!offline())
        PosConn.open(PosSettings.gsSetPosDB);
    const auto rows = [&](const char* table, const char* where = "1=1") {
        return PosRows(QLatin1String(table), QLatin1String(where));
    };
    const auto newCopy = [&] { return rows("WatChitT", "WctWrttime='103000'"); };
    const auto oldCopy = [&] { return rows("WatChitT", "WctWrttime='100000'"); };
    // Other steps of the road (the screen's reset) tell of their own failures.
    const auto toldUnsaved = [&] {
        return std::any_of(services.msg.boxes.begin(), services.msg.boxes.end(), [](const auto& box) {
            return box.text.startsWith(HoldUnsavedText(HoldKind::Held));
        });
    };
    for (const bool recalled : {false, true}) {
        SCOPED_TRACE(recalled ? "recalled hold" : "new hold");
        QStringList sale;
        twodb::Path p;
        p.offline = offline();
        p.arrange = [&] {
            for (const char* t : {"WatChitT", "WatGodsT", "WatGodsTSpeed"})
                PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            if (recalled) {
                // The old copy, held at 10:00 (the re-hold at 10:30 stamps its new copy).
                services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(10, 0, 0)));
                ClearWatChitRec();
                ClearGrid(*w.vaSpread1);
                FillHeldSale(w);
                HoldFromGrid(w, 1);
                services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(10, 30, 0)));
                ASSERT_EQ(oldCopy(), 1);
            }
            RingTheHeldSale(w, recalled);
            sale = GridPicture(w);
            services.msg.boxes.clear();
        };
        p.act = [&] { HoldFromGrid(w, 1); };
        p.nextTry = [&](bool killed) {
            if (killed) {
                // The screen went with the process: a sale of which nothing is stored is rung again.
                if (!recalled && rows("WatChitT") == 0) {
                    RingTheHeldSale(w, false);
                    HoldFromGrid(w, 1);
                }
                return;
            }
            // Stored, the screen is clear; not stored, the sale is still there and the cashier told.
            const bool stored = newCopy() == 1;
            EXPECT_EQ(GridHasLines(*w.vaSpread1), stored ? 0 : 1);
            EXPECT_EQ(toldUnsaved(), !stored);
            if (!stored) {
                EXPECT_EQ(GridPicture(w), sale);
            }
            // A sale still on the screen is held again.
            if (GridHasLines(*w.vaSpread1) == 1) {
                services.msg.boxes.clear();
                HoldFromGrid(w, 1);
                EXPECT_FALSE(toldUnsaved());
            }
        };
        p.check = [&](const std::string&) {
            EXPECT_EQ(rows("WatChitT"), 1);
            EXPECT_EQ(rows("WatGodsT"), 2);
            EXPECT_EQ(rows("WatGodsTSpeed"), 2);
            EXPECT_EQ(newCopy() + oldCopy(), 1);
            const Recordset held = PosConn.query(QStringLiteral("SELECT WctDate, WctChtNo FROM WatChitT"));
            const SqlArgs key{held.getText(0), held.getInt(1)};
            EXPECT_EQ(PosConn.query(QStringLiteral("SELECT COUNT(*) FROM WatGodsT WHERE WcgDate=? AND WcgChtNo=?"), key).getInt(0), 2);
            EXPECT_EQ(MainConn.transDepth(), 0);
            EXPECT_EQ(PosConn.transDepth(), 0);
        };
        // No identity faults: a hold is written on the terminal's file alone (main's transaction
        // around it writes nothing), so main never holds it to be found again, and a file restored
        // from before it lacks it as it lacks anything else written since.
        p.killChild = QStringLiteral("HoldKillChild.OneHold");
        p.killPrefix = QStringLiteral("ZEVPOS_HOLD");
        if (recalled)
            p.killVars = {{QStringLiteral("ZEVPOS_HOLD_RECALLED"), QStringLiteral("1")}};
        twodb::Sweep(std::string("hold: ") + (recalled ? "recalled hold" : "new hold") + (offline() ? " (offline)" : ""), p);
        if (HasFatalFailure())
            return;
    }
}

ZEVPOS_SALE_DB_TEST(HoldsTest);

} // namespace
