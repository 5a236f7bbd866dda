// A reversal written offline goes up with its key: main gets the key under its own number for the
// reversal; a slip main holds a reversal of already (another terminal returned it meanwhile) keeps
// that one key, the offline reversal is sent up all the same (its money went back at the till) and
// the cashier and the daily log are told of the slip reversed twice.
#include "exchange/upload_fixture.h"

#include "core/cp949.h"
#include "core/daily_log.h"
#include "support/read_all.h"

#include <gtest/gtest.h>

using namespace uploadtest;

namespace {

class ReversalKeysUpload : public UploadTest {
protected:
    // The sale (sent up earlier: on main as 500) and its offline reversal with its key.
    void saleAndOfflineReversal()
    {
        OfflineSlip sale;
        sale.no = 143530;
        sale.wrttime = u"101500"_s;
        addSlip(sale);
        PosConn.execute(u"UPDATE PanChit2107 SET PctJunsong=1 WHERE PctChtNo=143530"_s);
        PosConn.execute(u"UPDATE PanGods2107 SET PcgJunsong=1 WHERE PcgChtNo=143530"_s);
        CreateCatalogueTable(MainConn, u"PanChit"_s, u"PanChit2107"_s);
        mainSlip(500, 3, 10000, "101500");
        OfflineSlip back;
        back.no = 143531;
        back.hab = -10000;
        back.wrttime = u"150000"_s;
        addSlip(back);
        CreateCatalogueTable(PosConn, u"SlipReversal"_s, u"SlipReversal"_s);
        key(PosConn, 143530, 143531, 3, "150000");
    }
    void mainSlip(int no, int posNo, int hab, const char* wrttime)
    {
        testrows::InsertRow(MainConn, u"PanChit2107"_s, u"PanChit"_s,
                            {{u"PctYear"_s, 2021}, {u"PctMon"_s, 7}, {u"PctDay"_s, 15}, {u"PctDate"_s, u"20210715"_s},
                             {u"PctChtNo"_s, no}, {u"PctPosNo"_s, posNo}, {u"PctPsnKey"_s, 7}, {u"PctHab"_s, hab},
                             {u"PctWrtdate"_s, u"20210715"_s}, {u"PctWrttime"_s, QLatin1String(wrttime)}, {u"PctJunsong"_s, 1}});
    }
    // The key of the reversal revNo (terminal revPosNo) of the sale of 10:15:00 on terminal 3.
    static void key(Connection& conn, int saleNo, int revNo, int revPosNo, const char* revTime)
    {
        testrows::InsertRow(conn, u"SlipReversal"_s,
                            {{u"SrvDate"_s, u"20210715"_s}, {u"SrvPosNo"_s, 3}, {u"SrvWrtdate"_s, u"20210715"_s},
                             {u"SrvWrttime"_s, u"101500"_s}, {u"SrvChtNo"_s, saleNo}, {u"SrvHab"_s, 10000},
                             {u"SrvRevDate"_s, u"20210715"_s}, {u"SrvRevChtNo"_s, revNo}, {u"SrvRevPosNo"_s, revPosNo},
                             {u"SrvRevWrtdate"_s, u"20210715"_s}, {u"SrvRevWrttime"_s, QLatin1String(revTime)}});
    }
    int reversalsOnMain() { return count(MainConn, u"SELECT count(*) FROM PanChit2107 WHERE PctHab<0"_s); }
};

TEST_P(ReversalKeysUpload, AnOfflineReversalTakesItsKeyUpOrIsToldAsTheSlipsSecond)
{
    struct Case {
        const char* name;
        bool elsewhere;   // terminal 4 reversed the sale on main meanwhile
    };
    PosSettings.giSetLog = 1;
    for (const Case c : {Case{"main without a reversal", false}, Case{"main reversed it meanwhile", true}}) {
        SCOPED_TRACE(c.name);
        saleAndOfflineReversal();
        if (c.elsewhere) {
            mainSlip(501, 4, -10000, "140000");
            CreateCatalogueTable(MainConn, u"SlipReversal"_s, u"SlipReversal"_s);
            key(MainConn, 500, 501, 4, "140000");
        }
        services.msg.boxes.clear();
        ASSERT_EQ(upload().finished, 1);
        // Nothing lost: the offline reversal is on main, once, and marked sent.
        EXPECT_EQ(reversalsOnMain(), c.elsewhere ? 2 : 1);
        EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0"_s), 0);
        // One key on main: the offline reversal's under its main number, or the other terminal's.
        const Recordset keys = MainConn.query(u"SELECT SrvRevPosNo, SrvRevChtNo, SrvChtNo FROM SlipReversal"_s);
        ASSERT_EQ(keys.recordCount(), 1);
        EXPECT_EQ(keys.getInt(0), c.elsewhere ? 4 : 3);
        if (!c.elsewhere) {
            const int mainNo = count(MainConn, u"SELECT PctChtNo FROM PanChit2107 WHERE PctHab<0 AND PctPosNo=3"_s);
            EXPECT_EQ(keys.getInt(1), mainNo);
            EXPECT_EQ(keys.getInt(2), 143530);   // the sale as the terminal named it; its stamp is the key
            EXPECT_TRUE(services.msg.boxes.empty());
        } else {
            ASSERT_EQ(services.msg.boxes.size(), 1u);
            EXPECT_EQ(services.msg.boxes[0].title, u"반품확인"_s);
            EXPECT_TRUE(services.msg.boxes[0].text.contains(u"본부의 반품 전표 20210715-501 (포스 4)"_s))
                << services.msg.boxes[0].text.toStdString();
            EXPECT_TRUE(FromCp949(ReadAll(QDir(LogFolder()).filePath(u"Log20210715.txt"_s))).contains(u"두 번 반품된 전표"_s));
        }
        // A second upload sends and tells nothing again.
        services.msg.boxes.clear();
        upload();
        EXPECT_EQ(reversalsOnMain(), c.elsewhere ? 2 : 1);
        EXPECT_TRUE(services.msg.boxes.empty());
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "SlipReversal"})
            MainConn.execute(u"DELETE FROM "_s + QLatin1String(t));
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "SlipReversal"})
            PosConn.execute(u"DELETE FROM "_s + QLatin1String(t));
    }
    PosSettings.giSetLog = 0;
}

ZEVPOS_DB_TEST(ReversalKeysUpload);

} // namespace
