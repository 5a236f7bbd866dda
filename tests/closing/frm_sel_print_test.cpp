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
#include "screen/modal_windows.h"
#include "support/on_modal.h"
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

QString Utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// Runs fn once on the options window as soon as it is up with the keyboard (bounded).
using OnOptions = OnModal<frmSelPrint>;

class ClosingReportWindow : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterClosingWindows();
        printer = dir.filePath(Utf8("printer.prn"));
        PosSettings.gsSetPrnPort = printer;
        testrows::InsertRow(PosConn, Utf8("PanChitT2107"), Utf8("PanChitT"),
                            {{Utf8("PctDate"), Utf8("20210715")}, {Utf8("PctChtNo"), 1}, {Utf8("PctPsnKey"), 7}, {Utf8("PctSss2"), 0},
                             {Utf8("PctSss3"), 0}, {Utf8("PctHab"), 123456789}, {Utf8("PctMoney"), 123456789},
                             {Utf8("PctRGum"), 123456789}, {Utf8("PctTrsKey"), 0}, {Utf8("PctOiSang"), 2500}});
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
        EXPECT_EQ(GetSetting(Utf8("PosSalePrn1")), Utf8("1"));   // stored at the click
        QTest::mouseClick(o.cmdPrint, Qt::LeftButton);
    });
    f7();
    ASSERT_TRUE(options.ran());
    const QString report = printed();
    EXPECT_TRUE(report.startsWith(Utf8("\x1b!\x20[영업 마감 내역]\r\n")));
    // A month's cashier total past 99,999,999 won prints whole.
    EXPECT_TRUE(report.contains(Utf8("판매합계 : 123,456,789\r\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(Utf8("[ 외상매출내역 ] \r\n")));
    EXPECT_TRUE(report.contains(Utf8("익일시제:")));
    // No float row: the header takes the work date and the time too; the cash count prints it twice.
    EXPECT_EQ(report.count(Utf8("날    짜 : 2021.07.15  시    간 : 10:30:00")), 3);
    EXPECT_TRUE(report.endsWith(Utf8("\r\n\r\n\r\n\r\n\r\n\x1bi")));
    EXPECT_EQ(GetSetting(Utf8("PosSalePrnOK")), Utf8("0"));
    EXPECT_EQ(GetSetting(Utf8("PosSalePrn9")), Utf8("1"));
    EXPECT_TRUE(w->isVisible());
}

TEST_P(ClosingReportWindow, EscPrintsNothingButKeepsTheClicks)
{
    SaveSetting(Utf8("PosSalePrn5"), Utf8("1"));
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
    EXPECT_EQ(GetSetting(Utf8("PosSalePrn5")), Utf8("0"));
    EXPECT_EQ(GetSetting(Utf8("PosSalePrn8")), Utf8("1"));
    EXPECT_EQ(GetSetting(Utf8("PosSalePrnOK")), Utf8("0"));
}

TEST_P(ClosingReportWindow, PortThatCannotOpenIsShownAndTheWindowGoesOn)
{
    PosSettings.gsSetPrnPort = dir.filePath(Utf8("missing/printer.prn"));
    open();
    OnOptions first([](frmSelPrint& o) { QTest::mouseClick(o.cmdPrint, Qt::LeftButton); });
    f7();
    ASSERT_TRUE(first.ran());
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(services.msg.boxes.back().title, Utf8("마감출력"));
    EXPECT_TRUE(services.msg.boxes.back().text.startsWith(Utf8("마감 내역을 출력하지 못했습니다.\r\n")));
    EXPECT_EQ(GetSetting(Utf8("PosSalePrnOK")), Utf8("0"));
    // The port is free again: the next print reaches it.
    PosSettings.gsSetPrnPort = printer;
    OnOptions second([](frmSelPrint& o) { QTest::mouseClick(o.cmdPrint, Qt::LeftButton); });
    f7();
    ASSERT_TRUE(second.ran());
    EXPECT_TRUE(printed().contains(Utf8("[영업 마감 내역]")));
}

TEST_P(ClosingReportWindow, RecalledClosingReprintsOnlyWhenNamed)
{
    for (const QString& s : db::CreateTableStatements(*db::FindTableDef(Utf8("TemDetail")), Utf8("TemDetail"), DbEngine::SQLite))
        PosConn.execute(s);
    open();
    SaveSetting(Utf8("TemChitLoad"), Utf8("1"));
    OnOptions unnamed([](frmSelPrint& o) { QTest::mouseClick(o.cmdPrint, Qt::LeftButton); });
    f7();
    ASSERT_TRUE(unnamed.ran());
    EXPECT_FALSE(QFile::exists(printer));
    SaveSetting(Utf8("TemDate"), Utf8("20210715"));
    SaveSetting(Utf8("TemChtNo"), Utf8("3"));
    OnOptions named([](frmSelPrint& o) {
        toggle(o.prtChk[7]);
        QTest::mouseClick(o.cmdPrint, Qt::LeftButton);
    });
    f7();
    ASSERT_TRUE(named.ran());
    const QString report = printed();
    EXPECT_TRUE(report.startsWith(Utf8("\x1b!\x20[영업마감-재발행]#\r\n")));
    EXPECT_TRUE(report.contains(Utf8("카드입금 : ")));
    EXPECT_FALSE(report.contains(Utf8("[ 외상매출내역 ]")));   // the slip is not listed in the saved closing
    EXPECT_EQ(GetSetting(Utf8("TemChitLoad")), Utf8("1"));
}

ZEVPOS_SALE_DB_TEST(ClosingReportWindow);

} // namespace
