/*
 * Composes the SELECT text for the sections of a cashier's closing report; nothing is run against
 * a database here. Each public method pairs the object's month slots and cashier key with fixed
 * SQL fragments and passes them to a builder for goods, partner or card sections. That builder
 * hands Assemble a callback that writes the inner select of one month, and Assemble wraps the
 * parts in an outer select. Inner and outer fragments meet only through column aliases, so a
 * column renamed in one has to be renamed in the other.
 */
#include "slips/closing_report_sql.h"

#include "core/sql_text.h"

#include <functional>

namespace {

// Every blank of a statement sits inside these pieces; nothing is added where they meet.
struct GoodsSection {
    const char16_t* innerSelect;
    // Continues the From list straight after the slip table's name, so it has to open with that
    // table's alias: month text 2405 gives "PanChitT2405 C, TrsCode D".
    const char16_t* tail;       // current closing
    // Names the same tables as tail plus TemDetail under alias E, which the conditions in TemGoods
    // refer to.
    const char16_t* temTail;    // saved closing
    // Where tail brings in a code table D, this piece holds its join condition; without it every
    // goods line would pair with every row of D.
    const char16_t* goodsCond;
    const char16_t* lineCond;
    // Has to list each column that innerSelect takes without Sum, and outerGroup does the same for
    // outerSelect.
    const char16_t* innerGroup;
    // Here A is the joined month parts, not GdsCode as in innerSelect, so it can read only the
    // columns the inner select puts out.
    const char16_t* outerSelect;
    const char16_t* outerGroup;
};

constexpr const char16_t* kMeipSelect = u" Select    D.TcdNo, D.TcdName, Sum(B.PcgGum) As PcgGum ";
constexpr const char16_t* kBumunSelect = u" Select    D.EcdNo, D.EcdName, Sum(B.PcgGum) As PcgGum ";
constexpr const char16_t* kBumunGroup = u" Group By  D.EcdNo, D.EcdName";
constexpr const char16_t* kBumunOuter = u" Select    A.EcdNo, A.EcdName, Sum(A.PcgGum) As PcgGum ";
constexpr const char16_t* kBumunOuterGroup = u" Group by  A.EcdNo, A.EcdName";
constexpr const char16_t* kGdsSelect =
    u" Select    B.PcgGdsKey, A.GcdName, Sum(B.PcgSu) As PcgSu, Sum(B.PcgGum) As PcgGum ";
constexpr const char16_t* kGdsGroup = u" Group By  B.PcgGdsKey, A.GcdName";
constexpr const char16_t* kGdsOuter =
    u" Select    A.PcgGdsKey, A.GcdName, Sum(A.PcgSu) As PcgSu, Sum(A.PcgGum) As PcgGum ";
constexpr const char16_t* kGdsOuterGroup = u" Group by  A.PcgGdsKey, A.GcdName";

// This is an inner join: goods whose GcdMeipKey has no TrsCode row drop out of the section, unlike
// the partner sections, which keep such slips.
constexpr GoodsSection kMeip{kMeipSelect, u" C, TrsCode D", u" C, TrsCode D, TemDetail E",
                             u" And       A.GcdMeipKey=D.TcdKey", u"", u" Group By  D.TcdNo, D.TcdName",
                             u" Select    A.TcdNo, A.TcdName, Sum(A.PcgGum) As PcgGum ", u" Group by  A.TcdNo, A.TcdName"};
// The three department sections differ only in the key column and the EcdIO value, which go in
// pairs: GcdBmn1Key with 101, GcdBmn2Key with 102, GcdBmn3Key with 103.
constexpr GoodsSection kBumun1{kBumunSelect, u" C, ExtCode D", u" C, ExtCode D, TemDetail E",
                               u" And       A.GcdBmn1Key=D.EcdKey And       D.EcdIO=101", u"", kBumunGroup,
                               kBumunOuter, kBumunOuterGroup};
constexpr GoodsSection kBumun2{kBumunSelect, u" C, ExtCode D", u" C, ExtCode D, TemDetail E",
                               u" And       A.GcdBmn2Key=D.EcdKey And       D.EcdIO=102", u"", kBumunGroup,
                               kBumunOuter, kBumunOuterGroup};
constexpr GoodsSection kBumun3{kBumunSelect, u" C, ExtCode D", u" C, ExtCode D, TemDetail E",
                               u" And       A.GcdBmn3Key=D.EcdKey And       D.EcdIO=103", u"", kBumunGroup,
                               kBumunOuter, kBumunOuterGroup};
// Takes goods lines with a negative amount whose item has GcdSel1 other than 9; kCouponGds takes
// the negative lines where it is 9. An item with a NULL GcdSel1 meets neither test and shows in
// neither section.
constexpr GoodsSection kBanGds{kGdsSelect, u" C", u" C, TemDetail E", u" And       A.GcdSel1<>9 ",
                               u" And       B.PcgGum<0", kGdsGroup, kGdsOuter, kGdsOuterGroup};
constexpr GoodsSection kCouponGds{kGdsSelect, u" C", u" C, TemDetail E", u" And       A.GcdSel1=9 ",
                                  u" And       B.PcgGum<0", kGdsGroup, kGdsOuter, kGdsOuterGroup};

// Reads up to the terminating zero, so a u"" piece becomes an empty string and adds nothing to the
// statement.
QString S(const char16_t* piece)
{
    return QString::fromUtf16(piece);
}

// The saved closing the twins read: its date as a literal, its number as plain text.
struct TemKey {
    // Already quoted by TemKeyOf, so the builders insert it as it is; quoting it again would break
    // the comparison.
    QString date;
    QString chtNo;
};

TemKey TemKeyOf(const QString& temDate, int32_t temChtNo)
{
    return {SqlQuote(temDate), QString::number(temChtNo)};
}

// Outer select, " From      (", the month parts joined by " UNION ALL ", ") A ", outer grouping;
// "" when no slot has its table.
QString Assemble(const ClosingMonthsRec& months, const QString& outerSelect, const QString& outerGroup,
                 const std::function<QString(const QString& yymm)>& part)
{
    const QStringList present = months.existing();
    // Without this return the statement would read "From      () A", which is not valid SQL.
    // Callers have to check for the empty text before running it.
    if (present.isEmpty())
        return QString();
    QString inner;
    for (const QString& yymm : present) {
        // The separator depends on text already being there, so part must not return an empty
        // string. UNION ALL matters for the sums: a supplier with 100 in each of two months gives
        // 200, while a plain UNION would merge the two equal rows and give 100.
        if (!inner.isEmpty())
            inner += QStringLiteral(" UNION ALL ");
        inner += part(yymm);
    }
    // The alias A is what the outer fragments refer to. The wrapping stays even for a single
    // month, so the result has the same columns either way. No order is set, so callers can't rely
    // on the order of rows.
    return outerSelect + QStringLiteral(" From      (") + inner + QStringLiteral(") A ") + outerGroup;
}

QString Goods(const ClosingMonthsRec& months, const QString& key, const GoodsSection& s)
{
    // The callback captures by reference, which holds because Assemble calls it before returning
    // and does not keep it.
    return Assemble(months, S(s.outerSelect), S(s.outerGroup), [&](const QString& m) {
        // Lines and slips are matched by date and number within the same month suffix, so a line
        // is found only if its slip is in the table of the same month.
        return S(s.innerSelect) + QStringLiteral(" From      GdsCode A, PanGodsT") + m + QStringLiteral(" B, PanChitT") + m
               + S(s.tail) + QStringLiteral(" Where     B.PcgDate=C.PctDate") + QStringLiteral(" And       B.PcgChtNo=C.PctChtNo")
               + QStringLiteral(" And       B.PcgGdsKey=A.GcdKey") + S(s.goodsCond) + QStringLiteral(" And       C.PctPsnKey=")
               + key + QStringLiteral(" And       C.PctSss3=0") + S(s.lineCond) + S(s.innerGroup);
    });
}

// Picks slips through their TemDetail rows instead of testing PctSss3. The join expects one such
// row per slip in a saved closing: a slip listed twice would have its amounts counted twice. The
// cashier key is tested on both the slip and the TemDetail row.
QString TemGoods(const ClosingMonthsRec& months, const QString& key, const TemKey& tem, const GoodsSection& s)
{
    return Assemble(months, S(s.outerSelect), S(s.outerGroup), [&](const QString& m) {
        return S(s.innerSelect) + QStringLiteral(" From      GdsCode A, PanGodsT") + m + QStringLiteral(" B, PanChitT") + m
               + S(s.temTail) + QStringLiteral(" Where     B.PcgDate=C.PctDate") + QStringLiteral(" And       B.PcgChtNo=C.PctChtNo")
               + QStringLiteral(" And       B.PcgDate=E.TmdPctDate") + QStringLiteral(" And       B.PcgChtNo=E.TmdPctChtNo")
               + QStringLiteral(" And       E.TmdDate=") + tem.date + QStringLiteral(" And       E.TmdChtNo=") + tem.chtNo
               + QStringLiteral(" And       E.TmdPsnKey=") + key + QStringLiteral(" And       B.PcgGdsKey=A.GcdKey")
               + S(s.goodsCond) + QStringLiteral(" And       C.PctPsnKey=") + key + S(s.lineCond) + S(s.innerGroup);
    });
}

// The partner sections keep every slip whether or not its partner has a TrsCode row: a left join
// of the slips to TrsCode (the engines have no "*=").
const QString kPartnerJoin = QStringLiteral(" B Left Join TrsCode A On B.PctTrsKey=A.TcdKey");
// Groups by the slip's own key, not TcdKey: slips without a TrsCode row stay apart by partner,
// with a NULL name, instead of falling into one group.
const QString kPartnerGroup = QStringLiteral(" Group By  B.PctTrsKey, A.TcdName");
const QString kPartnerOuterGroup = QStringLiteral(" Group by  A.PctTrsKey, A.TcdName");
const QString kOisangSelect = QStringLiteral(" Select    B.PctTrsKey, A.TcdName, Sum(B.PctOiSang) As PctOiSang ");
const QString kOisangOuter = QStringLiteral(" Select    A.PctTrsKey, A.TcdName, Sum(A.PctOiSang) As PctOiSang ");
const QString kOiReturnSelect = QStringLiteral(" Select    B.PctTrsKey, A.TcdName, Sum(B.PctRGum) As PctRGum ");
const QString kOiReturnOuter = QStringLiteral(" Select    A.PctTrsKey, A.TcdName, Sum(A.PctRGum) As PctRGum ");

// The extra conditions must start with " And" and test B only. A test on a TrsCode column in the
// Where part would drop the slips the left join keeps.
QString Partner(const ClosingMonthsRec& months, const QString& key, const QString& innerSelect,
                const QString& conditions, const QString& outerSelect)
{
    return Assemble(months, outerSelect, kPartnerOuterGroup, [&](const QString& m) {
        return innerSelect + QStringLiteral(" From      PanChitT") + m + kPartnerJoin + QStringLiteral(" Where     B.PctPsnKey=")
               + key + conditions + kPartnerGroup;
    });
}

// C is TemDetail here, while in the goods sections C is the slip table. It follows the left join
// after a comma, so its match to the slips stands in the Where part; the On clause can't see it.
QString TemPartner(const ClosingMonthsRec& months, const QString& key, const TemKey& tem, const QString& innerSelect,
                   const QString& condition, const QString& outerSelect)
{
    return Assemble(months, outerSelect, kPartnerOuterGroup, [&](const QString& m) {
        return innerSelect + QStringLiteral(" From      PanChitT") + m + kPartnerJoin + QStringLiteral(", TemDetail C")
               + QStringLiteral(" Where     B.PctPsnKey=") + key + QStringLiteral(" And       B.PctDate=C.TmdPctDate")
               + QStringLiteral(" And       B.PctChtNo=C.TmdPctChtNo") + QStringLiteral(" And       C.TmdDate=") + tem.date
               + QStringLiteral(" And       C.TmdChtNo=") + tem.chtNo + QStringLiteral(" And       C.TmdPsnKey=") + key
               + condition + kPartnerGroup;
    });
}

const QString kCardGroup = QStringLiteral(" Group by  A.PctCdComNo");
const QString kCardNameGroup = QStringLiteral(" Group by  A.PctCdComNo, A.PctCdComName");

// The test on PctCard is for nonzero, not positive: a negative card amount lowers the sum but
// still adds one to the count.
QString Card(const ClosingMonthsRec& months, const QString& key, const QString& innerSelect, const QString& innerGroup,
             const QString& outerSelect, const QString& outerGroup)
{
    return Assemble(months, outerSelect, outerGroup, [&](const QString& m) {
        return innerSelect + QStringLiteral(" From      PanChitT") + m + QStringLiteral(" Where     PctPsnKey=") + key
               + QStringLiteral(" And       PctSss3=0") + QStringLiteral(" And       PctCard<>0") + innerGroup;
    });
}

// The tables piece supplies alias A for the slips and adds TemDetail as B. PctPsnKey and PctCard
// are written without an alias, which works only while TemDetail has no columns of those names.
QString TemCard(const ClosingMonthsRec& months, const QString& key, const TemKey& tem, const QString& innerSelect,
                const QString& tables, const QString& innerGroup, const QString& outerSelect, const QString& outerGroup)
{
    return Assemble(months, outerSelect, outerGroup, [&](const QString& m) {
        return innerSelect + QStringLiteral(" From      PanChitT") + m + tables + QStringLiteral(" Where     PctPsnKey=") + key
               + QStringLiteral(" And       A.PctDate=B.TmdPctDate") + QStringLiteral(" And       A.PctChtNo=B.TmdPctChtNo")
               + QStringLiteral(" And       B.TmdDate=") + tem.date + QStringLiteral(" And       B.TmdChtNo=") + tem.chtNo
               + QStringLiteral(" And       B.TmdPsnKey=") + key + QStringLiteral(" And       PctCard<>0") + innerGroup;
    });
}

} // namespace

QString ClosingSectionSql::MakeSqlMeipSale() const { return Goods(months, psnKey.toString(), kMeip); }
QString ClosingSectionSql::MakeSqlBumun1Sale() const { return Goods(months, psnKey.toString(), kBumun1); }
QString ClosingSectionSql::MakeSqlBumun2Sale() const { return Goods(months, psnKey.toString(), kBumun2); }
QString ClosingSectionSql::MakeSqlBumun3Sale() const { return Goods(months, psnKey.toString(), kBumun3); }
QString ClosingSectionSql::MakeSqlBanGds() const { return Goods(months, psnKey.toString(), kBanGds); }
QString ClosingSectionSql::MakeSqlCouponGds() const { return Goods(months, psnKey.toString(), kCouponGds); }

QString ClosingSectionSql::MakeSqlOisang() const
{
    // The nonzero test applies to single slips, not to the partner's total: slips of 500 and -500
    // both pass and give a row with 0.
    return Partner(months, psnKey.toString(), kOisangSelect,
                   QStringLiteral(" And       B.PctSss3=0 And       B.PctOiSang<>0"), kOisangOuter);
}

QString ClosingSectionSql::MakeSqlOiReturn() const
{
    // Chooses slips by PctSss2=9 and sums PctRGum; slips with a zero amount are not filtered out.
    return Partner(months, psnKey.toString(), kOiReturnSelect,
                   QStringLiteral(" And       B.PctSss2=9 And       B.PctSss3=0"), kOiReturnOuter);
}

QString ClosingSectionSql::MakeSqlCardCom() const
{
    // The outer select sums the monthly counts: 3 slips in one month and 2 in the next give 5,
    // where counting again would give 2, the number of parts.
    return Card(months, psnKey.toString(),
                QStringLiteral(" Select    PctCdComNo, Count(PctChtNo) As CardSu, Sum(PctCard) As PctCard "),
                QStringLiteral(" Group By  PctCdComNo"),
                QStringLiteral(" Select    A.PctCdComNo, Sum(A.CardSu) As CardSu, Sum(PctCard) As PctCard "), kCardGroup);
}

QString ClosingSectionSql::MakeSqlCardComName() const
{
    // The name stored on the slip is part of the grouping, so one issuer code stored under two
    // names gives two rows here but one in MakeSqlCardCom.
    return Card(months, psnKey.toString(),
                QStringLiteral(" Select    PctCdComNo, PctCdComName, Count(PctChtNo) As CardSu, Sum(PctCard) As PctCard "),
                QStringLiteral(" Group By  PctCdComNo, PctCdComName"),
                QStringLiteral(" Select    A.PctCdComNo, A.PctCdComName, Sum(A.CardSu) As CardSu, Sum(PctCard) As PctCard "),
                kCardNameGroup);
}

QString ClosingSectionSql::MakeTemSqlMeipSale(const QString& d, int32_t n) const
{
    return TemGoods(months, psnKey.toString(), TemKeyOf(d, n), kMeip);
}
QString ClosingSectionSql::MakeTemSqlBumun1Sale(const QString& d, int32_t n) const
{
    return TemGoods(months, psnKey.toString(), TemKeyOf(d, n), kBumun1);
}
QString ClosingSectionSql::MakeTemSqlBumun2Sale(const QString& d, int32_t n) const
{
    return TemGoods(months, psnKey.toString(), TemKeyOf(d, n), kBumun2);
}
QString ClosingSectionSql::MakeTemSqlBumun3Sale(const QString& d, int32_t n) const
{
    return TemGoods(months, psnKey.toString(), TemKeyOf(d, n), kBumun3);
}
QString ClosingSectionSql::MakeTemSqlBanGds(const QString& d, int32_t n) const
{
    return TemGoods(months, psnKey.toString(), TemKeyOf(d, n), kBanGds);
}
QString ClosingSectionSql::MakeTemSqlCouponGds(const QString& d, int32_t n) const
{
    return TemGoods(months, psnKey.toString(), TemKeyOf(d, n), kCouponGds);
}

QString ClosingSectionSql::MakeTemSqlOisang(const QString& d, int32_t n) const
{
    // Unlike MakeSqlOisang, passes no PctSss3 condition, as the slips of a saved closing may have
    // been closed since.
    return TemPartner(months, psnKey.toString(), TemKeyOf(d, n), kOisangSelect,
                      QStringLiteral(" And       B.PctOiSang<>0"), kOisangOuter);
}

QString ClosingSectionSql::MakeTemSqlOiReturn(const QString& d, int32_t n) const
{
    return TemPartner(months, psnKey.toString(), TemKeyOf(d, n), kOiReturnSelect, QStringLiteral(" And       B.PctSss2=9"),
                      kOiReturnOuter);
}

QString ClosingSectionSql::MakeTemSqlCardCom(const QString& d, int32_t n) const
{
    return TemCard(months, psnKey.toString(), TemKeyOf(d, n),
                   QStringLiteral(" Select    A.PctCdComNo, Count(A.PctChtNo) As CardSu, Sum(A.PctCard) As PctCard "),
                   QStringLiteral(" A, TemDetail B"), QStringLiteral(" Group By  PctCdComNo"),
                   QStringLiteral(" Select    A.PctCdComNo, Sum(A.CardSu) As CardSu, Sum(A.PctCard) As PctCard "), kCardGroup);
}

QString ClosingSectionSql::MakeTemSqlCardComName(const QString& d, int32_t n) const
{
    return TemCard(
        months, psnKey.toString(), TemKeyOf(d, n),
        QStringLiteral(" Select    A.PctCdComNo, A.PctCdComName, Count(A.PctChtNo) As CardSu, Sum(A.PctCard) As PctCard "),
        QStringLiteral(" A,TemDetail B"), QStringLiteral(" Group By  A.PctCdComNo, A.PctCdComName"),
        QStringLiteral(" Select    A.PctCdComNo, A.PctCdComName, Sum(A.CardSu) As CardSu, Sum(A.PctCard) As PctCard "),
        kCardNameGroup);
}
