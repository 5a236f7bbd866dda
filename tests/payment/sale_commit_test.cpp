// The save and commit of a paid sale on both set-ups: a cash sale written once on each
// connection with its audit row, the refusals that write nothing, a card sale's receipt question
// and drawer rule, the money slip, the credit repayment found and not found, the ledger's
// numbering, and the guard against a second run while a box of the first is up.
#include "payment/commit_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "payment/frm_cash.h"
#include "payment/sale_commit.h"
#include "print/receipt_file.h"
#include "platform/colors.h"
#include "sale/frm_main.h"
#include "slips/work_mode.h"
#include "screen/modal_windows.h"
#include "sale/charge_sale.h"
#include "sale/sale_fill.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/commit_values.h"
#include "slips/credit_repayment.h"
#include "slips/goods_customer_records.h"
#include "slips/audit_records.h"
#include "slips/money_slip.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "support/amount_box_table.h"
#include "support/env_var.h"
#include "support/read_all.h"
#include "support/scripted_services.h"
#include "support/table_rows.h"
#include "ui/grid_routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace committest;
using saletest::SetRegInt;

namespace {

// Drives the cash tender window from open() through its save, then compares what the commit left
// on the main and the terminal connection, in the global sale records, on the sales screen, in the
// message boxes and in the recorded calls to outside services. The usual order is to fill a sale,
// open the window, set the tender boxes and save. A successful commit clears the sale, so a test
// that sells twice must fill it again and should empty the recorded boxes or calls it wants to
// count afresh. A refused commit leaves the sale standing, so the next window can go on with it.
// The credit repayment tests derive from the same class and add a stored slip for the commit to
// find.
class SaleCommit : public CommitTest {
protected:
    // Audit rows of written sales (the sales screen writes rows of its own).
    int saleLogRows() { return count(MainConn, QStringLiteral("SELECT count(*) FROM PosLogs2107 WHERE PlgSel=9")); }
    // A member with 125,000 won of sales and 345 points, who may spend them at 100 won a unit.
    void customerWithBalance()
    {
        // Only the first pair is spelled out; it fixes the element type that the other braces
        // convert to. By these rules 125,000 won of sales is 125 units of 1,000 at 100 won, 12,500
        // won to spend, and 345 points are 34 whole tens at 100 won, 3,400 won.
        for (const auto& [key, value] : {std::pair{"PosBnsMnySel", 1}, {"PosBnsJumsu", 10}, {"PosBnsGum", 1000},
                                         {"PosBnsMoney", 100}})
            SetRegInt(QString::fromLatin1(key), value);
        // The helper runs once for each customer case of a looping test, so the row of the case
        // before has to go first.
        MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
        testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                             {QStringLiteral("CcdName"), QStringLiteral("홍길동")},
                             {QStringLiteral("CcdVelda"), 125000}, {QStringLiteral("CcdJumsu"), 345}});
        // Only the key is put in the current customer record. Callers empty that record after each
        // case, so that the customer does not stay on for the next one.
        CurrentCstRec.CcdKey = Currency::fromInt(55);
    }
};

// The filled sale is 10,000 won on two goods lines with no customer and no card approval. Total,
// money and cash are therefore all 10,000, the card amount is zero and the money slip table stays
// empty.
TEST_P(SaleCommit, CashSaleWritesOneSlipGroupOnEachConnectionItsAuditRowAndNoMoneySlip)
{
    // The window belongs to the fixture; the reference stays good until the tender is reset or the
    // next one is opened.
    frmCash& w = open();
    // Nothing typed, the cash label chosen: the whole due goes to cash.
    w.SelectTender(kTenderCash);
    w.cmdSave_Click();

    EXPECT_EQ(w.txtPayGum->text(), QStringLiteral("10,000"));
    EXPECT_TRUE(w.unloaded());
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(localGroup(), Sale());
    const Recordset chit = MainConn.query(QStringLiteral("SELECT PctChtNo, PctHab, PctMoney, PctRGum, PctCGum, PctCard "
                                                         "FROM PanChit2107"));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctHab")), Currency::fromInt(10000));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctMoney")), Currency::fromInt(10000));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctRGum")), Currency::fromInt(10000));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctCard")), Currency());
    const int32_t no = chit.getInt(QStringLiteral("PctChtNo"));
    // Both goods lines must carry a positive money amount of their own, not just the head of the
    // slip.
    EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanGods2107 WHERE PcgChtNo=%1 AND PcgMoneygum>0").arg(no)), 2);
    EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanMoney2107")), 0);

    // The audit row: kind pair 1 and 9, due and received, under the number of the sale before.
    EXPECT_EQ(saleLogRows(), 1);
    const Recordset log =
        MainConn.query(QStringLiteral("SELECT PlgNo, PlgText1, PlgText2, PlgChtNo FROM PosLogs2107 WHERE PlgSel=9"));
    EXPECT_EQ(log.getInt(QStringLiteral("PlgNo")), 1);
    EXPECT_EQ(log.getText(QStringLiteral("PlgText1")), QStringLiteral("10000,10000"));
    EXPECT_EQ(log.getText(QStringLiteral("PlgText2")), QString());
    // No sale came before this one, so the number is 0. The row of a second sale would carry the
    // number of the first, as the next test shows.
    EXPECT_EQ(log.getInt(QStringLiteral("PlgChtNo")), 0);

    // After: the last slip, the cleared records and a sales screen ready for the next customer.
    EXPECT_EQ(SalePaidFlag, 1);
    EXPECT_EQ(LastWrittenChit.Date, QStringLiteral("20210715"));
    EXPECT_EQ(LastWrittenChit.ChtNo, no);
    EXPECT_EQ(GetSetting(QStringLiteral("goSetBFChtNo")), QString::number(no));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetWavEnd")), QStringLiteral("1"));
    frmMain& s = screen();
    EXPECT_EQ(GridHasLines(*s.vaSpread1), 0);
    // Goods lines in the record count from 1, so this is the first line of the sale just written.
    EXPECT_EQ(PanGodsRec.PcgGdsKey[1], Currency());
    EXPECT_EQ(PanChitRec.PctHab, Currency());
    EXPECT_EQ(s.Label7->text(), QStringLiteral("잔돈"));
    EXPECT_EQ(s.lblHabGum->text(), QString());   // no change
    EXPECT_EQ(s.txtTrsNo->text(), QStringLiteral("88000"));
    EXPECT_EQ(PaymentWindowMarks.TenderWindowOpen, 0);
    // No customer: no posting to the customer server; no receipt printer: the file only.
    EXPECT_EQ(links.calls, (QStringList{QStringLiteral("WriteOneMoaChit"),
                                        QStringLiteral("PrintReceiptFile 20210715 %1 0 0").arg(no)}));
}

// The written sale's number counts at once after the commit, while the settings file may still
// be on its way: the account row of the screen's reset carries it, so does the next sale's own
// row, and the file holds the last one.
TEST_P(SaleCommit, TheWrittenSlipsNumberCountsAtOnceAndReachesTheSettingsFile)
{
    // The numbers are collected as they are given, because the later checks compare rows of both
    // sales at once.
    std::vector<int32_t> written;
    for (int sale = 0; sale < 2; ++sale) {
        if (sale > 0) {
            // The first commit emptied the screen and the records, so the second sale needs its
            // lines again. The flag is put back too; otherwise the assertion below would pass on
            // the mark left by the first sale.
            FillSale(screen());
            SalePaidFlag = 0;
        }
        frmCash& w = open();
        w.SelectTender(kTenderCash);
        w.cmdSave_Click();
        ASSERT_EQ(SalePaidFlag, 1);
        written.push_back(LastWrittenChit.ChtNo);
    }
    // With equal numbers the counts below could not tell which sale a row belongs to.
    ASSERT_NE(written[0], written[1]);
    // Lists the slip numbers held by the audit rows of one kind. They come in the order of the
    // number, not of writing, so the 0 of the first sale stands first.
    const auto numbers = [](int kind) {
        QList<int32_t> out;
        for (Recordset rs = MainConn.query(QStringLiteral("SELECT PlgChtNo FROM PosLogs2107 WHERE PlgSel=? ORDER BY PlgChtNo"),
                                           {kind});
             !rs.eof(); rs.moveNext())
            out << rs.getInt(0);
        return out;
    };
    // A commit row carries the number of the sale before it: 0 for the first sale and the first
    // sale's number for the second. The second sale's own number is not among them yet.
    EXPECT_EQ(numbers(kLogSaleCommitted), (QList<int32_t>{0, written[0]}));
    // The screen's reset after each commit writes an account row that already carries the number
    // just given, so each of the two numbers must turn up exactly once.
    const QList<int32_t> account = numbers(kLogAccountSet);
    EXPECT_EQ(account.count(written[0]), 1) << account.size();
    EXPECT_EQ(account.count(written[1]), 1) << account.size();
    // The settings are written in the background. Reading the file without this wait could still
    // find the values from before the second sale.
    WaitForSettingsWrites();
    const QByteArray ini = ReadAll(SettingsFilePath());
    EXPECT_TRUE(ini.contains("goSetBFChtNo=" + QByteArray::number(written[1]))) << ini.constData();
    EXPECT_TRUE(ini.contains("gsSetBFDate=20210715")) << ini.constData();
}

// The cases share one sale of 10,000 won that is filled only once. Each refusal has to leave it
// whole, or the next case would start from a different sale. Rows and outside calls are not
// cleared between cases either, so the checks for none cover all cases run so far.
TEST_P(SaleCommit, EveryRefusalWritesNothingAndLeavesTheWindowAsItWas)
{
    // One refusal: how the window is brought to it, and the single box and focus that must result.
    // The arrange step runs on a freshly opened window, just before the save.
    struct Case {
        const char* name;
        bool online;                            // the customer money is checked online only
        std::function<void(frmCash&)> arrange;
        QString title;
        QString text;
        const char* focus;                      // the box to correct, "" for none
    };
    const Case cases[] = {
        {"tenders one won short", false,
         [](frmCash& w) {
             w.SelectTender(kTenderCash);
             // 9,999 against 10,000 due is the nearest amount that still falls short.
             w.txtPayGum->setText(QStringLiteral("9999"));
         },
         QStringLiteral("다시입력요망!"), QStringLiteral("* 받은금액이 판매금액보다 작습니다 !"), "txtPayGum"},
        {"tenders short without a chosen kind", false,
         [](frmCash& w) { w.txtPayGum->setText(QStringLiteral("5000")); },
         QStringLiteral("다시입력요망!"), QStringLiteral("* 받은금액이 판매금액보다 작습니다 !"), ""},
        // Money against the sale's direction counted by its absolute value before.
        {"negative cash on a sale", false,
         [](frmCash& w) {
             w.SelectTender(kTenderCash);
             // By its absolute value 20,000 would cover the 10,000 due; with its sign it does not.
             w.txtPayGum->setText(QStringLiteral("-20000"));
         },
         QStringLiteral("다시입력요망!"), QStringLiteral("* 받은금액이 판매금액보다 작습니다 !"), "txtPayGum"},
        {"a negative gift certificate offset by cash", false,
         [](frmCash& w) {
             w.SelectTender(kTenderCash);
             w.txtPayGum->setText(QStringLiteral("15000"));
             // 15,000 less 5,000 is exactly the 10,000 due, so a check of the sum alone would let
             // this through. The negative tender has to be refused for itself.
             w.txtTaSangPum->setText(QStringLiteral("-5000"));
         },
         QStringLiteral("다시입력요망!"), QStringLiteral("* 받은금액이 판매금액보다 작습니다 !"), "txtPayGum"},
        {"credit beyond the account's limit", false,
         [](frmCash& w) {
             // The cash covers the whole due, which leaves the credit limit as the only ground for
             // a refusal. The account's figures are put straight into the window's state, and the
             // message must show the same two: 45,000 against 40,000.
             w.txtPayGum->setText(QStringLiteral("10000"));
             w.state.TrsMonthMisu = Currency::fromInt(45000);
             w.state.TrsLimitAmount = Currency::fromInt(40000);
             w.TrsMisuFme->show();
         },
         QStringLiteral("저장실패"), QStringLiteral("미수한도 초과로 저장불가 (45,000/40,000) ..... !"), nullptr},
        {"customer money no whole unit", true,
         [](frmCash& w) {
             w.txtPayGum->setText(QStringLiteral("8500"));
             // 8,500 and 1,550 come to 10,050, enough for the sale. The refusal comes from the
             // 1,550 alone, which is no multiple of 100.
             w.txtCustJum->setText(QStringLiteral("1550"));
         },
         QStringLiteral("입력오류"), QStringLiteral("고객금액입력이 잘못되었습니다"), "txtCustJum"},
        {"customer money beyond the balance", true,
         [](frmCash& w) {
             w.txtPayGum->setText(QStringLiteral("0"));
             // The amount is a whole multiple of 100 and covers the sale, but it is one unit above
             // the 12,500 won that the member's sales are worth.
             w.txtCustJum->setText(QStringLiteral("12600"));
         },
         QStringLiteral("[잔액부족]"), QStringLiteral("사용할수있는 금액이 부족합니다."), "txtCustJum"},
        {"customer points beyond the balance", true,
         [](frmCash& w) {
             // This turns the check from the member's sales to his points. Nothing here puts the
             // setting back, so a customer case added after this one would run under it as well.
             SetRegInt(QStringLiteral("PosCstPanPrt"), 1);
             // 6,500 and 3,500 make exactly 10,000, so the tenders are not short. The 3,500 is one
             // unit more than the points are worth.
             w.txtPayGum->setText(QStringLiteral("6500"));
             w.txtCustJum->setText(QStringLiteral("3500"));   // 345 points are 3,400 won
         },
         QStringLiteral("[잔액부족]"), QStringLiteral("사용할수있는 점수가 부족합니다."), "txtCustJum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.online && offline())
            continue;
        if (c.online)
            customerWithBalance();
        // Emptied for each case, because the check below wants exactly one box.
        services.msg.boxes.clear();
        frmCash& w = open();
        // Taken before the case touches the window. Whether these two boxes are open depends on
        // the set-up and the customer, and a refusal must give each its own state back instead of
        // simply enabling both.
        const bool creditBox = w.txtOisang->isEnabled();
        const bool customerBox = w.txtCustJum->isEnabled();
        c.arrange(w);
        w.cmdSave_Click();

        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].title, c.title);
        EXPECT_EQ(services.msg.boxes[0].text, c.text);
        EXPECT_FALSE(w.unloaded());
        // A busy mark left standing would make every later press of the save button do nothing,
        // and the cashier could not correct the amount and go on.
        EXPECT_EQ(w.state.CommitBusy, 0);
        EXPECT_TRUE(w.cmdSave->isEnabled());
        EXPECT_TRUE(w.txtPayGum->isEnabled());
        EXPECT_EQ(w.txtOisang->isEnabled(), creditBox);
        EXPECT_EQ(w.txtCustJum->isEnabled(), customerBox);
        // A null and an empty focus both skip this check; only a named box is compared.
        if (c.focus && *c.focus) {
            EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : QString(), QString::fromLatin1(c.focus));
        }
        EXPECT_EQ(mainGroup(), None());
        EXPECT_EQ(localGroup(), None());
        EXPECT_EQ(saleLogRows(), 0);
        EXPECT_EQ(SalePaidFlag, 0);
        // The sale's lines are still in the grid, so the cashier can correct the tender without
        // entering the goods again.
        EXPECT_EQ(GridHasLines(*screen().vaSpread1), 1);
        EXPECT_TRUE(links.calls.isEmpty());
        // The window is dropped before the next case opens its own, and the customer record is
        // emptied so that a case without a customer does not inherit one.
        tender.reset();
        CurrentCstRec = CstCodeRow{};
    }

    // A credit amount that brings the account exactly to its limit is saved.
    if (offline())
        return;
    services.msg.boxes.clear();
    frmCash& w = open();
    w.txtOisang->setText(QStringLiteral("10000"));
    // 30,000 owed and 10,000 of new credit make 40,000, equal to the limit. Only an amount above
    // the limit is refused.
    w.state.TrsMonthMisu = Currency::fromInt(30000);
    w.state.TrsLimitAmount = Currency::fromInt(40000);
    w.TrsMisuFme->show();
    w.cmdSave_Click();
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_EQ(mainGroup(), Sale());
}

// The customer box is read at the commit by the one guarded reader. A text its change handler never
// took (put past it; nothing typed gets there) is refused with the box's message, the focus in the
// box and nothing written; a plain amount is read whole and checked as ever.
TEST_P(SaleCommit, CustomerBoxIsReadWholeAtTheCommitOrRefused)
{
    if (offline())
        return;   // customer money is checked online only
    int written = 0;
    // The texts come from a shared table of amount boxes. A case without a shown text is one the
    // reader must refuse; otherwise the case gives the value it must read.
    for (const AmountBoxCase& c : AmountBoxCases("", "")) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        customerWithBalance();
        // A written sale clears the screen, so the goods are filled in again once at least one has
        // been written. Before that the fixture's own sale is still there.
        if (written > 0)
            FillSale(screen());
        services.msg.boxes.clear();
        frmCash& w = open();
        // The cash alone pays the sale, so the outcome depends only on what the customer box
        // holds.
        w.txtPayGum->setText(QStringLiteral("10000"));
        {
            // Blocking the box's signals keeps its change handler from seeing or reshaping the
            // text. The block ends with these braces, before the save, so the commit itself runs
            // with the signals on.
            const QSignalBlocker past(w.txtCustJum);
            w.txtCustJum->setText(typed);
        }
        w.cmdSave_Click();
        if (c.shown && c.value == 0) {
            // Nothing of the customer's money: the cash pays the sale.
            EXPECT_EQ(boxTexts(), QStringList());
            // The counter goes up inside the check, which evaluates its arguments once. The table
            // must hold one more slip than before.
            EXPECT_EQ(mainGroup().chit, ++written);
            EXPECT_TRUE(w.unloaded());
        } else {
            // Two ways lead here: a text that cannot be read as an amount, and a readable amount
            // that is no whole unit. Both put up one box with the same title, and the message
            // tells them apart.
            ASSERT_EQ(services.msg.boxes.size(), 1u);
            // 123 is read whole: no whole unit of 100 won.
            EXPECT_EQ(services.msg.boxes[0].text, c.shown ? QStringLiteral("고객금액입력이 잘못되었습니다")
                                                          : QStringLiteral("입력된 숫자가 범위를 넘었습니다."));
            EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("입력오류"));
            EXPECT_FALSE(w.unloaded());
            EXPECT_EQ(w.focusWidget(), w.txtCustJum);
            // The slips written by earlier cases are still in the table, so nothing written means
            // the count has not moved, not that it is zero.
            EXPECT_EQ(mainGroup().chit, written);
            EXPECT_EQ(saleLogRows(), written);
        }
        tender.reset();
        CurrentCstRec = CstCodeRow{};
    }
    // Exactly two texts of the table come to zero and let the sale through. Without this check a
    // changed table could leave the written branch untested.
    EXPECT_EQ(written, 2);
}

// A return of the same two lines: -10,000 won.
void FillReturn(frmMain& w)
{
    using saletest::SetRow;
    // The columns are 1 code, 2 name, 3 quantity, 4 price, 5 amount and 8 goods key. The quantity
    // and amount carry the minus and the price stays positive: -2 at 3,000 is -6,000, and with the
    // second line's -4,000 the total is -10,000.
    SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "-2"}, {4, "3000"}, {5, "-6000"}, {8, "101"}});
    SetRow(w, 2, {{1, "8802"}, {2, "빵"}, {3, "-1"}, {4, "4000"}, {5, "-4000"}, {8, "102"}});
    w.lblHabGum->setText(QStringLiteral("-10,000"));
    // The two parts must add up to the total: -9,091 and -909 make -10,000.
    w.lblKongSum->setText(QStringLiteral("-9,091"));
    w.lblBugaSum->setText(QStringLiteral("-909"));
    // Comes last, since the records are built from the grid lines and labels set above.
    BuildSaleRecords(w);
}

// Covers both directions of money on a return. Positive money is refused even though it is larger
// than the amount due, and cash typed without a sign is turned negative by the box before the
// commit reads it.
TEST_P(SaleCommit, ReturnIsPaidBackInCashAndRefusesMoneyTheOtherWay)
{
    FillReturn(screen());
    // Makes sure the records really hold a return; with a positive total the refusal below would
    // prove nothing.
    ASSERT_EQ(PanChitRec.PctHab, Currency::fromInt(-10000));

    // A box written past its change handler still holds positive money: refused, nothing written.
    frmCash& w = open();
    w.SelectTender(kTenderCash);
    {
        // With its signals on, the box would turn the amount negative, as the second half of the
        // test shows. Blocked, it keeps the positive money and leaves the refusal to the commit.
        const QSignalBlocker quiet(w.txtPayGum);
        w.txtPayGum->setText(QStringLiteral("20,000"));
    }
    w.cmdSave_Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("* 받은금액이 판매금액보다 작습니다 !")});
    EXPECT_FALSE(w.unloaded());
    EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : QString(), QStringLiteral("txtPayGum"));
    EXPECT_EQ(mainGroup(), None());
    EXPECT_EQ(localGroup(), None());
    tender.reset();

    // Typed as the cashier types it, the cash paid back comes out negative and the return is written.
    services.msg.boxes.clear();
    frmCash& r = open();
    r.SelectTender(kTenderCash);
    r.txtPayGum->setText(QStringLiteral("10000"));
    EXPECT_EQ(r.txtPayGum->text(), QStringLiteral("-10,000"));
    r.cmdSave_Click();
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_TRUE(r.unloaded());
    // A return writes the same number of rows as a sale; only the signs of its amounts differ.
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(localGroup(), Sale());
    const Recordset chit = MainConn.query(QStringLiteral("SELECT PctHab, PctMoney, PctRGum, PctCGum FROM PanChit2107"));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctHab")), Currency::fromInt(-10000));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctMoney")), Currency::fromInt(-10000));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctRGum")), Currency::fromInt(-10000));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctCGum")), Currency());
}

// Two sales in a row. The card sale leaves the port untouched and asks about the receipt although
// printing is switched off. The cash sale after it sends the drawer's bytes and pays out coins,
// and prints no receipt because the question is answered with no.
TEST_P(SaleCommit, ApprovedCardSaleAsksForTheReceiptAndKeepsTheDrawerShut)
{
    QTemporaryDir dir;
    const QString lpt = dir.filePath(QStringLiteral("lpt1"));
    // The port name is led to a file in the temporary directory, so whatever is sent to the drawer
    // can be read back as bytes.
    EnvVar port("ZEVPOS_PORT_LPT1", lpt);
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    PosSettings.giSetDraw = 2;
    PosSettings.giSetDrawAuto = 1;
    PosSettings.giSetPrint = 0;   // the receipt toggle is off as well
    ReceiptPrintToggle = 0;

    frmCash& w = open();
    // The approval is put straight into the result record, so no card terminal takes part. The
    // commit copies its number and instalments to the slip.
    CardApprovalResult.CardNo = QStringLiteral("940912******1234");
    CardApprovalResult.ApprovalNo = QStringLiteral("30012345");
    CardApprovalResult.ApprovalDate = QStringLiteral("210715");
    CardApprovalResult.Instalments = 3;
    // The card carries the whole 10,000, and the commit is called directly instead of through the
    // save button.
    w.state.CardCommitAmount = Currency::fromInt(10000);
    w.CommitSaleNow();

    EXPECT_EQ(mainGroup(), Sale());
    const Recordset chit = MainConn.query(QStringLiteral("SELECT PctChtNo, PctCard, PctMoney, PctCardNo, PctCmitNo, "
                                                         "PctCdGubun FROM PanChit2107"));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctCard")), Currency::fromInt(10000));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctMoney")), Currency());
    EXPECT_EQ(chit.getText(QStringLiteral("PctCmitNo")), QStringLiteral("30012345"));
    // The three instalments are stored as two digits with a leading zero.
    EXPECT_EQ(chit.getText(QStringLiteral("PctCdGubun")), QStringLiteral("03"));
    const int32_t no = chit.getInt(QStringLiteral("PctChtNo"));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("영수증을 출력하시겠습니까?"));
    // The first recorded call is left out of the comparison. Of the rest, the receipt file comes
    // before the paper receipt, and both carry the new slip's number.
    EXPECT_EQ(links.calls.mid(1), (QStringList{QStringLiteral("PrintReceiptFile 20210715 %1 0 0").arg(no),
                                               QStringLiteral("PrintReceipt 20210715 %1 0 0").arg(no)}));
    EXPECT_TRUE(ReadAll(lpt).isEmpty());
    // An approval left standing would still be there when the next sale is committed.
    EXPECT_TRUE(CardApprovalResult.ApprovalNo.isEmpty());

    // A cash sale opens the drawer and pays the coins of its change; "no" to the question prints
    // nothing.
    platform::ScriptedCoinDispenser coins;
    // The service keeps a pointer to a local object, so it has to be taken out again before the
    // test ends.
    platform::setCoinDispenser(&coins);
    CoinToggle = 1;
    PosSettings.giSetPos = 1;
    PosSettings.giSetCoin = 2;
    // The card sale above printed a receipt. Its calls must go, or the check for no receipt would
    // find them.
    links.calls.clear();
    services.msg.answers = {platform::vbNo};
    PosSettings.giSetPrint = 1;
    ReceiptPrintToggle = 1;
    FillSale(screen());
    frmCash& cash = open();
    // 11,230 received for 10,000 leaves 1,230 of change. The dispenser pays only the coin part,
    // 230, while the screen shows the whole 1,230.
    cash.txtPayGum->setText(QStringLiteral("11230"));
    cash.cmdSave_Click();
    platform::setCoinDispenser(nullptr);
    // The card sale's rows are still there: two slips, two list rows and two goods lines for each
    // sale.
    EXPECT_EQ(mainGroup(), (Group{2, 2, 4}));
    // The length is given because the third byte is zero; without it the expected text would end
    // there.
    EXPECT_EQ(ReadAll(lpt), QByteArray("\x1b\x70\x00\x40\x50", 5));
    EXPECT_EQ(coins.paid, std::vector<int16_t>{230});
    // The blank at the end of the filter keeps the calls for the receipt file out, whose name
    // starts the same way.
    EXPECT_EQ(links.calls.filter(QStringLiteral("PrintReceipt ")), QStringList());
    EXPECT_EQ(screen().lblHabGum->text(), QStringLiteral("1,230"));   // the change stays on show
}

// The receipt file must exist before the sale whose number it bears. A first sale is made just to
// learn that number, its rows are removed on both connections, and the same sale is made again.
TEST_P(SaleCommit, StoredReceiptFileIsReprintedInsteadOfThePrintedRecords)
{
    PosSettings.giSetPrint = 1;
    ReceiptPrintToggle = 1;
    // The receipt file of the slip the sale will get (the clock's number, as the first sale).
    frmCash& probe = open();
    probe.txtPayGum->setText(QStringLiteral("10000"));
    probe.cmdSave_Click();
    const int32_t no = LastWrittenChit.ChtNo;
    // With the rows gone, the second sale can be given the number of the first again.
    for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "NetCarry"})
        MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107"})
        PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // The path depends on the date, the online mode and the slip number, so it can be built only
    // once the number is known.
    const QString file = ReceiptFilePath(QStringLiteral("20210715"), PosOnLineMode, no);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file stays empty: this test needs only that it is there, not what it holds.
    f.close();

    links.calls.clear();
    FillSale(screen());
    frmCash& w = open();
    w.txtPayGum->setText(QStringLiteral("10000"));
    w.cmdSave_Click();
    // If the second sale got another number, the file laid down above would belong to a different
    // slip and the check below would mean nothing.
    ASSERT_EQ(LastWrittenChit.ChtNo, no);
    EXPECT_EQ(links.calls.filter(QStringLiteral("Print")),
              (QStringList{QStringLiteral("PrintReceiptFile 20210715 %1 0 0").arg(no),
                           QStringLiteral("ReprintReceiptFile %1 0").arg(file)}));
}

// State 0 posts nothing. State 1 goes to the staging table of whichever side is in use. State 2
// writes to the server online, but offline it falls back to the same staging as state 1.
TEST_P(SaleCommit, CustomerSaleIsPostedByTheCustomerServersState)
{
    const struct {
        int16_t state;
        const char* online;    // the posting online and offline
        const char* offline;
    } cases[] = {
        {0, nullptr, nullptr},
        {1, "WriteSaleStagingOn 0", "WriteSaleStagingOff 0"},
        {2, "WriteSaleToServer 0", "WriteSaleStagingOff 0"},
    };
    // The customer where each state reads him: the main database, the terminal's copy, the server
    // (here the main database again).
    MainConn.execute(QStringLiteral("INSERT INTO CstCode (CcdKey, CcdNo, CcdName) VALUES (55, 55, '홍길동')"));
    PosConn.execute(QStringLiteral("INSERT INTO CstCodeTs (CcdKey, CcdNo, CcdName) VALUES (55, 55, '홍길동')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        CstServerState = c.state;
        // The main connection stands in for the customer server, which is why the customer stored
        // there is found in this state too.
        if (c.state == 2)
            CstServerConn = MainConn;
        links.calls.clear();
        FillSale(screen());
        // Set again in each round, because a written sale clears the current customer, as checked
        // below.
        CurrentCstRec.CcdKey = Currency::fromInt(55);
        frmCash& w = open();
        w.txtPayGum->setText(QStringLiteral("10000"));
        w.cmdSave_Click();
        EXPECT_EQ(boxTexts(), QStringList());
        EXPECT_EQ(SalePaidFlag, 1);
        const char* posting = offline() ? c.offline : c.online;
        // The filter keeps only the customer postings; the membership service's own slip call has
        // a different name and is left out.
        EXPECT_EQ(links.calls.filter(QStringLiteral("WriteSale")),
                  posting ? QStringList{QString::fromLatin1(posting)} : QStringList());
        EXPECT_EQ(CurrentCstRec.CcdKey, Currency());
        CstServerConn.close();
    }
    // The rows are not removed between rounds, so three sales leave three slips, three list rows
    // and six goods lines.
    EXPECT_EQ(mainGroup(), (Group{3, 3, 6}));
}

// The points rules cannot be read: that is a failure, not a store without points. The sale stops
// before anything is written, the cashier is told, and Enter again writes it with its points.
TEST_P(SaleCommit, AFailedReadOfThePointsRulesStopsTheSaleAndEnterAgainWritesItWhole)
{
    CstServerState = 0;
    SetRegInt(QStringLiteral("PosCstJumsu"), 1000);
    SetRegInt(QStringLiteral("PosCstJumsuPoint"), 1);
    // Puts the member's sales, points and visit count into one text, such as 1000/10/0 for the row
    // as stored, so a change in any of the three shows up in a single comparison.
    const auto member = [&] {
        const Recordset rs = MainConn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdCnt FROM CstCode WHERE CcdKey=55"));
        return rs.getMoney(0).toString() + u'/' + rs.getMoney(1).toString() + u'/' + rs.getMoney(2).toString();
    };
    // Makes one whole sale to a fresh member and returns his figures after it. With the failure
    // switched on, it first checks that the failed save left both the member and the sale tables
    // untouched.
    const auto sell = [&](bool readFails) {
        MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
        testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                             {QStringLiteral("CcdName"), QStringLiteral("홍길동")}, {QStringLiteral("CcdVelda"), 1000},
                             {QStringLiteral("CcdJumsu"), 10}});
        services.msg.boxes.clear();
        FillSale(screen());
        ClearCurrentCstRec();
        // The customer is read from the row just stored, so the record in memory agrees with the
        // database when the sale begins.
        ReadCurrentCstRec(MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=55")));
        frmCash& w = open();
        w.txtPayGum->setText(QStringLiteral("10000"));
        if (readFails) {
            // The failure lasts only as long as this object, which ends with the block. The second
            // save below therefore reads the rules normally.
            saletest::FailStatement fail(QStringLiteral("from ZevRegistry Where regKey In"), 1, -1, QStringLiteral("읽기 실패"));
            w.cmdSave_Click();
            EXPECT_EQ(SalePaidFlag, 0);
            EXPECT_EQ(mainGroup(), None());
            EXPECT_EQ(member(), QStringLiteral("1000/10/0"));
            EXPECT_TRUE(boxTexts().join(u'|').contains(QStringLiteral("판매를 저장하지 못했습니다"))) << boxTexts().join(u'|').toStdString();
            services.msg.boxes.clear();
        }
        // The sale is still on the screen: the tender window again, and Enter.
        frmCash& again = readFails ? open() : w;
        again.txtPayGum->setText(QStringLiteral("10000"));
        again.cmdSave_Click();
        EXPECT_EQ(SalePaidFlag, 1);
        return member();
    };
    const QString whole = sell(false);
    // If the plain sale left the member unchanged, the comparison below would pass even when no
    // points were ever given.
    ASSERT_NE(whole, QStringLiteral("1000/10/0"));
    // The failed run expects empty tables, and the last check expects a single sale, so the rows
    // of the first run have to go.
    for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "NetCarry"})
        MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107"})
        PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    EXPECT_EQ(sell(true), whole);
    EXPECT_EQ(mainGroup(), Sale());
}

// A member's sale of 3,700 with a line of 700 that earns no points (3 points at 1,000 won a point,
// rounded up) and its whole return through the return road and the tender window: the return
// takes back the 3 points the sale gave, not 4 from the whole amount.
TEST_P(SaleCommit, AWholeReturnTakesBackExactlyThePointsItsSaleGave)
{
    CstServerState = 0;
    ZevSetCstIrt = 0;
    SetRegInt(QStringLiteral("PosCstJumsu"), 1000);
    SetRegInt(QStringLiteral("PosCstJumsuPoint"), 1);
    MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
    testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                        {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                         {QStringLiteral("CcdName"), QStringLiteral("홍길동")}, {QStringLiteral("CcdVelda"), 1000},
                         {QStringLiteral("CcdJumsu"), 10}});
    const auto points = [&] { return MainConn.query(QStringLiteral("SELECT CcdJumsu FROM CstCode WHERE CcdKey=55")).getInt(0); };
    // Goods 102 earns no points: the grid takes its mark from the goods.
    MainConn.execute(QStringLiteral("UPDATE GdsCode SET GcdPSel3=1 WHERE GcdKey=102"));
    // An update that matches no row raises no error, so this makes sure the goods exist and now
    // carry the mark.
    ASSERT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM GdsCode WHERE GcdKey=102 AND GcdPSel3=1")), 1);
    frmMain& s = screen();
    // The fixture's own sale is still in the grid, and its lines must not mix with the two set
    // here.
    ClearGrid(*s.vaSpread1);
    saletest::SetRow(s, 1, {{1, "8801"}, {2, "우유"}, {3, "2"}, {4, "1500"}, {5, "3000"}, {8, "101"}});
    // The row is set by hand, without a goods lookup, so the mark that it earns no points has to
    // be put in its column as well.
    saletest::SetRow(s, 2, {{1, "8802"}, {2, "빵"}, {3, "1"}, {4, "700"}, {5, "700"}, {8, "102"}, {ColPSel3, "1"}});
    s.lblHabGum->setText(QStringLiteral("3,700"));
    s.lblKongSum->setText(QStringLiteral("3,364"));
    s.lblBugaSum->setText(QStringLiteral("336"));
    ClearCurrentCstRec();
    ReadCurrentCstRec(MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=55")));
    BuildSaleRecords(s);
    frmCash& w = open();
    w.txtPayGum->setText(QStringLiteral("3700"));
    w.cmdSave_Click();
    ASSERT_EQ(SalePaidFlag, 1) << boxTexts().join(u'|').toStdString();
    ASSERT_EQ(points(), 13);
    // Only the sale has a positive total, and its number is what the return needs to find it.
    const int32_t saleNo = MainConn.query(QStringLiteral("SELECT PctChtNo FROM PanChit2107 WHERE PctHab>0")).getInt(0);
    tender.reset();

    // The cashier takes the slip back whole: the return road opens the tender window, paid back in cash.
    RegisterModalWindow(QStringLiteral("frmCash"), [](QWidget* parent) {
        frmCash back(parent);
        back.Form_Load();
        back.SelectTender(kTenderCash);
        back.txtPayGum->setText(QStringLiteral("3700"));
        back.cmdSave_Click();
    });
    // The date and number of the slip to take back must be in place before the job below runs.
    RecalledSlip = {2021, 7, 15, saleNo};
    SaleWorkMode = 0;
    FinishModifyJob(s);
    // An empty function takes the scripted cashier out again, so that a later test opening this
    // window does not run him.
    RegisterModalWindow(QStringLiteral("frmCash"), {});
    ASSERT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctHab<0")), 1)
        << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(points(), 10);
    // Ordered by the slip's total, so the return with -3,700 comes first and the two reads below
    // see its row.
    const Recordset lists = MainConn.query(QStringLiteral("SELECT L.PclGum01, L.PclGum02 FROM PanList2107 L JOIN PanChit2107 C "
                                                          "ON C.PctDate=L.PclDate AND C.PctChtNo=L.PclChtNo ORDER BY C.PctHab"));
    ASSERT_EQ(lists.recordCount(), 2);
    // The list row holds the amount that earned points, 3,000 without the 700 line, and the points
    // themselves. Both are negative on the return.
    EXPECT_EQ(lists.getMoney(0), Currency::fromInt(-3000));
    EXPECT_EQ(lists.getMoney(1), Currency::fromInt(-3));
}

// The money slip is written only when the approval number and its date are both there. The sale
// itself is written in all three cases, so a missing part costs only the money slip.
TEST_P(SaleCommit, MoneySlipOnlyWithApprovalNumberAndDate)
{
    const struct {
        const char* no;
        const char* date;
        int rows;
    } cases[] = {{"12345678", "20210715", 1}, {"12345678", "", 0}, {"", "20210715", 0}};
    int written = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        FillSale(screen());
        // The approval is set in each round because a written sale clears it. The amount and the
        // slip number are not set here; the commit has to fill them in.
        PanMoneyRec.PmoYear = 2021;
        PanMoneyRec.PmoMon = 7;
        PanMoneyRec.PmoDay = 15;
        PanMoneyRec.PmoDate = QStringLiteral("20210715");
        PanMoneyRec.PmoCmitNo = QString::fromLatin1(c.no);
        PanMoneyRec.PmoCmitDate = QString::fromLatin1(c.date);
        frmCash& w = open();
        w.txtPayGum->setText(QStringLiteral("10000"));
        w.cmdSave_Click();
        ++written;
        ASSERT_EQ(mainGroup().chit, written);
        const Recordset m = MainConn.query(QStringLiteral("SELECT PmoHab, PmoChtNo FROM PanMoney2107"));
        ASSERT_EQ(m.recordCount(), c.rows);
        if (c.rows == 1) {
            EXPECT_EQ(m.getMoney(QStringLiteral("PmoHab")), Currency::fromInt(10000));
            EXPECT_EQ(m.getInt(QStringLiteral("PmoChtNo")), LastWrittenChit.ChtNo);
            // Removed so that the next cases can expect an empty table.
            MainConn.execute(QStringLiteral("DELETE FROM PanMoney2107"));
        }
        EXPECT_TRUE(PanMoneyRec.PmoCmitNo.isEmpty());   // cleared after the sale
    }
}

// A credit slip of the day (number 77, this cashier and terminal) on both databases.
class CreditRepayment : public SaleCommit {
protected:
    // The list row's figures feed the ledger: sales of 50,000 and 500 points after the slip, of
    // which 10,000 and 10 came from it. Without the local copy only the main database has the
    // slip, which the commit must treat as not found.
    void StoreCreditSlip(bool localCopy = true)
    {
        const QString d = QStringLiteral("20210715");
        testrows::InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                            {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                             {QStringLiteral("PctDate"), d}, {QStringLiteral("PctChtNo"), 77}, {QStringLiteral("PctPosNo"), 3},
                             {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctHab"), 10000},
                             {QStringLiteral("PctOiSang"), 10000}, {QStringLiteral("PctCstKey"), 55},
                             {QStringLiteral("PctWrtdate"), d}, {QStringLiteral("PctWrttime"), QStringLiteral("093000")}});
        // The last two fields form the key by which the membership service cancels the slip:
        // 1234567, then 89 filled up to six digits, gives 1234567000089.
        testrows::InsertRow(MainConn, QStringLiteral("PanList2107"), QStringLiteral("PanList"),
                            {{QStringLiteral("PclDate"), d}, {QStringLiteral("PclChtNo"), 77}, {QStringLiteral("PclPosNo"), 3},
                             {QStringLiteral("PclPsnKey"), 7}, {QStringLiteral("PclGum01"), 10000},
                             {QStringLiteral("PclGum02"), 10}, {QStringLiteral("PclGum03"), 50000},
                             {QStringLiteral("PclGum04"), 500}, {QStringLiteral("PclSss3"), 1234567},
                             {QStringLiteral("PclSss4"), 89}});
        // The goods keys are 101 and 102, the same goods as in the sale the tests commit.
        for (int line : {1, 2})
            testrows::InsertRow(MainConn, QStringLiteral("PanGods2107"), QStringLiteral("PanGods"),
                                {{QStringLiteral("PcgDate"), d}, {QStringLiteral("PcgChtNo"), 77},
                                 {QStringLiteral("PcgSeqNo"), line}, {QStringLiteral("PcgGdsKey"), 100 + line}});
        if (!localCopy)
            return;
        testrows::InsertRow(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("PanChitT"),
                            {{QStringLiteral("PctDate"), d}, {QStringLiteral("PctChtNo"), 77}, {QStringLiteral("PctPosNo"), 3},
                             {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctOiSang"), 10000}});
        testrows::InsertRow(PosConn, QStringLiteral("PanListT2107"), QStringLiteral("PanListT"),
                            {{QStringLiteral("PclDate"), d}, {QStringLiteral("PclChtNo"), 77}});
        for (int line : {1, 2})
            testrows::InsertRow(PosConn, QStringLiteral("PanGodsT2107"), QStringLiteral("PanGodsT"),
                                {{QStringLiteral("PcgDate"), d}, {QStringLiteral("PcgChtNo"), 77},
                                 {QStringLiteral("PcgSeqNo"), line}, {QStringLiteral("PcgGdsKey"), 100 + line}});
    }
    int ledgerRows() { return count(MainConn, QStringLiteral("SELECT count(*) FROM CstWnjg")); }
};

// The credit slip is replaced, not added to: both connections still hold a single group of rows
// afterwards, with the 10,000 moved from credit to money.
TEST_P(CreditRepayment, RepaidSlipIsWrittenAgainUnderItsNumberWithItsLedgerRow)
{
    StoreCreditSlip();
    LoginUser.LogID = QStringLiteral("o'kim");   // a quote in the cashier's ID is data, not SQL
    // The second value is the number of the slip to be repaid. It must be set before the save, and
    // a non-zero number is what makes this commit a repayment.
    CollectedCreditSlip = {1, 77};
    frmCash& w = open();
    w.txtPayGum->setText(QStringLiteral("10000"));
    w.cmdSave_Click();

    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(localGroup(), Sale());
    const Recordset chit = MainConn.query(QStringLiteral("SELECT PctChtNo, PctOiSang, PctMoney FROM PanChit2107"));
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctOiSang")), Currency());
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctMoney")), Currency::fromInt(10000));
    // Online the slip keeps the credit slip's number; offline the local writer numbers it anew.
    if (!offline()) {
        EXPECT_EQ(chit.getInt(QStringLiteral("PctChtNo")), 77);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107 WHERE PctChtNo=77")), 1);
    }

    const Recordset ledger = MainConn.query(QStringLiteral("SELECT * FROM CstWnjg"));
    ASSERT_EQ(ledger.recordCount(), 1);
    EXPECT_EQ(ledger.getMoney(QStringLiteral("CwjKey")), Currency::fromInt(55));
    EXPECT_EQ(ledger.getText(QStringLiteral("CwjDate")), QStringLiteral("20210715"));
    EXPECT_EQ(ledger.getInt(QStringLiteral("CwjYear")), 2021);
    EXPECT_EQ(ledger.getInt(QStringLiteral("CwjDay")), 15);
    EXPECT_EQ(ledger.getInt(QStringLiteral("CwjChtNo")), 1);
    EXPECT_EQ(ledger.getText(QStringLiteral("CwjGods")), QStringLiteral("외상입금처리"));
    EXPECT_EQ(ledger.getText(QStringLiteral("CwjPsn")), QStringLiteral("o'kim(김계산)"));
    // The balance before the slip: 50,000 less its 10,000 is 40,000, and 500 points less its 10
    // are 490.
    EXPECT_EQ(ledger.getMoney(QStringLiteral("CwjYVelda")), Currency::fromInt(40000));
    EXPECT_EQ(ledger.getMoney(QStringLiteral("CwjYJumsu")), Currency::fromInt(490));
    EXPECT_EQ(ledger.getMoney(QStringLiteral("CwjVelda")), Currency::fromInt(10000));
    EXPECT_EQ(ledger.getMoney(QStringLiteral("CwjNJumsu")), Currency::fromInt(500));
    // The time is that of the credit slip, not of the repayment.
    EXPECT_EQ(ledger.getText(QStringLiteral("CwjWrttime")), QStringLiteral("093000"));
    EXPECT_EQ(ledger.getText(QStringLiteral("CwjBigo")), QStringLiteral("POS[3]"));

    // The membership service cancels the old slip's points by its key; the receipt is a repayment's.
    EXPECT_EQ(links.cancelKeyAtDelete, QStringLiteral("1234567000089"));
    EXPECT_EQ(links.calls.value(0), QStringLiteral("DeleteOneMoaChit 10"));
    // The fourth word of the call is 0 for an ordinary sale and 1 for a repayment.
    EXPECT_EQ(links.calls.filter(QStringLiteral("PrintReceiptFile")).value(0).section(u' ', 3, 3), QStringLiteral("1"));
    // The old slip is kept in memory after its rows are replaced, with its own number and its
    // goods lines counted from 1.
    EXPECT_EQ(RepaidSlipCopy.Chit.PctChtNo, 77);
    EXPECT_EQ(RepaidSlipCopy.Gods.PcgGdsKey[2], Currency::fromInt(102));
    // The number is cleared, or the next sale would be taken for another repayment of the same
    // slip.
    EXPECT_EQ(CollectedCreditSlip.ChtNo, 0);
    EXPECT_EQ(SalePaidFlag, 1);
}

// A slip counts as found only if number and cashier match and the terminal has its copy. Each case
// breaks one of these. Unlike a refused amount, this closes the tender window, yet the sale stays
// on the screen and in the records.
TEST_P(CreditRepayment, SlipThatIsNotTheCashiersOwnIsNotFoundAndNothingChanges)
{
    const struct {
        const char* name;
        int32_t number;
        int psnKey;
        bool localCopy;
    } cases[] = {
        {"no such slip", 78, 7, true},
        {"another cashier's slip", 77, 8, true},
        {"no copy on the terminal", 77, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "NetCarry"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        StoreCreditSlip(c.localCopy);
        // The row counts are taken after the slip is stored, because the last case starts with
        // nothing on the terminal.
        const Group mainBefore = mainGroup();
        const Group localBefore = localGroup();
        LoginUser.LogPsnKey = Currency::fromInt(c.psnKey);
        CollectedCreditSlip = {1, c.number};
        services.msg.boxes.clear();
        FillSale(screen());
        frmCash& w = open();
        w.txtPayGum->setText(QStringLiteral("10000"));
        w.cmdSave_Click();

        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("외상전표를 찾을수없습니다.")});
        EXPECT_TRUE(w.unloaded());
        EXPECT_EQ(SalePaidFlag, 0);
        EXPECT_EQ(mainGroup(), mainBefore);
        EXPECT_EQ(localGroup(), localBefore);
        // The row counts alone would not show a changed slip, so this checks that the credit
        // amount is still open under its old number.
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctChtNo=77 AND PctOiSang=10000")), 1);
        EXPECT_EQ(ledgerRows(), 0);
        EXPECT_EQ(PanGodsRec.PcgGdsKey[2], Currency::fromInt(102));   // the sale as it was
        EXPECT_EQ(GridHasLines(*screen().vaSpread1), 1);
    }
}

// The ledger row is an extra to the repayment: its failure costs one message, while the slip is
// still written on both connections.
TEST_P(CreditRepayment, LedgerFailureIsShownAndTheSaleIsWrittenAllTheSame)
{
    StoreCreditSlip();
    CollectedCreditSlip = {1, 77};
    // The table is gone: the database itself refuses the statement (PostgreSQL would abort the
    // transaction without the ledger's savepoint).
    MainConn.execute(QStringLiteral("DROP TABLE CstWnjg"));
    frmCash& w = open();
    w.txtPayGum->setText(QStringLiteral("10000"));
    w.cmdSave_Click();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("기록중 오류발생...... !"));
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("확인"));
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(localGroup(), Sale());
    EXPECT_EQ(SalePaidFlag, 1);
}

// The number is the lowest one not yet used for the customer on that date. With 1, 2, 4 and 5
// stored it is 3, with 2 and 3 stored it is 1, and without a gap it follows the last. An empty
// ledger starts at 1.
TEST_P(CreditRepayment, LedgerNumberIsTheFirstGapOfTheCustomerAndDate)
{
    const struct {
        std::vector<int> stored;
        int next;
    } cases[] = {{{}, 1}, {{1}, 2}, {{1, 2}, 3}, {{1, 3}, 2}, {{2, 3}, 1}, {{1, 2, 4, 5}, 3}};
    for (const auto& c : cases) {
        MainConn.execute(QStringLiteral("DELETE FROM CstWnjg"));
        for (int no : c.stored)
            testrows::InsertRow(MainConn, QStringLiteral("CstWnjg"),
                                {{QStringLiteral("CwjKey"), 55}, {QStringLiteral("CwjDate"), QStringLiteral("20210715")},
                                 {QStringLiteral("CwjChtNo"), no}});
        // Another customer's and another date's rows take no part.
        testrows::InsertRow(MainConn, QStringLiteral("CstWnjg"),
                            {{QStringLiteral("CwjKey"), 56}, {QStringLiteral("CwjDate"), QStringLiteral("20210715")},
                             {QStringLiteral("CwjChtNo"), 1}});
        testrows::InsertRow(MainConn, QStringLiteral("CstWnjg"),
                            {{QStringLiteral("CwjKey"), 55}, {QStringLiteral("CwjDate"), QStringLiteral("20210714")},
                             {QStringLiteral("CwjChtNo"), 1}});
        EXPECT_EQ(NextLedgerNo(MainConn, Currency::fromInt(55), QStringLiteral("20210715")), c.next) << c.stored.size();
    }
}

// The box runs the second press from inside the first save, so the guard is tested while the first
// run is still on the stack. Without the guard, the inner save would put up a box of its own and
// press again.
TEST_P(SaleCommit, SecondSaveWhileABoxOfTheFirstIsUpDoesNothing)
{
    PosSettings.giSetPrint = 1;
    ReceiptPrintToggle = 1;
    frmCash& w = open();
    // The cashier presses the save button again while the print question is up, and while a
    // refusal's message is up.
    int reentered = 0;
    class Reenter : public platform::ScriptedMessages {
    public:
        std::function<void()> during;
        // The extra press comes before the box is recorded and answered, just as a cashier could
        // press while the box is still open.
        int msgBox(const QString& text, int style, const QString& title) override
        {
            if (during)
                during();
            return ScriptedMessages::msgBox(text, style, title);
        }
    } boxes;
    boxes.during = [&] {
        ++reentered;
        w.cmdSave_Click();
    };
    platform::setMessageService(&boxes);

    w.txtPayGum->setText(QStringLiteral("9000"));
    w.cmdSave_Click();
    EXPECT_EQ(reentered, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);   // the refusal, once
    // The guard must be lifted after a refusal, or the corrected amount below could not be saved
    // in the same window.
    EXPECT_EQ(w.state.CommitBusy, 0);
    EXPECT_TRUE(w.cmdSave->isEnabled());

    w.txtPayGum->setText(QStringLiteral("10000"));
    w.cmdSave_Click();
    EXPECT_EQ(reentered, 2);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("영수증을 출력하시겠습니까?"));
    // The message service points to a local object, so the fixture's own has to be back before the
    // test ends.
    platform::setMessageService(&services.msg);
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(localGroup(), Sale());
    EXPECT_EQ(links.calls.filter(QStringLiteral("PrintReceipt ")).size(), 1);
}

// A parameterised suite runs only where it is instantiated. The derived suite does not take over
// the tests of its base, so each of the two needs its own line.
ZEVPOS_SALE_DB_TEST(SaleCommit);
ZEVPOS_SALE_DB_TEST(CreditRepayment);

} // namespace
