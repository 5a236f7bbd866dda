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

QString WorkMonthSuffix()
{
    return MonthSuffix(MonthCode(WorkDate.Year, WorkDate.Month));
}

void CheckIndex(int32_t index, int32_t last, const char* what)
{
    if (index < 0 || index > last)
        throw PosError(9, QStringLiteral("Subscript out of range: %1 %2").arg(QLatin1String(what)).arg(index));
}

} // namespace slips
