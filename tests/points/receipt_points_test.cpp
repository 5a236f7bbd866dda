// Points from an earlier receipt on both engines: the barcode parse, the refusals in their order
// with the date limit across a January work date, the posting on the store's tables and on the
// customer server's month table (running totals only for sales), every statement and COMMIT of a
// posting failed in turn, a receipt two terminals loaded credited once, the slips' bytes, and the
// window from a typed barcode to the slip.
#include "sale/screen_fixture.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "customer/receipt_points.h"
#include "db/cst_server.h"
#include "devices/printer_port.h"
#include "exchange/server_tables.h"
#include "points/cst_padd_frm.h"
#include "points/points_slips.h"
#include "screen/sale_window_results.h"
#include "slips/text_date_routines.h"
#include "support/amount_box_table.h"
#include "support/failure_box.h"
#include "support/scripted_services.h"
#include "support/table_rows.h"
#include "db/schema.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

TEST(ReceiptBarcodeParse, FourteenDigitsOnly)
{
    const std::optional<ReceiptBarcode> b = ParseReceiptBarcode(QStringLiteral("21060900012345"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->year, 2021);
    EXPECT_EQ(b->month, 6);
    EXPECT_EQ(b->day, 9);
    EXPECT_EQ(b->chtNo, 123);
    EXPECT_EQ(b->check, 45);
    for (const char* bad : {"2106090001234", "210609000123456", "2106090001234x", ""})
        EXPECT_FALSE(ParseReceiptBarcode(QString::fromLatin1(bad))) << bad;
}

TEST(ReceiptPostingRefusals, InTheirOrderAndTheDateLimit)
{
    PointsReceiptRec r{2021, 6, 9, 123, Currency::fromInt(12000), Currency::fromInt(120), {}, 0, {}, false};
    PointsCustomerRec c;
    c.key = Currency::fromInt(55);
    c.number = 55;
    EXPECT_EQ(ReceiptPostingRefusal(r, c, 2021, 7), QString());
    struct Case { const char* what; std::function<void(PointsReceiptRec&, PointsCustomerRec&)> change; int16_t y, m; const char16_t* text; };
    const Case cases[] = {
        {"no slip", [](auto& x, auto&) { x.chtNo = 0; x.points = {}; }, 2021, 7, u"* 판매 전표가 없습니다 ..... !"},
        {"no points", [](auto& x, auto&) { x.points = {}; x.cstKey = Currency::fromInt(9); }, 2021, 7, u"* 판매 포인트가 없습니다 ..... !"},
        {"taken", [](auto& x, auto& y) { x.cstKey = Currency::fromInt(9); y.key = {}; }, 2021, 7, u"* 이미 등록한 전표입니다 ..... !"},
        {"no customer", [](auto&, auto& y) { y.number = 0; }, 2021, 7, u"* 고객을 선택 하십시오 ..... !"},
        {"two months back", [](auto&, auto&) {}, 2021, 8, u"* 기일경과 (당월,전월만 해당됨) ..... !"},
        {"last day before the month before", [](auto& x, auto&) { x.month = 5; x.day = 31; }, 2021, 7, u"* 기일경과 (당월,전월만 해당됨) ..... !"},
        {"December in January", [](auto& x, auto&) { x.year = 2020; x.month = 12; x.day = 1; }, 2021, 1, u""},
        {"November in January", [](auto& x, auto&) { x.year = 2020; x.month = 11; x.day = 30; }, 2021, 1, u"* 기일경과 (당월,전월만 해당됨) ..... !"},
        {"a return", [](auto& x, auto&) { x.amount = -x.amount; x.points = -x.points; }, 2021, 6, u""},
    };
    for (const Case& k : cases) {
        PointsReceiptRec rr = r;
        PointsCustomerRec cc = c;
        k.change(rr, cc);
        EXPECT_EQ(ReceiptPostingRefusal(rr, cc, k.y, k.m), QString::fromUtf16(k.text)) << k.what;
    }
}

class ReceiptPoints : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CstWnjg", "PanChit:PanChit2106"});
        insert(QStringLiteral("CstCode"), {{"CcdKey", 55}, {"CcdNo", 55}, {"CcdName", QStringLiteral("홍길동")},
                                           {"CcdBarcode", QStringLiteral("2900000000555")}, {"CcdEMail", QStringLiteral("한빛상회")},
                                           {"CcdHp", QStringLiteral("010-1111-2222")}, {"CcdVelda", 50000},
                                           {"CcdJumsu", 800}, {"CcdTvelda", 90000}, {"CcdTjumsu", 900}});
        receipt(123, 12000, 120);
        WorkDate = {2021, 7, 15};
        LoginUser.PcdNo = Currency::fromInt(7);
    }
    void receipt(int no, int amount, int points, int cstKey = 0)
    {
        insert(QStringLiteral("PanChit2106"), {{"PctYear", 2021}, {"PctMon", 6}, {"PctDay", 9}, {"PctDate", QStringLiteral("20210609")},
                                               {"PctChtNo", no}, {"PctHab", amount}, {"PctChk", points}, {"PctCstKey", cstKey}},
               "PanChit");
    }
    QString totals(Connection& c)
    {
        const Recordset r = c.query(QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdTvelda, CcdTjumsu FROM CstCode WHERE CcdKey=55"));
        return QStringList{r.getMoney(0).toString(), r.getMoney(1).toString(), r.getMoney(2).toString(), r.getMoney(3).toString()}
            .join(u'/');
    }
    int attached(int no)
    {
        return count(QStringLiteral("SELECT PctCstKey FROM PanChit2106 WHERE PctChtNo=%1").arg(no));
    }
    std::pair<PointsReceiptRec, PointsCustomerRec> loaded(int no, bool server = false)
    {
        Connection& customers = server ? CstServerConn : MainConn;
        const PointsReceiptRec r = LoadReceiptForPoints(2021, 6, 9, no, customers);
        return {r, LoadCustomerForPoints(customers, 0, 55, {}, r)};
    }
    // The customer server: a database of its own with the customer and the month's ledger table.
    void openCustomerServer()
    {
        const QString server = makeDatabase();
        CstServerConn.open(server, ShareMode::Separate);
        CreateCatalogueTable(CstServerConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"));
        for (const QString& sql : CstWnjgTStatements(QStringLiteral("CstWnjgT2106"), engine()))
            CstServerConn.execute(sql);
        testrows::InsertRow(CstServerConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55}, {QStringLiteral("CcdVelda"), 50000},
                             {QStringLiteral("CcdJumsu"), 800}, {QStringLiteral("CcdTvelda"), 90000}, {QStringLiteral("CcdTjumsu"), 900}});
        CstServerSettings.SupTrsNo = 12;
        createTables({"PointsOpen"});
    }
    // The window shown and active, so that focus moves raise its leave handlers.
    bool showActive(CstPaddFrm& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        return WaitFor([&] { return w.isActiveWindow(); });
    }
    // The receipt typed into the window by its barcode and the customer by his card.
    void typeReceiptAndCustomer(CstPaddFrm& w)
    {
        const int16_t check = ChitBarcodeCheck(Currency::fromInt(12000));
        ASSERT_TRUE(showActive(w));
        w.PanStringTxt->setFocus();
        ASSERT_TRUE(WaitFor([&] { return w.PanStringTxt->hasFocus(); }));
        QTest::keyClicks(w.PanStringTxt, QStringLiteral("21-0609-000123-%1").arg(check, 2, 10, QLatin1Char('0')));
        QTest::keyClick(w.PanStringTxt, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return !w.PanHabLbl->text().isEmpty(); }));
        EXPECT_EQ(w.PanHabLbl->text(), QStringLiteral("12,000"));
        EXPECT_EQ(w.PanChitTxt->text(), QStringLiteral("123"));
        EXPECT_TRUE(w.PanStringTxt->text().isEmpty());
        ASSERT_TRUE(WaitFor([&] { return w.CstStringTxt->hasFocus(); }));
        QTest::keyClicks(w.CstStringTxt, QStringLiteral("2900000000555"));
        QTest::keyClick(w.CstStringTxt, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return w.CstNameLbl->text() == u"홍길동"; }));
        EXPECT_EQ(w.CstNpointLbl->text(), QStringLiteral("920"));
    }
};

TEST_P(ReceiptPoints, PostingOnTheStoresTables)
{
    MainConn.open(connText());
    auto [r, c] = loaded(123);
    EXPECT_EQ(r.amount, Currency::fromInt(12000));
    EXPECT_EQ(c.newAmount, Currency::fromInt(62000));
    EXPECT_EQ(c.newPoints, Currency::fromInt(920));
    ASSERT_EQ(PostReceiptPoints(r, c, false), ReceiptPosting::Posted);
    EXPECT_EQ(totals(conn()), QStringLiteral("62000/920/102000/1020"));
    EXPECT_EQ(attached(123), 55);
    const Recordset row = conn().query(QStringLiteral("SELECT CwjChtNo, CwjYVelda, CwjVelda, CwjNVelda, CwjNJumsu, CwjSss1, "
                                                      "CwjRVelda, CwjGods, CwjBigo FROM CstWnjg"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.getInt(0), 1);
    EXPECT_EQ(row.getMoney(1), Currency::fromInt(50000));
    EXPECT_EQ(row.getMoney(3), Currency::fromInt(62000));
    EXPECT_EQ(row.getMoney(4), Currency::fromInt(920));
    EXPECT_EQ(row.getInt(5), 1);
    EXPECT_EQ(row.getText(7).trimmed(), QStringLiteral("고객점수추가(영수증)"));
    EXPECT_EQ(row.getText(8).trimmed(), QStringLiteral("Pos[3]"));

    // A return: the current figures drop, the running totals stay.
    receipt(124, -12000, -120);
    auto [rr, cc] = loaded(124);
    ASSERT_EQ(PostReceiptPoints(rr, cc, false), ReceiptPosting::Posted);
    EXPECT_EQ(totals(conn()), QStringLiteral("50000/800/102000/1020"));

    // The customer gone: nothing at all, the receipt not attached either.
    receipt(125, 1000, 10);
    auto [r3, c3] = loaded(125);
    conn().execute(QStringLiteral("UPDATE CstCode SET CcdKey=56 WHERE CcdKey=55"));
    EXPECT_EQ(PostReceiptPoints(r3, c3, false), ReceiptPosting::CustomerGone);
    EXPECT_EQ(attached(125), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CstWnjg")), 2);
}

TEST_P(ReceiptPoints, PostingOnTheCustomerServersMonthTable)
{
    MainConn.open(connText());
    openCustomerServer();
    auto [r, c] = loaded(123, true);
    ASSERT_EQ(PostReceiptPoints(r, c, true), ReceiptPosting::Posted);
    EXPECT_EQ(attached(123), 55);
    EXPECT_EQ(totals(CstServerConn), QStringLiteral("62000/920/102000/1020"));
    EXPECT_EQ(totals(conn()), QStringLiteral("50000/800/90000/900"));   // the store's copy is not the ledger's
    const Recordset row = CstServerConn.query(QStringLiteral("SELECT CwjComNo, CwjMon, CwjSss1 FROM CstWnjgT2106"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.getInt(0), 12);
    EXPECT_EQ(row.getInt(1), platform::Now().date().month());   // the row's own date is today's
    CstServerConn.close();
}

TEST_P(ReceiptPoints, EachStatementAndCommitFailedInTurn)
{
    MainConn.open(connText());
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        conn().execute(QStringLiteral("UPDATE PanChit2106 SET PctCstKey=0"));
        const QString before = totals(conn());
        const int rows = count(QStringLiteral("SELECT count(*) FROM CstWnjg"));
        auto [r, c] = loaded(123);
        int seen = 0;
        bool failed = false;
        SetStatementHook([&](const QString& sql) {
            if (sql.startsWith(QStringLiteral("ROLLBACK")))
                return;
            if (++seen == nth) {
                failed = true;
                throw PosError(-1, QStringLiteral("장애"));
            }
        });
        bool threw = false;
        try {
            PostReceiptPoints(r, c, false);
        } catch (const PosError&) {
            threw = true;
        }
        SetStatementHook({});
        EXPECT_EQ(threw, failed);
        const bool done = totals(conn()) != before;
        EXPECT_EQ(done, !threw);
        EXPECT_EQ(attached(123) == 55, done);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CstWnjg")), rows + (done ? 1 : 0));
        if (!failed)
            break;
        ASSERT_LT(nth, 30);
    }
}

TEST_P(ReceiptPoints, AReceiptTwoTerminalsLoadedIsCreditedOnce)
{
    MainConn.open(connText());
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "customer server" : "store's tables");
        conn().execute(QStringLiteral("UPDATE PanChit2106 SET PctCstKey=0"));
        if (server)
            openCustomerServer();
        Connection& customers = server ? CstServerConn : conn();
        const QString before = totals(customers);
        const QString ledger = server ? QStringLiteral("CstWnjgT2106") : QStringLiteral("CstWnjg");
        const int rows = int(customers.query(QStringLiteral("SELECT count(*) FROM ") + ledger).getInt64(0));
        // Both terminals loaded the receipt while it was still unattached.
        auto [r1, c1] = loaded(123, server);
        auto [r2, c2] = loaded(123, server);
        EXPECT_EQ(PostReceiptPoints(r1, c1, server), ReceiptPosting::Posted);
        EXPECT_EQ(PostReceiptPoints(r2, c2, server), ReceiptPosting::AlreadyRegistered);
        EXPECT_EQ(before, QStringLiteral("50000/800/90000/900"));
        EXPECT_EQ(totals(customers), QStringLiteral("62000/920/102000/1020"));
        EXPECT_EQ(int(customers.query(QStringLiteral("SELECT count(*) FROM ") + ledger).getInt64(0)), rows + 1);
        EXPECT_EQ(attached(123), 55);
        EXPECT_EQ(MainConn.transDepth(), 0);
        if (server) {
            EXPECT_EQ(CstServerConn.transDepth(), 0);
            CstServerConn.close();
        }
    }
}

TEST_P(ReceiptPoints, TheWindowRefusesAReceiptAnotherTerminalPostedMeanwhile)
{
    open();
    CapturePrinterSink printer;
    SetPointsSlipSink(&printer);
    PosSettings.giSetPrint = 2;
    CstPaddMode = 0;
    CstPaddFrm w;
    typeReceiptAndCustomer(w);
    if (HasFatalFailure())
        return;
    // Another terminal posts the same receipt while this window shows it unattached.
    auto [r, c] = loaded(123);
    ASSERT_EQ(PostReceiptPoints(r, c, false), ReceiptPosting::Posted);
    services.msg.boxes.clear();
    HelpParams.Result = 0;
    w.cmdAction_Click(0);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("* 이미 등록한 전표입니다 ..... !"));
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("저장오류"));
    EXPECT_EQ(HelpParams.Result, 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.cmdSave->isEnabled());
    EXPECT_TRUE(printer.bytes.isEmpty());
    EXPECT_EQ(totals(conn()), QStringLiteral("62000/920/102000/1020"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CstWnjg")), 1);
    SetPointsSlipSink(nullptr);
}

// A posting to the customer server that stopped between its two COMMITs left a note: the window's
// next save finishes it (the receipt was attached: the points go to the server once) or drops it
// (main never attached the receipt: the save posts it as any other), and says what is true.
TEST_P(ReceiptPoints, TheWindowsSaveFinishesAPostingLeftHalfDone)
{
    open();
    openCustomerServer();
    CstServerState = 2;
    CstServerConn.execute(QStringLiteral("UPDATE CstCode SET CcdBarcode='2900000000555', CcdName='홍길동'"));
    PosSettings.giSetPrint = 0;
    CstPaddMode = 1;
    for (const bool attachedOnMain : {true, false}) {
        SCOPED_TRACE(attachedOnMain ? "main attached the receipt" : "main never did");
        conn().execute(QStringLiteral("UPDATE PanChit2106 SET PctCstKey=?"), {attachedOnMain ? 55 : 0});
        CstServerConn.execute(QStringLiteral("DELETE FROM CstWnjgT2106"));
        CstServerConn.execute(QStringLiteral("UPDATE CstCode SET CcdVelda=50000, CcdJumsu=800, CcdTvelda=90000, CcdTjumsu=900"));
        insert(QStringLiteral("PointsOpen"), {{"PopYear", 2021}, {"PopMon", 6}, {"PopDay", 9}, {"PopChtNo", 123}, {"PopCstKey", 55},
                                             {"PopTable", QStringLiteral("CstWnjgT2106")}, {"PopComNo", 12},
                                             {"PopDate", QStringLiteral("20210715")}, {"PopNo", 1}, {"PopTime", QStringLiteral("101500")},
                                             {"PopAmount", 12000}, {"PopPoints", 120}});
        CstPaddFrm w;
        typeReceiptAndCustomer(w);
        if (HasFatalFailure())
            return;
        services.msg.boxes.clear();
        w.cmdAction_Click(0);
        EXPECT_EQ(totals(CstServerConn), QStringLiteral("62000/920/102000/1020"));
        EXPECT_EQ(CstServerConn.query(QStringLiteral("SELECT count(*) FROM CstWnjgT2106")).getInt(0), 1);
        EXPECT_EQ(attached(123), 55);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM PointsOpen")), 0);
        if (attachedOnMain) {
            ASSERT_EQ(services.msg.boxes.size(), 1u);
            EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("* 이미 등록한 전표입니다 ..... !"));
        } else {
            EXPECT_TRUE(services.msg.boxes.empty());
        }
    }
    CstServerConn.close();
    CstServerState = 0;
}

TEST_P(ReceiptPoints, TheWindowFromABarcodeToTheSlip)
{
    frmMain& s = open();
    (void)s;
    CapturePrinterSink printer;
    SetPointsSlipSink(&printer);
    PosSettings.giSetPrint = 2;
    platform::FixedClock clock(QDateTime(QDate(2021, 7, 15), QTime(10, 30, 5)));
    platform::setClock(&clock);
    CstPaddMode = 0;
    CstPaddFrm w;
    typeReceiptAndCustomer(w);
    if (HasFatalFailure())
        return;
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_TRUE(w.CstPrintChk->isChecked());
    w.cmdAction_Click(0);
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(totals(conn()), QStringLiteral("62000/920/102000/1020"));

    const QString slip = FromCp949(printer.bytes);
    const QString expected = QStringLiteral("\x1b!\x20점 수 추 가(영수증)\r\n\x1b!")
                             + QChar(0) + QString(40, u'-') + QStringLiteral("\r\n")
                             + QStringLiteral("2021년 07월 15일") + QString(16, u' ') + QStringLiteral("10:30:05\r\n") + QString(40, u'-')
                             + QStringLiteral("\r\n전 표 번 호: 2021.06.09-000123\r\n고 객 번 호: 55\r\n"
                                              "바  코  드 : 2900000000555\r\n성명 (상호): 홍길동 (한빛상회)\r\n"
                                              "전 화 번 호: \r\n핸  드  폰 : 010-1111-2222\r\n")
                             + QStringLiteral("이 전 점 수: ") + QString(24, u' ') + QStringLiteral("800\r\n")
                             + QStringLiteral("추 가 점 수: ") + QString(24, u' ') + QStringLiteral("120\r\n")
                             + QStringLiteral("현 재 점 수: ") + QString(24, u' ') + QStringLiteral("920\r\n")
                             + QString(40, u'-') + QStringLiteral("\r\n계산대:0003       ") + QStringLiteral("   계산원:(0007)김계산\r\n")
                             + QStringLiteral("\r\n\r\n\r\n\r\n\r\n\x1bi");
    EXPECT_EQ(slip, expected);
    SetPointsSlipSink(nullptr);
    platform::setClock(nullptr);
}

// The customer search of the window refused by the database: said to have failed, as the sales
// screen says it, instead of finding nobody.
TEST_P(ReceiptPoints, AFailingCustomerSearchSaysSo)
{
    open();
    FailureLog log;
    CstPaddMode = 0;
    CstPaddFrm w;
    ASSERT_TRUE(showActive(w));
    w.CstStringTxt->setFocus();
    ASSERT_TRUE(WaitFor([&] { return w.CstStringTxt->hasFocus(); }));
    QTest::keyClicks(w.CstStringTxt, QStringLiteral("/1111"));
    services.msg.boxes.clear();
    SetStatementHook([](const QString& sql) {
        if (sql.contains(QStringLiteral("CstCode"), Qt::CaseInsensitive))
            throw PosError(-1, QStringLiteral("ERROR:  relation \"cstcode\" does not exist"));
    });
    QTest::keyClick(w.CstStringTxt, Qt::Key_Return);
    SetStatementHook({});
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("고객을 찾지 못했습니다.")));
    ExpectFailureBox(services.msg.boxes[0], log.text(), QStringLiteral("relation \"cstcode\" does not exist"),
                     QStringLiteral("고객검색"));
    EXPECT_TRUE(w.CstNameLbl->text().isEmpty());
}

// The receipt's date and slip boxes and the customer number read by the one guarded reader: a text
// put into a box is taken whole or refused with the message, the box keeping its number and the
// focus, and the first key typed next replaces it as ever; a refused paste loads nothing of its own.
TEST_P(ReceiptPoints, NumberBoxesTakePlainNumbersWholeAndRefuseTheRest)
{
    open();
    CstPaddMode = 0;
    CstPaddFrm w;
    ASSERT_TRUE(showActive(w));
    const auto cases = AmountBoxCases("", "", {{u"1,234", "1234", 1234}, {u"-5", nullptr}, {u"7.0", "7", 7}});
    for (QLineEdit* box : {w.PanYearTxt, w.PanMonTxt, w.PanDayTxt, w.PanChitTxt, w.CstNoTxt}) {
        TryAmountBoxTable(TypeOverTrial(box, w.CstStringTxt, QStringLiteral("12")), cases, services.msg);
    }

    // The receipt typed by its date and slip, then a paste the slip box refuses: the receipt
    // loaded on leaving is the one the box kept.
    const std::pair<QLineEdit*, const char*> typed[] = {
        {w.PanYearTxt, "2021"}, {w.PanMonTxt, "6"}, {w.PanDayTxt, "9"}, {w.PanChitTxt, "123"}};
    for (const auto& [box, text] : typed) {
        box->setFocus();
        ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }));
        box->setText(QString::fromLatin1(text));
    }
    w.PanChitTxt->setText(QStringLiteral("1e3"));
    w.CstStringTxt->setFocus();
    ASSERT_TRUE(WaitFor([&] { return w.CstStringTxt->hasFocus(); }));
    EXPECT_EQ(w.PanChitTxt->text(), QStringLiteral("123"));
    EXPECT_EQ(w.PanHabLbl->text(), QStringLiteral("12,000"));
    EXPECT_EQ(w.PointsReceipt.chtNo, 123);
}

// A date whose month has no sales table (the month code 0000 among them, which once named the base
// table in the check and the month's in the read; and any month while the check counted the rows
// of a count): the cashier is told there is no such slip, no
// receipt is loaded, the focus stays where the cashier moved it and saving posts nothing.
TEST_P(ReceiptPoints, ADateWhoseMonthHasNoSalesTableIsNoSlip)
{
    open();
    CstPaddMode = 0;
    CstPaddFrm w;
    ASSERT_TRUE(showActive(w));
    struct Case { const char* what; const char* year; const char* month; };
    const Case cases[] = {
        {"month code 0000", "2000", "100"},
        {"the year 7", "7", "6"},
        {"long before the store opened", "1999", "1"},
        {"a month past December", "2021", "13"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (QLineEdit* b : {w.PanYearTxt, w.PanMonTxt, w.PanDayTxt, w.PanChitTxt})
            b->clear();
        services.msg.boxes.clear();
        const std::pair<QLineEdit*, const char*> typed[] = {
            {w.PanYearTxt, k.year}, {w.PanMonTxt, k.month}, {w.PanDayTxt, "9"}, {w.PanChitTxt, "123"}};
        for (const auto& [box, text] : typed) {
            box->setFocus();
            ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }));
            box->setText(QString::fromLatin1(text));
        }
        w.CstStringTxt->setFocus();
        ASSERT_TRUE(WaitFor([&] { return w.CstStringTxt->hasFocus(); }));
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("* 판매 전표가 없습니다 ..... !"));
        EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("확인"));
        EXPECT_TRUE(w.CstStringTxt->hasFocus());
        EXPECT_TRUE(w.PanHabLbl->text().isEmpty());
        EXPECT_TRUE(w.PointsReceipt.amount.isZero());
        EXPECT_TRUE(w.PointsReceipt.cstKey.isZero());
    }

    // The customer chosen after the last of them: saving posts nothing.
    w.CstNoTxt->setFocus();
    ASSERT_TRUE(WaitFor([&] { return w.CstNoTxt->hasFocus(); }));
    w.CstNoTxt->setText(QStringLiteral("55"));
    w.cmdSave->setFocus();
    ASSERT_TRUE(WaitFor([&] { return w.CstNameLbl->text() == u"홍길동"; }));
    services.msg.boxes.clear();
    w.cmdAction_Click(0);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("저장오류"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(attached(123), 0);
    EXPECT_EQ(totals(conn()), QStringLiteral("50000/800/90000/900"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CstWnjg")), 0);
}

ZEVPOS_DB_TEST(ReceiptPoints);

} // namespace
