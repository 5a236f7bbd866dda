#include "slips/slip_numbering.h"

#include "core/sql_text.h"
#include "core/values.h"
#include "db/connection.h"
#include "slips/sale_records.h"
#include "slips/slip_values.h"

#include <QRegularExpression>

namespace {

int32_t MaxPlusOne(Connection& conn, const QString& sql, const QString& column, int32_t first)
{
    Recordset rs;
    if (RsOpen(conn, rs, sql) == 0)
        return first;
    const Currency max = rs.getMoney(column);
    RsClose(rs);
    if (max == Currency())
        return first;
    return ToInt32(max + Currency::fromInt(1));
}

} // namespace

int32_t NextPanChtNo(const QString& date, int16_t selector, int16_t yymm)
{
    const bool credit = PanChitRec.PctOiSang != Currency();
    // The table's key starts with year, month and day: given them (a date yyyymmdd implies them),
    // the maximum is read from the day's part of the key instead of the whole month. Runs at
    // every sale, so the statement stays prepared.
    QString where = QStringLiteral(" Where PctDate=?");
    SqlArgs args{date};
    static const QRegularExpression yyyymmdd(QStringLiteral("^[0-9]{8}$"));
    if (yyyymmdd.match(date).hasMatch()) {
        where = QStringLiteral(" Where PctYear=? And PctMon=? And PctDay=? And PctDate=?");
        args = {date.left(4).toInt(), date.mid(4, 2).toInt(), date.right(2).toInt(), date};
    }
    const QString sql = (selector == 0 ? QStringLiteral("Select Max(PctChtNo) As PctChtNo From PanChit")
                                       : QStringLiteral("Select Max(PctChtNo) As PctChtNo From PanChitT"))
        + (QStringLiteral("0000") + QString::number(yymm)).right(4) + where
        + (credit ? QStringLiteral(" And PctChtNo>=20001 And PctChtNo<=29999")
                  : QStringLiteral(" And PctChtNo>=1 And PctChtNo<=20000"));
    Connection& conn = selector == 0 ? MainConn : PosConn;
    const Recordset rs = conn.queryKept(sql, args);
    const Currency max = rs.recordCount() > 0 ? rs.getMoney(QStringLiteral("PctChtNo")) : Currency();
    if (max == Currency())
        return credit ? 20001 : 1;
    return ToInt32(max + Currency::fromInt(1));
}

int32_t NextWatChtNo(const QString& date, int16_t selector)
{
    const QString sql = (selector == 0 ? QStringLiteral("Select Max(WctChtNo) As WctChtNo From WatChit Where WctDate=")
                                       : QStringLiteral("Select Max(WctChtNo) As WctChtNo From WatChitT Where WctDate="))
        + SqlQuote(date);
    return MaxPlusOne(selector == 0 ? MainConn : PosConn, sql, QStringLiteral("WctChtNo"), 1);
}

int32_t NextBdlChtNo(const QString& date)
{
    const QString sql = QStringLiteral("Select Max(BctChtNo) As BctChtNo From BdlChit Where BctDate=") + SqlQuote(date);
    return MaxPlusOne(PosConn, sql, QStringLiteral("BctChtNo"), 1);
}

int32_t FirstFreeChtNo(Connection& conn, const QString& table, const QString& dateCol, const QString& numberCol,
                       const QString& date, int32_t from)
{
    const QString sql = QStringLiteral("Select ") + numberCol + QStringLiteral(" As N From ") + table
        + QStringLiteral(" Where ") + dateCol + QStringLiteral("=") + SqlQuote(date) + QStringLiteral(" And ")
        + numberCol + QStringLiteral(">=") + QString::number(from) + QStringLiteral(" Order By ") + numberCol;
    Recordset rs;
    RsOpen(conn, rs, sql);
    int32_t candidate = from;
    for (; !rs.eof(); rs.moveNext()) {
        const int32_t taken = ToInt32(rs.getMoney(0));
        if (taken > candidate)
            break;
        if (taken == candidate)
            ++candidate;
    }
    return candidate;
}
