// The closing report as the cashier reaches it: F7 on the closing window opens the options
// window, each tick is stored at once, "출력" prints the report into the printer port (a file
// here) and Esc prints nothing; a port that cannot be opened is shown and the window goes on; a
// recalled closing reprints only when it is named.
#include "sale/sale_db_fixture.h"

#include "closing/amount_box.h"
#include "closing/frm_sel_print.h"
#include "closing/frm_terminate.h"
#include "core/cp949.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/table_catalogue.h"
#include "sale/frm_main.h"
#include "sale/modal_windows.h"
#include "support/table_rows.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace saletest;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Runs fn once on the options window as soon as it is up with the keyboard (bounded).
class OnOptions {
public:
    explicit OnOptions(std::function<void(frmSelPrint&)> fn) : fn_(std::move(fn))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<frmSelPrint*>(QApplication::activeModalWidget());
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
    std::function<void(frmSelPrint&)> fn_;
    QTimer timer_;
    QDeadlineTimer bound_{10000};
    bool ran_ = false;
};

class ClosingReportWindow : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterClosingWindows();
        printer = dir.filePath(U("printer.prn"));
        PosSettings.gsSetPrnPort = printer;
        testrows::InsertRow(PosConn, U("PanChitT2107"), U("PanChitT"),
                            {{U("PctDate"), U("20210715")}, {U("PctChtNo"), 1}, {U("PctPsnKey"), 7}, {U("PctSss2"), 0},
                             {U("PctSss3"), 0}, {U("PctHab"), 123456789}, {U("PctMoney"), 123456789},
                             {U("PctRGum"), 123456789}, {U("PctTrsKey"), 0}, {U("PctOiSang"), 2500}});
    }
    void TearDown() override
    {
        w.reset();
        for (const char* name : {"frmTerminate", "frmSelPrint", "PrintTerminate", "PrintTerminateSum",
                                 "PrintTemTerminate", "PrintTemTerminateSum"})
            RegisterModalWindow(QString::fromLatin1(name), {});
        SaleDbTest::TearDown();
    }
    frmTerminate& open()
    {
        w = std::make_unique<frmTerminate>();
        w->Form_Load();
        w->show();
        EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow() && w->focusWidget(); }));
        return *w;
    }
    void f7()
    {
        EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow() && w->focusWidget(); }));
        QTest::keyClick(w->focusWidget(), Qt::Key_F7);
    }
    // Ticks or unticks a box with the space bar, as the cashier does.
    static void toggle(QCheckBox* box)
    {
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
    }
    QString printed() const
    {
        QFile f(printer);
        return f.open(QIODevice::ReadOnly) ? FromCp949(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString printer;
    std::unique_ptr<frmTerminate> w;
};

TEST_P(ClosingReportWindow, F7TicksAndPrintsTheReportIntoThePrinter)
{
    open();
    OnOptions options([](frmSelPrint& o) {
        EXPECT_FALSE(o.prtChk[0]->isChecked());   // never stored: unticked
        toggle(o.prtChk[0]);
        toggle(o.prtChk[8]);
        EXPECT_EQ(GetSetting(U("PosSalePrn1")), U("1"));   // stored at the click
        QTest::mouseClick(o.cmdPrint, Qt::LeftButton);
    });
    f7();
    ASSERT_TRUE(options.ran());
    const QString report = printed();
    EXPECT_TRUE(report.startsWith(U("\x1b!\x20[영업 마감 내역]\r\n")));
    // A month's cashier total past 99,999,999 won prints whole.
    EXPECT_TRUE(report.contains(U("판매합계 : 123,456,789\r\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(U("[ 외상매출내역 ] \r\n")));
    EXPECT_TRUE(report.contains(U("익일시제:")));
    // No float row: the header takes the work date and the time too; the cash count prints it twice.
    EXPECT_EQ(report.count(U("날    짜 : 2021.07.15  시    간 : 10:30:00")), 3);
    EXPECT_TRUE(report.endsWith(U("\r\n\r\n\r\n\r\n\r\n\x1bi")));
    EXPECT_EQ(GetSetting(U("PosSalePrnOK")), U("0"));
    EXPECT_EQ(GetSetting(U("PosSalePrn9")), U("1"));
    EXPECT_TRUE(w->isVisible());
}

TEST_P(ClosingReportWindow, EscPrintsNothingButKeepsTheClicks)
{
    SaveSetting(U("PosSalePrn5"), U("1"));
    open();
    OnOptions options([](frmSelPrint& o) {
        EXPECT_TRUE(o.prtChk[4]->isChecked());
        toggle(o.prtChk[4]);
        toggle(o.prtChk[7]);
        QTest::keyClick(o.focusWidget(), Qt::Key_Escape);
    });
    f7();
    ASSERT_TRUE(options.ran());
    EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow(); }));
    EXPECT_FALSE(QFile::exists(printer));
    EXPECT_EQ(GetSetting(U("PosSalePrn5")), U("0"));
    EXPECT_EQ(GetSetting(U("PosSalePrn8")), U("1"));
    EXPECT_EQ(GetSetting(U("PosSalePrnOK")), U("0"));
}

TEST_P(ClosingReportWindow, PortThatCannotOpenIsShownAndTheWindowGoesOn)
{
    PosSettings.gsSetPrnPort = dir.filePath(U("missing/printer.prn"));
    open();
    OnOptions first([](frmSelPrint& o) { QTest::mouseClick(o.cmdPrint, Qt::LeftButton); });
    f7();
    ASSERT_TRUE(first.ran());
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(services.msg.boxes.back().title, U("마감출력"));
    EXPECT_TRUE(services.msg.boxes.back().text.startsWith(U("마감 내역을 출력하지 못했습니다.\r\n")));
    EXPECT_EQ(GetSetting(U("PosSalePrnOK")), U("0"));
    // The port is free again: the next print reaches it.
    PosSettings.gsSetPrnPort = printer;
    OnOptions second([](frmSelPrint& o) { QTest::mouseClick(o.cmdPrint, Qt::LeftButton); });
    f7();
    ASSERT_TRUE(second.ran());
    EXPECT_TRUE(printed().contains(U("[영업 마감 내역]")));
}

TEST_P(ClosingReportWindow, RecalledClosingReprintsOnlyWhenNamed)
{
    for (const QString& s : db::CreateTableStatements(*db::FindTableDef(U("TemDetail")), U("TemDetail"), DbEngine::SQLite))
        PosConn.execute(s);
    open();
    SaveSetting(U("TemChitLoad"), U("1"));
    OnOptions unnamed([](frmSelPrint& o) { QTest::mouseClick(o.cmdPrint, Qt::LeftButton); });
    f7();
    ASSERT_TRUE(unnamed.ran());
    EXPECT_FALSE(QFile::exists(printer));
    SaveSetting(U("TemDate"), U("20210715"));
    SaveSetting(U("TemChtNo"), U("3"));
    OnOptions named([](frmSelPrint& o) {
        toggle(o.prtChk[7]);
        QTest::mouseClick(o.cmdPrint, Qt::LeftButton);
    });
    f7();
    ASSERT_TRUE(named.ran());
    const QString report = printed();
    EXPECT_TRUE(report.startsWith(U("\x1b!\x20[영업마감-재발행]#\r\n")));
    EXPECT_TRUE(report.contains(U("카드입금 : ")));
    EXPECT_FALSE(report.contains(U("[ 외상매출내역 ]")));   // the slip is not listed in the saved closing
    EXPECT_EQ(GetSetting(U("TemChitLoad")), U("1"));
}

ZEVPOS_SALE_DB_TEST(ClosingReportWindow);

} // namespace
