// The closing window on the sales screen's databases, driven by keys: the "영업마감" button opens
// it, F1 saves a float (Esc nothing), F3 lists the float log, M counts the drawer, activation
// recomputes only the live closing, a failing query blocks the reset until a recompute, and F7
// picks the report printer.
#include "closing/closing_window_fixture.h"

#include "closing/amount_box.h"
#include "closing/closing_report.h"
#include "closing/frm_coin_comp.h"
#include "closing/frm_init_gum.h"
#include "closing/frm_init_log.h"
#include "closing/frm_terminate.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "slips/goods_register.h"
#include "db/schema.h"
#include "exchange/local_copies.h"
#include "screen/modal_windows.h"
#include "ui/grid_routines.h"
#include "support/failure_box.h"
#include "support/kill_child.h"
#include "support/two_db_sweep.h"
#include "support/table_rows.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace saletest;
using namespace closingtest;
using platform::vbNo;

namespace {


TEST_P(ClosingWindow, SalesButtonOpensTheClosingOfTheOpenSlips)
{
    slip(1, 1000);
    slip(2, 2500);
    slip(3, 9000, 1);
    OnModal<frmTerminate> check([&](frmTerminate& t) {
        EXPECT_EQ(t.windowTitle(), QStringLiteral("영업마감 내역"));
        EXPECT_EQ(t.lblLoad->text(), QStringLiteral("O"));
        EXPECT_EQ(t.lblSaName->text(), QStringLiteral("김계산"));
        EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("3,500"));
        EXPECT_EQ(t.txtInitGum->text(), QStringLiteral("0"));
        EXPECT_EQ(t.txtBanSu->text(), QStringLiteral("0"));
        EXPECT_EQ(t.WorkDateText, QStringLiteral("20210715"));
        t.tmrTime_Timer();
        EXPECT_EQ(t.lblDate->text(), QStringLiteral("2021년07월15일"));
        EXPECT_EQ(t.lblTime->text(), QStringLiteral("10:30:00"));
        key(t, Qt::Key_Escape);
    });
    QTest::mouseClick(screen().cmdTerMinate, Qt::LeftButton);
    EXPECT_TRUE(check.ran());
    EXPECT_EQ(ModalWindowCalls(), QStringList{QStringLiteral("frmTerminate")});
}

// The goods sold: amounts grouped as every amount on screen (their values stay plain numbers),
// and the barcode and the amount whole in their columns.
TEST_P(ClosingWindow, GoodsListShowsAmountsGroupedAndCodesWhole)
{
    slip(1, 1536000);
    const QString name = QStringLiteral("푸른들 유기농 현미 찹쌀 오곡 혼합 5kg");
    // The closing reads the goods of the terminal's own copy.
    testrows::InsertRow(PosConn, QStringLiteral("GdsCode"),
                        {{QStringLiteral("GcdKey"), 3}, {QStringLiteral("GcdNo"), 1234567890},
                         {QStringLiteral("GcdBarcode"), QStringLiteral("8809876543210")}, {QStringLiteral("GcdName"), name}});
    testrows::InsertRow(PosConn, QStringLiteral("PanGodsT2107"), QStringLiteral("PanGodsT"),
                        {{QStringLiteral("PcgDate"), QStringLiteral("20210715")}, {QStringLiteral("PcgChtNo"), 1},
                         {QStringLiteral("PcgSeqNo"), 1}, {QStringLiteral("PcgGdsKey"), 3}, {QStringLiteral("PcgSu"), 12},
                         {QStringLiteral("PcgGum"), 1536000}});
    frmTerminate& t = open();
    ASSERT_EQ(t.vaSpread1->maxRows(), 1);
    t.vaSpread1->setRow(1);
    t.vaSpread1->setCol(GoodsColGum);
    EXPECT_EQ(t.vaSpread1->text(), QStringLiteral("1,536,000"));
    EXPECT_EQ(t.vaSpread1->value(), QStringLiteral("1536000"));
    t.vaSpread1->setCol(GoodsColBarcode);
    EXPECT_EQ(t.vaSpread1->text(), QStringLiteral("8809876543210"));
    // Whole: the column is at least as wide as the text and the cell's margins.
    for (int c : {GoodsColBarcode, GoodsColGum}) {
        t.vaSpread1->setCol(c);
        const int need = t.vaSpread1->fontMetrics().horizontalAdvance(t.vaSpread1->text()) + 6;
        EXPECT_GE(t.vaSpread1->columnWidth(c - 1), need) << c;
    }
}

// A report printed without the window (the headless terminals of the store's day) reads the
// boxes as the window shows them: every money box grouped, the counts plain.
TEST_P(ClosingWindow, ReportBoxesOfTheTotalsAreTheWindowsOwn)
{
    slip(1, 1234567);
    slip(2, -2500);
    slip(3, 999);
    frmTerminate& t = open();
    const QHash<QString, QString> shown = t.reportInput().boxes;
    const QHash<QString, QString> computed =
        ClosingReportBoxes(ComputeTerminateTotals(t.ClosingMonths, LoginUser.LogPsnKey, PosSettings.giSetPosNo));
    EXPECT_EQ(shown.value(QStringLiteral("txtPctHab")), QStringLiteral("1,233,066"));
    EXPECT_EQ(computed, shown);
}

TEST_P(ClosingWindow, FloatByF1EscSavesNothingTwoChangesLogTwice)
{
    slip(1, 40000);
    frmTerminate& t = open();
    {
        OnModal<frmInitGum> esc([&](frmInitGum& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("초기잔액 입력!"));
            type(d.txtInitGum, QStringLiteral("777"));
            key(*d.txtInitGum, Qt::Key_Escape);
        });
        key(t, Qt::Key_F1);
        EXPECT_TRUE(esc.ran());
    }
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM InitGum")), 0);
    for (const char* amount : {"25000", "30000"}) {
        OnModal<frmInitGum> ok([&](frmInitGum& d) {
            type(d.txtInitGum, QString::fromLatin1(amount) + QStringLiteral("x"));
            EXPECT_EQ(d.txtInitGum->text(), FmtThousands(amount));
            key(*d.txtInitGum, Qt::Key_Return);
        });
        key(t, Qt::Key_F1);
        EXPECT_TRUE(ok.ran());
    }
    // The totals follow the float at once.
    EXPECT_EQ(t.txtInitGum->text(), QStringLiteral("30,000"));
    EXPECT_EQ(t.txtNowMoney->text(), QStringLiteral("70,000"));
    EXPECT_EQ(t.txtRealMoney->text(), QStringLiteral("70,000"));
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM InitGum")), 1);
    Recordset log = PosConn.query(QStringLiteral("SELECT IntBGum, IntNGum FROM InitGumLog ORDER BY IntSeqNo"));
    ASSERT_EQ(log.recordCount(), 2);
    log.moveLast();
    EXPECT_EQ(log.getMoney(0), Currency::fromInt(65000));
    EXPECT_EQ(log.getMoney(1), Currency::fromInt(70000));
}

TEST_P(ClosingWindow, F3ListsTheFloatLogAndShiftMCountsTheDrawer)
{
    testrows::InsertRow(PosConn, QStringLiteral("InitGumLog"), QStringLiteral("InitGumLog"),
                        {{QStringLiteral("IntDate"), QStringLiteral("20210715")}, {QStringLiteral("IntSeqNo"), 1},
                         {QStringLiteral("IntPsnKey"), 7}, {QStringLiteral("IntInitGum"), 5000},
                         {QStringLiteral("IntWrtDate"), QStringLiteral("20210715")},
                         {QStringLiteral("IntWrtTime"), QStringLiteral("093015")}, {QStringLiteral("IntGuBun"), 0}});
    frmTerminate& t = open();
    OnModal<frmInitLog> viewer([&](frmInitLog& v) {
        EXPECT_EQ(v.dtpDate->date(), QDate(2021, 7, 1));
        EXPECT_EQ(v.vaSpread1->maxRows(), 1);
        EXPECT_EQ(GridText(*v.vaSpread1, 1, 1), QStringLiteral("2021.07.15"));
        EXPECT_EQ(GridText(*v.vaSpread1, 1, 2), QStringLiteral("09:30:15"));
        EXPECT_EQ(GridText(*v.vaSpread1, 1, 4), QStringLiteral("수 정"));
        EXPECT_EQ(GridText(*v.vaSpread1, 1, 5), QStringLiteral("5000"));
        key(v, Qt::Key_Escape);
    });
    key(t, Qt::Key_F3);
    EXPECT_TRUE(viewer.ran());

    OnModal<frmCoinComp> count([&](frmCoinComp& c) {
        EXPECT_EQ(c.windowTitle(), QStringLiteral("잔돈계산기!!"));
        type(c.txtCount[2], QStringLiteral("3"));
        EXPECT_EQ(c.lblAmount[2]->text(), QStringLiteral("30,000"));
        EXPECT_EQ(c.lblTotal1->text(), QStringLiteral("30,000"));
        EXPECT_EQ(c.lblTotal->text(), QStringLiteral("30,000"));
        type(c.txtCount[6], QStringLiteral("12ab"));
        EXPECT_EQ(c.txtCount[6]->text(), QStringLiteral("12"));
        EXPECT_EQ(c.lblTotal2->text(), QStringLiteral("1,200"));
        type(c.txtCount[0], QStringLiteral("12345678901"));
        EXPECT_EQ(c.txtCount[0]->text(), QStringLiteral("123456789"));
        c.txtCount[0]->clear();
        // Up from the first box wraps to the last, Enter from the last to the first.
        c.txtCount[0]->setFocus(Qt::OtherFocusReason);
        key(*c.txtCount[0], Qt::Key_Up);
        EXPECT_EQ(c.focusWidget(), c.txtCount[8]);
        key(*c.txtCount[8], Qt::Key_Return);
        EXPECT_EQ(c.focusWidget(), c.txtCount[0]);
        key(c, Qt::Key_Escape);
    });
    key(t, Qt::Key_M, Qt::ShiftModifier);
    EXPECT_TRUE(count.ran());
    EXPECT_EQ(GetSetting(QStringLiteral("giSetCoin10000")), QStringLiteral("3"));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetCoin100")), QStringLiteral("12"));

    OnModal<frmCoinComp> clear([&](frmCoinComp& c) {
        EXPECT_EQ(c.txtCount[2]->text(), QStringLiteral("3"));
        EXPECT_EQ(c.lblTotal->text(), QStringLiteral("31,200"));
        key(c, Qt::Key_F4);
        EXPECT_EQ(c.lblTotal->text(), QString());
        key(c, Qt::Key_Escape);
    });
    QTest::mouseClick(t.cmdCoinComp, Qt::LeftButton);
    EXPECT_TRUE(clear.ran());
    EXPECT_EQ(GetSetting(QStringLiteral("giSetCoin10000")), QString());
}

TEST_P(ClosingWindow, ActivationRecomputesTheLiveClosingOnly)
{
    SaveSetting(QStringLiteral("TemChitLoad"), QStringLiteral("1"));
    slip(1, 1000);
    frmTerminate& t = open();
    EXPECT_EQ(GetSetting(QStringLiteral("TemChitLoad")), QStringLiteral("0"));
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
    slip(2, 2000);
    SaveSetting(QStringLiteral("TemChitLoad"), QStringLiteral("1"));
    t.Form_Activate();
    EXPECT_EQ(t.lblLoad->text(), QStringLiteral("L"));
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
    SaveSetting(QStringLiteral("TemChitLoad"), QStringLiteral("0"));
    t.Form_Activate();
    EXPECT_EQ(t.lblLoad->text(), QStringLiteral("O"));
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("3,000"));
    // Boxes take no typing.
    type(t.txtPctHab, QStringLiteral("55"));
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("3,000"));
}

TEST_P(ClosingWindow, FailingQueryShowsItsErrorAndBlocksTheResetUntilARecompute)
{
    FailureLog log;
    slip(1, 1000);
    frmTerminate& t = open();
    ASSERT_TRUE(t.totalsValid());
    {
        FailStatement fail(QStringLiteral("PanListT2107"), 1, 5, QStringLiteral("disk I/O error"));
        t.Form_Activate();
    }
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_TRUE(services.msg.boxes.back().text.startsWith(QStringLiteral("판매 전표 합계를 읽지 못했습니다.")));
    ExpectFailureBox(services.msg.boxes.back(), log.text(), QStringLiteral("[5]disk I/O error"), QStringLiteral("마감집계"));
    EXPECT_FALSE(t.totalsValid());

    {
        // F6 recomputes first; the query fails again and the reset is refused.
        FailStatement fail(QStringLiteral("PanListT2107"), 1, 5, QStringLiteral("disk I/O error"));
        key(t, Qt::Key_F6);
    }
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("삭제하기"));
    EXPECT_TRUE(services.msg.inputs.empty());
    for (const platform::MsgCall& box : services.msg.boxes)
        EXPECT_NE(box.text, QStringLiteral("삭제하시겠습니까??"));
    EXPECT_FALSE(t.totalsValid());
    // A recompute that runs through opens the reset again.
    t.Form_Activate();
    EXPECT_TRUE(t.totalsValid());

    {
        FailStatement fail(QStringLiteral("PanListT2107"), 1, 5, QStringLiteral("disk I/O error"));
        t.Form_Activate();
    }
    services.msg.answers = {vbNo};
    key(t, Qt::Key_F7);
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("마감출력"));
    EXPECT_FALSE(ModalWindowCalls().contains(QString::fromUtf16(kSelPrintWindow)));

    t.Form_Activate();
    for (const char16_t* name : {kMidGumWindow, kTemLoadWindow, kTemSaveWindow})
        RegisterModalWindow(QString::fromUtf16(name), [](QWidget*) {});
    services.msg.answers = {vbNo};
    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
        key(t, k);
    EXPECT_EQ(ModalWindowCalls(), (QStringList{QString::fromUtf16(kMidGumWindow), QString::fromUtf16(kTemLoadWindow),
                                               QString::fromUtf16(kTemSaveWindow)}));
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("삭제하시겠습니까??"));
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
    RegisterClosingWindows();
}

TEST_P(ClosingWindow, ReportPrinterFollowsTheOptionsAndTheState)
{
    QStringList printed;
    bool printButton = false;
    RegisterModalWindow(QString::fromUtf16(kSelPrintWindow), [&](QWidget*) {
        if (printButton)
            SaveSetting(QStringLiteral("PosSalePrnOK"), QStringLiteral("1"));
    });
    for (const char* name : {"PrintTerminate", "PrintTerminateSum", "PrintTemTerminate", "PrintTemTerminateSum"})
        RegisterModalWindow(QString::fromLatin1(name), [&printed, name](QWidget*) { printed << QString::fromLatin1(name); });
    frmTerminate& t = open();
    key(t, Qt::Key_F7);   // closed without printing
    EXPECT_TRUE(printed.isEmpty());
    printButton = true;
    key(t, Qt::Key_F7);
    SaveSetting(QStringLiteral("PosSalePrn8"), QStringLiteral("1"));
    key(t, Qt::Key_F7);
    SaveSetting(QStringLiteral("TemChitLoad"), QStringLiteral("1"));
    key(t, Qt::Key_F7);
    SaveSetting(QStringLiteral("PosSalePrn8"), QStringLiteral("0"));
    key(t, Qt::Key_F7);
    EXPECT_EQ(printed, (QStringList{QStringLiteral("PrintTerminate"), QStringLiteral("PrintTerminateSum"),
                                    QStringLiteral("PrintTemTerminateSum"), QStringLiteral("PrintTemTerminate")}));
    EXPECT_EQ(GetSetting(QStringLiteral("PosSalePrnOK")), QStringLiteral("0"));
}

TEST_P(ClosingWindow, ClosingStartWorkRunsFirstAndItsFailureIsShown)
{
    QStringList seen;
    SetClosingStartWork([&] {
        seen << QStringLiteral("start");
        throw PosError(3, QStringLiteral("main database unreachable"));
    });
    slip(1, 1000);
    frmTerminate& t = open();
    SetClosingStartWork({});
    EXPECT_EQ(seen, QStringList{QStringLiteral("start")});
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_TRUE(services.msg.boxes.front().text.startsWith(QStringLiteral("서버의 판매 전표를 가져오지 못했습니다.")));
    ExpectFailureBox(services.msg.boxes.front(), FailureLog().text(), QStringLiteral("[3]main database unreachable"),
                     QStringLiteral("영업마감"));
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
}

// A sale committed on the main database whose terminal copy was never committed (the program
// stopped between the two commits) counts in the closing: the closing copies it down first.
TEST_P(ClosingWindow, ASaleOnlyOnTheMainDatabaseIsCopiedDownBeforeTheTotals)
{
    if (MainConn.sharesWith(PosConn))
        GTEST_SKIP() << "offline: one database, nothing to copy";
    PosOnLineMode = 1;
    slip(1, 1000);
    testrows::InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                        {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                         {QStringLiteral("PctDate"), QStringLiteral("20210715")}, {QStringLiteral("PctChtNo"), 2},
                         {QStringLiteral("PctPosNo"), PosSettings.giSetPosNo}, {QStringLiteral("PctPsnKey"), 7},
                         {QStringLiteral("PctSss2"), 0}, {QStringLiteral("PctSss3"), 0}, {QStringLiteral("PctHab"), 4000},
                         {QStringLiteral("PctMoney"), 4000}, {QStringLiteral("PctRGum"), 4000},
                         {QStringLiteral("PctWrtdate"), QStringLiteral("20210715")},
                         {QStringLiteral("PctWrttime"), QStringLiteral("101500")}, {QStringLiteral("PctJunsong"), 1}});
    frmTerminate& t = open();
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("5,000"));
    EXPECT_EQ(PosConn.query(QStringLiteral("SELECT PctHab FROM PanChitT2107 WHERE PctChtNo = 2")).getMoney(0).toString(),
              QStringLiteral("4000"));
}

const QDateTime kRegisteredAt(QDate(2021, 7, 15), QTime(10, 0));

// A snack registered at the terminal.
NewGoodsInput NewSnack()
{
    NewGoodsInput in;
    in.barcode = QStringLiteral("8809999000017");
    in.name = QStringLiteral("새 과자");
    in.danga = Currency::fromInt(1500);
    return in;
}

// Online with main apart and its barcode and name tables made; false offline, where no goods are
// registered.
bool OnlineForRegistration()
{
    if (MainConn.sharesWith(PosConn))
        return false;
    PosOnLineMode = 1;
    for (const char* table : {"BarCode", "GdsName"})
        CreateCatalogueTable(MainConn, QLatin1String(table), QLatin1String(table));
    return true;
}

// Goods registered today at a terminal are on the main database; the closing and its report read
// the terminal's copy. The registration copies them down, and the closing's start copies down any
// the terminal's lines name that its copy lacks (a registration stopped before its copy): the
// goods are named in the closing and counted in every section of its report on the day itself.
TEST_P(ClosingWindow, GoodsRegisteredTodayAreNamedInTheClosing)
{
    if (!OnlineForRegistration())
        GTEST_SKIP() << "offline: no goods are registered";
    slip(1, 3000);
    int item = 1;
    const Currency registered = RegisterNewGoods(NewSnack(), kRegisteredAt, item).key;
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM GdsCode WHERE GcdKey=%1").arg(registered.toString())), 1);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM BarCode WHERE BarBarCode='8809999000017'")), 1);
    // Another registered on main only, as a registration stopped before its copy leaves it.
    testrows::InsertRow(MainConn, QStringLiteral("GdsCode"),
                        {{QStringLiteral("GcdKey"), 2107151001}, {QStringLiteral("GcdNo"), 990990002},
                         {QStringLiteral("GcdBarcode"), QStringLiteral("8809999000024")},
                         {QStringLiteral("GcdName"), QStringLiteral("새 음료")}});
    for (auto [seq, key] : {std::pair{1, registered}, std::pair{2, Currency::fromInt(2107151001)}})
        testrows::InsertRow(PosConn, QStringLiteral("PanGodsT2107"), QStringLiteral("PanGodsT"),
                            {{QStringLiteral("PcgDate"), QStringLiteral("20210715")}, {QStringLiteral("PcgChtNo"), 1},
                             {QStringLiteral("PcgSeqNo"), seq}, {QStringLiteral("PcgGdsKey"), key.toString()},
                             {QStringLiteral("PcgSu"), 1}, {QStringLiteral("PcgGum"), 1500}});
    frmTerminate& t = open();
    EXPECT_TRUE(services.msg.boxes.empty());
    ASSERT_EQ(t.vaSpread1->maxRows(), 2);
    QStringList names;
    for (int r = 1; r <= 2; ++r)
        names << GridText(*t.vaSpread1, r, GoodsColName);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("새 과자"), QStringLiteral("새 음료")}));
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM GdsCode WHERE GcdKey=2107151001")), 1);
}

// Runs in a child process: one goods registration on the parent's main database and terminal,
// SIGKILLed when the statement numbered ZEVPOS_NEWGDS_KILL_AT is about to go out; with 0 it lists
// its statements instead.
TEST(NewGoodsKillChild, OneRegistration)
{
    KillChildSession child(QStringLiteral("ZEVPOS_NEWGDS"));
    if (!child.started())
        GTEST_SKIP() << "run by ClosingWindow.GoodsRegistrationTwoDatabaseSweep";
    child.open();
    int item = 1;
    child.arm();
    RegisterNewGoods(NewSnack(), kRegisteredAt, item);
    child.disarm();
}

// Goods registered at a terminal whose main database is apart, under the one sweep of every
// two-database write: after each fault, the save again where it failed (or the goods typed again
// where a killed registration left the barcode unknown) and the next closing's start, main holds
// one goods row with the barcode, one barcode row and one name row, and the terminal's copy of
// them is main's.
TEST_P(ClosingWindow, GoodsRegistrationTwoDatabaseSweep)
{
    if (!OnlineForRegistration())
        GTEST_SKIP() << "offline: no goods are registered";
    const SqlArgs barcode{QStringLiteral("8809999000017")};
    const auto registered = [&] {
        return MainConn.query(QStringLiteral("SELECT count(*) FROM GdsCode WHERE GcdBarCode=?"), barcode).getInt(0);
    };
    // The goods rows of a database as text, one line a row.
    const auto goods = [&](Connection& c) {
        QStringList rows;
        for (Recordset rs = c.query(QStringLiteral("SELECT GcdKey, GcdNo, GcdBarCode, GcdName, GcdMeip, GcdDanga, GcdMech "
                                                   "FROM GdsCode ORDER BY GcdKey"));
             !rs.eof(); rs.moveNext())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                        .arg(rs.getMoney(0).toString(), rs.getMoney(1).toString(), rs.getText(2).trimmed(),
                             rs.getText(3).trimmed(), rs.getMoney(4).toString(), rs.getMoney(5).toString(),
                             rs.getMoney(6).toString());
        for (Recordset rs = c.query(QStringLiteral("SELECT BarBarCode, BarGdsKey FROM BarCode ORDER BY BarBarCode"));
             !rs.eof(); rs.moveNext())
            rows << rs.getText(0).trimmed() + u' ' + rs.getMoney(1).toString();
        for (Recordset rs = c.query(QStringLiteral("SELECT GnaGdsName, GnaGdsKey FROM GdsName ORDER BY GnaGdsKey"));
             !rs.eof(); rs.moveNext())
            rows << rs.getText(0).trimmed() + u' ' + rs.getMoney(1).toString();
        return rows;
    };
    bool failed = false;
    const auto save = [&] {
        int item = 1;
        try {
            RegisterNewGoods(NewSnack(), kRegisteredAt, item);
            failed = false;
        } catch (const PosError&) {
            failed = true;
        }
    };
    twodb::Path p;
    p.arrange = [&] {
        for (Connection* c : {&MainConn, &PosConn})
            for (const char* t : {"GdsCode", "BarCode", "GdsName"})
                c->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        PosConn.execute(QStringLiteral("DELETE FROM PanChitT2107"));
        PosConn.execute(QStringLiteral("DELETE FROM PanGodsT2107"));
        // The open sale that sold them afterwards (the key the registration takes at 10:00).
        slip(1, 1500);
        testrows::InsertRow(PosConn, QStringLiteral("PanGodsT2107"), QStringLiteral("PanGodsT"),
                            {{QStringLiteral("PcgDate"), QStringLiteral("20210715")}, {QStringLiteral("PcgChtNo"), 1},
                             {QStringLiteral("PcgSeqNo"), 1}, {QStringLiteral("PcgGdsKey"), 2107151000LL},
                             {QStringLiteral("PcgSu"), 1}, {QStringLiteral("PcgGum"), 1500}});
        failed = false;
    };
    p.act = save;
    p.nextTry = [&](bool killed) {
        if (killed ? registered() == 0 : failed)
            save();
        EXPECT_FALSE(failed);
        // The next closing's start.
        EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
    };
    p.check = [&](const std::string&) {
        const QStringList onMain = goods(MainConn);
        EXPECT_EQ(onMain, (QStringList{QStringLiteral("2107151000 990990001 8809999000017 새 과자 0 0 1500"),
                                       QStringLiteral("8809999000017 2107151000"),
                                       QStringLiteral("새 과자 2107151000")}));
        EXPECT_EQ(goods(PosConn), onMain);
        EXPECT_EQ(MainConn.transDepth(), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
    };
    p.killChild = QStringLiteral("NewGoodsKillChild.OneRegistration");
    p.killPrefix = QStringLiteral("ZEVPOS_NEWGDS");
    // The identity faults: the terminal's file restored from the copy taken before the
    // registration, or a new file with the terminal's number saving the goods again. The goods are
    // known on main by their barcode: registered once, and the next closing's start gives the
    // terminal main's copy.
    p.identity.writer = "goods registration";
    p.identity.again = save;
    twodb::Sweep("goods registration (main and terminal apart)", p);
}

ZEVPOS_SALE_DB_TEST(ClosingWindow);

} // namespace
