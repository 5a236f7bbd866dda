/*
 * Writes one ZevKorea value by looking for the key's row and then updating or inserting it, all in
 * one transaction on MainConn. Only a PosError is swallowed; another exception type would still
 * reach the caller.
 */
#include "slips/korea_key.h"

#include "core/pos_error.h"
#include "core/text_width.h"
#include "db/connection.h"

void SaveKoreaKey(const QString& key, const QString& text)
{
    const QString k = key.trimmed();
    // Trimmed before the cut, so leading blanks don't use up the 50 columns.
    const QString value = CutWidth(text.trimmed(), 50);
    try {
        TransScope trans(MainConn);
        const Recordset rs =
            MainConn.query(QStringLiteral("SELECT RegKey FROM ZevKorea WHERE RegKey = ?"), {k});
        if (rs.recordCount() > 0)
            MainConn.execute(QStringLiteral("UPDATE ZevKorea SET RegChar = ? WHERE RegKey = ?"), {value, k});
        else
            MainConn.execute(QStringLiteral("INSERT INTO ZevKorea (RegKey, RegInt, RegChar, RegText, RegSss1, "
                                            "RegSss2, RegSss3, RegSss4, RegSss5) VALUES (?, 0, ?, '', 0, 0, 0, 0, 0)"),
                             {k, value});
        trans.commit();
    } catch (const PosError&) {
        // The stamp is a courtesy to the back office; the sale goes on without it.
    }
}
