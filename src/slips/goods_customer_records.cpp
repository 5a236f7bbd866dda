/*
 * Keeps the current goods and customer rows in two shared records, fills them from query results
 * and builds the update of a customer's totals. Clearing or reading the customer also calls
 * NoteCstTotalsAsRead, so the noted totals follow the record.
 */
#include "slips/goods_customer_records.h"

#include "db/db_settings.h"
#include "slips/customer_totals.h"
#include "slips/slip_reader.h"
#include "slips/slip_values.h"

using namespace slips;

GdsCodeRow GdsCodeRec;
CstCodeRow CurrentCstRec;

void ClearGdsCodeRec() { GdsCodeRec = GdsCodeRow{}; }

void ReadGdsCodeRec(const Recordset& rs)
{
    ReadRow(rs, GdsCodeRec);
    // The bonus-points mark counts only where the store has switched bonus points on; the
    // setting is read for every row.
    if (GetRegInt(QStringLiteral("PosGdsBnsPoint")) != 1)
        GdsCodeRec.GcdSss5 = 0;
}

// Takes the setting from the caller, so reading many rows needs one lookup instead of one per row.
// Any value but 1 clears the mark.
void ReadGdsCodeRec(const Recordset& rs, int32_t bonusPoint)
{
    ReadRow(rs, GdsCodeRec);
    if (bonusPoint != 1)
        GdsCodeRec.GcdSss5 = 0;
}

void ClearCurrentCstRec()
{
    CurrentCstRec = CstCodeRow{};
    // Must follow the reset, so that the totals noted are those of the empty record and not of the
    // previous customer.
    NoteCstTotalsAsRead();
}

void ReadCurrentCstRec(const Recordset& rs)
{
    ReadRow(rs, CurrentCstRec);
    NoteCstTotalsAsRead();   // the sale write applies the totals as a change from these
}

// Assigns the record's totals outright rather than adding to the stored ones, so CurrentCstRec
// must hold the customer's full new values. CcdKey picks the row.
QString gsCstCodeUptSql()
{
    const CstCodeRow& c = CurrentCstRec;
    const QString pad(19, QLatin1Char(' '));
    return QStringLiteral("Update CstCode Set ")
        + pad + QStringLiteral("CcdLpdate=") + StmtValue(c.CcdLpdate) + QStringLiteral(", CcdTcnt=") + StmtValue(c.CcdTcnt) + QLatin1Char(',')
        + pad + QStringLiteral("CcdTvelda=") + StmtValue(c.CcdTvelda) + QStringLiteral(", CcdTjumsu=") + StmtValue(c.CcdTjumsu) + QLatin1Char(',')
        + pad + QStringLiteral("CcdCnt=") + StmtValue(c.CcdCnt) + QStringLiteral(", CcdVelda=") + StmtValue(c.CcdVelda) + QLatin1Char(',')
        + pad + QStringLiteral("CcdJumsu=") + StmtValue(c.CcdJumsu) + QStringLiteral(" Where CcdKey=") + StmtValue(c.CcdKey);
}

// A state outside 1 to 3 gives an empty text.
QString CstStateText(int16_t state)
{
    switch (state) {
    case 1: return QStringLiteral("삭제");
    case 2: return QStringLiteral("중지");
    case 3: return QStringLiteral("보류");
    default: return {};
    }
}

QString CstDegreeText(int16_t degree)
{
    switch (degree) {
    case 1: return QStringLiteral("우대고객");
    case 2: return QStringLiteral("특별고객");
    case 3: return QStringLiteral("우수고객");
    case 4: return QStringLiteral("VIP고객");
    default: return {};
    }
}
