// The delivery record of a printed slip: one row per sale in the sale month's DlvChit on the main
// database (either engine, or offline on the local file), every value bound, whatever the
// customer's texts hold.
#include "writer_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/month_tables.h"
#include "slips/delivery_record.h"
#include "slips/goods_customer_records.h"
#include "support/test_values.h"

using namespace writertest;

namespace {

class DeliveryRecordTest : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        EnsureMonthTables(2106);
        LoginUser.LogPsnKey = Currency::fromInt(7);
    }
    static int Rows() { return Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM DlvChit2106")); }
};

TEST_P(DeliveryRecordTest, OneRowPerSaleWithTheCustomerAsPrintedAndHostileTextStoredAsTyped)
{
    // A June sale printed on 15 July: the June table and the sale's date; today's write date.
    CstCodeRow& c = CurrentCstRec;
    c.CcdKey = Currency::fromInt(55);
    c.CcdNo = Currency::fromInt(1055);
    c.CcdName = S("O'Brien 김철수");
    c.CcdEMail = S("배달'많이 주세요");
    c.CcdBarcode = S("2000'55\\");
    c.CcdPost = S(" 04524");
    c.CcdJuso = S(" 서울 중구 'A'동 1 ");
    c.CcdDegree = 3;
    ASSERT_TRUE(WriteDeliveryChit(QStringLiteral("20210630"), 12, Currency::fromInt(15000)));

    Recordset rs = MainConn.query(QStringLiteral("SELECT * FROM DlvChit2106"));
    ASSERT_EQ(rs.recordCount(), 1);
    ReadDlvChitRec(rs);
    const DlvChitRow& r = DlvChitRec;
    EXPECT_EQ(std::tie(r.DlvYear, r.DlvMon, r.DlvDay, r.DlvNo, r.DlvChtNo, r.DlvPosNo), std::make_tuple(2021, 6, 30, 12, 0, 3));
    EXPECT_EQ(r.DlvDate, QStringLiteral("20210630"));
    EXPECT_EQ(r.DlvPsnKey, Currency::fromInt(7));
    EXPECT_EQ(r.DlvBdlKey, Currency::fromInt(1055));
    EXPECT_EQ(r.DlvCstKey, Currency::fromInt(55));
    EXPECT_EQ(r.DlvHab, Currency::fromInt(15000));
    // Name and e-mail cut to 30 columns: the Hangul character that would straddle it is left out.
    EXPECT_EQ(r.DlvName, S("O'Brien 김철수[배달'많이 주세"));
    EXPECT_EQ(r.DlvTele, S("2000'55\\"));
    EXPECT_EQ(r.DlvPost, S("04524"));
    EXPECT_EQ(r.DlvJuso, S("서울 중구 'A'동 1"));
    EXPECT_EQ(r.DlvWrtDate, QStringLiteral("20210715"));
    EXPECT_EQ(r.DlvWrtTime, QStringLiteral("103000"));
    EXPECT_EQ(r.DlvSss5, 3);

    // Printed again later for another customer: nothing more, the first row as it was.
    services.clock.advanceSecs(600);
    c.CcdName = S("다른고객");
    EXPECT_FALSE(WriteDeliveryChit(QStringLiteral("20210630"), 12, Currency::fromInt(15000)));
    EXPECT_EQ(Rows(), 1);
    ReadDlvChitRec(MainConn.query(QStringLiteral("SELECT * FROM DlvChit2106")));
    EXPECT_EQ(DlvChitRec.DlvName, S("O'Brien 김철수[배달'많이 주세"));
    EXPECT_EQ(DlvChitRec.DlvWrtTime, QStringLiteral("103000"));

    // Another terminal records the same sale between the check and the insert: still one row.
    bool other = false;
    SetStatementHook([&](const QString& sql) {
        if (!other && sql.contains(QStringLiteral("SELECT DlvNo FROM DlvChit2106"))) {
            other = true;
            MainConn.execute(QStringLiteral("INSERT INTO DlvChit2106 (DlvYear, DlvMon, DlvDay, DlvDate, DlvNo) VALUES "
                                            "(2021, 6, 29, '20210629', 5)"));
        }
    });
    c.CcdName = S("경쟁");
    EXPECT_FALSE(WriteDeliveryChit(QStringLiteral("20210629"), 5, Currency::fromInt(100)));
    SetStatementHook({});
    EXPECT_EQ(Rows(), 2);

    // A sale without a customer: keys 0 and empty texts.
    ClearCurrentCstRec();
    EXPECT_TRUE(WriteDeliveryChit(QStringLiteral("20210601"), 1, Currency::fromInt(500)));
    ReadDlvChitRec(MainConn.query(QStringLiteral("SELECT * FROM DlvChit2106 WHERE DlvDay=1")));
    EXPECT_EQ(DlvChitRec.DlvCstKey, Currency());
    EXPECT_EQ(DlvChitRec.DlvName + DlvChitRec.DlvTele + DlvChitRec.DlvPost + DlvChitRec.DlvJuso, QString());

    // A date that is no "yyyymmdd" names no table.
    EXPECT_THROW(WriteDeliveryChit(QStringLiteral("2106'; x"), 1, Currency()), PosError);
    EXPECT_EQ(Rows(), 3);
}

ZEVPOS_WRITER_TEST(DeliveryRecordTest);

} // namespace
