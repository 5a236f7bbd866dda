#include "slips/card_log.h"

#include "core/money_ops.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/table_catalogue.h"
#include "platform/services.h"

CardLogRow CardLogRec;

namespace {

// A text value cut to its column's width in code page 949 bytes.
QString ColumnText(const char* column, const QString& v)
{
    const int width = db::CharColumnWidth(u"CardLog", QString::fromLatin1(column));
    return width > 0 ? CutWidth(v, width) : v;
}

const QString kInsSql = QStringLiteral(
    " INSERT INTO CardLog(ClgDate, ClgTime, ClgPosNo, ClgPsnKey, ClgChtNo, "
    "                     ClgData, ClgGbn, ClgDanID, ClgVanGbn, ClgSss1, "
    "                     ClgSss2, ClgSss3, ClgSss4, ClgSss5) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

SqlArgs InsArgs(const CardLogRow& r)
{
    return {ColumnText("ClgDate", r.ClgDate), ColumnText("ClgTime", r.ClgTime), int(r.ClgPosNo), r.ClgPsnKey,
            int(r.ClgChtNo), ColumnText("ClgData", r.ClgData), int(r.ClgGbn), ColumnText("ClgDanID", r.ClgDanID),
            int(r.ClgVanGbn), int(r.ClgSss1), int(r.ClgSss2), int(r.ClgSss3), int(r.ClgSss4), int(r.ClgSss5)};
}

// Gives the row the next number of its date and inserts it.
void NumberAndInsert(Connection& conn, CardLogRow& r)
{
    Recordset rs;
    int32_t next = 1;
    if (RsOpen(conn, rs, QStringLiteral("  SELECT MAX(ClgChtNo) AS ClgChtNo FROM CardLog WHERE ClgDate=? "), {r.ClgDate}) > 0)
        next = ToInt32(rs.getMoney(QStringLiteral("ClgChtNo"))) + 1;
    RsClose(rs);
    r.ClgChtNo = next;
    conn.execute(kInsSql, InsArgs(r));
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
    return kInsSql;
}

SqlArgs CardLogInsArgs()
{
    return InsArgs(CardLogRec);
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
