/*
 * Reads a day's slips and their goods lines with one statement into a flat, ordered list, and
 * derives the texts and totals that go with it. Only QuerySalesSearch touches the database: it
 * checks the month's tables, builds the statement around a shared tail and copies each record into
 * a row. The other functions work from the values handed to them and keep no state.
 */
#include "slips/sales_search.h"

#include "core/values.h"
#include "db/connection.h"
#include "db/dialect.h"

#include <cmath>

std::optional<std::vector<SalesSearchRow>> QuerySalesSearch(const SalesSearchQuery& q)
{
    // The table names end in yymm: date "20240315" gives "2403", so PanChit2403 and PanGods2403
    // are read.
    const QString yymm = q.date.mid(2, 4);
    if (!TableExists(MainConn, QStringLiteral("PanChit") + yymm) || !TableExists(MainConn, QStringLiteral("PanGods") + yymm))
        return std::nullopt;
    const Dialect& d = MainConn.dialect();
    // Both selects end in this text, so summaries and goods lines cover the same slips and
    // creditOnly filters both alike.
    const QString tail = QStringLiteral(" From     PanChit") + yymm + QStringLiteral(" A Inner Join PanGods") + yymm
                         + QStringLiteral(" B On A.PctDate = B.PcgDate And A.PctChtNo = B.PcgChtNo "
                                          " Left Join GdsCode C On B.PcgGdsKey = C.GcdKey "
                                          " Where    A.PctDate=? And A.PctPosNo=? And A.PctPsnKey=? ")
                         + (q.creditOnly ? QStringLiteral(" And A.PctOisang<>0 ") : QString());
    const SqlArgs tailArgs{q.date, q.posNo, q.psnKey};
    // The join repeats the slip's header beside each of its lines: three lines and 1000 in
    // PctMoney sum to 3000. The tender sums therefore tell only whether a tender was used, while
    // quantity and amount are true sums.
    QString sql = QStringLiteral(" Select   A.PctDate, A.PctChtNo, 0 As PcgSeqNo, A.PctWrtTime As GcdName, '' As GcdBarCode, "
                                 "          0 As GcdNo, '' As GcdKyg, ")
                  + d.moneySum(QStringLiteral("B.PcgSu")) + QStringLiteral(" As PcgSu, 0 As PcgDanga, ")
                  + d.moneySum(QStringLiteral("B.PcgGum")) + QStringLiteral(" As PcgGum, 0 As PcgTax, ")
                  + d.moneySum(QStringLiteral("A.PctMoney")) + QStringLiteral(" As PctMoney, ")
                  + d.moneySum(QStringLiteral("A.PctCard")) + QStringLiteral(" As PctCard, ")
                  + d.moneySum(QStringLiteral("A.PctOisang")) + QStringLiteral(" As PctOiSang, ")
                  + d.moneySum(QStringLiteral("A.PctCSobi")) + QStringLiteral(" As PctCSobi, A.PctWrtTime ") + tail
                  + QStringLiteral(" Group By A.PctDate, A.PctChtNo, A.PctWrtTime ");
    SqlArgs args = tailArgs;
    if (!q.summaryOnly) {
        // UNION matches columns by position and takes the names read below from the first select,
        // so both lists must keep the same order.
        sql += QStringLiteral(" UNION ALL "
                              " Select   A.PctDate, A.PctChtNo, B.PcgSeqNo, C.GcdName, C.GcdBarCode, C.GcdNo, C.GcdKyg, "
                              "          B.PcgSu, B.PcgDanga, B.PcgGum, B.PcgTax, 0 As PctMoney, 0 As PctCard, "
                              "          0 As PctOiSang, 0 As PctCSobi, A.PctWrtTime ")
               + tail;
        // The tail's three markers now stand in the statement twice, so its values are bound
        // twice.
        args.insert(args.end(), tailArgs.begin(), tailArgs.end());
    }
    // By date, slip and line number; the summary's 0 sorts ahead of lines numbered from 1.
    sql += QStringLiteral(" Order By 1,2,3 ");
    Recordset rs;
    RsOpen(MainConn, rs, sql, args);
    std::vector<SalesSearchRow> rows;
    for (; !rs.eof(); rs.moveNext()) {
        SalesSearchRow r;
        r.date = rs.getText(QStringLiteral("PctDate")).trimmed();
        r.chtNo = ToInt32(rs.getMoney(QStringLiteral("PctChtNo")));
        r.seqNo = ToInt32(rs.getMoney(QStringLiteral("PcgSeqNo")));
        r.name = StrNz(rs.value(QStringLiteral("GcdName"))).trimmed();
        r.barcode = StrNz(rs.value(QStringLiteral("GcdBarCode"))).trimmed();
        r.gcdNo = rs.getMoney(QStringLiteral("GcdNo"));
        r.kyg = StrNz(rs.value(QStringLiteral("GcdKyg"))).trimmed();
        r.su = rs.getMoney(QStringLiteral("PcgSu"));
        r.danga = rs.getMoney(QStringLiteral("PcgDanga"));
        r.gum = rs.getMoney(QStringLiteral("PcgGum"));
        r.tax = int16_t(ToInt32(rs.getMoney(QStringLiteral("PcgTax"))));
        r.money = rs.getMoney(QStringLiteral("PctMoney"));
        r.card = rs.getMoney(QStringLiteral("PctCard"));
        r.oiSang = rs.getMoney(QStringLiteral("PctOiSang"));
        r.cSobi = rs.getMoney(QStringLiteral("PctCSobi"));
        r.wrtTime = StrNz(rs.value(QStringLiteral("PctWrtTime"))).trimmed();
        rows.push_back(r);
    }
    RsClose(rs);
    return rows;
}

// Tenders are joined with nothing between them: cash and card give "현금카드".
QString SalesSearchTenders(const SalesSearchRow& r)
{
    QString out;
    if (!r.money.isZero())
        out += QStringLiteral("현금");
    if (!r.card.isZero())
        out += QStringLiteral("카드");
    if (!r.cSobi.isZero())
        out += QStringLiteral("사내");
    if (!r.oiSang.isZero())
        out += QStringLiteral("외상");
    return out;
}

QString SalesSearchTime(const QString& wrtTime)
{
    const QString digits = QString::number(int64_t(ReadLeadingNumber(wrtTime)));
    // The digits fill the placeholders from the right; unfilled ones in front show nothing.
    const QString mask = QStringLiteral("##:##:##");
    // 93005 is laid down as 05, ":", 30, ":", 9; the loop ends with the digits, so no separator is
    // left in front.
    QString out;
    qsizetype d = digits.size();
    for (qsizetype i = mask.size() - 1; i >= 0 && d > 0; --i)
        out.prepend(mask[i] == u'#' ? digits[--d] : mask[i]);
    // Digits beyond the mask's six go in front unformatted: 1234567 gives 123:45:67.
    if (d > 0)
        out.prepend(digits.left(d));
    return out;
}

SalesSearchTotals SumSalesSearchLines(const std::vector<SalesSearchLine>& lines)
{
    SalesSearchTotals t;
    Currency gross;
    for (const SalesSearchLine& l : lines) {
        t.qty = t.qty + l.su;
        t.amount = t.amount + l.gum;
        gross = gross + l.su * l.danga;
        if (l.tax == 1)
            t.taxFree = t.taxFree + l.gum;
    }
    // Floating point on purpose, halves to the even neighbour.
    t.supply = Currency::fromDouble(std::nearbyint((t.amount - t.taxFree).toDouble() / 1.1 + 0.5));
    // Tax is the remainder, so supply, tax and tax-free always add up to the amount: 5000 with
    // 1000 tax-free gives supply 3637 (3636.86 rounded) and tax 363. Without lines, 0.5 rounds to
    // the even 0 and all totals stay 0.
    t.tax = t.amount - t.supply - t.taxFree;
    t.discount = gross - t.amount;
    return t;
}
