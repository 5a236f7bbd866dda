/*
 * Reads a cashier's closing figures from the local database and turns them into the values of the
 * closing window. Each slip query builds one SELECT with placeholders, MonthUnion repeats it for
 * every existing month table, and the month rows are then added up in C++. The Query functions
 * return plain structs and the Apply functions copy these into TerminateTotals. ApplySlipSums has
 * to run after the float and collection figures are in place, because its balances read those
 * boxes. An interim closing runs through the same statements with its own slips in place of the
 * open ones.
 */
#include "slips/closing_totals.h"
#include "slips/drawer_cash.h"

#include "core/values.h"
#include "db/connection.h"
#include "db/month_tables.h"

namespace {

// The month must already be 1 to 12: ClosingMonthsFor carries January and December over into the
// neighbouring year before it calls this.
QString Yymm(int year, int month)
{
    return MonthSuffix(MonthCode(year, month));
}

// The slips a part counts: "<join>" after its slip table A, "<slips>" right after its person-key
// test. The open slips, or the slips an interim closing names.
QString ScopePart(QString part, const InterimKey* recalled)
{
    // Date, slip number and person key are matched together. PctSss3 plays no part on this path,
    // so a slip that has been closed since is still counted.
    part.replace(QStringLiteral("<join>"),
                 recalled ? QStringLiteral(" JOIN TemDetail D ON A.PctDate=D.TmdPctDate AND A.PctChtNo=D.TmdPctChtNo "
                                           "AND A.PctPsnKey=D.TmdPsnKey ")
                          : QString());
    // The marker stands right after the person-key test so that the question marks come in the
    // order person key, date, number. MonthUnion binds them in that order; another question mark
    // in a part would shift the values.
    part.replace(QStringLiteral("<slips>"),
                 recalled ? QStringLiteral(" D.TmdDate=? AND D.TmdChtNo=? ") : QStringLiteral(" A.PctSss3=0 "));
    return part;
}

// The same part once per existing month table, "yymm" in the text replaced by the slot's; the
// person key (and the interim closing's key) is bound once per part.
QString MonthUnion(const ClosingMonthsRec& months, const QString& part, const QString& separator,
                   Currency psnKey, SqlArgs& args, const InterimKey* recalled = nullptr)
{
    // Two existing months and an interim closing give two parts and six bound values, three for
    // each part. Without a month table the result is an empty text, so each caller returns before
    // it would run one.
    QStringList parts;
    const QString scoped = ScopePart(part, recalled);
    for (const QString& yymm : months.existing()) {
        // The replacement changes the text in place, so it works on a copy; the scoped text must
        // keep its marker for the next month.
        QString p = scoped;
        parts << p.replace(QStringLiteral("<yymm>"), yymm);
        args.emplace_back(psnKey);
        if (recalled) {
            args.emplace_back(recalled->temDate);
            args.emplace_back(recalled->temChtNo);
        }
    }
    return parts.join(separator);
}

// A sum without GROUP BY returns a row even when no slip matches, so the value read here may
// belong to a month without slips. That is why it goes through CurNz.
Currency Money(const Recordset& rs, const QString& name)
{
    return CurNz(rs.value(name));
}

} // namespace

// The order fixed here is also the order of the SELECT parts and of their bound values. An empty
// list means that there is no slip table to read.
QStringList ClosingMonthsRec::existing() const
{
    QStringList list;
    if (PrevExists)
        list << PrevYymm;
    if (CurExists)
        list << CurYymm;
    if (NextExists)
        list << NextYymm;
    return list;
}

// A work date in January 2024 gives the slots for December 2023, January 2024 and February 2024.
// With the flags still false, existing() returns nothing, so the slip queries would give zeros on
// this record.
ClosingMonthsRec ClosingMonthsFor(const WorkDateRec& date)
{
    ClosingMonthsRec m;
    const int year = date.Year, month = date.Month;
    m.PrevYymm = month == 1 ? Yymm(year - 1, 12) : Yymm(year, month - 1);
    m.CurYymm = Yymm(year, month);
    m.NextYymm = month == 12 ? Yymm(year + 1, 1) : Yymm(year, month + 1);
    return m;
}

// The flags are a snapshot: a month table created later is not counted until this runs again. A
// yymm number is at most 9912 and so fits the 16-bit argument.
ClosingMonthsRec LoadClosingMonths(const WorkDateRec& date)
{
    ClosingMonthsRec m = ClosingMonthsFor(date);
    m.PrevExists = ExistsPanChitTTable(QString(), int16_t(m.PrevYymm.toInt())) != 0;
    m.CurExists = ExistsPanChitTTable(QString(), int16_t(m.CurYymm.toInt())) != 0;
    m.NextExists = ExistsPanChitTTable(QString(), int16_t(m.NextYymm.toInt())) != 0;
    return m;
}

// Zero padding keeps the width fixed: 7 March 2024 gives "20240307". Callers can therefore cut
// year, month and day out by position.
QString WorkDateText(const WorkDateRec& date)
{
    return QStringLiteral("%1%2%3")
        .arg(date.Year, 4, 10, QLatin1Char('0'))
        .arg(date.Month, 2, 10, QLatin1Char('0'))
        .arg(date.Day, 2, 10, QLatin1Char('0'));
}

QString ClosingGoodsRow::barcodeCell() const
{
    return barCode.isEmpty() ? gcdNo : barCode;
}

// A name "Cola" with the size "500ml" shows as "Cola[500ml]".
QString ClosingGoodsRow::nameCell() const
{
    return kyg.isEmpty() ? name : name + QLatin1Char('[') + kyg + QLatin1Char(']');
}

// One statement reads both tables, and ORD tells the rows apart: 0 is a drop from the log, 1 the
// float row. Both halves must keep the same columns in the same order, because the loop reads some
// of them by position.
FloatTotals QueryFloatTotals(Currency psnKey, int32_t posNo)
{
    // Drops of every terminal, oldest first, then this terminal's float row.
    Recordset rs;
    // The drops are filtered by cashier only, the float row by cashier and terminal. The literal 0
    // for IntInitGum in the first half only fills the column so that the halves match.
    RsOpen(PosConn, rs,
           QStringLiteral(" SELECT 0 AS ORD, IntWrtDate AS IntDate, IntWrtTime AS IntTime, 0 AS IntInitGum, IntMidGum "
                          " FROM   InitGumLog "
                          " WHERE  IntPsnKey=? AND IntGuBun1=2 "
                          " UNION ALL "
                          " SELECT 1 AS ORD, IntDate, IntTime, IntInitGum, IntMidGum "
                          " FROM   InitGum "
                          " WHERE  IntPsnKey=? AND IntPosNo=? "
                          " ORDER BY 1, 2 NULLS FIRST, 3 NULLS FIRST"),
           {psnKey, psnKey, posNo});
    FloatTotals f;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // Only log rows add to midGum and the drop list; the IntMidGum of the float row is not
        // added.
        if (rs.getInt(0) == 0) {
            const Currency amount = Money(rs, QStringLiteral("IntMidGum"));
            f.midGum += amount;
            f.drops.push_back({StrNz(rs.value(1)), StrNz(rs.value(2)), amount});
        } else {
            // Without a float row these three keep their defaults, while the drops are still
            // counted.
            f.initGum = Money(rs, QStringLiteral("IntInitGum"));
            f.floatDate = StrNz(rs.value(1));
            f.floatTime = StrNz(rs.value(2));
        }
    }
    return f;
}

// Collection slips are summed apart from sales: this query takes PctSss2=9 and QuerySlipSums
// everything else, so the two figures can be added without counting a slip twice.
CollectionTotals QueryCollectionTotals(const ClosingMonthsRec& months, Currency psnKey, const InterimKey* recalled)
{
    CollectionTotals c;
    if (months.existing().isEmpty())
        return c;
    const Dialect& d = PosConn.dialect();
    const QString part = QStringLiteral(" SELECT ") + d.moneySum(QStringLiteral("A.PctRGum"))
        + QStringLiteral(" AS PctRGum, ") + d.moneySum(QStringLiteral("A.PctMoney")) + QStringLiteral(" AS PctMoney, ")
        + d.moneySum(QStringLiteral("A.PctCard"))
        + QStringLiteral(" AS PctCard "
                         " FROM PanChitT<yymm> A <join>"
                         " WHERE A.PctPsnKey=? AND <slips> AND A.PctSss2=9");
    SqlArgs args;
    const QString sql = MonthUnion(months, part, QStringLiteral(" UNION ALL "), psnKey, args, recalled);
    Recordset rs;
    RsOpen(PosConn, rs, sql, args);
    // There is one row per month table, so the closing's figure is the sum over the rows.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        c.oiReturn += Money(rs, QStringLiteral("PctRGum"));
        c.oiMoney += Money(rs, QStringLiteral("PctMoney"));
        c.oiCard += Money(rs, QStringLiteral("PctCard"));
    }
    return c;
}

// The lines of all months are collected first and grouped outside the union, so an item sold on
// both sides of a month's end still gives one row per sign.
GoodsTotals QueryClosingGoods(const ClosingMonthsRec& months, Currency psnKey, const InterimKey* recalled)
{
    GoodsTotals g;
    if (months.existing().isEmpty())
        return g;
    const Dialect& d = PosConn.dialect();
    // Positive and negative lines of a goods item are two rows; lines of amount 0 none. A line
    // whose goods item is gone stays, with empty goods fields.
    const QString part = QStringLiteral(
        " SELECT CASE WHEN B.PcgGum>0 THEN 0 ELSE 1 END AS Ord, C.GcdNo, C.GcdBarCode, C.GcdName, C.GcdKyg, "
        "        C.GcdSel1, B.PcgGdsKey, B.PcgSu, B.PcgGum "
        " FROM   PanChitT<yymm> A <join>"
        "        JOIN PanGodsT<yymm> B ON A.PctDate=B.PcgDate AND A.PctChtNo=B.PcgChtNo "
        "        LEFT JOIN GdsCode C ON B.PcgGdsKey=C.GcdKey "
        " WHERE  A.PctPsnKey=? AND <slips> AND B.PcgGum<>0");
    SqlArgs args;
    // UNION ALL is needed: the inner rows carry no slip number, so two slips with one piece of the
    // same item at 1,000 give identical rows. A plain UNION would merge them and report 1,000
    // instead of 2,000.
    const QString lines = MonthUnion(months, part, QStringLiteral(" UNION ALL "), psnKey, args, recalled);
    // Goods without a name (deleted from GdsCode) come first on both engines.
    const QString sql = QStringLiteral(" SELECT X.Ord, X.GcdNo, X.GcdBarCode, X.GcdName, X.GcdKyg, X.GcdSel1, X.PcgGdsKey, ")
        + d.moneySum(QStringLiteral("X.PcgSu")) + QStringLiteral(" AS PcgSu, ") + d.moneySum(QStringLiteral("X.PcgGum"))
        + QStringLiteral(" AS PcgGum FROM (") + lines
        + QStringLiteral(") X "
                         " GROUP BY X.Ord, X.GcdNo, X.GcdBarCode, X.GcdName, X.GcdKyg, X.GcdSel1, X.PcgGdsKey "
                         " ORDER BY X.GcdName NULLS FIRST, X.Ord, X.PcgGdsKey");
    Recordset rs;
    RsOpen(PosConn, rs, sql, args);
    g.rows.reserve(size_t(rs.recordCount()));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ClosingGoodsRow r;
        r.ord = rs.getInt(0);
        r.gcdNo = StrNz(rs.value(1));
        r.barCode = StrNz(rs.value(2));
        r.name = StrNz(rs.value(3));
        r.kyg = StrNz(rs.value(4));
        r.sel1 = rs.getInt(5);
        r.gdsKey = CurNz(rs.value(6));
        r.su = CurNz(rs.value(7));
        r.gum = CurNz(rs.value(8));
        // The coupon test comes first, so a negative coupon line counts as a coupon and not as a
        // return: a coupon row of -500 goes to cmsGum, an ordinary row of -300 to banGum.
        if (r.coupon()) {
            g.cmsSu += r.su;
            g.cmsGum += r.gum;
        } else if (r.ord == 1) {
            g.banGum += r.gum;
        }
        g.rows.push_back(std::move(r));
    }
    RsClose(rs);

    // Returns are counted by slip and not by line. A slip with a line of 5,000, a line of -2,000
    // and a PctHab of 3,000 adds -2,000 to banGum but nothing to banSu.
    SqlArgs countArgs;
    const QString count = MonthUnion(months,
                                     QStringLiteral(" SELECT COUNT(A.PctChtNo) AS Bansu FROM PanChitT<yymm> A <join>"
                                                    " WHERE A.PctPsnKey=? AND <slips> AND A.PctHab<0"),
                                     QStringLiteral(" UNION ALL "), psnKey, countArgs, recalled);
    RsOpen(PosConn, rs, count, countArgs);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        g.banSu += CurNz(rs.value(0));
    return g;
}

// Slip and tender-list columns are summed in one statement per month; the sums are then added by
// name, so the order of the columns does not matter.
SlipSums QuerySlipSums(const ClosingMonthsRec& months, Currency psnKey, const InterimKey* recalled)
{
    SlipSums s;
    if (months.existing().isEmpty())
        return s;
    const Dialect& d = PosConn.dialect();
    // A new figure needs an entry here, a field in SlipSums and a line in the loop below. The
    // prefix names the table: A is the slip, B its tender list.
    static const char* const kColumns[] = {"A.PctHab",  "A.PctRGum",  "A.PctMoney",       "A.PctCard",
                                           "A.PctOiSang", "A.PctCSobi", "A.PctSss4",       "A.PctGum",
                                           "A.PctBuga", "A.PctNtx",   "B.PclJaSangPum",   "B.PclTaSangPum",
                                           "B.PclGum05", "B.PclGum06"};
    QStringList sums;
    for (const char* c : kColumns) {
        // The first two characters are the table prefix, so "A.PctHab" gets the alias PctHab, the
        // name under which the loop reads it.
        const QString col = QString::fromLatin1(c);
        sums << d.moneySum(col) + QStringLiteral(" AS ") + col.mid(2);
    }
    // A slip without a tender-list row still counts, with nothing added for the list columns.
    const QString part = QStringLiteral(" SELECT ") + sums.join(QStringLiteral(", "))
        + QStringLiteral(" FROM PanChitT<yymm> A <join>"
                         "      LEFT JOIN PanListT<yymm> B ON A.PctDate=B.PclDate AND A.PctChtNo=B.PclChtNo "
                         " WHERE A.PctPsnKey=? AND <slips> AND A.PctSss2<>9");
    SqlArgs args;
    const QString sql = MonthUnion(months, part, QStringLiteral(" UNION ALL "), psnKey, args, recalled);
    Recordset rs;
    RsOpen(PosConn, rs, sql, args);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        s.PctHab += Money(rs, QStringLiteral("PctHab"));
        s.PctRGum += Money(rs, QStringLiteral("PctRGum"));
        s.PctMoney += Money(rs, QStringLiteral("PctMoney"));
        s.PctCard += Money(rs, QStringLiteral("PctCard"));
        s.PctOiSang += Money(rs, QStringLiteral("PctOiSang"));
        s.PctCSobi += Money(rs, QStringLiteral("PctCSobi"));
        s.PctSss4 += Money(rs, QStringLiteral("PctSss4"));
        s.PctGum += Money(rs, QStringLiteral("PctGum"));
        s.PctBuga += Money(rs, QStringLiteral("PctBuga"));
        s.PctNtx += Money(rs, QStringLiteral("PctNtx"));
        s.PclJaSangPum += Money(rs, QStringLiteral("PclJaSangPum"));
        s.PclTaSangPum += Money(rs, QStringLiteral("PclTaSangPum"));
        s.PclGum05 += Money(rs, QStringLiteral("PclGum05"));
        s.PclGum06 += Money(rs, QStringLiteral("PclGum06"));
    }
    return s;
}

// With a float of 100,000, a cash figure of 250,000, collected cash of 30,000, PclGum06 of 5,000,
// PclJaSangPum of 10,000, PclTaSangPum of 20,000 and drops of 150,000 the result is 205,000.
Currency DrawerCash(Currency initGum, const SlipSums& s, Currency collectedCash, Currency midGum)
{
    return initGum + s.cashFigure() + collectedCash + s.PclGum06 - s.PclJaSangPum - s.PclTaSangPum - midGum;
}

// The float's date and time and the list of drops have no box here; a caller that needs them must
// keep the FloatTotals.
void ApplyFloatTotals(TerminateTotals& t, const FloatTotals& f)
{
    t.txtInitGum = f.initGum;
    t.txtMidGum = f.midGum;
}

// Each of the three boxes feeds a different balance: oiReturn goes into txtNowMoney, oiMoney into
// txtRealMoney and oiCard into txtRealCard.
void ApplyCollectionTotals(TerminateTotals& t, const CollectionTotals& c)
{
    t.txtOiReturn = c.oiReturn;
    t.txtOiMoney = c.oiMoney;
    t.txtOiCard = c.oiCard;
}

// No balance reads these boxes, so this step may run before or after the others.
void ApplyGoodsTotals(TerminateTotals& t, const GoodsTotals& g)
{
    t.txtBanSu = g.banSu;
    t.txtBanGum = g.banGum;
    t.txtCmsSu = g.cmsSu;
    t.txtCmsGum = g.cmsGum;
}

// Every box is assigned and not added to, so the function can be run again. It has to be when a
// float, drop or collection box changes, or the balances keep their old values.
void ApplySlipSums(TerminateTotals& t, const SlipSums& s)
{
    t.txtPctHab = s.PctHab;
    // This box takes the cash figure and not the raw PctMoney: with PctMoney 10,000, PctHab 7,000
    // and PctRGum 10,000 it shows 7,000.
    t.txtPctMoney = s.cashFigure();
    t.txtPclJa = s.PclJaSangPum;
    t.txtPclTa = s.PclTaSangPum;
    t.txtPctCard = s.PctCard;
    t.txtPctOiSang = s.PctOiSang;
    t.txtPctCSobi = s.PctCSobi;
    t.txtPclGum05 = s.PclGum05;
    t.txtPclGum06 = s.PclGum06;
    t.txtPctGum = s.PctGum;
    t.txtPctBuga = s.PctBuga;
    t.txtPctNtx = s.PctNtx;
    // The balance starts from the whole sales total: card sales and gift certificates stay in it.
    t.txtNowMoney = t.txtInitGum + t.txtPctHab + t.txtOiReturn - t.txtMidGum - t.txtPctOiSang - t.txtPctCSobi;
    // Unlike txtNowMoney, this balance starts from the cash figure and takes the collected cash,
    // not oiReturn.
    t.txtRealMoney = DrawerCash(t.txtInitGum, s, t.txtOiMoney, t.txtMidGum);
    t.txtRealCard = t.txtPctCard + t.txtOiCard;
    t.txtRealSang = t.txtPclJa + t.txtPclTa;
    t.txtDcGum = s.PctSss4;
}

// The slip sums are applied last because their balances need the float and collection boxes. No
// interim key is passed, so only open slips count. An error in any query leaves the caller without
// a partly filled result.
TerminateTotals ComputeTerminateTotals(const ClosingMonthsRec& months, Currency psnKey, int32_t posNo)
{
    TerminateTotals t;
    ApplyGoodsTotals(t, QueryClosingGoods(months, psnKey));
    ApplyFloatTotals(t, QueryFloatTotals(psnKey, posNo));
    ApplyCollectionTotals(t, QueryCollectionTotals(months, psnKey));
    ApplySlipSums(t, QuerySlipSums(months, psnKey));
    return t;
}
