// The commit's points entry with the sale writers, on both engines: a member's sale and its
// return as the customer's row and the tender list rows keep them, a slip without a member, and
// the refusal to run once the sale's transactions are open.
#include "support/process_state.h"
#include "support/store_fixture.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "payment/points_accrual.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/grade_bonus.h"
#include "slips/return_loader.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/work_mode.h"
#include "support/test_values.h"

namespace {

// Each test follows the order of a commit: fill the records, accrue the points, then write the
// slip in open transactions. The results are read back from the tables, not from the records in
// memory.
class PointsCommitTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        CreateTables();
        // Slips are kept in tables by month, and 2107 is the month of the sale's date, 15 July
        // 2021. A sale dated in another month would need that month's tables made here too.
        EnsureMonthTables(2107);
        PosOnLineMode = 1;
        CstServerState = 0;
        PosSettings.giSetPosNo = 3;
        ZevSetCstIrt = 0;   // round up
        // Cash rate 1,000; grade 3 earns 10 % more and 5 points a sale, twice a day.
        const std::pair<const char*, int> settings[] = {
            {"PosCstJumsu", 1000}, {"PosCstJumsu2", 2000}, {"PosChitNoSeq", 1}, {"PosCstPointUpSelt03", 1},
            {"PosCstPointUpMulti03", 10}, {"PosCstPointUpAdd03", 5}, {"PosCstPointUpCnt03", 2}};
        // The rows must be in the store before LoadGradeBonusTable below reads the grade's
        // settings; a row changed after that needs another load.
        for (const auto& [key, value] : settings)
            insert(QStringLiteral("ZevRegistry"), {{"RegKey", QString::fromLatin1(key)}, {"RegInt", value}});
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("PosBnsMoneyPoint")}, {"RegChar", QStringLiteral("1")}});
        // The starting totals that the expected strings build on. CcdSss2 is left out and so
        // starts as null, which the refusal test relies on.
        insert(QStringLiteral("CstCode"), {{"CcdKey", 501}, {"CcdNo", 501}, {"CcdDegree", 3}, {"CcdTcnt", 10},
                                           {"CcdCnt", 4}, {"CcdTvelda", 500000}, {"CcdVelda", 120000},
                                           {"CcdTjumsu", 600}, {"CcdJumsu", 150}});
        LoadGradeBonusTable();   // the save button's load
    }

    // A cash sale of 57,000 on 15 July 2021 with one goods line.
    void fillSale(int customer)
    {
        // Clears what an earlier sale left in the shared records, since the lines below fill in
        // just some of their fields.
        ClearSaleRecords();
        PanChitRow& c = PanChitRec;
        c.PctYear = 2021;
        c.PctMon = 7;
        c.PctDay = 15;
        c.PctDate = QStringLiteral("20210715");
        c.PctPosNo = 3;
        c.PctPsnKey = C(7);
        c.PctTrsKey = C(88000);
        c.PctHab = c.PctMoney = c.PctRGum = C(57000);
        c.PctCstKey = C(customer);
        c.PctWrtdate = c.PctDate;
        PanListRow& l = PanListRec;
        l.PclYear = 2021;
        l.PclMon = 7;
        l.PclDay = 15;
        l.PclDate = c.PctDate;
        l.PclPosNo = 3;
        l.PclPsnKey = c.PctPsnKey;
        PanGodsRec.PcgDate[1] = c.PctDate;
        PanGodsRec.PcgSeqNo[1] = 1;
        PanGodsRec.PcgGdsKey[1] = C(1001);
        PanGodsRec.PcgSu[1] = C(1);
        PanGodsRec.PcgGum[1] = C(57000);
        // The member's row is read into memory before the points are accrued. For customer 0 there
        // is no row to read.
        if (customer != 0)
            ReadCurrentCstRec(MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=?"), {customer}));
    }

    // The commit's writes: both connections in its transactions.
    int32_t write()
    {
        // Must come after AccrueSalePoints, which throws once a sale transaction is open.
        MainConn.beginTrans();
        PosConn.beginTrans();
        QString failed = gsPanChitInsert(1, 0);
        if (failed.isEmpty())
            failed = gsPanChitTInsert(1);
        // A writer returns an empty string when it succeeds, and the second runs only if the first
        // did. The check is not fatal, so both transactions are still closed after a failure.
        EXPECT_EQ(failed, QString());
        MainConn.commitTrans();
        PosConn.commitTrans();
        return PanChitRec.PctChtNo;
    }

    // The member's totals as one line, so that a mismatch shows them all together. A null CcdSss2
    // reads as 0 here.
    QString customer()
    {
        Recordset r = conn().query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=501"));
        QStringList out;
        for (const char* col : {"CcdTcnt", "CcdCnt", "CcdTvelda", "CcdVelda", "CcdTjumsu", "CcdJumsu", "CcdSss2"})
            out << QString::fromLatin1(col) + u'=' + r.getMoney(QString::fromLatin1(col)).toString();
        return out.join(u' ');
    }

    // The column number is padded to two digits, 1 giving PclGum01 and 10 giving PclGum10.
    // PclGum05 is left out of the comparison.
    QString tenderList(int32_t chtNo)
    {
        Recordset r = conn().query(QStringLiteral("SELECT * FROM PanList2107 WHERE PclChtNo=?"), {chtNo});
        QStringList out;
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 10}) {
            const QString col = QStringLiteral("PclGum%1").arg(i, 2, 10, QLatin1Char('0'));
            out << col + u'=' + r.getMoney(col).toString();
        }
        return out.join(u' ');
    }
};

TEST_P(PointsCommitTest, MemberSaleAndItsReturn)
{
    fillSale(501);
    // Taken off the total before points are counted: 57,000 - 7,000 = 50,000, which at 1,000 a
    // point gives 50.
    PointsExcludedAmount = C(7000);    // a line that earns no points
    GoodsBonusPoints = C(12);
    PointsTender sale;
    sale.WorkDateText = QStringLiteral("20210715");
    sale.ChangeToPointsOn = 1;
    sale.lblHabGum = QStringLiteral("57,000");
    sale.lblReGum = QStringLiteral("3,040");   // 40 of the change taken as 40 points
    AccrueSalePoints(sale);
    const int32_t saleNo = write();

    // Base 50,000: 50 points, 5 premium, 5 add-on (the day's first), 12 goods, 40 from change.
    EXPECT_EQ(customer(), QStringLiteral("CcdTcnt=11 CcdCnt=5 CcdTvelda=550040 CcdVelda=170040 CcdTjumsu=712 "
                                         "CcdJumsu=262 CcdSss2=71501"));
    // PclGum01 is the base and the change, 50,000 + 40, and PclGum02 all the points, 50 + 5 + 5 +
    // 12 + 40 = 112. PclGum03 and PclGum04 repeat the member's new totals: 120,000 + 50,040 =
    // 170,040 and 150 + 112 = 262.
    EXPECT_EQ(tenderList(saleNo), QStringLiteral("PclGum01=50040 PclGum02=112 PclGum03=170040 PclGum04=262 PclGum06=40 "
                                                 "PclGum07=40 PclGum08=5 PclGum09=12 PclGum10=5"));

    // The return of that slip, loaded negated (with the customer read again).
    RecalledSlip = {2021, 7, 15, saleNo};
    LoadReturnChit();
    // Set after the load and negative like the loaded slip, so the base becomes -57,000 + 7,000 =
    // -50,000.
    PointsExcludedAmount = C(-7000);
    GoodsBonusPoints = C(-12);
    PointsTender back;
    back.WorkDateText = QStringLiteral("20210715");
    back.lblHabGum = QStringLiteral("-57,000");
    AccrueSalePoints(back);
    const int32_t returnNo = write();
    // Fatal, because with one number for both slips the row checks below would read the same slip
    // twice.
    ASSERT_NE(returnNo, saleNo);

    // -50 points, -5 premium, +5 add-on (the day's second), -12 goods; a visit all the same. The
    // points from the change stay with the customer.
    EXPECT_EQ(customer(), QStringLiteral("CcdTcnt=12 CcdCnt=6 CcdTvelda=500040 CcdVelda=120040 CcdTjumsu=650 "
                                         "CcdJumsu=200 CcdSss2=71502"));
    // The points come to -50 - 5 + 5 - 12 = -62, taking the member from 262 to 200.
    EXPECT_EQ(tenderList(returnNo), QStringLiteral("PclGum01=-50000 PclGum02=-62 PclGum03=120040 PclGum04=200 "
                                                   "PclGum06=-40 PclGum07=-40 PclGum08=-5 PclGum09=-12 PclGum10=5"));
    // The return has a row of its own and leaves the sale's row as it was.
    EXPECT_EQ(tenderList(saleNo), QStringLiteral("PclGum01=50040 PclGum02=112 PclGum03=170040 PclGum04=262 PclGum06=40 "
                                                 "PclGum07=40 PclGum08=5 PclGum09=12 PclGum10=5"));
}

TEST_P(PointsCommitTest, SlipWithoutMemberKeepsItsPoints)
{
    fillSale(0);
    // Only PctHab changes, while PctMoney stays 57,000. The expected 13 therefore shows which
    // amount counts: 12,345 / 1,000 = 12.345, rounded up.
    PanChitRec.PctHab = C(12345);
    PointsTender t;
    t.WorkDateText = QStringLiteral("20210715");
    // A value already there is replaced, not added to: the result is 13, not 18.
    t.SlipPoints = C(5);
    AccrueSalePoints(t);
    EXPECT_EQ(t.SlipPoints, C(13));
    const int32_t no = write();
    EXPECT_EQ(count(QStringLiteral("SELECT PctChk FROM PanChit2107 WHERE PctChtNo=%1").arg(no)), 13);
    EXPECT_EQ(count(QStringLiteral("SELECT PctChk FROM PanChitT2107 WHERE PctDate='20210715'")), 13);
    EXPECT_EQ(customer(), QStringLiteral("CcdTcnt=10 CcdCnt=4 CcdTvelda=500000 CcdVelda=120000 CcdTjumsu=600 "
                                         "CcdJumsu=150 CcdSss2=0"));
}

TEST_P(PointsCommitTest, RefusedOnceTheSaleTransactionsAreOpen)
{
    fillSale(501);
    PointsTender t;
    t.WorkDateText = QStringLiteral("20210715");
    // One open connection is enough for the refusal; MainConn has no transaction here.
    PosConn.beginTrans();
    EXPECT_THROW(AccrueSalePoints(t), PosError);
    // Closes the transaction before the checks, so that none is left open for the fixture's
    // teardown.
    PosConn.rollbackTrans();
    EXPECT_EQ(CurrentCstRec.CcdTcnt, C(10));
    EXPECT_EQ(PanListRec.PclGum02, C(0));
    // Asks for null itself, because customer() would show a null and a written 0 alike.
    EXPECT_TRUE(conn().query(QStringLiteral("SELECT CcdSss2 FROM CstCode WHERE CcdKey=501")).isNull(0));
}

ZEVPOS_DB_TEST(PointsCommitTest);

} // namespace
