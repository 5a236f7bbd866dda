// The quick reprint window on both set-ups: the list of the work date's latest slips of this
// terminal, and a pick by Enter or a double click that prints the stored file behind the reprint
// banner or rebuilds the receipt, then closes the window; and the picks that print nothing.
#include "print/receipt_fixture.h"

#include "platform/grid.h"
#include "print/frm_speed_print.h"
#include "print/receipt_file.h"
#include "print/receipt_reprint.h"
#include "screen/modal_windows.h"
#include "support/env_var.h"
#include "support/read_all.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString kPrintDate = QStringLiteral("20210715");

class SpeedPrintTest : public ReceiptSlipTest {
protected:
    void SetUp() override
    {
        ReceiptSlipTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
        PosSettings.giSetPrint = 1;
    }
    void TearDown() override
    {
        w.reset();
        ReceiptSlipTest::TearDown();
    }

    // A bare slip row of the month (no goods): number, date, terminal, write time and amounts.
    void Slip(int no, const char* date, int pos, const QString& time, int hab, Values v = {})
    {
        v.insert({{QStringLiteral("PctDate"), S(date)}, {QStringLiteral("PctChtNo"), no}, {QStringLiteral("PctPosNo"), pos},
                  {QStringLiteral("PctWrtTime"), time}, {QStringLiteral("PctHab"), hab}});
        InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"), v);
    }
    // A sale written in full, with the write time given.
    int32_t Sale(const char* time, int amount)
    {
        FillSale();
        PanChitRec.PctWrttime = S(time);
        Line(1, 101, 1, amount, amount);
        Totals(amount, amount * 10 / 11, amount - amount * 10 / 11, 0, amount, 0);
        return Write();
    }

    // The window loaded, shown and active, the grid holding the focus.
    frmSpeedPrint& open()
    {
        w = std::make_unique<frmSpeedPrint>();
        w->Form_Load();
        w->show();
        QApplication::setActiveWindow(w.get());
        w->vaSpread1->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow() && w->vaSpread1->hasFocus(); }));
        return *w;
    }
    void press(Qt::Key key)
    {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, key);
    }
    QStringList row(int r)
    {
        QStringList cells;
        for (int c = 1; c <= SpeedCols; ++c) {
            w->vaSpread1->setRow(r);
            w->vaSpread1->setCol(c);
            cells << w->vaSpread1->text();
        }
        return cells;
    }

    QTemporaryDir dir;
    QString lpt = dir.filePath(QStringLiteral("lpt1"));
    EnvVar port{"ZEVPOS_PORT_LPT1", lpt};
    std::unique_ptr<frmSpeedPrint> w;
};

TEST_P(SpeedPrintTest, ListsTheLatestTwentySlipsOfTheWorkDateOnThisTerminal)
{
    InsertRow(MainConn, QStringLiteral("TrsCode"),
              {{QStringLiteral("TcdKey"), 9}, {QStringLiteral("TcdNo"), 0}, {QStringLiteral("TcdName"), S("번호없음")}});
    InsertRow(MainConn, QStringLiteral("CstCode"),
              {{QStringLiteral("CcdKey"), 66}, {QStringLiteral("CcdNo"), 66}, {QStringLiteral("CcdName"), S("박고객")},
               {QStringLiteral("CcdEMail"), S("박상회")}});
    MainConn.execute(QStringLiteral("UPDATE TrsCode SET TcdPsn=? WHERE TcdKey=5"), {S("김대표")});
    for (int i = 1; i <= 21; ++i)
        Slip(i, "20210715", 3, QStringLiteral("0900%1").arg(i, 2, 10, QLatin1Char('0')), 1000 * i);
    Slip(30, "20210715", 4, S("235959"), 500);     // another terminal
    Slip(31, "20210714", 3, S("235959"), 500);     // another day
    // The newest: a credit sale to a partner by a customer, part card.
    Slip(20001, "20210715", 3, S("180000"), 12000,
         {{QStringLiteral("PctCard"), 5000}, {QStringLiteral("PctOiSang"), 4000}, {QStringLiteral("PctCSobi"), 1000},
          {QStringLiteral("PctSss2"), 9}, {QStringLiteral("PctTrsKey"), 5}, {QStringLiteral("PctCstKey"), 66}});
    Slip(40, "20210715", 3, S("170000"), 3000, {{QStringLiteral("PctSss2"), 9}, {QStringLiteral("PctTrsKey"), 9}});
    Slip(41, "20210715", 3, S("160000"), 3000, {{QStringLiteral("PctCSobi"), 3000}});

    open();
    platform::SpreadGrid& g = *w->vaSpread1;
    EXPECT_EQ(w->windowTitle(), S("영수증 재발행 (속도용)"));
    EXPECT_FALSE(w->PrtOnFme->isVisible());
    ASSERT_EQ(g.maxRows(), 20);
    ASSERT_EQ(g.maxCols(), 17);
    EXPECT_EQ(g.horizontalHeaderItem(3)->text(), S("[현금입금]"));
    EXPECT_EQ(row(1), (QStringList{S("18:00:00"), S("20001"), S("12,000"), S("2,000"), S("5,000"), S("4,000"), S("1,000"),
                                   S("20210715"), S("9"), S("1"), S("1234"), S("대박상회"), S("김대표"), S("66"),
                                   S("박고객"), S("박상회"), QString()}));
    EXPECT_EQ(row(2).mid(8, 5), (QStringList{S("9"), S("4"), QString(), QString(), QString()}));   // partner number 0
    EXPECT_EQ(row(3).mid(8, 2), (QStringList{S("0"), S("2")}));
    EXPECT_EQ(row(4).mid(0, 4), (QStringList{S("09:00:21"), S("21"), S("21,000"), S("21,000")}));
    EXPECT_EQ(row(20).mid(0, 2), (QStringList{S("09:00:05"), S("5")}));
    // Every cell is read-only.
    g.setRow(1);
    g.setCol(1);
    EXPECT_TRUE(g.lock());
    g.setRow(20);
    g.setCol(17);
    EXPECT_TRUE(g.lock());
}

TEST_P(SpeedPrintTest, EnterPrintsTheActiveRowsStoredFileBehindTheBannerAndCloses)
{
    const int32_t older = Sale("100000", 1000);
    const int32_t newer = Sale("110000", 2000);
    for (const int32_t no : {older, newer}) {
        ClearSaleRecords();
        ASSERT_EQ(PrintReceiptFile(kPrintDate, no, kReceiptSale, 1), ReceiptFileOutcome::Written);
    }
    CurrentCstRec.CcdKey = Currency::fromInt(77);   // the screen's customer stays

    open();
    ASSERT_EQ(w->vaSpread1->maxRows(), 2);
    press(Qt::Key_F1);   // shown on the button, but no key of the window
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ReadAll(lpt).isEmpty());
    press(Qt::Key_Down);
    ASSERT_EQ(w->vaSpread1->activeRow(), 2);
    press(Qt::Key_Return);

    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    ReprintReceiptFileTo(sink, FindReceiptFile(kPrintDate, older), 1, {});
    EXPECT_EQ(ReadAll(lpt), sink.bytes);
    EXPECT_TRUE(sink.bytes.startsWith(ToCp949(S("[재 발 행 영 수 증]\r\n"))));
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency::fromInt(77));
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(SpeedPrintTest, DoubleClickPrintsThatRowAndACollectionRebuildsAsOne)
{
    // No stored files: a collection slip is rebuilt with its own heading, a sale as a reprint.
    Sale("100000", 1000);
    Slip(30001, "20210715", 3, S("120000"), 0, {{QStringLiteral("PctSss2"), 9}, {QStringLiteral("PctRGum"), 7000}});
    struct Case {
        int row;
        const char* heading;
    };
    for (const Case c : {Case{1, "[외매회수 영 수 증]"}, Case{2, "[재 발 행 영 수 증]"}}) {
        QFile::remove(lpt);
        open();
        ASSERT_EQ(w->vaSpread1->maxRows(), 2);
        const QRect cell = w->vaSpread1->visualItemRect(w->vaSpread1->item(c.row - 1, 1));
        // As a mouse sends it: press and release, then the double click and its release.
        QWidget* view = w->vaSpread1->viewport();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_TRUE(WaitFor([&] { return !w->isVisible(); })) << c.row;
        const QString printed = FromCp949(ReadAll(lpt));
        EXPECT_TRUE(printed.contains(S(c.heading))) << c.row;
        EXPECT_FALSE(printed.startsWith(S("[재 발 행 영 수 증]"))) << c.row;   // rebuilt, not the stored file
    }
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(SpeedPrintTest, PicksThatPrintNothing)
{
    // An empty list: Enter and the button print nothing, say nothing, and the window stays.
    open();
    EXPECT_EQ(w->vaSpread1->maxRows(), 0);
    press(Qt::Key_Return);
    QTest::mouseClick(w->OkCmd, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_FALSE(QFile::exists(lpt));

    // Receipt printing off: a pick does nothing and the window stays open.
    Sale("100000", 1000);
    PosSettings.giSetPrint = 0;
    open();
    ASSERT_EQ(w->vaSpread1->maxRows(), 1);
    press(Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFile::exists(lpt));

    // Esc closes without printing.
    press(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(lpt));
}

TEST_P(SpeedPrintTest, TheSalesScreenOpensItByName)
{
    Sale("100000", 1000);
    RegisterSpeedPrintWindow();
    QTimer picker;
    picker.setInterval(10);
    int ticks = 0;
    QObject::connect(&picker, &QTimer::timeout, [&] {
        auto* s = qobject_cast<frmSpeedPrint*>(QApplication::activeModalWidget());
        if (s && ++ticks > 500)
            s->reject();   // never hang: the checks below then fail
        else if (s && s->isActiveWindow() && QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    picker.start();
    ShowModalWindow(QStringLiteral("frmSpeedPrint"), nullptr);
    picker.stop();
    RegisterModalWindow(QStringLiteral("frmSpeedPrint"), {});
    EXPECT_TRUE(FromCp949(ReadAll(lpt)).contains(S("[재 발 행 영 수 증]")));
}

ZEVPOS_WRITER_TEST(SpeedPrintTest);

} // namespace
