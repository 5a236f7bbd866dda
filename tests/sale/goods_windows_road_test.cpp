// The goods windows reached from the real sales screen with its scanner on a pty pair, on both
// engines: code 2900 opens the price check, which reads the same scanner while the screen's port
// is closed, and after Esc the screen scans again; F5 changes a line's price and the line is
// priced anew; an unknown barcode is registered (also with the price service's picks) and then
// sells at its new price.
#include "core/settings.h"
#include "core/settings_store.h"
#include "exchange/price_service.h"
#include "lookup/frm_gds_code.h"
#include "lookup/frm_gds_new.h"
#include "lookup/gds_edit_frm.h"
#include "lookup/xgs_view_frm.h"
#include "lookup/goods_windows.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/goods_edit.h"
#include "sale/key_dispatch.h"
#include "sale/login_sequence.h"
#include "sale/sale_grid.h"
#include "sale_screen_fixture.h"
#include "screen/modal_windows.h"
#include "slips/audit_queue.h"
#include "support/env_var.h"
#include "support/http_stub.h"
#include "support/pty_pair.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>
#include <QTimer>

namespace {

// Runs the real sales screen with its scan port on one end of a pty pair; the tests write scanner
// bytes at the other end and check the sale grid and the database. SetUp lays the tables, one
// goods and the port in place before it opens the screen. A test first queues its window actions
// with whenOpen, then calls typeEnter or EditLineGoods, which blocks while the modal window is up,
// and afterwards checks the line or scans again.
class GoodsWindowRoads : public SaleScreenTest {
protected:
    void SetUp() override
    {
        SaleScreenTest::SetUp();
        if (IsSkipped())
            return;
        // An empty override lets typeEnter reach the real key handling, which the tests need
        // because they check goods and prices that come out of the tables.
        SetSaleKeyDownOverride({});
        createTables({"GdsCode", "GdsName", "BarCode", "CmsCode", "BssCode", "BsnCode", "TrsPris", "CstCode", "CstCodeTs",
                      "KeyCode", "OmaGods", "ZevEnvironment", "TrsMast:TrsMast2107", "PanChit:PanChit2107"});
        // The catalogue's single goods: key 101 at 1500. The barcode 8809999000017 used further
        // down is therefore unknown until a test registers it.
        conn().execute(QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdBarcode, GcdName, GcdMech) VALUES (?,?,?,?,?)"),
                       {101, 1001, QStringLiteral("8801234567893"), QStringLiteral("우유"), 1500});
        // The pair comes first because its path goes into the variable for port 7, the number
        // ScanPortNo selects. Both must be set before open(), which has to leave the port open.
        pty = std::make_unique<PtyPair>();
        ASSERT_TRUE(pty->ok()) << pty->error.toStdString();
        portVar = std::make_unique<EnvVar>("ZEVPOS_PORT_7", pty->a);
        ScanPortNo = 7;
        ScanPortSettings = QStringLiteral("9600,N,8,1");
        PosSettings.giSetHandScaner = 0;
        PosSettings.giSetScanSets = 0;
        PosSettings.giSetInterVal = 30000;   // the test ticks the screen by hand
        PosSettings.giSetJulsa = 10;
        RegisterGoodsWindows();
        open();
        ASSERT_TRUE(w->ports.MSComm2.portOpen());
    }
    void TearDown() override
    {
        // The registrations live outside the fixture, so empty handlers take their place and the
        // next test does not inherit these windows.
        for (const char* n : {"GdsEditFrm", "frmGdsCode", "frmGdsNew", "XgsViewFrm"})
            RegisterModalWindow(QString::fromLatin1(n), {});
        SaleScreenTest::TearDown();
        // Released after the base teardown, so the device is still there while that runs, and the
        // variable goes before the pair whose path it holds.
        portVar.reset();
        pty.reset();
    }
    QString at(int row, int col) { return GridGet(grid(), row, col); }
    // Bytes from the scanner into the screen: waits until they are in its port, then one tick.
    void scanOnScreen(const QByteArray& bytes)
    {
        // Counted before writing, since bytes may already be waiting. A barcode of 13 digits and
        // its carriage return must raise the count by 14; a tick without this wait could see half
        // a code.
        const int waiting = w->ports.MSComm2.inBufferCount();
        ASSERT_TRUE(pty->writePeer(bytes));
        ASSERT_TRUE(WaitFor([&] { return w->ports.MSComm2.inBufferCount() >= waiting + bytes.size(); }));
        w->tmrScan_Timer();
    }
    void typeEnter(int row, const QString& code)
    {
        // Action 0 only makes the cell active. The key handler is given no row, so the code has to
        // stand in the active cell.
        SetGridCell(grid(), row, ColCode, 0);
        GridSet(grid(), row, ColCode, code);
        int key = 13;
        int shift = 0;
        SaleKeyDown(key, shift);
    }
    // Runs act on the modal window of type T as soon as it is up.
    template <typename T>
    void whenOpen(std::function<void(T&)> act)
    {
        // The zero timer fires once an event loop runs, which is the modal window's own loop. That
        // is why whenOpen is called before the step that opens the window, and why act is captured
        // by value: this call has returned by then.
        QTimer::singleShot(0, [this, act] {
            T* dialog = nullptr;
            const bool up = WaitFor([&] {
                dialog = qobject_cast<T*>(QApplication::activeModalWidget());
                // Being the active window is part of the condition because some acts send keys to
                // the application's focus widget.
                return dialog && dialog->isActiveWindow();
            });
            ADD_FAILURE_IF(!up);
            // If another modal window came up instead, closing it lets the blocked caller return,
            // so the test fails rather than hangs.
            if (up)
                act(*dialog);
            else if (QApplication::activeModalWidget())
                QApplication::activeModalWidget()->close();
        });
    }
    static void ADD_FAILURE_IF(bool failed)
    {
        if (failed)
            ADD_FAILURE() << "the window did not come up";
    }

    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<EnvVar> portVar;
};

TEST_P(GoodsWindowRoads, PriceCheckReadsTheScannerAndTheScreenScansAgainAfterEsc)
{
    bool shown = false;
    whenOpen<frmGdsCode>([&](frmGdsCode& d) {
        EXPECT_TRUE(d.MSComm1.portOpen());             // the screen had let go of the device
        EXPECT_FALSE(w->ports.MSComm2.portOpen());
        // The barcode arrives in two writes, 7 digits and then 6 with the carriage return, so the
        // window has to keep the first part until the rest is in.
        ASSERT_TRUE(pty->writePeer("8801234"));
        ASSERT_TRUE(pty->writePeer("567893\r"));
        shown = WaitFor([&] { return d.GdsNameTxt->text() == u"우유"; });
        EXPECT_EQ(d.GdsMechTxt->text(), QStringLiteral("1,500"));
        QTest::keyClick(d.GdsBarcdTxt, Qt::Key_Escape);
    });
    typeEnter(1, QStringLiteral("2900"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(ModalWindowCalls().filter(QStringLiteral("frmGdsCode")).size(), 1);
    EXPECT_EQ(at(1, ColCode), QString());
    EXPECT_EQ(at(1, ColGoodsKey), QString());   // nothing reached the sale
    ASSERT_TRUE(w->ports.MSComm2.portOpen());
    EXPECT_TRUE(w->ports.tmrScan.enabled());

    scanOnScreen("8801234567893\r");
    // The grid gives the bare number 1500, while the price check window showed the same price as
    // 1,500.
    ASSERT_TRUE(WaitFor([&] { return at(1, ColGoodsKey) == u"101"; })) << at(1, ColCode).toStdString();
    EXPECT_EQ(at(1, ColPrice), QStringLiteral("1500"));
}

TEST_P(GoodsWindowRoads, F5ChangesThePriceAndTheLineIsPricedAnew)
{
    typeEnter(1, QStringLiteral("8801234567893"));
    ASSERT_EQ(at(1, ColGoodsKey), QStringLiteral("101"));
    whenOpen<GdsEditFrm>([](GdsEditFrm& d) {
        // The keys go up from the second price box, enter 1800 in the first and leave through
        // Enter in both. The last Enter has to end the window, or EditLineGoods would not return.
        QTest::keyClick(d.GdsMech2Txt, Qt::Key_Up);
        QTest::keyClicks(d.GdsMechTxt, QStringLiteral("1800"));
        QTest::keyClick(d.GdsMechTxt, Qt::Key_Return);
        QTest::keyClick(d.GdsMech2Txt, Qt::Key_Return);
    });
    SetGridCell(grid(), 1, ColCode, 0);
    EditLineGoods(*w, 1, ColGoodsKey);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT GcdMech FROM GdsCode WHERE GcdKey=101")).getMoney(0),
              Currency::fromInt(1800));
    EXPECT_EQ(at(1, ColGoodsKey), QStringLiteral("101"));
    EXPECT_EQ(at(1, ColPrice), QStringLiteral("1800"));
    EXPECT_TRUE(w->ports.MSComm2.portOpen());
    // Audit rows are written from a queue, so the query has to wait until it is drained.
    WaitForQueuedPosLogs();
    // The changed line stands first, goods 101 with 1 x 1800 = 1800, followed by the line as it
    // was, 1 x 1500 = 1500.
    EXPECT_EQ(conn().query(QStringLiteral("SELECT PlgText1 FROM PosLogs2107 WHERE PlgSel=2")).getText(0),
              QStringLiteral("101,1,1800,1800;1,1500,1500"));
}

TEST_P(GoodsWindowRoads, AnUnknownBarcodeIsRegisteredAndThenSellsAtItsPrice)
{
    whenOpen<frmGdsNew>([](frmGdsNew& d) {
        EXPECT_EQ(d.txtGcdBarCode->text(), QStringLiteral("8809999000017"));
        QTest::keyClicks(d.txtGcdName, QStringLiteral("Chips"));
        // The focus widget is asked for anew at each Enter, so the walk follows the form's own
        // field order; a fixed widget would get all four keys.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(d.txtGcdMeip, QStringLiteral("1000"));
        QTest::keyClick(d.txtGcdMeip, Qt::Key_Return);
        QTest::keyClicks(d.txtGcdDanga, QStringLiteral("2500"));
        QTest::keyClick(d.txtGcdDanga, Qt::Key_Return);
    });
    typeEnter(1, QStringLiteral("8809999000017"));
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(services.msg.boxes.empty()) << services.msg.boxes.front().text.toStdString();
    // Registering does not sell: the row is left empty and the goods has to be scanned again.
    EXPECT_EQ(at(1, ColCode), QString());
    EXPECT_EQ(at(1, ColGoodsKey), QString());
    ASSERT_TRUE(w->ports.MSComm2.portOpen());

    scanOnScreen("8809999000017\r");
    // The new goods gets its key when it is saved, so the test waits for any key rather than a
    // certain one.
    ASSERT_TRUE(WaitFor([&] { return !at(1, ColGoodsKey).isEmpty(); }));
    EXPECT_EQ(at(1, ColPrice), QStringLiteral("2500"));
    EXPECT_EQ(conn().query(QStringLiteral("SELECT GcdName FROM GdsCode WHERE GcdBarcode='8809999000017'")).getText(0),
              QStringLiteral("Chips"));
}

TEST_P(GoodsWindowRoads, ANewGoodsRegisteredWithThePriceServicesPicksSellsAtThem)
{
    HttpStub web;
    // The two records differ in name, size and both prices (900 and 1500 against 850 and 1400), so
    // the later checks show which one was picked.
    web.addPriceRecord(QStringLiteral("zevprisgp.php"), QStringLiteral("8809999000017"),
                       QStringLiteral("~>'ZEVA0001'새우맛 칩'100g'900'0'1500'0'20'20210701'행복마트''0'0"));
    web.addPriceRecord(QStringLiteral("zevprisgp.php"), QStringLiteral("8809999000017"),
                       QStringLiteral("~>'ZEVA0002'새우칩'90g'850'0'1400'0'24'20210615'''0'0"));
    SaveSetting(QString::fromUtf16(kPriceServiceUrlKey), web.baseUrl());
    // Acts on the window of each step once it is shown (the lookup asks the service while it loads).
    std::vector<std::function<bool(QWidget*)>> steps;
    // A step returns false while the top window is not its own, and the poll tries it again at the
    // next tick; true moves on to the next step. The order of the steps is thus the order of the
    // windows.
    steps.push_back([](QWidget* top) {
        auto* d = qobject_cast<frmGdsNew*>(top);
        if (!d)
            return false;
        // The lookup is modal: opened from outside this poll, which must go on running inside it.
        QTimer::singleShot(0, d->ViewPrisCmd, &QPushButton::click);
        return true;
    });
    steps.push_back([](QWidget* top) {
        auto* d = qobject_cast<XgsViewFrm*>(top);
        if (!d)
            return false;
        // Table rows count from 0 here. F3 takes over the prices only; the name is picked in a
        // second visit to the lookup, from its other table.
        d->vaSpread1->setCurrentCell(0, 1);   // the newest record
        QTest::keyClick(d->vaSpread1, Qt::Key_F3);
        return true;
    });
    steps.push_back([](QWidget* top) {
        auto* d = qobject_cast<frmGdsNew*>(top);
        if (!d)
            return false;
        EXPECT_EQ(d->txtGcdMeip->text(), QStringLiteral("900"));
        EXPECT_EQ(d->txtGcdDanga->text(), QStringLiteral("1,500"));
        QTimer::singleShot(0, d->ViewNameCmd, &QPushButton::click);
        return true;
    });
    steps.push_back([](QWidget* top) {
        auto* d = qobject_cast<XgsViewFrm*>(top);
        if (!d)
            return false;
        d->vaSpread2->setCurrentCell(0, 1);
        QTest::keyClick(d->vaSpread2, Qt::Key_F1);
        return true;
    });
    steps.push_back([](QWidget* top) {
        auto* d = qobject_cast<frmGdsNew*>(top);
        if (!d)
            return false;
        EXPECT_EQ(d->txtGcdName->text(), QStringLiteral("새우맛 칩"));
        d->cmdSave->click();
        return true;
    });
    std::size_t next = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        // The size check comes first because the timer may tick again after the last step, and a
        // window is not acted on before it is visible.
        if (next < steps.size() && top && top->isVisible() && steps[next](top))
            ++next;
    });
    // Started before typeEnter, which blocks until the registration window closes; the ticks run
    // inside the modal loops.
    poll.start(10);
    typeEnter(1, QStringLiteral("8809999000017"));
    poll.stop();
    EXPECT_EQ(next, steps.size());
    EXPECT_TRUE(services.msg.boxes.empty()) << services.msg.boxes.front().text.toStdString();

    scanOnScreen("8809999000017\r");
    ASSERT_TRUE(WaitFor([&] { return !at(1, ColGoodsKey).isEmpty(); }));
    EXPECT_EQ(at(1, ColPrice), QStringLiteral("1500"));
    const Recordset g = conn().query(QStringLiteral("SELECT GcdName, GcdKyg, GcdMeip FROM GdsCode WHERE GcdBarcode=?"),
                                     {QStringLiteral("8809999000017")});
    EXPECT_EQ(g.getText(0), QStringLiteral("새우맛 칩"));
    EXPECT_EQ(g.getText(1), QStringLiteral("100g"));
    EXPECT_EQ(g.getMoney(2), Currency::fromInt(900));
}

} // namespace

ZEVPOS_DB_TEST(GoodsWindowRoads);
