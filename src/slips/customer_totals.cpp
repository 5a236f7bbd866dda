/*
 * Writes a customer's totals as differences from a snapshot instead of as absolute values. The
 * snapshot is global and must be taken before the sale is added to CurrentCstRec; CstTotalsSent
 * then moves it forward. Build the SQL before calling CstTotalsSent, or the increments come out as
 * 0.
 */
#include "slips/customer_totals.h"

#include "core/pos_error.h"
#include "core/text_width.h"
#include "db/connection.h"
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
    // Read as 100 and now 130 gives "+30"; now 70 gives "-30". Without COALESCE a NULL column
    // would stay NULL and lose the sale.
    const Currency d = now - read;
    const QString name = QLatin1String(col);
    QString s = name + QStringLiteral("=COALESCE(") + name + QStringLiteral(",0)");
    if (d < Currency())
        s += QStringLiteral("-") + (-d).toString();
    else
        s += QStringLiteral("+") + d.toString();
    return s;
}

void AddTo(CstTotalsRec& t, const CstTotalsRec& d, int64_t sign)
{
    t.CcdTcnt += d.CcdTcnt * sign;
    t.CcdTvelda += d.CcdTvelda * sign;
    t.CcdTjumsu += d.CcdTjumsu * sign;
    t.CcdCnt += d.CcdCnt * sign;
    t.CcdVelda += d.CcdVelda * sign;
    t.CcdJumsu += d.CcdJumsu * sign;
}

} // namespace

CstTotalsRec CstTotalsChange()
{
    const CstCodeRow& c = CurrentCstRec;
    const CstTotalsRec& r = CstTotalsAsRead;
    // The keys are not compared here, so the result means something only while the snapshot
    // belongs to the current customer.
    return {c.CcdKey, c.CcdTcnt - r.CcdTcnt, c.CcdTvelda - r.CcdTvelda, c.CcdTjumsu - r.CcdTjumsu,
            c.CcdCnt - r.CcdCnt, c.CcdVelda - r.CcdVelda, c.CcdJumsu - r.CcdJumsu};
}

QString gsCstCodeIncSql()
{
    const CstCodeRow& c = CurrentCstRec;
    const CstTotalsRec& r = CstTotalsAsRead;
    if (r.CcdKey != c.CcdKey)
        throw PosError(kErrInvalidCall, QStringLiteral("고객 누계를 읽어 둔 값이 없어 이번 판매분을 알 수 없습니다 (고객 ")
                                            + c.CcdKey.toString() + QStringLiteral(")."));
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

void CstTotalsSent(Connection& conn)
{
    // Held by value for the callback, because CurrentCstRec may have moved on by the time the
    // transaction ends.
    const CstTotalsRec sent = CstTotalsChange();
    AddTo(CstTotalsAsRead, sent, 1);
    // Taken back in whatever order the work of a rolled-back transaction runs.
    conn.atTransEnd([sent](Connection&, bool committed) {
        // Only this send's share is taken back, so several sends in one transaction undo
        // correctly. If another customer has been read since, the snapshot is left alone.
        if (!committed && CstTotalsAsRead.CcdKey == sent.CcdKey)
            AddTo(CstTotalsAsRead, sent, -1);
    });
}
