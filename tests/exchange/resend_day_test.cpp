// Re-posting a day's sales from the terminal's copies: new main slips with their progress, the
// customers' totals raised exactly once per slip when asked and never for a slip already on the
// main database, a second question naming the terminal's slips already there, the work date as
// it was, and a failing slip rolled back with the earlier ones kept; online and offline.
#include "upload_fixture.h"

#include "core/session.h"
#include "core/unique_id.h"
#include "exchange/resend_day.h"
#include "sale/frm_data_rebuild.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "support/failure_box.h"
#include "support/kill_child.h"
#include "support/two_db_sweep.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>
#include <map>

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
                             {u"PctCdComName"_s, u"O'Neil; --"_s}, {u"PctWrtdate"_s, date},
                             {u"PctWrttime"_s, QStringLiteral("10%1").arg(no, 4, 10, QLatin1Char('0'))}});
        testrows::InsertRow(PosConn, u"PanGodsT2107"_s, u"PanGodsT"_s,
                            {{u"PcgYear"_s, 2021}, {u"PcgMon"_s, 7}, {u"PcgDay"_s, day}, {u"PcgDate"_s, date},
                             {u"PcgChtNo"_s, no}, {u"PcgSeqNo"_s, 1}, {u"PcgGdsKey"_s, 100}, {u"PcgSu"_s, 1}});
        testrows::InsertRow(PosConn, u"PanListT2107"_s, u"PanListT"_s,
                            {{u"PclYear"_s, 2021}, {u"PclMon"_s, 7}, {u"PclDay"_s, day}, {u"PclDate"_s, date},
                             {u"PclChtNo"_s, no}, {u"PclPosNo"_s, 3}, {u"PclGum01"_s, 1000}, {u"PclGum02"_s, 10}});
    }
    int64_t mainCount(const QString& sql) { return MainConn.query(sql).getInt64(0); }
    // The local copy of a slip as the main database got it when the sale was made (its own
    // number and write stamp), or under another terminal's number.
    void onMain(int no, int posNo = 3)
    {
        const Recordset rs = PosConn.query(u"Select * From PanChitT2107 Where PctChtNo=?"_s, {no});
        testrows::InsertRow(MainConn, u"PanChit2107"_s, u"PanChit"_s,
                            {{u"PctYear"_s, 2021}, {u"PctMon"_s, 7}, {u"PctDay"_s, rs.getInt(u"PctDay"_s)},
                             {u"PctDate"_s, rs.getText(u"PctDate"_s)}, {u"PctChtNo"_s, no}, {u"PctPosNo"_s, posNo},
                             {u"PctHab"_s, rs.getMoney(u"PctHab"_s).toString()}, {u"PctCstKey"_s, rs.getInt(u"PctCstKey"_s)},
                             {u"PctWrtdate"_s, rs.getText(u"PctWrtdate"_s)}, {u"PctWrttime"_s, rs.getText(u"PctWrttime"_s)}});
    }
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
        // Marked sent only where they went to main; on the terminal's own file they wait for the
        // upload.
        EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107 Where PctDate='20210710' And PctJunsong=%1 "
                            "And PctChtNo Not In (101, 102, 103)"_s.arg(online ? 1 : 0)),
                  3);
        EXPECT_EQ(mainCount(u"Select count(*) From PanGods2107 Where PcgDate='20210710' And PcgJunsong=%1"_s.arg(online ? 1 : 0)), 3);
        EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107 Where PctCstKey=77"_s), 0);
        EXPECT_EQ(customer(), u"10/10/1000/0"_s);
        EXPECT_EQ(WorkDate.Day, 15);
        EXPECT_EQ(MainConn.transDepth(), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
    }
    // The next online login's upload finds the day on main (sent by the online run) and only marks
    // the offline ones: each slip there once.
    reopen();
    EXPECT_EQ(upload().finished, 1);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
    EXPECT_EQ(PosConn.query(u"Select count(*) From PanChit2107 Where PctJunsong=0"_s).getInt(0), 0);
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

TEST_P(ResendDayTest, ASlipAlreadyOnTheMainDatabaseIsNotSentAgainNorItsCustomerCounted)
{
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        if (!online)
            offline();
        const QDate day(2021, 7, 10);
        // Slip 101 reached the main database with its sale; another terminal's slip of the day too.
        onMain(101);
        onMain(102, 4);
        EXPECT_EQ(DaySlipsOnMain(day), 1);
        EXPECT_EQ(DaySlipsOnMain(QDate(2021, 7, 11)), 0);
        EXPECT_EQ(DaySlipsOnMain(QDate(2021, 6, 10)), 0);   // no month table there
        // Slips 102 and 103 of this terminal are missing there: they go, and 102's customer
        // gains one visit and sale.
        const ResendDayResult r = ResendDay(day, true);
        ASSERT_EQ(r.Error, QString());
        EXPECT_EQ(r.OnMain, 1);
        EXPECT_EQ(r.Sent, 2);
        EXPECT_EQ(DaySlipsOnMain(day), 3);
        const QString once = customer();
        EXPECT_EQ(once, u"11/11/2000/10"_s);
        // A run after that finds the whole day there: nothing goes, no customer counted twice.
        EXPECT_EQ(ResendDay(day, true).Sent, 0);
        EXPECT_EQ(DaySlipsOnMain(day), 3);
        EXPECT_EQ(customer(), once);
        for (const char* t : {"PanChit2107", "PanGods2107", "PanList2107"})
            MainConn.execute(QStringLiteral("Delete From ") + QLatin1String(t));
    }
}

// A customer registered on a slip after its sale (receipt points) is on main's slip only: the
// terminal's copy keeps none. The slip is on main all the same and does not go again.
TEST_P(ResendDayTest, ASlipWhoseCustomerWasRegisteredAfterTheSaleIsNotSentAgain)
{
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        if (!online)
            offline();
        onMain(103);
        MainConn.execute(u"Update PanChit2107 Set PctCstKey=55 Where PctChtNo=103"_s);
        const ResendDayResult r = ResendDay(QDate(2021, 7, 10), false);
        ASSERT_EQ(r.Error, QString());
        EXPECT_EQ(r.OnMain, 1);
        EXPECT_EQ(r.Sent, 2);
        EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107 Where PctDate='20210710'"_s), 3);
        for (const char* t : {"PanChit2107", "PanGods2107", "PanList2107"})
            MainConn.execute(QStringLiteral("Delete From ") + QLatin1String(t));
    }
}

TEST_P(ResendDayTest, WindowNamesTheSlipsAlreadyOnTheMainDatabaseInASecondQuestion)
{
    frmDataRebuild w;
    w.dtpFromDate->setDate(QDate(2021, 7, 10));
    // None there yet: the one question.
    services.msg.answers = {platform::vbYes};
    w.cmdOk_Click();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    ASSERT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
    const QString second = u"2021-07-10 이 포스의 전표 3건이 이미 매출에 기록되어 있습니다.\r\n"
                           u"기록된 전표는 다시 보내지 않고 나머지 전표만 보냅니다.\r\n"
                           u"재전송 하시겠습니까 ?"_s;
    struct Case {
        const char* what;
        int answer;
        int64_t slips;
    };
    for (const Case& c : {Case{"no", platform::vbNo, 3}, Case{"yes", platform::vbYes, 3}}) {
        SCOPED_TRACE(c.what);
        services.msg.boxes.clear();
        services.msg.answers = {platform::vbYes, c.answer};
        w.cmdOk_Click();
        ASSERT_EQ(services.msg.boxes.size(), 2u);
        EXPECT_EQ(services.msg.boxes[0].text, u"데이타 재전송 작업을 하시겠습니까 ?"_s);
        EXPECT_EQ(services.msg.boxes[1].text, second);
        EXPECT_EQ(services.msg.boxes[1].title, u"데이타재전송"_s);
        EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), c.slips);
    }
    // The first question refused: nothing is counted or asked further.
    services.msg.boxes.clear();
    services.msg.answers = {platform::vbNo};
    w.cmdOk_Click();
    EXPECT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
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

// A run that stopped partway is run again as its box asks: only the slips the main database does
// not hold yet go, so nothing is doubled; the box says how many went and how many remain.
TEST_P(ResendDayTest, ARunStoppedPartwayAndRunAgainSendsOnlyWhatRemains)
{
    frmDataRebuild w;
    w.dtpFromDate->setDate(QDate(2021, 7, 10));
    w.chkCstCode->setChecked(true);
    // The third slip's tender row fails: two went.
    int seen = 0;
    SetStatementHook([&](const QString& sql) {
        if (sql.contains(u"PanList2107"_s, Qt::CaseInsensitive) && !sql.startsWith(u"Select", Qt::CaseInsensitive)
            && ++seen == 3)
            throw PosError(-1, u"끊김"_s);
    });
    services.msg.answers = {platform::vbYes};
    w.cmdOk_Click();
    SetStatementHook({});
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 2);
    EXPECT_TRUE(services.msg.boxes.back().text.startsWith(u"3건 중 2건을 보냈고 1건이 남았습니다."_s))
        << services.msg.boxes.back().text.toStdString();
    // Run again: the last one goes, the two already there stay as they are.
    services.msg.boxes.clear();
    services.msg.answers = {platform::vbYes, platform::vbYes};
    w.cmdOk_Click();
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
    EXPECT_EQ(mainCount(u"Select count(*) From PanGods2107"_s), 3);
    EXPECT_EQ(mainCount(u"Select count(*) From PanList2107"_s), 3);
    EXPECT_EQ(customer(), u"12/12/3000/20"_s);   // 101 and 102 counted once each
    // And once more: nothing is left to send.
    services.msg.answers = {platform::vbYes, platform::vbYes};
    w.cmdOk_Click();
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
    EXPECT_EQ(customer(), u"12/12/3000/20"_s);
}

// Slips written in one second are told apart by their totals, and alike ones by how many of them
// each database holds.
TEST_P(ResendDayTest, SlipsWrittenInOneSecondAreToldApart)
{
    PosConn.execute(u"Update PanChitT2107 Set PctWrttime='100000'"_s);
    PosConn.execute(u"Update PanChitT2107 Set PctHab=2000 Where PctChtNo=102"_s);
    copySlip(10, 105, 0);   // like 103 in everything but its number
    PosConn.execute(u"Update PanChitT2107 Set PctWrttime='100000' Where PctChtNo=105"_s);
    onMain(101);
    onMain(103);
    const ResendDayResult r = ResendDay(QDate(2021, 7, 10), false);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Slips, 4);
    EXPECT_EQ(r.Sent, 2);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 4);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107 Where PctHab=2000"_s), 1);
    EXPECT_EQ(ResendDay(QDate(2021, 7, 10), false).Sent, 0);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 4);
}

// A day re-posted in one minute: every slip takes the clock's number or the next free one, in
// order, and finding it costs one statement whatever the minute holds already.
TEST_P(ResendDayTest, ManySlipsInOneMinuteTakeTheNextFreeNumbersOneReadEach)
{
    constexpr int kSlips = 150;
    PosConn.beginTrans();
    for (int no = 1; no <= kSlips; ++no)
        copySlip(12, 1000 + no, 0);
    PosConn.commitTrans();
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        if (!online)
            offline();
        int reads = 0;
        SetStatementHook([&](const QString& sql) {
            if (sql.contains(u"PanChit"_s, Qt::CaseInsensitive) && !sql.trimmed().startsWith(u"insert"_s, Qt::CaseInsensitive))
                ++reads;
        });
        const ResendDayResult r = ResendDay(QDate(2021, 7, 12), false);
        SetStatementHook({});
        EXPECT_EQ(r.Error, QString()) << r.Error.toStdString();
        EXPECT_EQ(r.Sent, kSlips);
        // The clock says 10:30 on terminal 3: 103030 and up, no number skipped.
        EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107 Where PctDate='20210712'"_s), kSlips);
        EXPECT_EQ(mainCount(u"Select min(PctChtNo) From PanChit2107 Where PctDate='20210712'"_s), 103030);
        EXPECT_EQ(mainCount(u"Select max(PctChtNo) From PanChit2107 Where PctDate='20210712'"_s), 103030 + kSlips - 1);
        EXPECT_LE(reads, 3 * kSlips + 5);
    }
}

// What every slip of a day reads alike (the numbering setting, the cashier, the partner) is read
// once for the run, the day's lines and tender lists one statement each, and no slip takes a
// savepoint; each slip still gets its own lines and tender list, also beside a slip without
// lines, one with two and one without its tender list.
TEST_P(ResendDayTest, TheDaysSharedReadsGoOnceAndEachSlipKeepsItsOwnRows)
{
    constexpr int kSlips = 12;
    PosConn.beginTrans();
    for (int no = 1; no <= kSlips; ++no)
        copySlip(12, 2000 + no, 0);
    PosConn.execute(u"Update PanGodsT2107 Set PcgGdsKey=PcgChtNo Where PcgDate='20210712'"_s);
    PosConn.execute(u"Update PanListT2107 Set PclGum01=PclChtNo Where PclDate='20210712'"_s);
    PosConn.execute(u"Delete From PanGodsT2107 Where PcgChtNo=2003"_s);
    PosConn.execute(u"Delete From PanListT2107 Where PclChtNo=2005"_s);
    testrows::InsertRow(PosConn, u"PanGodsT2107"_s, u"PanGodsT"_s,
                        {{u"PcgYear"_s, 2021}, {u"PcgMon"_s, 7}, {u"PcgDay"_s, 12}, {u"PcgDate"_s, u"20210712"_s},
                         {u"PcgChtNo"_s, 2002}, {u"PcgSeqNo"_s, 2}, {u"PcgGdsKey"_s, 902}, {u"PcgSu"_s, 1}});
    PosConn.commitTrans();
    // Each slip's write stamp with its lines' goods, and with its tender list's total (the slip
    // without one goes without, as before).
    QStringList lines, lists;
    for (int no = 2001; no <= 2000 + kSlips; ++no) {
        if (no == 2002)
            lines << u"102002:902"_s;
        if (no != 2003)
            lines << QStringLiteral("10%1:%1").arg(no);
        if (no != 2005)
            lists << QStringLiteral("10%1:%1").arg(no);
    }
    const struct {
        const char* needle;
        int most;   // in the whole run
    } reads[] = {{"ZevRegistry", 1}, {"PsnCode", 1}, {"TrsCode", 1}, {"PanGodsT2107", 1}, {"PanListT2107", 1},
                 {"SAVEPOINT", 2}};   // the settings' one read
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        if (!online)
            offline();
        std::map<std::string, int> seen;
        SetStatementHook([&](const QString& sql) {
            for (const auto& r : reads)
                if (sql.contains(QLatin1String(r.needle), Qt::CaseInsensitive))
                    ++seen[r.needle];
        });
        const ResendDayResult r = ResendDay(QDate(2021, 7, 12), false);
        SetStatementHook({});
        EXPECT_EQ(r.Error, QString()) << r.Error.toStdString();
        EXPECT_EQ(r.Sent, kSlips);
        for (const auto& read : reads)
            EXPECT_LE(seen[read.needle], read.most) << read.needle;
        const auto rowsOnMain = [&](const QString& table, const QString& p, const QString& value) {
            QStringList got;
            for (Recordset rs = MainConn.query(QStringLiteral("Select C.PctWrttime, R.%3 From PanChit2107 C Join %1 R On "
                                                              "R.%2Date=C.PctDate And R.%2ChtNo=C.PctChtNo Where "
                                                              "C.PctDate='20210712' Order By C.PctWrttime, R.%3")
                                                   .arg(table, p, value));
                 !rs.eof(); rs.moveNext())
                got << rs.getText(0).trimmed() + u':' + QString::number(rs.getInt64(1));
            return got.join(u' ').toStdString();
        };
        EXPECT_EQ(rowsOnMain(u"PanGods2107"_s, u"Pcg"_s, u"PcgGdsKey"_s), lines.join(u' ').toStdString());
        EXPECT_EQ(rowsOnMain(u"PanList2107"_s, u"Pcl"_s, u"PclGum01"_s), lists.join(u' ').toStdString());
    }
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
    SetStatementHook([](const QString& sql) {
        if (sql.contains(u"PanList2107"_s, Qt::CaseInsensitive) && !sql.startsWith(u"Select", Qt::CaseInsensitive))
            throw PosError(-1, u"끊김"_s);
    });
    services.msg.answers = {platform::vbYes};
    w.cmdOk_Click();
    SetStatementHook({});
    EXPECT_TRUE(services.msg.boxes.back().text.startsWith(u"3건 중 0건을 보냈고 3건이 남았습니다."_s))
        << services.msg.boxes.back().text.toStdString();
    ExpectFailureBox(services.msg.boxes.back(), log.text(), u"[gsPanListInsSql:-1:끊김]"_s, u"데이타전송 실패"_s);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 0);
    EXPECT_TRUE(w.cmdOK->isEnabled());
    services.msg.answers = {platform::vbYes};
    w.cmdOk_Click();
    EXPECT_EQ(w.Prs->value(), 100);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
    EXPECT_TRUE(w.cmdOK->isEnabled());
}

// Runs in a child process: the re-post of 10 July with the customers' totals on the parent's
// databases, SIGKILLed when the statement numbered ZEVPOS_RESEND_KILL_AT is about to go out; with 0
// it lists its statements instead.
TEST(ResendKillChild, OneRun)
{
    KillChildSession child(QStringLiteral("ZEVPOS_RESEND"));
    if (!child.started())
        GTEST_SKIP() << "run by ResendDayTest.TwoDatabaseSweep";
    child.open();
    PosSettings.gsSetMainDB = MainConn.connText();
    PosSettings.gsSetPosDB = child.var("LOCAL");
    PosOnLineMode = child.offline() ? 2 : 1;
    child.arm();
    const ResendDayResult r = ResendDay(QDate(2021, 7, 10), true);
    child.disarm();
    EXPECT_EQ(r.Error, QString());
}

// Sales with ids are found on main by them alone. Slip 101's sale is on main under another
// number; slip 102 is a new file's sale, alike to the second and the won to the old file's sale
// main holds (the terminal's number given to a spare PC): it goes up beside it; slip 103, copied
// before sales had ids, is matched by its stamp as before (main lacks it).
TEST_P(ResendDayTest, ASaleIsFoundOnMainByItsIdAndANewFilesAlikeSaleGoesUp)
{
    const QString sold = NewUniqueId();
    const QString alike = NewUniqueId();
    const auto copyId = [&](const QString& id, int no) {
        RecordSaleId(PosConn, id, SaleSlipKind::Copy, {u"2107"_s, u"20210710"_s, no, 3, u"20210710"_s, QString()});
    };
    copyId(sold, 101);
    copyId(alike, 102);
    onMain(101);
    MainConn.execute(u"Update PanChit2107 Set PctChtNo=555 Where PctChtNo=101"_s);
    RecordSaleId(MainConn, sold, SaleSlipKind::Slip, {u"2107"_s, u"20210710"_s, 555, 3, u"20210710"_s, QString()});
    onMain(102);   // the old file's sale, alike
    const ResendDayResult r = ResendDay(QDate(2021, 7, 10), false);
    EXPECT_EQ(r.Error, QString()) << r.Error.toStdString();
    EXPECT_EQ(r.Slips, 3);
    EXPECT_EQ(r.OnMain, 1);
    EXPECT_EQ(r.Sent, 2);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 4);
    const std::optional<SaleSlipRef> up = SaleOnMain(MainConn, alike);
    ASSERT_TRUE(up.has_value());
    EXPECT_NE(up->ChtNo, 102);
    EXPECT_EQ(SaleOnMain(MainConn, sold)->ChtNo, 555);
    // Run again: nothing more.
    const ResendDayResult again = ResendDay(QDate(2021, 7, 10), false);
    EXPECT_EQ(again.OnMain, 3);
    EXPECT_EQ(again.Sent, 0);
    EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 4);
}

// The re-post under the one sweep of every two-database write, online and offline: after each
// fault and the re-post run again, every slip of the day is on the main database once with its
// lines and tender row, and its customer counted once per slip.
TEST_P(ResendDayTest, TwoDatabaseSweep)
{
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        if (!online)
            offline();
        twodb::Path p;
        p.offline = !online;
        p.arrange = [&] {
            for (const char* t : {"PanChit2107", "PanGods2107", "PanList2107", "SaleId"})
                MainConn.execute(QStringLiteral("Delete From ") + QLatin1String(t));
            MainConn.execute(u"Update CstCode Set CcdCnt=10, CcdTcnt=10, CcdVelda=1000, CcdTvelda=0, CcdJumsu=0, "
                             "CcdTjumsu=0 Where CcdKey=55"_s);
        };
        p.act = [&] { ResendDay(QDate(2021, 7, 10), true); };
        p.nextTry = [&](bool) { EXPECT_EQ(ResendDay(QDate(2021, 7, 10), true).Error, QString()); };
        p.check = [&](const std::string&) {
            // Each slip by its write stamp, once, with its line and its tender row.
            QStringList slips;
            for (Recordset rs = MainConn.query(u"Select PctWrttime, PctCstKey From PanChit2107 Where PctDate='20210710' "
                                               "And PctPosNo=3 Order By PctWrttime"_s);
                 !rs.eof(); rs.moveNext())
                slips << rs.getText(0).trimmed() + u'/' + QString::number(rs.getInt(1));
            EXPECT_EQ(slips, (QStringList{u"100101/55"_s, u"100102/55"_s, u"100103/0"_s}));
            EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 3);
            EXPECT_EQ(mainCount(u"Select count(*) From PanGods2107"_s), 3);
            EXPECT_EQ(mainCount(u"Select count(*) From PanList2107"_s), 3);
            EXPECT_EQ(customer(), u"12/12/3000/20"_s);
            EXPECT_EQ(MainConn.transDepth(), 0);
            EXPECT_EQ(PosConn.transDepth(), 0);
        };
        p.killChild = QStringLiteral("ResendKillChild.OneRun");
        p.killPrefix = QStringLiteral("ZEVPOS_RESEND");
        // Slip 102's copy with its sale's id, the others copied before sales had ids. The identity
        // faults: the terminal's file restored from the copy taken before the re-post (the re-post
        // run again sends nothing more), or a new file with the terminal's number whose copies of
        // the day are alike to the second and the won, each of its sales its own id: they go up
        // beside the old file's, each once.
        if (online && PosConn.query(u"Select count(*) From SaleId Where SidChtNo=102"_s).getInt(0) == 0)
            RecordSaleId(PosConn, NewUniqueId(), SaleSlipKind::Copy, {u"2107"_s, u"20210710"_s, 102, 3, u"20210710"_s, QString()});
        p.identity.writer = "re-post";
        p.identity.again = [&] {
            for (int no : {101, 102, 103})
                RecordSaleId(PosConn, NewUniqueId(), SaleSlipKind::Copy, {u"2107"_s, u"20210710"_s, no, 3, u"20210710"_s, QString()});
            EXPECT_EQ(ResendDay(QDate(2021, 7, 10), true).Error, QString());
        };
        p.identity.check = [&](const std::string& run, int writes) {
            if (writes == 1) {
                p.check(run);
                return;
            }
            EXPECT_EQ(mainCount(u"Select count(*) From PanChit2107"_s), 6);
            EXPECT_EQ(mainCount(u"Select count(*) From PanGods2107"_s), 6);
            EXPECT_EQ(mainCount(u"Select count(*) From SaleId Where SidCopy=0"_s), 4);
            EXPECT_EQ(customer(), u"14/14/5000/40"_s);
        };
        twodb::Sweep(std::string("re-post of a day") + (online ? "" : " (offline)"), p);
        if (HasFatalFailure())
            return;
    }
}

ZEVPOS_DB_TEST(ResendDayTest);

} // namespace
