/*
 * Runs the queries behind the delivery windows. Sales and their goods come from month tables on
 * MainConn, while open holds come from fixed tables on PosConn. The Load functions return plain
 * rows, whose date and slip number are the key for the next step: the goods of a sale or the
 * recall of a hold. RecallDeliveryHold returns no rows but fills the shared hold records, which it
 * clears before reading and again when reading fails.
 */
#include "print/delivery_lists.h"

#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "print/receipt_text.h"
#include "slips/hold_records.h"
#include "slips/key_lookups.h"
#include "slips/record_fields.h"
#include "slips/sale_records.h"

namespace {

bool IsChitDate(const QString& d)
{
    // Checks length and digits only, not whether the month and day exist in the calendar.
    return d.size() == 8 && IsAllDigits(d);
}

// The month table of a "yyyymmdd" date; PosError for any other text.
QString MonthTable(const QString& base, const QString& date)
{
    if (!IsChitDate(date))
        throw PosError(kErrInvalidCall, QStringLiteral("Invalid slip date (%1)").arg(date));
    // The table name is joined into the SQL text and cannot be a bound parameter, which is why the
    // date is checked first. "20240315" selects the table for year 2024, month 3.
    return MonthTableName(QString(), base, MonthCode(date.left(4).toInt(), date.mid(4, 2).toInt()));
}

} // namespace

std::vector<DeliverySaleRow> LoadDeliverySales(const QString& workDate, int32_t posNo)
{
    Recordset rs;
    // The LEFT JOIN keeps sales without a customer on file. CcdKey is taken from the sale, not
    // from CstCode, so the key is still there for the server lookup below when the store has no
    // such customer.
    RsOpen(MainConn, rs,
           QStringLiteral(" SELECT A.PctWrtTime, B.CcdName, A.PctCstKey AS CcdKey, A.PctHab, A.PctDate, A.PctChtNo "
                          " FROM ") + MonthTable(QStringLiteral("PanChit"), workDate)
               + QStringLiteral(" A LEFT JOIN CstCode B ON A.PctCstKey=B.CcdKey "
                                " WHERE A.PctDate=? AND A.PctPosNo=? "
                                " ORDER BY A.PctWrtTime DESC, A.PctChtNo DESC LIMIT 20 "),
           {workDate, posNo});
    std::vector<DeliverySaleRow> rows;
    for (; !rs.eof(); rs.moveNext()) {
        DeliverySaleRow r;
        r.customerName = StrNz(rs.value(QStringLiteral("CcdName")));
        r.total = CurNz(rs.value(QStringLiteral("PctHab")));
        r.date = StrNz(rs.value(QStringLiteral("PctDate")));
        r.chtNo = ToInt32(CurNz(rs.value(QStringLiteral("PctChtNo"))));
        r.cstKey = CurNz(rs.value(QStringLiteral("CcdKey")));
        r.wrtTime = StrNz(rs.value(QStringLiteral("PctWrtTime")));
        // A customer server knows the customer's current name.
        if (!r.cstKey.isZero() && (CstServerState == 1 || CstServerState == 2)) {
            // Either lookup leaves its name in the shared CstLookupRec, so loading this list
            // overwrites that record. A zero result keeps the name from the join. The lookup runs
            // once per sale with a customer, at most 20 times.
            const Currency no = CstServerState == 1 ? LookupCstInCstCodeTs(r.cstKey) : LookupCstOnServer(r.cstKey);
            if (!no.isZero())
                r.customerName = CstLookupRec.Name;
        }
        rows.push_back(r);
    }
    RsClose(rs);
    return rows;
}

std::vector<DeliveryGoodsRow> LoadDeliverySaleGoods(const QString& saleDate, int32_t chtNo)
{
    // The month comes from the sale's own date. The lines hold that date in three number columns,
    // so "20240315" is bound as 2024, 3 and 15.
    const QString table = MonthTable(QStringLiteral("PanGods"), saleDate);
    Recordset rs;
    RsOpen(MainConn, rs,
           QStringLiteral(" SELECT B.GcdName, B.GcdKyg, A.PcgSeqNo, A.PcgSu, A.PcgDanga, A.PcgGum, B.GcdBarcode "
                          " FROM ") + table
               + QStringLiteral(" A LEFT JOIN GdsCode B ON A.PcgGdsKey=B.GcdKey "
                                " WHERE A.PcgYear=? AND A.PcgMon=? AND A.PcgDay=? AND A.PcgChtNo=? "
                                " ORDER BY A.PcgSeqNo "),
           {saleDate.left(4).toInt(), saleDate.mid(4, 2).toInt(), saleDate.mid(6, 2).toInt(), chtNo});
    std::vector<DeliveryGoodsRow> rows;
    for (; !rs.eof(); rs.moveNext()) {
        DeliveryGoodsRow g;
        g.seqNo = ToInt32(CurNz(rs.value(QStringLiteral("PcgSeqNo"))));
        g.name = TextNz(rs.value(QStringLiteral("GcdName")));
        g.kyg = TextNz(rs.value(QStringLiteral("GcdKyg")));
        g.qty = CurNz(rs.value(QStringLiteral("PcgSu")));
        g.price = CurNz(rs.value(QStringLiteral("PcgDanga")));
        g.amount = CurNz(rs.value(QStringLiteral("PcgGum")));
        g.barcode = TextNz(rs.value(QStringLiteral("GcdBarcode")));
        rows.push_back(g);
    }
    RsClose(rs);
    return rows;
}

QString DeliveryContentPiece(const QString& name, const QString& kyg, const QString& qtyText)
{
    // 20, 16 and 4 bytes make a 40-byte piece. The slip's content section cuts its pieces after
    // byte 20, which puts the name on one line and size with quantity on the next, so these widths
    // and that cut must change together.
    return LeftBytes(TrimBlanks(name), 20) + LeftBytes(TrimBlanks(kyg), 16) + NumField(TrimBlanks(qtyText), 4);
}

Currency DeliveryCopiesProposed(const QString& stored)
{
    const Currency c = CurNz(stored);
    // Out-of-range values fall back to 2 instead of moving to the nearest limit: 0 and 4 both give
    // 2, while 1.5 is proposed as it stands.
    return c < Currency::fromInt(1) || c > Currency::fromInt(3) ? Currency::fromInt(2) : c;
}

Currency DeliveryCopiesEntered(const std::optional<QString>& entry)
{
    // A cancelled dialog becomes a zero amount and so falls under the below-1 rule.
    Currency c = entry ? CurNz(*entry) : Currency();
    if (c < Currency::fromInt(1))
        c = Currency::fromInt(2);
    // Unlike the proposal, a typed 5 is lowered to 3, not replaced by 2.
    if (c > Currency::fromInt(3))
        c = Currency::fromInt(3);
    return c;
}

std::vector<PendingDeliveryRow> LoadPendingDeliveries(int32_t posNo)
{
    Recordset holds;
    RsOpen(PosConn, holds,
           QStringLiteral(" SELECT BctWrtTime, BctHab, BctDate, BctChtNo FROM BdlChit "
                          " WHERE BctPosNo=? AND BctSss2=0 AND BctCommit=0 "
                          " ORDER BY BctDate DESC, BctWrtTime DESC, BctChtNo DESC LIMIT 100 "),
           {posNo});
    std::vector<PendingDeliveryRow> rows;
    // A recordset of its own, reopened for each hold, because the outer one is still being stepped
    // through. Of lines with equal amounts the lowest sequence number wins: 5000, 8000, 8000 gives
    // the second line.
    Recordset top;
    for (; !holds.eof(); holds.moveNext()) {
        PendingDeliveryRow r;
        r.date = StrNz(holds.value(QStringLiteral("BctDate")));
        r.wrtTime = StrNz(holds.value(QStringLiteral("BctWrtTime")));
        r.total = CurNz(holds.value(QStringLiteral("BctHab")));
        r.chtNo = ToInt32(CurNz(holds.value(QStringLiteral("BctChtNo"))));
        // The hold's line with the largest amount, whose name is on file or not.
        if (RsOpen(PosConn, top,
                   QStringLiteral(" SELECT B.GnaGdsName, A.BcgGum FROM BdlGods A "
                                  " LEFT JOIN GdsName B ON A.BcgGdsKey=B.GnaGdsKey "
                                  " WHERE A.BcgDate=? AND A.BcgChtNo=? "
                                  " ORDER BY A.BcgGum DESC, A.BcgSeqNo LIMIT 1 "),
                   {r.date, r.chtNo})
            > 0) {
            // Set apart from the name, so that a hold whose top line has no name on file can be
            // told from a hold without lines.
            r.hasLine = true;
            r.topName = StrNz(top.value(QStringLiteral("GnaGdsName")));
        }
        rows.push_back(r);
    }
    RsClose(top);
    RsClose(holds);
    return rows;
}

namespace {

void ClearDeliveryHoldRecords()
{
    ClearBdlChitRec();
    ClearBdlGodsRec();
    ClearBdlGodsSpeedRec();
}

} // namespace

bool RecallDeliveryHold(const QString& date, int32_t chtNo)
{
    // The sale's header and lines are cleared before the hold is looked up, and they are not
    // restored when the result is false or an exception leaves. Call this only when the current
    // sale may be dropped.
    ClearPanChitRec();
    ClearPanGodsRec();
    // A shorter hold after a longer one must not keep the longer one's lines.
    ClearDeliveryHoldRecords();
    try {
        Recordset rs;
        if (RsOpen(PosConn, rs, QStringLiteral(" SELECT * FROM BdlChit WHERE BctDate=? AND BctChtNo=? "), {date, chtNo})
            == 0)
            return false;
        // The header must be copied out before the next query, which reuses the same recordset.
        ReadBdlChitRec(rs);
        const int lines = RsOpen(PosConn, rs,
                                 QStringLiteral(" SELECT * FROM BdlGods WHERE BcgDate=? AND BcgChtNo=? ORDER BY BcgSeqNo "),
                                 {date, chtNo});
        // Slots count from 1 in query order, not by the stored number: lines numbered 1, 3 and 4
        // are handed slots 1, 2 and 3. Lines beyond kLastLine are not read.
        for (int i = 1; i <= lines && i <= slips::kLastLine; ++i, rs.moveNext())
            ReadBdlGodsRec(rs, i);
        const int texts = RsOpen(
            PosConn, rs,
            QStringLiteral(" SELECT * FROM BdlGodsSpeed WHERE BcgSDate=? AND BcgSChtNo=? ORDER BY BcgSSeqNo "),
            {date, chtNo});
        // Counted separately from the goods lines, since a hold may have a different number of
        // these rows.
        for (int j = 1; j <= texts && j <= slips::kLastLine; ++j, rs.moveNext())
            ReadBdlGodsSpeedRec(rs, j);
        RsClose(rs);
    } catch (...) {
        // Half a hold is no hold: the sales screen must not load it.
        ClearDeliveryHoldRecords();
        // The caller still gets the original error, with the hold records empty.
        throw;
    }
    return true;
}
