/*
 * Works out what one trading partner owes in the month of the work date. The balance from the
 * month's ledger is joined with the credit sales and collections of the month's slips, and both
 * tables are found by the year and month in their names. A table that doesn't exist counts as 0.
 */
#include "inquiry/receivable.h"

#include "db/connection.h"
#include "db/schema.h"

TrsReceivable ReadTrsReceivable(Currency trsKey, const QString& workDateText)
{
    // Takes the "yymm" out of "yyyymmdd".
    const QString yymm = workDateText.mid(2, 4);
    const Dialect& d = MainConn.dialect();
    Currency base;
    Currency today;
    Currency collected;
    const QString ledger = QStringLiteral("TrsMast") + yymm;
    if (SchemaTableExists(MainConn, ledger) != 0) {
        const Recordset rs = MainConn.query(
            QStringLiteral("SELECT ") + d.moneySum(QStringLiteral("TmsMiMiji")) + QStringLiteral(" AS MiMiji, ")
                + d.moneySum(QStringLiteral("TmsMcMisu")) + QStringLiteral(" AS McMisu FROM ") + ledger
                + QStringLiteral(" WHERE TmsTrsKey=? AND substr(TmsDate, 1, 6)=?"),
            {trsKey, workDateText.left(6)});
        if (!rs.eof())
            base = rs.getMoney(QStringLiteral("McMisu")) - rs.getMoney(QStringLiteral("MiMiji"));
    }
    const QString slips = QStringLiteral("PanChit") + yymm;
    if (SchemaTableExists(MainConn, slips) != 0) {
        // GROUP BY gives no row where no slip matches, so that figure stays 0.
        auto part = [&](int ord, const QString& extra) {
            return QStringLiteral("SELECT %1 AS ORD, ").arg(ord) + d.moneySum(QStringLiteral("PctOiSang"))
                   + QStringLiteral(" AS OiSang, ") + d.moneySum(QStringLiteral("PctRGum"))
                   + QStringLiteral(" AS RGum FROM ") + slips
                   + QStringLiteral(" WHERE PctTrsKey=? AND PctJunsong=1") + extra + QStringLiteral(" GROUP BY PctTrsKey");
        };
        // The values follow the question marks in order: key, key, date, key.
        Recordset rs = MainConn.query(part(0, QString()) + QStringLiteral(" UNION ALL ")
                                          + part(1, QStringLiteral(" AND PctDate=?")) + QStringLiteral(" UNION ALL ")
                                          + part(2, QStringLiteral(" AND PctSss2=9")),
                                      {trsKey, trsKey, workDateText, trsKey});
        for (; !rs.eof(); rs.moveNext()) {
            switch (rs.getInt(QStringLiteral("ORD"))) {
            case 0: base += rs.getMoney(QStringLiteral("OiSang")); break;
            case 1: today = rs.getMoney(QStringLiteral("OiSang")); break;
            case 2: collected = rs.getMoney(QStringLiteral("RGum")); break;
            default: break;
            }
        }
    }
    // With a base of 130000, 10000 of it sold today, and 5000 collected, this returns 120000,
    // 10000, 5000 and 125000.
    return {base - today, today, collected, base - collected};
}
