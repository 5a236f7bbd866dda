// The closing reset without its window, on both set-ups (a main database on the test's engine with
// the terminal's SQLite file, and one SQLite file offline): the summary's figures, the local close,
// the held-sale purge with its audit rows, and above all that the summary reaches the main
// database exactly once and the shift closes once, whatever statement or COMMIT fails and wherever
// the process is killed.
#include "sale/sale_db_fixture.h"

#include "sale/frm_main.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "exchange/offline_upload.h"
#include "platform/services.h"
#include "slips/audit_records.h"
#include "slips/closing_send.h"
#include "slips/hold_records.h"
#include "support/identity_faults.h"
#include "support/kill_child.h"
#include "support/table_rows.h"
#include "support/sweep_slice.h"
#include "support/two_db_sweep.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>

using namespace saletest;

namespace {

using testrows::InsertRow;
using V = testrows::Values;

const QDateTime kNow(QDate(2021, 7, 15), QTime(10, 30, 0));

Currency Money(const char* text)
{
    return *Currency::fromDecimalText(QString::fromLatin1(text));
}

// The cashier's shift as the tests find it: two open slips (one with a fraction), another
// cashier's slip, a float of 50,000, an open drop of 3,000, two held sales of the cashier (one
// without lines) and one of another cashier.
void Arrange()
{
    for (const char* t : {"PanChitT2107", "PanListT2107", "InitGum", "InitGumLog", "WatChitT", "WatGodsT",
                          "WatGodsTSpeed", "TemData"})
        PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    for (const char* t : {"TemData", "PosLogs2107"})
        MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    auto slip = [](int no, const char* hab, int psn) {
        InsertRow(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("PanChitT"),
                  V{{"PctYear", 2021}, {"PctMon", 7}, {"PctDay", 15}, {"PctDate", "20210715"}, {"PctChtNo", no},
                    {"PctPsnKey", psn}, {"PctSss2", 0}, {"PctSss3", 0}});
        const Currency amount = *Currency::fromDecimalText(QString::fromLatin1(hab));
        PosConn.execute(QStringLiteral("UPDATE PanChitT2107 SET PctHab=?, PctMoney=?, PctRGum=? WHERE PctChtNo=?"),
                        {amount, amount, amount, no});
    };
    slip(1, "10000", 7);
    slip(2, "2500.5", 7);
    slip(3, "777", 8);
    InsertRow(PosConn, QStringLiteral("InitGum"),
              V{{"IntPosNo", 3}, {"IntPsnKey", 7}, {"IntDate", "20210715"}, {"IntTime", "090000"}, {"IntInitGum", 50000}});
    InsertRow(PosConn, QStringLiteral("InitGumLog"),
              V{{"IntYear", 2021}, {"IntMon", 7}, {"IntDay", 15}, {"IntDate", "20210715"}, {"IntSeqNo", 1},
                {"IntPosNo", 3}, {"IntPsnKey", 7}, {"IntInitGum", 50000}, {"IntGuBun", 0}, {"IntGuBun1", 1}});
    InsertRow(PosConn, QStringLiteral("InitGumLog"),
              V{{"IntYear", 2021}, {"IntMon", 7}, {"IntDay", 15}, {"IntDate", "20210715"}, {"IntSeqNo", 2},
                {"IntPosNo", 3}, {"IntPsnKey", 7}, {"IntMidGum", 3000}, {"IntGuBun", 0}, {"IntGuBun1", 2}});
    auto held = [](const char* date, int no, int psn) {
        InsertRow(PosConn, QStringLiteral("WatChitT"),
                  V{{"WctDate", date}, {"WctChtNo", no}, {"WctPosNo", 3}, {"WctPsnKey", psn}});
    };
    held("20210715", 5, 7);
    held("20210714", 6, 7);
    held("20210715", 7, 8);
    for (int seq : {1, 2}) {
        InsertRow(PosConn, QStringLiteral("WatGodsT"),
                  V{{"WcgDate", "20210715"}, {"WcgChtNo", 5}, {"WcgSeqNo", seq}, {"WcgGdsKey", 100 + seq},
                    {"WcgSu", seq}, {"WcgDanga", 500}, {"WcgGum", 500 * seq}});
        InsertRow(PosConn, QStringLiteral("WatGodsTSpeed"),
                  V{{"WcgSDate", "20210715"}, {"WcgSChtNo", 5}, {"WcgSSeqNo", seq}, {"WcgSText", "x"}});
    }
}

ResetInputs Inputs()
{
    ResetInputs in;
    in.months = LoadClosingMonths(WorkDate);
    in.dec = ComputeTerminateTotals(in.months, LoginUser.LogPsnKey, PosSettings.giSetPosNo);
    in.plain = in.dec;
    in.plain.txtPctHab = ParseAmount(FmtMoneyDec(in.dec.txtPctHab, 0));
    in.workDateText = WorkDateText(WorkDate);
    const FloatTotals f = QueryFloatTotals(LoginUser.LogPsnKey, PosSettings.giSetPosNo);
    in.floatDate = f.floatDate;
    in.floatTime = f.floatTime;
    return in;
}

// What the databases hold of the shift and its summary.
struct State {
    int onMain = 0;        // summaries of the cashier on the main database
    int localCopies = 0;   // copies waiting locally for the upload (online only)
    bool closed = false;   // slips, float, float log and drops all closed
    bool open = false;     // all as arranged
};

State Look(bool offline)
{
    State s;
    s.onMain = Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData WHERE TemPosNo=3 AND TemPsnKey=7"));
    s.localCopies = offline ? 0 : Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM TemData"));
    const int marked = Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctSss3=1"));
    const int floats = Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM InitGum"));
    const int closingRows = Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM InitGumLog WHERE IntGuBun=1"));
    const int openDrops = Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM InitGumLog WHERE IntGuBun1=2"));
    s.closed = marked == 2 && floats == 0 && closingRows == 1 && openDrops == 0;
    s.open = marked == 0 && floats == 1 && closingRows == 0 && openDrops == 1;
    return s;
}

// The upload of the waiting copies (online): each one inserted on the main database, then removed.
void UploadCopies()
{
    if (MainConn.sharesWith(PosConn))
        return;
    Recordset rs;
    RsOpen(PosConn, rs, QStringLiteral("SELECT * FROM TemData"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ClearTemDataRec();
        ReadTemDataRec(rs);
        for (int twice = 0; twice < 2; ++twice)   // an upload retried after a lost answer
            InsertTemDataRow(MainConn);
    }
    PosConn.execute(QStringLiteral("DELETE FROM TemData"));
}

// The window's F6 once the cashier has confirmed: the send and the local close, then, with the
// shift closed, the held sales' purge and the last audit row (a failure there is only shown).
ClosingSendOutcome ResetAsTheWindowDoes(const ResetInputs& in, const QDateTime& now)
{
    const ClosingSendOutcome out = SendAndSaveTerminate(in, now);
    if (out.result != ClosingSendOutcome::Closed)
        return out;
    try {
        PurgeHeldSales(3, Currency::fromInt(7));
        WriteResetLogRow(in.dec.txtInitGum, in.dec.txtPctHab, in.dec.txtNowMoney);
    } catch (const PosError&) {
    }
    return out;
}

bool IsCommit(const QString& sql)
{
    return sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0;
}

class ClosingSend : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Arrange();
    }
};

TEST_P(ClosingSend, ResetSendsTheSummaryClosesTheShiftAndPurgesTheHeldSales)
{
    const ResetInputs in = Inputs();
    ASSERT_EQ(in.dec.txtPctHab, Money("12500.5"));
    const ClosingSendOutcome out = SendAndSaveTerminate(in, kNow);
    ASSERT_EQ(out.result, ClosingSendOutcome::Closed) << (out.error ? out.error->description().toStdString() : "");
    EXPECT_FALSE(out.keptForUpload);
    const State s = Look(offline());
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.onMain, 1);
    EXPECT_EQ(s.localCopies, 0);

    // The summary reads the decimal boxes, the float-log row the whole ones.
    Recordset t = MainConn.query(QStringLiteral("SELECT TemChtNo, TemHab, TemMoney, TemMnyInitGum, TemMnyDpsGum, "
                                                "TemMnyInGum, TemMnyNowGum, TemStDate, TemStTime, TemWrtTime, TemDate "
                                                "FROM TemData"));
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.getInt(QStringLiteral("TemChtNo")), 1);
    EXPECT_EQ(t.getMoney(QStringLiteral("TemHab")), Money("12500.5"));
    EXPECT_EQ(t.getMoney(QStringLiteral("TemMoney")), Money("12500.5"));
    EXPECT_EQ(t.getMoney(QStringLiteral("TemMnyInitGum")), Currency::fromInt(50000));
    EXPECT_EQ(t.getMoney(QStringLiteral("TemMnyDpsGum")), Currency::fromInt(3000));
    EXPECT_EQ(t.getMoney(QStringLiteral("TemMnyNowGum")), Money("59500.5"));
    EXPECT_EQ(t.getText(QStringLiteral("TemStDate")), QStringLiteral("20210715"));
    EXPECT_EQ(t.getText(QStringLiteral("TemStTime")), QStringLiteral("090000"));
    EXPECT_EQ(t.getText(QStringLiteral("TemWrtTime")), QStringLiteral("103000"));
    Recordset g = PosConn.query(QStringLiteral("SELECT IntSeqNo, IntHab, IntGuBun1 FROM InitGumLog WHERE IntGuBun=1"));
    ASSERT_EQ(g.recordCount(), 1);
    EXPECT_EQ(g.getInt(0), 3);
    EXPECT_EQ(g.getMoney(1), Currency::fromInt(12500));
    EXPECT_EQ(g.getInt(2), 0);
    // Another cashier's slip stays open.
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctPsnKey=8 AND PctSss3=0")), 1);

    PurgeHeldSales(3, Currency::fromInt(7));
    WriteResetLogRow(in.dec.txtInitGum, in.dec.txtPctHab, in.dec.txtNowMoney);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatChitT")), 1);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatChitT WHERE WctPsnKey=8")), 1);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsT")), 0);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsTSpeed")), 0);
    Recordset logs = MainConn.query(
        QStringLiteral("SELECT PlgSel, PlgChtNo, PlgText1, PlgSeq, PlgSetDate FROM PosLogs2107 ORDER BY PlgSel"));
    ASSERT_EQ(logs.recordCount(), 2);
    EXPECT_EQ(logs.getInt(0), 7);
    EXPECT_EQ(logs.getInt(1), 8005);
    EXPECT_EQ(logs.getText(2), QStringLiteral("1,101,1,500,500;2,102,2,500,1000"));
    EXPECT_EQ(logs.getInt(3), 1);
    EXPECT_EQ(logs.getText(4), QStringLiteral("20210715"));
    logs.moveNext();
    EXPECT_EQ(logs.getInt(0), 8);
    // The last purged held sale was the one of 15 July (the one of 14 July, without lines, went first).
    EXPECT_EQ(logs.getInt(1), 8005);
    EXPECT_EQ(logs.getText(2), QStringLiteral("50000,12500.5,59500.5"));

    // A second reset a minute later: zero totals, the next free number of the day.
    const ClosingSendOutcome again = SendAndSaveTerminate(Inputs(), kNow.addSecs(60));
    ASSERT_EQ(again.result, ClosingSendOutcome::Closed);
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData WHERE TemChtNo=2 AND TemHab=0")), 1);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM InitGumLog WHERE IntGuBun=1")), 2);
}

TEST_P(ClosingSend, FailingAuditRowOrDeleteLeavesEveryHeldSaleWhole)
{
    for (const char* needle : {"INSERT INTO PosLogs", "DELETE FROM WatGodsT"}) {
        SCOPED_TRACE(needle);
        {
            FailStatement fail(QLatin1String(needle), 1, 5, QStringLiteral("disk I/O error"));
            EXPECT_THROW(PurgeHeldSales(3, Currency::fromInt(7)), PosError);
        }
        EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatChitT")), 3);
        EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsT")), 2);
        EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsTSpeed")), 2);
    }
    // The audit rows of a purge whose deletes failed stay: the held sales were not removed, the
    // next reset writes them again.
    EXPECT_LE(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSel=7")), 1);
}

TEST_P(ClosingSend, AuditRowAfterMidnightAtMonthEndMakesTheNewMonthsTable)
{
    MainConn.execute(QStringLiteral("DROP TABLE IF EXISTS PosLogs2108"));
    services.clock.set(QDateTime(QDate(2021, 8, 1), QTime(0, 5, 0)));
    WriteResetLogRow(Currency::fromInt(1), Currency::fromInt(2), Currency::fromInt(3));
    WritePosLog(1, kLogDrawerKey);
    Recordset r = MainConn.query(QStringLiteral("SELECT PlgSel, PlgSetDate FROM PosLogs2108 ORDER BY PlgSel"));
    ASSERT_EQ(r.recordCount(), 2);
    EXPECT_EQ(r.getText(1), QStringLiteral("20210715"));
}

TEST_P(ClosingSend, SummaryRowRoundTripsHostileTextTakesAFreeNumberAndIsNeverStoredTwice)
{
    ClearTemDataRec();
    TemDataRec.TemYear = 2021;
    TemDataRec.TemMon = 7;
    TemDataRec.TemDay = 15;
    TemDataRec.TemDate = QStringLiteral("20210715");
    TemDataRec.TemChtNo = 1;
    TemDataRec.TemPosNo = 3;
    TemDataRec.TemPsnKey = Currency::fromInt(7);
    TemDataRec.TemText1 = QStringLiteral("O'Brien'); DROP TABLE TemData; --");
    TemDataRec.TemBigo = QStringLiteral("똠방각하 \\' \"");
    TemDataRec.TemMnsCSobi = Money("-1234567890.1234");
    TemDataRec.TemSss10 = -2147483647 - 1;
    TemDataRec.TemWrtDate = QStringLiteral("20210715");
    TemDataRec.TemWrtTime = QStringLiteral("103000");
    const TemDataRow sent = TemDataRec;
    // Number 1 is taken by another terminal's closing.
    InsertRow(MainConn, QStringLiteral("TemData"),
              V{{"TemYear", 2021}, {"TemMon", 7}, {"TemDay", 15}, {"TemDate", "20210715"}, {"TemChtNo", 1}, {"TemPosNo", 4}});
    EXPECT_EQ(InsertTemDataRow(MainConn), 2);
    EXPECT_EQ(InsertTemDataRow(MainConn), 2);
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData")), 2);
    // Another closing of the cashier in the same second (its own total) is a row of its own, once.
    TemDataRec.TemHab = Money("4042");
    EXPECT_EQ(InsertTemDataRow(MainConn), 3);
    EXPECT_EQ(InsertTemDataRow(MainConn), 3);
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData")), 3);
    Recordset rs = MainConn.query(QStringLiteral("SELECT * FROM TemData WHERE TemChtNo=2"));
    ClearTemDataRec();
    ReadTemDataRec(rs);
    TemDataRow expected = sent;
    expected.TemChtNo = 2;
    TemDataRow::each(TemDataRec, [&](const char* name, const auto& got) {
        TemDataRow::each(expected, [&](const char* other, const auto& want) {
            if constexpr (std::is_same_v<decltype(got), decltype(want)>) {
                if (qstrcmp(name, other) == 0) {
                    EXPECT_EQ(got, want) << name;
                }
            }
        });
    });
}

// The terminal's file restored from a copy taken before the reset: the shift is open again and the
// cashier resets it a minute later. Main holds that shift's summary (the same terminal, cashier,
// float and total) and keeps it once; a shift whose float is its own is another summary.
TEST_P(ClosingSend, AShiftClosedAgainOnARestoredFileKeepsOneSummaryOnMain)
{
    const struct {
        const char* what;
        const char* floatTime;   // the float of the shift closed again
        int summaries;
    } cases[] = {
        {"the same shift", "090000", 1},
        {"a shift of its own float", "091500", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arrange();
        std::optional<twodb::TerminalFileCopy> copy;
        copy.emplace();
        ASSERT_EQ(SendAndSaveTerminate(Inputs(), kNow).result, ClosingSendOutcome::Closed);
        copy->restore();
        copy.reset();
        PosConn.execute(QStringLiteral("UPDATE InitGum SET IntTime=?"), {QString::fromLatin1(c.floatTime)});
        ASSERT_TRUE(Look(offline()).open);
        ASSERT_EQ(SendAndSaveTerminate(Inputs(), kNow.addSecs(60)).result, ClosingSendOutcome::Closed);
        UploadCopies();
        EXPECT_TRUE(Look(offline()).closed);
        // Offline main is the file itself: restored, it lacks the first summary.
        EXPECT_EQ(Look(offline()).onMain, offline() ? 1 : c.summaries);
    }
}

// The link to the main database lost after the summary went up: the held sales are purged all
// the same, and the audit rows the main database did not take wait on the terminal for the next
// login's upload, which sends each once (also when the answer to their COMMIT was lost).
TEST_P(ClosingSend, LinkLostAfterTheSummaryKeepsThePurgeAndItsAuditRowsForTheNextLogin)
{
    if (offline())
        GTEST_SKIP() << "one local database: no link to lose";
    enum class Cut { LinkClosed, LostAtTheAuditRow, CommitAnswerLost };
    const std::pair<Cut, const char*> cuts[] = {
        {Cut::LinkClosed, "link closed"}, {Cut::LostAtTheAuditRow, "lost at the audit row"},
        {Cut::CommitAnswerLost, "answer to the audit rows' COMMIT lost"}};
    const QString mainText = MainConn.connText();
    for (const auto& [cut, name] : cuts) {
        SCOPED_TRACE(name);
        Arrange();
        PosConn.execute(QStringLiteral("DELETE FROM PosLogs2107"));
        const ResetInputs in = Inputs();
        ASSERT_EQ(SendAndSaveTerminate(in, kNow).result, ClosingSendOutcome::Closed);
        bool cutDone = false;
        if (cut == Cut::LinkClosed) {
            MainConn.close();
        } else {
            // The main database's statements come first: its audit insert and its COMMIT.
            SetStatementHook([&, cut = cut](const QString& sql) {
                if (cutDone)
                    return;
                if (cut == Cut::LostAtTheAuditRow && sql.contains(QStringLiteral("INSERT INTO PosLogs"), Qt::CaseInsensitive)) {
                    cutDone = true;
                    throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
                }
                if (cut == Cut::CommitAnswerLost && IsCommit(sql)) {
                    cutDone = true;
                    QSqlQuery(MainConn.database()).exec(QStringLiteral("COMMIT"));
                    throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
                }
            });
        }
        EXPECT_NO_THROW(PurgeHeldSales(3, Currency::fromInt(7)));
        EXPECT_NO_THROW(WriteResetLogRow(in.dec.txtInitGum, in.dec.txtPctHab, in.dec.txtNowMoney));
        SetStatementHook({});
        EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatChitT")), 1);
        EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsT")), 0);
        EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsTSpeed")), 0);
        EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSss1=0 AND PlgSel=7")), 1);

        // The next login: the link back, the upload.
        if (cut == Cut::LinkClosed)
            MainConn.open(mainText, ShareMode::Separate);
        PosSettings.gsSetMainDB = mainText;
        UploadProgress progress;
        ASSERT_NO_THROW(UploadOfflineSales(progress));
        QStringList onMain;
        for (Recordset r = MainConn.query(QStringLiteral("SELECT PlgSel, PlgChtNo, PlgText1 FROM PosLogs2107 ORDER BY PlgSel"));
             !r.eof(); r.moveNext())
            onMain << QStringLiteral("%1 %2 %3").arg(r.getInt(0)).arg(r.getInt(1)).arg(r.getText(2));
        EXPECT_EQ(onMain, (QStringList{QStringLiteral("7 8005 1,101,1,500,500;2,102,2,500,1000"),
                                       QStringLiteral("8 8005 50000,12500.5,59500.5")}));
        EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSss1=0")), 0);
    }
}

// Fails the nth statement sent from now on, once, as kind.
struct FailNth {
    int seen = 0;
    FailNth(int nth, PosError::Kind kind)
    {
        SetStatementHook([this, nth, kind](const QString&) {
            if (++seen == nth)
                throw PosError(-1, QStringLiteral("장애 %1").arg(nth), kind);
        });
    }
    ~FailNth() { SetStatementHook({}); }
};

TEST_P(ClosingSend, EachStatementAndCommitFailedInTurnSendsOnceAndClosesOnceOrNothing)
{
    QStringList clean;
    {
        const ResetInputs in = Inputs();
        SetStatementHook([&](const QString& sql) { clean << sql.simplified(); });
        SendAndSaveTerminate(in, kNow);
        SetStatementHook({});
    }
    ASSERT_TRUE(Look(offline()).closed);
    ASSERT_EQ(clean.filter(QStringLiteral("COMMIT")).size(), offline() ? 1 : 2);

    struct Run {
        int nth;
        PosError::Kind kind;
    };
    std::vector<Run> runs;
    for (int n = 1; n <= clean.size(); ++n) {
        runs.push_back({n, PosError::Other});
        if (IsCommit(clean[n - 1]))
            runs.push_back({n, PosError::ConnectionLost});
    }
    const SweepSlice slice;
    int step = 0;
    for (const Run& r : runs) {
        if (!slice.takes(++step))
            continue;
        SCOPED_TRACE(std::to_string(r.nth) + (r.kind == PosError::ConnectionLost ? " lost: " : ": ")
                     + clean[r.nth - 1].left(80).toStdString());
        Arrange();
        const ResetInputs in = Inputs();
        ClosingSendOutcome out;
        {
            FailNth fail(r.nth, r.kind);
            out = SendAndSaveTerminate(in, kNow);
        }
        const State s = Look(offline());
        ASSERT_NE(s.closed, s.open);
        EXPECT_EQ(s.closed, out.result == ClosingSendOutcome::Closed);
        EXPECT_LE(s.onMain, 1);
        if (s.open) {
            // Nothing closed, nothing sent, nothing waiting: the cashier resets again, once.
            EXPECT_EQ(s.onMain, 0);
            EXPECT_EQ(s.localCopies, 0);
            ASSERT_EQ(SendAndSaveTerminate(Inputs(), kNow).result, ClosingSendOutcome::Closed);
        } else {
            EXPECT_GE(s.onMain + s.localCopies, 1);
            EXPECT_EQ(out.keptForUpload, s.onMain == 0);
        }
        UploadCopies();
        const State after = Look(offline());
        EXPECT_TRUE(after.closed);
        EXPECT_EQ(after.onMain, 1);
    }
}

TEST_P(ClosingSend, MainCommitWhoseAnswerIsLostIsUploadedOnce)
{
    if (offline())
        GTEST_SKIP() << "one local database has one COMMIT";
    bool committed = false;
    int commits = 0;
    SetStatementHook([&](const QString& sql) {
        // The local COMMIT comes first, the main one second.
        if (IsCommit(sql) && ++commits == 2) {
            committed = true;
            QSqlQuery(MainConn.database()).exec(QStringLiteral("COMMIT"));
            throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        }
    });
    const ClosingSendOutcome out = SendAndSaveTerminate(Inputs(), kNow);
    SetStatementHook({});
    ASSERT_TRUE(committed);
    EXPECT_EQ(out.result, ClosingSendOutcome::Closed);
    EXPECT_TRUE(out.keptForUpload);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->kind(), PosError::CommitInDoubt);
    State s = Look(false);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.onMain, 1);
    EXPECT_EQ(s.localCopies, 1);
    UploadCopies();
    EXPECT_EQ(Look(false).onMain, 1);
}

// The local close's COMMIT goes through and its answer is lost: the reset looks, finds the shift
// closed and goes on as closed (the summary sent or kept for the upload). Told that nothing was
// closed, the cashier would reset again: a second closing of 0 over slips already closed.
TEST_P(ClosingSend, LocalCommitWhoseAnswerIsLostClosesTheShiftOnce)
{
    bool cut = false;
    SetStatementHook([&](const QString& sql) {
        // The local COMMIT comes first (offline the only one).
        if (!cut && IsCommit(sql)) {
            cut = true;
            QSqlQuery(PosConn.database()).exec(QStringLiteral("COMMIT"));
            throw PosError(-1, QStringLiteral("응답 끊김"), PosError::ConnectionLost);
        }
    });
    const ClosingSendOutcome out = SendAndSaveTerminate(Inputs(), kNow);
    SetStatementHook({});
    ASSERT_TRUE(cut);
    EXPECT_EQ(out.result, ClosingSendOutcome::Closed);
    const State s = Look(offline());
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.onMain, 1);
    EXPECT_EQ(s.localCopies, 0);
    EXPECT_EQ(MainConn.transDepth(), 0);
    EXPECT_EQ(PosConn.transDepth(), 0);
}

// ---- A process killed at each statement ----

// Runs in a child process: one reset on the parent's databases, SIGKILLed when the statement
// numbered ZEVPOS_RESET_KILL_AT is about to go out; with 0 it lists its statements instead.
// With ZEVPOS_RESET_AFTER=1 the reset goes on as the window's does: the held sales' purge and the
// last audit row.
TEST(ClosingKillChild, OneReset)
{
    KillChildSession child(QStringLiteral("ZEVPOS_RESET"));
    if (!child.started())
        GTEST_SKIP() << "run by ClosingSend.KilledAtEachStatement";
    child.open();
    const ResetInputs in = Inputs();
    child.arm();
    const ClosingSendOutcome out = child.var("AFTER") == u"1" ? ResetAsTheWindowDoes(in, kNow) : SendAndSaveTerminate(in, kNow);
    child.disarm();
    EXPECT_EQ(out.result, ClosingSendOutcome::Closed);
    ClearDbState();
}

TEST_P(ClosingSend, KilledAtEachStatementLeavesOneSummaryOrNone)
{
    KillRuns runs(QStringLiteral("ClosingKillChild.OneReset"), QStringLiteral("ZEVPOS_RESET"), offline());
    auto runChild = [&](int killAt, QString* out) { return runs.run(killAt, out); };
    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    ASSERT_TRUE(Look(offline()).closed) << listing.toStdString();
    int first = 0;
    int last = 0;
    int total = 0;
    for (const QString& line : listing.split(u'\n')) {
        if (!line.startsWith(u"STMT "))
            continue;
        total = line.section(u' ', 1, 1).toInt();
        const QString sql = line.section(u' ', 2);
        if (first == 0 && sql.startsWith(u"BEGIN", Qt::CaseInsensitive))
            first = total;
        if (IsCommit(sql))
            last = total;
    }
    ASSERT_GT(first, 0);
    ASSERT_GT(last, first);
    const SweepSlice slice;
    for (int n = first; n <= total + 1; ++n) {
        if (!slice.takes(n - first + 1))
            continue;
        SCOPED_TRACE(n);
        Arrange();
        EXPECT_EQ(runChild(n, nullptr), n <= total) << "killed or not";
        const State s = Look(offline());
        ASSERT_NE(s.closed, s.open);
        EXPECT_LE(s.onMain, 1);
        if (s.open) {
            EXPECT_EQ(s.onMain, 0);
            EXPECT_EQ(s.localCopies, 0);
        } else {
            EXPECT_GE(s.onMain + s.localCopies, 1);
        }
        if (n > last) {
            EXPECT_TRUE(s.closed);
        }
        UploadCopies();
        EXPECT_EQ(Look(offline()).onMain, s.closed ? 1 : 0);
    }
}

// The reset under the one sweep of every two-database write, with what the window does after the
// send: after each fault, the cashier's F6 again where the reset told him nothing was closed (or,
// after a kill, where nothing was), and the next login's upload, the main database holds the
// shift's one summary with its totals, the shift is closed once, and the held sales are either
// purged with one audit row each and the reset's row, or all still whole.
TEST_P(ClosingSend, TwoDatabaseSweep)
{
    if (!offline())
        PosSettings.gsSetMainDB = MainConn.connText();
    ClosingSendOutcome out;
    twodb::Path p;
    p.offline = offline();
    p.arrange = [&] {
        Arrange();
        PosConn.execute(QStringLiteral("DELETE FROM PosLogs2107"));
        out = {};
    };
    p.act = [&] { out = ResetAsTheWindowDoes(Inputs(), kNow); };
    p.nextTry = [&](bool killed) {
        const auto upload = [&] {
            UploadProgress progress;
            UploadOfflineSales(progress);
        };
        if (killed)
            upload();
        // The cashier resets again a minute later, as he was told to (after a kill: the shift
        // he finds open).
        if (killed ? Look(offline()).open : out.result != ClosingSendOutcome::Closed)
            ResetAsTheWindowDoes(Inputs(), kNow.addSecs(60));
        if (!killed)
            upload();
    };
    // The books after the shift was reset on resets files (the first, and a restored or new one
    // that reset it again): the shift's one summary on main, and each reset's audit rows.
    const auto books = [&](int resets) {
        const State s = Look(offline());
        EXPECT_TRUE(s.closed);
        EXPECT_EQ(s.localCopies, 0);
        EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM InitGumLog WHERE IntGuBun=1")), 1);
        QStringList sent;
        for (Recordset rs = MainConn.query(QStringLiteral("SELECT TemHab FROM TemData")); !rs.eof(); rs.moveNext())
            sent << rs.getMoney(0).toString();
        EXPECT_EQ(sent, QStringList{Money("12500.5").toString()});
        const int heads = Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatChitT"));
        const int lines = Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsT"));
        const int speed = Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatGodsTSpeed"));
        const bool purged = heads == 1 && lines == 0 && speed == 0;
        EXPECT_TRUE(purged || (heads == 3 && lines == 2 && speed == 2)) << heads << "/" << lines << "/" << speed;
        const auto logs = [&](int kind) {
            return Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSel=%1").arg(kind));
        };
        // A purge whose deletes failed leaves the rows the main database took.
        EXPECT_LE(logs(7), resets);
        EXPECT_LE(logs(8), resets);
        if (purged) {
            const int removed = Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSel=7 AND PlgChtNo=8005 "
                                                               "AND PlgText1='1,101,1,500,500;2,102,2,500,1000'"));
            EXPECT_GE(removed, 1);
            EXPECT_LE(removed, resets);
        }
        if (!offline()) {
            EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSss1=0")), 0);
        }
    };
    p.check = [&](const std::string&) { books(1); };
    p.killChild = QStringLiteral("ClosingKillChild.OneReset");
    p.killPrefix = QStringLiteral("ZEVPOS_RESET");
    p.killVars = {{QStringLiteral("ZEVPOS_RESET_AFTER"), QStringLiteral("1")}};
    // The identity faults: the terminal's file restored from the copy taken before the reset, or a
    // new file with the terminal's number holding the same shift, resets it again. Main keeps the
    // shift's one summary; the held sales the file brought back went again with the second reset,
    // an action of its own with its own audit rows.
    p.identity.writer = "closing send";
    p.identity.again = [&] { out = ResetAsTheWindowDoes(Inputs(), kNow.addSecs(60)); };
    p.identity.check = [&](const std::string&, int) { books(2); };
    twodb::Sweep(std::string("closing reset") + (offline() ? " (offline)" : ""), p);
}

ZEVPOS_SALE_DB_TEST(ClosingSend);

} // namespace
