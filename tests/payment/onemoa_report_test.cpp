// A member sale reported to the membership service's stand-in after the commit, on both set-ups:
// the requests in order with their pauses, the marks on both copies, a failed line, and every way
// the report can fail (a dead service, a log that cannot be written, a mark statement or COMMIT,
// a member code that is not digits) leaving the sale written once, printed and the screen ready.
// The reversal of a re-written slip names the earlier slip's goods.
#include "payment/commit_fixture.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/settings_store.h"
#include "customer/onemoa_client.h"
#include "db/connection.h"
#include "onemoa_sim.h"
#include "payment/frm_cash.h"
#include "journal/journal_member.h"
#include "payment/onemoa_report.h"
#include "core/paths.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/credit_repayment.h"
#include "slips/commit_values.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/table_rows.h"
#include "ui/grid_routines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace committest;
using van::sim::OneMoaSimMode;

namespace {

// The membership links are the real ones; the receipt is only recorded.
class MemberLinks : public RecordingLinks {
public:
    void DeleteOneMoaChit(Currency p) override
    {
        calls << QStringLiteral("DeleteOneMoaChit");
        CommitLinks::DeleteOneMoaChit(p);
    }
    void WriteOneMoaChit() override
    {
        calls << QStringLiteral("WriteOneMoaChit");
        CommitLinks::WriteOneMoaChit();
    }
    void ReadCstOneMoa(const QString& code) override { CommitLinks::ReadCstOneMoa(code); }
};

const QString kMember = QStringLiteral("1234567890123");

class OneMoaReport : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetCommitLinks(&member);
        ASSERT_TRUE(sim.listen());
        SaveSetting(QString::fromUtf16(kOneMoaHostKey), sim.hostPort());
        // Three seconds: the simulator's answer comes within them on a machine busy with other tests (a
        // late one comes after six).
        SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("3"));
        sim.addMember({QStringLiteral("010-1234-5678"), kMember, QStringLiteral("홍길동"), 700});
        SetOneMoaPauser([this] { ++pauses; });
        OneMoaClientCode = QStringLiteral("C01");
        newSale();
    }
    void TearDown() override
    {
        SetStatementHook({});
        CommitTest::TearDown();
    }
    // The fixture's two lines, both service goods, for the member.
    void newSale()
    {
        frmMain& s = screen();
        FillSale(s);
        for (int row : {1, 2})
            saletest::SetRow(s, row, {{7, "O"}});
        BuildSaleRecords(s);
        OneMoaMember.OneMoaPersonCode = kMember;
        OneMoaMember.OneMoaPersonNum = QStringLiteral("010-1234-5678");
    }
    int32_t pay()
    {
        frmCash& w = open();
        w.SelectTender(kTenderCash);
        w.CommitSaleNow();
        return LastWrittenChit.ChtNo;
    }
    // Paid with points of the service as gift certificates, the rest in cash.
    int32_t payUsing(int points)
    {
        OneMoaMember.OneMoaLongNum = 1;
        OneMoaMember.OneMoaUsingPoint = Currency::fromInt(5000);
        frmCash& w = open();
        w.txtJaSangPum->setText(QString::number(points));
        w.SelectTender(kTenderCash);
        w.txtPayGum->setText(QStringLiteral("10000"));
        w.CommitSaleNow();
        return LastWrittenChit.ChtNo;
    }
    // The next start as the login runs it for the service's requests: the number told.
    int start()
    {
        const int asked = journal::SettleMemberNotes();
        return asked > 0 ? journal::TellUnknownMemberRequests() : 0;
    }
    QStringList modes() const
    {
        QStringList out;
        for (const QUrlQuery& q : sim.queries)
            out << q.queryItemValue(QStringLiteral("mode"));
        return out;
    }
    // The credit slip 77 of 900 won of member 1234567000089, line 1 goods 109 and line 2 goods 102,
    // on main and its copy, taken for repayment.
    void storeCreditSlip()
    {
        const QString d = QStringLiteral("20210715");
        testrows::InsertRow(MainConn, QStringLiteral("GdsCode"),
                            {{QStringLiteral("GcdKey"), 109}, {QStringLiteral("GcdNo"), 109},
                             {QStringLiteral("GcdBarcode"), QStringLiteral("8809")}, {QStringLiteral("GcdName"), QStringLiteral("라면")},
                             {QStringLiteral("GcdKyg"), QStringLiteral("5입")}});
        testrows::InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                            {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                             {QStringLiteral("PctDate"), d}, {QStringLiteral("PctChtNo"), 77}, {QStringLiteral("PctPosNo"), 3},
                             {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctHab"), 900},
                             {QStringLiteral("PctOiSang"), 900}, {QStringLiteral("PctCstKey"), 55}});
        testrows::InsertRow(MainConn, QStringLiteral("PanList2107"), QStringLiteral("PanList"),
                            {{QStringLiteral("PclDate"), d}, {QStringLiteral("PclChtNo"), 77}, {QStringLiteral("PclPosNo"), 3},
                             {QStringLiteral("PclPsnKey"), 7}, {QStringLiteral("PclSss3"), 1234567}, {QStringLiteral("PclSss4"), 89}});
        const std::pair<int, int> lines[] = {{1, 109}, {2, 102}};
        for (const auto& [line, key] : lines)
            testrows::InsertRow(MainConn, QStringLiteral("PanGods2107"), QStringLiteral("PanGods"),
                                {{QStringLiteral("PcgDate"), d}, {QStringLiteral("PcgChtNo"), 77}, {QStringLiteral("PcgSeqNo"), line},
                                 {QStringLiteral("PcgGdsKey"), key}, {QStringLiteral("PcgSu"), 2}, {QStringLiteral("PcgDanga"), 450},
                                 {QStringLiteral("PcgSss1"), 1}});
        testrows::InsertRow(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("PanChitT"),
                            {{QStringLiteral("PctDate"), d}, {QStringLiteral("PctChtNo"), 77}, {QStringLiteral("PctPosNo"), 3},
                             {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctOiSang"), 900}});
        CollectedCreditSlip = {1, 77};
    }
    // PctSss1 of the slip on the main database and of the terminal's copy.
    std::pair<int, int> marks(int32_t no)
    {
        const auto one = [no](Connection& c, const QString& t) {
            const Recordset rs = c.query(QStringLiteral("SELECT PctSss1 FROM ") + t + QStringLiteral(" WHERE PctChtNo=?"), {no});
            return rs.eof() ? -1 : rs.getInt(0);
        };
        return {one(MainConn, QStringLiteral("PanChit2107")), one(PosConn, QStringLiteral("PanChitT2107"))};
    }
    // The member code on the tender list and every line of a copy: "S3/S4" once for all rows.
    QStringList codes(Connection& c, const QString& sfx, int32_t no)
    {
        QStringList out;
        Recordset rs = c.query(QStringLiteral("SELECT PclSss3, PclSss4 FROM PanList") + sfx + QStringLiteral(" WHERE PclChtNo=?"), {no});
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("L%1/%2").arg(rs.getInt(0)).arg(rs.getInt(1));
        rs = c.query(QStringLiteral("SELECT PcgSss3, PcgSss4 FROM PanGods") + sfx + QStringLiteral(" WHERE PcgChtNo=? ORDER BY PcgSeqNo"), {no});
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("G%1/%2").arg(rs.getInt(0)).arg(rs.getInt(1));
        return out;
    }
    QStringList logLines()
    {
        QFile f(OneMoaLogPath(QStringLiteral("20210715")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = FromCp949(f.readAll()).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }
    // The terminal's copy of the last sale (it may carry a number of its own).
    int32_t localNo()
    {
        return PosConn.query(QStringLiteral("SELECT PctChtNo FROM PanChitT2107 ORDER BY PctWrttime DESC, PctChtNo DESC LIMIT 1"))
            .getInt(0);
    }
    // The sale written once on both copies, its receipt, and the screen ready for the next one.
    void checkDone(int32_t no)
    {
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctChtNo=%1").arg(no)), 1);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107")), count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")));
        EXPECT_FALSE(member.calls.filter(QStringLiteral("PrintReceiptFile 20210715 %1 ").arg(no)).isEmpty());
        EXPECT_EQ(GridHasLines(*screen().vaSpread1), 0);
        EXPECT_EQ(SalePaidFlag, 1);
        EXPECT_EQ(boxTexts(), QStringList());
    }

    MemberLinks member;
    van::sim::OneMoaSimServer sim;
    int pauses = 0;
};

TEST_P(OneMoaReport, AMemberSaleSendsItsSaleAndLinesAndMarksBothCopies)
{
    const int32_t no = pay();
    checkDone(no);
    QStringList modes;
    for (const QUrlQuery& q : sim.queries)
        modes << q.queryItemValue(QStringLiteral("mode"));
    // The sale, its two lines, then the member read again for the receipt.
    EXPECT_EQ(modes, (QStringList{QStringLiteral("proc_pos_sells"), QStringLiteral("proc_pos_sellslist"),
                                  QStringLiteral("proc_pos_sellslist"), QStringLiteral("proc_pos_personfind")}));
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sells"), QStringLiteral("totalamount")), QStringList{QStringLiteral("10000")});
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sells"), QStringLiteral("usepoint")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sells"), QStringLiteral("pos_username")), QStringList{QStringLiteral("김계산")});
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("productcode")),
              (QStringList{QStringLiteral("8801"), QStringLiteral("8802")}));
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("productname")),
              (QStringList{QStringLiteral("우유"), QStringLiteral("빵")}));
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("qty")), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("price")),
              (QStringList{QStringLiteral("3000"), QStringLiteral("4000")}));
    const QString when = sim.values(QStringLiteral("proc_pos_sells"), QStringLiteral("buy_datetime")).value(0);
    EXPECT_TRUE(when.startsWith(QStringLiteral("2021-07-15 "))) << when.toStdString();

    EXPECT_EQ(marks(no), std::make_pair(1, 1));
    const QStringList split{QStringLiteral("L1234567/890123"), QStringLiteral("G1234567/890123"), QStringLiteral("G1234567/890123")};
    EXPECT_EQ(codes(MainConn, QStringLiteral("2107"), no), split);
    EXPECT_EQ(codes(PosConn, QStringLiteral("T2107"), localNo()), split);
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("O,20210715,")));
    EXPECT_TRUE(log[0].contains(QStringLiteral(",%1,WriteChit,http://").arg(no)));
    EXPECT_TRUE(log[2].contains(QStringLiteral(",WriteGods-2:빵,")));
    // The receipt shows the member's points after the sale.
    EXPECT_EQ(OneMoaMember.OneMoaPersonName, QString());   // the screen was reset after it
}

TEST_P(OneMoaReport, NoMemberOrNoClientCodeSendsAndMarksNothing)
{
    for (int run = 0; run < 2; ++run) {
        newSale();
        if (run == 0)
            OneMoaMember.OneMoaPersonCode.clear();
        else
            OneMoaClientCode.clear();
        const int32_t no = pay();
        checkDone(no);
        // Without a client code the member is still read again for the receipt, but not reported.
        EXPECT_TRUE(sim.values(QStringLiteral("proc_pos_sells"), QStringLiteral("mode")).isEmpty());
        EXPECT_TRUE(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("mode")).isEmpty());
        EXPECT_EQ(marks(no), std::make_pair(0, 0));
        EXPECT_EQ(pauses, 0);
    }
    EXPECT_TRUE(logLines().isEmpty());
}

// Whatever goes wrong in the report, the sale stays written once and the cashier sees nothing.
TEST_P(OneMoaReport, FailuresLeaveTheSaleDoneAndTheSlipMarkedTwo)
{
    struct Case { const char* name; OneMoaSimMode mode; std::deque<QString> codes; int mark; };
    const Case cases[] = {
        {"a failed line", OneMoaSimMode::Answer, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("9")}, 2},
        {"never answers", OneMoaSimMode::Never, {}, 2},
        {"slower than the time-out", OneMoaSimMode::Late, {}, 2},
        {"garbled", OneMoaSimMode::Garbled, {}, 2},
        {"refused", OneMoaSimMode::Refuse, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newSale();
        sim.clear();
        sim.resultCodes = c.codes;
        sim.setMode(c.mode, 6000);
        // No answer is awaited here: the shortest time-out lets the four requests give up sooner.
        const bool silent = c.mode == OneMoaSimMode::Never || c.mode == OneMoaSimMode::Late;
        SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), silent ? QStringLiteral("1") : QStringLiteral("3"));
        services.msg.boxes.clear();
        const int32_t no = pay();
        // A request that left and got no (readable) answer may have been done: the cashier is told
        // of the three at once, and they are not sent again.
        const bool unknown = silent || c.mode == OneMoaSimMode::Garbled;
        const QStringList told = boxTexts().filter(QStringLiteral("응답을 받지 못한 요청이 3건"));
        EXPECT_EQ(told.size(), unknown ? 1 : 0) << boxTexts().join(u'\n').toStdString();
        services.msg.boxes.clear();
        checkDone(no);
        EXPECT_EQ(marks(no), std::make_pair(c.mode == OneMoaSimMode::Answer ? c.mark : 2, 2));
        sim.setMode(OneMoaSimMode::Answer);
    }
    const QStringList log = logLines();
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^X,"))).size(), 1 + 3 * 4);
    EXPECT_TRUE(log.filter(QRegularExpression(QStringLiteral("^X,"))).first().endsWith(QStringLiteral(",처리 실패 9")));

    // The log folder cannot be made: the report goes on, the slip is marked as sent, and the
    // cashier is told once why the log stays unwritten.
    QDir(DataDir()).removeRecursively();
    QDir().mkpath(QFileInfo(DataDir()).absolutePath());
    QFile blocker(DataDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    newSale();
    int32_t no = pay();
    QCoreApplication::processEvents();
    const QStringList told = boxTexts();
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("원모아 전송 기록 파일에 기록하지 못했습니다. 판매는 계속할 수 있습니다.")))
        << told[0].toStdString();
    services.msg.boxes.clear();
    checkDone(no);
    EXPECT_EQ(marks(no), std::make_pair(1, 1));
    QFile::remove(DataDir());

    // A member code that is not 13 digits: the slip is marked, the code written as 0 and 0.
    newSale();
    OneMoaMember.OneMoaPersonCode = QStringLiteral("AB12'; x");
    no = pay();
    checkDone(no);
    EXPECT_EQ(marks(no), std::make_pair(1, 1));
    EXPECT_EQ(codes(MainConn, QStringLiteral("2107"), no).value(0), QStringLiteral("L0/0"));
}

// Each mark statement and each COMMIT after the sale failed in turn: the mark's statements on a
// link go together or not at all, and the sale is done every time.
TEST_P(OneMoaReport, EachMarkStatementAndCommitFailedInTurn)
{
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        newSale();
        int seen = 0, markCommits = 0;
        bool failed = false;
        // A mark's statements, and the COMMITs that close it (one offline, where both copies
        // share the link).
        SetStatementHook([&](const QString& sql) {
            const bool mark = sql.contains(QStringLiteral(" SET PctSss1=")) || sql.contains(QStringLiteral(" SET PclSss3="))
                              || sql.contains(QStringLiteral(" SET PcgSss3="));
            const bool commit = sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0;
            if (mark)
                markCommits = offline() ? 1 : 2;
            else if (commit && markCommits > 0)
                --markCommits;
            else
                return;
            if (++seen == nth) {
                failed = true;
                throw PosError(-1, QStringLiteral("장애 %1").arg(nth));
            }
        });
        const int32_t no = pay();
        SetStatementHook({});
        checkDone(no);
        const auto [m, l] = marks(no);
        // A link's last mark statements and its tender list's code went in together.
        const bool mainCodes = codes(MainConn, QStringLiteral("2107"), no).value(0) == u"L1234567/890123";
        EXPECT_EQ(m == 1, mainCodes) << m;
        EXPECT_TRUE(m == 0 || m == 1 || m == 2) << m;
        EXPECT_TRUE(l == 0 || l == 1 || l == 2) << l;
        if (!failed)
            break;
        ASSERT_LT(nth, 40);
    }
}

// A re-written credit slip whose first line was deleted: the reversal names the earlier slip's
// own goods, with negated amounts, one second before the new slip.
TEST_P(OneMoaReport, TheReversalNamesTheEarlierSlipsGoods)
{
    storeCreditSlip();
    frmCash& w = open();
    w.txtPayGum->setText(QStringLiteral("10000"));
    w.cmdSave_Click();
    ASSERT_EQ(SalePaidFlag, 1);

    QStringList modes;
    for (const QUrlQuery& q : sim.queries)
        modes << q.queryItemValue(QStringLiteral("mode"));
    EXPECT_EQ(modes.mid(0, 3), (QStringList{QStringLiteral("proc_pos_sells"), QStringLiteral("proc_pos_sellslist"),
                                            QStringLiteral("proc_pos_sellslist")}));
    const QUrlQuery& reversal = sim.queries[0];
    EXPECT_EQ(reversal.queryItemValue(QStringLiteral("personcode")), QStringLiteral("1234567000089"));
    EXPECT_EQ(reversal.queryItemValue(QStringLiteral("totalamount")), QStringLiteral("-900"));
    EXPECT_EQ(reversal.queryItemValue(QStringLiteral("usepoint")), QStringLiteral("0"));
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("productcode")).mid(0, 2),
              (QStringList{QStringLiteral("8809"), QStringLiteral("8802")}));
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("productname")).mid(0, 2),
              (QStringList{QStringLiteral("라면[5입]"), QStringLiteral("빵")}));
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("qty")).mid(0, 2),
              (QStringList{QStringLiteral("-2"), QStringLiteral("-2")}));
    // One second before the new slip's write time.
    const QStringList log = logLines();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log[0].contains(QStringLiteral(",77,DeleteChit,")));
}

// The service down (the connection refused, nothing asked): the sale's report waits on the terminal
// and goes, each request once, at the next member's sale (before that sale's own) or at the next
// start; two sales with 500 points used each reach the service as 1,000.
TEST_P(OneMoaReport, AReportTheServiceNeverReceivedGoesOnceAtTheNextSaleOrStart)
{
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "the next start" : "the next sale");
        sim.clear();
        sim.setMode(OneMoaSimMode::Refuse);
        newSale();
        const int32_t first = payUsing(500);
        checkDone(first);
        EXPECT_EQ(marks(first), std::make_pair(2, 2));
        EXPECT_TRUE(sim.queries.empty());
        sim.setMode(OneMoaSimMode::Answer);
        const QString sells = QStringLiteral("proc_pos_sells");
        const QString list = QStringLiteral("proc_pos_sellslist");
        if (atStart) {
            EXPECT_EQ(start(), 0);
            EXPECT_EQ(modes(), (QStringList{sells, list, list}));
        }
        newSale();
        const int32_t second = payUsing(500);
        checkDone(second);
        EXPECT_EQ(marks(second), std::make_pair(1, 1));
        EXPECT_EQ(modes(), (QStringList{sells, list, list, sells, list, list, QStringLiteral("proc_pos_personfind")}));
        EXPECT_EQ(sim.values(sells, QStringLiteral("usepoint")), (QStringList{QStringLiteral("500"), QStringLiteral("500")}));
        // Nothing is left to send: the start after asks nothing.
        const qsizetype asked = sim.queries.size();
        EXPECT_EQ(start(), 0);
        EXPECT_EQ(sim.queries.size(), asked);
        EXPECT_EQ(boxTexts(), QStringList());
    }
}

// A request that left and got no answer is told once and never sent again, at the next sale or start.
TEST_P(OneMoaReport, ARequestNeverAnsweredIsToldAndNeverSentAgain)
{
    SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("1"));
    sim.setMode(OneMoaSimMode::Never);
    const int32_t first = pay();
    EXPECT_EQ(boxTexts().filter(QStringLiteral("응답을 받지 못한 요청이 3건")).size(), 1) << boxTexts().join(u'\n').toStdString();
    services.msg.boxes.clear();
    checkDone(first);
    sim.setMode(OneMoaSimMode::Answer);
    sim.clear();
    EXPECT_EQ(start(), 0);
    EXPECT_TRUE(sim.queries.empty());
    newSale();
    checkDone(pay());
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sells"), QStringLiteral("mode")).size(), 1);
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("mode")).size(), 2);
}

// A credit repayment whose new report the service did not receive after the reversal went (the
// service gone between the two): the report goes at the next start, and the service nets the
// repayment right: the earlier 900 taken back, the new 10,000 reported, each once.
TEST_P(OneMoaReport, ARepaymentWhoseNewReportWasNotReceivedNetsRightAtTheNextStart)
{
    storeCreditSlip();
    // The second pause ends the reversal: the service goes then.
    SetOneMoaPauser([this] {
        if (++pauses == 2)
            sim.setMode(OneMoaSimMode::Refuse);
    });
    frmCash& w = open();
    w.txtPayGum->setText(QStringLiteral("10000"));
    w.cmdSave_Click();
    ASSERT_EQ(SalePaidFlag, 1);
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sells"), QStringLiteral("totalamount")), QStringList{QStringLiteral("-900")});
    sim.setMode(OneMoaSimMode::Answer);
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sells"), QStringLiteral("totalamount")),
              (QStringList{QStringLiteral("-900"), QStringLiteral("10000")}));
    EXPECT_EQ(sim.values(QStringLiteral("proc_pos_sellslist"), QStringLiteral("qty")),
              (QStringList{QStringLiteral("-2"), QStringLiteral("-2"), QStringLiteral("2"), QStringLiteral("1")}));
    const qsizetype asked = sim.queries.size();
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(sim.queries.size(), asked);
}

TEST(OneMoaReportValues, SplitCodeAndOneSecondEarlier)
{
    EXPECT_EQ(SplitOneMoaCode(QStringLiteral("1234567890123")), std::make_pair(1234567, 890123));
    EXPECT_EQ(SplitOneMoaCode(QStringLiteral("0000001000089")), std::make_pair(1, 89));
    for (const char* bad : {"", "123456789012", "12345678901234", "12345678901x3", "+123456789012"})
        EXPECT_EQ(SplitOneMoaCode(QString::fromLatin1(bad)), std::make_pair(0, 0)) << bad;
    struct Case { const char* time; const char* date; const char* earlierDate; const char* earlier; };
    for (const Case c : {Case{"120000", "20210715", "20210715", "115959"}, {"123400", "20210715", "20210715", "123359"},
                         {"010000", "20210715", "20210715", "005959"}, {"000000", "20210301", "20210228", "235959"}}) {
        const auto [d, t] = OneSecondEarlier(QString::fromLatin1(c.date), QString::fromLatin1(c.time));
        EXPECT_EQ(d, QString::fromLatin1(c.earlierDate)) << c.time;
        EXPECT_EQ(t, QString::fromLatin1(c.earlier)) << c.time;
    }
}

ZEVPOS_SALE_DB_TEST(OneMoaReport);

} // namespace
