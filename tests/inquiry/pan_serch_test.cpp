// The sales search: summaries before their lines, tenders and colours, the credit filter,
// collapse and expand keeping the slip, find, the totals, and the reprint (refused offline, from
// the stored online file, else rebuilt); on both engines.
#include "support/env_var.h"
#include "support/failure_box.h"
#include "support/on_modal.h"
#include "support/read_all.h"
#include "support/scripted_services.h"
#include "support/store_fixture.h"

#include "core/cp949.h"
#include "core/paths.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "devices/printer_port.h"
#include "inquiry/frm_pan_serch.h"
#include "inquiry/inquiry_windows.h"
#include "platform/colors.h"
#include "print/receipt_file.h"
#include "print/receipt_print.h"
#include "print/receipt_reprint.h"
#include "screen/modal_windows.h"
#include "slips/goods_customer_records.h"
#include "slips/sales_search.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

Currency PsWon(int v) { return Currency::fromInt(v); }

TEST(SalesSearchFigures, TimesTendersAndTotals)
{
    // The digits are read as HHMMSS and leading zeros go with any empty leading part: "093005"
    // loses one zero, while "000105" loses its hours altogether and the zero of its minutes.
    EXPECT_EQ(SalesSearchTime(QStringLiteral("143005")), QStringLiteral("14:30:05"));
    EXPECT_EQ(SalesSearchTime(QStringLiteral("093005")), QStringLiteral("9:30:05"));
    EXPECT_EQ(SalesSearchTime(QStringLiteral("000105")), QStringLiteral("1:05"));
    SalesSearchRow r;
    // A row with no tender set gives an empty text, so the names below come from the amounts
    // alone.
    EXPECT_EQ(SalesSearchTenders(r), QString());
    r.money = PsWon(1);
    r.card = PsWon(2);
    r.cSobi = PsWon(3);
    // A negative credit still counts as a tender, so the test is for a non-zero amount and not for
    // a positive one.
    r.oiSang = PsWon(-4);
    EXPECT_EQ(SalesSearchTenders(r), QStringLiteral("현금카드사내외상"));
    // 11,000 of taxable lines: supply 10,000 and tax 1,000; a tax-free line stays out of both.
    const SalesSearchTotals t = SumSalesSearchLines(
        {{PsWon(2), PsWon(3000), PsWon(5500), 0}, {PsWon(1), PsWon(5500), PsWon(5500), 0}, {PsWon(1), PsWon(3000), PsWon(3000), 1}});
    // Quantities add up over taxable and tax-free lines alike: 2 + 1 + 1 = 4.
    EXPECT_EQ(t.qty, PsWon(4));
    EXPECT_EQ(t.amount, PsWon(14000));
    EXPECT_EQ(t.supply, PsWon(10000));
    EXPECT_EQ(t.tax, PsWon(1000));
    EXPECT_EQ(t.taxFree, PsWon(3000));
    // The discount is quantity times price less the amount: 2 x 3,000 - 5,500 = 500 on the first
    // line, and nothing on the other two.
    EXPECT_EQ(t.discount, PsWon(500));
    // (A - F) / 1.1 + 0.5 rounded half to even: 10,450 gives 9,500.5 and so 9,500.
    EXPECT_EQ(SumSalesSearchLines({{PsWon(1), PsWon(10450), PsWon(10450), 0}}).supply, PsWon(9500));
    // With no lines the same formula leaves 0.5, which half to even takes down to 0 and not up to
    // 1.
    EXPECT_EQ(SumSalesSearchLines({}).supply, Currency());
}

// Fixture with one work date, 2021-07-15, in which two slips (12 and 120) belong to the logged-in
// cashier and terminal. Each of the other slips breaks one condition of the search, so a filter
// that is lost shows up as extra rows.
class PanSerchTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself before it touches the tables.
        if (IsSkipped())
            return;
        // The sales tables are kept by month: 2107 is the year and month of the slip dates, and no
        // other month gets its tables here.
        createTables({"PsnCode", "GdsCode", "PanChit:PanChit2107", "PanGods:PanGods2107"});
        // Key and number differ on purpose: slips carry the key (7), while the cashier field on
        // the screen shows and takes the number (3).
        insert(QStringLiteral("PsnCode"), {{"PcdKey", 7}, {"PcdNo", 3}, {"PcdName", u"김하늘"}});
        insert(QStringLiteral("PsnCode"), {{"PcdKey", 8}, {"PcdNo", 4}, {"PcdName", u"이서연"}});
        insert(QStringLiteral("GdsCode"), {{"GcdKey", 201}, {"GcdNo", 201}, {"GcdBarcode", u"8801234567893"},
                                           {"GcdName", u"상품201"}, {"GcdKyg", u"1kg"}});
        // No barcode and no size, so the list has to fall back to 202 as the code and show the
        // name without brackets.
        insert(QStringLiteral("GdsCode"), {{"GcdKey", 202}, {"GcdNo", 202}, {"GcdName", u"상품202"}});
        PosSettings.giSetPosNo = 3;
        LoginUser.PcdNo = PsWon(3);
        LoginUser.LogPsnKey = PsWon(7);
        PosOnLineMode = 1;
        //    slip, day, pos, cashier, time, cash, card, credit; then its lines (goods, qty, price, amount, tax)
        slip(12, 15, 3, 7, "143005", 5000, 6000, 0, {{201, 2, 3000, 5500, 0}, {202, 1, 5500, 5500, 0}});
        // Goods 999 has no GdsCode row. The line must still be listed, with code 0 and an empty
        // name, so the lookup of the goods may not drop it.
        slip(120, 15, 3, 7, "093005", 1000, 0, 2000, {{999, 1, 3000, 3000, 1}});   // goods gone since
        slip(7, 15, 3, 8, "100000", 100, 0, 0, {{202, 1, 100, 100, 0}});          // another cashier
        slip(8, 15, 4, 7, "100000", 100, 0, 0, {{202, 1, 100, 100, 0}});          // another terminal
        // A slip without lines is left out altogether; it does not even get a summary row.
        slip(9, 15, 3, 7, "100000", 100, 0, 0, {});                               // no lines
        slip(112, 14, 3, 7, "100000", 100, 0, 0, {{202, 1, 100, 100, 0}});        // the day before
    }
    void TearDown() override
    {
        // The mode is a global that outlives the fixture, so it is put back for the tests that
        // follow.
        PosOnLineMode = 0;
        StoreTest::TearDown();
    }
    // One slip line; tax is 0 for a taxable line and 1 for a tax-free one.
    struct L {
        int key, qty, price, amount, tax;
    };
    // Writes the slip header and its lines under the same date and number, which tie them
    // together. The header total is the sum of the three tenders and is not checked against the
    // lines, so callers keep the two equal: 5,000 + 6,000 for slip 12 against 5,500 + 5,500.
    void slip(int no, int day, int pos, int psn, const char* time, int money, int card, int credit, std::vector<L> lines)
    {
        const QString date = QStringLiteral("202107%1").arg(day, 2, 10, QLatin1Char('0'));
        insert(QStringLiteral("PanChit2107"),
               {{"PctYear", 2021}, {"PctMon", 7}, {"PctDay", day}, {"PctDate", date}, {"PctChtNo", no},
                {"PctPosNo", pos}, {"PctPsnKey", psn}, {"PctWrtTime", QString::fromLatin1(time)},
                {"PctHab", money + card + credit}, {"PctMoney", money}, {"PctCard", card}, {"PctOiSang", credit}},
               "PanChit");
        // Lines are numbered from 1, because the list shows sequence 0 for the summary row of a
        // slip.
        int seq = 0;
        for (const L& l : lines)
            insert(QStringLiteral("PanGods2107"),
                   {{"PcgDate", date}, {"PcgChtNo", no}, {"PcgSeqNo", ++seq}, {"PcgGdsKey", l.key}, {"PcgSu", l.qty},
                    {"PcgDanga", l.price}, {"PcgGum", l.amount}, {"PcgTax", l.tax}},
                   "PanGods");
    }
    // Reads the cells without a null check, so the window must have put an item in every column,
    // blank ones included.
    static QStringList rowOf(frmPanSerch& w, int r)
    {
        QStringList out;
        for (int c = 0; c < kPanSerchCols; ++c)
            out << w.vaSpread1->item(r, c)->text();
        return out;
    }
    // Gives each row as slip number and sequence, so "12/0" is the summary of slip 12 and "12/1"
    // its first line.
    static QStringList slipsOf(frmPanSerch& w)
    {
        QStringList out;
        for (int r = 0; r < w.vaSpread1->rowCount(); ++r)
            out << w.vaSpread1->item(r, 1)->text() + u'/' + w.vaSpread1->item(r, 2)->text();
        return out;
    }
    // The order is quantity, discount, amount, supply, tax and tax-free amount, which differs from
    // the order of the fields checked in the figures test.
    static QStringList totals(frmPanSerch& w)
    {
        return {w.lblSu->text(), w.lblDC->text(), w.lblHab->text(), w.lblKong->text(), w.lblTax->text(), w.lblNoTax->text()};
    }
    platform::ScriptedServices services;
};

TEST_P(PanSerchTest, OpensOnTheCashiersSlipsOfTheWorkDateSummariesBeforeTheirLines)
{
    // Building the window already runs the search; it is never shown in this test.
    frmPanSerch w;
    EXPECT_EQ(w.txtSaNo->text(), QStringLiteral("3"));
    EXPECT_EQ(w.lblSaName->text(), QStringLiteral("김하늘"));
    // Slip 12 gives a summary and two lines, slip 120 a summary and one line: 3 + 2 = 5.
    ASSERT_EQ(w.vaSpread1->rowCount(), 5);
    // Prices and amounts with thousands separators, as every amount on screen.
    EXPECT_EQ(rowOf(w, 0), (QStringList{"20210715", "12", "0", "* 판매 시간 : 14:30:05", "3", "", "11,000", "현금카드", "",
                                        "143005", "20210715"}));
    EXPECT_EQ(rowOf(w, 1), (QStringList{"8801234567893", "12", "1", "상품201[1kg]", "2", "3,000", "5,500", "", "0", "143005",
                                        "20210715"}));
    EXPECT_EQ(rowOf(w, 2), (QStringList{"202", "12", "2", "상품202", "1", "5,500", "5,500", "", "0", "143005", "20210715"}));
    EXPECT_EQ(rowOf(w, 3), (QStringList{"20210715", "120", "0", "* 판매 시간 : 9:30:05", "1", "", "3,000", "현금외상", "",
                                        "093005", "20210715"}));
    EXPECT_EQ(rowOf(w, 4), (QStringList{"0", "120", "1", "", "1", "3,000", "3,000", "", "1", "093005", "20210715"}));
    // The colours are Windows values with blue in the high byte: slip 12 is blue on light green,
    // and slip 120, which has credit, is magenta on light yellow.
    EXPECT_EQ(w.vaSpread1->item(0, 4)->background().color(), platform::WinColor(0x0080FF80));
    EXPECT_EQ(w.vaSpread1->item(0, 4)->foreground().color(), platform::WinColor(0x00FF0000));
    EXPECT_EQ(w.vaSpread1->item(3, 4)->background().color(), platform::WinColor(0x0080FFFF));
    EXPECT_EQ(w.vaSpread1->item(3, 4)->foreground().color(), platform::WinColor(0x00FF00FF));
    EXPECT_NE(w.vaSpread1->item(1, 4)->background().color(), platform::WinColor(0x0080FF80));
    EXPECT_EQ(totals(w), (QStringList{"4", "500", "14,000", "10,000", "1,000", "3,000"}));

    // Credit slips only, then all again.
    w.PanSelt1Opt->click();
    EXPECT_EQ(slipsOf(w), (QStringList{"120/0", "120/1"}));
    // Totals that come to zero are shown blank and not as "0"; the only line left is tax-free, so
    // supply and tax are blank too.
    EXPECT_EQ(totals(w), (QStringList{"1", "", "3,000", "", "", "3,000"}));
    w.PanSelt0Opt->click();
    EXPECT_EQ(w.vaSpread1->rowCount(), 5);

    // Another cashier by number; an unknown number keeps the last one.
    w.txtSaNo->setText(QStringLiteral("4"));
    // Setting the text moves no focus, so the handler that looks up the cashier and searches again
    // is called directly.
    w.txtSaNo_LostFocus();
    EXPECT_EQ(w.lblSaName->text(), QStringLiteral("이서연"));
    EXPECT_EQ(slipsOf(w), (QStringList{"7/0", "7/1"}));
    w.txtSaNo->setText(QStringLiteral("99"));
    w.txtSaNo_LostFocus();
    EXPECT_EQ(w.lblSaName->text(), QStringLiteral("이서연"));
    EXPECT_EQ(slipsOf(w), (QStringList{"7/0", "7/1"}));

    // A month without its tables leaves the list as it was.
    w.dtpDate->setDate(QDate(2021, 8, 2));
    EXPECT_EQ(slipsOf(w), (QStringList{"7/0", "7/1"}));
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(PanSerchTest, CollapseExpandKeepTheSlipAndFindSelectsByNumberText)
{
    frmPanSerch w;
    w.vaSpread1->setCurrentCell(4, 0);   // the line of slip 120
    QTest::keyClick(w.vaSpread1, Qt::Key_Return);
    EXPECT_TRUE(w.summaryOnly());
    EXPECT_EQ(slipsOf(w), (QStringList{"12/0", "120/0"}));
    // The cursor follows the slip and not the row number: row 4 was a line of slip 120, whose
    // summary is row 1 of the short list.
    EXPECT_EQ(w.vaSpread1->currentRow(), 1);
    EXPECT_EQ(totals(w), (QStringList{"4", "500", "14,000", "10,000", "1,000", "3,000"}));   // kept from the full list
    QTest::keyClick(w.vaSpread1, Qt::Key_Return);
    EXPECT_FALSE(w.summaryOnly());
    EXPECT_EQ(w.vaSpread1->rowCount(), 5);
    // Expanding lands on the summary of slip 120 (row 3), not on the line where the cursor stood
    // at first.
    EXPECT_EQ(w.vaSpread1->currentRow(), 3);

    struct Find {
        const char* answer;
        int row;
    } const finds[] = {{"12", 0}, {"20", 3}, {"0", 3}, {"abc", 3}, {"", 3}};
    // The cases build on each other. "12" moves from row 3 to the first match although 120
    // contains it too, "20" is found inside 120 and moves back, and the last two answers must
    // leave the cursor there.
    for (const Find& f : finds) {
        SCOPED_TRACE(f.answer);
        services.msg.inputAnswers = {QString::fromLatin1(f.answer)};
        QTest::keyClick(w.vaSpread1, Qt::Key_F5);
        EXPECT_EQ(w.vaSpread1->currentRow(), f.row);
    }
    ASSERT_FALSE(services.msg.inputs.empty());
    EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("찾을 전표번호를 입력하세요"));
    EXPECT_EQ(services.msg.inputs[0].title, QStringLiteral("전표찾기!!"));
}

TEST_P(PanSerchTest, ReprintRefusedOfflineFromTheOnlineFileElseRebuilt)
{
    QTemporaryDir dir;
    const QString lpt = dir.filePath(QStringLiteral("lpt1"));
    // Points the printer port at a file in the temporary folder, so the bytes sent to the printer
    // can be read back.
    EnvVar port("ZEVPOS_PORT_LPT1", lpt);
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    PosSettings.giSetPrint = 1;
    // What the rebuilt receipt reads beside the slip.
    createTables({"TrsCode", "PanList:PanList2107", "CstCode", "ComCode", "ZevRegistry"});
    insert(QStringLiteral("ComCode"), {{"ComName", u"젤다"}, {"ComPrtName", u"젤다마트"}});
    frmPanSerch w;
    // F4 has to take the slip number from a line row as well, not only from a summary.
    w.vaSpread1->setCurrentCell(2, 0);   // a line of slip 12

    PosOnLineMode = 2;
    QTest::keyClick(w.vaSpread1, Qt::Key_F4);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("온라인 상태에서만 출력이 가능합니다."));
    EXPECT_EQ(services.msg.boxes[0].style, platform::vbOKOnly);
    EXPECT_FALSE(QFile::exists(lpt));
    // Cleared so that the later checks see only boxes raised after this refusal.
    services.msg.boxes.clear();
    PosOnLineMode = 1;

    // The file of the receipt printed online, behind the reprint banner; the screen's records kept.
    const QString stored = ReceiptFilePath(QStringLiteral("20210715"), 1, 12);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(stored).path()));
    QFile f(stored);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ReceiptFileLine(QStringLiteral("저장된 영수증 12")) + ReceiptFileLine(QStringLiteral("합계 11,000")));
    f.close();
    // A marker in the global customer record: reprinting may use that record for itself but must
    // leave the screen's value in place.
    CurrentCstRec.CcdName = QStringLiteral("화면의 고객");
    QTest::keyClick(w.vaSpread1, Qt::Key_F4);
    CapturePrinterSink fromFile;
    ReprintReceiptFileTo(fromFile, stored, 1, CurrentReprintOptions());
    EXPECT_EQ(ReadAll(lpt), fromFile.bytes);
    // Comparing the two outputs would also pass if both lacked the text, so part of the stored
    // line is looked for as well; left(10) counts bytes, not characters.
    EXPECT_TRUE(ReadAll(lpt).contains(ReceiptFileLine(QStringLiteral("저장된 영수증 12")).left(10)));
    EXPECT_EQ(CurrentCstRec.CcdName, QStringLiteral("화면의 고객"));
    EXPECT_TRUE(services.msg.boxes.empty());

    // Sold offline: its file has the other digit and is not used; the receipt is rebuilt as kind 6.
    QFile::remove(stored);
    // The port file is removed before each print, so what is read next comes from that print
    // alone.
    QFile::remove(lpt);
    const QString offline = ReceiptFilePath(QStringLiteral("20210715"), 2, 12);
    QFile g(offline);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(ReceiptFileLine(QStringLiteral("오프라인 영수증")));
    g.close();
    QTest::keyClick(w.vaSpread1, Qt::Key_F4);
    const QByteArray rebuiltByWindow = ReadAll(lpt);
    QFile::remove(lpt);
    CapturePrinterSink rebuilt;
    const ReceiptOutcome outcome = PrintReceiptTo(rebuilt, QStringLiteral("20210715"), 12, 6, 1);
    EXPECT_EQ(rebuiltByWindow, rebuilt.bytes);
    EXPECT_FALSE(rebuiltByWindow.contains(ReceiptFileLine(QStringLiteral("오프라인 영수증")).left(8)));
    EXPECT_EQ(outcome, ReceiptOutcome::Printed);
    EXPECT_TRUE(FromCp949(rebuiltByWindow).contains(QStringLiteral("[재 발 행 영 수 증]")));
    // Names each unexpected box in the failure message, where a bare check for emptiness would
    // hide its text.
    for (const auto& b : services.msg.boxes)
        ADD_FAILURE() << b.title.toStdString() << ": " << b.text.toStdString();
    EXPECT_EQ(CurrentCstRec.CcdName, QStringLiteral("화면의 고객"));
}

TEST_P(PanSerchTest, CursorStartsOnTheFirstSlipSoF4AtOnceReprintsIt)
{
    QTemporaryDir dir;
    const QString lpt = dir.filePath(QStringLiteral("lpt1"));
    EnvVar port("ZEVPOS_PORT_LPT1", lpt);
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    PosSettings.giSetPrint = 1;
    createTables({"TrsCode", "PanList:PanList2107", "CstCode", "ComCode", "ZevRegistry"});
    insert(QStringLiteral("ComCode"), {{"ComName", u"젤다"}, {"ComPrtName", u"젤다마트"}});
    frmPanSerch w;
    EXPECT_EQ(w.vaSpread1->currentRow(), 0);
    // The cashier's F4 as the window opens, wherever its focus is.
    QTest::keyClick(w.dtpDate, Qt::Key_F4);
    CapturePrinterSink rebuilt;
    PrintReceiptTo(rebuilt, QStringLiteral("20210715"), 12, 6, 1);
    EXPECT_EQ(ReadAll(lpt), rebuilt.bytes);
    EXPECT_FALSE(rebuilt.bytes.isEmpty());
    // A refreshed list (credit only) starts on its first row too.
    w.PanSelt1Opt->click();
    EXPECT_EQ(w.vaSpread1->currentRow(), 0);
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(PanSerchTest, FailingSearchIsToldInKoreanWithTheDetailLogged)
{
    FailureLog log;
    SetStatementHook([](const QString& sql) {
        if (sql.contains(QStringLiteral("PanChit"), Qt::CaseInsensitive))
            throw PosError(-1, QStringLiteral("ERROR:  column \"pctchtno\" does not exist LINE 1: SELECT A.PctChtNo"));
    });
    frmPanSerch w;
    // The hook is global and is removed before the first ASSERT, which would otherwise leave the
    // test with it still set.
    SetStatementHook({});
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_TRUE(services.msg.boxes.back().text.startsWith(QStringLiteral("판매 내역을 읽지 못했습니다.")));
    ExpectFailureBox(services.msg.boxes.back(), log.text(), QStringLiteral("column \"pctchtno\" does not exist"));
}

TEST_P(PanSerchTest, OpensFromTheRegistryAndClosesOnEsc)
{
    RegisterInquiryWindows();
    EXPECT_FALSE(PlaceholderWindows().contains(QStringLiteral("frmPanSerch")));
    int rows = -1;
    // Runs while the modal call below is waiting; Esc is what lets that call return. The count
    // starts at -1, so a callback that never ran cannot pass for an empty list.
    OnModal<frmPanSerch> esc([&](frmPanSerch& w) {
        rows = w.vaSpread1->rowCount();
        QTest::keyClick(w.vaSpread1, Qt::Key_Escape);
    });
    EXPECT_TRUE(ShowModalWindow(QStringLiteral("frmPanSerch"), nullptr));
    EXPECT_TRUE(esc.ran());
    EXPECT_EQ(rows, 5);
    // Registrations outlive the test, so empty entries replace them.
    RegisterModalWindow(QStringLiteral("frmPanSerch"), {});
    RegisterModalWindow(QStringLiteral("frmHabGum"), {});
}

} // namespace

ZEVPOS_DB_TEST(PanSerchTest);
