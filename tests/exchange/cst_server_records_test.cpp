// The customer-server records filled while a sale is written, the lookups by key, and the
// routines that read the customer table or the settings in force.
#include "support/db_fixture.h"
#include "support/process_state.h"
#include "support/table_rows.h"

#include "db/cst_server.h"
#include "db/schema.h"
#include "slips/cst_server_records.h"
#include "slips/goods_customer_records.h"
#include "slips/key_lookups.h"
#include "slips/sale_records.h"
#include "slips/text_date_routines.h"

namespace {

// Checks the moves from the sale records in memory to the customer-server records, the customer
// barcode lookup and the barcode steps by sale amount. The moves take no arguments and return
// nothing: a test fills the global source records, calls the move and reads the global target
// records. The database serves only the lookups by key, the customer table and the registry
// setting. No link to a customer server is opened; CstServerState is simply set to the value a
// case needs.
class CstServerRecordsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MainConn.open(connText());
        PosConn.open(connText());
        CreateTables();
        CstServerState = 0;
        // A negative store number lets the checks on PctComNo and PclComNo see that the sign
        // survives the move.
        CstServerSettings.SupTrsNo = -12;
        ClearSaleRecords();
    }
    // The settings and the state are globals that outlive a test, and the barcode test leaves the
    // state at 3, so both go back to their defaults here.
    void TearDown() override
    {
        CstServerSettings = {};
        CstServerState = 0;
        DbTest::TearDown();
    }
    void Exec(const QString& sql) { MainConn.execute(sql); }
};

TEST_P(CstServerRecordsTest, SlipHeaderGetsStoreCashierAndAccount)
{
    using testrows::InsertRow;
    // The name is stored with trailing blanks; the move is expected to deliver it trimmed.
    InsertRow(MainConn, QStringLiteral("PsnCode"), {{QStringLiteral("PcdKey"), 7}, {QStringLiteral("PcdNo"), 1007}, {QStringLiteral("PcdName"), QStringLiteral("김계산  ")}});
    InsertRow(MainConn, QStringLiteral("TrsCode"), {{QStringLiteral("TcdKey"), 3}, {QStringLiteral("TcdNo"), 0}, {QStringLiteral("TcdName"), QStringLiteral("No number")}});
    PanChitRec.PctChtNo = 4321;
    PanChitRec.PctOiSang = Currency::fromInt(900);
    PanChitRec.PctCDKey = -2;
    PanChitRec.PctPsnKey = Currency::fromInt(7);
    PanChitRec.PctTrsKey = Currency::fromInt(3);
    PanChitRec.PctSss1 = -5;
    PanChitRec.PctSss4 = Currency::fromRaw(25000);   // 2.5 goes to 2
    PanChitRec.PctWrttime = QStringLiteral("101500");
    gtMovePanChitTs();
    EXPECT_EQ(PanChitTsLive.PctComNo, -12);
    EXPECT_EQ(PanChitTsLive.PctChtNo, 4321);
    EXPECT_EQ(PanChitTsLive.PctOisang, Currency::fromInt(900));
    EXPECT_EQ(PanChitTsLive.PctCDKey, -2);
    EXPECT_EQ(PanChitTsLive.PctWrtTime, QStringLiteral("101500"));
    EXPECT_EQ(PanChitTsLive.PctPsnNo, Currency::fromInt(1007));
    EXPECT_EQ(PanChitTsLive.PctPsnName, QStringLiteral("김계산"));
    EXPECT_EQ(PanChitTsLive.PctTrsNo, Currency());
    // The account row was found, as the lookup record still holding its name shows, but its number
    // 0 keeps the name out of the slip header.
    EXPECT_EQ(PanChitTsLive.PctTrsName, QString());   // number 0: no name
    EXPECT_EQ(CstLookupRec.Name, QStringLiteral("No number"));
    EXPECT_EQ(PanChitTsLive.PctSss1, -5);
    EXPECT_EQ(PanChitTsLive.PctSss4, 2);
    // Raw 35000 is 3.5 and goes to 4, while 2.5 went to 2: halves go to the even neighbour, which
    // neither truncation nor rounding up would give for both.
    PanChitRec.PctSss4 = Currency::fromRaw(35000);
    // The second move must also blank the number 1007 and the name left in the live record by the
    // first.
    PanChitRec.PctPsnKey = Currency::fromInt(99);   // no such cashier
    gtMovePanChitTs();
    EXPECT_EQ(PanChitTsLive.PctSss4, 4);
    EXPECT_EQ(PanChitTsLive.PctPsnNo, Currency());
    EXPECT_EQ(PanChitTsLive.PctPsnName, QString());

    // A failed lookup ends the move with the error; the fields before it are filled.
    PanChitRec.PctChtNo = 99;
    // The slip number was changed to 99 beforehand, so finding 99 after the throw proves it was
    // copied before the cashier lookup failed.
    Exec(QStringLiteral("DROP TABLE PsnCode"));
    EXPECT_THROW(gtMovePanChitTs(), PosError);
    EXPECT_EQ(PanChitTsLive.PctChtNo, 99);
}

TEST_P(CstServerRecordsTest, TenderListAndCustomerTotals)
{
    PanListRec.PclChtNo = 55;
    PanListRec.PclSss2 = -3;
    // Raw 12345 is 1.2345, so a loss in any of the four decimals would show.
    PanListRec.PclGum10 = Currency::fromRaw(12345);
    gtMovePanListTs();
    EXPECT_EQ(PanListTsLive.PclComNo, -12);
    EXPECT_EQ(PanListTsLive.PclChtNo, 55);
    EXPECT_EQ(PanListTsLive.PclSss2, -3);
    EXPECT_EQ(PanListTsLive.PclGum10, Currency::fromRaw(12345));

    CurrentCstRec.CcdKey = Currency::fromInt(9);
    CurrentCstRec.CcdNo = Currency::fromInt(900);
    CurrentCstRec.CcdName = QStringLiteral("홍길동");
    CurrentCstRec.CcdLpdate = QStringLiteral("20210715");
    CurrentCstRec.CcdTjumsu = Currency::fromInt(150);
    CurrentCstRec.CcdBigo = QStringLiteral("note");
    gtMoveCstCodeTs();
    EXPECT_EQ(CstServerRec.CcdKey, Currency::fromInt(9));
    // Number, name and note are filled in the source yet arrive empty: the move carries the key,
    // the date and the total, not the customer's descriptive fields.
    EXPECT_EQ(CstServerRec.CcdNo, Currency());
    EXPECT_EQ(CstServerRec.CcdName, QString());
    EXPECT_EQ(CstServerRec.CcdBigo, QString());
    EXPECT_EQ(CstServerRec.CcdLpdate, QStringLiteral("20210715"));
    EXPECT_EQ(CstServerRec.CcdTjumsu, Currency::fromInt(150));
}

TEST_P(CstServerRecordsTest, CustomerBarcodeFromTheTableInForce)
{
    using testrows::InsertRow;
    // The same key gets a different barcode in each table, so the answer tells which one was read:
    // CstCode in state 0, CstCodeTs in state 1. State 3 gives an empty text although both tables
    // hold the key.
    InsertRow(MainConn, QStringLiteral("CstCode"), {{QStringLiteral("CcdKey"), 9}, {QStringLiteral("CcdNo"), 9}, {QStringLiteral("CcdBarcode"), QStringLiteral("8800012  ")}});
    InsertRow(MainConn, QStringLiteral("CstCodeTs"), {{QStringLiteral("CcdKey"), 9}, {QStringLiteral("CcdNo"), 9}, {QStringLiteral("CcdBarcode"), QStringLiteral("7700012")}});
    EXPECT_EQ(GetCstBarcode(Currency::fromInt(9)), QStringLiteral("8800012"));
    EXPECT_EQ(GetCstBarcode(Currency::fromInt(10)), QString());
    CstServerState = 1;
    EXPECT_EQ(GetCstBarcode(Currency::fromInt(9)), QStringLiteral("7700012"));
    CstServerState = 3;
    EXPECT_EQ(GetCstBarcode(Currency::fromInt(9)), QString());
}

TEST_P(CstServerRecordsTest, ChitBarcodeCheckBySteps)
{
    testrows::InsertRow(MainConn, QStringLiteral("ZevRegistry"), {{QStringLiteral("regKey"), QStringLiteral("PosChitBar1M")}, {QStringLiteral("regInt"), 1}});
    // Pairs of amount and expected result. The result moves in steps: 9999 is still 0, 10000 gives
    // 10, 25000 gives 20 and not 25, and 120000 stays at 50. A negative amount gives 0.
    const std::pair<int, int> cases[] = {{9999, 0}, {10000, 10}, {25000, 20}, {50000, 50}, {120000, 50}, {-100, 0}};
    for (auto [amount, expect] : cases)
        EXPECT_EQ(ChitBarcodeCheck(Currency::fromInt(amount)), expect) << amount;
}

ZEVPOS_DB_TEST(CstServerRecordsTest);

} // namespace
