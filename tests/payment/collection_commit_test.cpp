// The credit collection: the partner's receivable as the window shows it, the collection slip and
// its tender list as written on both databases, the customer's points, the boxes driven with keys,
// and what a failing writer or a failing step after the write leaves.
#include "payment/commit_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "inquiry/collection_commit.h"
#include "inquiry/frm_oi_return.h"
#include "inquiry/receivable.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/amount_box_table.h"
#include "support/failure_box.h"
#include "support/show_active.h"
#include "support/table_rows.h"
#include "support/scripted_services.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace committest;

namespace {

const QString kHostileName = QStringLiteral("O'Neil \"한빛\" 식당; DROP TABLE x--");

class CollectionTest : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosSettings.giSetVan = 3;   // no card network: the card box alone
        PosSettings.giSetPrint = 0;
        SaleTrs = {Currency::fromInt(2), Currency::fromInt(88001), kHostileName};
        PresetChtFlag = 1;
        PresetChtNo = 20001;
    }
    void TearDown() override
    {
        window.reset();
        SaleTrs = {};
        ClearCurrentCstRec();
        CommitTest::TearDown();
    }
    frmOiReturn& openWindow()
    {
        window = std::make_unique<frmOiReturn>(&screen());
        // The window sees its keys first only while it is the active one.
        EXPECT_TRUE(ShowActive(*window));
        return *window;
    }
    void type(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    void key(Qt::Key k)
    {
        QWidget* to = window->focusWidget();
        QTest::keyClick(to ? to : window.get(), k);
    }
    // One value of the month's collection slip on the main database (or the terminal's copy).
    QString slip(const QString& column, bool local = false)
    {
        Connection& c = local ? PosConn : MainConn;
        const Recordset rs = c.query(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ")
                                     + (local ? QStringLiteral("PanChitT2107") : QStringLiteral("PanChit2107")));
        return rs.eof() ? QStringLiteral("<none>") : rs.getText(0);
    }
    int logRows(int kind)
    {
        return count(MainConn, QStringLiteral("SELECT count(*) FROM PosLogs2107 WHERE PlgSel=%1").arg(kind));
    }
    void sentSlip(int no, const char* date, int credit, int rgum, int sss2, int junsong, int trs = 2)
    {
        testrows::InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                            {{QStringLiteral("PctDate"), QLatin1String(date)}, {QStringLiteral("PctChtNo"), no},
                             {QStringLiteral("PctTrsKey"), trs}, {QStringLiteral("PctOiSang"), credit},
                             {QStringLiteral("PctRGum"), rgum}, {QStringLiteral("PctSss2"), sss2},
                             {QStringLiteral("PctJunsong"), junsong}});
    }
    std::unique_ptr<frmOiReturn> window;
};

TEST_P(CollectionTest, ReceivableTakesTheLedgerBaseTheSentCreditSalesAndTheCollections)
{
    // Credit sales of 30,000 (10,000 of them today) and a collection of 5,000 at the main database.
    sentSlip(20001, "20210703", 20000, 20000, 0, 1);
    sentSlip(20002, "20210715", 10000, 10000, 0, 1);
    sentSlip(3, "20210710", 0, 5000, 9, 1);
    sentSlip(20003, "20210715", 7000, 7000, 0, 0);    // not at the main database yet
    sentSlip(20004, "20210715", 9000, 9000, 0, 1, 5); // another partner
    struct Case {
        const char* what;
        int mcMisu, miMiji;
        const char* before, *today, *collected, *current;
    };
    const Case cases[] = {
        {"no ledger row", 0, 0, "20000", "10000", "5000", "25000"},
        {"a ledger base of 5,000", 7000, 2000, "25000", "10000", "5000", "30000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainConn.execute(QStringLiteral("DELETE FROM TrsMast2107"));
        if (c.mcMisu != 0)
            testrows::InsertRow(MainConn, QStringLiteral("TrsMast2107"), QStringLiteral("TrsMast"),
                                {{QStringLiteral("TmsTrsKey"), 2}, {QStringLiteral("TmsDate"), QStringLiteral("20210701")},
                                 {QStringLiteral("TmsMcMisu"), c.mcMisu}, {QStringLiteral("TmsMiMiji"), c.miMiji}});
        const TrsReceivable r = ReadTrsReceivable(Currency::fromInt(2), QStringLiteral("20210715"));
        EXPECT_EQ(r.Before.toString(), QLatin1String(c.before));
        EXPECT_EQ(r.Today.toString(), QLatin1String(c.today));
        EXPECT_EQ(r.Collected.toString(), QLatin1String(c.collected));
        EXPECT_EQ(r.Current.toString(), QLatin1String(c.current));
    }
    // The window shows them formatted.
    frmOiReturn& w = openWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("외매회수"));
    EXPECT_EQ(w.lblTsName->text(), kHostileName);
    EXPECT_EQ(w.txtBefore->text(), QStringLiteral("25,000"));
    EXPECT_EQ(w.txtNow->text(), QStringLiteral("10,000"));
    EXPECT_EQ(w.txtOiHab->text(), QStringLiteral("5,000"));
    EXPECT_EQ(w.txtResent->text(), QStringLiteral("30,000"));
    EXPECT_EQ(OiReturnMode, 1);

    // A month without its ledger has base 0; one without its slips has no sales and no collections.
    MainConn.execute(QStringLiteral("DROP TABLE TrsMast2107"));
    TrsReceivable r = ReadTrsReceivable(Currency::fromInt(2), QStringLiteral("20210715"));
    EXPECT_EQ(r.Current, Currency::fromInt(25000));
    r = ReadTrsReceivable(Currency::fromInt(2), QStringLiteral("20210815"));
    EXPECT_EQ(r.Current, Currency());
    EXPECT_EQ(r.Before, Currency());
}

TEST_P(CollectionTest, CashRoadWritesTheCollectionSlipOnBothDatabasesWithItsReceiptAndAuditRow)
{
    // The screen's own rows of this clock second would number the audit row on.
    MainConn.execute(QStringLiteral("DELETE FROM PosLogs2107"));
    frmOiReturn& w = openWindow();
    type(w.txtOiIpgum, QStringLiteral("15500"));
    EXPECT_EQ(w.txtOiIpgum->text(), QStringLiteral("15,500"));
    key(Qt::Key_Return);

    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(mainGroup(), (Group{1, 1, 0}));
    EXPECT_EQ(localGroup(), (Group{1, 1, 0}));
    EXPECT_EQ(slip(QStringLiteral("PctSss2")), QStringLiteral("9"));
    EXPECT_EQ(slip(QStringLiteral("PctSss2"), true), QStringLiteral("9"));
    EXPECT_EQ(slip(QStringLiteral("PctRGum")), QStringLiteral("15500"));
    EXPECT_EQ(slip(QStringLiteral("PctMoney")), QStringLiteral("15500"));
    EXPECT_EQ(slip(QStringLiteral("PctCard")), QStringLiteral("0"));
    EXPECT_EQ(slip(QStringLiteral("PctHab")), QStringLiteral("0"));
    EXPECT_EQ(slip(QStringLiteral("PctOiSang")), QStringLiteral("0"));
    // Sent where it went to main; on the terminal's own file it waits for the upload.
    EXPECT_EQ(slip(QStringLiteral("PctJunsong")), offline() ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(slip(QStringLiteral("PctTrsKey")), QStringLiteral("2"));
    EXPECT_EQ(slip(QStringLiteral("PctPosNo")), QStringLiteral("3"));
    EXPECT_EQ(slip(QStringLiteral("PctDate")), QStringLiteral("20210715"));
    const QString no = slip(QStringLiteral("PctChtNo"));
    EXPECT_GT(no.toInt(), 0);
    EXPECT_NE(no.toInt(), 20001);   // never the number of the credit sale picked for repayment
    // The collection counts against the partner at once; offline once the upload sent it.
    EXPECT_EQ(ReadTrsReceivable(Currency::fromInt(2), QStringLiteral("20210715")).Collected,
              offline() ? Currency() : Currency::fromInt(15500));

    // Receipt kind 8, and one audit row of kind 107 naming slip, 0 and the partner.
    EXPECT_TRUE(links.calls.contains(QStringLiteral("PrintReceiptFile 20210715 %1 8 0").arg(no)));
    EXPECT_TRUE(links.calls.filter(QStringLiteral("WriteSale")).isEmpty());   // no customer, nothing sent
    ASSERT_EQ(logRows(107), 1);
    const Recordset rs = MainConn.query(QStringLiteral("SELECT PlgNo, PlgSeq, PlgText1 FROM PosLogs2107 WHERE PlgSel=107"));
    EXPECT_EQ(rs.getInt(0), 1);
    EXPECT_EQ(rs.getInt(1), 0);
    EXPECT_EQ(rs.getText(2), no + QStringLiteral(",0,") + kHostileName);

    // The screen is reset for the next customer.
    EXPECT_EQ(GridHasLines(*screen().vaSpread1), 0);
    EXPECT_EQ(PresetChtFlag, 0);
    EXPECT_EQ(PresetChtNo, 0);
    EXPECT_EQ(PanChitRec.PctRGum, Currency());
    EXPECT_EQ(OiReturnMode, 1);   // stays until the tender window loads
}

// The collection's cash box read by the one guarded reader: a text put into the box holding 500
// is taken whole or refused with the message, the box emptied and keeping the focus, and the key
// typed next still lands; what is collected after a refusal is what was typed after it.
TEST_P(CollectionTest, CashBoxTakesPlainAmountsWholeAndRefusesTheRest)
{
    frmOiReturn& w = openWindow();
    w.txtOiIpgum->setFocus(Qt::OtherFocusReason);
    AmountBoxTrial t;
    t.box = w.txtOiIpgum;
    t.kept = QString();   // emptied
    t.afterKey = QStringLiteral("7");
    TryAmountBoxTable(t, AmountBoxCases("", "", {{u"-", "-"}, {u"1,234", "1,234", 1234}}), services.msg);
}

TEST_P(CollectionTest, CardBoxWithoutNetworkAndTheZeroAndOverlongRefusals)
{
    frmOiReturn& w = openWindow();
    // Cash road with an empty cash box does nothing, whatever the card box holds.
    key(Qt::Key_F2);
    EXPECT_FALSE(w.txtOiIpgum->isEnabled());
    EXPECT_TRUE(w.txtOiIpCard->isEnabled());
    type(w.txtOiIpCard, QStringLiteral("5000"));
    key(Qt::Key_F1);
    EXPECT_EQ(w.focusWidget(), w.txtOiIpgum);
    key(Qt::Key_Return);
    EXPECT_FALSE(w.isHidden());
    EXPECT_EQ(mainGroup(), None());

    // 14 characters are refused: told, the box emptied.
    type(w.txtOiIpgum, QStringLiteral("12345678901"));   // 14 with its commas
    ASSERT_NE(services.msg.last(), nullptr);
    EXPECT_EQ(services.msg.last()->text, QStringLiteral("입력된 숫자가 범위를 넘었습니다."));
    EXPECT_EQ(services.msg.last()->title, QStringLiteral("입력오류"));
    EXPECT_EQ(w.txtOiIpgum->text(), QString());
    // Letters are dropped as they come.
    type(w.txtOiIpgum, QStringLiteral("1o0x000"));
    EXPECT_EQ(w.txtOiIpgum->text(), QStringLiteral("10,000"));
    type(w.txtOiIpgum, QStringLiteral("10000"));
    key(Qt::Key_Return);

    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(slip(QStringLiteral("PctMoney")), QStringLiteral("10000"));
    EXPECT_EQ(slip(QStringLiteral("PctCard")), QStringLiteral("5000"));
    EXPECT_EQ(slip(QStringLiteral("PctRGum")), QStringLiteral("15000"));
    EXPECT_EQ(slip(QStringLiteral("PctCardNo")).trimmed(), QString());
}

TEST_P(CollectionTest, CardRoadTakesItsSignedAmountAndWritesNoAuditRow)
{
    PosSettings.giSetKey = 1;
    frmOiReturn& w = openWindow();
    key(Qt::Key_F3);
    w.txtOiIpCard->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_F10);   // the minus sign of the keyboard without one
    QTest::keyClicks(w.txtOiIpCard, QStringLiteral("5000"));
    EXPECT_EQ(w.txtOiIpCard->text(), QStringLiteral("-5,000"));
    key(Qt::Key_Return);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(slip(QStringLiteral("PctRGum")), QStringLiteral("-5000"));
    EXPECT_EQ(slip(QStringLiteral("PctCard")), QStringLiteral("-5000"));
    EXPECT_EQ(logRows(107), 0);
    PosSettings.giSetKey = 0;
}

TEST_P(CollectionTest, AWriterFailureRollsBothBackAndKeepsTheWindowWithItsAmounts)
{
    frmOiReturn& w = openWindow();
    type(w.txtOiIpgum, QStringLiteral("7000"));
    {
        saletest::FailStatement fail(QStringLiteral("PanListT2107"), 1, -1, QStringLiteral("디스크 가득"));
        key(Qt::Key_Return);
    }
    EXPECT_FALSE(w.isHidden());
    EXPECT_EQ(w.txtOiIpgum->text(), QStringLiteral("7,000"));
    EXPECT_TRUE(w.txtOiIpgum->isEnabled());
    EXPECT_EQ(mainGroup(), None());
    EXPECT_EQ(localGroup(), None());
    ASSERT_NE(services.msg.last(), nullptr);
    // Korean words with a reference, no title of its own; the engine's words in the log.
    EXPECT_TRUE(services.msg.last()->text.startsWith(QStringLiteral("수금을 저장하지 못했습니다."))) << services.msg.last()->text.toStdString();
    ExpectFailureBox(*services.msg.last(), FailureLog().text(), QStringLiteral("디스크 가득"), QStringLiteral(""));
    EXPECT_EQ(GridHasLines(*screen().vaSpread1), 1);   // the screen was not reset
    EXPECT_EQ(PresetChtNo, 20001);

    // Enter again writes it once.
    w.txtOiIpgum->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Return);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(mainGroup(), (Group{1, 1, 0}));
    EXPECT_EQ(localGroup(), (Group{1, 1, 0}));
}

TEST_P(CollectionTest, FailuresAfterTheWriteAreToldAndTheSlipStaysWrittenAndTheScreenReset)
{
    CstServerState = 0;
    frmOiReturn& w = openWindow();
    type(w.txtOiIpgum, QStringLiteral("3000"));
    {
        saletest::FailStatement fail(QStringLiteral("PosLogs2107"), 1, -1, QStringLiteral("로그 장애"));
        key(Qt::Key_Return);
    }
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(mainGroup(), (Group{1, 1, 0}));
    EXPECT_EQ(logRows(107), 0);
    ASSERT_NE(services.msg.last(), nullptr);
    // The step is named in Korean with a reference; the engine's words are in the log under it.
    EXPECT_TRUE(services.msg.last()->text.startsWith(QStringLiteral("저장은 되었으나 기록 처리를 마치지 못했습니다.")));
    ExpectFailureBox(*services.msg.last(), FailureLog().text(), QStringLiteral("[-1]로그 장애"), QStringLiteral("기록"));
    EXPECT_EQ(GridHasLines(*screen().vaSpread1), 0);
    EXPECT_EQ(PresetChtNo, 0);
}

TEST_P(CollectionTest, CustomerTotalsAndPointsFollowTheirSettings)
{
    MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
    testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                        {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                         {QStringLiteral("CcdName"), QStringLiteral("홍길동")}, {QStringLiteral("CcdVelda"), 1000},
                         {QStringLiteral("CcdJumsu"), 10}});
    struct Case {
        const char* what;
        int cash, card, bnsOisangNot, cstCard, jumsu, jumsu2, irt;
        int points;        // -1: neither totals nor points
    };
    const Case cases[] = {
        {"half up", 15500, 0, 1, 0, 1000, 0, 1, 16},
        {"up", 15500, 0, 1, 0, 1000, 0, 0, 16},
        {"cut", 15500, 0, 1, 0, 1000, 0, 2, 15},
        {"no points on credit", 15500, 0, 0, 0, 1000, 0, 1, -1},
        {"card earns nothing", 0, 8000, 1, 1, 1000, 500, 1, -1},
        {"card at its own rate", 0, 8000, 1, 0, 1000, 500, 2, 16},
        {"no rate: totals only", 15500, 0, 1, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saletest::SetRegInt(QStringLiteral("PosBnsOisangNot"), c.bnsOisangNot);
        saletest::SetRegInt(QStringLiteral("PosCstCard"), c.cstCard);
        saletest::SetRegInt(QStringLiteral("PosCstJumsu"), c.jumsu);
        saletest::SetRegInt(QStringLiteral("PosCstJumsu2"), c.jumsu2);
        saletest::SetRegInt(QStringLiteral("PosCstJumsuPoint"), 0);
        ZevSetCstIrt = int16_t(c.irt);
        ClearCurrentCstRec();
        CurrentCstRec.CcdKey = Currency::fromInt(55);
        CurrentCstRec.CcdVelda = Currency::fromInt(1000);
        CurrentCstRec.CcdJumsu = Currency::fromInt(10);
        ClearPanListRec();
        CollectionEntry e;
        e.Cash = Currency::fromInt(c.cash);
        e.Card = Currency::fromInt(c.card);
        SetOiReturnPoint(e);
        if (c.points < 0) {
            EXPECT_EQ(CurrentCstRec.CcdVelda, Currency::fromInt(1000));
            EXPECT_EQ(PanListRec.PclGum03, Currency());
            continue;
        }
        EXPECT_EQ(CurrentCstRec.CcdVelda, Currency::fromInt(1000 + c.cash + c.card));
        EXPECT_EQ(CurrentCstRec.CcdCnt, Currency::fromInt(1));
        EXPECT_EQ(PanListRec.PclGum02, Currency::fromInt(c.points));
        EXPECT_EQ(PanListRec.PclGum03, CurrentCstRec.CcdVelda);
        EXPECT_EQ(PanListRec.PclGum04, Currency::fromInt(10 + c.points));
    }

    // Written: the customer's totals go to CstCode (the store keeps its customers itself).
    saletest::SetRegInt(QStringLiteral("PosBnsOisangNot"), 1);
    saletest::SetRegInt(QStringLiteral("PosCstJumsu"), 1000);
    ZevSetCstIrt = 1;
    CstServerState = 0;
    ClearCurrentCstRec();
    CurrentCstRec.CcdKey = Currency::fromInt(55);
    CurrentCstRec.CcdVelda = Currency::fromInt(1000);
    CurrentCstRec.CcdJumsu = Currency::fromInt(10);
    NoteCstTotalsAsRead();   // as the screen's customer reader leaves them
    frmOiReturn& w = openWindow();
    type(w.txtOiIpgum, QStringLiteral("15500"));
    key(Qt::Key_Return);
    ASSERT_TRUE(w.isHidden()) << (services.msg.last() ? services.msg.last()->text.toStdString() : std::string());
    EXPECT_EQ(slip(QStringLiteral("PctCstKey")), QStringLiteral("55"));
    const Recordset rs = MainConn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu FROM CstCode WHERE CcdKey=55"));
    EXPECT_EQ(rs.getMoney(0), Currency::fromInt(16500));
    EXPECT_EQ(rs.getMoney(1), Currency::fromInt(26));
    // One send as the customer server's state says (the probe sets it).
    EXPECT_EQ(links.calls.filter(QStringLiteral("WriteSale")).size(), CstServerState == 0 ? 0 : 1);
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency());
    CstServerState = 0;
}

TEST_P(CollectionTest, AFailedWriteRetriedCountsTheCustomerOnce)
{
    saletest::SetRegInt(QStringLiteral("PosBnsOisangNot"), 1);
    saletest::SetRegInt(QStringLiteral("PosCstCard"), 0);
    saletest::SetRegInt(QStringLiteral("PosCstJumsu"), 1000);
    saletest::SetRegInt(QStringLiteral("PosCstJumsuPoint"), 0);
    ZevSetCstIrt = 1;
    struct Case {
        const char* failing;   // the statement that fails once, on the first Enter
        bool exact;
        PosError::Kind kind;
    };
    const Case cases[] = {
        {"Update CstCode", false, PosError::Other},   // the customer's own row
        {"PanListT2107", false, PosError::Other},     // the terminal's copy, after the customer's row
        {"COMMIT", true, PosError::Other},            // the first commit
        // The link lost at the first commit, before the server had it: looked up, not written.
        {"COMMIT", true, PosError::ConnectionLost},
        // The points rules cannot be read: no collection is written without its customer.
        {"from ZevRegistry Where regKey In", false, PosError::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + (c.kind == PosError::ConnectionLost ? " (link lost)" : ""));
        for (const char* t : {"PanChit2107", "PanList2107", "PosLogs2107", "NetCarry"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
        testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                             {QStringLiteral("CcdName"), QStringLiteral("홍길동")}, {QStringLiteral("CcdVelda"), 1000},
                             {QStringLiteral("CcdJumsu"), 10}, {QStringLiteral("CcdCnt"), 0}});
        CstServerState = 0;
        ClearCurrentCstRec();
        CurrentCstRec.CcdKey = Currency::fromInt(55);
        CurrentCstRec.CcdVelda = Currency::fromInt(1000);
        CurrentCstRec.CcdJumsu = Currency::fromInt(10);
        NoteCstTotalsAsRead();
        services.msg.boxes.clear();
        frmOiReturn& w = openWindow();
        type(w.txtOiIpgum, QStringLiteral("15500"));
        {
            saletest::FailStatement fail(QLatin1String(c.failing), 1, -1, QStringLiteral("디스크 가득"), c.exact, c.kind);
            key(Qt::Key_Return);
        }
        ASSERT_FALSE(w.isHidden());
        EXPECT_EQ(mainGroup(), None());
        // Nothing counted yet, in memory or stored.
        EXPECT_EQ(CurrentCstRec.CcdVelda, Currency::fromInt(1000));
        EXPECT_EQ(CurrentCstRec.CcdJumsu, Currency::fromInt(10));
        EXPECT_EQ(CurrentCstRec.CcdCnt, Currency());

        w.txtOiIpgum->setFocus(Qt::OtherFocusReason);
        key(Qt::Key_Return);
        ASSERT_TRUE(w.isHidden()) << (services.msg.last() ? services.msg.last()->text.toStdString() : std::string());
        const Recordset rs = MainConn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdCnt, CcdTcnt FROM CstCode WHERE CcdKey=55"));
        EXPECT_EQ(rs.getMoney(0), Currency::fromInt(16500));
        EXPECT_EQ(rs.getMoney(1), Currency::fromInt(26));
        EXPECT_EQ(rs.getMoney(2), Currency::fromInt(1));
        EXPECT_EQ(rs.getMoney(3), Currency::fromInt(1));
        // The slip's tender list carries the totals as counted once.
        const Recordset list = MainConn.query(QStringLiteral("SELECT PclGum03, PclGum04 FROM PanList2107"));
        ASSERT_FALSE(list.eof());
        EXPECT_EQ(list.getMoney(0), Currency::fromInt(16500));
        EXPECT_EQ(list.getMoney(1), Currency::fromInt(26));
        window.reset();
    }
    CstServerState = 0;
}

ZEVPOS_SALE_DB_TEST(CollectionTest);

} // namespace
