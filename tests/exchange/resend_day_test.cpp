// Re-posting a day's sales from the terminal's copies: new main slips with their progress, the
// customers' totals raised exactly once per slip when asked, the work date as it was, and a
// failing slip rolled back with the earlier ones kept; online and offline.
#include "upload_fixture.h"

#include "core/session.h"
#include "exchange/resend_day.h"
#include "sale/frm_data_rebuild.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "support/failure_box.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace uploadtest;

namespace {

class ResendDayTest : public UploadTest {
protected:
    void SetUp() override
    {
        UploadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        EnsureMonthTables(2107);
        // The writer names the cashier and partner from the masters of whichever database it writes.
        for (const char* t : {"PsnCode", "TrsCode", "GdsCode"}) {
            CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
            CreateCatalogueTable(PosConn, QLatin1String(t), QLatin1String(t));
        }
        WorkDate = {2021, 7, 15};
        // Three slips of 10 July, two of them to customer 55, and one of another day.
        for (int no : {101, 102, 103})
            copySlip(10, no, no == 103 ? 0 : 55);
        copySlip(11, 104, 55);
    }
    void TearDown() override
    {
        ClearCurrentCstRec();
        UploadTest::TearDown();
    }
    void copySlip(int day, int no, int customer)
    {
        const QString date = Date(2021, 7, day);
        testrows::InsertRow(PosConn, u"PanChitT2107"_s, u"PanChitT"_s,
                            {{u"PctYear"_s, 2021}, {u"PctMon"_s, 7}, {u"PctDay"_s, day}, {u"PctDate"_s, date},
                             {u"PctChtNo"_s, no}, {u"PctPosNo"_s, 3}, {u"PctHab"_s, 1000}, {u"PctCstKey"_s, customer},
                             {u"PctCdComName"_s, u"O'Neil; --"_s}});
        testrows::InsertRow(PosConn, u"PanGodsT2107"_s, u"PanGodsT"_s,
                            {{u"PcgYear"_s, 2021}, {u"PcgMon"_s, 7}, {u"PcgDay"_s, day}, {u"PcgDate"_s, date},
                             {u"PcgChtNo"_s, no}, {u"PcgSeqNo"_s, 1}, {u"PcgGdsKey"_s, 100}, {u"PcgSu"_s, 1}});
        testrows::InsertRow(PosConn, u"PanListT2107"_s, u"PanListT"_s,
                            {{u"PclYear"_s, 2021}, {u"PclMon"_s, 7}, {u"PclDay"_s, day}, {u"PclDate"_s, date},
                             {u"PclChtNo"_s, no}, {u"PclPosNo"_s, 3}, {u"PclGum01"_s, 1000}, {u"PclGum02"_s, 10}});
    }
    int64_t mainCount(const QString& sql) { return MainConn.query(sql).getInt64(0); }
    // CcdCnt, CcdTcnt, CcdVelda, CcdJumsu of customer 55.
    QString customer()
    {
        const Recordset rs = MainConn.query(u"Select CcdCnt, CcdTcnt, CcdVelda, CcdJumsu From CstCode Where CcdKey=55"_s);
        return QStringLiteral("%1/%2/%3/%4").arg(rs.getInt(0)).arg(rs.getInt(1)).arg(rs.getInt(2)).arg(rs.getInt(3));
    }
    void offline()
    {
        PosConn.open(localText);
        MainConn.open(localText);
        PosOnLineMode = 2;
        CreateCatalogueTable(PosConn, u"CstCode"_s, u"CstCode"_s);
        CreateCatalogueTable(PosConn, u"ZevRegistry"_s, u"ZevRegistry"_s);
        testrows::InsertRow(MainConn, u"CstCode"_s,
                            {{u"CcdKey"_s, 55}, {u"CcdNo"_s, 55}, {u"CcdCnt"_s, 10}, {u"CcdTcnt"_s, 10}, {u"CcdVelda"_s, 1000}});
    }
};

TEST_P(ResendDayTest, TheDaysSlipsGoAgainUnderNewNumbersWithTheirProgress)
{
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        if (!online)
            offline();
        // The screen's customer must not leak into the re-posted slips.
        CurrentCstRec.CcdKey = Currency::fromInt(77);
        QList<int> bars;
        const ResendDayResult r = ResendDay(QDate(2021, 7, 10), false, [&](int p) { bars << p; });
        EXPECT_EQ(r.Error, QString()) << r.Error.toStdString();
        EXPECT_EQ(r.Slips, 3);
        EXPECT_EQ(r.Sent, 3);
        EXPECT_EQ(bars, (QList<int>{33, 67, 100}));
        EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
        EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107 Where PctDate='20210710' And PctJunsong=1 "
                            "And PctChtNo Not In (101, 102, 103)"_s),
                  3);
        EXPECT_EQ(mainCount(u"Select count(*) From PanGods2107 Where PcgDate='20210710' And PcgJunsong=1"_s), 3);
        EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107 Where PctCstKey=77"_s), 0);
        EXPECT_EQ(customer(), u"10/10/1000/0"_s);
        EXPECT_EQ(WorkDate.Day, 15);
        EXPECT_EQ(MainConn.transDepth(), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
    }
}

TEST_P(ResendDayTest, ACustomerOnTwoSlipsGainsOneVisitAndSalePerSlip)
{
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        if (!online)
            offline();
        EXPECT_EQ(ResendDay(QDate(2021, 7, 10), true).Error, QString());
        EXPECT_EQ(customer(), u"12/12/3000/20"_s);
        EXPECT_EQ(MainConn.query(u"Select CcdLpdate From CstCode Where CcdKey=55"_s).getText(0), u"20210715"_s);
    }
}

TEST_P(ResendDayTest, AFailingSlipIsRolledBackTheEarlierStayAndTheWorkDateIsBack)
{
    // The second slip's line, then the second slip's commit on the main database (each slip
    // commits the main database, then the local one).
    for (auto [needle, nth] : {std::pair{"PanGods2107", 2}, std::pair{"COMMIT", 3}}) {
        SCOPED_TRACE(needle);
        MainConn.execute(u"Delete From PanChit2107"_s);
        MainConn.execute(u"Delete From PanGods2107"_s);
        MainConn.execute(u"Delete From PanList2107"_s);
        int seen = 0;
        SetStatementHook([&](const QString& sql) {
            if (sql.contains(QLatin1String(needle), Qt::CaseInsensitive) && !sql.startsWith(u"Select", Qt::CaseInsensitive)
                && ++seen == nth)
                throw PosError(-1, u"끊김"_s);
        });
        const ResendDayResult r = ResendDay(QDate(2021, 7, 10), true);
        SetStatementHook({});
        EXPECT_EQ(r.Sent, 1);
        EXPECT_FALSE(r.Error.isEmpty());
        EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 1);
        EXPECT_EQ(mainCount(u"Select count(*) From PanGods2107"_s), 1);
        EXPECT_EQ(mainCount(u"Select count(*) From PanList2107"_s), 1);
        EXPECT_EQ(WorkDate.Day, 15);
        EXPECT_EQ(MainConn.transDepth(), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
    }
    // Only the committed slip's visit counted.
    EXPECT_EQ(customer(), u"12/12/3000/20"_s);
}

TEST_P(ResendDayTest, ADayWithoutSlipsOrMonthTableSendsNothing)
{
    for (QDate day : {QDate(2021, 7, 12), QDate(2021, 5, 10)}) {
        const ResendDayResult r = ResendDay(day, true);
        EXPECT_EQ(r.Slips, 0);
        EXPECT_EQ(r.Error, QString());
    }
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 0);
}

TEST_P(ResendDayTest, WindowAsksSendsAndShowsAFailure)
{
    FailureLog log;
    frmDataRebuild w;
    EXPECT_EQ(w.windowTitle(), u"데이타재전송~~"_s);
    EXPECT_EQ(w.dtpFromDate->date(), QDate(2021, 7, 15));
    EXPECT_FALSE(w.chkCstCode->isChecked());
    w.dtpFromDate->setDate(QDate(2021, 7, 10));
    services.msg.answers = {platform::vbNo};
    w.cmdOk_Click();
    EXPECT_EQ(services.msg.boxes.back().text, u"데이타 재전송 작업을 하시겠습니까 ?"_s);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 0);
    services.msg.answers = {platform::vbYes};
    w.cmdOk_Click();
    EXPECT_EQ(w.Prs->value(), 100);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
    EXPECT_TRUE(w.cmdOK->isEnabled());
    SetStatementHook([](const QString& sql) {
        if (sql.contains(u"PanList2107"_s, Qt::CaseInsensitive) && !sql.startsWith(u"Select", Qt::CaseInsensitive))
            throw PosError(-1, u"끊김"_s);
    });
    services.msg.answers = {platform::vbYes};
    w.cmdOk_Click();
    SetStatementHook({});
    EXPECT_TRUE(services.msg.boxes.back().text.startsWith(u"3건 중 0건을 보낸 뒤 전송이 멈췄습니다."_s))
        << services.msg.boxes.back().text.toStdString();
    ExpectFailureBox(services.msg.boxes.back(), log.text(), u"[gsPanListInsSql:-1:끊김]"_s, u"데이타전송 실패"_s);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
}

ZEVPOS_DB_TEST(ResendDayTest);

} // namespace
