// The upload of what the terminal wrote offline: the progress texts, a slip with every row it can
// have under the next free number, months before the two the login walks, loose rows of a month
// without slips, and rows already on the main database that are only marked.
#include "exchange/upload_fixture.h"

#include "exchange/upload_rows.h"
#include "platform/services.h"

#include <gtest/gtest.h>

using namespace uploadtest;

namespace {

class OfflineUpload : public UploadTest {};

TEST_P(OfflineUpload, ProgressTextsOfAnUploadWithNothingToSend)
{
    struct Case {
        QDate today;
        const char* current;
        const char* previous;
    };
    for (const Case& c : {Case{QDate(2021, 7, 15), "2107", "2106"}, Case{QDate(2021, 1, 3), "2101", "2012"}}) {
        SCOPED_TRACE(c.current);
        services.clock = platform::FixedClock(QDateTime(c.today, QTime(9, 0)));
        const RecordedProgress p = upload();
        QStringList want{u"* Send Start *"_s};
        for (const auto& [pass, s] : {std::pair{1, c.current}, std::pair{2, c.previous}})
            for (const char* step : {"PanChit%1", "PanMoney%1", "PosLogs%1", "Last"})
                want << QStringLiteral("* %1/2 ").arg(pass) + QString::fromLatin1(step).replace(u"%1"_s, QLatin1String(s)) + u" *"_s;
        want << u"* TemData *"_s << u"* Send End *"_s;
        EXPECT_EQ(p.texts, want);
        EXPECT_EQ(p.bars, (QList<int>{0, 50, 60, 100, 0, 50, 60, 100}));
        EXPECT_EQ(p.started, 1);
        EXPECT_EQ(p.finished, 1);
        // The months' tables are made on both databases.
        EXPECT_TRUE(SchemaTableExists(MainConn, u"PosLogs"_s + QLatin1String(c.previous)));
        EXPECT_TRUE(SchemaTableExists(PosConn, u"DlvChit"_s + QLatin1String(c.previous)));
    }
    // Either connection text empty: nothing at all.
    PosSettings.gsSetMainDB.clear();
    EXPECT_TRUE(upload().texts.isEmpty());
}

TEST_P(OfflineUpload, SlipGoesWithEveryRowUnderTheNextFreeNumberWhenItsOwnIsTaken)
{
    // Another terminal's slip holds the number on the main database.
    CreateCatalogueTable(MainConn, u"PanChit"_s, u"PanChit2107"_s);
    testrows::InsertRow(MainConn, u"PanChit2107"_s, u"PanChit"_s,
                        {{u"PctYear"_s, 2021}, {u"PctMon"_s, 7}, {u"PctDay"_s, 15}, {u"PctDate"_s, u"20210715"_s},
                         {u"PctChtNo"_s, 143530}, {u"PctPosNo"_s, 1}, {u"PctHab"_s, 777}});
    OfflineSlip s;
    s.money = 2;
    s.delivery = true;
    s.cardSlots = {0, 1, 5};
    s.staged = true;
    s.customer = 55;
    addSlip(s);
    OfflineSlip bare;   // no money slip, delivery, card or staged row
    bare.no = 150030;
    bare.wrttime = u"150000"_s;
    addSlip(bare);

    const RecordedProgress p = upload();
    EXPECT_TRUE(p.texts.contains(u"* 1/2 PanChit2107 (2/2) *"_s));

    const Recordset h = MainConn.query(u"SELECT PctChtNo, PctJunsong, PctCdComName FROM PanChit2107 WHERE PctPosNo=3 ORDER BY PctChtNo"_s);
    ASSERT_EQ(h.recordCount(), 2);
    EXPECT_EQ(h.getInt(0), 143531);
    EXPECT_EQ(h.getInt(1), 1);
    EXPECT_EQ(h.getText(2), u"카드'사"_s);
    for (const auto& [table, col, rows] : {std::tuple{"PanList2107", "PclChtNo", 1}, std::tuple{"PanGods2107", "PcgChtNo", 2},
                                           std::tuple{"PanCard2107", "PcdChtNo", 2}, std::tuple{"PanMoney2107", "PmoChtNo", 2},
                                           std::tuple{"DlvChit2107", "DlvNo", 1}}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM "_s + QLatin1String(table) + u" WHERE "_s + QLatin1String(col) + u"=143531"_s), rows);
    }
    EXPECT_EQ(onMain(u"PanGods2107 WHERE PcgChtNo=150030 AND PcgJunsong=1"_s), 2);
    EXPECT_EQ(onMain(u"PanMoney2107"_s), 2);
    EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM PanMoney2107 WHERE PmoNo IN (1, 2)"_s), 2);
    // The customer gains the sale once; the slip without one changes nobody.
    const Recordset cst = MainConn.query(u"SELECT CcdCnt, CcdTcnt, CcdVelda FROM CstCode WHERE CcdKey=55"_s);
    EXPECT_EQ(cst.getInt(0), 11);
    EXPECT_EQ(cst.getInt(1), 11);
    EXPECT_EQ(cst.getMoney(2), Currency::fromInt(11000));
    // The local rows keep their number and are marked; the queue holds the main number.
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=1 AND PctChtNo IN (143530, 150030)"_s), 2);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanGods2107 WHERE PcgJunsong=0"_s), 0);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanMoney2107 WHERE PmoJunsong=0"_s), 0);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM DlvChit2107 WHERE DlvJunsong=1"_s), 1);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChitOff"_s) + onLocal(u"SELECT count(*) FROM PanListOff"_s), 0);
    EXPECT_EQ(PosConn.query(u"SELECT PctChtNo, PctPsnName FROM PanChitOn"_s).getInt(0), 143531);
    EXPECT_EQ(PosConn.query(u"SELECT PctPsnName FROM PanChitOn"_s).getText(0), u"카드'사"_s);
    EXPECT_EQ(PosConn.query(u"SELECT PclChtNo FROM PanListOn"_s).getInt(0), 143531);

    // A second login finds nothing left to send.
    upload();
    EXPECT_EQ(onMain(u"PanChit2107"_s), 3);
    EXPECT_EQ(onMain(u"PanGods2107"_s), 4);
}

// Offline numbers land among every other terminal's: a slip whose own number sits low in a long run
// of taken ones gets the first free number above it in one statement, and the run's next slips
// start where the last search ended, not at their own numbers again.
TEST_P(OfflineUpload, SlipsAmongOtherTerminalsNumbersTakeTheFirstFreeOneInOneStatementEach)
{
    // Other terminals' slips hold 143500-145999 of the day but 144500; another day's numbers do
    // not count.
    CreateCatalogueTable(MainConn, u"PanChit"_s, u"PanChit2107"_s);
    MainConn.execute(u"WITH RECURSIVE s(g) AS (SELECT 143500 UNION ALL SELECT g+1 FROM s WHERE g<145999) "
                     "INSERT INTO PanChit2107 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, PctPsnKey, "
                     "PctTrsKey, PctHab) SELECT 2021, 7, 15, '20210715', g, 1, 8, 0, 777 FROM s WHERE g<>144500"_s);
    MainConn.execute(u"INSERT INTO PanChit2107 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, PctPsnKey, "
                     "PctTrsKey, PctHab) VALUES (2021, 7, 16, '20210716', 150000, 1, 8, 0, 777)"_s);
    struct Case {
        int own;
        int onMain;
    };
    const Case cases[] = {{143530, 144500}, {143531, 146000}, {143540, 146001}, {145990, 146002}, {150000, 150000}};
    for (const Case& c : cases) {
        OfflineSlip s;
        s.no = c.own;
        s.wrttime = QString::number(c.own);
        addSlip(s);
    }
    int reads = 0;
    SetStatementHook([&](const QString& sql) {
        const QString head = sql.trimmed().left(6).toUpper();
        if (sql.contains(u"PanChit2107"_s, Qt::CaseInsensitive) && head != u"INSERT"_s && head != u"UPDATE"_s)
            ++reads;
    });
    const RecordedProgress p = upload();
    SetStatementHook({});
    EXPECT_EQ(p.counts, (QStringList{u"1/5"_s, u"2/5"_s, u"3/5"_s, u"4/5"_s, u"5/5"_s}));
    for (const Case& c : cases)
        EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM PanChit2107 WHERE PctDay=15 AND PctPosNo=3 AND PctChtNo=? "
                                  "AND PctWrttime=?"_s,
                        {c.onMain, QString::number(c.own)}),
                  1)
            << c.own;
    EXPECT_EQ(onMain(u"PanGods2107"_s), 2 * int(std::size(cases)));
    // The slip list, then a slip's copy on main and its number: not a read per taken number.
    EXPECT_LE(reads, 1 + 2 * int(std::size(cases)));
}

// Terminals uploading at once meet at the same first free number: the one that comes second
// passes the number another terminal's upload holds uncommitted, instead of waiting for that
// commit and failing on the number.
TEST_P(OfflineUpload, ANumberAnotherUploadHoldsUncommittedIsPassedWithoutWaitingForIt)
{
    if (!isPostgres())
        GTEST_SKIP() << "a SQLite main takes one writer at a time";
    struct LockWait {
        LockWait() { SetLockWaitMs(2000); }
        ~LockWait() { SetLockWaitMs(0); }
    } lockWait;
    reopen();
    CreateCatalogueTable(MainConn, u"PanChit"_s, u"PanChit2107"_s);
    Connection other;
    other.open(connText(), ShareMode::Separate);
    other.beginTrans();
    const int held = upload::FreeNumber(other, u"PanChit2107"_s, u"PctChtNo"_s,
                                        u"PctYear=? AND PctMon=? AND PctDay=? AND PctDate=? AND PctChtNo=?"_s,
                                        {2021, 7, 15, u"20210715"_s}, 143530);
    ASSERT_EQ(held, 143530);
    other.execute(u"INSERT INTO PanChit2107 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, PctPsnKey, "
                  "PctTrsKey, PctHab) VALUES (2021, 7, 15, '20210715', ?, 4, 8, 0, 777)"_s,
                  {held});
    addSlip(OfflineSlip{});
    try {
        upload();
    } catch (const PosError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    other.commitTrans();
    EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM PanChit2107 WHERE PctChtNo=143530 AND PctPosNo=4"_s), 1);
    EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM PanChit2107 WHERE PctChtNo=143531 AND PctPosNo=3"_s), 1);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0"_s), 0);
}

TEST_P(OfflineUpload, MultiCardOffSendsNoCardRow)
{
    MainConn.execute(u"UPDATE ZevRegistry SET regInt=0"_s);
    OfflineSlip s;
    s.cardSlots = {0, 1};
    addSlip(s);
    upload();
    EXPECT_EQ(onMain(u"PanChit2107"_s), 1);
    EXPECT_EQ(onMain(u"PanCard2107"_s), 0);
}

// The card setting unread is not the setting off: the slip would be marked sent without its card
// rows, lost for good. The upload stops before it sends anything; the next one sends them all.
TEST_P(OfflineUpload, MultiCardSettingUnreadableSendsNothingUntilItIsRead)
{
    OfflineSlip s;
    s.cardSlots = {0, 1};
    addSlip(s);
    SetStatementHook([](const QString& sql) {
        if (sql.contains(u"from ZevRegistry"_s, Qt::CaseInsensitive))
            throw PosError(-5, u"읽기 실패"_s);
    });
    RecordedProgress p;
    EXPECT_THROW(UploadOfflineSales(p), PosError);
    SetStatementHook({});
    EXPECT_EQ(p.finished, 1);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0"_s), 1);
    upload();
    EXPECT_EQ(onMain(u"PanChit2107"_s), 1);
    EXPECT_EQ(onMain(u"PanCard2107"_s), 2);
}

TEST_P(OfflineUpload, OlderMonthsAndLooseRowsOfMonthsWithoutSlipsAreSent)
{
    localMonth(2021, 4);
    OfflineSlip old;
    old.month = 4;
    addSlip(old);
    addLooseMoney(2021, 4, 1, "090000");
    addLooseMoney(2021, 6, 1, "090000");   // June has no slip
    addLooseMoney(2021, 6, 2, "090100");
    addLog(2021, 6, 1, u"서랍 'x'"_s);
    addLog(2021, 6, 2, u"서랍 'x'"_s);     // alike but its sequence: another row
    addLog(2021, 6, 3, u"never"_s, 0, 0);  // a blank record (no slip, no kind): never sent
    CreateCatalogueTable(MainConn, u"PosLogs"_s, u"PosLogs2106"_s);
    testrows::InsertRow(MainConn, u"PosLogs2106"_s, u"PosLogs"_s,   // another terminal's row holds sequence 1
                        {{u"PlgYear"_s, 2021}, {u"PlgMon"_s, 6}, {u"PlgDay"_s, 4}, {u"PlgDate"_s, u"20210604"_s},
                         {u"PlgChtNo"_s, 1}, {u"PlgTime"_s, u"101010"_s}, {u"PlgNo"_s, 1}, {u"PlgSeq"_s, 1},
                         {u"PlgPosNo"_s, 3}, {u"PlgPsnKey"_s, 8}});
    addClosing(1, "200000");
    addClosing(2, "210000");
    CreateCatalogueTable(MainConn, u"TemData"_s, u"TemData"_s);
    testrows::InsertRow(MainConn, u"TemData"_s,   // the closing number is taken for the day
                        {{u"TemYear"_s, 2021}, {u"TemMon"_s, 7}, {u"TemDay"_s, 14}, {u"TemDate"_s, u"20210714"_s},
                         {u"TemChtNo"_s, 1}, {u"TemPosNo"_s, 1}});

    const RecordedProgress p = upload();
    EXPECT_TRUE(p.texts.contains(u"* 3/3 PanChit2104 (1/1) *"_s));
    EXPECT_EQ(onMain(u"PanChit2104"_s), 1);
    EXPECT_EQ(onMain(u"PanGods2104"_s), 2);
    EXPECT_EQ(onMain(u"PanMoney2104"_s), 1);
    EXPECT_EQ(onMain(u"PanMoney2106"_s), 2);
    EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM PosLogs2106 WHERE PlgPsnKey=7 AND PlgSeq IN (2, 3)"_s), 2);
    EXPECT_EQ(onMain(u"PosLogs2106 WHERE PlgText1='서랍 ''x'''"_s), 2);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PosLogs2106 WHERE PlgSss1=0"_s), 1);
    EXPECT_EQ(count(MainConn, u"SELECT count(*) FROM TemData WHERE TemPosNo=3 AND TemChtNo IN (2, 3)"_s), 2);
    EXPECT_EQ(MainConn.query(u"SELECT TemBigo FROM TemData WHERE TemChtNo=2"_s).getText(0), u"마감 'a'"_s);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM TemData"_s), 0);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanMoney2106 WHERE PmoJunsong=0"_s), 0);

    // Nothing older left: the next login walks its two months only.
    EXPECT_EQ(upload().texts.filter(u"PanChit"_s).size(), 2);
    EXPECT_EQ(onMain(u"PosLogs2106"_s), 3);
}

// An audit row names the last sale before it: on a terminal that has written none yet that is 0,
// and the event (its first sale made offline, the login before it) goes up all the same, once.
TEST_P(OfflineUpload, EventsBeforeTheTerminalsFirstSaleGoUpOnceBlankRecordsNever)
{
    struct Case {
        const char16_t* text;
        int month, chtNo, sel, day;
        bool sent;
    };
    const Case cases[] = {
        {u"first sale, offline", 7, 0, 9, 4, true},
        {u"login before it", 7, 0, 91, 4, true},
        {u"numbered, no kind", 7, 5, 0, 4, true},
        {u"blank record", 7, 0, 0, 4, false},
        {u"no day", 7, 0, 9, 0, false},
        {u"an older month's only event", 4, 0, 9, 4, true},
    };
    localMonth(2021, 4);
    int seq = 0;
    for (const Case& c : cases)
        addLog(2021, c.month, ++seq, QString::fromUtf16(c.text), c.chtNo, c.sel, c.day);
    const auto onMainByText = [&](const Case& c) {
        return count(MainConn, u"SELECT count(*) FROM PosLogs"_s + Sfx(2021, c.month) + u" WHERE PlgText1=?"_s,
                     {QString::fromUtf16(c.text)});
    };
    const auto unsentByText = [&](const Case& c) {
        return count(PosConn, u"SELECT count(*) FROM PosLogs"_s + Sfx(2021, c.month) + u" WHERE PlgSss1=0 AND PlgText1=?"_s,
                     {QString::fromUtf16(c.text)});
    };
    upload();
    // Sent again after the local marks were lost: found on main, only marked.
    for (int m : {4, 7})
        PosConn.execute(u"UPDATE PosLogs"_s + Sfx(2021, m) + u" SET PlgSss1=0"_s);
    upload();
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(onMainByText(c), c.sent ? 1 : 0);
        EXPECT_EQ(unsentByText(c), c.sent ? 0 : 1);
    }
}

TEST_P(OfflineUpload, RowsTheMainDatabaseHoldsAlreadyAreOnlyMarked)
{
    // Everything sent, then the local marks lost (the main COMMITs went through, the local ones not).
    OfflineSlip s;
    s.money = 1;
    s.staged = true;
    s.customer = 55;
    addSlip(s);
    addLooseMoney(2021, 7, 1, "080000");
    addLog(2021, 7, 1, u"a"_s);
    addLog(2021, 7, 2, u"a"_s);
    addClosing(1, "200000");
    upload();
    const auto picture = [&] {
        QStringList out;
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PanMoney2107", "PosLogs2107", "TemData"})
            out << QString::number(onMain(QLatin1String(t)));
        out << MainConn.query(u"SELECT CcdCnt FROM CstCode WHERE CcdKey=55"_s).getText(0);
        return out.join(u' ');
    };
    const QString sent = picture();
    EXPECT_EQ(sent, u"1 1 2 2 2 1 11"_s);
    PosConn.execute(u"UPDATE PanChit2107 SET PctJunsong=0"_s);
    PosConn.execute(u"UPDATE PanMoney2107 SET PmoJunsong=0"_s);
    PosConn.execute(u"UPDATE PosLogs2107 SET PlgSss1=0"_s);
    addClosing(1, "200000");

    upload();
    EXPECT_EQ(picture(), sent);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0"_s), 0);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PosLogs2107 WHERE PlgSss1=0"_s), 0);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM TemData"_s), 0);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChitOn"_s), 1);
}

TEST_P(OfflineUpload, FailureNamesTheSlipAndGivesTheControlsBack)
{
    addSlip(OfflineSlip{});
    SetStatementHook([](const QString& sql) {
        if (sql.contains(u"INSERT INTO PanGods"_s, Qt::CaseInsensitive))
            throw PosError(-5, u"디스크 가득"_s);
    });
    RecordedProgress p;
    try {
        UploadOfflineSales(p);
        FAIL() << "no error";
    } catch (const PosError& e) {
        EXPECT_EQ(e.description(), u"전표 20210715-143530 전송 실패: 디스크 가득"_s);
    }
    SetStatementHook({});
    EXPECT_EQ(p.finished, 1);
    EXPECT_EQ(onMain(u"PanChit2107"_s), 0);
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0"_s), 1);
}

ZEVPOS_DB_TEST(OfflineUpload);

} // namespace
