#include "slips/card_log.h"

#include "core/money_ops.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/table_catalogue.h"
#include "platform/services.h"

CardLogRow CardLogRec;

namespace {

// A text value cut to its column's width in code page 949 bytes, quoted.
QString ColumnText(const char* column, const QString& v)
{
    const int width = db::CharColumnWidth(u"CardLog", QString::fromLatin1(column));
    return SqlQuote(width > 0 ? CutWidth(v, width) : v);
}

QString Num(long long v)
{
    return QString::number(v);
}

QString InsSql(const CardLogRow& r)
{
    return QStringLiteral(" INSERT INTO CardLog(ClgDate, ClgTime, ClgPosNo, ClgPsnKey, ClgChtNo, "
                          "                     ClgData, ClgGbn, ClgDanID, ClgVanGbn, ClgSss1, "
                          "                     ClgSss2, ClgSss3, ClgSss4, ClgSss5) VALUES(")
           + ColumnText("ClgDate", r.ClgDate) + u',' + ColumnText("ClgTime", r.ClgTime) + u',' + Num(r.ClgPosNo)
           + u',' + r.ClgPsnKey.toString() + u',' + Num(r.ClgChtNo) + u',' + ColumnText("ClgData", r.ClgData) + u','
           + Num(r.ClgGbn) + u',' + ColumnText("ClgDanID", r.ClgDanID) + u',' + Num(r.ClgVanGbn) + u','
           + Num(r.ClgSss1) + u',' + Num(r.ClgSss2) + u',' + Num(r.ClgSss3) + u',' + Num(r.ClgSss4) + u','
           + Num(r.ClgSss5) + u')';
}

// Gives the row the next number of its date and inserts it.
void NumberAndInsert(Connection& conn, CardLogRow& r)
{
    Recordset rs;
    int32_t next = 1;
    if (RsOpen(conn, rs,
               QStringLiteral("  SELECT MAX(ClgChtNo) AS ClgChtNo FROM CardLog WHERE ClgDate=") + SqlQuote(r.ClgDate)
                   + QStringLiteral(" "))
        > 0)
        next = ToInt32(CurNz(rs.value(QStringLiteral("ClgChtNo")))) + 1;
    RsClose(rs);
    r.ClgChtNo = next;
    conn.execute(InsSql(r));
}

} // namespace

void ClearCardLogRec()
{
    CardLogRec = CardLogRow{};
}

void FillCardLogRec(const QString& text, int16_t kind)
{
    const QDateTime now = platform::Now();
    CardLogRec.ClgData = StripChar(text, QStringView(u"\u0000", 1));
    CardLogRec.ClgDate = now.toString(QStringLiteral("yyyyMMdd"));
    CardLogRec.ClgTime = now.toString(QStringLiteral("HHmmss"));
    CardLogRec.ClgPosNo = PosSettings.giSetPosNo;
    CardLogRec.ClgDanID = PosSettings.gsSetDanId;
    CardLogRec.ClgVanGbn = PosSettings.giSetVan;
    CardLogRec.ClgPsnKey = LoginUser.LogPsnKey;
    CardLogRec.ClgChtNo = 0;
    CardLogRec.ClgGbn = kind;
    CardLogRec.ClgSss1 = CardLogRec.ClgSss2 = CardLogRec.ClgSss3 = CardLogRec.ClgSss4 = CardLogRec.ClgSss5 = 0;
}

QString CardLogInsSql()
{
    return InsSql(CardLogRec);
}

// Offline PosConn shares the sale's link, and online it may be inside the payment's transaction:
// the row must not go with a rollback of the payment. It is written at once and, should the open
// transaction roll back, written again after it under the next free number.
void WriteCardLog()
{
    auto row = std::make_shared<CardLogRow>(CardLogRec);
    PosConn.executeLasting([row](Connection& conn) { NumberAndInsert(conn, *row); });
    CardLogRec.ClgChtNo = row->ClgChtNo;
}
