// The purge of old months on real local databases: rows and month tables up to the set month go,
// later ones, staging and screen-print tables stay; a month still holding an unsent row is kept
// whole and named, the clock's month always; offline or unset nothing happens.
#include "support/db_fixture.h"
#include "support/paint_gaps.h"
#include "support/table_rows.h"
#include "support/test_values.h"

#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_copy.h"
#include "exchange/purge_months.h"
#include "exchange/screen_exchange.h"

#include <algorithm>

namespace {

class PurgeMonthsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MainConn.open(connText());
        PosConn.open(connText());
        CreateTables();
        PosOnLineMode = 1;
        for (const char* name : {"PanChit2012", "PanChitT1907", "PosLogs2001", "PanChit2101", "PanChitOld1905",
                                 "PanMoney2012", "PanGods2012", "PanList2012", "PanGods2011", "PosLogs2011",
                                 "PanChit2106", "PanChit2107", "PanCard2012", "TrsMast2012", "DlvChit2012"}) {
            const QString table = QString::fromLatin1(name);
            QString base = table.chopped(4);
            if (base == u"PanChitOld")
                base = u"PanChit"_qs;
            CreateCatalogueTable(PosConn, base, table);
        }
        CreateWatGodsTSpeedTable();
        for (int16_t kind : {1, 2}) {
            CreatePanChitOnOffTable(kind);
            CreatePanListOnOffTable(kind);
        }
        using testrows::InsertRow;
        // Rows of the base tables in December 2019, November and December 2020, January 2021.
        for (auto [y, m] : {std::pair{2019, 12}, {2020, 11}, {2020, 12}, {2021, 1}}) {
            InsertRow(PosConn, u"PanChit"_qs, {{u"PctYear"_qs, y}, {u"PctMon"_qs, m}, {u"PctDay"_qs, 1}, {u"PctChtNo"_qs, 1}});
            InsertRow(PosConn, u"WatChit"_qs, {{u"WctYear"_qs, y}, {u"WctMon"_qs, m}});
            InsertRow(PosConn, u"TrsMast"_qs, {{u"TmsYear"_qs, y}, {u"TmsMon"_qs, m}});
            InsertRow(PosConn, u"CardLog"_qs, {{u"ClgDate"_qs, QStringLiteral("%1%2%3").arg(y).arg(m, 2, 10, QChar(u'0')).arg(m == 11 ? u"30"_qs : u"31"_qs)}});
        }
        // Sent rows in the month tables.
        InsertRow(PosConn, u"PanChit2012"_qs, u"PanChit"_qs,
                  {{u"PctYear"_qs, 2020}, {u"PctMon"_qs, 12}, {u"PctDay"_qs, 5}, {u"PctChtNo"_qs, 7}, {u"PctJunsong"_qs, 1}});
        InsertRow(PosConn, u"PosLogs2011"_qs, u"PosLogs"_qs,
                  {{u"PlgYear"_qs, 2020}, {u"PlgMon"_qs, 11}, {u"PlgDay"_qs, 5}, {u"PlgChtNo"_qs, 7}, {u"PlgSss1"_qs, 1}});
    }
    void SetMonth(int year, int month)
    {
        MainConn.execute(u"Delete From ZevRegistry Where RegKey In ('PosVeldaDelYear','PosVeldaDelMon')"_qs);
        if (year)
            testrows::InsertRow(MainConn, u"ZevRegistry"_qs, {{u"RegKey"_qs, u"PosVeldaDelYear"_qs}, {u"RegInt"_qs, year}});
        if (month)
            testrows::InsertRow(MainConn, u"ZevRegistry"_qs, {{u"RegKey"_qs, u"PosVeldaDelMon"_qs}, {u"RegInt"_qs, month}});
    }
    QStringList MonthTables()
    {
        QStringList names;
        for (const QString& n : SchemaTableNames(PosConn))
            if (n.startsWith(u"pan") || n.startsWith(u"poslogs") || n.startsWith(u"trsmast") || n.startsWith(u"dlvchit"))
                names << n;
        names.sort();
        return names;
    }
    QString Months(const QString& table, const QString& year, const QString& month)
    {
        QStringList v;
        Recordset rs = PosConn.query(QStringLiteral("Select %1, %2 From %3 Order By %1, %2").arg(year, month, table));
        for (; !rs.eof(); rs.moveNext())
            v << QStringLiteral("%1/%2").arg(rs.getInt(0)).arg(rs.getInt(1));
        return v.join(u',');
    }
    QString CardDates()
    {
        QStringList v;
        Recordset rs = PosConn.query(u"Select ClgDate From CardLog Order By ClgDate"_qs);
        for (; !rs.eof(); rs.moveNext())
            v << rs.getText(0);
        return v.join(u',');
    }
};

TEST_P(PurgeMonthsTest, TheSetMonthAndEarlierGoLaterMonthsAndStagingStay)
{
    SetMonth(2020, 12);
    const PurgeResult r = PurgeOldMonths();
    EXPECT_TRUE(r.Ran);
    EXPECT_EQ(r.Unsent, QStringList());
    EXPECT_EQ(Months(u"PanChit"_qs, u"PctYear"_qs, u"PctMon"_qs), u"2021/1"_qs);
    EXPECT_EQ(Months(u"WatChit"_qs, u"WctYear"_qs, u"WctMon"_qs), u"2021/1"_qs);
    EXPECT_EQ(Months(u"TrsMast"_qs, u"TmsYear"_qs, u"TmsMon"_qs), u"2021/1"_qs);
    EXPECT_EQ(CardDates(), u"20210131"_qs);
    const QStringList left = MonthTables();
    for (const char* gone : {"panchit2012", "panchitt1907", "poslogs2001", "panchitold1905", "panmoney2012",
                             "pangods2012", "panlist2012", "pancard2012", "trsmast2012"})
        EXPECT_FALSE(left.contains(QString::fromLatin1(gone))) << gone;
    for (const char* stays : {"panchit2101", "panchit2106", "panchit2107", "panchit", "panchitt", "panchitp",
                              "panchiton", "panchitoff", "panlistoff", "pangodsp", "dlvchit2012"})
        EXPECT_TRUE(left.contains(QString::fromLatin1(stays))) << stays;
}

// A large month goes in pieces, the screen painting after each (never one statement for the
// whole of it), and the purge tells what it did.
TEST_P(PurgeMonthsTest, ALargeMonthGoesInPiecesThePanelPaintingBetween)
{
    const int n = 3 * kPurgeChunkRows + 10;
    {
        TransScope t(PosConn);
        for (int i = 0; i < n; ++i)
            testrows::InsertRow(PosConn, u"PanGods"_qs,
                                {{u"PcgYear"_qs, 2020}, {u"PcgMon"_qs, 11}, {u"PcgDay"_qs, 1}, {u"PcgChtNo"_qs, 1}, {u"PcgSeqNo"_qs, i}});
        testrows::InsertRow(PosConn, u"PanGods"_qs,
                            {{u"PcgYear"_qs, 2021}, {u"PcgMon"_qs, 1}, {u"PcgDay"_qs, 1}, {u"PcgChtNo"_qs, 1}, {u"PcgSeqNo"_qs, 1}});
        t.commit();
    }
    SetMonth(2020, 12);
    PaintGaps gaps;
    QList<int> bar;
    int deletes = 0;
    int longestDeletes = 0;
    int goodsPieces = 0;
    // A long statement inside the purge (a large month table dropped) lets the panel paint too: the
    // terminal's link is watched through every delete and drop, and on a server none of them holds
    // the thread until its answer.
    int unwatched = 0;
    const int unpainted = PaintsThroughStatements::UnpaintedStatements();
    gaps.start();
    SetStatementHook([&](const QString& sql) {
        ++gaps.since;
        if (sql.contains(u"Delete"_qs, Qt::CaseInsensitive) || sql.contains(u"Drop Table"_qs, Qt::CaseInsensitive))
            unwatched += !PaintsThroughStatements::On(PosConn);
        if (sql.contains(u"Delete"_qs, Qt::CaseInsensitive))
            longestDeletes = std::max(longestDeletes, ++deletes);
        if (sql.simplified().startsWith(u"Delete From PanGods "_qs, Qt::CaseInsensitive))
            ++goodsPieces;
    });
    QStringList counts;
    const PurgeResult r = PurgeOldMonths([&](int percent, const QString& sofar) {
        gaps.painted();
        deletes = 0;
        bar << percent;
        if (counts.isEmpty() || counts.back() != sofar)
            counts << sofar;
    });
    gaps.stop();
    RecordProperty("longest_statements", gaps.longest);
    RecordProperty("longest_ms", int(gaps.longestMs));
    // One piece at most between two paints, and the month's rows took four pieces.
    EXPECT_EQ(longestDeletes, 1);
    EXPECT_EQ(goodsPieces, 4);
    EXPECT_EQ(unwatched, 0);
    EXPECT_EQ(PaintsThroughStatements::UnpaintedStatements() - unpainted, 0);
    EXPECT_GE(gaps.paints, 4 + 27);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_EQ(bar.front(), 0);
    EXPECT_EQ(bar.back(), 100);
    EXPECT_EQ(Months(u"PanGods"_qs, u"PcgYear"_qs, u"PcgMon"_qs), u"2021/1"_qs);
    // The base tables' rows of 2019/12, 2020/11 and 2020/12 (PanChit, WatChit, TrsMast), the
    // card log's three and the goods lines.
    EXPECT_EQ(r.Deleted, n + 3 * 3 + 3);
    EXPECT_EQ(PurgeDoneText(r), QStringLiteral("과거 데이타 삭제 완료: 자료 %1건, 월 테이블 %2개").arg(n + 12).arg(r.Dropped.size()));
    EXPECT_GE(r.Dropped.size(), 5);
    // What is gone so far, counted as it goes: inside the goods lines' step at each of its pieces
    // (5,000 rows each), the month tables one by one, up to the whole.
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_EQ(counts.front(), u"자료 0건, 월 테이블 0개"_qs);
    EXPECT_EQ(counts.back(), QStringLiteral("자료 %1건, 월 테이블 %2개").arg(r.Deleted).arg(r.Dropped.size()));
    EXPECT_GE(counts.size(), 4 + r.Dropped.size()) << counts.join(u',').toStdString();
}

TEST_P(PurgeMonthsTest, AMonthWithAnUnsentRowIsKeptWholeAndNamed)
{
    using testrows::InsertRow;
    InsertRow(PosConn, u"PanChit2012"_qs, u"PanChit"_qs,
              {{u"PctYear"_qs, 2020}, {u"PctMon"_qs, 12}, {u"PctDay"_qs, 6}, {u"PctChtNo"_qs, 8}, {u"PctJunsong"_qs, 0}});
    InsertRow(PosConn, u"PosLogs2001"_qs, u"PosLogs"_qs,
              {{u"PlgYear"_qs, 2020}, {u"PlgMon"_qs, 1}, {u"PlgDay"_qs, 2}, {u"PlgChtNo"_qs, 3}, {u"PlgSss1"_qs, 0}});
    SetMonth(2020, 12);
    ScreenExchange exchange;
    exchange.PurgeOldMonths();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_TRUE(services.msg.boxes[0].text.contains(u"panchit2012"_qs));
    EXPECT_TRUE(services.msg.boxes[0].text.contains(u"poslogs2001"_qs));
    const QStringList left = MonthTables();
    for (const char* kept : {"panchit2012", "pangods2012", "panlist2012", "panmoney2012", "pancard2012", "poslogs2001"})
        EXPECT_TRUE(left.contains(QString::fromLatin1(kept))) << kept;
    for (const char* gone : {"panchitt1907", "pangods2011", "poslogs2011"})
        EXPECT_FALSE(left.contains(QString::fromLatin1(gone))) << gone;
    // The held month's rows stay in the tables of every month; the month before it goes.
    EXPECT_EQ(Months(u"PanChit"_qs, u"PctYear"_qs, u"PctMon"_qs), u"2020/12,2021/1"_qs);
    EXPECT_EQ(Months(u"WatChit"_qs, u"WctYear"_qs, u"WctMon"_qs), u"2020/12,2021/1"_qs);
    EXPECT_EQ(CardDates(), u"20201231,20210131"_qs);
}

// An audit event of a terminal that has written no sale yet (slip number 0) is unsent like any
// other and holds its month; a blank record (no kind) holds nothing.
TEST_P(PurgeMonthsTest, AnEventBeforeAnySaleHoldsItsMonthABlankRecordDoesNot)
{
    using testrows::InsertRow;
    InsertRow(PosConn, u"PosLogs2001"_qs, u"PosLogs"_qs,
              {{u"PlgYear"_qs, 2020}, {u"PlgMon"_qs, 1}, {u"PlgDay"_qs, 2}, {u"PlgChtNo"_qs, 0}, {u"PlgSel"_qs, 9}, {u"PlgSss1"_qs, 0}});
    InsertRow(PosConn, u"PosLogs2011"_qs, u"PosLogs"_qs,
              {{u"PlgYear"_qs, 2020}, {u"PlgMon"_qs, 11}, {u"PlgDay"_qs, 2}, {u"PlgChtNo"_qs, 0}, {u"PlgSel"_qs, 0}, {u"PlgSss1"_qs, 0}});
    SetMonth(2020, 12);
    const PurgeResult r = PurgeOldMonths();
    EXPECT_EQ(r.Unsent, QStringList{u"poslogs2001"_qs});
    const QStringList left = MonthTables();
    EXPECT_TRUE(left.contains(u"poslogs2001"_qs));
    EXPECT_FALSE(left.contains(u"poslogs2011"_qs));
}

TEST_P(PurgeMonthsTest, NothingOfflineUnsetOrInTheClocksMonth)
{
    struct Case {
        int16_t mode;
        int year, month;
        bool ran;
    };
    for (const Case& c : {Case{2, 2020, 12, false}, Case{1, 2020, 0, false}, Case{1, 0, 12, false}}) {
        SCOPED_TRACE(c.mode * 1000000 + c.year * 100 + c.month);
        PosOnLineMode = c.mode;
        SetMonth(c.year, c.month);
        const QStringList before = MonthTables();
        EXPECT_EQ(PurgeOldMonths().Ran, c.ran);
        EXPECT_EQ(MonthTables(), before);
        EXPECT_EQ(CardDates().count(u','), 3);
    }
    // A month set past the clock's (15 July 2021): the month before the clock's is the last to go.
    PosOnLineMode = 1;
    SetMonth(2021, 12);
    EXPECT_TRUE(PurgeOldMonths().Ran);
    const QStringList left = MonthTables();
    EXPECT_TRUE(left.contains(u"panchit2107"_qs));
    EXPECT_FALSE(left.contains(u"panchit2106"_qs));
}

TEST_P(PurgeMonthsTest, AFailingStepEndsThePurgeThereAndReachesTheCaller)
{
    SetMonth(2020, 12);
    SetStatementHook([](const QString& sql) {
        if (sql.contains(u"Drop Table panchit2012"_qs, Qt::CaseInsensitive))
            throw PosError(-1, u"locked"_qs);
    });
    EXPECT_THROW(PurgeOldMonths(), PosError);
    SetStatementHook({});
    const QStringList left = MonthTables();
    EXPECT_TRUE(left.contains(u"panchit2012"_qs));
    EXPECT_FALSE(left.contains(u"pancard2012"_qs));
    EXPECT_TRUE(left.contains(u"trsmast2012"_qs));
}

ZEVPOS_DB_TEST(PurgeMonthsTest);

} // namespace
