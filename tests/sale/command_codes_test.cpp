// The command codes of the code cell on the real sales screen: key-pad goods, the quantity of the
// line above, every window and panel code with the scanner switched off around its window, the
// coin payout, the cash receipt without a sale and its money slip, and what is cleared.
#include "sale_keys_fixture.h"

#include "core/cp949.h"
#include "core/daily_log.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/cst_server.h"
#include "db/schema.h"
#include "devices/coin_dispenser.h"
#include "lookup/customer_search.h"
#include "payment/frm_money_chk.h"
#include "sale/command_codes.h"
#include "sale/recall_panels.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/sale_window_results.h"
#include "slips/audit_records.h"
#include "slips/card_result.h"
#include "slips/commit_values.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/money_slip.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/failure_box.h"
#include "support/scripted_services.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr auto kMilk = u"8801234567890";

class CommandCodes : public SaleKeysTest {
protected:
    void SetUp() override
    {
        SaleKeysTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        goods(101, 1001, QString::fromUtf16(kMilk), QStringLiteral("우유"), 1500);
        goods(102, 102, QString(), QStringLiteral("두부"), 700);
        for (auto [no, key] : {std::pair{5, 101}, std::pair{999, 102}})
            insert(QStringLiteral("KeyCode"), {{"KeySel", 3}, {"KeyNo", no}, {"KeyValue", 0}, {"KeyGcdKey", C(key)}});
    }
    // Row 1 holds one milk at 1,500.
    void oneLine()
    {
        ClearGrid(*w->vaSpread1);
        scan(QString::fromUtf16(kMilk));
        clearAudit();
        enters.clear();
        events.clear();
    }
    int cursorRow() { return w->vaSpread1->activeRow(); }
    int cursorCol() { return w->vaSpread1->activeCol(); }
};

TEST_P(CommandCodes, KeyPadGoodsQuantitiesAndClearedCodes)
{
    platform::ScriptedCoinDispenser coins;
    platform::setCoinDispenser(&coins);
    CoinToggle = 1;
    PosSettings.giSetPos = 1;
    PosSettings.giSetCoin = 2;
    struct Case {
        const char* code;
        const char* cellAfter;   // the code cell of row 2 afterwards
        long long goodsKey;      // goods on row 2 afterwards
        const char* lineAbove;   // row 1: quantity, price, amount
        const char* audit;       // "kind|row|text", "" for none
        int coinPaid;            // -1: no payout
    };
    const Case cases[] = {
        {"1005", "8801234567890", 101, "1,1500,1500", "1|2|101,1,1500,1500", -1},
        {"1999", "102", 102, "1,1500,1500", "1|2|102,1,700,700", -1},
        {"1001", "", 0, "1,1500,1500", "", -1},       // no goods under key 1
        {"1000", "", 0, "1,1500,1500", "", -1},       // neither a key number nor a quantity
        {"2000", "", 0, "1,1500,1500", "", -1},
        {"3", "", 0, "3,1500,4500", "2|1|101,3,1500,4500;1,1500,1500", -1},
        {"-2", "", 0, "-2,1500,-3000", "2|1|101,-2,1500,-3000;1,1500,1500", -1},
        {"999", "", 0, "999,1500,1498500", "2|1|101,999,1500,1498500;1,1500,1500", -1},
        {"-10000", "-10000", 0, "1,1500,1500", "", -1}, // -1000 and below stay
        {"05", "", 0, "1,1500,1500", "", -1},         // two characters starting with 0
        {"0155", "", 0, "1,1500,1500", "", 150},      // coin payout of 150 won
        {"123456", "", 0, "1,1500,1500", "", -1},
        {"9999", "", 0, "1,1500,1500", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        oneLine();
        coins.paid.clear();
        enter(2, QString::fromLatin1(c.code));
        EXPECT_EQ(cell(2, ColCode), QString::fromLatin1(c.cellAfter));
        EXPECT_EQ(CurNz(cell(2, ColGoodsKey)), C(c.goodsKey));
        EXPECT_EQ(cell(1, ColQty) + u',' + cell(1, ColPrice) + u',' + cell(1, ColAmount), QString::fromLatin1(c.lineAbove));
        QStringList audit;
        for (int kind : {1, 2})
            for (const QString& r : auditRows(kind))
                audit << QString::number(kind) + u'|' + r;
        EXPECT_EQ(audit.join(u'/'), QString::fromLatin1(c.audit));
        if (c.coinPaid < 0)
            EXPECT_TRUE(coins.paid.empty());
        else
            EXPECT_EQ(coins.paid, std::vector<int16_t>{int16_t(c.coinPaid)});
        EXPECT_TRUE(ModalWindowCalls().isEmpty()) << ModalWindowCalls().join(u',').toStdString();
        ASSERT_FALSE(events.empty());
        EXPECT_FALSE(events.back().endNow);
    }
    // A cleared key number keeps the cursor in its code cell.
    oneLine();
    enter(2, QStringLiteral("1001"));
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(cursorCol(), int(ColCode));
    // A quantity on row 1 has no line above: it stays.
    ClearGrid(*w->vaSpread1);
    enter(1, QStringLiteral("3"));
    EXPECT_EQ(cell(1, ColCode), QStringLiteral("3"));
    EXPECT_TRUE(auditRows(2).isEmpty());
}

TEST_P(CommandCodes, WindowCodesOpenTheirWindowWithTheScannerOff)
{
    ASSERT_TRUE(scanning());
    // Recalls that find nothing, so that their panels open.
    recallServices().RecallBySlipNo = [](frmMain&, const QString&) {};
    recallServices().RecallByApproval = [](frmMain&, const QString&) {};
    for (const char* name : {"frmGdsCode", "frmMidInput", "frmCardCancel", "frmOisang", "frmOiReturn", "frmCust",
                             "frmTrsHelp"})
        window(name);
    struct Case {
        const char* code;
        const char* windows;   // in order, with the scanner's state while open
        const char* cellAfter;
        bool endsAtOnce;
    };
    const Case cases[] = {
        {"2700", "frmCust:off", "", false},
        {"2800", "frmTrsHelp:off", "", false},
        {"2900", "frmGdsCode:off", "", false},
        {"3000", "frmOisang:off", "", false},
        {"4000", "frmMidInput:off", "", false},
        {"5000", "frmTrsHelp:off,frmOiReturn:off", "", false},
        {"6000", "", "", true},
        {"7000", "", "", false},
        {"8000", "frmCardCancel:off", "", false},
        {"8888", "", "", true},
        {"2702", "", "2702", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        oneLine();
        windows.clear();
        enter(2, QString::fromLatin1(c.code));
        EXPECT_EQ(windows.join(u','), QString::fromLatin1(c.windows));
        EXPECT_EQ(cell(2, ColCode), QString::fromLatin1(c.cellAfter));
        EXPECT_TRUE(scanning());
        EXPECT_TRUE(w->vaSpread1->isEnabled() || c.endsAtOnce);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().endNow, c.endsAtOnce);
        EXPECT_EQ(w->txtTrsNo->text(), QStringLiteral("88000"));
        w->fraCard->hide();
        w->fraChtNo->hide();
        w->vaSpread1->setEnabled(true);
    }
    // The two panel codes: the grid disabled, the panel shown with an empty box.
    oneLine();
    enter(2, QStringLiteral("6000"));
    EXPECT_TRUE(w->fraCard->isVisible());
    EXPECT_FALSE(w->vaSpread1->isEnabled());
    w->fraCard->hide();
    w->vaSpread1->setEnabled(true);
    enter(2, QStringLiteral("8888"));
    EXPECT_TRUE(w->fraChtNo->isVisible());
    EXPECT_TRUE(w->txtChtNo->text().isEmpty());
}

TEST_P(CommandCodes, PicksOfTheWindowsComeBackToTheSale)
{
    // 2700: the picked customer's card goes through the grid as a typed code.
    window("frmCust", [] { CustPickResult.Text = QStringLiteral("2000000000017"); });
    oneLine();
    enter(2, QStringLiteral("2700"));
    EXPECT_EQ(enters, (QStringList{QStringLiteral("2|2700"), QStringLiteral("2|2000000000017")}));
    // ... and not while the integrated customer server is configured: the code stays.
    CstServerState = 1;
    windows.clear();
    enter(2, QStringLiteral("2700"));
    EXPECT_TRUE(windows.isEmpty());
    EXPECT_EQ(cell(2, ColCode), QStringLiteral("2700"));
    CstServerState = 0;

    // 3000: the account the credit-sales window leaves becomes the sale's, then is forgotten.
    window("frmOisang", [] { CreditPickTrsNo = C(123); });
    oneLine();
    enter(2, QStringLiteral("3000"));
    EXPECT_EQ(w->txtTrsNo->text(), QStringLiteral("123"));
    EXPECT_EQ(SaleTrs.TcdKey, C(7));
    EXPECT_TRUE(CreditPickTrsNo.isZero());
    EXPECT_TRUE(cell(2, ColCode).isEmpty());
    // Offline the code is cleared and nothing opens.
    PosOnLineMode = 2;
    windows.clear();
    enter(2, QStringLiteral("3000"));
    EXPECT_TRUE(windows.isEmpty());
    EXPECT_TRUE(events.back().endNow);
    PosOnLineMode = 1;

    // 7000: the last written sale reprinted; the records the printing reads are put back.
    LastWrittenChit = {QStringLiteral("20210715"), 42};
    CurrentCstRec.CcdKey = C(9);
    WatChitRec.WctChtNo = 5;
    QStringList printed;
    commandCodeServices().PrintReceipt = [&](const QString& date, int32_t no, int16_t kind) {
        printed << date + u'/' + QString::number(no) + u'/' + QString::number(kind);
        CurrentCstRec.CcdKey = C(1);
        WatChitRec.WctChtNo = 0;
    };
    enter(2, QStringLiteral("7000"));
    EXPECT_EQ(printed, QStringList{QStringLiteral("20210715/42/6")});
    EXPECT_EQ(CurrentCstRec.CcdKey, C(9));
    EXPECT_EQ(WatChitRec.WctChtNo, 5);
    EXPECT_TRUE(cell(2, ColCode).isEmpty());
    // The real reprint rebuilds the slip from the database and says so when it is not there.
    ResetCommandCodeServices();
    if (!SchemaTableExists(MainConn, QStringLiteral("PsnCode")))
        CreateCatalogueTable(MainConn, QStringLiteral("PsnCode"), QStringLiteral("PsnCode"));
    const size_t boxes = services.msg.boxes.size();
    enter(2, QStringLiteral("7000"));
    ASSERT_EQ(services.msg.boxes.size(), boxes + 1);
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("영수증을 찾을수없습니다."));
    EXPECT_EQ(CurrentCstRec.CcdKey, C(9));

    // 2702: the delivery slip of the sale's customer, again on every Enter; the code stays.
    QStringList slips;
    commandCodeServices().PrintDeliverySlip = [&](Currency cst, const QString& date, int32_t no, Currency amount,
                                                  int16_t hold, const QString& extra) {
        slips << cst.toString() + u'/' + date + u'/' + QString::number(no) + u'/' + amount.toString() + u'/'
                     + QString::number(hold) + u'/' + extra;
        CurrentCstRec.CcdKey = C(1);
    };
    enter(2, QStringLiteral("2702"));
    press(13);
    EXPECT_EQ(slips, QStringList(2, QStringLiteral("9/20210715/0/0/0/")));
    EXPECT_EQ(cell(2, ColCode), QStringLiteral("2702"));
    EXPECT_EQ(CurrentCstRec.CcdKey, C(9));
    // Without a receipt printer nothing is printed.
    PosSettings.giSetPrint = 0;
    press(13);
    EXPECT_EQ(slips.size(), 2);
}

TEST_P(CommandCodes, ScreenPrintAndCreditRepayment)
{
    // 2701: the screen's goods printed with their audit row; the code goes, the cursor stays.
    int printed = 0;
    commandCodeServices().ScreenGoodsPrint = [&](frmMain&) { return ++printed > 0; };
    oneLine();
    enter(2, QStringLiteral("1999"));
    enter(3, QStringLiteral("2701"));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(auditRows(kLogScreenPrint), QStringList{QStringLiteral("1|1,101,1,1500,1500;2,102,1,700,700")});
    EXPECT_TRUE(cell(3, ColCode).isEmpty());
    EXPECT_EQ(w->vaSpread1->activeRow(), 3);
    // Nothing reached the printer (Cancel, a failed port): no audit row.
    commandCodeServices().ScreenGoodsPrint = [&](frmMain&) { ++printed; return false; };
    clearAudit();
    enter(3, QStringLiteral("2701"));
    EXPECT_EQ(printed, 2);
    EXPECT_TRUE(auditRows(kLogScreenPrint).isEmpty());
    EXPECT_TRUE(cell(3, ColCode).isEmpty());
    ClearGrid(*w->vaSpread1);
    enter(1, QStringLiteral("2701"));
    EXPECT_EQ(printed, 2);

    // 3000 with a credit sale picked for repayment: its audit row, the grid rebuilt from the
    // customer's card and the slip's lines, and no bundle rules in this event.
    insert(QStringLiteral("CstCode"), {{"CcdKey", C(9)}, {"CcdNo", C(900)}, {"CcdBarcode", QStringLiteral("2000000000017")}});
    window("frmOisang", [] {
        PresetChtFlag = 1;
        PresetChtNo = 15;
        PanChitRec.PctHab = Currency::fromInt(5000);
        PanChitRec.PctCstKey = Currency::fromInt(9);
    });
    int loaded = 0;
    commandCodeServices().LoadSaleLinesToGrid = [&](frmMain&) { ++loaded; };
    oneLine();
    enter(2, QStringLiteral("3000"));
    EXPECT_EQ(auditRows(kLogCreditPicked), QStringList{QStringLiteral("2|15,5000")});
    EXPECT_EQ(enters, (QStringList{QStringLiteral("2|3000"), QStringLiteral("1|2000000000017")}));
    EXPECT_EQ(GridHasLines(*w->vaSpread1), 0);   // the milk line went with the old grid
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(events.back().skipBundle);
    EXPECT_EQ(windows, QStringList{QStringLiteral("frmOisang:off")});
    EXPECT_TRUE(scanning());
}

class CashReceiptAloneTest : public CommandCodes {
protected:
    // The cash-receipt dialog approving 10,000 won.
    void approving()
    {
        window("frmMoneyChk", [this] {
            dialogSawAlone = CashReceiptAlone;
            dialogAmount = CashReceiptAmount;
            PanMoneyRow& m = PanMoneyRec;
            m.PmoYear = 2021;
            m.PmoMon = 7;
            m.PmoDay = 15;
            m.PmoDate = QStringLiteral("20210715");
            m.PmoPosNo = 3;
            m.PmoHab = C(10000);
            m.PmoCardNo = QStringLiteral("01012345678");
            m.PmoCmitNo = QStringLiteral("12345678");
            m.PmoCmitDate = QStringLiteral("210715");
            m.PmoWrtDate = QStringLiteral("20210715");
            m.PmoWrtTime = QStringLiteral("103000");
            HelpParams.Result = 1;
        });
    }
    QString slipRows()
    {
        Recordset rs = conn().query(QStringLiteral("SELECT PmoNo, PmoChtNo, PmoHab, PmoTax, PmoGum, PmoBuga, PmoCmitNo "
                                                   "FROM PanMoney2107 ORDER BY PmoNo"));
        QStringList rows;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList f;
            for (int i = 0; i < 7; ++i)
                f << (i == 6 ? rs.getText(i) : rs.getMoney(i).toString());
            rows << f.join(u',');
        }
        return rows.join(u'/');
    }
    int16_t dialogSawAlone = 0;
    Currency dialogAmount = C(-1);
};

TEST_P(CashReceiptAloneTest, WithASaleNothingIsIssued)
{
    approving();
    oneLine();
    PanMoneyRec.PmoHab = C(5);
    enter(2, QStringLiteral("7777"));
    EXPECT_TRUE(windows.isEmpty());
    EXPECT_TRUE(PanMoneyRec.PmoHab.isZero());
    EXPECT_EQ(cell(2, ColCode), QStringLiteral("7777"));
    EXPECT_TRUE(scanning());
    EXPECT_EQ(slipRows(), QString());
}

TEST_P(CashReceiptAloneTest, WithoutASaleTheMoneySlipIsStoredWithItsSupplyAndVat)
{
    approving();
    CurrentCstRec.CcdKey = C(9);
    enter(1, QStringLiteral("7777"));
    EXPECT_EQ(windows, QStringList{QStringLiteral("frmMoneyChk:off")});
    EXPECT_EQ(dialogSawAlone, 1);
    EXPECT_EQ(dialogAmount, C(0));
    EXPECT_EQ(CashReceiptAlone, 0);
    EXPECT_EQ(slipRows(), QStringLiteral("1,0,10000,10000,9091,909,12345678"));
    EXPECT_TRUE(PanMoneyRec.PmoCmitNo.isEmpty());
    EXPECT_TRUE(CurrentCstRec.CcdKey.isZero());   // the customer left the screen
    EXPECT_EQ(cell(1, ColCode), QStringLiteral("7777"));
    EXPECT_TRUE(scanning());
    EXPECT_TRUE(services.msg.boxes.empty());

    // A cancelled dialog, and one that leaves no approval, store nothing.
    window("frmMoneyChk", [] { HelpParams.Result = 0; PanMoneyRec.PmoCmitNo = QStringLiteral("1"); });
    press(13);
    window("frmMoneyChk", [] { HelpParams.Result = 1; PanMoneyRec.PmoHab = C(3000); });
    press(13);
    EXPECT_EQ(slipRows(), QStringLiteral("1,0,10000,10000,9091,909,12345678"));
}

TEST_P(CashReceiptAloneTest, ANumberTakenMeanwhileGetsTheNextAndOtherFailuresAreKept)
{
    approving();
    // Another terminal stores money slip 1 between our lookup and our insert. The slip is written in
    // a transaction: on PostgreSQL the other terminal's insert lands between the two; SQLite's
    // write transaction keeps it out, so there it lands before our number's probe.
    bool raced = false;
    Connection other;
    if (isPostgres())
        other.open(conn().connText(), ShareMode::Separate);
    SetStatementHook([&](const QString& sql) {
        const char* at = isPostgres() ? "Insert Into PanMoney2107" : "And PmoNo=1";
        if (raced || !sql.contains(QLatin1String(at)))
            return;
        raced = true;
        (isPostgres() ? other : conn()).execute(QStringLiteral("INSERT INTO PanMoney2107 (PmoYear, PmoMon, PmoDay, PmoDate, PmoNo, PmoChtNo, "
                                      "PmoPosNo, PmoPsnKey, PmoHab, PmoTax, PmoGum, PmoBuga, PmoNtx, PmoCardNo, PmoCmitNo, "
                                      "PmoCmitDate, PmoWrtDate, PmoWrtTime, PmoJunsong, PmoSss1, PmoSss2, PmoSss3, "
                                      "PmoSss4, PmoSss5) VALUES (2021, 7, 15, '20210715', 1, 0, 4, 0, 500, 500, 455, "
                                      "45, 0, '', '99990000', '210715', '20210715', '102900', 0, 0, 0, 0, 0, 0)"));
    });
    enter(1, QStringLiteral("7777"));
    SetStatementHook({});
    EXPECT_TRUE(raced);
    EXPECT_EQ(slipRows(), QStringLiteral("1,0,500,500,455,45,99990000/2,0,10000,10000,9091,909,12345678"));
    EXPECT_TRUE(services.msg.boxes.empty());

    // The month's table is gone: the cashier is told, and the whole row is in the daily log.
    PosSettings.giSetLog = 1;
    conn().execute(QStringLiteral("DROP TABLE PanMoney2107"));
    press(13);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    const QString text = services.msg.boxes[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("현금영수증 승인 내역을 저장하지 못했습니다."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12345678")));
    EXPECT_TRUE(text.contains(QStringLiteral("10,000")));
    // The engine's words (the table named as either engine spells it) are in the log under the
    // box's reference, not in the box.
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("oney2107"));
    QFile log(QDir(LogFolder()).filePath(QStringLiteral("Log20210715.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString line = FromCp949(log.readAll());
    EXPECT_TRUE(line.contains(QStringLiteral(",502,[PanMoney 저장오류] "))) << line.toStdString();
    for (const char* field : {"PmoHab=10000", "PmoGum=9091", "PmoBuga=909", "PmoCmitNo=12345678",
                              "PmoCmitDate=210715", "PmoCardNo=010****5678", "PmoWrtTime=103000"})
        EXPECT_TRUE(line.contains(QLatin1String(field))) << field;
    // The customer's identity never reaches the daily log.
    EXPECT_FALSE(line.contains(QStringLiteral("01012345678")));
    EXPECT_TRUE(PanMoneyRec.PmoCmitNo.isEmpty());
    EXPECT_TRUE(scanning());
}

TEST_P(CashReceiptAloneTest, TheRealDialogIssuesAReceiptWithoutASaleThroughTheNetwork)
{
    createTables({"CardLog", "CardOpen", "NetCarry"});
    insert(QStringLiteral("ComCode"), {{"ComPrtName", QStringLiteral("제브마트")}});
    insert(QStringLiteral("CstCode"), {{"CcdKey", 9}, {"CcdBank", QStringLiteral("010-5555-6666")}});
    QTemporaryDir dir;
    PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("printer.out"));
    PosSettings.giSetVan = kVanNice;
    LoginUser.LogPsnKey = C(7);
    van::sim::RegisterSimulators();
    SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
    RegisterCashReceiptWindow();
    CurrentCstRec.CcdKey = C(9);
    CurrentCstRec.CcdBank = QStringLiteral("010-5555-6666");

    // The dialog offers the customer's number; the cashier types the amount and presses Enter.
    bool typed = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* d = qobject_cast<frmMoneyChk*>(QApplication::activeModalWidget());
        QWidget* f = QApplication::focusWidget();
        if (typed || !d || !f || f->window() != d)
            return;
        typed = true;
        EXPECT_EQ(d->txtiCard->text(), QStringLiteral("010-5555-6666"));
        EXPECT_EQ(d->txtiGum->text(), QString());
        QTest::keyClick(f, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10000"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    driver.start();
    enter(1, QStringLiteral("7777"));
    SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("0"));
    RegisterModalWindow(QStringLiteral("frmMoneyChk"), {});
    EXPECT_TRUE(typed);

    ASSERT_EQ(van::sim::CurrentScript().niceRequests.size(), 1u);
    EXPECT_TRUE(FromCp949(van::sim::CurrentScript().niceRequests[0]).startsWith(QStringLiteral("0200") + QChar(28)));
    // Stored once, with the supply and VAT of its amount, the customer gone from the screen.
    EXPECT_EQ(slipRows(), QStringLiteral("1,0,10000,10000,9091,909,30012345"));
    const Recordset m = conn().query(QStringLiteral("SELECT PmoCardNo, PmoCmitDate, PmoPosNo, PmoPsnKey FROM PanMoney2107"));
    EXPECT_EQ(m.getText(0), QStringLiteral("****6666"));
    EXPECT_EQ(m.getText(1), QStringLiteral("210715"));
    EXPECT_EQ(m.getInt(2), 3);
    EXPECT_EQ(m.getMoney(3), C(7));
    EXPECT_TRUE(CurrentCstRec.CcdKey.isZero());
    EXPECT_TRUE(PanMoneyRec.PmoCmitNo.isEmpty());
    EXPECT_TRUE(QFile(PosSettings.gsSetPrnPort).size() > 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM PosLogs2107 WHERE PlgSel=108")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CardLog WHERE ClgGbn=10 AND ClgData='NICE_NICEVCAT : 00010000'")), 1);
    EXPECT_TRUE(scanning());
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST(CashReceiptSplit, SupplyIsTheTotalOverElevenTenthsRoundedHalfUp)
{
    struct Case { long long total, gum, buga; };
    const Case cases[] = {{10000, 9091, 909}, {11, 10, 1}, {1, 1, 0}, {0, 0, 0}, {5, 5, 0}, {6, 5, 1},
                          {1100, 1000, 100}, {99999999, 90909090, 9090909}, {-10000, -9091, -909}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const SupplySplit s = CashReceiptSplit(Currency::fromInt(c.total));
        EXPECT_EQ(s.Gum, Currency::fromInt(c.gum));
        EXPECT_EQ(s.Buga, Currency::fromInt(c.buga));
    }
}

} // namespace

ZEVPOS_DB_TEST(CommandCodes);
ZEVPOS_DB_TEST(CashReceiptAloneTest);
