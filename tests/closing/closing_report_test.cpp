// The closing report's bytes in code page 949 for the four layouts, with the printer commands as
// marks ({W} double width, {N} normal, {C} cut): a current closing with drops and without, the
// cash-count table on and off, both reprints of a saved interim closing and their guard, values
// longer than their fields, and failures of a query and of the port.
#include "support/db_fixture.h"
#include "support/isolated_dirs.h"
#include "support/printer_marks.h"
#include "support/table_rows.h"

#include "closing/closing_report.h"
#include "core/pos_error.h"
#include "core/settings_store.h"
#include "db/table_catalogue.h"
#include "devices/printer_port.h"
#include "kicc_sim_server.h"
#include "support/wait_for.h"
#include "van/card_components.h"
#include "van/card_requests.h"
#include "van/van_reply.h"
#include "van/vcat_reply.h"
#include "van_sim.h"

#include <functional>

using printmarks::P;
using printmarks::R;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Right-aligned by characters (a count with "건" takes one column more than its width).
QString Rc(int n, const char* t)
{
    const QString s = QString::fromUtf8(t);
    return QString(n - s.size(), u' ') + s;
}

const QString kEq(42, u'=');
const QString kDash(42, u'-');

class ClosingReport : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosConn = conn();
        for (const char* t : {"GdsCode", "TrsCode", "ExtCode", "TemDetail"})
            create(t, QString::fromLatin1(t));
        create("PanChitT", QStringLiteral("PanChitT2107"));
        create("PanGodsT", QStringLiteral("PanGodsT2107"));
        using V = testrows::Values;
        auto row = [&](const char* table, V v) { testrows::InsertRow(conn(), QString::fromLatin1(table), v); };
        row("TrsCode", {{U("TcdKey"), 500}, {U("TcdNo"), 50}, {U("TcdName"), U("가나상사")}});
        row("TrsCode", {{U("TcdKey"), 600}, {U("TcdNo"), 60}, {U("TcdName"), U("외상고객")}});
        row("GdsCode", {{U("GcdKey"), 1}, {U("GcdName"), U("새우깡")}, {U("GcdSel1"), 0}, {U("GcdMeipKey"), 500}});
        auto slip = [&](int no, V v) {
            v[U("PctDate")] = U("20210715");
            v[U("PctChtNo")] = no;
            v[U("PctPsnKey")] = 7;
            v[U("PctSss2")] = 0;
            v[U("PctSss3")] = 0;
            testrows::InsertRow(conn(), U("PanChitT2107"), U("PanChitT"), v);
        };
        slip(1, {{U("PctCard"), 5000}, {U("PctCDComNo"), U("0026")}, {U("PctCDComName"), U("비씨카드")}});
        testrows::InsertRow(conn(), U("PanGodsT2107"), U("PanGodsT"),
                            {{U("PcgDate"), U("20210715")}, {U("PcgChtNo"), 1}, {U("PcgSeqNo"), 1}, {U("PcgGdsKey"), 1},
                             {U("PcgSu"), 2}, {U("PcgGum"), 5000}});
        slip(2, {{U("PctTrsKey"), 600}, {U("PctOiSang"), 7000}});
        row("TemDetail", {{U("TmdDate"), U("20210715")}, {U("TmdPsnKey"), 7}, {U("TmdChtNo"), 2}, {U("TmdSeq"), 1},
                          {U("TmdPctDate"), U("20210715")}, {U("TmdPctChtNo"), 1}});
        SaveSetting(U("PosSalePrn1"), U("1"));
        SaveSetting(U("PosSalePrn6"), U("1"));
        SaveSetting(U("PosSalePrn2"), U("2"));   // only 1 switches a section on

        in.boxes = {{U("txtInitGum"), U("100,000")}, {U("txtMidGum"), U("30,000")}, {U("txtPctHab"), U("1,234,000")},
                    {U("txtDcGum"), U("0")},          {U("txtBanSu"), U("1")},        {U("txtBanGum"), U("-1,500")},
                    {U("txtCmsSu"), U("1")},          {U("txtCmsGum"), U("-500")},    {U("txtPctMoney"), U("500,000")},
                    {U("txtPclJa"), U("10,000")},     {U("txtPclTa"), U("0")},        {U("txtPctCard"), U("700,000")},
                    {U("txtPctCSobi"), U("4,000")},   {U("txtPclGum05"), U("1,000")}, {U("txtPctOiSang"), U("29,000")},
                    {U("txtOiReturn"), U("4,000")},   {U("txtOiMoney"), U("4,000")},  {U("txtOiCard"), U("0")},
                    {U("txtNowMoney"), U("1,275,000")}, {U("txtRealMoney"), U("564,000")},
                    {U("txtRealCard"), U("700,000")}, {U("txtRealSang"), U("10,000")}, {U("txtPclGum06"), U("0")},
                    {U("txtPctGum"), U("1,121,818")}, {U("txtPctBuga"), U("112,182")}, {U("txtPctNtx"), U("0")}};
        in.WorkDateText = U("20210715");
        in.InitGumDate = U("20210715");
        in.InitGumTime = U("90000");
        in.drops = {{U("20210715"), U("113000"), Currency::fromInt(20000)},
                    {U("20210715"), U("120000"), Currency()},
                    {U("20210715"), U("150000"), Currency::fromInt(10000)}};
        in.sql.months = {U("2106"), U("2107"), U("2108"), false, true, false};
        in.sql.psnKey = Currency::fromInt(7);
        in.posNo = 3;
        in.cashierNo = U("7");
        in.cashierName = U("김계산");
        in.van = 1;
        in.now = QDateTime(QDate(2021, 7, 15), QTime(18, 30, 0));
    }
    void TearDown() override
    {
        PosConn = Connection();
        DbTest::TearDown();
    }
    void create(const char* base, const QString& name)
    {
        for (const QString& s : db::CreateTableStatements(*db::FindTableDef(QString::fromLatin1(base)), name, engine()))
            conn().execute(s);
    }
    QByteArray print(ClosingReportKind kind)
    {
        CapturePrinterSink sink;
        EXPECT_TRUE(PrintClosingReport(sink, in, kind));
        EXPECT_EQ(sink.opens, 1);
        EXPECT_FALSE(sink.isOpen());
        return sink.bytes;
    }
    static void Same(const QByteArray& bytes, const QStringList& lines)
    {
        const QString marked = printmarks::Text(lines) + U("{C}");
        const std::vector<std::string> got = printmarks::Readable(bytes), want = printmarks::Lines(marked);
        for (size_t i = 0; i < std::max(got.size(), want.size()); ++i)
            if (i >= got.size() || i >= want.size() || got[i] != want[i]) {
                ADD_FAILURE() << "line " << i + 1 << "\n got: " << (i < got.size() ? got[i] : "(none)")
                              << "\nwant: " << (i < want.size() ? want[i] : "(none)");
                break;
            }
        EXPECT_EQ(bytes, printmarks::Encode(marked));
    }

    // The lines every layout shares.
    static QStringList Header(const char* title, bool drops)
    {
        QStringList l{U("{W}") + U(title), U("{N}계산대번호:  3  판매사원 :     7( 김계산 )"), kEq,
                      U("날    짜 : 2021.07.15 시    간 : 09:00:00"), U("기초잔액 :      100,000"),
                      U("중간출금 :       30,000")};
        if (drops)
            l << kDash << U("출금01 - 2021-07-15 11:30:00        20,000") << U("출금03 - 2021-07-15 15:00:00        10,000");
        return l << kEq;
    }
    static QStringList Sections(bool saved)
    {
        QStringList l{U("[ 매입처 매출현황 ] "), P("가나상사", 26) + R("5,000", 14), kDash,
                      U("[ 카드판매내역 ] "),    P("비씨카드", 16) + Rc(10, "1건") + R("5,000", 14),
                      kDash,                      U("총누계: ") + Rc(10, "1건") + R("5,000", 16),
                      U("비씨계: ") + Rc(10, "1건") + R("5,000", 16), U("국민외: ") + Rc(10, "0건") + R("0", 16), kDash};
        if (!saved)
            l << U("[ 외상매출내역 ] ") << P("외상고객", 26) + R("7,000", 14) << kDash;
        return l;
    }
    static QStringList Balances(const char* points)
    {
        return {U("{W}현재잔액 :  1,275,000"), U("실 현 금 :    564,000"), U("카 드 계 :    700,000"),
                U("상 품 계 :     10,000"),    U(points) + R("1,000", 10), U("잔돈적립 :          0")};
    }
    static QStringList Taxes()
    {
        return {U("{N}") + kEq, U("공 급 가 :  1,121,818"), U("세    액 :    112,182"), U("면    세 :          0"),
                kDash, U("날    짜 : 2021.07.15  시    간 : 18:30:00")};
    }
    static QStringList Returns(const char* pre)
    {
        return {U(pre) + U("(반품 ~) : ") + R("1", 5) + R("-1,500", 12), U("(쿠폰 ~) : ") + R("1", 5) + R("-500", 12), kDash,
                U("(현금 +) : ") + R("500,000", 12), U("           > 자사 - : ") + R("10,000", 12),
                U("           > 타사 - : ") + R("0", 12)};
    }
    static QStringList Collections()
    {
        return {U("(외회 ?) : ") + R("4,000", 12), U("           > 현금 + : ") + R("4,000", 12),
                U("           > 카드 - : ") + R("0", 12), kDash};
    }
    static QStringList ByTender()
    {
        return {U("{W}현금매출 :    500,000"), U("신용매출 :    700,000"), U("사내매출 :      4,000"),
                U("외상매출 :     29,000"),    U("외매회수 :      4,000"), U("{N}") + kDash};
    }
    static QStringList Empty(int n)
    {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << QString();
        return l;
    }

    IsolatedDirs dirs;
    ClosingReportInput in;
};

TEST_P(ClosingReport, StandardLayoutOfTheCurrentClosing)
{
    Same(print(ClosingReportKind::PrintTerminate),
         Header("[영업 마감 내역]", true) + Sections(false)
             + QStringList{U("{W}판매합계 :  1,234,000"), U("할인합계 :          0")} + Returns("{N}")
             + QStringList{U("(신용 -) : ") + R("700,000", 12), U("(사내 -) : ") + R("4,000", 12),
                           U("(점수 -) : ") + R("1,000", 12), U("(외상 -) : ") + R("29,000", 12)}
             + Collections() + Balances("점 수 계-: ") + Taxes() + Empty(5));
}

TEST_P(ClosingReport, SummaryLayoutWithTheCashCountAndNoDrops)
{
    in.drops = {{U("20210715"), U("120000"), Currency()}, {U("20210715"), U("130000"), Currency::fromInt(5000)}};
    SaveSetting(U("PosSalePrn9"), U("1"));
    SaveSetting(U("giSetCoin10000"), U("3"));
    SaveSetting(U("giSetCoin100"), U("5"));
    QStringList coins{kEq, U("권     종        수  량         합    계 "), kEq};
    const char* labels[] = {"100,000원 ", " 50,000원 ", " 10,000원 ", "  5,000원 ", "  1,000원 ",
                            "    500원 ", "    100원 ", "     50원 ", "     10원 "};
    for (const char* label : labels) {
        const QString l = U(label);
        coins << l + (l == U(" 10,000원 ") ? R("3", 13) + R("30,000", 19)
                      : l == U("    100원 ") ? R("5", 13) + R("500", 19)
                                             : QString(32, u' '))
              << kDash;
    }
    coins << U("{W}소  계:") + R("30,500", 14) << U("{N}") + kDash << U("1만원권이상            ") + R("30,000", 19)
          << kDash << U("5천원권이하            ") + R("500", 19) << kDash << QString() << QString()
          << U("{W}익일시제:") << U("{N}") + kDash << Empty(6) << U("날    짜 : 2021.07.15  시    간 : 18:30:00");
    // Drop 1 is 0: no rule above the drop lines, drop 2 alone.
    QStringList header = Header("[영업 마감 내역]#", false);
    header.insert(header.size() - 1, U("출금02 - 2021-07-15 13:00:00         5,000"));
    Same(print(ClosingReportKind::PrintTerminateSum),
         header + Sections(false) + QStringList{U("{W}총 매 출 :  1,234,000"), U("할인합계 :          0")}
             + Returns("{N}").mid(0, 3) + ByTender() + Returns("").mid(3) + Collections()
             + QStringList{U("{W}총시제액 :  1,337,000"), U("현금입금 :    604,000"), U("{N}") + kDash}
             + Balances("점 수 계-: ") + Taxes() + coins + Empty(5));
}

TEST_P(ClosingReport, ReprintsOfASavedClosing)
{
    SaveSetting(U("TemDate"), U("20210715"));
    SaveSetting(U("TemChtNo"), U("2"));
    // No drop lines even with the window's drops filled; the twins list slip 1 alone.
    Same(print(ClosingReportKind::PrintTemTerminate),
         Header("[영업마감-재발행]", false) + Sections(true)
             + QStringList{U("{W}판매합계 :  1,234,000"), U("할인합계 :          0")} + Returns("{N}")
             + QStringList{U("(신용 -) : ") + R("700,000", 12), U("(사내 -) : ") + R("4,000", 12),
                           U("(점수 -) : ") + R("1,000", 12), U("(외상 -) : ") + R("29,000", 12)}
             + Collections() + Balances("점 수 계 : ") + Taxes() + Empty(5));
    Same(print(ClosingReportKind::PrintTemTerminateSum),
         Header("[영업마감-재발행]#", false) + Sections(true)
             + QStringList{U("{W}총 매 출 :  1,234,000"), U("{N}할인합계 :          0")} + Returns("").mid(0, 3)
             + ByTender() + Returns("").mid(3) + Collections()
             + QStringList{U("{W}총시제액 :  1,337,000"), U("현금입금 :    604,000"), U("카드입금 :    700,000"),
                           U("상품입금 :     10,000")}
             + Taxes() + Empty(5));
}

TEST_P(ClosingReport, ReprintWithoutASavedClosingOpensNoPort)
{
    for (const auto& [date, no] : {std::pair{U(""), U("2")}, {U("20210715"), U("0")}, {U("20210715"), U("")}}) {
        SaveSetting(U("TemDate"), date);
        SaveSetting(U("TemChtNo"), no);
        for (ClosingReportKind kind : {ClosingReportKind::PrintTemTerminate, ClosingReportKind::PrintTemTerminateSum}) {
            CapturePrinterSink sink;
            EXPECT_FALSE(PrintClosingReport(sink, in, kind));
            EXPECT_EQ(sink.opens, 0);
            EXPECT_TRUE(sink.bytes.isEmpty());
        }
    }
}

TEST_P(ClosingReport, ValuesLongerThanTheirFieldsPrintWhole)
{
    in.boxes[U("txtPctHab")] = U("123,456,789");
    in.boxes[U("txtInitGum")] = U("-1,234,567,890");
    in.boxes[U("txtPctMoney")] = U("999,999,999");
    in.boxes[U("txtPctCard")] = U("1");
    const std::vector<std::string> lines = printmarks::Readable(print(ClosingReportKind::PrintTerminateSum));
    auto has = [&](const QString& l) { return std::find(lines.begin(), lines.end(), l.toStdString()) != lines.end(); };
    EXPECT_TRUE(has(U("{W}총 매 출 : 123,456,789")));
    EXPECT_TRUE(has(U("기초잔액 : -1,234,567,890")));
    // 999,999,999 + 1 + 29,000 + 4,000 + 4,000 - 1,234,567,890, and 999,999,999 + 4,000 - 1,234,567,890.
    EXPECT_TRUE(has(U("{W}총시제액 : -234,530,890")));
    EXPECT_TRUE(has(U("현금입금 : -234,563,891")));
}

TEST_P(ClosingReport, FieldsCutNamesByBytesAndNeverDropDigits)
{
    struct Case {
        int n;
        const char* in;
        const char* right;
        const char* left;
    };
    const Case cases[] = {
        {5, "1", "    1", "1    "},
        {5, "12345", "12345", "12345"},
        {5, "123456", "123456", "12345"},
        {5, "가나다", "  가나다", "가나 "},   // characters counted right, bytes left (half a 다 is a blank)
        {4, "가나다", " 가나다", "가나"},
        {3, "", "   ", "   "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RightField(c.n, U(c.in)), U(c.right)) << c.in;
        EXPECT_EQ(LeftField(c.n, U(c.in)), U(c.left)) << c.in;
    }
}

TEST_P(ClosingReport, NoMonthTableLeavesTheSectionsOut)
{
    in.sql.months.CurExists = false;
    const std::vector<std::string> lines = printmarks::Readable(print(ClosingReportKind::PrintTerminate));
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("[ "), std::string::npos) << l;
}

TEST_P(ClosingReport, FailingQueryOrPortReachesTheCallerWithThePortReleased)
{
    {
        SetStatementHook([](const QString& sql) {
            if (sql.contains(U("PctOiSang<>0")))
                throw PosError(-1, U("query refused"));
        });
        CapturePrinterSink sink;
        EXPECT_THROW(PrintClosingReport(sink, in, ClosingReportKind::PrintTerminate), PosError);
        SetStatementHook({});
        EXPECT_EQ(sink.opens, 0);   // nothing on paper
    }
    for (int at : {1, 5, 40}) {
        CapturePrinterSink sink;
        sink.failAtWrite = at;
        EXPECT_THROW(PrintClosingReport(sink, in, ClosingReportKind::PrintTerminate), PosError) << at;
        EXPECT_FALSE(sink.isOpen()) << at;
    }
    CapturePrinterSink refused;
    refused.failOpen = true;
    EXPECT_THROW(PrintClosingReport(refused, in, ClosingReportKind::PrintTerminate), PosError);
}

// The demo's card simulators approve a BC card with the BC code of their own network, as the
// card step reads each answer: the closing report counts the sale in its BC total, not among
// the others.
TEST_P(ClosingReport, ASimulatedBcApprovalCountsInTheBcTotal)
{
    const van::ComponentMakers sims = van::sim::Makers();
    van::sim::ResetScript();
    struct Case {
        const char* network;
        int van;
        std::function<CardApprovalResultRec()> approve;
    } cases[] = {
        {"KIS", 10,
         [&] {
             const auto agent = sims.kisAgent();
             van::KisSetApproval(*agent, van::KisApprovalRequest(QStringLiteral("5000"), QStringLiteral("00")));
             EXPECT_TRUE(van::sim::Answer(*agent));
             return van::ReadKisApproval(van::KisAnswerOf(*agent), QStringLiteral("00")).result;
         }},
        {"NICE", 9,
         [&] {
             const auto nice = sims.nice();
             van::NiceVcat::Buffer buffer{};
             EXPECT_EQ(van::sim::Answer(*nice, QByteArray("0200"), buffer), 1);
             int16_t count = NiceReplyFieldsRec::kFieldCount;
             SplitVanFields(FromCp949(QByteArray(buffer.data(), van::NiceVcat::kBufferSize)), kNiceFieldSeparator, count);
             return van::ReadNiceApproval(NiceReplyFields, QString()).result;
         }},
        {"SMARTRO", 5,
         [&] {
             const auto vcat = sims.vcat();
             bool answered = false;
             QObject::connect(vcat.get(), &van::SmtVcat::OnReply, [&answered] { answered = true; });
             van::SetVcatFields(*vcat, van::VcatApprovalFields(QStringLiteral("5000"), QStringLiteral("00")));
             EXPECT_TRUE(van::sim::Answer(*vcat));
             EXPECT_TRUE(WaitFor([&answered] { return answered; }));
             VcatReplyFieldsRec reply;
             van::ReadVcatReply(*vcat, QString::fromUtf16(kVcatApprovalKind), reply);
             return van::ReadVcatApproval(reply, QStringLiteral("00")).result;
         }},
        {"KICC", 1,
         [] {
             ParseVanReply(van::sim::KiccSimServer::JsonpBody(QStringLiteral("cb"), van::sim::KiccSimServer::ApprovalReply()));
             return van::ReadKiccApproval(KiccReply, QString()).result;
         }},
    };
    const QString bcLine = U("비씨계: ") + Rc(10, "1건") + R("5,000", 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        const CardApprovalResultRec approved = c.approve();
        conn().execute(U("UPDATE PanChitT2107 SET PctCDComNo = ?, PctCDComName = ? WHERE PctChtNo = 1"),
                       {approved.AcquirerCode, approved.IssuerName});
        in.van = c.van;
        const std::vector<std::string> lines = printmarks::Readable(print(ClosingReportKind::PrintTerminate));
        const auto bc = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("비씨계", 0) == 0; });
        ASSERT_NE(bc, lines.end());
        EXPECT_EQ(*bc, printmarks::Lines(bcLine).front()) << "code " << approved.AcquirerCode.toStdString();
    }
}

ZEVPOS_DB_TEST(ClosingReport);

} // namespace
