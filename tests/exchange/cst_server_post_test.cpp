// A committed customer sale posted to the customer server or staged locally: the work month's
// server tables, the replacing mode, the totals raised by the sale's change only, and a refused
// posting rolled back and queued.
#include "cst_exchange_fixture.h"

#include "exchange/cst_server_post.h"

namespace {

class CstServerPostTest : public CstExchangeTest {};

TEST_P(CstServerPostTest, SaleGoesIntoTheWorkMonthsTablesWithItsTextsAsTyped)
{
    AddServerCustomer(5, 12, 2, 1000, 10);
    LiveSale(QStringLiteral("20210701"), 1205, 5, C("1500.5"), C(15));   // the slip's own month is July
    WriteSaleToServer(0);
    const Recordset chit = CstServerConn.query(QStringLiteral("Select * From PanChitT2106"));
    ASSERT_EQ(chit.recordCount(), 1);
    EXPECT_EQ(chit.getInt(QStringLiteral("PctChtNo")), 1205);
    EXPECT_EQ(chit.getInt(QStringLiteral("PctComNo")), 12);
    EXPECT_EQ(chit.getMoney(QStringLiteral("PctHab")), C("1500.5"));
    EXPECT_EQ(chit.getText(QStringLiteral("PctPsnName")), QStringLiteral("O'Brien'); Drop Table CstCode; --"));
    EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanListT2106 Where PclChtNo=1205")), 1);
    EXPECT_EQ(ServerTotals(5), (std::vector<Currency>{C(3), C("2500.5"), C(25), C(3), C("2500.5"), C(25)}));
    EXPECT_EQ(CstServerConn.query(QStringLiteral("Select CcdLpDate From CstCode Where CcdKey=5")).getText(0),
              QStringLiteral("20210701"));
    EXPECT_EQ(CstServerConn.transDepth(), 0);
}

TEST_P(CstServerPostTest, TwoStoresSellingToOneCustomerBothCount)
{
    // Both terminals read the customer at 2 visits; each adds its own sale.
    AddServerCustomer(5, 12, 2, 1000, 10);
    LiveSale(QStringLiteral("20210630"), 1, 5, C(300), C(3));
    WriteSaleToServer(0);
    CstServerSettings.SupTrsNo = 13;
    LiveSale(QStringLiteral("20210630"), 1, 5, C(700), C(7));
    WriteSaleToServer(0);
    EXPECT_EQ(ServerTotals(5), (std::vector<Currency>{C(4), C(2000), C(20), C(4), C(2000), C(20)}));
    // The same slip number of the other store is a row of its own.
    EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanChitT2106 Where PctChtNo=1")), 2);
}

TEST_P(CstServerPostTest, ModeOneReplacesTheSlipsRowsModeZeroOnlyInserts)
{
    AddServerCustomer(5, 12, 0, 0, 0);
    LiveSale(QStringLiteral("20210630"), 77, 5, C(100), C(1));
    WriteSaleToServer(1);   // nothing to replace yet
    LiveSale(QStringLiteral("20210630"), 77, 5, C(250), C(2));
    CstServerChange = {C(5), C(0), C(150), C(1), C(0), C(150), C(1)};
    WriteSaleToServer(1);
    const Recordset chit = CstServerConn.query(QStringLiteral("Select PctHab From PanChitT2106 Where PctChtNo=77"));
    ASSERT_EQ(chit.recordCount(), 1);
    EXPECT_EQ(chit.getMoney(0), C(250));
    EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanListT2106")), 1);
    EXPECT_EQ(ServerTotals(5), (std::vector<Currency>{C(1), C(250), C(2), C(1), C(250), C(2)}));

    // Mode 0 sends no delete: the slip's header is refused and nothing of the second posting stays.
    EXPECT_NE(ErrorNumber([] { WriteSaleToServer(0); }), 0);
    EXPECT_EQ(CstServerConn.transDepth(), 0);
    EXPECT_EQ(ServerTotals(5), (std::vector<Currency>{C(1), C(250), C(2), C(1), C(250), C(2)}));
}

TEST_P(CstServerPostTest, StagingGoesToTheQueueOrTheOfflineTables)
{
    struct Case {
        void (*write)(int16_t);
        const char* chit;
        const char* list;
    };
    const Case cases[] = {{&WriteSaleStagingOn, "PanChitOn", "PanListOn"},
                          {&WriteSaleStagingOff, "PanChitOff", "PanListOff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chit);
        LiveSale(QStringLiteral("20210630"), 9, 5, C(100), C(1));
        c.write(0);
        LiveSale(QStringLiteral("20210630"), 9, 5, C(200), C(2));
        c.write(1);   // replaces
        const Recordset chit = PosConn.query(QStringLiteral("Select PctHab, PctPsnName, PctComNo From ") + QLatin1String(c.chit));
        ASSERT_EQ(chit.recordCount(), 1);
        EXPECT_EQ(chit.getMoney(0), C(200));
        EXPECT_EQ(chit.getText(1), QStringLiteral("O'Brien'); Drop Table CstCode; --"));
        EXPECT_EQ(chit.getInt(2), 12);
        EXPECT_EQ(Count(PosConn, QStringLiteral("Select count(*) From ") + QLatin1String(c.list)), 1);
    }
    EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanChitT2106")), 0);
}

TEST_P(CstServerPostTest, RefusedPostingIsRolledBackAndQueuedForLater)
{
    AddServerCustomer(5, 12, 2, 1000, 10);
    // Each statement of the posting and its COMMIT fails in turn; online the sale goes to the
    // queue, offline to the offline tables, and the server keeps nothing of it.
    for (const int16_t mode : {int16_t(1), int16_t(2)}) {
        for (const char* failing : {"Delete From PanChitT", "Insert Into PanChitT", "Insert Into PanListT",
                                    "Update CstCode", "COMMIT"}) {
            SCOPED_TRACE(std::string(failing) + (mode == 1 ? " online" : " offline"));
            PosOnLineMode = mode;
            LiveSale(QStringLiteral("20210630"), 5, 5, C(100), C(1));
            const QString needle = QString::fromLatin1(failing);
            bool failed = false;   // once: the staging's own COMMIT goes through
            SetStatementHook([needle, &failed](const QString& sql) {
                if (!failed && sql.simplified().startsWith(needle, Qt::CaseInsensitive)) {
                    failed = true;
                    throw PosError(-1, QStringLiteral("server refused"));
                }
            });
            const QString why = WriteSaleToServerOrStage(1);
            SetStatementHook({});
            EXPECT_EQ(why, QStringLiteral("server refused"));
            EXPECT_EQ(CstServerConn.transDepth(), 0);
            EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanChitT2106")), 0);
            EXPECT_EQ(ServerTotals(5), (std::vector<Currency>{C(2), C(1000), C(10), C(2), C(1000), C(10)}));
            const QString staged = mode == 1 ? QStringLiteral("PanChitOn") : QStringLiteral("PanChitOff");
            EXPECT_EQ(Count(PosConn, QStringLiteral("Select count(*) From ") + staged), 1);
            PosConn.execute(QStringLiteral("Delete From ") + staged);
        }
    }
    // A customer whose change the terminal can't tell is not guessed at: staged as well.
    PosOnLineMode = 1;
    LiveSale(QStringLiteral("20210630"), 6, 5, C(100), C(1));
    CstServerChange = {};
    EXPECT_FALSE(WriteSaleToServerOrStage(0).isEmpty());
    EXPECT_EQ(Count(PosConn, QStringLiteral("Select count(*) From PanChitOn")), 1);
}

ZEVPOS_DB_TEST(CstServerPostTest);

} // namespace
