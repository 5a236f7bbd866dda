// The closing window on the sales screen's databases, driven by keys: the "영업마감" button opens
// it, F1 saves a float (Esc nothing), F3 lists the float log, M counts the drawer, activation
// recomputes only the live closing, a failing query blocks the reset until a recompute, and F7
// picks the report printer.
#include "sale/sale_db_fixture.h"

#include "closing/amount_box.h"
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
#include "sale/modal_windows.h"
#include "ui/grid_routines.h"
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
using platform::vbNo;

namespace {

// Runs fn once on the next modal window of type T, as soon as it is up (bounded).
template <class T>
class OnModal {
public:
    explicit OnModal(std::function<void(T&)> fn) : fn_(std::move(fn))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
            if (w && w->isVisible() && w->isActiveWindow() && QApplication::focusWidget()
                && QApplication::focusWidget()->window() == w) {
                timer_.stop();
                ran_ = true;
                fn_(*w);
            } else if (bound_.hasExpired()) {
                timer_.stop();
                if (QWidget* m = QApplication::activeModalWidget())
                    m->close();
            }
        });
        timer_.start(5);
    }
    bool ran() const { return ran_; }

private:
    std::function<void(T&)> fn_;
    QTimer timer_;
    QDeadlineTimer bound_{10000};
    bool ran_ = false;
};

QString FmtThousands(const char* amount)
{
    return FmtMoney(ParseAmount(QString::fromLatin1(amount)), 0);
}

QString GridText(platform::SpreadGrid& grid, int row, int col)
{
    return GridGet(grid, row, col);
}

class ClosingWindow : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ClearModalWindowCalls();
        RegisterClosingWindows();
    }
    void TearDown() override
    {
        w.reset();
        for (const char* name : {"frmTerminate", "frmSelPrint", "PrintTerminate", "PrintTerminateSum",
                                 "PrintTemTerminate", "PrintTemTerminateSum"})
            RegisterModalWindow(QString::fromLatin1(name), {});
        SaleDbTest::TearDown();
    }
    void slip(int chtNo, int hab, int sss3 = 0)
    {
        testrows::InsertRow(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("PanChitT"),
                            {{QStringLiteral("PctDate"), QStringLiteral("20210715")}, {QStringLiteral("PctChtNo"), chtNo},
                             {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctSss2"), 0}, {QStringLiteral("PctSss3"), sss3},
                             {QStringLiteral("PctHab"), hab}, {QStringLiteral("PctMoney"), hab},
                             {QStringLiteral("PctRGum"), hab}});
    }
    frmTerminate& open()
    {
        w = std::make_unique<frmTerminate>();
        w->Form_Load();
        w->show();
        EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow() && w->focusWidget(); }));
        return *w;
    }
    // A key as the cashier presses it: to the focused control of the window (or the control given).
    void key(QWidget& target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = &target;
        if (target.isWindow()) {
            EXPECT_TRUE(WaitFor([&] { return target.isActiveWindow() && target.focusWidget(); }));
            to = target.focusWidget();
        } else {
            target.setFocus(Qt::OtherFocusReason);
        }
        QTest::keyClick(to, k, mods);
    }
    void type(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(box, text);
    }
    std::unique_ptr<frmTerminate> w;
};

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
    slip(1, 1000);
    frmTerminate& t = open();
    ASSERT_TRUE(t.totalsValid());
    {
        FailStatement fail(QStringLiteral("PanListT2107"), 1, 5, QStringLiteral("disk I/O error"));
        t.Form_Activate();
    }
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("fcPanChitSerch"));
    EXPECT_TRUE(services.msg.boxes.back().text.contains(QStringLiteral("disk I/O error")));
    EXPECT_FALSE(t.totalsValid());

    key(t, Qt::Key_F6);
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("삭제하기"));
    EXPECT_FALSE(ModalWindowCalls().contains(QString::fromUtf16(kResetWindow)));
    // F6 recomputed: the reset is open again.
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
    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
        key(t, k);
    EXPECT_EQ(ModalWindowCalls(), (QStringList{QString::fromUtf16(kMidGumWindow), QString::fromUtf16(kTemLoadWindow),
                                               QString::fromUtf16(kTemSaveWindow), QString::fromUtf16(kResetWindow)}));
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("아직 만들어지지 않은 화면입니다. 아무것도 바뀌지 않았습니다."));
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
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
    EXPECT_EQ(services.msg.boxes.front().text, QStringLiteral("main database unreachable"));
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

ZEVPOS_SALE_DB_TEST(ClosingWindow);

} // namespace
