/*
 * Works out what a sale account owes in the work month and fetches its credit limit, all through
 * MainConn. The limit lands in one shared record that the next load overwrites, while the balances
 * are returned to the caller. AccountBalance starts from GetTrsMonthMisu's ledger figure and
 * adjusts it with sums from the same month's slip table, both tables being picked by the WorkDate
 * suffix.
 */
#include "slips/partner_lookup.h"

#include "core/session.h"
#include "core/sql_text.h"
#include "core/values.h"
#include "db/connection.h"
#include "slips/text_date_routines.h"

TrsLimitResultRec TrsLimitResult;

void LoadTrsMisuLimit(Currency trsKey)
{
    // Cleared before the query, so a key TrsCode lacks, or a query that throws, cannot leave the
    // previous partner's limit behind.
    TrsLimitResult = TrsLimitResultRec{};
    Recordset rs;
    if (RsOpen(MainConn, rs,
               QStringLiteral(" SELECT TcdKey, TcdNo, TcdName, TcdSss5, TcdVelda "
                              " FROM TrsCode "
                              " WHERE TcdKey=")
                   + trsKey.toString() + QStringLiteral(" "))
        > 0) {
        TrsLimitResult.TcdSss5 = ToInt16(rs.getMoney(QStringLiteral("TcdSss5")));
        TrsLimitResult.TcdVelda = rs.getMoney(QStringLiteral("TcdVelda"));
    }
    RsClose(rs);
}

Currency GetTrsMonthMisu(Currency trsKey)
{
    const QString today = FormatDateText(WorkDate.Year, WorkDate.Month, WorkDate.Day, 0, 0);
    const QString suffix = FormatYymm(WorkDate.Year, WorkDate.Month);
    const Dialect& d = MainConn.dialect();
    Recordset rs;
    Currency misu;
    // With GROUP BY, a partner without ledger rows this month yields no row at all, and misu keeps
    // its initial value.
    if (RsOpen(MainConn, rs,
               QStringLiteral(" SELECT TmsTrsKey, ") + d.moneySum(QStringLiteral("TmsMiMiji"))
                   + QStringLiteral(" AS TmsMiMiji, ") + d.moneySum(QStringLiteral("TmsMcMisu"))
                   + QStringLiteral(" AS TmsMcMisu "
                                    " FROM TrsMast")
                   + suffix + QStringLiteral(" WHERE TmsTrsKey=") + trsKey.toString()
                   + QStringLiteral("   AND substr(TmsDate, 1, 6)=?")
                   + QStringLiteral(" GROUP BY TmsTrsKey "),
               {today.left(6)})
        > 0)
        misu = rs.getMoney(QStringLiteral("TmsMcMisu")) - rs.getMoney(QStringLiteral("TmsMiMiji"));
    RsClose(rs);
    return misu;
}

Currency AccountBalance(Currency trsKey)
{
    const QString suffix = FormatYymm(WorkDate.Year, WorkDate.Month);
    const Dialect& d = MainConn.dialect();
    Currency balance = GetTrsMonthMisu(trsKey);
    // Tag 0: credit parts of the slips on the server; tag 2: the collection slips among them.
    Recordset rs = MainConn.query(
        QStringLiteral(" SELECT 0 AS ORD, ") + d.moneySum(QStringLiteral("PctOisang"))
            + QStringLiteral(" AS Gum FROM PanChit") + suffix
            + QStringLiteral(" WHERE PctTrsKey=? AND PctJunsong=1 GROUP BY PctTrsKey "
                             " UNION ALL "
                             " SELECT 2 AS ORD, ")
            + d.moneySum(QStringLiteral("PctRGum")) + QStringLiteral(" AS Gum FROM PanChit") + suffix
            + QStringLiteral(" WHERE PctTrsKey=? AND PctJunsong=1 AND PctSss2=9 GROUP BY PctTrsKey "),
        {trsKey, trsKey});
    for (; !rs.eof(); rs.moveNext()) {
        const Currency gum = rs.getMoney(QStringLiteral("Gum"));
        // The tag decides the sign, so row order does not matter, and a part without slips has no
        // row and changes nothing. Ledger 50000, credit 30000 and collections 10000 give 70000.
        balance = rs.getInt(QStringLiteral("ORD")) == 0 ? balance + gum : balance - gum;
    }
    return balance;
}
