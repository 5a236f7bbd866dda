/*
 * Asks OmaGods whether a goods code is listed on the work date. The first and last day of a row's
 * period both count, and the dates are compared in FormatDateText's form.
 */
#include "slips/one_moa_goods.h"

#include "core/session.h"
#include "db/connection.h"
#include "slips/text_date_routines.h"

QString IsOneMoaGoods(const QString& code)
{
    const QString day = FormatDateText(WorkDate.Year, WorkDate.Month, WorkDate.Day, 0, 0);
    // Asked once per priced line: kept prepared on the link.
    const Recordset rs = MainConn.queryKept(
        QStringLiteral("SELECT OmaCode FROM OmaGods WHERE OmaCode = ? AND OmaStDate <= ? AND OmaEdDate >= ? "
                       "ORDER BY OmaCode LIMIT 1"),
        {code, day, day});
    return rs.eof() ? QString() : rs.getText(QStringLiteral("OmaCode")).trimmed();
}
