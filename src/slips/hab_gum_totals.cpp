/*
 * Sums the terminal's open slips for the running-totals display and derives figures from the sums.
 * QueryHabGumLines joins the monthly slip tables into one row set and groups it twice in a single
 * statement, by cashier and by hour and cashier. Both groupings cover the same slips, so adding up
 * all lines would count each slip twice; HabGumDrawerCash therefore takes the cashier lines alone
 * and combines them with the result of QueryHabGumFloat. The remaining functions are plain
 * calculations without database access.
 */
#include "slips/hab_gum_totals.h"

#include "db/connection.h"
#include "db/dialect.h"

#include <cmath>

namespace {

// The open slips of one month's table, one row each, with the cashier's number and name, the
// slip's cash (HabGumCash) and its tender list's corrections of it.
QString SlipRows(const QString& yymm)
{
    // The left joins keep a slip whose cashier or tender list is missing, with number 0, an empty
    // name and zero corrections. PctCash repeats the rule of HabGumCash in SQL, because it has to
    // be applied before rows are summed. A slip whose PctSss3 is null counts as open.
    QString sql = QStringLiteral(
        " Select   substr(A.PctWrtTime,1,2) As Hr, Coalesce(B.PcdNo,0) As PcdNo, "
        "          Coalesce(B.PcdName,'') As PcdName, A.PctChtNo, A.PctHab, A.PctRGum, "
        "          A.PctMoney, A.PctCard, A.PctOisang, A.PctCSobi, "
        "          Case When Coalesce(A.PctHab,0)=0 Then Coalesce(A.PctMoney,0) "
        "               Else Coalesce(A.PctMoney,0)+A.PctHab-Coalesce(A.PctRGum,0) End As PctCash, "
        "          Coalesce(L.PclGum06,0)-Coalesce(L.PclJaSangPum,0)-Coalesce(L.PclTaSangPum,0) As PclNotCash "
        " From     PanChitT<yymm> A Left Join PsnCode B On A.PctPsnKey=B.PcdKey "
        "          Left Join PanListT<yymm> L On A.PctDate=L.PclDate And A.PctChtNo=L.PclChtNo "
        " Where    Coalesce(A.PctSss3,0)<>1 ");
    // A table name cannot be a bound parameter, so the month is put into the text, at both places
    // where it occurs.
    return sql.replace(QStringLiteral("<yymm>"), yymm);
}

} // namespace

std::vector<HabGumLine> QueryHabGumLines(const ClosingMonthsRec& months)
{
    std::vector<HabGumLine> lines;
    const QStringList existing = months.existing();
    // Without a table the From clause below would be empty brackets, which is not valid SQL.
    if (existing.isEmpty())
        return lines;
    QStringList parts;
    for (const QString& yymm : existing)
        parts << SlipRows(yymm);
    // UNION ALL keeps slips whose selected columns happen to be equal; a plain UNION would merge
    // them and lose money from the sums.
    const QString slips = QStringLiteral(" From (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") A ");
    const Dialect& d = PosConn.dialect();
    QString sums;
    // One list of sums serves both halves of the statement, so their columns line up by position
    // as the union requires.
    for (const char* f : {"PctHab", "PctRGum", "PctMoney", "PctCard", "PctOisang", "PctCSobi", "PctCash", "PclNotCash"})
        sums += QStringLiteral(", ") + d.moneySum(QLatin1String(f)) + QStringLiteral(" As ") + QLatin1String(f);
    // Ord puts cashier lines (0) ahead of hour lines (1), and the cashier half fills Hr with an
    // empty text to keep the columns aligned. A cashier with slips at 09 and 10 o'clock yields one
    // cashier line and two hour lines. The final ordering goes by column position: Ord, hour,
    // number, name.
    const QString sql = QStringLiteral(" Select 0 As Ord, '' As Hr, A.PcdNo, A.PcdName, Count(A.PctChtNo) As PctChtNo")
                        + sums + slips + QStringLiteral(" Group by A.PcdNo, A.PcdName ")
                        + QStringLiteral(" UNION ALL Select 1 As Ord, A.Hr, A.PcdNo, A.PcdName, Count(A.PctChtNo) As PctChtNo")
                        + sums + slips + QStringLiteral(" Group by A.Hr, A.PcdNo, A.PcdName ")
                        + QStringLiteral(" Order by 1,2,3,4 ");
    Recordset rs;
    RsOpen(PosConn, rs, sql);
    const int ord = rs.fieldIndex(QStringLiteral("Ord")), hr = rs.fieldIndex(QStringLiteral("Hr")),
              no = rs.fieldIndex(QStringLiteral("PcdNo")), name = rs.fieldIndex(QStringLiteral("PcdName")),
              count = rs.fieldIndex(QStringLiteral("PctChtNo")), hab = rs.fieldIndex(QStringLiteral("PctHab")),
              rGum = rs.fieldIndex(QStringLiteral("PctRGum")), money = rs.fieldIndex(QStringLiteral("PctMoney")),
              card = rs.fieldIndex(QStringLiteral("PctCard")), oiSang = rs.fieldIndex(QStringLiteral("PctOisang")),
              cSobi = rs.fieldIndex(QStringLiteral("PctCSobi")), cash = rs.fieldIndex(QStringLiteral("PctCash")),
              notCash = rs.fieldIndex(QStringLiteral("PclNotCash"));
    for (; !rs.eof(); rs.moveNext()) {
        HabGumLine l;
        l.cashier = rs.getMoney(ord).isZero();
        l.hour = rs.getText(hr).trimmed();
        l.psnNo = rs.getMoney(no);
        l.psnName = rs.getText(name).trimmed();
        l.count = rs.getMoney(count);
        l.hab = rs.getMoney(hab);
        l.rGum = rs.getMoney(rGum);
        l.money = rs.getMoney(money);
        l.card = rs.getMoney(card);
        l.oiSang = rs.getMoney(oiSang);
        l.cSobi = rs.getMoney(cSobi);
        l.cash = rs.getMoney(cash);
        l.notCash = rs.getMoney(notCash);
        lines.push_back(l);
    }
    RsClose(rs);
    return lines;
}

HabGumFloat QueryHabGumFloat(int32_t posNo)
{
    const Dialect& d = PosConn.dialect();
    // The drops as the cash-drop window and the closing count them: the open ones (IntGuBun1 2).
    const Recordset rs = PosConn.query(
        QStringLiteral(" Select (Select ") + d.moneySum(QStringLiteral("IntInitGum"))
            + QStringLiteral(" From InitGum Where IntPosNo=?) As IntInitGum, (Select ") + d.moneySum(QStringLiteral("IntMidGum"))
            + QStringLiteral(" From InitGumLog Where IntPosNo=? And IntGuBun1=2) As IntMidGum "),
        {posNo, posNo});
    if (rs.eof())
        return {};
    return {rs.getMoney(QStringLiteral("IntInitGum")), rs.getMoney(QStringLiteral("IntMidGum"))};
}

Currency HabGumCash(const HabGumLine& l)
{
    // The change is rGum less hab. For a total of 8000 with 10000 received in cash, 10000 + 8000 -
    // 10000 leaves 8000 in the drawer; if 5000 of the 10000 came by card, 5000 + 8000 - 10000
    // leaves 3000.
    return l.hab.isZero() ? l.money : l.money + l.hab - l.rGum;
}

Currency HabGumDrawerCash(const std::vector<HabGumLine>& lines, const HabGumFloat& cashFloat)
{
    // A float of 100000 less 30000 dropped, with one cashier line of 8000 cash and a correction of
    // -1000, gives 77000.
    Currency cash = cashFloat.initGum - cashFloat.midGum;
    for (const HabGumLine& l : lines)
        if (l.cashier)
            cash += l.cash + l.notCash;
    return cash;
}

Currency HabGumAverage(Currency hab, Currency count)
{
    if (hab.isZero() || count.isZero())
        return Currency();
    // Floating point on purpose, halves to the even neighbour.
    return Currency::fromDouble(std::nearbyint(hab.toDouble() / count.toDouble()));
}

QString HabGumHourLabel(Currency h)
{
    if (h < Currency() || h >= Currency::fromInt(24))
        return QString();
    // The fraction is cut before formatting, so 9.5 reads as hour 09 and 23.9 still as 23.
    const QString hh = QStringLiteral("%1").arg(int(std::floor(h.toDouble())), 2, 10, QLatin1Char('0'));
    return hh + QStringLiteral(":00 ~ ") + hh + QStringLiteral(":59");
}
