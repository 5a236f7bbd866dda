/*
 * Builds the closing report as a list of printer byte pieces and hands them to the printer as one
 * job. The report kind picks a Layout, and one Composer then collects the header, the database
 * sections, the totals block, the date line, the optional cash count and the cut, in that order.
 * Totals come from the caller's box texts, looked up by name, while sections run their own queries
 * on PosConn. A width command stays in force until a later line changes it, so the order of lines
 * decides how each one prints.
 */
#include "closing/closing_report.h"

#include "core/pos_error.h"
#include "core/settings_store.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "devices/printer_port.h"

#include <span>

namespace {

// The paper is laid out as 42 normal columns, or 21 in double width. A Hangul character takes two
// columns, so a wide total such as a label of 11 columns plus a value of 10 fills the line
// exactly.
const QString kEqRule(42, u'=');
const QString kDashRule(42, u'-');

// None sends no command, so the line prints in whatever width the line before it left behind.
enum class Pre { None, Wide, Normal };

// One line of a totals block: a command before it, then a rule, or a label with one or two box
// values (right-aligned in their widths), or one of the summary layouts' two cash sums.
enum class Kind { Box, DashRule, EqRule, CashTotal, CashIn };
// label, box and box2 point at string literals. box and box2 are keys into
// ClosingReportInput::boxes; a null box2 means the line has one value. The cash sum kinds carry no
// box, since Totals works out their value.
struct TotalLine {
    Pre pre;
    Kind kind;
    const char16_t* label = nullptr;
    const char16_t* box = nullptr;
    int width = 0;
    const char16_t* box2 = nullptr;
    int width2 = 0;
};

constexpr TotalLine Dash(Pre pre = Pre::None) { return {pre, Kind::DashRule}; }
constexpr TotalLine Eq(Pre pre = Pre::None) { return {pre, Kind::EqRule}; }
constexpr TotalLine B(Pre pre, const char16_t* label, const char16_t* box, int width)
{
    return {pre, Kind::Box, label, box, width};
}
constexpr TotalLine B2(Pre pre, const char16_t* label, const char16_t* box, int width, const char16_t* box2, int width2)
{
    return {pre, Kind::Box, label, box, width, box2, width2};
}

constexpr auto W = Pre::Wide;
constexpr auto N = Pre::Normal;
constexpr auto O = Pre::None;

// pre13 is the command for the returns line. Tables whose discount line is still double width pass
// N to end it here; kTemSummaryTotals already returned to normal on the discount line and passes
// O.
#define RETURNS_AND_COUPONS(pre13)                                                                   \
    B2(pre13, u"(반품 ~) : ", u"txtBanSu", 5, u"txtBanGum", 12),                                   \
        B2(O, u"(쿠폰 ~) : ", u"txtCmsSu", 5, u"txtCmsGum", 12), Dash()
#define CASH_AND_GIFT                                                                                \
    B(O, u"(현금 +) : ", u"txtPctMoney", 12), B(O, u"           > 자사 - : ", u"txtPclJa", 12),     \
        B(O, u"           > 타사 - : ", u"txtPclTa", 12)
#define COLLECTIONS                                                                                  \
    B(O, u"(외회 ?) : ", u"txtOiReturn", 12), B(O, u"           > 현금 + : ", u"txtOiMoney", 12),   \
        B(O, u"           > 카드 - : ", u"txtOiCard", 12), Dash()
// Switches to double width and leaves it on. What follows must restore normal width, which TAXES
// does with its opening Eq(N).
#define BALANCES(pointsLabel)                                                                        \
    B(W, u"현재잔액 : ", u"txtNowMoney", 10), B(O, u"실 현 금 : ", u"txtRealMoney", 10),            \
        B(O, u"카 드 계 : ", u"txtRealCard", 10), B(O, u"상 품 계 : ", u"txtRealSang", 10),         \
        B(O, pointsLabel, u"txtPclGum05", 10), B(O, u"잔돈적립 : ", u"txtPclGum06", 10)
#define TAXES                                                                                        \
    Eq(N), B(O, u"공 급 가 : ", u"txtPctGum", 10), B(O, u"세    액 : ", u"txtPctBuga", 10),         \
        B(O, u"면    세 : ", u"txtPctNtx", 10)
// Opens in double width and closes it again with Dash(N), so the 12-wide lines that follow print
// in normal width.
#define BY_TENDER                                                                                    \
    B(W, u"현금매출 : ", u"txtPctMoney", 10), B(O, u"신용매출 : ", u"txtPctCard", 10),              \
        B(O, u"사내매출 : ", u"txtPctCSobi", 10), B(O, u"외상매출 : ", u"txtPctOiSang", 10),        \
        B(O, u"외매회수 : ", u"txtOiReturn", 10), Dash(N)
// Sends no width command of its own, so it has to follow lines that left the printer in normal
// width.
#define TENDER_BREAKDOWN                                                                             \
    B(O, u"(신용 -) : ", u"txtPctCard", 12), B(O, u"(사내 -) : ", u"txtPctCSobi", 12),              \
        B(O, u"(점수 -) : ", u"txtPclGum05", 12), B(O, u"(외상 -) : ", u"txtPctOiSang", 12)

const TotalLine kStandardTotals[] = {
    B(W, u"판매합계 : ", u"txtPctHab", 10), B(O, u"할인합계 : ", u"txtDcGum", 10), RETURNS_AND_COUPONS(N),
    CASH_AND_GIFT, TENDER_BREAKDOWN, COLLECTIONS, BALANCES(u"점 수 계-: "), TAXES,
};
const TotalLine kTemStandardTotals[] = {
    B(W, u"판매합계 : ", u"txtPctHab", 10), B(O, u"할인합계 : ", u"txtDcGum", 10), RETURNS_AND_COUPONS(N),
    CASH_AND_GIFT, TENDER_BREAKDOWN, COLLECTIONS, BALANCES(u"점 수 계 : "), TAXES,
};
const TotalLine kSummaryTotals[] = {
    B(W, u"총 매 출 : ", u"txtPctHab", 10), B(O, u"할인합계 : ", u"txtDcGum", 10), RETURNS_AND_COUPONS(N),
    BY_TENDER, CASH_AND_GIFT, COLLECTIONS,
    {W, Kind::CashTotal, u"총시제액 : "}, {O, Kind::CashIn, u"현금입금 : "}, Dash(N),
    BALANCES(u"점 수 계-: "), TAXES,
};
// Has no BALANCES block: the double width begun at the cash total runs on through the card and
// gift lines until the Eq(N) in TAXES.
const TotalLine kTemSummaryTotals[] = {
    B(W, u"총 매 출 : ", u"txtPctHab", 10), B(N, u"할인합계 : ", u"txtDcGum", 10), RETURNS_AND_COUPONS(O),
    BY_TENDER, CASH_AND_GIFT, COLLECTIONS,
    {W, Kind::CashTotal, u"총시제액 : "}, {O, Kind::CashIn, u"현금입금 : "},
    B(O, u"카드입금 : ", u"txtRealCard", 10), B(O, u"상품입금 : ", u"txtRealSang", 10), TAXES,
};

// drops lists the single withdrawals in the header. saved picks the section builders that take a
// date and number instead of those for the current closing. totals views one of the static tables
// above, so copying a Layout is cheap and the view stays valid.
struct Layout {
    const char16_t* title;
    bool drops;
    bool saved;
    std::span<const TotalLine> totals;
};

Layout LayoutOf(ClosingReportKind kind)
{
    switch (kind) {
    case ClosingReportKind::PrintTerminate: return {u"[영업 마감 내역]", true, false, kStandardTotals};
    case ClosingReportKind::PrintTerminateSum: return {u"[영업 마감 내역]#", true, false, kSummaryTotals};
    case ClosingReportKind::PrintTemTerminate: return {u"[영업마감-재발행]", false, true, kTemStandardTotals};
    case ClosingReportKind::PrintTemTerminateSum: return {u"[영업마감-재발행]#", false, true, kTemSummaryTotals};
    }
    // Reached only for a value outside the enumerators: an empty title and no totals block.
    return {u"", false, false, {}};
}

// The ten sections in printed order: switch (0 for the three always run), title, builders, row kind.
enum class Row { Named26, Goods, CardCode, CardName };
// The two builders are pointers to members of ClosingSectionSql, called on in.sql; a report uses
// either current or saved throughout. nameCol is null for CardCode rows, whose name is looked up
// from the card company code instead.
struct Section {
    int switchNo;
    const char16_t* title;
    QString (ClosingSectionSql::*current)() const;
    QString (ClosingSectionSql::*saved)(const QString&, int32_t) const;
    Row row;
    const char16_t* nameCol;
    const char16_t* amountCol;
};

// The array order is the printing order. A nonzero switchNo is the number at the end of a
// PosSalePrn setting, so renumbering an entry ties it to another setting.
const Section kSections[] = {
    {1, u"[ 매입처 매출현황 ] ", &ClosingSectionSql::MakeSqlMeipSale, &ClosingSectionSql::MakeTemSqlMeipSale,
     Row::Named26, u"TcdName", u"PcgGum"},
    {2, u"[ 부문1 매출현황 ] ", &ClosingSectionSql::MakeSqlBumun1Sale, &ClosingSectionSql::MakeTemSqlBumun1Sale,
     Row::Named26, u"EcdName", u"PcgGum"},
    {3, u"[ 부문2 매출현황 ] ", &ClosingSectionSql::MakeSqlBumun2Sale, &ClosingSectionSql::MakeTemSqlBumun2Sale,
     Row::Named26, u"EcdName", u"PcgGum"},
    {4, u"[ 부문3 매출현황 ] ", &ClosingSectionSql::MakeSqlBumun3Sale, &ClosingSectionSql::MakeTemSqlBumun3Sale,
     Row::Named26, u"EcdName", u"PcgGum"},
    {5, u"[ 반품상품 내역 ] ", &ClosingSectionSql::MakeSqlBanGds, &ClosingSectionSql::MakeTemSqlBanGds, Row::Goods,
     u"GcdName", u"PcgGum"},
    {6, u"[ 카드판매내역 ] ", &ClosingSectionSql::MakeSqlCardCom, &ClosingSectionSql::MakeTemSqlCardCom,
     Row::CardCode, nullptr, u"PctCard"},
    {7, u"[ 카드판매 상세내역 ] ", &ClosingSectionSql::MakeSqlCardComName, &ClosingSectionSql::MakeTemSqlCardComName,
     Row::CardName, u"PctCdComName", u"PctCard"},
    {0, u"[ 외상매출내역 ] ", &ClosingSectionSql::MakeSqlOisang, &ClosingSectionSql::MakeTemSqlOisang, Row::Named26,
     u"TcdName", u"PctOiSang"},
    {0, u"[ 외매회수내역 ] ", &ClosingSectionSql::MakeSqlOiReturn, &ClosingSectionSql::MakeTemSqlOiReturn,
     Row::Named26, u"TcdName", u"PctRGum"},
    {0, u"[ 쿠폰판매 내역 ] ", &ClosingSectionSql::MakeSqlCouponGds, &ClosingSectionSql::MakeTemSqlCouponGds,
     Row::Goods, u"GcdName", u"PcgGum"},
};

QString S(const char16_t* t)
{
    return QString::fromUtf16(t);
}

QString Money(Currency v)
{
    return FmtMoney(v, 0);
}

QString Money0(Currency v)
{
    return FmtMoney(v, 1);
}

// "###,###,###": grouping, nothing for zero.
QString Grouped(Currency v)
{
    // Rounding comes before the zero test, so 0.4 becomes 0 and gives an empty text, while 0.5
    // becomes 1 and is printed.
    const Currency whole = v.roundHalfAway();
    return whole.isZero() ? QString() : FmtMoney(whole, 0);
}

// A character-placeholder format ("@@@@.@@.@@"): the text fills the placeholders from the right,
// blanks where it is short; characters beyond the placeholders stand in front.
QString Placeholders(const QString& text, const QString& mask)
{
    // With "@@@@.@@.@@" there are 8 places: "20240131" gives "2024.01.31" and "131" gives "    .
    // 1.31". With "@@:@@:@@" the 7 digits of "1234567" exceed the 6 places by one, so "1" goes in
    // front and the result is "123:45:67".
    const qsizetype places = mask.count(u'@');
    QString t = text.size() < places ? QString(places - text.size(), u' ') + text : text;
    QString out = t.left(t.size() - places);
    qsizetype at = t.size() - places;
    // t holds at least as many characters as there are placeholders, and at starts that many from
    // its end, so the last placeholder takes the last character and the index stays in range.
    for (QChar c : mask)
        out += c == u'@' ? t.at(at++) : c;
    return out;
}

// Callers put zeros in front and keep the last n characters, which pads and cuts in one step:
// "0000" + "26" with n = 4 gives "0026". A text shorter than n comes back whole.
QString LastChars(const QString& text, int n)
{
    return text.right(n);
}

// Only a value equal to 1 switches a part on; 2 counts as off. Numbers 1 to 7 belong to kSections
// and 9 to the cash count table.
bool SwitchOn(int n)
{
    return CurNz(GetSetting(QStringLiteral("PosSalePrn%1").arg(n))) == Currency::fromInt(1);
}

// The company code that Sections counts as BC for this van number. It has four digits because
// Sections brings the codes from the database to four before comparing.
QString BcCode(int van)
{
    switch (van) {
    case 1: return QStringLiteral("0026");
    case 5: return QStringLiteral("0400");
    case 7:
    case 9:
    case 10: return QStringLiteral("0001");
    default: return QStringLiteral("0100");
    }
}

// Holds a reference to the input, so the input must outlive it. Each call to line or raw adds one
// piece, and nothing reaches the printer from here.
class Composer {
public:
    explicit Composer(const ClosingReportInput& in) : in_(in) {}

    void line(Pre pre, const QString& text)
    {
        // The width command goes ahead of the text as raw bytes; only the text passes through
        // PrinterBytes.
        QByteArray b;
        if (pre == Pre::Wide)
            b += ReceiptPrinterCommands::DoubleWidth;
        else if (pre == Pre::Normal)
            b += ReceiptPrinterCommands::Normal;
        out_.push_back(b + PrinterBytes(text) + kPrinterLineEnd);
    }
    void line(const QString& text) { line(Pre::None, text); }
    void raw(const QByteArray& bytes) { out_.push_back(bytes); }

    // A name absent from the boxes gives an empty text, which RightField then prints as blanks, so
    // a misspelt name shows up only as a missing value.
    QString box(const char16_t* name) const { return in_.boxes.value(S(name)); }
    Currency value(const char16_t* name) const
    {
        // Box texts carry thousands separators: "1,234,000" becomes "1234000" before it is read.
        // box returns a copy, so the stored text keeps its commas.
        return CurNz(box(name).remove(u','));
    }
    QString dateLine() const
    {
        // The time comes from the input, not from the clock, so each date line in one report shows
        // the same moment.
        return QStringLiteral("날    짜 : ") + Placeholders(in_.WorkDateText, QStringLiteral("@@@@.@@.@@"))
               + QStringLiteral("  시    간 : ") + in_.now.toString(QStringLiteral("HH:mm:ss"));
    }

    // Moves the pieces out, so it must be the last call on the composer.
    std::vector<QByteArray> take() { return std::move(out_); }

private:
    const ClosingReportInput& in_;
    std::vector<QByteArray> out_;
};

// Prints the title in double width and returns to normal on the next line; the rest of the header
// relies on that.
void Header(Composer& c, const ClosingReportInput& in, const Layout& layout)
{
    c.line(Pre::Wide, S(layout.title));
    // The 15 leading blanks make sure RightByte has at least 15 characters to take from, however
    // short the cashier's number and name are.
    c.line(Pre::Normal, QStringLiteral("계산대번호:") + RightField(3, QString::number(in.posNo))
                            + QStringLiteral("  판매사원 : ")
                            + RightByte(QString(15, u' ') + in.cashierNo + QStringLiteral("( ") + in.cashierName
                                            + QStringLiteral(" )"),
                                        15));
    c.line(kEqRule);
    // A recorded start date and time are filled with zeros on the left, so a time of "93005"
    // prints as "09:30:05". Without a start date the header shows the work date and the report
    // time.
    if (!in.InitGumDate.isEmpty())
        c.line(QStringLiteral("날    짜 : ")
               + Placeholders(LastChars(QStringLiteral("00000000") + in.InitGumDate, 8), QStringLiteral("@@@@.@@.@@"))
               + QStringLiteral(" 시    간 : ")
               + Placeholders(LastChars(QStringLiteral("000000") + in.InitGumTime, 6), QStringLiteral("@@:@@:@@")));
    else
        c.line(c.dateLine());
    c.line(QStringLiteral("기초잔액 : ") + RightField(12, c.box(u"txtInitGum")));
    c.line(QStringLiteral("중간출금 : ") + RightField(12, c.box(u"txtMidGum")));
    if (layout.drops) {
        if (!in.drops.empty() && !in.drops.front().MidGumAmount.isZero())
            c.line(kDashRule);
        for (size_t i = 0; i < in.drops.size(); ++i) {
            const MidGumEntry& d = in.drops[i];
            if (d.MidGumAmount.isZero())
                continue;
            // The number is the entry's position in drops, not a count of printed lines: if the
            // second of three amounts is zero, the lines read 01 and 03.
            c.line(QStringLiteral("출금") + LastChars(QStringLiteral("00") + QString::number(i + 1), 2)
                   + QStringLiteral(" - ") + Placeholders(d.MidGumDate, QStringLiteral("@@@@-@@-@@")) + QStringLiteral(" ")
                   + Placeholders(d.MidGumTime, QStringLiteral("@@:@@:@@")) + QStringLiteral("  ")
                   + RightField(12, Money(d.MidGumAmount)));
        }
    }
    c.line(kEqRule);
}

QString CardCount(Currency n)
{
    return Money(n) + QStringLiteral("건");
}

// Expects three pairs of count and amount: overall, BC, others. The array reference fixes the size
// at six, so a shorter array does not compile.
void CardTotalLines(Composer& c, const Currency (&t)[6])
{
    c.line(kDashRule);
    c.line(QStringLiteral("총누계: ") + RightField(10, CardCount(t[0])) + RightField(16, Money(t[1])));
    c.line(QStringLiteral("비씨계: ") + RightField(10, CardCount(t[2])) + RightField(16, Money(t[3])));
    c.line(QStringLiteral("국민외: ") + RightField(10, CardCount(t[4])) + RightField(16, Money(t[5])));
}

void Sections(Composer& c, const ClosingReportInput& in, const Layout& layout, const QString& temDate, int32_t temChtNo)
{
    for (const Section& s : kSections) {
        // Switch number 0 skips the setting lookup, so the credit, collection and coupon sections
        // are queried on each report.
        if (s.switchNo != 0 && !SwitchOn(s.switchNo))
            continue;
        const QString sql = layout.saved ? (in.sql.*s.saved)(temDate, temChtNo) : (in.sql.*s.current)();
        if (sql.isEmpty())
            continue;   // no month table: nothing to ask
        Recordset rs;
        const int count = RsOpen(PosConn, rs, sql);
        // Leaves before the title is printed, so a section without rows takes no space on the
        // paper, not even a rule.
        if (count == 0)
            continue;
        c.line(S(s.title));
        // Declared inside the loop so that each section starts from zero; the two card sections
        // would otherwise add up the same sales twice.
        Currency totals[6];   // count, amount; BC count, amount; others' count, amount
        const QString bc = BcCode(in.van);
        for (int i = 0; i < count && !rs.eof(); ++i, rs.moveNext()) {
            const Currency amount = rs.getMoney(S(s.amountCol));
            switch (s.row) {
            case Row::Named26:
                // The field widths of each row kind add up to 40: 26 + 14 here, 20 + 6 + 14 for
                // goods and 16 + 10 + 14 for cards.
                c.line(LeftField(26, StrNz(rs.value(S(s.nameCol)))) + RightField(14, Money(amount)));
                break;
            case Row::Goods:
                c.line(LeftField(20, StrNz(rs.value(S(s.nameCol)))) + RightField(6, CurNz(rs.value(QStringLiteral("PcgSu"))).toString())
                       + RightField(14, Money(amount)));
                break;
            case Row::CardCode:
            case Row::CardName: {
                // Brings the code to four digits so that it can equal BcCode's text: "26" becomes
                // "0026". Unpadded, it would be counted among the others.
                const QString code = LastChars(QStringLiteral("0000") + StrNz(rs.value(QStringLiteral("PctCdComNo"))), 4);
                const Currency n = rs.getMoney(QStringLiteral("CardSu"));
                const QString name = s.row == Row::CardCode ? CardComName(in.van, code).trimmed()
                                                            : StrNz(rs.value(QStringLiteral("PctCdComName")));
                c.line(LeftField(16, name) + RightField(10, CardCount(n)) + RightField(14, Money(amount)));
                totals[0] += n;
                totals[1] += amount;
                // Each row goes into the overall pair and exactly one other, so BC plus others
                // equals the total. With van 1, code "0026", 3 sales and 50,000, slots 0 and 2
                // gain 3 and slots 1 and 3 gain 50,000; code "0100" would use slots 4 and 5.
                const int pair = code == bc ? 2 : 4;
                totals[pair] += n;
                totals[pair + 1] += amount;
                break;
            }
            }
        }
        if (s.row == Row::CardCode || s.row == Row::CardName)
            CardTotalLines(c, totals);
        c.line(kDashRule);
    }
}

// Walks the layout's table and sends each line's width command with it, so moving a table entry
// can change the width of the lines after it.
void Totals(Composer& c, const Layout& layout)
{
    for (const TotalLine& t : layout.totals) {
        switch (t.kind) {
        case Kind::DashRule: c.line(t.pre, kDashRule); break;
        case Kind::EqRule: c.line(t.pre, kEqRule); break;
        case Kind::Box: {
            // The box text is printed as the caller formatted it. A text longer than its width is
            // not cut and pushes the line wider.
            QString text = S(t.label) + RightField(t.width, c.box(t.box));
            if (t.box2)
                text += RightField(t.width2, c.box(t.box2));
            c.line(t.pre, text);
            break;
        }
        // Adds up the box texts. Cash sales 100,000, card 50,000, collections 20,000 and opening
        // balance 30,000, with credit and staff sales zero, print 200,000.
        case Kind::CashTotal:
            c.line(t.pre, S(t.label)
                              + RightField(10, Grouped(c.value(u"txtPctMoney") + c.value(u"txtPctCard")
                                                       + c.value(u"txtPctOiSang") + c.value(u"txtPctCSobi")
                                                       + c.value(u"txtOiReturn") + c.value(u"txtInitGum"))));
            break;
        // Counts only cash sales, credit collected in cash and the opening balance: 100,000 +
        // 15,000 + 30,000 prints 145,000. A sum of zero leaves the field blank.
        case Kind::CashIn:
            c.line(t.pre, S(t.label)
                              + RightField(10, Grouped(c.value(u"txtPctMoney") + c.value(u"txtOiMoney")
                                                       + c.value(u"txtInitGum"))));
            break;
        }
    }
}

void CashCountTable(Composer& c)
{
    // Must stay in the order of CoinCountTable::kFaces, since row i pairs this label with count[i]
    // and amount[i]. Each label fills 10 columns, which with 13 and 19 makes the full 42.
    static const char16_t* const labels[CoinCountTable::kRows] = {
        u"100,000원 ", u" 50,000원 ", u" 10,000원 ", u"  5,000원 ", u"  1,000원 ",
        u"    500원 ", u"    100원 ", u"     50원 ", u"     10원 "};
    const CoinCountTable coins = GetCoinCount();
    c.line(kEqRule);
    c.line(QStringLiteral("권     종        수  량         합    계 "));
    c.line(kEqRule);
    for (int i = 0; i < CoinCountTable::kRows; ++i) {
        c.line(S(labels[i]) + RightField(13, Money0(coins.count[i])) + RightField(19, Money0(coins.amount[i])));
        c.line(kDashRule);
    }
    // Double width halves the line to 21 columns: 7 for the label and 14 for the value. The rule
    // after it must restore normal width or it would run over two lines.
    c.line(Pre::Wide, QStringLiteral("소  계:") + RightField(14, Money0(coins.grandTotal)));
    c.line(Pre::Normal, kDashRule);
    c.line(QStringLiteral("1만원권이상            ") + RightField(19, Money0(coins.notesTotal)));
    c.line(kDashRule);
    c.line(QStringLiteral("5천원권이하            ") + RightField(19, Money0(coins.coinsTotal)));
    c.line(kDashRule);
    c.line(QString());
    c.line(QString());
    c.line(Pre::Wide, QStringLiteral("익일시제:"));
    c.line(Pre::Normal, kDashRule);
    // Blank paper under the heading for the next day's cash, before the closing date line.
    for (int i = 0; i < 6; ++i)
        c.line(QString());
    c.line(c.dateLine());
}

} // namespace

// The order matters beyond printing: GetCoinCount takes the first three faces as the large notes.
// Each value is also part of its setting's name, such as giSetCoin50000, so changing a face
// changes which setting is read.
const int CoinCountTable::kFaces[CoinCountTable::kRows] = {100000, 50000, 10000, 5000, 1000, 500, 100, 50, 10};

CoinCountTable GetCoinCount()
{
    CoinCountTable t;
    for (int i = 0; i < CoinCountTable::kRows; ++i) {
        t.count[i] = CurNz(GetSetting(QStringLiteral("giSetCoin%1").arg(CoinCountTable::kFaces[i])));
        // With 2 notes of 50,000 and 3 of 5,000, the amounts are 100,000 and 15,000. Rows 0 to 2
        // go to notesTotal and the rest to coinsTotal, so the 5,000 and 1,000 notes count with the
        // coins; the grand total is 115,000.
        t.amount[i] = t.count[i] * int64_t(CoinCountTable::kFaces[i]);
        (i < 3 ? t.notesTotal : t.coinsTotal) += t.amount[i];
    }
    t.grandTotal = t.notesTotal + t.coinsTotal;
    return t;
}

// Pads on the left by character count, not printed columns: a Hangul character counts as one
// though it prints two wide. "12" in a field of 5 gets three blanks; a longer text comes back
// uncut.
QString RightField(int n, const QString& x)
{
    return x.size() >= n ? x : QString(n - x.size(), u' ') + x;
}

QString LeftField(int n, const QString& x)
{
    return PadWidth(x, n);
}

// Returns the finished pieces, or an empty list when a saved closing cannot be identified. Reads
// settings and the database but sends nothing to a printer.
std::vector<QByteArray> ComposeClosingReport(const ClosingReportInput& in, ClosingReportKind kind)
{
    const Layout layout = LayoutOf(kind);
    QString temDate;
    int32_t temChtNo = 0;
    if (layout.saved) {
        temDate = StrNz(GetSetting(QStringLiteral("TemDate")));
        temChtNo = ToInt32(CurNz(GetSetting(QStringLiteral("TemChtNo"))));
        // The saved builders need both the date and the number, so a reprint stops before any
        // query if either is missing.
        if (temDate.isEmpty() || temChtNo == 0)
            return {};
    }
    Composer c(in);
    Header(c, in, layout);
    Sections(c, in, layout, temDate, temChtNo);
    Totals(c, layout);
    c.line(kDashRule);
    c.line(c.dateLine());
    if (SwitchOn(9))
        CashCountTable(c);
    // Feeds the paper so that the last printed line is past the cutter before the cut.
    for (int i = 0; i < 5; ++i)
        c.line(QString());
    c.raw(ReceiptPrinterCommands::Cut);
    return c.take();
}

bool PrintClosingReport(PrinterSink& sink, const ClosingReportInput& in, ClosingReportKind kind)
{
    // The whole report is composed before the job starts, so an empty report or an error from a
    // query leaves the printer untouched.
    const std::vector<QByteArray> report = ComposeClosingReport(in, kind);
    if (report.empty())
        return false;
    PrinterJob job(sink);
    // The pieces already hold encoded text, width commands and line ends, so they go out as raw
    // commands in their stored order.
    for (const QByteArray& piece : report)
        job.command(piece);
    job.end();
    return true;
}

// Turns the computed totals into the texts the report looks up. The keys must match the names used
// in the totals tables and Header, because an unknown name prints as blanks without an error.
QHash<QString, QString> ClosingReportBoxes(const TerminateTotals& t)
{
    const std::pair<const char16_t*, Currency> money[] = {
        {u"txtInitGum", t.txtInitGum},   {u"txtMidGum", t.txtMidGum},       {u"txtPctHab", t.txtPctHab},
        {u"txtPctMoney", t.txtPctMoney}, {u"txtPclJa", t.txtPclJa},         {u"txtPclTa", t.txtPclTa},
        {u"txtPctCard", t.txtPctCard},   {u"txtPctOiSang", t.txtPctOiSang}, {u"txtPctCSobi", t.txtPctCSobi},
        {u"txtPclGum05", t.txtPclGum05}, {u"txtPclGum06", t.txtPclGum06},   {u"txtOiReturn", t.txtOiReturn},
        {u"txtOiMoney", t.txtOiMoney},   {u"txtOiCard", t.txtOiCard},       {u"txtNowMoney", t.txtNowMoney},
        {u"txtRealMoney", t.txtRealMoney}, {u"txtRealCard", t.txtRealCard}, {u"txtRealSang", t.txtRealSang},
        {u"txtBanGum", t.txtBanGum},     {u"txtPctGum", t.txtPctGum},       {u"txtPctBuga", t.txtPctBuga},
        {u"txtPctNtx", t.txtPctNtx},     {u"txtCmsGum", t.txtCmsGum},       {u"txtDcGum", t.txtDcGum}};
    QHash<QString, QString> boxes;
    for (const auto& [name, value] : money)
        boxes.insert(S(name), Money(value));
    // The two quantities are plain numbers without the money format.
    boxes.insert(S(u"txtBanSu"), t.txtBanSu.toString());
    boxes.insert(S(u"txtCmsSu"), t.txtCmsSu.toString());
    return boxes;
}
