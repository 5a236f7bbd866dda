// The sale write and its second copy on real tables: online (main database on either engine,
// local SQLite) and offline (one shared SQLite file).
#include "writer_fixture.h"

#include "core/session.h"
#include "db/cst_server.h"
#include "slips/card_log.h"
#include "slips/cst_server_records.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/slip_write_state.h"
#include "support/daily_log_file.h"

#include <optional>

using namespace writertest;

namespace {

// The writes take their input from process-wide records, which FillSale, AddLine and ReadCustomer
// prepare. gsPanChitInsert writes the slip to MainConn and leaves its number in PanChitRec;
// gsPanChitTInsert then copies that sale into the T tables of PosConn. Both return empty text on
// success and otherwise "[step:code:text]", so the tests can tell which step failed.
class SaleWriteTest : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        // A failed assertion or a skip leaves only the base SetUp, so both are checked before the
        // connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The write looks this row up in PsnCode; the first test finds its number 1007 and its
        // name again in PanChitTsLive.
        InsertRow(MainConn, QStringLiteral("PsnCode"), QStringLiteral("PsnCode"),
                  {{QStringLiteral("PcdKey"), 7}, {QStringLiteral("PcdNo"), 1007}, {QStringLiteral("PcdName"), QStringLiteral("김계산")}});
    }

    // Slot and line number are given apart. A slot that is never filled is passed over by the
    // write, so a test can leave gaps between its lines.
    void AddLine(int line, int goodsKey, int seq)
    {
        PanGodsRec.PcgYear[line] = 2021;
        PanGodsRec.PcgMon[line] = 7;
        PanGodsRec.PcgDay[line] = 15;
        PanGodsRec.PcgDate[line] = QStringLiteral("20210715");
        PanGodsRec.PcgSeqNo[line] = seq;
        PanGodsRec.PcgGdsKey[line] = Currency::fromInt(goodsKey);
        PanGodsRec.PcgSu[line] = Currency::fromInt(1);
        // All four decimals are in use, so a price that loses precision on the way to the table no
        // longer compares equal.
        PanGodsRec.PcgDanga[line] = Currency::fromRaw(12345678);   // 1234.5678
        PanGodsRec.PcgGum[line] = Currency::fromRaw(12345678);
    }

    // The tender window's commit: both connections in the caller's transactions.
    QString Commit(int16_t repost = 0)
    {
        // The 1 passed to both writes says that the caller holds the transaction, so neither may
        // end it. The sale goes first because the copy starts from the number it has drawn, and
        // the copy is left out when the sale failed.
        MainConn.beginTrans();
        PosConn.beginTrans();
        QString r = gsPanChitInsert(1, repost);
        if (r.isEmpty())
            r = gsPanChitTInsert(1);
        // Both connections go the same way: a failed copy also takes back the sale already written
        // to the main database.
        if (r.isEmpty()) {
            MainConn.commitTrans();
            PosConn.commitTrans();
        } else {
            MainConn.rollbackTrans();
            PosConn.rollbackTrans();
        }
        return r;
    }

    // The customer as the sales screen reads it.
    void ReadCustomer(int key)
    {
        // Going through ReadCurrentCstRec matters: it also notes the totals as read, and the write
        // needs those to work out what this sale adds.
        Recordset row = MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=?"), {key});
        ASSERT_EQ(row.recordCount(), 1);
        ReadCurrentCstRec(row);
    }
    // The tender window adds the sale to the customer's totals (nothing for 0).
    void AddSale(int amount)
    {
        // Returning early also leaves the visit counts alone, so a sale of 0 gives the write no
        // change at all.
        if (amount == 0)
            return;
        CurrentCstRec.CcdTcnt += Currency::fromInt(1);
        CurrentCstRec.CcdTvelda += Currency::fromInt(amount);
        CurrentCstRec.CcdCnt += Currency::fromInt(1);
        CurrentCstRec.CcdVelda += Currency::fromInt(amount);
    }

    int MainRows(const char* table, const QString& where = QString())
    {
        // The condition is joined straight onto the table name, so it has to bring its own leading
        // space and the word WHERE.
        return Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(QLatin1String(table), where));
    }
    int LocalRows(const char* table, const QString& where = QString())
    {
        return Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(QLatin1String(table), where));
    }
};

TEST_P(SaleWriteTest, WritesHeaderTenderListCardsCustomerAndPresentLines)
{
    FillSale();
    PanChitRec.PctCdComName = QStringLiteral("O'Neil \"카드\"");   // a quote no longer breaks the statement
    PanListRec.PclJaSangPum = Currency::fromInt(10);
    PanListRec.PclTaSangPum = Currency::fromInt(5);
    PanCardRec.PcdMoney[0] = Currency::fromInt(30);   // card amount 0, cash 30: written
    PanCardRec.PcdDate[0] = QStringLiteral("20210715");
    PanCardRec.PcdSeqNo[0] = 0;
    PanCardRec.PcdCardGum[5] = Currency::fromInt(99);   // slot 5 is never written
    PanCardRec.PcdSeqNo[5] = 5;
    AddLine(1, 101, 1);
    AddLine(2, 102, 2);
    AddLine(5, 105, 5);   // lines 3 and 4 absent

    InsertRow(MainConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"),
              {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55}, {QStringLiteral("CcdTcnt"), 4},
               {QStringLiteral("CcdTvelda"), 40000}, {QStringLiteral("CcdCnt"), 1}, {QStringLiteral("CcdVelda"), 5000}});
    Recordset cst = MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=55"));
    // Has to happen before the additions below: the customer update is the difference between the
    // record at the write and the totals read here.
    ReadCurrentCstRec(cst);
    CurrentCstRec.CcdTcnt += Currency::fromInt(1);   // the tender window adds the sale
    CurrentCstRec.CcdTvelda += Currency::fromInt(15000);
    CurrentCstRec.CcdCnt += Currency::fromInt(1);
    CurrentCstRec.CcdVelda += Currency::fromInt(15000);
    services.clock.set(QDateTime(QDate(2021, 7, 16), QTime(10, 30)));   // calendar date differs from the work date

    ASSERT_EQ(Commit(), QString());
    const int32_t no = PanChitRec.PctChtNo;
    // The number is hour and minute, then the POS number, then a last digit that starts at 0:
    // 1030, 3, 0.
    EXPECT_EQ(no, 103030);   // 10:30 on POS 3
    EXPECT_EQ(SlipWriteChtNo, no);

    Recordset h = MainConn.query(QStringLiteral("SELECT * FROM PanChit2107"));
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h.getInt(QStringLiteral("PctChtNo")), no);
    EXPECT_EQ(h.getMoney(QStringLiteral("PctMoney")), Currency::fromInt(35));   // 20 + 10 + 5
    EXPECT_EQ(h.getText(QStringLiteral("PctCdComName")), QStringLiteral("O'Neil \"카드\""));
    EXPECT_EQ(MainRows("PanList2107", QStringLiteral(" WHERE PclChtNo=%1").arg(no)), 1);
    EXPECT_EQ(PanListRec.PclChtNo, no);
    // One row for two filled slots: slot 0 counts through its cash alone, and slot 5 lies outside
    // the slots that are written.
    Recordset cards = MainConn.query(QStringLiteral("SELECT PcdSeqNo, PcdChtNo FROM PanCard2107"));
    ASSERT_EQ(cards.recordCount(), 1);
    EXPECT_EQ(cards.getInt(QStringLiteral("PcdChtNo")), no);

    Recordset g = MainConn.query(QStringLiteral("SELECT PcgSeqNo, PcgChtNo, PcgDanga FROM PanGods2107 ORDER BY PcgSeqNo"));
    ASSERT_EQ(g.recordCount(), 3);
    for (int seq : {1, 2, 5}) {
        EXPECT_EQ(g.getInt(QStringLiteral("PcgSeqNo")), seq);
        EXPECT_EQ(g.getInt(QStringLiteral("PcgChtNo")), no);
        EXPECT_EQ(g.getMoney(QStringLiteral("PcgDanga")), Currency::fromRaw(12345678));
        g.moveNext();
    }
    // Only written lines get the slip number; the empty slot 3 keeps 0.
    EXPECT_EQ(PanGodsRec.PcgChtNo[3], 0);

    Recordset c = MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=55"));
    // The customer's date follows the clock, 16 July, while the slip stays with its work date of
    // 15 July. The totals are the stored ones plus one sale: 4 + 1 visits and 40,000 + 15,000.
    EXPECT_EQ(c.getText(QStringLiteral("CcdLpdate")), QStringLiteral("20210716"));
    EXPECT_EQ(c.getMoney(QStringLiteral("CcdTcnt")), Currency::fromInt(5));
    EXPECT_EQ(c.getMoney(QStringLiteral("CcdTvelda")), Currency::fromInt(55000));
    EXPECT_EQ(CstServerRec.CcdTvelda, Currency::fromInt(55000));
    EXPECT_EQ(PanChitTsLive.PctChtNo, no);
    EXPECT_EQ(PanChitTsLive.PctPsnNo, Currency::fromInt(1007));
    EXPECT_EQ(PanChitTsLive.PctPsnName, QStringLiteral("김계산"));

    // The terminal's own copy, with the same number (free in the T table).
    EXPECT_EQ(PanChitTRec.PctChtNo, no);
    EXPECT_EQ(LocalRows("PanChitT2107", QStringLiteral(" WHERE PctChtNo=%1").arg(no)), 1);
    EXPECT_EQ(LocalRows("PanGodsT2107"), 3);
    EXPECT_EQ(LocalRows("PanCardT2107"), 1);
    EXPECT_EQ(LocalRows("PanListT2107"), 1);
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(SaleWriteTest, NumbersByPresetSequenceOrClock)
{
    struct Case {
        const char* what;
        int seq;            // PosChitNoSeq
        int preset;         // PresetChtNo with the flag 1; 0 none
        Currency oiSang;    // credit amount
        int existing;       // a slip of the date already there (0 none)
        QTime now;
        int onlineNo;
        int offlineNo;
    };
    // The sequence takes the highest number of the date plus one, or 1 when there is none. Credit
    // sales count in a range of their own from 20001, so the 57 does not matter to them. In clock
    // numbers hour 0 counts as 24: 00:15 on POS 3 is 241530, and as that is taken the result is
    // 241531.
    const Case cases[] = {
        {"preset online, ignored offline", 1, 77, {}, 0, QTime(10, 30), 77, 1},
        {"preset above 999999 wraps to 1", 0, 1000000, {}, 0, QTime(10, 30), 1, 103030},
        {"sequential after 57", 1, 0, {}, 57, QTime(10, 30), 58, 58},
        {"credit range", 1, 0, Currency::fromInt(500), 57, QTime(10, 30), 20001, 20001},
        {"clock after midnight raised past a taken number", 0, 0, {}, 241530, QTime(0, 15), 241531, 241531},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A slip left over from the case before would move the next number, so each case starts
        // from empty headers.
        MainConn.execute(QStringLiteral("DELETE FROM PanChit2107"));
        PosConn.execute(QStringLiteral("DELETE FROM PanChitT2107"));
        PosConn.execute(QStringLiteral("DELETE FROM PanListT2107"));
        MainConn.execute(QStringLiteral("DELETE FROM PanList2107"));
        // 1 draws numbers from the sequence, 0 makes them from the clock.
        SetRegInt(QStringLiteral("PosChitNoSeq"), c.seq);
        if (c.existing) {
            // Offline the clock number is made free against the T table, online against PanChit.
            Connection& conn = offline() ? PosConn : MainConn;
            InsertRow(conn, offline() ? QStringLiteral("PanChitT2107") : QStringLiteral("PanChit2107"),
                      QStringLiteral("PanChit"),
                      {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                       {QStringLiteral("PctDate"), QStringLiteral("20210715")}, {QStringLiteral("PctChtNo"), c.existing}});
            if (offline() && c.seq != 0) {
                // Offline the sequence runs over PanChitT too: same state.
            }
        }
        ClearSaleRecords();
        FillSale();
        PanChitRec.PctOiSang = c.oiSang;
        PresetChtNo = c.preset;
        PresetChtFlag = c.preset ? 1 : 0;
        services.clock.set(QDateTime(QDate(2021, 7, 15), c.now));
        MainConn.beginTrans();
        const QString r = gsPanChitInsert(1, 0);
        // Ended before the assertion, which would leave the test with the transaction still open.
        MainConn.commitTrans();
        ASSERT_EQ(r, QString());
        EXPECT_EQ(PanChitRec.PctChtNo, offline() ? c.offlineNo : c.onlineNo);
        EXPECT_EQ(MainRows("PanChit2107", QStringLiteral(" WHERE PctChtNo=%1").arg(PanChitRec.PctChtNo)), 1);
    }
}

// The work month alone picks the table: a slip dated 30 June goes into PanChit2107 with its own
// date kept in PctDate.
TEST_P(SaleWriteTest, WritesIntoTheWorkMonthWhateverTheSlipDate)
{
    FillSale(QStringLiteral("20210630"));
    AddLine(1, 101, 1);
    ASSERT_EQ(Commit(), QString());
    EXPECT_EQ(MainRows("PanChit2107", QStringLiteral(" WHERE PctDate='20210630'")), 1);
    EXPECT_EQ(MainRows("PanGods2107"), 1);
}

TEST_P(SaleWriteTest, FailedLineLeavesNothingAfterRollbackAndTheRecordsAsTheyWere)
{
    FillSale();
    // A number no write would draw here, to show that the record gets back what it held before the
    // write.
    PanChitRec.PctChtNo = 4242;
    AddLine(1, 101, 1);
    AddLine(2, 102, 2);
    PanListRec.PclJaSangPum = Currency::fromInt(10);
    const PanChitRow chitBefore = PanChitRec;

    // With 1 the write leaves the rollback to its caller; with 0 it has to roll back by itself.
    // The end state must be the same.
    for (int16_t callerTrans : {int16_t(1), int16_t(0)}) {
        SCOPED_TRACE(callerTrans);
        const DailyLogFile log;
        services.msg.boxes.clear();
        QString r;
        {
            // Lets the first goods line pass and refuses the second with code 2627. The object
            // lives only in this block, so the checks after it run without the injected failure.
            FailStatement fail(QStringLiteral("Insert into PanGods2107"), 2, 2627, QStringLiteral("line refused"));
            if (callerTrans)
                MainConn.beginTrans();
            r = gsPanChitInsert(callerTrans, 0);
            if (callerTrans) {
                // The first line is still in the caller's open transaction.
                EXPECT_EQ(MainRows("PanGods2107"), 1);
                MainConn.rollbackTrans();
            }
        }
        // The number in brackets after the step name is the line that failed; the code and text
        // come from the refused statement.
        EXPECT_EQ(r, QStringLiteral("[gsPanGodsInsSql(2):2627:line refused]"));
        // The statement is for the log, never for the cashier's screen.
        EXPECT_TRUE(services.msg.boxes.empty());
        EXPECT_TRUE(log.text().contains(QStringLiteral(",514,[gsPanGodsInsSql(2):2627:line refused] Insert into PanGods2107")))
            << log.text().toStdString();
        EXPECT_EQ(SlipWriteChtNo, 0);
        EXPECT_EQ(SlipWriteErrText, r);
        EXPECT_EQ(PanChitRec.PctChtNo, 4242);
        // The write adds the 10 of PclJaSangPum to PctMoney. If that stayed after a failure, a
        // second try would add it again, so the record has to return to its earlier amount.
        EXPECT_EQ(PanChitRec.PctMoney, chitBefore.PctMoney);
        EXPECT_EQ(PanGodsRec.PcgChtNo[1], 0);
        EXPECT_EQ(MainConn.transDepth(), 0);
        EXPECT_EQ(MainRows("PanChit2107"), 0);
        EXPECT_EQ(MainRows("PanList2107"), 0);
        EXPECT_EQ(MainRows("PanGods2107"), 0);
    }
}

// Refuses one statement per case and expects the returned text to start with the name of the step
// that sent it. Each write holds its own transaction, so every case must end without a PanChit
// row, however late the step comes.
TEST_P(SaleWriteTest, EachStepNamesItsFailure)
{
    // logged: the statement goes to the daily log; box: the step's own plain message.
    struct Case {
        const char* needle;
        QString step;
        bool logged;
        bool box;
    };
    // Needles are searched for inside the statement text. The space at the end of "Delete From
    // WatChit " keeps it from matching WatChitT as well.
    const Case cases[] = {
        {"Insert into PanChit2107", QStringLiteral("gsPanChitInsSql"), true, false},
        {"from PsnCode", QStringLiteral("gtMovePanChitTs"), false, false},
        {"Insert into PanList2107", QStringLiteral("gsPanListInsSql"), true, false},
        {"Insert into PanCard2107", QStringLiteral("gsPanCardInsSql(1)"), true, false},
        {"Update CstCode", QStringLiteral("gsCstCodeUptSql"), true, false},
        {"Delete From WatChit ", QStringLiteral("gsWatChitDelSql"), false, true},
        {"Max(PctChtNo)", QStringLiteral("gsPanChitInsert"), false, false},
    };
    InsertRow(MainConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"), {{QStringLiteral("CcdKey"), 9}, {QStringLiteral("CcdNo"), 9}});
    // With the sequence on, the number is drawn from the highest one there, so the Max(PctChtNo)
    // query of the last case is reached.
    SetRegInt(QStringLiteral("PosChitNoSeq"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        ClearSaleRecords();
        FillSale();
        // Card slot 1, customer 9 and hold 3 give the card, customer and hold steps something to
        // do; without them their statements would not be sent and nothing would fail.
        PanCardRec.PcdCardGum[1] = Currency::fromInt(1000);
        ReadCustomer(9);
        WatChitRec.WctChtNo = 3;
        WatChitRec.WctDate = QStringLiteral("20210715");
        services.msg.boxes.clear();
        const DailyLogFile log;
        FailStatement fail(QLatin1String(c.needle));
        const QString r = gsPanChitInsert(0, 0);
        EXPECT_TRUE(r.startsWith(u'[' + c.step + QStringLiteral(":2627:"))) << r.toStdString();
        EXPECT_EQ(services.msg.boxes.size(), c.box ? 1u : 0u);
        EXPECT_EQ(log.text().contains(u'[' + c.step + QStringLiteral(":2627:injected failure] ")), c.logged)
            << log.text().toStdString();
        if (QLatin1String(c.needle) == QLatin1String("Delete From WatChit ")) {
            EXPECT_EQ(services.msg.boxes.at(0).text, QStringLiteral("전표기록시 대기삭제중 오류"));
        }
        EXPECT_EQ(MainRows("PanChit2107"), 0);
    }
}

TEST_P(SaleWriteTest, CustomerServerConfiguredLeavesTheRowButFillsTheServerRecord)
{
    InsertRow(MainConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"),
              {{QStringLiteral("CcdKey"), 9}, {QStringLiteral("CcdNo"), 9}, {QStringLiteral("CcdTcnt"), 2}});
    for (int16_t state : {int16_t(1), int16_t(2)}) {
        ClearSaleRecords();
        FillSale();
        CstServerState = state;
        // The key and count are set by hand without reading the totals first. That passes here
        // because, with a customer server configured, the CstCode row is not updated.
        CurrentCstRec.CcdKey = Currency::fromInt(9);
        CurrentCstRec.CcdTcnt = Currency::fromInt(3);
        CurrentCstRec.CcdName = QStringLiteral("홍길동");
        ASSERT_EQ(gsPanChitInsert(0, 0), QString());
        EXPECT_EQ(CurrentCstRec.CcdLpdate, QStringLiteral("20210715"));
        EXPECT_EQ(CstServerRec.CcdTcnt, Currency::fromInt(3));
        // The server record gets the totals but not the name, so the name given above must not
        // appear in it.
        EXPECT_EQ(CstServerRec.CcdName, QString());
        // Still the 2 that was inserted; the 3 is only in the server record.
        EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT CcdTcnt FROM CstCode WHERE CcdKey=9")), 2);
    }
}

// Two terminals sell to one customer, each from its own reading of the totals, each on its own
// session: both sales count, and the first terminal's next sale to the same record counts once.
TEST_P(SaleWriteTest, CustomerTotalsFromTwoTerminalsBothCount)
{
    InsertRow(MainConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"),
              {{QStringLiteral("CcdKey"), 9}, {QStringLiteral("CcdNo"), 9}, {QStringLiteral("CcdTcnt"), 10},
               {QStringLiteral("CcdTvelda"), 100000}});
    // Holds what a separate process would have for itself: its connection, its customer record and
    // its totals as read. use puts them into the globals before a write, and keep takes them back
    // out afterwards.
    struct Terminal {
        Connection main;
        CstCodeRow cst;
        CstTotalsRec asRead;
    } terminals[2];
    terminals[0].main = MainConn;
    terminals[1].main.open(offline() ? localText_ : connText(), ShareMode::Separate);
    // Kept because use replaces MainConn; it is put back before the last query.
    const Connection own = MainConn;
    auto use = [](Terminal& t) {
        MainConn = t.main;
        CurrentCstRec = t.cst;
        CstTotalsAsRead = t.asRead;
    };
    // Has to follow each write, since a successful write moves the totals as read up to the new
    // ones. Without that, terminal 0 would send its 15,000 again along with the 3,000.
    auto keep = [](Terminal& t) {
        t.cst = CurrentCstRec;
        t.asRead = CstTotalsAsRead;
    };
    for (Terminal& t : terminals) {
        use(t);
        ReadCustomer(9);
        keep(t);
    }
    // Both terminals read 100,000. The writes add 15,000, then 7,000, then 3,000, which makes
    // 125,000 and 13 visits. If whole totals were stored instead, terminal 1 would write 107,000
    // over the first sale.
    const struct {
        int terminal;
        int sale;
    } sales[] = {{0, 15000}, {1, 7000}, {0, 3000}};
    for (const auto& sale : sales) {
        SCOPED_TRACE(sale.terminal);
        use(terminals[sale.terminal]);
        // Only the header is emptied; the customer record must carry over to the next sale for
        // this test to mean anything.
        PanChitRec = {};
        FillSale();
        AddSale(sale.sale);
        ASSERT_EQ(gsPanChitInsert(0, 1), QString());
        keep(terminals[sale.terminal]);
    }
    MainConn = own;
    Recordset c = MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=9"));
    EXPECT_EQ(c.getMoney(QStringLiteral("CcdTcnt")), Currency::fromInt(13));
    EXPECT_EQ(c.getMoney(QStringLiteral("CcdTvelda")), Currency::fromInt(125000));
}

// The record of a customer stays from one write to the next (the day's re-post keeps it between
// slips; a refused commit is tried again): every sale counts once, a rolled-back write not at all.
TEST_P(SaleWriteTest, CustomerKeptBetweenWritesCountsEachSaleOnce)
{
    struct Write {
        int sale;      // added to the record before the write; 0 nothing
        bool fails;    // a goods line is refused and the write rolled back
        bool own;      // the write holds its own transaction; otherwise the commit of both connections
    };
    struct Case {
        const char* what;
        std::vector<Write> writes;
        int visits;
        int sales;
    };
    // After a good write the record and the totals as read agree, so a second slip without a sale
    // adds nothing. After a rollback they still differ by 15,000, so the retry with 0 sends that
    // amount once. In the last case two failures, one retry and a further 5,000 make two visits
    // and 20,000.
    const Case cases[] = {
        {"two slips, two sales", {{15000, false, false}, {5000, false, false}}, 2, 20000},
        {"second slip adds nothing", {{15000, false, false}, {0, false, false}}, 1, 15000},
        {"rolled back by the commit, then retried", {{15000, true, false}, {0, false, false}}, 1, 15000},
        {"rolled back by the write, then retried", {{15000, true, true}, {0, false, true}}, 1, 15000},
        {"rolled back twice, retried, then another sale",
         {{15000, true, false}, {0, true, true}, {0, false, false}, {5000, false, true}}, 2, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainConn.execute(QStringLiteral("DELETE FROM CstCode"));
        InsertRow(MainConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"),
                  {{QStringLiteral("CcdKey"), 9}, {QStringLiteral("CcdNo"), 9}, {QStringLiteral("CcdTcnt"), 10},
                   {QStringLiteral("CcdTvelda"), 100000}, {QStringLiteral("CcdCnt"), 2}, {QStringLiteral("CcdVelda"), 20000}});
        // Read once per case and not before each write, because the test is about what the record
        // carries from one write to the next.
        ReadCustomer(9);
        for (const Write& w : c.writes) {
            PanChitRec = {};
            ClearPanGodsRec();
            FillSale();
            AddLine(1, 101, 1);
            AddSale(w.sale);
            // Empty for a write that should succeed; otherwise the failure ends with this pass of
            // the loop, so the retry is not refused too.
            std::optional<FailStatement> fail;
            if (w.fails)
                fail.emplace(QStringLiteral("Insert into PanGods2107"));
            // The write that holds its own transaction makes no copy; Commit also writes the copy
            // and rolls back both connections when a step fails.
            const QString r = w.own ? gsPanChitInsert(0, 1) : Commit(1);
            EXPECT_EQ(r.isEmpty(), !w.fails) << r.toStdString();
        }
        Recordset row = MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=9"));
        EXPECT_EQ(row.getMoney(QStringLiteral("CcdTcnt")), Currency::fromInt(10 + c.visits));
        EXPECT_EQ(row.getMoney(QStringLiteral("CcdTvelda")), Currency::fromInt(100000 + c.sales));
        EXPECT_EQ(row.getMoney(QStringLiteral("CcdCnt")), Currency::fromInt(2 + c.visits));
        EXPECT_EQ(row.getMoney(QStringLiteral("CcdVelda")), Currency::fromInt(20000 + c.sales));
    }
}

// A customer put into the record without its totals read cannot give this sale's change: the
// write refuses, rather than overwrite what other terminals have added since.
TEST_P(SaleWriteTest, CustomerWhoseTotalsWereNotReadIsRefused)
{
    InsertRow(MainConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"),
              {{QStringLiteral("CcdKey"), 9}, {QStringLiteral("CcdNo"), 9}, {QStringLiteral("CcdTcnt"), 10}});
    FillSale();
    // Set by hand instead of through ReadCustomer, so the record holds a count of 4 with no
    // reading to compare it with.
    CurrentCstRec.CcdKey = Currency::fromInt(9);
    CurrentCstRec.CcdTcnt = Currency::fromInt(4);
    const DailyLogFile log;
    const QString r = Commit();
    EXPECT_TRUE(r.startsWith(QStringLiteral("[gsCstCodeUptSql:5:"))) << r.toStdString();
    EXPECT_TRUE(services.msg.boxes.empty());
    // A statement that could not be built is logged with why.
    EXPECT_TRUE(log.text().contains(QStringLiteral("고객 누계"))) << log.text().toStdString();
    // Neither the 4 from the record nor any sum with it reached the table, and the slip written
    // before this step is gone too.
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT CcdTcnt FROM CstCode WHERE CcdKey=9")), 10);
    EXPECT_EQ(MainRows("PanChit2107"), 0);
}

// A card-network exchange logged while the sale is paid stays in the log when the commit fails.
TEST_P(SaleWriteTest, CardLogOutlivesAFailedCommit)
{
    FillSale();
    AddLine(1, 101, 1);
    // Both transactions are opened before the log is written, so the row would go with them if
    // WriteCardLog used either one.
    MainConn.beginTrans();
    PosConn.beginTrans();
    FillCardLogRec(QStringLiteral("approved"), kClgCardOutcome);
    WriteCardLog();
    QString r;
    {
        FailStatement fail(QStringLiteral("Insert into PanGods2107"));
        r = gsPanChitInsert(1, 0);
    }
    // Makes sure the commit did fail; otherwise the row found below would prove nothing.
    ASSERT_FALSE(r.isEmpty());
    MainConn.rollbackTrans();
    PosConn.rollbackTrans();
    EXPECT_EQ(MainRows("PanChit2107"), 0);
    EXPECT_EQ(LocalRows("CardLog", QStringLiteral(" WHERE ClgData='approved'")), 1);
}

// The second argument marks a re-post. The 10 of PclJaSangPum is then not added, so PctMoney stays
// at 20, and the hold named in WatChitRec is left alone although its number is set.
TEST_P(SaleWriteTest, RepostKeepsTheCashAndTheHeldSale)
{
    FillSale();
    PanListRec.PclJaSangPum = Currency::fromInt(10);
    WatChitRec.WctChtNo = 3;
    WatChitRec.WctDate = QStringLiteral("20210715");
    CountStatements deletes(QStringLiteral("Delete From WatChit"));
    ASSERT_EQ(gsPanChitInsert(0, 1), QString());
    EXPECT_EQ(PanChitRec.PctMoney, Currency::fromInt(20));
    EXPECT_EQ(deletes.count(), 0);
}

TEST_P(SaleWriteTest, CopyTakesTheNextFreeNumberOrKeepsACreditOrPresetOne)
{
    struct Case {
        const char* what;
        Currency oiSang;
        int preset;
        int expect;
    };
    const Case cases[] = {
        {"ordinary: next free after 130, 131", {}, 0, 132},
        {"credit keeps the first number", Currency::fromInt(1), 0, 130},
        {"preset online", {}, 77, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PosConn.execute(QStringLiteral("DELETE FROM PanChitT2107"));
        PosConn.execute(QStringLiteral("DELETE FROM PanListT2107"));
        // Both numbers are taken, so an ordinary copy that arrives with 130 has to pass 131 and
        // ends at 132.
        for (int n : {130, 131})
            InsertRow(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("PanChit"),
                      {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                       {QStringLiteral("PctDate"), QStringLiteral("20210715")}, {QStringLiteral("PctChtNo"), n}});
        // Frees 130 for the credit case while 131 stays: the copy has to keep its number and not
        // move past the highest one.
        if (c.oiSang != Currency())
            PosConn.execute(QStringLiteral("DELETE FROM PanChitT2107 WHERE PctChtNo=130"));
        ClearSaleRecords();
        FillSale();
        PanChitRec.PctChtNo = 130;   // as the sale write numbered it
        PanChitRec.PctOiSang = c.oiSang;
        PresetChtNo = c.preset;
        PresetChtFlag = c.preset ? 1 : 0;
        ASSERT_EQ(gsPanChitTInsert(0), QString());
        // Offline the preset is ignored, so that case falls back to the ordinary rule and gets
        // 132.
        const int expect = (c.preset && offline()) ? 132 : c.expect;
        EXPECT_EQ(PanChitTRec.PctChtNo, expect);
        EXPECT_EQ(SlipWriteChtNo, expect);
        EXPECT_EQ(LocalRows("PanChitT2107", QStringLiteral(" WHERE PctChtNo=%1").arg(expect)), 1);
    }
}

TEST_P(SaleWriteTest, CopyDeletesTheRecalledHoldAndDeliveryHold)
{
    // A held sale and a delivery hold in the local database, each with a line and a grid row.
    InsertRow(PosConn, QStringLiteral("WatChitT"), QStringLiteral("WatChitT"),
              {{QStringLiteral("WctDate"), QStringLiteral("20210714")}, {QStringLiteral("WctChtNo"), 12},
               {QStringLiteral("WctWrtdate"), QStringLiteral("20210714")}, {QStringLiteral("WctWrttime"), QStringLiteral("091500")},
               {QStringLiteral("WctHab"), 15000}});
    InsertRow(PosConn, QStringLiteral("WatGodsT"), QStringLiteral("WatGodsT"),
              {{QStringLiteral("WcgDate"), QStringLiteral("20210714")}, {QStringLiteral("WcgChtNo"), 12}, {QStringLiteral("WcgSeqNo"), 1}});
    InsertRow(PosConn, QStringLiteral("BdlChit"), QStringLiteral("BdlChit"),
              {{QStringLiteral("BctDate"), QStringLiteral("20210714")}, {QStringLiteral("BctChtNo"), 8},
               {QStringLiteral("BctWrtdate"), QStringLiteral("20210714")}, {QStringLiteral("BctWrttime"), QStringLiteral("091600")},
               {QStringLiteral("BctHab"), 15000}});
    InsertRow(PosConn, QStringLiteral("BdlGods"), QStringLiteral("BdlGods"),
              {{QStringLiteral("BcgDate"), QStringLiteral("20210714")}, {QStringLiteral("BcgChtNo"), 8}, {QStringLiteral("BcgSeqNo"), 1}});

    // Not found by its stamps: nothing goes and the write succeeds.
    FillSale();
    PanChitRec.PctChtNo = 500;
    WatChitRec.WctChtNo = 12;
    WatChitRec.WctWrtdate = QStringLiteral("20210714");
    // Differs from the stored 091500, so the lookup finds no row. A hold that is no longer there
    // must not stop the sale from being copied.
    WatChitRec.WctWrttime = QStringLiteral("999999");
    WatChitRec.WctHab = Currency::fromInt(15000);
    ASSERT_EQ(gsPanChitTInsert(0), QString());
    EXPECT_EQ(LocalRows("WatChitT"), 1);

    // Found: the held sale and the delivery hold go with their lines.
    PosConn.execute(QStringLiteral("DELETE FROM PanChitT2107"));
    // Clears the first copy away, so the second one starts again with number 500 free.
    PosConn.execute(QStringLiteral("DELETE FROM PanListT2107"));
    WatChitRec.WctWrttime = QStringLiteral("091500");
    BdlChitRec.BctChtNo = 8;
    BdlChitRec.BctWrtdate = QStringLiteral("20210714");
    BdlChitRec.BctWrttime = QStringLiteral("091600");
    BdlChitRec.BctHab = Currency::fromInt(15000);
    ASSERT_EQ(gsPanChitTInsert(0), QString());
    EXPECT_EQ(LocalRows("WatChitT"), 0);
    // The lines have to go with their hold; left behind, they would belong to a hold that no
    // longer exists.
    EXPECT_EQ(LocalRows("WatGodsT"), 0);
    EXPECT_EQ(LocalRows("BdlChit"), 0);
    EXPECT_EQ(LocalRows("BdlGods"), 0);
}

// A lookup of the hold being sold that fails no longer passes as "not found": the step fails, so
// the hold cannot survive the sale and be sold again.
TEST_P(SaleWriteTest, FailedHoldLookupFailsTheCopy)
{
    const struct {
        const char* needle;
        const char* step;
        const char* box;
    } cases[] = {
        {"FROM WatChitT WHERE WctWrtDate", "gsWatChitTDelSql", "전표기록시 대기삭제중 오류"},
        {"FROM BdlChit WHERE BctWrtDate", "gsBdlChitDelSql", "전표기록시 배달삭제중 오류"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ClearSaleRecords();
        FillSale();
        PanChitRec.PctChtNo = 500;
        // Both hold numbers are set in both cases, so either lookup has a reason to run; the
        // needle decides which one is refused.
        WatChitRec.WctChtNo = 12;
        BdlChitRec.BctChtNo = 8;
        services.msg.boxes.clear();
        FailStatement fail(QLatin1String(c.needle));
        const QString r = gsPanChitTInsert(0);
        EXPECT_TRUE(r.startsWith(u'[' + QLatin1String(c.step) + u':')) << r.toStdString();
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].text, QString::fromUtf8(c.box));
        // A failed copy hands back 0 as the slip number and, holding its own transaction, leaves
        // no row behind.
        EXPECT_EQ(SlipWriteChtNo, 0);
        EXPECT_EQ(LocalRows("PanChitT2107"), 0);
    }
}

// Another terminal writes the number this one has just drawn: the header is written again under a
// fresh number, in the same transaction, and the lines and the copy follow it.
TEST_P(SaleWriteTest, NumberTakenMeanwhileIsDrawnAgain)
{
    if (!isPostgres() || offline())
        GTEST_SKIP() << "a second writer on one SQLite file waits for the first";
    for (int seq : {1, 0}) {
        SCOPED_TRACE(seq);
        MainConn.execute(QStringLiteral("DELETE FROM PanChit2107"));
        MainConn.execute(QStringLiteral("DELETE FROM PanGods2107"));
        SetRegInt(QStringLiteral("PosChitNoSeq"), seq);
        ClearSaleRecords();
        FillSale();
        AddLine(1, 101, 1);
        // What the write draws from an empty table: 1 from the sequence, or 103030 from the clock.
        const int drawn = seq ? 1 : 103030;
        bool taken = false;
        SetStatementHook([&](const QString& sql) {
            // Acts on the first header insert only, so the second try goes through. The flag is
            // set before the other terminal's row is inserted, as that insert could itself come
            // back into this hook.
            if (!taken && sql.contains(QStringLiteral("Insert into PanChit2107"))) {
                taken = true;
                // Goes through conn(), a session apart from MainConn, so the row stands on its own
                // and does not depend on the transaction Commit has open.
                InsertRow(conn(), QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                          {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                           {QStringLiteral("PctDate"), QStringLiteral("20210715")}, {QStringLiteral("PctChtNo"), drawn}});
            }
        });
        const QString r = Commit();
        // The hook holds references to locals of this pass, so it is removed before the assertion
        // can leave the loop.
        SetStatementHook({});
        ASSERT_EQ(r, QString());
        EXPECT_EQ(PanChitRec.PctChtNo, drawn + 1);
        // The copy takes the number drawn the second time, so both databases name the sale alike.
        EXPECT_EQ(SlipWriteChtNo, PanChitTRec.PctChtNo);
        EXPECT_EQ(MainRows("PanGods2107", QStringLiteral(" WHERE PcgChtNo=%1").arg(drawn + 1)), 1);
        // One header from the other terminal and one from this sale; the refused first try leaves
        // none.
        EXPECT_EQ(MainRows("PanChit2107"), 2);
        EXPECT_TRUE(services.msg.boxes.empty());
        // The second pass starts from empty T and list tables, as the first did.
        PosConn.execute(QStringLiteral("DELETE FROM PanChitT2107"));
        PosConn.execute(QStringLiteral("DELETE FROM PanListT2107"));
        PosConn.execute(QStringLiteral("DELETE FROM PanGodsT2107"));
        MainConn.execute(QStringLiteral("DELETE FROM PanList2107"));
    }
}

ZEVPOS_WRITER_TEST(SaleWriteTest);

} // namespace
