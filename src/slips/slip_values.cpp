/*
 * Puts record fields into SQL in two ways, as literal text or as bound values, with one overload
 * per field type so that the record templates pick by type. The month helpers read the shared
 * WorkDate on each call, so a changed work date moves the next statement to another month's
 * tables.
 */
#include "slips/slip_values.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/sql_text.h"
#include "db/month_tables.h"

namespace slips {

QString StmtValue(int16_t v) { return QString::number(v); }
QString StmtValue(int32_t v) { return QString::number(v); }
QString StmtValue(Currency v) { return v.toString(); }
QString StmtValue(const QString& v)
{
    return SqlQuote(v);
}

SqlValue BoundValue(int16_t v) { return SqlValue(int(v)); }
SqlValue BoundValue(int32_t v) { return SqlValue(int(v)); }
SqlValue BoundValue(Currency v)
{
    // Rounding and comparing finds whole money: 1500 comes back equal and is bound as an integer,
    // while 12.5 rounds to 12, differs, and stays Currency.
    const int64_t whole = v.toInt64HalfEven();
    if (Currency::fromInt(whole) == v)
        return SqlValue(static_cast<long long>(whole));
    return SqlValue(v);
}
SqlValue BoundValue(const QString& v)
{
    // A null text would be bound as NULL; the statement text carries it as ''.
    return v.isNull() ? SqlValue(QString::fromLatin1("", 0)) : SqlValue(v);
}

QString Placeholders(std::size_t n)
{
    QString s;
    s.reserve(qsizetype(2 * n));
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0)
            s += QLatin1Char(',');
        s += QLatin1Char('?');
    }
    return s;
}

QString WorkMonthSuffix()
{
    return MonthSuffix(MonthCode(WorkDate.Year, WorkDate.Month));
}

int16_t WorkMonthCode()
{
    return MonthCode(WorkDate.Year, WorkDate.Month);
}

// Both ends are allowed, so last is the highest valid index, not a count.
void CheckIndex(int32_t index, int32_t last, const char* what)
{
    if (index < 0 || index > last)
        throw PosError(kErrSubscript, QStringLiteral("Subscript out of range: %1 %2").arg(QLatin1String(what)).arg(index));
}

} // namespace slips
