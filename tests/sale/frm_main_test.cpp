// The sales screen as a window on both engines: what its load sets, its ports' messages, its
// first activation, closing and exit, the work date and its guard, the options, the discount and
// price level, the code receive and the sale clearing.
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "exchange/screen_exchange.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/login_sequence.h"
#include "sale/sale_periods.h"
#include "sale/sale_clear.h"
#include "sale/sale_grid.h"
#include "sale/screen_commands.h"
#include "sale/screen_ports.h"
#include "sale/work_date.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/hold_records.h"
#include "slips/preset_cht.h"
#include "slips/work_mode.h"
#include "support/env_var.h"
#include "support/failure_box.h"
#include "support/isolated_dirs.h"
#include "support/store_fixture.h"
#include "support/typed_ahead.h"
#include "support/van_sim_scope.h"
#include "ui/grid_routines.h"
#include "ui/window_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::vbNo;
using platform::vbYes;

// Exchange links that record the screen's calls; a named call can be made to fail.
class RecordingExchange : public ScreenExchange {
public:
    // Names in the order the calls arrived. A call that is made to fail is in the list too,
    // because step records it before it throws.
    QStringList calls;
    // Compared with the whole recorded name, so a call with an argument must be given with it,
    // such as "EnsureServerTables 2107". Empty by default, which matches no step.
    QString failing;
    QString PurgeOldMonths(const PurgeProgress& progress) override
    {
        // A failure set for the purge is thrown here, before onPurge runs and before any progress
        // is reported, so the screen then sees a purge that stopped at its very start.
        step(QStringLiteral("PurgeOldMonths"));
        if (onPurge)
            onPurge();
        // value() gives an empty string past the end of the list, so purgeCounts may be shorter
        // than purgeReports and the remaining reports simply carry no count.
        for (qsizetype i = 0; i < purgeReports.size(); ++i)
            progress(purgeReports[i], purgeCounts.value(i));
        return purgeDone;
    }
    QList<int> purgeReports;
    QStringList purgeCounts;   // beside each report
    QString purgeDone;
    // Runs inside the purge, ahead of its first report, so a test can look at the screen while the
    // first activation is still under way.
    std::function<void()> onPurge;
    void ReadServerSettings() override
    {
        step(QStringLiteral("ReadServerSettings"));
        // Reached only when the step did not throw, so a failing read leaves CstServerState as it
        // was.
        CstServerState = serverConfigured ? 1 : 0;
    }
    void OpenServerConnection() override { step(QStringLiteral("OpenServerConnection")); }
    bool DownloadMasterData() override
    {
        step(QStringLiteral("DownloadMasterData"));
        return downloadWhole;
    }
    bool downloadWhole = true;
    void SyncClockFromWeb() override { step(QStringLiteral("SyncClockFromWeb")); }
    void EnsureServerTables(int16_t yymm) override { step(QStringLiteral("EnsureServerTables %1").arg(yymm)); }
    bool serverConfigured = false;

private:
    void step(const QString& name)
    {
        // Recording comes before the failure check; FirstActivationRunsOnceAndSurvivesAFailingStep
        // counts the failed purge and relies on this order.
        calls << name;
        if (name == failing)
            throw PosError(3146, QStringLiteral("purge failed"));
    }
};

class SalesScreen : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip raised in the base set-up returns from that function only. Without this return
        // the rest would go on working with a store that was not prepared.
        if (IsSkipped())
            return;
        // The screen, login and server states are globals that outlive a test, so they are put
        // back both here and in TearDown.
        ClearScreenState();
        ClearLoginState();
        // With 0 the next Form_Activate counts as the first one and runs the purge and server
        // steps; the screen sets it to 1 and later activations skip them.
        SalesScreenActivated = 0;
        CstServerState = 0;
        PosOnLineMode = 1;
        // The screen is given a plain pointer to a member of this fixture, so TearDown must take
        // it back before the fixture is destroyed.
        SetScreenExchange(&exchange);
        ClearModalWindowCalls();
        // The audit table carries year and month in its name. 2107 fits the work date 2021-07-15
        // that the tests expect; a test that moves the clock creates its own month.
        createTables({"TrsCode", "ZevRegistry", "ComCode", "PosLogs:PosLogs2107", "SleDate"});
        insert(QStringLiteral("TrsCode"), {{"TcdKey", 1}, {"TcdNo", 88000}, {"TcdName", QStringLiteral("일반고객")}});
        conn().execute(QStringLiteral("CREATE TABLE ZevKorea (RegKey VARCHAR(50) PRIMARY KEY, RegInt INTEGER, "
                                      "RegChar VARCHAR(50), RegText TEXT, RegSss1 INTEGER, RegSss2 INTEGER, "
                                      "RegSss3 INTEGER, RegSss4 INTEGER, RegSss5 INTEGER)"));
        // The tests lean on these values: the name and till number appear on the screen, and the
        // password 1234 is what the work date guard compares with.
        LoginUser.LogID = QStringLiteral("demo");
        LoginUser.LogPwd = QStringLiteral("1234");
        LoginUser.PcdName = QStringLiteral("김계산");
        LoginUser.PosNo = 3;
        PosSettings.giSetPosNo = 3;
        PosSettings.giSetPrint = 1;
        PosSettings.gsSetPosDB = connText();
        PosSettings.gsSetMainDB = QStringLiteral("server=far;driver={PostgreSQL};uid=u;pwd=p;database=store");
    }
    void TearDown() override
    {
        // The window goes first, while the exchange and the store it worked with are still there.
        // The states are cleared after it, so nothing it does while closing is carried into the
        // next test.
        w.reset();
        SetScreenExchange(nullptr);
        ClearScreenState();
        ClearLoginState();
        ClearWorkMode();
        ClearBdlChitRec();
        ClearWatChitRec();
        CstServerState = 0;
        SalesScreenActivated = 0;
        StoreTest::TearDown();
    }

    // Only registry rows inserted before open() can affect what the load reads.
    void setReg(const QString& key, int value)
    {
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", key}, {"RegInt", value}});
    }
    // A loaded, shown and activated screen.
    frmMain& open()
    {
        // The new window is built before the assignment destroys the old one, so a test that opens
        // several resets w between them to avoid two living side by side.
        w = std::make_unique<frmMain>();
        w->Form_Load();
        w->show();
        // Activation is called directly, so the tests do not depend on the window system giving
        // the window focus. It comes last because it works on a loaded, shown screen.
        w->Form_Activate();
        return *w;
    }
    int rows(const QString& table, const QString& where)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
    }
    // Looks at the July 2021 table only, so it counts exits made while the clock stands in that
    // month.
    int exitRows() { return rows(QStringLiteral("PosLogs2107"), QStringLiteral("PlgSel = 92")); }
    // Sends a real mouse event through Qt, so a disabled button ignores it, which calling its
    // handler directly would not show.
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    IsolatedDirs dirs;
    RecordingExchange exchange;
    std::unique_ptr<frmMain> w;
};

TEST_P(SalesScreen, LoadSetsTheScreensStartValues)
{
    // This value makes giSetJulsa 5; without the row it becomes 10, as the offline test checks.
    setReg(QStringLiteral("PosJulRound"), 1);
    SaveSetting(QStringLiteral("giSetDangaStop"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("giSetPrintBarcode"), QStringLiteral("2"));   // only 1 counts
    SaveSetting(QStringLiteral("giSetCstAll"), QStringLiteral("2"));
    PosSettings.giSetVan = 10;
    PosSettings.giSetSignPad = 1;
    // A negative number of copies has to come out as 0 on the label.
    PosSettings.giSetOiPrnSu = -3;
    frmMain& s = open();

    EXPECT_EQ(s.windowTitle(), QStringLiteral("POS 판매 for Windows (IC) [V.8.0.0]"));
    EXPECT_EQ(PosSettings.giSetJulsa, 5);
    // The row did not exist, so the load wrote the default of 1000. The offline test stores 500
    // first and finds it untouched.
    EXPECT_EQ(count(QStringLiteral("SELECT RegInt FROM ZevRegistry WHERE RegKey = 'PosCstJumsu'")), 1000);
    // Discount on goes with price level 0. The two exclude each other, and this is the state that
    // clearing a sale also returns to.
    EXPECT_EQ(HalinFlag, 1);
    EXPECT_EQ(SalePriceLevel, 0);
    EXPECT_EQ(platform::BackColor(s.cmdHalin), kButtonOnColor);
    EXPECT_EQ(ReceiptPrintToggle, 1);
    EXPECT_EQ(CoinToggle, 0);
    EXPECT_FALSE(s.cmdCoin->isEnabled());
    EXPECT_EQ(LookupEnterSwallow, 1);
    // Number and name come from the TrsCode row inserted in SetUp, the account a new sale starts
    // with.
    EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(88000));
    EXPECT_EQ(s.txtTrsNo->text(), QStringLiteral("88000"));
    EXPECT_EQ(s.lblTrsName->text(), QStringLiteral("일반고객"));
    EXPECT_EQ(s.lblSaName->text(), QStringLiteral("김계산"));
    EXPECT_EQ(s.txtPosNo->text(), QStringLiteral("3"));
    EXPECT_EQ(s.lblVan->text(), QStringLiteral("KIS(S)"));
    EXPECT_EQ(s.lblLine->text(), QStringLiteral("온 라 인"));
    EXPECT_TRUE(s.CmdCC->isEnabled());
    EXPECT_TRUE(s.chkDanga->isChecked());
    EXPECT_FALSE(s.chkPrintBar->isChecked());
    EXPECT_EQ(PrintBarcodeOption, 0);
    EXPECT_EQ(PosSettings.giSetCstAll, 0);
    EXPECT_EQ(s.lblOIPrnSu->text(), QStringLiteral("0"));
    EXPECT_EQ(WorkDateValue(), QDate(2021, 7, 15));
    EXPECT_EQ(s.dtpWrkDate->date(), QDate(2021, 7, 15));
    // The load wrote what the store lacked and stored the box it ticked again.
    EXPECT_EQ(GetSetting(QStringLiteral("giSetDangaStop")), QStringLiteral("1"));
    for (QGroupBox* f : {s.fraCard, s.fraChtNo, s.fraCST, s.fraTrs, s.fraNumber, s.fraOneMoa, s.fraHelp, s.PanDeltFme})
        EXPECT_FALSE(f->isVisible()) << f->objectName().toStdString();
    // The frames share one place on the screen, so the load has to move fraTrs onto fraCard.
    EXPECT_EQ(s.fraTrs->pos(), s.fraCard->pos());
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(services.msg.boxes.empty()) << services.msg.boxes.front().text.toStdString();
}

TEST_P(SalesScreen, TheSimulatorIsShownBesideTheNetworkItAnswersFor)
{
    // Stays in force for the whole loop, so the unmarked second case shows that the network
    // decides the mark and not the switch alone.
    const VanSimScope sims;
    struct Case {
        int16_t van;
        const char* caption;
        bool marked;
    };
    // The KICC road reaches its agent whatever the switch says.
    const Case cases[] = {{10, "KIS(S) *** 테스트 승인 ***", true}, {1, "KiCC(S)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.van);
        // Set before open(), because the label is expected right after the load and activation.
        PosSettings.giSetVan = c.van;
        PosSettings.giSetSignPad = 1;
        frmMain& s = open();
        EXPECT_EQ(s.lblVan->text(), QString::fromUtf8(c.caption));
        // Comparing the colour test with the flag checks both directions at once: the mark has to
        // be there in the first case and absent in the second.
        EXPECT_EQ(platform::BackColor(s.lblVan) == kSimulatedBack, c.marked);
        w.reset();
    }
}

TEST_P(SalesScreen, OfflineLoadShowsTheLineAndLeavesTheServerButtonsOff)
{
    setReg(QStringLiteral("PosCstJumsu"), 500);
    // 2 stands for offline; SetUp starts each test at 1, online.
    PosOnLineMode = 2;
    PosSettings.giSetPrint = 0;
    PosSettings.giSetCoin = 2;
    frmMain& s = open();
    EXPECT_EQ(s.lblLine->text(), QStringLiteral("오프라인"));
    // The offline mark as every path shows it: bold white on red, painted with the grid focused.
    EXPECT_EQ(platform::ForeColor(s.lblLine), 0x00FFFFFFu);
    // These colour numbers keep blue in the high byte and red in the low one, so 0x000000FF is
    // pure red and not blue.
    EXPECT_EQ(platform::BackColor(s.lblLine), 0x000000FFu);
    // Qt does not paint the palette background of a child label unless this is set, so the colour
    // could be stored and still not be seen.
    EXPECT_TRUE(s.lblLine->autoFillBackground());
    EXPECT_FALSE(s.CmdCC->isEnabled());
    EXPECT_FALSE(s.cmdPrint->isEnabled());
    EXPECT_EQ(ReceiptPrintToggle, 0);
    // giSetCoin 2 switches the coin toggle on, while the load test, which does not set it, finds
    // the toggle 0 and its button disabled.
    EXPECT_EQ(CoinToggle, 1);
    EXPECT_EQ(PosSettings.giSetJulsa, 10);
    EXPECT_EQ(count(QStringLiteral("SELECT RegInt FROM ZevRegistry WHERE RegKey = 'PosCstJumsu'")), 500);
    // Offline the first activation writes no version row.
    EXPECT_EQ(rows(QStringLiteral("ZevKorea"), QStringLiteral("1 = 1")), 0);
}

TEST_P(SalesScreen, InvalidScannerPortIsReportedOnceAndTheSwitchesStayQuiet)
{
    // Port 9 is pointed at a device path that does not exist, so opening it fails the same way on
    // any machine. It has to be in place before open(), as the load opens the scanner port.
    EnvVar scanner("ZEVPOS_PORT_9", QStringLiteral("/nonexistent/zevpos-scanner"));
    ScanPortNo = 9;
    ScanPortSettings = QStringLiteral("9600,N,8,1");
    frmMain& s = open();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, InvalidPortMessage(9, QStringLiteral("스캐너")));
    // The check above would follow any change in InvalidPortMessage; this one pins the wording the
    // cashier reads, including its line break.
    EXPECT_EQ(services.msg.boxes[0].text,
              QStringLiteral("현재 포트:Com9가 잘못되었습니다.\r\n스캐너가 제대로 작동될수 없습니다."));
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("포트열기실패"));
    EXPECT_EQ(s.ports.ScannerPortFailed, 1);
    EXPECT_EQ(s.ports.ScannerMode, 2);
    // Once the port has failed, opening, closing and switching the timer must neither throw nor
    // complain again. The box count at the end, still 1, proves the silence.
    EXPECT_NO_THROW(s.ScannerPortOpen());
    s.ScannerPortClose();
    s.ScanTimerOff();
    EXPECT_FALSE(s.ports.tmrScan.enabled());
    s.ScanTimerOn();
    EXPECT_TRUE(s.ports.tmrScan.enabled());
    EXPECT_EQ(services.msg.boxes.size(), 1u);
}

// The purge's panel shows how far it is, painted at each report, and goes when it is done.
TEST_P(SalesScreen, PurgePanelFollowsTheReports)
{
    exchange.purgeReports = {0, 40, 100};
    exchange.purgeCounts = {QString(), QStringLiteral("자료 5000건, 월 테이블 0개"), QStringLiteral("자료 12000건, 월 테이블 3개")};
    exchange.purgeDone = QStringLiteral("과거 데이타 삭제 완료: 자료 3건, 월 테이블 0개");
    QList<int> bar;
    QStringList label;
    // This first activation already runs a purge, but nobody listens to the bar yet. That is why
    // the flag is set back below and the screen activated a second time.
    frmMain& s = open();
    // The signal comes only when the value changes, and it comes inside the report, so the label
    // read here must already hold the text that belongs to this value.
    QObject::connect(s.PanDeltPrg, &QProgressBar::valueChanged, [&](int v) {
        bar << v;
        label << s.PosWaitMsgLbl->text();
        EXPECT_TRUE(s.PanDeltFme->isVisibleTo(&s));
    });
    SalesScreenActivated = 0;   // the next login's first activation
    s.Form_Activate();
    // Whether the report of 0 gives a signal depends on where the bar stood before, so zeros are
    // dropped and only 40 and 100 are compared.
    bar.removeAll(0);
    EXPECT_EQ(bar, (QList<int>{40, 100}));
    // Each label seen has to contain the heading, including those taken at a value of 0, which are
    // not removed from this list.
    EXPECT_EQ(label.filter(QStringLiteral("* 과거 데이타 삭제중 *")).size(), label.size());
    // What is gone so far stands under it.
    EXPECT_EQ(label.mid(label.size() - 2), (QStringList{QStringLiteral("* 과거 데이타 삭제중 *\n자료 5000건, 월 테이블 0개"),
                                                      QStringLiteral("* 과거 데이타 삭제중 *\n자료 12000건, 월 테이블 3개")}));
    // Done at once: the panel goes as before.
    EXPECT_FALSE(s.PanDeltFme->isVisible());
}

TEST_P(SalesScreen, FirstActivationRunsOnceAndSurvivesAFailingStep)
{
    FailureLog log;
    exchange.failing = QStringLiteral("PurgeOldMonths");
    // Makes ReadServerSettings leave CstServerState at 1, after which the screen is expected to
    // open the server connection even though the purge before it failed.
    exchange.serverConfigured = true;
    frmMain& s = open();
    // open() has activated the screen once already, so these make three activations, and the
    // counts below must still be 1.
    s.Form_Activate();
    s.Form_Activate();
    EXPECT_EQ(exchange.calls.count(QStringLiteral("PurgeOldMonths")), 1);
    EXPECT_EQ(exchange.calls.count(QStringLiteral("ReadServerSettings")), 1);
    EXPECT_EQ(exchange.calls.count(QStringLiteral("OpenServerConnection")), 1);
    EXPECT_EQ(SalesScreenActivated, 1);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("과거판매삭제 작업을 마치지 못했습니다. 판매는 그대로 할 수 있습니다.")));
    // The number and text are those thrown by step, so this ties the box and the log to the very
    // error that was raised.
    ExpectFailureBox(services.msg.boxes[0], log.text(), QStringLiteral("[3146]purge failed"), QStringLiteral("과거판매삭제"));
    EXPECT_FALSE(s.PanDeltFme->isVisible());
    // The version row went in after the failed purge; the link shows it stayed offline.
    EXPECT_EQ(rows(QStringLiteral("ZevKorea"),
                   QStringLiteral("RegKey = 'gsSetPosVersion3' AND RegChar = 'Ver 2021.07.07' AND RegInt = 0")),
              1);
    EXPECT_TRUE(s.TotPointLbl->isVisible());
    EXPECT_EQ(s.TotPointLbl->text(), QStringLiteral("통합포인트오프라인"));
    // With red in the low byte this is full red and half green, an orange, unlike the plain red
    // used for the offline line.
    EXPECT_EQ(platform::ForeColor(s.TotPointLbl), 0x000080FFu);
    EXPECT_TRUE(s.TotPointLbl->isEnabled());
    EXPECT_TRUE(s.vaSpread1->isEnabled());
}

// A scanner read at once after the login: its keys arrive while the first activation still
// purges old months, and must reach the grid once that is done, not whatever had the keyboard.
TEST_P(SalesScreen, KeysTypedAsTheScreenOpensWaitForTheGrid)
{
    // Written out instead of using open(), because the key has to be queued after the window is
    // shown and before it is activated.
    w = std::make_unique<frmMain>();
    w->Form_Load();
    w->show();
    // A widget inside the grid counts as well, since a scrolling or editing control may hold the
    // focus in place of the grid itself.
    const auto onGrid = [this](QWidget* f) { return f && (f == w->vaSpread1 || w->vaSpread1->isAncestorOf(f)); };
    EXPECT_TRUE(onGrid(w->focusWidget())) << "the window's keyboard is on "
                                          << (w->focusWidget() ? w->focusWidget()->metaObject()->className() : "nothing");
    struct KeyTarget : QObject {
        std::vector<QObject*> seen;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && o->isWidgetType())   // the window hands it on to a widget
                seen.push_back(o);
            // Returning false lets the event go on, so the filter only watches and the key still
            // reaches its target.
            return false;
        }
    } keys;
    qApp->installEventFilter(&keys);
    bool purged = false;
    exchange.onPurge = [&] {
        purged = true;
        EXPECT_TRUE(keys.seen.empty()) << "a key was handled before the first activation had finished";
    };
    // The key waits in the event queue. If the activation let input events through while it
    // purges, the check in onPurge or the one on the first receiver would show it.
    TypeAhead(w.get(), Qt::Key_1, QStringLiteral("1"));
    w->Form_Activate();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&keys);
    EXPECT_TRUE(purged);
    ASSERT_FALSE(keys.seen.empty());
    // Only the first receiver counts: Qt passes a key that a widget ignores on to its parents, so
    // later entries may be other widgets.
    EXPECT_TRUE(onGrid(qobject_cast<QWidget*>(keys.seen.front())));
}

TEST_P(SalesScreen, ClosingWritesOneExitRow)
{
    frmMain& s = open();
    s.close();
    EXPECT_EQ(exitRows(), 1);
    EXPECT_FALSE(MainConn.isOpen());
    w.reset();   // the destructor writes nothing more
    EXPECT_EQ(exitRows(), 1);
}

TEST_P(SalesScreen, ExitAsksAndEndsOnlyOnYes)
{
    frmMain& s = open();
    // The refusal has to leave everything as it was: no exit row and an open connection, so the
    // cashier can go on selling.
    services.msg.answers = {vbNo};
    click(s.cmdExit);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("정말 종료하시겠습니까 ?"));
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("종료확인"));
    EXPECT_EQ(exitRows(), 0);
    EXPECT_TRUE(MainConn.isOpen());

    services.msg.answers = {vbYes};
    // Called directly and not clicked, because ProgramEnded is an exception and Qt does not
    // support exceptions thrown through its event handling.
    EXPECT_THROW(s.cmdExit_Click(), platform::ProgramEnded);
    EXPECT_EQ(exitRows(), 1);
    EXPECT_FALSE(MainConn.isOpen());
    EXPECT_FALSE(PosConn.isOpen());
    EXPECT_EQ(GetSetting(QStringLiteral("giSetWavStart")), QStringLiteral("0"));
}

TEST_P(SalesScreen, ExitWithAnUnpaidSaleNamesItSaysItIsLostAndDefaultsToNo)
{
    frmMain& s = open();
    GridSet(*s.vaSpread1, 1, ColGoodsKey, QStringLiteral("101"));
    GridSet(*s.vaSpread1, 2, ColGoodsKey, QStringLiteral("102"));
    // The rows carry no prices, so the total in the message can only come from this label, while
    // the count of 2 comes from the rows with a goods code.
    s.lblHabGum->setText(QStringLiteral("12,500"));
    services.msg.answers = {vbNo};
    click(s.cmdExit);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("계산하지 않은 판매가 있습니다 (상품 2줄, 합계 12,500원).\r\n"
                                                         "보류하지 않고 종료하면 이 판매는 없어집니다.\r\n정말 종료하시겠습니까 ?"));
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("종료확인"));
    EXPECT_EQ(services.msg.boxes[0].style & platform::vbDefaultButton2, int(platform::vbDefaultButton2));
    // The low three bits of the style hold the button set, with the default button in a higher
    // bit: 0x104 & 0x7 gives 4, which is vbYesNo.
    EXPECT_EQ(services.msg.boxes[0].style & 0x7, int(platform::vbYesNo));
    EXPECT_EQ(exitRows(), 0);
    EXPECT_EQ(GridGet(*s.vaSpread1, 1, ColGoodsKey), QStringLiteral("101"));
    EXPECT_TRUE(MainConn.isOpen());
}

// The speech program: a copy left running is ended and a new one started when the screen is made,
// and ended at the exit, only where its file is in the data folder; its flags are withdrawn.
TEST_P(SalesScreen, SpeechProgramStartsAndStopsOnlyWhereItsFileIs)
{
    const QString tts = TtsProgramPath();
    // The pass without the file has to come first, because the file made in the second pass stays
    // until the end of the test.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "tts.exe there" : "no tts.exe");
        if (present) {
            QDir().mkpath(QFileInfo(tts).path());
            QFile file(tts);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        services.prog.started.clear();
        services.prog.stopped.clear();
        SaveSetting(QStringLiteral("giSetWavCard"), QStringLiteral("1"));
        frmMain& s = open();
        // Ending a leftover copy is asked for in both passes, file or no file. Starting the
        // program and ending it at the exit are what depend on the file.
        EXPECT_EQ(services.prog.stopped, QStringList{tts});
        ASSERT_EQ(services.prog.started.size(), present ? 1u : 0u);
        if (present) {
            EXPECT_EQ(services.prog.started[0].first, tts);
        }
        EXPECT_EQ(GetSetting(QStringLiteral("giSetWavCard")), QStringLiteral("0"));

        services.prog.stopped.clear();
        services.msg.answers = {vbYes};
        EXPECT_THROW(s.cmdExit_Click(), platform::ProgramEnded);
        EXPECT_EQ(services.prog.stopped, present ? QStringList{tts} : QStringList());
        w.reset();
        // The exit closed both connections, so they are opened again for the next pass and for the
        // clean-up after the test.
        PosConn.open(connText());
        MainConn.open(connText());
    }
    QFile::remove(tts);
}

TEST_P(SalesScreen, WorkDateWindowRefusesOutsideAndMakesTheMonthsTables)
{
    // The last day of a long month tests the edges: a month back from 31 March ends on 28 February
    // and a month ahead on 30 April, as those months are shorter. The next day outwards is refused
    // on both sides.
    services.clock.set(QDateTime(QDate(2021, 3, 31), QTime(9, 0)));
    createTables({"PosLogs:PosLogs2103"});
    frmMain& s = open();
    struct Case {
        QDate chosen;
        bool accepted;
    };
    const Case cases[] = {
        {{2021, 2, 28}, true}, {{2021, 4, 30}, true}, {{2021, 2, 27}, false}, {{2021, 5, 1}, false},
    };
    for (const Case& c : cases) {
        services.msg.boxes.clear();
        // Set back for each case, so the 1 below shows that this very change raised it; a refused
        // change raises it as well.
        WorkDateChanged = 0;
        s.dtpWrkDate->setDate(c.chosen);
        // A refused date falls back to the clock's day and not to the last accepted one: after 30
        // April was taken, choosing 27 February shows 31 March.
        const QDate shown = c.accepted ? c.chosen : QDate(2021, 3, 31);
        EXPECT_EQ(WorkDateValue(), shown) << c.chosen.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(s.dtpWrkDate->date(), shown);
        EXPECT_EQ(WorkDateChanged, 1);
        ASSERT_EQ(services.msg.boxes.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(services.msg.boxes[0].text,
                      QStringLiteral("기간설정이 범위를 벗어날수 없습니다.\r\n일자 조정만 가능합니다."));
            EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("일자설정오류!!"));
        }
    }
    EXPECT_EQ(ExistsPosLogsTable(QString(), 2102, 0), 1);
    EXPECT_EQ(ExistsPosLogsTable(QString(), 2104, 0), 1);
    // May was only ever chosen in a refused change, so its table must not have been made.
    EXPECT_EQ(ExistsPosLogsTable(QString(), 2105, 0), 0);
}

TEST_P(SalesScreen, DateButtonOnlyWithAnEmptyGrid)
{
    frmMain& s = open();
    click(s.cmdDateSet);
    EXPECT_TRUE(s.dtpWrkDate->isEnabled());
    s.dtpWrkDate_LostFocus();
    EXPECT_FALSE(s.dtpWrkDate->isEnabled());
    // A single value far from the first cell, in row 4 and column 8, is enough to keep the date
    // locked, so the check must cover more than the first row or the goods code.
    s.vaSpread1->setRow(4);
    s.vaSpread1->setCol(8);
    s.vaSpread1->setValue(QStringLiteral("17"));
    click(s.cmdDateSet);
    EXPECT_FALSE(s.dtpWrkDate->isEnabled());
}

TEST_P(SalesScreen, GuardAsksForTheLoginPasswordHidden)
{
    frmMain& s = open();
    struct Case {
        QDate chosen;
        std::optional<QString> answer;
        bool kept;
    };
    // 12345 begins with the right password and must still be refused, so a prefix is not enough.
    // The empty optional stands for a cancelled box.
    const Case cases[] = {{{2021, 7, 14}, QStringLiteral("1234"), true},
                          {{2021, 7, 13}, QStringLiteral("12345"), false},
                          {{2021, 7, 12}, std::nullopt, false}};
    for (const Case& c : cases) {
        services.msg.boxes.clear();
        services.msg.inputs.clear();
        s.dtpWrkDate->setDate(c.chosen);
        ASSERT_TRUE(WorkDateGuardDue());
        services.msg.inputAnswers = {c.answer};
        const bool kept = WorkDateGuard(QString::fromUtf16(kGuardPrompt), QString::fromUtf16(kGuardReset));
        // The guard receives only texts and no window. It puts the work date itself back, and its
        // caller has to show that date on the screen.
        if (!kept)
            s.ShowWorkDate(WorkDateValue());
        EXPECT_EQ(kept, c.kept);
        ASSERT_EQ(services.msg.inputs.size(), 1u);
        EXPECT_EQ(services.msg.inputs[0].text, QString::fromUtf16(kGuardPrompt));
        EXPECT_EQ(services.msg.inputs[0].style, 1) << "the password is typed hidden";
        // Refusal returns to the clock's day: 14 July is kept in the first case, yet refusing 13
        // July in the second gives 15 July, not the 14th.
        EXPECT_EQ(WorkDateValue(), c.kept ? c.chosen : QDate(2021, 7, 15));
        EXPECT_EQ(s.dtpWrkDate->date(), WorkDateValue());
        EXPECT_EQ(services.msg.boxes.size(), c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("날짜변경"));
        }
        EXPECT_FALSE(WorkDateGuardDue()) << "asks once per change";
    }
    // A cashier without a password passes with an empty answer or a cancelled box.
    LoginUser.LogPwd.clear();
    s.dtpWrkDate->setDate(QDate(2021, 7, 13));
    services.msg.inputAnswers = {std::nullopt};
    EXPECT_TRUE(WorkDateGuard(QString::fromUtf16(kGuardPrompt), QString::fromUtf16(kGuardReset)));
}

TEST_P(SalesScreen, OptionClicksAreStoredAtOnce)
{
    frmMain& s = open();
    click(s.chkDanga);
    EXPECT_EQ(GetSetting(QStringLiteral("giSetDangaStop")), QStringLiteral("1"));
    click(s.chkDanga);
    EXPECT_EQ(GetSetting(QStringLiteral("giSetDangaStop")), QStringLiteral("0"));
    click(s.chkMisuNotPrn);
    EXPECT_EQ(GetSetting(QStringLiteral("giSetMisuNotPrn")), QStringLiteral("1"));
    click(s.chkPrintBar);
    EXPECT_EQ(GetSetting(QStringLiteral("giSetPrintBarcode")), QStringLiteral("1"));
    EXPECT_EQ(PrintBarcodeOption, 1);
    // The credit-receipt copies are stored too.
    click(s.cmdOIPrnSu);
    click(s.cmdOIPrnSu);
    EXPECT_EQ(s.lblOIPrnSu->text(), QStringLiteral("2"));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetOiPrnSu")), QStringLiteral("2"));
}

TEST_P(SalesScreen, PriceLevelAndDiscountExcludeEachOther)
{
    frmMain& s = open();
    s.Combo1->setCurrentIndex(2);
    // Called by hand because Qt sends the activated signal only for a choice made by the user, not
    // for setCurrentIndex.
    s.Combo1_Click();
    EXPECT_EQ(HalinFlag, 0);
    EXPECT_EQ(SalePriceLevel, 2);
    EXPECT_EQ(platform::BackColor(s.cmdHalin), kButtonOffColor);
    // The other direction: switching the discount on takes the price level back to 0 and moves the
    // list to its first entry with it.
    click(s.cmdHalin);
    EXPECT_EQ(HalinFlag, 1);
    EXPECT_EQ(SalePriceLevel, 0);
    EXPECT_EQ(s.Combo1->currentIndex(), 0);
    EXPECT_EQ(platform::BackColor(s.cmdHalin), kButtonOnColor);
    click(s.cmdCoin);   // disabled without a coin dispenser
    EXPECT_EQ(CoinToggle, 0);
    click(s.cmdPrint);
    EXPECT_EQ(ReceiptPrintToggle, 0);
    EXPECT_EQ(platform::BackColor(s.cmdPrint), kButtonOffColor);
}

TEST_P(SalesScreen, CodeReceiveNeedsTheServer)
{
    frmMain& s = open();
    // The probe fails: the terminal goes offline and nothing is downloaded.
    SetStatementHook([](const QString& sql) {
        // Only statements that name ComCode lose the link; the rest still run. The hook is set
        // after open(), so the load is not disturbed.
        if (sql.contains(QStringLiteral("ComCode")))
            throw PosError(11, QStringLiteral("link down"), PosError::ConnectionLost);
    });
    click(s.CmdCC);
    // Taken out before the checks, so that no later statement in this test or its clean-up is
    // caught by it.
    SetStatementHook({});
    ASSERT_EQ(services.msg.boxes.size(), 2u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("오프라인으로 전환합니다 !"));
    EXPECT_EQ(services.msg.boxes[1].title, QStringLiteral("코드수신"));
    EXPECT_EQ(PosOnLineMode, 2);
    EXPECT_EQ(s.lblLine->text(), QStringLiteral("오프라인"));
    EXPECT_FALSE(exchange.calls.contains(QStringLiteral("DownloadMasterData")));
    // The date of the last receive may be stored only after a download, otherwise the terminal
    // would look up to date without new codes.
    EXPECT_TRUE(GetSetting(QStringLiteral("gsCodeDate")).isEmpty());
    EXPECT_TRUE(MainConn.isOpen());
}

TEST_P(SalesScreen, CodeReceiveOnlineAsksThenDownloads)
{
    frmMain& s = open();
    services.msg.answers = {vbNo};
    click(s.CmdCC);
    EXPECT_FALSE(exchange.calls.contains(QStringLiteral("DownloadMasterData")));
    services.msg.answers = {vbYes};
    click(s.CmdCC);
    EXPECT_EQ(exchange.calls.count(QStringLiteral("DownloadMasterData")), 1);
    EXPECT_EQ(GetSetting(QStringLiteral("gsCodeDate")), QStringLiteral("20210715"));
    // One box for the refused question, then the question again and the closing message, which is
    // why the second question stands at index 1.
    ASSERT_EQ(services.msg.boxes.size(), 3u);
    EXPECT_EQ(services.msg.boxes[1].text, QStringLiteral("* 코드 수신작업을 할까요 ?"));
    EXPECT_EQ(services.msg.boxes[2].text, QStringLiteral("코드 수신을 마쳤습니다."));
}

TEST_P(SalesScreen, ModalWindowsOpenThroughTheRegistry)
{
    frmMain& s = open();
    click(s.cmdTerMinate);
    click(s.Command1);
    click(s.Command4);
    click(s.cmdTrsMast);
    // The first click on cmdRebuild gets a wrong password and the second the right one, so
    // frmDataRebuild may appear only once in the list.
    services.msg.inputAnswers = {QStringLiteral("1"), QString::fromUtf16(kRebuildPassword)};
    click(s.cmdRebuild);
    click(s.cmdRebuild);
    EXPECT_EQ(ModalWindowCalls(), (QStringList{QStringLiteral("frmTerminate"), QStringLiteral("frmPanSerch"),
                                               QStringLiteral("frmHabGum"), QStringLiteral("frmTrsIODay"),
                                               QStringLiteral("frmDataRebuild")}));
    // F1 on the closing button opens the customer adjustment online without a customer server.
    QTest::keyClick(s.cmdTerMinate, Qt::Key_F1);
    EXPECT_EQ(ModalWindowCalls().last(), QStringLiteral("frmCstEdit"));
    EXPECT_EQ(HelpParams.Result, 0);
}

TEST_P(SalesScreen, HelpFrameOpensAndCloses)
{
    frmMain& s = open();
    click(s.cmdHelp);
    EXPECT_TRUE(s.fraHelp->isVisible());
    EXPECT_TRUE(s.txtHelp->toPlainText().startsWith(QStringLiteral("[ 단축 번호 설명서 ]\r\n")) ||
                s.txtHelp->toPlainText().startsWith(QStringLiteral("[ 단축 번호 설명서 ]\n")));
    // The same button opens and closes the frame; further down it is opened again to show that
    // fraExitCmd closes it as well.
    click(s.cmdHelp);
    EXPECT_FALSE(s.fraHelp->isVisible());
    click(s.cmdHelp);
    click(s.fraExitCmd);
    EXPECT_FALSE(s.fraHelp->isVisible());
}

TEST_P(SalesScreen, ClearSaleKeepsADeliveryHoldAndClearHoldStateDoesNot)
{
    frmMain& s = open();
    s.vaSpread1->setRow(2);
    s.vaSpread1->setCol(1);
    s.vaSpread1->setValue(QStringLiteral("8801234567893"));
    // The two holds are treated differently: this number has to survive ClearSale, while the one
    // in WatChitRec goes back to 0.
    BdlChitRec.BctChtNo = 5;
    WatChitRec.WctChtNo = 3;
    PresetChtFlag = 1;
    PresetChtNo = 77;
    platform::SetBackColor(s.lblBdl, 0x0000FFFF);
    s.Combo1->setCurrentIndex(3);
    s.Combo1_Click();
    s.txtTrsNo->setText(QStringLiteral("12345"));

    ClearSale(s);
    EXPECT_EQ(BdlChitRec.BctChtNo, 5);
    EXPECT_EQ(WatChitRec.WctChtNo, 0);
    EXPECT_EQ(PresetChtFlag, 0);
    EXPECT_EQ(PresetChtNo, 0);
    s.vaSpread1->setRow(2);
    EXPECT_TRUE(s.vaSpread1->value().isEmpty());
    EXPECT_EQ(s.vaSpread1->activeRow(), 1);
    EXPECT_EQ(s.vaSpread1->activeCol(), 1);
    EXPECT_EQ(HalinFlag, 1);
    // The first level, which the walk-in account online shows as no level at all.
    EXPECT_TRUE(s.Combo1->currentText().isEmpty());
    EXPECT_EQ(SalePriceLevel, 0);
    EXPECT_EQ(s.txtTrsNo->text(), QStringLiteral("88000"));
    EXPECT_EQ(platform::BackColor(s.lblBdl), platform::kWinWhite);

    // ClearHoldState is the counterpart of ClearSale: it drops the hold that ClearSale keeps, and
    // leaves the grid alone.
    s.vaSpread1->setValue(QStringLiteral("kept"));
    WatChitTRec.WctChtNo = 4;
    ClearHoldState(s);
    EXPECT_EQ(BdlChitRec.BctChtNo, 0);
    EXPECT_EQ(WatChitTRec.WctChtNo, 0);
    EXPECT_EQ(s.vaSpread1->value(), QStringLiteral("kept"));
}

TEST_P(SalesScreen, LoadShowsTheSalePeriod)
{
    // The period from 1 to 31 July encloses the clock's day. SldSaleSel 1 brings the added words
    // and the red text; changing it to 9 below removes both and leaves the dates.
    insert(QStringLiteral("SleDate"), {{"SldNo", 1}, {"SldSaleSel", 1}, {"SldStDate", u"20210701"},
                                       {"SldEdDate", u"20210731"}});
    services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(10, 0)));
    frmMain& s = open();
    EXPECT_EQ(s.lblSaleDate->text(), QStringLiteral("2021.07.01~2021.07.31(세일중임)"));
    EXPECT_EQ(platform::ForeColor(s.lblSaleDate), 0x000000FFu);
    // Every later reading shows on the screen too.
    conn().execute(QStringLiteral("UPDATE SleDate SET SldSaleSel=9"));
    // No window is passed in, yet the open screen has to show the new reading by itself, without
    // being loaded or activated again.
    LoadSalePeriods();
    EXPECT_EQ(s.lblSaleDate->text(), QStringLiteral("2021.07.01~2021.07.31"));
    EXPECT_EQ(platform::ForeColor(s.lblSaleDate), 0u);
}

ZEVPOS_DB_TEST(SalesScreen);

// A load that fails leaves no window behind: the error is shown, the connections are closed and
// the program ends.
class SalesScreenLoadFailure : public SalesScreen {};

TEST_P(SalesScreenLoadFailure, ShowsTheErrorAndEnds)
{
    // The audit table of the month is there but cannot take the load's row (a missing one would
    // be made).
    conn().execute(QStringLiteral("DROP TABLE PosLogs2107"));
    conn().execute(QStringLiteral("CREATE TABLE PosLogs2107 (PlgBroken INTEGER NOT NULL)"));
    // Goes through the routine that creates the screen, not through open(), because closing the
    // connections and ending the program after a failed load are its work.
    EXPECT_THROW(ShowMainScreen(), platform::ProgramEnded);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    // These bits of the style hold the icon, so the check ignores which buttons the box had.
    EXPECT_EQ(services.msg.boxes[0].style & 0x70, int(platform::vbCritical));
    EXPECT_FALSE(MainConn.isOpen());
    EXPECT_FALSE(PosConn.isOpen());
    // The fixture's own pointer is unused here, so a window left behind can only be found by
    // searching all top-level widgets.
    for (QWidget* t : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmMain*>(t), nullptr);
}

// A derived fixture is a test suite of its own to googletest, so the line for SalesScreen does not
// cover it and its parameterised test needs this one to run.
ZEVPOS_DB_TEST(SalesScreenLoadFailure);

} // namespace
