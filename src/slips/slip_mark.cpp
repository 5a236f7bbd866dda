/*
 * Turns a slip's identifying fields into a text key or a counting query, and reads them from a
 * recordset. Optional fields take part only when set, so an absent one widens the match.
 */
#include "slips/slip_mark.h"

QString SlipMark::key() const
{
    // The letters keep optional fields apart: number 5 adds "/n5", customer 5 adds "/c5".
    QString k = date + u'/' + QString::number(posNo) + u'/' + wrtdate + u'/' + wrttime;
    if (chtNo)
        k += QStringLiteral("/n") + QString::number(*chtNo);
    if (hab)
        k += QStringLiteral("/h") + hab->toString();
    if (cstKey)
        k += QStringLiteral("/c") + cstKey->toString();
    return k;
}

int SlipsMarked(Connection& conn, const QString& table, const SlipMark& mark)
{
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table
                  + QStringLiteral(" WHERE PctDate=? AND PctPosNo=? AND PctWrtdate=? AND PctWrttime=?");
    SqlArgs args{mark.date, mark.posNo, mark.wrtdate, mark.wrttime};
    // Each condition is added together with its value, which keeps markers and arguments in step.
    if (mark.chtNo) {
        sql += QStringLiteral(" AND PctChtNo=?");
        args.emplace_back(*mark.chtNo);
    }
    if (mark.hab) {
        sql += QStringLiteral(" AND PctHab=?");
        args.emplace_back(*mark.hab);
    }
    if (mark.cstKey) {
        sql += QStringLiteral(" AND PctCstKey=?");
        args.emplace_back(*mark.cstKey);
    }
    return conn.query(sql, args).getInt(0);
}

SlipMark ReadSlipMark(const Recordset& rs, bool withHab, bool withCustomer)
{
    // chtNo stays unset here; a caller that wants to match by number must fill it in.
    SlipMark m;
    m.date = rs.getText(QStringLiteral("PctDate")).trimmed();
    m.posNo = rs.getInt(QStringLiteral("PctPosNo"));
    m.wrtdate = rs.getText(QStringLiteral("PctWrtdate")).trimmed();
    m.wrttime = rs.getText(QStringLiteral("PctWrttime")).trimmed();
    if (withHab)
        m.hab = rs.getMoney(QStringLiteral("PctHab"));
    if (withCustomer)
        m.cstKey = rs.getMoney(QStringLiteral("PctCstKey"));
    return m;
}
