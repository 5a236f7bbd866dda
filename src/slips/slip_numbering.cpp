#include "slips/slip_numbering.h"

#include "core/sql_text.h"
#include "core/values.h"
#include "db/connection.h"
#include "slips/key_lookups.h"
#include "slips/sale_records.h"
#include "slips/slip_values.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

struct FreeNumbersTag {};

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
    // every sale: kept on the link, planned for the day's table as it stands.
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
    const Recordset rs = conn.queryPlanned(sql, args);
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
    return FirstFreeNumber(conn, table, {dateCol}, {SqlValue(date)}, numberCol, from);
}

QString FirstGapAfterSql(const QString& table, const QString& keyWhere, const QString& numberCol)
{
    // Each taken number beside the next one taken, in one walk of the key: no join a planner could
    // make into a read of the whole table for each row (a table not yet measured looks empty).
    return QStringLiteral("SELECT N FROM (SELECT G.N FROM (SELECT CAST(A.%2 AS BIGINT)+1 AS N, LEAD(A.%2) OVER (ORDER BY A.%2) AS NX "
                          "FROM %1 A WHERE %3A.%2>=?) G WHERE G.NX IS NULL OR G.NX>G.N ORDER BY G.N LIMIT 1) H")
        .arg(table, numberCol, keyWhere);
}

int32_t FirstFreeNumber(Connection& conn, const QString& table, const QStringList& keyCols,
                        const std::vector<SqlValue>& keyValues, const QString& numberCol, int32_t from)
{
    // `from` itself when no row holds it, else the successor of the first taken number from it up
    // whose successor is free: a minute in which hundreds of slips were written costs one
    // statement, not one probe per number.
    const auto keyOf = [&](const QString& alias) {
        QString where;
        for (const QString& c : keyCols)
            where += alias + u'.' + c + QStringLiteral("=? AND ");
        return where;
    };
    const QString sql = QStringLiteral("SELECT MIN(C.N) AS N FROM (SELECT CAST(? AS BIGINT) AS N WHERE NOT EXISTS (SELECT 1 FROM ")
        + table + QStringLiteral(" B WHERE ") + keyOf(QStringLiteral("B")) + QStringLiteral("B.") + numberCol
        + QStringLiteral("=?) UNION ALL ") + FirstGapAfterSql(table, keyOf(QStringLiteral("A")), numberCol) + QStringLiteral(") C");
    // Where the next search starts, by link, table, key and from.
    auto* kept = RunKept<FreeNumbersTag, int32_t>();
    QString keptKey;
    int32_t start = from;
    if (kept) {
        keptKey = QString::number(conn.linkId()) + u'|' + table + u'|' + QString::number(from);
        for (const SqlValue& v : keyValues)
            keptKey += u'|' + v.variant().toString();
        start = std::max(from, kept->value(keptKey, from));
    }
    SqlArgs args{SqlValue(start)};
    args.insert(args.end(), keyValues.begin(), keyValues.end());
    args.push_back(SqlValue(start));
    args.insert(args.end(), keyValues.begin(), keyValues.end());
    args.push_back(SqlValue(start));
    const int32_t free = ToInt32(conn.queryPlanned(sql, args).getMoney(0));
    if (kept)
        kept->insert(keptKey, free);
    return free;
}
