// Written sales taken up again: the slip identification forms, the recall by slip number (also of a
// screen-print list) and by card approval number with its pick list, the modify job through the
// panels, and the reload of a credit sale picked for repayment.
#include "sale_db_fixture.h"

#include "core/session.h"
#include "db/schema.h"
#include "inquiry/frm_oisang.h"
#include "lookup/frm_pan_card_seek.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/charge_sale.h"
#include "sale/command_codes.h"
#include "sale/frm_main.h"
#include "sale/goods_replay.h"
#include "sale/line_keys.h"
#include "sale/recall_panels.h"
#include "sale/sale_clear.h"
#include "sale/sale_grid.h"
#include "sale/written_recalls.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/screen_slip.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "support/failure_box.h"
#include "support/table_rows.h"
#include "support/typed_ahead.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

// The decoder is checked without a window or a database. Each row gives an identification as typed
// and the form, date and slip number that must come out of it.
TEST(SlipIdentification, FormsAndTheirLimits)
{
    // A bare number carries no date, so the decoder takes this work date for it: "7" becomes slip
    // 7 of 20210715.
    const WorkDateRec work{2021, 7, 15};
    // The length selects the form. "21070600001599" has 14 digits and splits into 210706, 000015
    // and a rest of 99, giving slip 15 of 20210706. One digit more, or two fewer, gives None. A
    // slip number must lie in 1 to 999999, both as a bare number and after the dash.
    const struct {
        const char16_t* id;
        SlipIdForm form;
        const char* date;
        // For the 13-digit screen-print form this holds the six digits after the date read as one
        // number, 103000 for "2107151030003", and not the number of a written slip.
        int32_t chtNo;
    } cases[] = {
        {u"7", SlipIdForm::WorkDateSlip, "20210715", 7},
        {u"999999", SlipIdForm::WorkDateSlip, "20210715", 999999},
        {u"0", SlipIdForm::None, "", 0},
        {u"1234567", SlipIdForm::None, "", 0},
        {u"210706-15", SlipIdForm::DateAndSlip, "20210706", 15},
        {u"210706-0", SlipIdForm::None, "", 0},
        {u"210706-1000000", SlipIdForm::None, "", 0},
        {u"21070600001599", SlipIdForm::Receipt, "20210706", 15},
        {u"2107151030003", SlipIdForm::ScreenPrint, "20210715", 103000},
        {u"210706000015", SlipIdForm::None, "", 0},
        {u"210706000015999", SlipIdForm::None, "", 0},
        // The date names a table: anything but digits recalls nothing.
        {u"21'706-15", SlipIdForm::None, "", 0},
        {u"가나다-15", SlipIdForm::None, "", 0},
        {u"2107';--0001599", SlipIdForm::None, "", 0},
    };
    for (const auto& c : cases) {
        const QString id = QString::fromUtf16(c.id);
        SCOPED_TRACE(id.toStdString());
        const SlipIdentification s = DecodeSlipIdentification(id, work);
        EXPECT_EQ(s.form, c.form);
        // For None only the form counts. The empty date and the zero in those rows are never
        // compared, so the decoder is free in what it leaves there.
        if (c.form == SlipIdForm::None)
            continue;
        EXPECT_EQ(s.date, QLatin1String(c.date));
        EXPECT_EQ(s.chtNo, c.chtNo);
    }
}

// The first row traced: "2122" gives the prefixes 21 and 22, and 22 has size 1. The barcode
// 2212345 keeps its 22, loses the one digit after it and is filled with zeros to 13 digits: 22,
// 2345, 0000000.
TEST(GoodsReplay, ScalePrefixRewrite)
{
    const struct {
        // The prefixes stand one after another in this text, two characters each, and pair up by
        // position with the sizes handed to ScalePrefixesFrom.
        const char* julBarcode;
        int size2;
        const char* barcode;
        // Matters when the barcode is empty: the code is then the goods number filled with zeros
        // to ten digits, so 202 becomes 0000000202.
        int goodsNo;
        const char* code;
    } cases[] = {
        {"2122", 1, "2212345", 0, "2223450000000"},
        {"2122", 0, "2212345", 0, "2212345"},
        {"2122", 1, "2112345", 0, "2112345"},   // prefix 1 decides, and its size is 0
        {"0022", 1, "0012345", 0, "0012345"},   // "00" is never rewritten
        {"2122", 1, "", 202, "0000000202"},
        {"2122", 1, "8801234567893", 0, "8801234567893"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.barcode);
        // The row is zeroed first, so that a result can come only from the barcode and the number
        // set below.
        GdsCodeRow g{};
        g.GcdBarcode = QLatin1String(c.barcode);
        g.GcdNo = Currency::fromInt(c.goodsNo);
        // The size of the case goes to the second prefix and the other five stay 0. That is why a
        // barcode starting with 21 comes back unchanged although the size for 22 is 1.
        const ScalePrefixes p = ScalePrefixesFrom(QLatin1String(c.julBarcode), {0, c.size2, 0, 0, 0, 0});
        EXPECT_EQ(ReplayCode(g, p), QLatin1String(c.code));
    }
}

// Fixture for the recalls. SetUp puts two goods, a customer and an account into the database,
// slip() writes sales straight into the month tables, and the remaining helpers work the panels
// and read back the grid and the audit log. The tests run with and without a link, which offline()
// tells apart.
class WrittenRecallsTest : public SaleDbTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below already write through the connection it
        // sets up.
        SaleDbTest::SetUp();
        // These four tables are created in the online run alone, whereas the goods, customer and
        // account rows that follow are inserted in both.
        if (!offline())
            for (const char* t : {"CmsCode", "BssCode", "BsnCode", "TrsPris"})
                CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        // Goods 201 has a barcode and goods 202 has none, so a recalled slip holding both covers
        // the two kinds of code ReplayCode can give. The prices here are today's; several slips
        // below were sold at others.
        goods(201, 201, QStringLiteral("8801234567893"), 1500);
        goods(202, 202, QString(), 700);
        // Keys and numbers differ on purpose, customer 5 being number 1005 and account 2 being
        // number 88001. A check that expects one of them fails if the code shows the other.
        testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 5}, {QStringLiteral("CcdNo"), 1005},
                             {QStringLiteral("CcdName"), QStringLiteral("이서연")},
                             {QStringLiteral("CcdBarcode"), QStringLiteral("2900000010017")}});
        testrows::InsertRow(MainConn, QStringLiteral("TrsCode"),
                            {{QStringLiteral("TcdKey"), 2}, {QStringLiteral("TcdNo"), 88001},
                             {QStringLiteral("TcdName"), QStringLiteral("한빛식당")}});
    }
    void goods(int key, int no, const QString& barcode, int price)
    {
        testrows::InsertRow(MainConn, QStringLiteral("GdsCode"),
                            {{QStringLiteral("GcdKey"), key}, {QStringLiteral("GcdNo"), no},
                             {QStringLiteral("GcdBarcode"), barcode}, {QStringLiteral("GcdName"), QStringLiteral("상품%1").arg(key)},
                             {QStringLiteral("GcdMech"), price}});
    }
    // One sold line as it will stand in the goods table. The amount is written as given and not
    // worked out from quantity and price, so a caller must keep the two in step.
    struct Line {
        int key, qty, price, amount;
    };
    // Where slip() writes: main's slips, or the terminal's copies (PanChitT, PanGodsT).
    Connection* slipConn = &MainConn;
    // slip() appends the year and month to these names and also passes the bare name on. A test
    // that wants the terminal's copies must change both names together with slipConn, before its
    // first slip().
    QString slipChit = QStringLiteral("PanChit");
    QString slipGods = QStringLiteral("PanGods");
    // A written slip of the month table of its date; the header's other figures as given.
    void slip(const QString& date, int chtNo, int hab, std::vector<Line> lines, int card = 0,
              const QString& approval = QString(), int trsKey = 1, int gaSel = 0, int cstKey = 0)
    {
        // Picks the month table from the slip's own date: 20210706 gives 2107, hence PanChit2107
        // and PanGods2107.
        const QString yymm = date.mid(2, 4);
        // Some columns are fixed and later tests count on them: the approval date is 210715
        // whatever the slip's date, and "03" comes back as 3 instalments. The time is 1030
        // followed by the slip number modulo 60, so slip 57 is written at 10:30:57.
        testrows::InsertRow(*slipConn, slipChit + yymm, slipChit,
                            {{QStringLiteral("PctYear"), date.left(4).toInt()}, {QStringLiteral("PctMon"), date.mid(4, 2).toInt()},
                             {QStringLiteral("PctDay"), date.mid(6, 2).toInt()}, {QStringLiteral("PctDate"), date},
                             {QStringLiteral("PctChtNo"), chtNo}, {QStringLiteral("PctPosNo"), 3},
                             {QStringLiteral("PctHab"), hab}, {QStringLiteral("PctCard"), card},
                             {QStringLiteral("PctCmitNo"), approval}, {QStringLiteral("PctCmitDate"), QStringLiteral("210715")},
                             {QStringLiteral("PctCdGubun"), QStringLiteral("03")}, {QStringLiteral("PctTrsKey"), trsKey},
                             {QStringLiteral("PctGaSel"), gaSel}, {QStringLiteral("PctCstKey"), cstKey},
                             {QStringLiteral("PctWrtTime"), QStringLiteral("1030%1").arg(chtNo % 60, 2, 10, QLatin1Char('0'))}});
        // Raised before use, so the lines of each slip are numbered from 1 in the order given.
        int seq = 0;
        for (const Line& l : lines)
            testrows::InsertRow(*slipConn, slipGods + yymm, slipGods,
                                {{QStringLiteral("PcgDate"), date}, {QStringLiteral("PcgChtNo"), chtNo},
                                 {QStringLiteral("PcgSeqNo"), ++seq}, {QStringLiteral("PcgGdsKey"), l.key},
                                 {QStringLiteral("PcgSu"), l.qty}, {QStringLiteral("PcgDanga"), l.price},
                                 {QStringLiteral("PcgGum"), l.amount}});
    }
    QString cell(int row, int col) { return GridGet(*screen().vaSpread1, row, col); }
    // Goods key, quantity, unit price, amount of a row.
    QString line(int row)
    {
        // A row without goods would still give the separators. Tests that expect nothing recalled
        // therefore look at the goods key first and compare this text only when there is one.
        return QStringList{cell(row, ColGoodsKey), cell(row, ColQty), cell(row, ColPrice), cell(row, ColAmount)}.join(u',');
    }
    // Texts of the audit rows of one kind, oldest first. It reads the table of July 2021, the
    // month of the tests' work date; a recalled slip's own date plays no part.
    QStringList audit(int kind)
    {
        QStringList out;
        for (Recordset rs = MainConn.query(QStringLiteral("SELECT PlgText1 FROM PosLogs2107 WHERE PlgSel=? ORDER BY PlgTime, PlgSeq"),
                                           {kind});
             !rs.eof(); rs.moveNext())
            out << rs.getText(0);
        return out;
    }
    // Takes the Windows key code the application works with and sends the matching Qt key. The
    // click is delivered directly, so the key's handler has run by the time this returns.
    void key(QWidget* target, int windowsKey) { QTest::keyClick(target, platform::QtKeyFor(windowsKey)); }
    // The slip-number panel as the cashier uses it: 8888, the identification, Enter.
    void recallBySlipPanel(const QString& id)
    {
        frmMain& w = screen();
        // The panel is opened by its function instead of by typing the code into the grid. setText
        // then replaces whatever an earlier recall left in the box.
        OpenSlipRecallPanel(w);
        w.txtChtNo->setText(id);
        key(w.txtChtNo, platform::vbKeyReturn);
    }
    // State every recall must leave behind, found or not: the return entry as expected, the inputs
    // enabled again, and the cursor in the code column of the next row to fill. After a slip of
    // two lines activeRow is 3, after a recall of nothing it is 1.
    void expectScreenUsable(int16_t returnMode, int activeRow)
    {
        frmMain& w = screen();
        EXPECT_EQ(ReturnMode, returnMode);
        EXPECT_TRUE(w.txtTrsNo->isEnabled());
        EXPECT_TRUE(w.vaSpread1->isEnabled());
        EXPECT_EQ(w.vaSpread1->activeRow(), activeRow);
        EXPECT_EQ(w.vaSpread1->activeCol(), ColCode);
    }
};

TEST_P(WrittenRecallsTest, SlipRecallEntersTheSoldLinesWithTheSlipsFiguresAndAccount)
{
    frmMain& w = screen();
    // Sold at 1,400 while the goods cost 1,500 now; an account slip at level 7 with a customer.
    slip(QStringLiteral("20210706"), 15, 4900, {{201, 2, 1400, 2800}, {202, 3, 700, 2100}}, 1000, QString(), 2, 7, 5);
    // The 6 July slip is recalled on a work date of 15 July, so the date in the identification has
    // to reach the month table lookup.
    recallBySlipPanel(QStringLiteral("210706-15"));

    EXPECT_EQ(line(1), QStringLiteral("201,2,1400,2800"));
    EXPECT_EQ(line(2), QStringLiteral("202,3,700,2100"));
    EXPECT_TRUE(cell(3, ColGoodsKey).isEmpty());
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency::fromInt(5));
    // The slip stores account key 2, while the box shows the account's number. The level comes
    // from the slip as well.
    EXPECT_EQ(w.txtTrsNo->text(), QStringLiteral("88001"));
    EXPECT_EQ(w.Combo1->currentIndex(), 7);
    EXPECT_EQ(HalinFlag, 0);
    // The audit text is the slip number and its total, 4900 = 2800 + 2100.
    EXPECT_EQ(audit(kLogRecallBySlipNo), QStringList{QStringLiteral("15,4900")});
    // Typed input: every line has its own audit row.
    EXPECT_EQ(audit(kLogLineEntered).size(), 2);
    EXPECT_EQ(w.CwtChtDateLbl->text(), QStringLiteral("2021.07.06"));
    EXPECT_EQ(w.CwtChtNoLbl->text(), QStringLiteral("15"));
    EXPECT_EQ(w.CwtChtHabLbl->text(), QStringLiteral("4,900"));
    // The money label is worked out: the total of 4,900 less the 1,000 paid by card.
    EXPECT_EQ(w.CwtChtMoneyLbl->text(), QStringLiteral("3,900"));
    EXPECT_EQ(w.CwtChtCardLbl->text(), QStringLiteral("1,000"));
    // A recall by slip number leaves the slip records empty. The recall by approval number differs
    // here, since it keeps the header for the card cancellation.
    EXPECT_EQ(PanChitRec.PctChtNo, 0);
    EXPECT_TRUE(PanGodsRec.PcgGdsKey[1].isZero());
    EXPECT_FALSE(w.fraChtNo->isVisible());
    expectScreenUsable(0, 3);

    // With the return entry on, the same slip comes back negated and the entry stays on.
    ClearSale(w);
    ReturnMode = 1;
    recallBySlipPanel(QStringLiteral("210706-15"));
    // Quantity and amount change their sign and the unit price does not: -2 at 1400 makes -2800.
    EXPECT_EQ(line(1), QStringLiteral("201,-2,1400,-2800"));
    EXPECT_EQ(line(2), QStringLiteral("202,-3,700,-2100"));
    expectScreenUsable(1, 3);
    // ReturnMode is global, so it is put back for whatever test runs next.
    ReturnMode = 0;
}

// One slip lies on an earlier date and one on the work date. Each case types one identification
// and checks the first grid line, the message and the state of the screen.
TEST_P(WrittenRecallsTest, EachIdentificationFormRecallsItsSlipOrNothing)
{
    frmMain& w = screen();
    slip(QStringLiteral("20210706"), 15, 1500, {{201, 1, 1500, 1500}});
    slip(QStringLiteral("20210715"), 7, 700, {{202, 1, 700, 700}});
    // Nothing recalled is said, with where the number to type is printed.
    const QString unreadable = QStringLiteral("전표번호를 읽을 수 없습니다. 영수증 맨 아래의 식별번호(14자리)를 입력하십시오.");
    // In the box column "-" stands for the unreadable text above. The other texts name the date
    // and number looked for; a month without a table is told in the same words as a number without
    // a slip.
    const struct {
        const char* id;
        const char* line1;   // "" for nothing recalled
        const char16_t* box; // what the cashier is told, nullptr for nothing
    } cases[] = {
        {"7", "202,1,700,700", nullptr},
        {"210706-15", "201,1,1500,1500", nullptr},
        {"21070600001599", "201,1,1500,1500", nullptr},
        {"0", "", u"-"},
        {"1234567", "", u"-"},
        {"210706-0", "", u"-"},
        {"210706000015", "", u"-"},
        {"210806-15", "", u"2021.08.06에 15번 전표가 없습니다. 영수증 맨 아래의 식별번호(14자리)를 입력하십시오."},   // no month table
        {"210706-16", "", u"2021.07.06에 16번 전표가 없습니다. 영수증 맨 아래의 식별번호(14자리)를 입력하십시오."},   // no such slip
        {"3", "", u"2021.07.15에 3번 전표가 없습니다. 영수증 맨 아래의 식별번호(14자리)를 입력하십시오."},   // e.g. a tender number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Grid and message list are emptied for each case. Otherwise the line recalled by the case
        // before would still stand in row 1 and a case that recalls nothing could not be told from
        // it.
        ClearSale(w);
        services.msg.boxes.clear();
        recallBySlipPanel(QLatin1String(c.id));
        EXPECT_EQ(cell(1, ColGoodsKey).isEmpty() ? QString() : line(1), QLatin1String(c.line1));
        if (!c.box) {
            EXPECT_TRUE(services.msg.boxes.empty());
        } else {
            ASSERT_EQ(services.msg.boxes.size(), 1u);
            const QString want = QStringView(c.box) == u"-" ? unreadable : QString::fromUtf16(c.box);
            EXPECT_EQ(services.msg.boxes[0].text, want);
            EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("전표조회"));
        }
        // A recalled slip has one line here, which moves the cursor to row 2; with nothing
        // recalled it stays in row 1.
        expectScreenUsable(0, *c.line1 ? 2 : 1);
    }
}

// Offline, a sale written while the link was up is on the terminal only as its copy: the receipt's
// 14 digits and the card's approval number find it there (a card return retried offline), and a
// number typed in full is never asked for again.
TEST_P(WrittenRecallsTest, OfflineTheTerminalsCopiesOfOnlineSalesAreRecalled)
{
    frmMain& w = screen();
    // Offline, the slip goes into the copies on the terminal's own connection. All the steps after
    // it are the same for both runs, so they must give the same results from either place.
    if (offline()) {
        slipConn = &PosConn;
        slipChit = QStringLiteral("PanChitT");
        slipGods = QStringLiteral("PanGodsT");
    }
    // The slip number uses all six digits, so the receipt form 21071510353099 splits into 210715,
    // 103530 and 99 with no zeros to fill in.
    slip(QStringLiteral("20210715"), 103530, 3700, {{201, 2, 1500, 3000}, {202, 1, 700, 700}}, 3700,
         QStringLiteral("77770000"));
    ClearSale(w);
    services.msg.boxes.clear();
    recallBySlipPanel(QStringLiteral("21071510353099"));
    // The text streamed here is evaluated only when the check fails, so an empty list is not
    // indexed.
    EXPECT_TRUE(services.msg.boxes.empty()) << services.msg.boxes[0].text.toStdString();
    EXPECT_EQ(line(1), QStringLiteral("201,2,1500,3000"));
    EXPECT_EQ(line(2), QStringLiteral("202,1,700,700"));
    expectScreenUsable(0, 3);

    ClearSale(w);
    // The return entry is off, and the lines still come back negated below: a recall by approval
    // number does that by itself.
    ReturnMode = 0;
    OpenApprovalPanel(w);
    w.txtCommitNo->setText(QStringLiteral("77770000"));
    key(w.txtCommitNo, platform::vbKeyReturn);
    EXPECT_EQ(line(1), QStringLiteral("201,-2,1500,-3000"));
    // The header of the found copy stays in the record, so the card cancellation knows which sale
    // it reverses.
    EXPECT_EQ(PanChitRec.PctChtNo, 103530);
    EXPECT_EQ(CardApprovalResult.ApprovalNo, QStringLiteral("77770000"));

    // A receipt number that finds nothing is told without asking for the number just typed.
    ClearSale(w);
    services.msg.boxes.clear();
    recallBySlipPanel(QStringLiteral("21071510354099"));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    const QString told = services.msg.boxes[0].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("2021.07.15에 103540번 전표가 없습니다."))) << told.toStdString();
    // The hint to type the 14 digits is left out because they were just typed. Shorter forms that
    // find nothing do get it.
    EXPECT_FALSE(told.contains(QStringLiteral("14자리"))) << told.toStdString();
}

// A screen print is a saved list of goods and not a sale, so the modify panel may fill the grid
// from it but must not offer to rewrite or cancel it.
TEST_P(WrittenRecallsTest, ScreenPrintNumberRecallsTheListAndOffersNoModifyJob)
{
    frmMain& w = screen();
    ScreenSlipHead head;
    head.posNo = 3;
    head.hab = Currency::fromInt(3700);
    // The list is stored under its date and time, and the number typed below is built from them:
    // 210715, 103000 and a last digit 3, the same as posNo. The total in the head is 3000 + 700.
    SaveScreenSlip(QStringLiteral("20210715"), QStringLiteral("103000"), head,
                   {{1, Currency::fromInt(201), Currency::fromInt(2), Currency::fromInt(1500), Currency::fromInt(3000), {}, 0},
                    {2, Currency::fromInt(202), Currency::fromInt(1), Currency::fromInt(700), Currency::fromInt(700), {}, 0}});
    OpenModifyPanel(w);
    w.txtChtNoX->setText(QStringLiteral("2107151030003"));
    key(w.txtChtNoX, platform::vbKeyReturn);
    EXPECT_EQ(line(1), QStringLiteral("201,2,1500,3000"));
    EXPECT_EQ(line(2), QStringLiteral("202,1,700,700"));
    // A list is no written sale: no slip labels, so nothing to rewrite or cancel.
    EXPECT_TRUE(w.CwtChtNoLbl->text().isEmpty());
    EXPECT_FALSE(w.cmdSave->isEnabled());
    // The handler is called directly although the button is disabled, to show that it refuses by
    // itself: the work mode stays 0 and the lines stay in the grid.
    cmdSave_Click(w);
    EXPECT_EQ(SaleWorkMode, 0);
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 1);
    cmdExt_Click(w);
}

// Goods 999 is on the slip but has no row in the goods table. Its grid row stays blank, so the
// line after it keeps its own place in row 3 and no other goods slip into the gap.
TEST_P(WrittenRecallsTest, LinesOfDeletedGoodsAreSkippedAndReportedOnce)
{
    slip(QStringLiteral("20210706"), 15, 3500, {{201, 1, 1500, 1500}, {999, 1, 800, 800}, {202, 2, 600, 1200}});
    recallBySlipPanel(QStringLiteral("210706-15"));
    EXPECT_EQ(line(1), QStringLiteral("201,1,1500,1500"));
    EXPECT_TRUE(cell(2, ColCode).isEmpty());
    EXPECT_TRUE(cell(2, ColGoodsKey).isEmpty());
    EXPECT_EQ(line(3), QStringLiteral("202,2,600,1200"));
    // One box for the whole recall, naming the count of lines left out, here 1.
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, kLinesNotRestoredTitle);
    EXPECT_TRUE(services.msg.boxes[0].text.contains(QStringLiteral("1개")));
    // The blank row counts, so three slip lines leave the cursor in row 4.
    expectScreenUsable(0, 4);
}

// A recall is all or nothing. It is broken once at the slip's lines and once at the goods lookup;
// either way one failure box appears, and no line, label or header of the slip may remain.
TEST_P(WrittenRecallsTest, FailingStatementIsShownAndLeavesNothingOfTheSlip)
{
    FailureLog log;
    frmMain& w = screen();
    // Two lines of the same goods, so the goods lookup has more than one line to serve and the
    // recall can break off partway.
    slip(QStringLiteral("20210706"), 15, 3000, {{201, 1, 1500, 1500}, {201, 1, 1500, 1500}});
    for (const char* needle : {"PanGods2107", "GcdKey=?"}) {
        SCOPED_TRACE(needle);
        services.msg.boxes.clear();
        ClearSale(w);
        // Set to 1 so that the check at the end also shows that a failed recall leaves the return
        // entry on.
        ReturnMode = 1;
        {
            // The failure is in force inside this block only. The checks after it run against
            // working statements.
            FailStatement fail(QLatin1String(needle), needle[0] == 'G' ? 2 : 1, 3146, QStringLiteral("lost"));
            recallBySlipPanel(QStringLiteral("210706-15"));
        }
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        ExpectFailureBox(services.msg.boxes[0], log.text(), QStringLiteral("[3146]lost"));
        EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
        EXPECT_TRUE(w.CwtChtNoLbl->text().isEmpty());
        EXPECT_EQ(PanChitRec.PctChtNo, 0);
        expectScreenUsable(1, 1);
    }
    ReturnMode = 0;
}

// The pick list's answer, pressed once it is up; rows gets its row count.
void AnswerPickList(int windowsKey, int* rows)
{
    // Queued before the list exists, because the key that opens it blocks until it closes. The
    // timer fires inside the list's own event loop. Both arguments are copied, as this function
    // has long returned by then; what rows points to must outlive the list.
    QTimer::singleShot(0, [=] {
        // When no list is up, rows keeps the caller's starting value of -1 and the test fails on
        // the row count instead of hanging.
        auto* list = qobject_cast<frmPanCardSeek*>(QApplication::activeModalWidget());
        if (!list)
            return;
        *rows = list->vaSpread1()->rowCount();
        QTest::keyClick(list->vaSpread1(), platform::QtKeyFor(windowsKey));
    });
}

TEST_P(WrittenRecallsTest, ApprovalRecallNegatesAndKeepsTheApprovalForTheCardCancellation)
{
    frmMain& w = screen();
    const QString today = QStringLiteral("20210715");
    // Slips 21 and 22 share an approval number on the work date, which calls for the pick list.
    // Slips 23 and 9 share another, but 9 is from the day before and must not count, so 23 is
    // taken without asking.
    slip(today, 21, 1500, {{201, 1, 1500, 1500}}, 1500, QStringLiteral("12345678"));
    slip(today, 22, 2100, {{202, 3, 700, 2100}}, 2100, QStringLiteral("12345678"));
    slip(today, 23, 700, {{202, 1, 700, 700}}, 700, QStringLiteral("55550000"));
    slip(QStringLiteral("20210714"), 9, 700, {{202, 1, 700, 700}}, 700, QStringLiteral("55550000"));

    // One sale of the work date with that number: negated at once, whatever the return entry.
    ReturnMode = 0;
    OpenApprovalPanel(w);
    w.txtCommitNo->setText(QStringLiteral("55550000"));
    key(w.txtCommitNo, platform::vbKeyReturn);
    EXPECT_EQ(line(1), QStringLiteral("202,-1,700,-700"));
    EXPECT_EQ(PanChitRec.PctChtNo, 23);
    EXPECT_EQ(CardApprovalResult.ApprovalNo, QStringLiteral("55550000"));
    EXPECT_EQ(CardApprovalResult.ApprovalDate, QStringLiteral("210715"));
    // Read from the "03" that slip() writes into PctCdGubun.
    EXPECT_EQ(CardApprovalResult.Instalments, 3);
    EXPECT_EQ(platform::BackColor(w.lblCard), kReturnMarkColor);
    // The audit text holds slip number, amount, approval date and approval number.
    EXPECT_EQ(audit(kLogRecallByApproval), QStringList{QStringLiteral("23,700,210715,55550000")});
    // The slip labels stay empty, unlike after a recall by slip number, and the return entry stays
    // off even though the line in the grid is negative.
    EXPECT_TRUE(w.CwtChtNoLbl->text().isEmpty());
    expectScreenUsable(0, 2);

    // Two sales: the pick list, Esc recalls nothing.
    const struct {
        int key;
        const char* line1;
        int32_t chtNo;
    } picks[] = {{platform::vbKeyEscape, "", 0}, {platform::vbKeyReturn, "202,-3,700,-2100", 22}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.chtNo);
        ClearSale(w);
        // The header of slip 23 is still in the record from the recall above. Without this the Esc
        // case could not show that nothing was taken.
        ClearPanChitRec();
        int rows = -1;
        // Must come before the Enter that opens the list, since that key does not return until the
        // list is answered. Enter takes the current row, which is the last one, slip 22.
        AnswerPickList(p.key, &rows);
        OpenApprovalPanel(w);
        w.txtCommitNo->setText(QStringLiteral("12345678"));
        key(w.txtCommitNo, platform::vbKeyReturn);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(cell(1, ColGoodsKey).isEmpty() ? QString() : line(1), QLatin1String(p.line1));
        EXPECT_EQ(PanChitRec.PctChtNo, p.chtNo);
        expectScreenUsable(0, p.chtNo ? 2 : 1);
    }

    // A quote in the number is bound like any text: nothing, quietly.
    ClearSale(w);
    services.msg.boxes.clear();
    OpenApprovalPanel(w);
    w.txtCommitNo->setText(QStringLiteral("1234'5678"));
    key(w.txtCommitNo, platform::vbKeyReturn);
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(WrittenRecallsTest, CardSeekListShowsTheCallersRowsWithTheLastCurrent)
{
    // The list shows headers only, so these slips need no lines.
    slip(QStringLiteral("20210715"), 21, 1500, {}, 1500, QStringLiteral("12345678"));
    slip(QStringLiteral("20210715"), 57, 12000, {}, 12000, QStringLiteral("12345678"));
    CardSeekParams.SeekSql = QStringLiteral("SELECT * FROM PanChit2107 WHERE PctCmitNo=? ORDER BY PctDate, PctChtNo");
    CardSeekParams.SeekArgs = {QStringLiteral("12345678")};
    // The window runs the caller's statement in its constructor and clears this number first. 99
    // is there to show that an earlier pick cannot pass for a new one.
    CardSeekParams.SeekChtNo = 99;
    frmPanCardSeek list;
    QTableWidget* grid = list.vaSpread1();
    EXPECT_EQ(CardSeekParams.SeekChtNo, 0);
    ASSERT_EQ(grid->rowCount(), 2);
    QStringList row2;
    for (int c = 0; c < 4; ++c)
        row2 << grid->item(1, c)->text();
    EXPECT_EQ(row2, (QStringList{"2021.07.15", "000057", "12,000", "10:30:57"}));
    // Rows count from 0, so 1 is the second and last of the two slips.
    EXPECT_EQ(grid->currentRow(), 1);
}

// The modify job through the panels: Del, the slip, F2 or F1, OK; the original is reversed once.
struct TenderCount {
    // One entry for each opening of the tender window: the work mode and the slip total at that
    // moment. This is how the tests see which sale was being paid and in which order.
    std::vector<std::pair<int16_t, Currency>> openings;
    void install()
    {
        // The handler stands in for the window and reports the sale as paid. It holds a pointer to
        // this object, so a test has to register an empty handler before the object goes.
        RegisterModalWindow(QStringLiteral("frmCash"), [this](QWidget*) {
            openings.push_back({SaleWorkMode, PanChitRec.PctHab});
            SalePaidFlag = 1;
        });
    }
};

TEST_P(WrittenRecallsTest, ModifyJobThroughThePanelsReversesTheOriginalOnce)
{
    frmMain& w = screen();
    slip(QStringLiteral("20210706"), 15, 3000, {{201, 2, 1500, 3000}});
    // Cancel first, then rewrite, on the same slip. Each round has its own count of tender
    // openings and starts from a cleared sale.
    for (bool rewrite : {false, true}) {
        SCOPED_TRACE(rewrite ? "rewrite" : "cancel");
        TenderCount tender;
        tender.install();
        ClearSale(w);
        SetGridCell(*w.vaSpread1, 1, ColCode, 0);
        // Del in the empty code cell of row 1 is what opens the modify panel.
        key(w.vaSpread1, platform::vbKeyDelete);
        ASSERT_TRUE(w.fraChtNoX->isVisible());
        QTest::keyClicks(w.txtChtNoX, QStringLiteral("210706-15"));
        key(w.txtChtNoX, platform::vbKeyReturn);
        ASSERT_TRUE(w.cmdSave->isEnabled());
        // The recall moves the keyboard to OK, so a cashier can confirm at once. The streamed part
        // names the widget that has it when this fails.
        EXPECT_EQ(w.focusWidget(), w.cmdSave) << (w.focusWidget() ? w.focusWidget()->objectName().toStdString() : "none");
        EXPECT_EQ(GridGet(*w.vaSpread2, 1, 5), QStringLiteral("3000"));
        // F1 chooses the rewrite and F2 the cancellation; nothing happens to the sale until OK is
        // pressed.
        key(w.txtChtNoX, rewrite ? platform::vbKeyF1 : platform::vbKeyF2);
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        if (rewrite) {
            EXPECT_EQ(SaleWorkMode, 1);
            EXPECT_EQ(line(1), QStringLiteral("201,2,1500,3000"));
            // In a rewrite OK only brings the lines back for editing. Charging opens the tender
            // twice: first for the new sale in mode 1, then for the reversal of the original in
            // mode 2 with -3000.
            ChargeSale(w);
            ASSERT_EQ(tender.openings.size(), 2u);
            EXPECT_EQ(tender.openings[0].first, 1);
            EXPECT_EQ(tender.openings[1], (std::pair<int16_t, Currency>{2, Currency::fromInt(-3000)}));
        } else {
            // A cancellation has no new sale, so OK itself goes to the reversal and no charge is
            // needed.
            ASSERT_EQ(tender.openings.size(), 1u);
            EXPECT_EQ(tender.openings[0], (std::pair<int16_t, Currency>{2, Currency::fromInt(-3000)}));
        }
        EXPECT_EQ(SaleWorkMode, 0);
        EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
        RegisterModalWindow(QStringLiteral("frmCash"), {});
    }
}

// A cashier types on while the slip is recalled: the Space after the Enter waits for the recall and
// presses OK, which the recall focused, and the reversal starts. Taken mid-recall it reached the
// price-level box (the one control the recall leaves enabled) and opened its list instead.
TEST_P(WrittenRecallsTest, KeysTypedDuringTheModifyRecallReachWhatItFocused)
{
    frmMain& w = screen();
    // The screen's first activation is long done when a cashier recalls a slip: its last step
    // gives the grid the keyboard, and must not take it from the recall's OK.
    QCoreApplication::processEvents();
    slip(QStringLiteral("20210706"), 15, 3000, {{201, 2, 1500, 3000}});
    TenderCount tender;
    tender.install();
    SetGridCell(*w.vaSpread1, 1, ColCode, 0);
    key(w.vaSpread1, platform::vbKeyDelete);
    QTest::keyClicks(w.txtChtNoX, QStringLiteral("210706-15"));
    // Queued before the Enter is sent, so the Space is already waiting when the recall starts,
    // like a key typed by a quick cashier.
    TypeAhead(&w, Qt::Key_Space, QStringLiteral(" "));
    key(w.txtChtNoX, platform::vbKeyReturn);
    // The Space is delivered after the Enter's handler has returned, so the test has to run the
    // event loop until the reversal opens the tender, for three seconds at most.
    EXPECT_TRUE(WaitFor([&] { return !tender.openings.empty(); }, 3000));
    EXPECT_FALSE(w.Combo1->view()->isVisible());
    EXPECT_EQ(w.Combo1->currentIndex(), 0);
    ASSERT_EQ(tender.openings.size(), 1u);
    EXPECT_EQ(tender.openings[0], (std::pair<int16_t, Currency>{2, Currency::fromInt(-3000)}));
    EXPECT_EQ(SaleWorkMode, 0);
    // Closes the list in case the key did reach the box, so that an open popup does not disturb
    // the tests after this one.
    w.Combo1->hidePopup();
    RegisterModalWindow(QStringLiteral("frmCash"), {});
}

TEST_P(WrittenRecallsTest, CreditSaleReloadEntersTheSlipsLinesAndMarksTheRepayment)
{
    frmMain& w = screen();
    // Credit slip 31 of this cashier, its lines as written (goods 999 no longer in the goods table).
    slip(QStringLiteral("20210715"), 31, 7100, {{201, 2, 1400, 2800}, {202, 1, 600, 600}, {999, 1, 100, 100}, {201, 3, 1200, 3600}},
         0, QString(), 1, 0, 5);
    // slip() does not write these columns. They make slip 31 a credit sale of cashier 7 with its
    // whole total of 7100 = 2800 + 600 + 100 + 3600 still on credit.
    if (!offline())
        MainConn.execute(QStringLiteral("UPDATE PanChit2107 SET PctOisang=7100, PctPsnKey=7, PctSss2=0 WHERE PctChtNo=31"));
    RegisterCreditSalesWindow();
    // The cashier takes the listed slip with Enter.
    QTimer picker;
    // Polls until the list is the active window, and goes on polling, since the test itself is
    // blocked while the list is open.
    picker.setInterval(10);
    QObject::connect(&picker, &QTimer::timeout, [&] {
        if (auto* list = qobject_cast<frmOisang*>(QApplication::activeModalWidget()); list && list->isActiveWindow())
            QTest::keyClick(list->vaSpread1, list->vaSpread1->rowCount() == 1 ? Qt::Key_Return : Qt::Key_Escape);
    });
    picker.start();
    ReturnMode = 1;
    SetGridCell(*w.vaSpread1, 1, ColCode, 0);
    // 3000 is the code that opens the credit sales when entered in the grid.
    GridSet(*w.vaSpread1, 1, ColCode, QStringLiteral("3000"));
    key(w.vaSpread1, platform::vbKeyReturn);
    picker.stop();
    RegisterModalWindow(QStringLiteral("frmOisang"), {});
    if (offline()) {
        // Credit sales are kept on the store's server: offline the code opens nothing.
        EXPECT_EQ(PresetChtNo, 0);
        EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
        ReturnMode = 0;
        return;
    }

    // The lines come back with positive quantities although the return entry is on, and at the
    // prices of the slip, not today's.
    EXPECT_EQ(line(1), QStringLiteral("201,2,1400,2800"));
    EXPECT_EQ(line(2), QStringLiteral("202,1,600,600"));
    EXPECT_TRUE(cell(3, ColGoodsKey).isEmpty());   // never replaced by other goods
    EXPECT_EQ(line(4), QStringLiteral("201,3,1200,3600"));
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency::fromInt(5));
    // The mark goes to the credit label and the card label stays white, the other way round from a
    // recall by approval number.
    EXPECT_EQ(platform::BackColor(w.lblOiip), kReturnMarkColor);
    EXPECT_EQ(platform::BackColor(w.lblCard), platform::kWinWhite);
    EXPECT_EQ(audit(kLogCreditPicked), QStringList{QStringLiteral("31,7100")});
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, kLinesNotRestoredTitle);
    EXPECT_EQ(PanGodsRec.PcgGdsKey[4], Currency::fromInt(201));
    expectScreenUsable(1, 5);
    ReturnMode = 0;
}

} // namespace

// The TEST_P bodies above run only once their suite is instantiated, which this line does.
ZEVPOS_SALE_DB_TEST(WrittenRecallsTest);
