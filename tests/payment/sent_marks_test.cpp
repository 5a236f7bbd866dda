// A slip's sent marks state where its write went, never the mode it was filled under: a sale filled
// online and saved after main stopped (the save's own check switches the terminal to its file),
// and a collection written on the terminal's file, wait there unsent; the next online login's
// upload sends each to main once.
#include "payment/commit_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/schema.h"
#include "exchange/offline_upload.h"
#include "exchange/online_switch.h"
#include "inquiry/collection_commit.h"
#include "inquiry/receivable.h"
#include "payment/frm_cash.h"
#include "slips/goods_customer_records.h"
#include "slips/tender_values.h"

#include <gtest/gtest.h>

using namespace committest;

namespace {

class SentMarks : public CommitTest {
protected:
    void TearDown() override
    {
        SaleTrs = {};
        CommitTest::TearDown();
    }
    // The terminal's one link to its own file, as the program opens it: the switch to offline then
    // shares it with MainConn. Online only; offline the fixture opened it so.
    void ownFileShared()
    {
        if (!offline())
            PosConn.open(PosSettings.gsSetPosDB);
    }
    // Main stopped: its probe fails as a lost link while the fault lives.
    static std::unique_ptr<saletest::FailStatement> mainStopped()
    {
        return std::make_unique<saletest::FailStatement>(QStringLiteral("ComCode"), 1, -1,
                                                         QStringLiteral("server closed the connection unexpectedly"),
                                                         false, PosError::ConnectionLost);
    }
    // The next online login: main and the terminal apart again, and the upload.
    void uploadAtTheNextOnlineLogin()
    {
        MainConn.open(connText(), ShareMode::Separate);
        PosConn.open(PosSettings.gsSetPosDB, ShareMode::Separate);
        PosOnLineMode = 1;
        // Offline from the start, the test's main is a bare one: the settings table the upload reads
        // and the sales' ids every main keeps beside its slips.
        for (const QString& table : {QStringLiteral("ZevRegistry"), QStringLiteral("SaleId")})
            if (!SchemaTableExists(MainConn, table))
                CreateCatalogueTable(MainConn, table, table);
        PosSettings.gsSetMainDB = connText();
        UploadProgress quiet;
        UploadOfflineSales(quiet);
    }
};

TEST_P(SentMarks, ASaleSavedAfterMainStoppedWaitsUnsentOnTheTerminalAndReachesMainOnce)
{
    // The sale was filled while online (the fixture); main stops while the tender window is open.
    ownFileShared();
    frmCash& w = open();
    w.SelectTender(kTenderCash);
    {
        const auto stopped = mainStopped();
        w.cmdSave_Click();
    }
    ASSERT_TRUE(w.unloaded());
    if (!offline()) {
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("오프라인으로 전환합니다 !")});
    }
    ASSERT_TRUE(MainConn.sharesWith(PosConn));
    // On the terminal's file, unsent: the header, both lines and the copy.
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctHab=10000 AND PctJunsong=0")), 1);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanGods2107 WHERE PcgJunsong=0")), 2);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107 WHERE PctJunsong=0")), 1);

    uploadAtTheNextOnlineLogin();
    EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctHab=10000 AND PctJunsong=1")), 1);
    EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanGods2107 WHERE PcgJunsong=1")), 2);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0")), 0);
    // A second login sends nothing again.
    uploadAtTheNextOnlineLogin();
    EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")), 1);
}

TEST_P(SentMarks, ACollectionWrittenOnTheTerminalsFileWaitsUnsentAndCountsOnceUploaded)
{
    ownFileShared();
    if (!offline()) {
        const auto stopped = mainStopped();
        ASSERT_TRUE(CheckOnline());
    }
    SaleTrs = {Currency::fromInt(2), Currency::fromInt(88001), QStringLiteral("한빛식당")};
    CollectionEntry e;
    e.WorkDateText = QStringLiteral("20210715");
    e.Cash = Currency::fromInt(15500);
    e.PartnerName = SaleTrs.TcdName;
    ASSERT_EQ(CommitCollection(e, &screen()).Outcome, CollectionOutcome::Written);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctSss2=9 AND PctJunsong=0")), 1);

    uploadAtTheNextOnlineLogin();
    EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctSss2=9 AND PctRGum=15500 "
                                             "AND PctJunsong=1")),
              1);
    EXPECT_EQ(ReadTrsReceivable(Currency::fromInt(2), QStringLiteral("20210715")).Collected, Currency::fromInt(15500));
}

ZEVPOS_SALE_DB_TEST(SentMarks);

} // namespace
