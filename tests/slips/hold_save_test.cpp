// The held-sale and delivery-hold saves on the terminal's own database.
#include "writer_fixture.h"

#include "slips/hold_records.h"
#include "slips/hold_save.h"
#include "slips/slip_write_state.h"

using namespace writertest;

namespace {

// Saves held sales and delivery holds through gsWatChitTInsert and gsBdlChitInsert, then checks
// the rows in PosConn and the numbers left in the global records. FillHold loads both kinds of
// hold with the same content, and a test then calls the save it is about. The two number
// differently: a held sale is copied to the WatChitT records and the number goes there, while a
// delivery hold is numbered in its own records. Both saves return an empty string on success and a
// bracketed step, error number and text on failure. The records outlive a save, so a test that
// saves twice has to clear or refill what the second save must not see.
class HoldSaveTest : public WriterTest {
protected:
    void FillHold(const QString& date, int grid, std::initializer_list<int> goodsLines)
    {
        WatChitRec.WctDate = date;
        WatChitRec.WctWrtdate = date;
        WatChitRec.WctWrttime = QStringLiteral("101500");
        WatChitRec.WctHab = Currency::fromInt(3000);
        BdlChitRec.BctDate = date;
        BdlChitRec.BctWrtdate = date;
        BdlChitRec.BctWrttime = QStringLiteral("101500");
        // Grid rows are filled without gaps from 1, while the goods lines below are just those
        // listed, so a test can leave holes between them.
        for (int i = 1; i <= grid; ++i) {
            WatGodsSpeedRec.WcgSDate[i] = date;
            WatGodsSpeedRec.WcgSSeqNo[i] = int16_t(i);
            WatGodsSpeedRec.WcgSText[i] = QStringLiteral("행 %1").arg(i);
            BdlGodsSpeedRec.BcgSDate[i] = date;
            BdlGodsSpeedRec.BcgSSeqNo[i] = int16_t(i);
            BdlGodsSpeedRec.BcgSText[i] = QStringLiteral("행 %1").arg(i);
        }
        for (int i : goodsLines) {
            WatGodsRec.WcgDate[i] = date;
            WatGodsRec.WcgSeqNo[i] = int16_t(i);
            WatGodsRec.WcgGdsKey[i] = Currency::fromInt(100 + i);
            BdlGodsRec.BcgDate[i] = date;
            BdlGodsRec.BcgSeqNo[i] = int16_t(i);
            BdlGodsRec.BcgGdsKey[i] = Currency::fromInt(100 + i);
        }
    }
    int Rows(const QString& sql) { return Count(PosConn, sql); }
};

TEST_P(HoldSaveTest, HeldSalesAreNumberedPerDateAndWrittenWithTheirRows)
{
    FillHold(QStringLiteral("20210715"), 3, {1, 3});
    ASSERT_EQ(gsWatChitTInsert(0), QString());
    EXPECT_EQ(WatChitTRec.WctChtNo, 1);
    EXPECT_EQ(SlipWriteChtNo, 1);
    EXPECT_EQ(WatChitRec.WctChtNo, 0);   // the held sale itself is not numbered
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM WatChitT WHERE WctChtNo=1")), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM WatGodsT WHERE WcgChtNo=1")), 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM WatGodsTSpeed WHERE WcgSChtNo=1")), 3);

    ASSERT_EQ(gsWatChitTInsert(0), QString());
    EXPECT_EQ(WatChitTRec.WctChtNo, 2);

    // Another date starts again at 1.
    ClearWatChitRec();
    ClearWatGodsRec();
    ClearWatGodsSpeedRec();
    FillHold(QStringLiteral("20210716"), 1, {1});
    ASSERT_EQ(gsWatChitTInsert(1), QString());
    EXPECT_EQ(WatChitTRec.WctChtNo, 1);
}

TEST_P(HoldSaveTest, RecalledHoldGetsAFreshNumberAndKeepsItsOwn)
{
    FillHold(QStringLiteral("20210715"), 1, {1});
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(gsWatChitTInsert(0), QString());
    WatChitRec.WctChtNo = 2;   // recalled hold 2, its rows deleted by the caller
    PosConn.execute(QStringLiteral("DELETE FROM WatChitT WHERE WctChtNo=2"));
    ASSERT_EQ(gsWatChitTInsert(0), QString());
    EXPECT_EQ(WatChitRec.WctChtNo, 2);
    // Holds 1 and 3 are left, so the next number is 4, and the source record keeps its 2.
    EXPECT_EQ(WatChitTRec.WctChtNo, 4);
    // Saved again under its own number: SlipWriteChtNo reads 0.
    PosConn.execute(QStringLiteral("DELETE FROM WatChitT WHERE WctChtNo=4"));
    // The goods and grid rows of 4 must go as well, because the next save writes the same lines
    // under 4 again. With 4 gone the highest number is 3, so the next one is the record's own.
    PosConn.execute(QStringLiteral("DELETE FROM WatGodsT WHERE WcgChtNo=4"));
    PosConn.execute(QStringLiteral("DELETE FROM WatGodsTSpeed WHERE WcgSChtNo=4"));
    WatChitRec.WctChtNo = 4;
    ASSERT_EQ(gsWatChitTInsert(0), QString());
    EXPECT_EQ(WatChitTRec.WctChtNo, 4);
    EXPECT_EQ(SlipWriteChtNo, 0);
}

// Past 999999 the numbers start again at 1, and a number still held is passed over.
TEST_P(HoldSaveTest, WrapTakesTheNextFreeNumber)
{
    // After 999999 the search goes back to 1, finds 1 and 2 taken and settles on 3.
    for (int n : {999999, 1, 2})
        InsertRow(PosConn, QStringLiteral("WatChitT"), QStringLiteral("WatChitT"),
                  {{QStringLiteral("WctDate"), QStringLiteral("20210715")}, {QStringLiteral("WctChtNo"), n}});
    // Delivery holds count in their own table: 999999 and 1 are taken there, so 2 is free although
    // a held sale already has that number.
    for (int n : {999999, 1})
        InsertRow(PosConn, QStringLiteral("BdlChit"), QStringLiteral("BdlChit"),
                  {{QStringLiteral("BctDate"), QStringLiteral("20210715")}, {QStringLiteral("BctChtNo"), n}});
    FillHold(QStringLiteral("20210715"), 1, {1});
    ASSERT_EQ(gsWatChitTInsert(0), QString());
    EXPECT_EQ(WatChitTRec.WctChtNo, 3);
    ASSERT_EQ(gsBdlChitInsert(0), QString());
    EXPECT_EQ(BdlChitRec.BctChtNo, 2);
}

TEST_P(HoldSaveTest, FailedLineLeavesNothingAndNamesTheStep)
{
    const struct {
        const char* needle;
        int nth;
        const char* step;
    } cases[] = {
        {"Insert into WatGodsT(", 2, "gsWatGodsTInsSql(5)"},
        {"Insert into WatGodsTSpeed(", 4, "gsWatGodsTSpeedInsSql(4)"},
        {"Insert into WatChitT(", 1, "gsWatChitTInsSql"},
        {"Max(WctChtNo)", 1, "gsWatChitTInsSql"},
    };
    FillHold(QStringLiteral("20210715"), 6, {1, 5, 6});
    // A number of its own shows that a failed save leaves the source record as it was.
    WatChitRec.WctChtNo = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        QString r;
        {
            // The inner block limits the forced failure to this one save.
            FailStatement fail(QLatin1String(c.needle), c.nth, 547, QStringLiteral("refused"));
            r = gsWatChitTInsert(0);
        }
        EXPECT_EQ(r, QStringLiteral("[%1:547:refused]").arg(QLatin1String(c.step)));
        EXPECT_EQ(SlipWriteChtNo, 0);
        EXPECT_EQ(WatChitRec.WctChtNo, 12);
        // The save opened the transaction itself, so it has to close it on failure too. Otherwise
        // the next case would start inside a transaction.
        EXPECT_EQ(PosConn.transDepth(), 0);
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM WatChitT")), 0);
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM WatGodsT")), 0);
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM WatGodsTSpeed")), 0);
    }
    // The failure is reported by the returned text alone, with no message box from the save.
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(HoldSaveTest, DeliveryHoldIsNumberedInPlaceAndSetBackOnFailure)
{
    FillHold(QStringLiteral("20210715"), 3, {3});
    BdlGodsSpeedRec.BcgSText[2] = QStringLiteral("O'Neil 배달");   // a quote is stored as typed
    ASSERT_EQ(gsBdlChitInsert(0), QString());
    EXPECT_EQ(BdlChitRec.BctChtNo, 1);
    EXPECT_EQ(BdlGodsRec.BcgChtNo[3], 1);
    EXPECT_EQ(BdlGodsSpeedRec.BcgSChtNo[2], 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM BdlGods")), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM BdlGodsSpeed")), 3);
    EXPECT_EQ(PosConn.query(QStringLiteral("SELECT BcgSText FROM BdlGodsSpeed WHERE BcgSSeqNo=2")).getText(0),
              QStringLiteral("O'Neil 배달"));

    // A recalled hold numbered 8 whose header insert fails: records back to 8, nothing written.
    PosConn.beginTrans();
    BdlChitRec.BctChtNo = 8;
    // All 150 rows get the old number, as a recalled hold would have it, so the check on row 150
    // also covers rows that hold no text.
    for (int i = 1; i <= 150; ++i) {
        BdlGodsRec.BcgChtNo[i] = 8;
        BdlGodsSpeedRec.BcgSChtNo[i] = 8;
    }
    QString r;
    {
        FailStatement fail(QStringLiteral("Insert into BdlChit("), 1, 2627, QStringLiteral("dup"));
        // With 1 the save runs inside the transaction opened above, and the test rolls that back
        // itself.
        r = gsBdlChitInsert(1);
    }
    PosConn.rollbackTrans();
    EXPECT_EQ(r, QStringLiteral("[gsBdlChitInsSql:2627:dup]"));
    EXPECT_EQ(BdlChitRec.BctChtNo, 8);
    EXPECT_EQ(BdlGodsRec.BcgChtNo[3], 8);
    EXPECT_EQ(BdlGodsSpeedRec.BcgSChtNo[150], 8);
    EXPECT_EQ(SlipWriteChtNo, 0);
    // The one header is the hold saved at the start of this test.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM BdlChit")), 1);

    // A failing grid row 2 within the save's own transaction: nothing of it remains.
    {
        // Grid row 1 has already been inserted when row 2 fails, so the counts of 1 and 3 from the
        // first save hold only if that row is taken back.
        FailStatement fail(QStringLiteral("Insert into BdlGodsSpeed("), 2, 2627, QStringLiteral("row"));
        r = gsBdlChitInsert(0);
    }
    EXPECT_EQ(r, QStringLiteral("[gsBdlGodsSpeedInsSql(2):2627:row]"));
    EXPECT_EQ(BdlChitRec.BctChtNo, 8);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM BdlChit")), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM BdlGodsSpeed")), 3);
}

ZEVPOS_WRITER_TEST(HoldSaveTest);

} // namespace
