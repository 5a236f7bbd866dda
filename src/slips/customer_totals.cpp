#include "slips/customer_totals.h"

#include "slips/goods_customer_records.h"
#include "slips/slip_values.h"

CstTotalsRec CstTotalsAsRead;

void NoteCstTotalsAsRead()
{
    const CstCodeRow& c = CurrentCstRec;
    CstTotalsAsRead = {c.CcdKey, c.CcdTcnt, c.CcdTvelda, c.CcdTjumsu, c.CcdCnt, c.CcdVelda, c.CcdJumsu};
}

namespace {

// "Col=COALESCE(Col,0)+5" or "...-5".
QString Increment(const char* col, Currency now, Currency read)
{
    const Currency d = now - read;
    const QString name = QLatin1String(col);
    QString s = name + QStringLiteral("=COALESCE(") + name + QStringLiteral(",0)");
    if (d < Currency())
        s += QStringLiteral("-") + (-d).toString();
    else
        s += QStringLiteral("+") + d.toString();
    return s;
}

} // namespace

QString gsCstCodeIncSql()
{
    const CstCodeRow& c = CurrentCstRec;
    const CstTotalsRec& r = CstTotalsAsRead;
    if (r.CcdKey != c.CcdKey)
        return gsCstCodeUptSql();
    const QString pad(19, QLatin1Char(' '));
    return QStringLiteral("Update CstCode Set ")
        + pad + QStringLiteral("CcdLpdate=") + slips::StmtValue(c.CcdLpdate) + QStringLiteral(", ")
        + Increment("CcdTcnt", c.CcdTcnt, r.CcdTcnt) + QStringLiteral(",")
        + pad + Increment("CcdTvelda", c.CcdTvelda, r.CcdTvelda) + QStringLiteral(", ")
        + Increment("CcdTjumsu", c.CcdTjumsu, r.CcdTjumsu) + QStringLiteral(",")
        + pad + Increment("CcdCnt", c.CcdCnt, r.CcdCnt) + QStringLiteral(", ")
        + Increment("CcdVelda", c.CcdVelda, r.CcdVelda) + QStringLiteral(",")
        + pad + Increment("CcdJumsu", c.CcdJumsu, r.CcdJumsu)
        + QStringLiteral(" Where CcdKey=") + slips::StmtValue(c.CcdKey);
}
