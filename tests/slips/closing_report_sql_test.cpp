// The closing report's section statements: the exact text of the worked card example, the month
// slots' assembly, the issuer short names, and every builder and twin run on both engines over
// rows that give the groups the report must show.
#include "support/db_fixture.h"
#include "support/table_rows.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/table_catalogue.h"
#include "slips/closing_report_sql.h"

#include <map>

namespace {

ClosingSectionSql Sql(bool prev, bool cur, bool next, int key = 12)
{
    ClosingSectionSql s;
    s.months = {QStringLiteral("2105"), QStringLiteral("2106"), QStringLiteral("2107"), prev, cur, next};
    s.psnKey = Currency::fromInt(key);
    return s;
}

TEST(ClosingReportSql, CardStatementOfTwoMonthsIsExact)
{
    EXPECT_EQ(Sql(true, true, false).MakeSqlCardCom(),
              QStringLiteral(
                  " Select    A.PctCdComNo, Sum(A.CardSu) As CardSu, Sum(PctCard) As PctCard  From      ( Select    "
                  "PctCdComNo, Count(PctChtNo) As CardSu, Sum(PctCard) As PctCard  From      PanChitT2105 Where     "
                  "PctPsnKey=12 And       PctSss3=0 And       PctCard<>0 Group By  PctCdComNo UNION ALL  Select    "
                  "PctCdComNo, Count(PctChtNo) As CardSu, Sum(PctCard) As PctCard  From      PanChitT2106 Where     "
                  "PctPsnKey=12 And       PctSss3=0 And       PctCard<>0 Group By  PctCdComNo) A  Group by  "
                  "A.PctCdComNo"));
}

TEST(ClosingReportSql, MonthPartsStandInSlotOrderAndNoTableGivesNothing)
{
    const QString onlyCur = Sql(false, true, false).MakeSqlMeipSale();
    EXPECT_FALSE(onlyCur.contains(QStringLiteral("UNION ALL")));
    EXPECT_EQ(onlyCur.count(QStringLiteral("2106")), 2);   // after PanGodsT and after PanChitT
    const QString ends = Sql(true, false, true).MakeTemSqlOiReturn(QStringLiteral("20210615"), 3);
    EXPECT_EQ(ends.count(QStringLiteral(" UNION ALL ")), 1);
    EXPECT_LT(ends.indexOf(QStringLiteral("PanChitT2105")), ends.indexOf(QStringLiteral("PanChitT2107")));
    EXPECT_FALSE(ends.contains(QStringLiteral("PanChitT2106")));
    const ClosingSectionSql none = Sql(false, false, false);
    for (const QString& sql : {none.MakeSqlMeipSale(), none.MakeSqlBumun3Sale(), none.MakeSqlOisang(),
                               none.MakeSqlCardComName(), none.MakeTemSqlCouponGds(QStringLiteral("20210615"), 3),
                               none.MakeTemSqlCardCom(QStringLiteral("20210615"), 3)})
        EXPECT_TRUE(sql.isEmpty()) << sql.toStdString();
    // The twin by code and name joins its tables without a blank after the comma.
    EXPECT_TRUE(Sql(false, true, false).MakeTemSqlCardComName(QStringLiteral("20210615"), 3)
                    .contains(QStringLiteral("PanChitT2106 A,TemDetail B Where     PctPsnKey=12")));
}

TEST(ClosingReportSql, IssuerNamesByNetworkExactMatchOnly)
{
    struct Case {
        int van;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {1, "0026", "비씨카드"}, {0, "0026", ""},           {7, "0001", "비씨"},        {9, "0001", "비씨카드"},
        {0, "0400", "삼성"},     {2, "0400", "삼성카드"},   {5, "0400", "BC카드사"},    {2, "0122", "한빛은행"},
        {2, "0124", "한빛은행"}, {2, "0700", "현대카드"},   {2, "1100", "현대카드"},    {2, "9999", "기타"},
        {0, "3002", "캐쉬백"},   {5, "8003", "금융결재원(직불)"}, {7, "0020", "KT월드패스"}, {9, "0039", "신세계(한미)"},
        {7, "0010", ""},         {9, "0004", ""},           {9, "0009", ""},            {1, "26", ""},
        {1, "026", ""},          {1, "0026 ", ""},          {1, "", ""},                {0, "0000", ""},
        {10, "0001", ""},        {3, "0100", ""},           {4, "0100", ""},            {-1, "0100", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardComName(c.van, QString::fromLatin1(c.code)), QString::fromUtf8(c.name)) << c.van << " " << c.code;
    PosSettings.giSetVan = 5;
    EXPECT_EQ(GetCardComName(QStringLiteral("1300")), QStringLiteral("삼성카드사"));
    ClearPosSettings();
}

// Work month July 2021: slots 2106 (present), 2107 (present), 2108 (missing); cashier 12.
class ClosingSectionDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosConn = conn();
        for (const char* t : {"GdsCode", "TrsCode", "ExtCode", "TemDetail"})
            create(t, QString::fromLatin1(t));
        for (const char* m : {"2106", "2107"}) {
            create("PanChitT", QStringLiteral("PanChitT") + QString::fromLatin1(m));
            create("PanGodsT", QStringLiteral("PanGodsT") + QString::fromLatin1(m));
        }
        sql.months = {QStringLiteral("2106"), QStringLiteral("2107"), QStringLiteral("2108"), true, true, false};
        sql.psnKey = Currency::fromInt(12);
        seed();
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
    void row(const QString& table, const char* base, testrows::Values v)
    {
        testrows::InsertRow(conn(), table, QString::fromLatin1(base), v);
    }
    // A slip with its goods lines (goods key, quantity, amount).
    void slip(const char* m, int chtNo, testrows::Values head, std::initializer_list<std::tuple<int, double, int>> lines = {})
    {
        const QString date = QStringLiteral("20") + QString::fromLatin1(m) + QStringLiteral("15");
        head[QStringLiteral("PctDate")] = date;
        head[QStringLiteral("PctChtNo")] = chtNo;
        for (const char* col : {"PctPsnKey", "PctSss2", "PctSss3"})
            head.try_emplace(QString::fromLatin1(col), col[3] == 'P' ? 12 : 0);
        row(QStringLiteral("PanChitT") + QString::fromLatin1(m), "PanChitT", head);
        int seq = 0;
        for (const auto& [gds, su, gum] : lines)
            row(QStringLiteral("PanGodsT") + QString::fromLatin1(m), "PanGodsT",
                {{QStringLiteral("PcgDate"), date}, {QStringLiteral("PcgChtNo"), chtNo}, {QStringLiteral("PcgSeqNo"), ++seq},
                 {QStringLiteral("PcgGdsKey"), gds}, {QStringLiteral("PcgSu"), su}, {QStringLiteral("PcgGum"), gum}});
    }
    void listed(const char* m, int chtNo, int psnKey = 12)
    {
        static int seq = 0;
        row(QStringLiteral("TemDetail"), "TemDetail",
            {{QStringLiteral("TmdDate"), QStringLiteral("20210716")}, {QStringLiteral("TmdPsnKey"), psnKey},
             {QStringLiteral("TmdChtNo"), 5}, {QStringLiteral("TmdSeq"), ++seq},
             {QStringLiteral("TmdPctDate"), QStringLiteral("20") + QString::fromLatin1(m) + QStringLiteral("15")},
             {QStringLiteral("TmdPctChtNo"), chtNo}});
    }
    void seed()
    {
        using V = testrows::Values;
        auto S = [](const char* s) { return QString::fromUtf8(s); };
        row(S("TrsCode"), "TrsCode", {{S("TcdKey"), 500}, {S("TcdNo"), 50}, {S("TcdName"), S("가나상사 ' 공급")}});
        row(S("TrsCode"), "TrsCode", {{S("TcdKey"), 600}, {S("TcdNo"), 60}, {S("TcdName"), S("외상고객")}});
        row(S("ExtCode"), "ExtCode", {{S("EcdIO"), 101}, {S("EcdKey"), 11}, {S("EcdNo"), 1}, {S("EcdName"), S("식품")}});
        row(S("ExtCode"), "ExtCode", {{S("EcdIO"), 102}, {S("EcdKey"), 11}, {S("EcdNo"), 2}, {S("EcdName"), S("과자")}});
        // 1 ordinary (supplier 500, departments 11), 2 coupon, 3 no GcdSel1; 9 has no GdsCode row.
        row(S("GdsCode"), "GdsCode", {{S("GcdKey"), 1}, {S("GcdNo"), S("1")}, {S("GcdName"), S("새우깡")}, {S("GcdSel1"), 0},
                                      {S("GcdMeipKey"), 500}, {S("GcdBmn1Key"), 11}, {S("GcdBmn2Key"), 11}});
        row(S("GdsCode"), "GdsCode", {{S("GcdKey"), 2}, {S("GcdNo"), S("2")}, {S("GcdName"), S("할인쿠폰")}, {S("GcdSel1"), 9}});
        row(S("GdsCode"), "GdsCode", {{S("GcdKey"), 3}, {S("GcdNo"), S("3")}, {S("GcdName"), S("미분류")}, {S("GcdMeipKey"), 500}});
        // Two months of one supplier; a return line; a coupon line; a null-GcdSel1 negative line.
        slip("2106", 1, V{{S("PctCard"), 3000}, {S("PctCDComNo"), S("0026")}, {S("PctCDComName"), S("비씨카드")}},
             {{1, 2, 3000}});
        slip("2107", 1, V{{S("PctCard"), 5000}, {S("PctCDComNo"), S("0026")}, {S("PctCDComName"), S("비씨카드")}},
             {{1, 1, 1500}, {3, 1, 3500}, {9, 1, 700}});
        slip("2107", 2, V{{S("PctCard"), -1500}, {S("PctCDComNo"), S("0016")}, {S("PctCDComName"), S("국민카드")}},
             {{1, -1, -1500}, {2, 1, -500}, {3, -1, -200}});
        // Credit sales: a known partner, a partner without TrsCode row, a zero credit amount.
        slip("2107", 3, V{{S("PctTrsKey"), 600}, {S("PctOiSang"), 7000}});
        slip("2107", 4, V{{S("PctTrsKey"), 777}, {S("PctOiSang"), 2000}});
        slip("2107", 5, V{{S("PctTrsKey"), 600}, {S("PctOiSang"), 0}});
        // Collections: one of zero amount still counts.
        slip("2106", 6, V{{S("PctTrsKey"), 600}, {S("PctSss2"), 9}, {S("PctRGum"), 0}});
        slip("2107", 7, V{{S("PctTrsKey"), 600}, {S("PctSss2"), 9}, {S("PctRGum"), 4000}});
        // Closed, and another cashier's: never in the current closing.
        slip("2107", 8, V{{S("PctSss3"), 1}, {S("PctCard"), 900}, {S("PctCDComNo"), S("0026")}, {S("PctOiSang"), 900}},
             {{1, 1, 900}});
        slip("2107", 9, V{{S("PctPsnKey"), 13}, {S("PctCard"), 800}, {S("PctCDComNo"), S("0026")}}, {{1, 1, 800}});
        // The saved closing lists the June sale, the closed slip and the other cashier's (under his key).
        listed("2106", 1);
        listed("2107", 8);
        listed("2107", 3);
        listed("2107", 9, 13);
    }
    // Each row as "name|amount" (plus the quantity for goods), sorted.
    QStringList rows(const QString& text, const char* name, const char* amount, const char* qty = nullptr)
    {
        Recordset rs;
        RsOpen(conn(), rs, text);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QString r = StrNz(rs.value(QString::fromLatin1(name))) + u'|';
            if (qty)
                r += CurNz(rs.value(QString::fromLatin1(qty))).toString() + u'|';
            out << r + rs.getMoney(QString::fromLatin1(amount)).toString();
        }
        out.sort();
        return out;
    }
    QStringList cards(const QString& text, bool withName)
    {
        Recordset rs;
        RsOpen(conn(), rs, text);
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << StrNz(rs.value(QStringLiteral("PctCdComNo"))) + u'|'
                       + (withName ? StrNz(rs.value(QStringLiteral("PctCdComName"))) + u'|' : QString())
                       + rs.getMoney(QStringLiteral("CardSu")).toString() + u'|'
                       + rs.getMoney(QStringLiteral("PctCard")).toString();
        out.sort();
        return out;
    }
    ClosingSectionSql sql;
};

TEST_P(ClosingSectionDb, CurrentClosingGroupsOverBothMonths)
{
    auto L = [](std::initializer_list<const char*> l) {
        QStringList out;
        for (const char* s : l)
            out << QString::fromUtf8(s);
        return out;
    };
    EXPECT_EQ(rows(sql.MakeSqlMeipSale(), "TcdName", "PcgGum"), L({"가나상사 ' 공급|6300"}));
    EXPECT_EQ(rows(sql.MakeSqlBumun1Sale(), "EcdName", "PcgGum"), L({"식품|3000"}));
    EXPECT_EQ(rows(sql.MakeSqlBumun2Sale(), "EcdName", "PcgGum"), L({"과자|3000"}));
    EXPECT_TRUE(rows(sql.MakeSqlBumun3Sale(), "EcdName", "PcgGum").isEmpty());
    // The null-GcdSel1 return is in neither section; the coupon only among coupons.
    EXPECT_EQ(rows(sql.MakeSqlBanGds(), "GcdName", "PcgGum", "PcgSu"), L({"새우깡|-1|-1500"}));
    EXPECT_EQ(rows(sql.MakeSqlCouponGds(), "GcdName", "PcgGum", "PcgSu"), L({"할인쿠폰|1|-500"}));
    // A partner without a TrsCode row keeps its slip with a blank name; zero credit is left out.
    EXPECT_EQ(rows(sql.MakeSqlOisang(), "TcdName", "PctOiSang"), L({"|2000", "외상고객|7000"}));
    // A collection of zero counts.
    EXPECT_EQ(rows(sql.MakeSqlOiReturn(), "TcdName", "PctRGum"), L({"외상고객|4000"}));
    // The refund counts as a slip of its own.
    EXPECT_EQ(cards(sql.MakeSqlCardCom(), false), L({"0016|1|-1500", "0026|2|8000"}));
    EXPECT_EQ(cards(sql.MakeSqlCardComName(), true), L({"0016|국민카드|1|-1500", "0026|비씨카드|2|8000"}));
    Recordset rs;
    EXPECT_EQ(RsOpen(conn(), rs, sql.MakeSqlOiReturn()), 1);
    EXPECT_EQ(rs.getMoney(QStringLiteral("PctTrsKey")), Currency::fromInt(600));
}

TEST_P(ClosingSectionDb, SavedClosingTakesItsListedSlipsClosedOrNot)
{
    auto L = [](std::initializer_list<const char*> l) {
        QStringList out;
        for (const char* s : l)
            out << QString::fromUtf8(s);
        return out;
    };
    const QString d = QStringLiteral("20210716");
    EXPECT_EQ(rows(sql.MakeTemSqlMeipSale(d, 5), "TcdName", "PcgGum"), L({"가나상사 ' 공급|3900"}));
    EXPECT_EQ(rows(sql.MakeTemSqlBumun1Sale(d, 5), "EcdName", "PcgGum"), L({"식품|3900"}));
    // The closed slip without a partner still counts, under a blank name.
    EXPECT_EQ(rows(sql.MakeTemSqlOisang(d, 5), "TcdName", "PctOiSang"), L({"|900", "외상고객|7000"}));
    EXPECT_EQ(cards(sql.MakeTemSqlCardCom(d, 5), false), L({"0026|2|3900"}));
    // The closed slip has no issuer name: a group of its own.
    EXPECT_EQ(cards(sql.MakeTemSqlCardComName(d, 5), true), L({"0026||1|900", "0026|비씨카드|1|3000"}));
    EXPECT_TRUE(rows(sql.MakeTemSqlBanGds(d, 5), "GcdName", "PcgGum").isEmpty());
    EXPECT_TRUE(rows(sql.MakeTemSqlCouponGds(d, 5), "GcdName", "PcgGum").isEmpty());
    EXPECT_TRUE(rows(sql.MakeTemSqlOiReturn(d, 5), "TcdName", "PctRGum").isEmpty());
    // Another number, an unknown date, or a date with a quote in it: no rows and no error.
    for (const auto& [date, no] : {std::pair{d, 6}, {QStringLiteral("20210717"), 5}, {QStringLiteral("2021'0716"), 5}})
        EXPECT_TRUE(cards(sql.MakeTemSqlCardCom(date, no), false).isEmpty()) << date.toStdString();
}

ZEVPOS_DB_TEST(ClosingSectionDb);

} // namespace
