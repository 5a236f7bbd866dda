/*
 * Empties the local queue of sales onto the customer server, one sale at a time. SendQueuedSales
 * reads the queue, loads each sale into the shared PanChitTsStaged and PanListTsStaged, makes sure
 * the month's server tables exist, and lets SendOne write the sale and delete its queue rows.
 * WriteQueuedChit takes its data from those shared records, so they must be filled before it is
 * called. The first PosError ends the run, and the sales not yet sent stay queued.
 */
#include "exchange/cst_queue_send.h"

#include "core/daily_log.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "exchange/server_tables.h"
#include "slips/cst_sale_queue.h"
#include "slips/cst_server_records.h"
#include "slips/slip_values.h"
#include "slips/text_date_routines.h"

#include <QDebug>

using slips::BoundValue;

namespace {

// Both transactions of a sale end together: the server's first, so that a failure between the
// two leaves the sale queued (and sent again without counting twice), never lost.
void SendOne(const QString& monthText, int32_t listCount, int16_t year, int16_t month, int16_t day, int32_t chtNo)
{
    // If either write throws, both scopes end without a commit and the sale stays in the queue as
    // it was.
    TransScope local(PosConn);
    TransScope server(CstServerConn);
    WriteQueuedChit(monthText, listCount);
    DeleteQueuedSale(year, month, day, chtNo);
    server.commit();
    local.commit();
}

} // namespace

int32_t LoadQueuedList(int16_t kind, int16_t year, int16_t month, int16_t day, int32_t chtNo)
{
    const QString table = kind == 1 ? QStringLiteral("PanListOn") : QStringLiteral("PanListOff");
    const Recordset rs = PosConn.query(QStringLiteral(" Select * From ") + table
                                           + QStringLiteral(" Where PclYear=? And PclMon=? And PclDay=? And PclChtNo=? "
                                                            "And PclSel=0 Order By PclYear, PclMon, PclDay, PclChtNo "),
                                       {BoundValue(year), BoundValue(month), BoundValue(day), BoundValue(chtNo)});
    Recordset row = rs;
    // Each row read overwrites the same shared record, so the count returned can be higher than
    // the one row kept.
    for (row.moveFirst(); !row.eof(); row.moveNext())
        ReadPanListTsRec(row);
    return rs.recordCount();
}

void WriteQueuedChit(const QString& monthText, int32_t listCount)
{
    Connection& conn = CstServerConn;
    const PanChitTsRec& c = PanChitTsStaged;
    // A header already there means this sale was counted when it first reached the server.
    const bool held = PutChitRow(conn, QStringLiteral("PanChitT") + monthText, c, true) > 0;
    // Without a tender row there are no amounts to add, so only the header is written.
    if (listCount <= 0)
        return;
    const PanListTsRec& l = PanListTsStaged;
    PutListRow(conn, QStringLiteral("PanListT") + monthText, l, true);
    // Tested after the tender row is written: a sale sent again still has that row replaced, and
    // only the totals are left alone.
    if (c.PctCSTKey.isZero() || held)
        return;
    // A total that is NULL would stay NULL when added to, so it counts as 0 first.
    conn.execute(QStringLiteral(" Update CstCode Set CcdTcnt=COALESCE(CcdTcnt,0)+1, CcdTvelda=COALESCE(CcdTvelda,0)+?, "
                                "CcdTjumsu=COALESCE(CcdTjumsu,0)+?, CcdCnt=COALESCE(CcdCnt,0)+1, "
                                "CcdVelda=COALESCE(CcdVelda,0)+?, CcdJumsu=COALESCE(CcdJumsu,0)+? Where CcdKey=? "),
                 {BoundValue(l.PclGum01), BoundValue(l.PclGum02), BoundValue(l.PclGum01), BoundValue(l.PclGum02),
                  BoundValue(c.PctCSTKey)});
}

QueueSendResult SendQueuedSales(const std::function<void(int percent)>& progress)
{
    QueueSendResult result;
    auto report = [&](int percent) {
        if (progress)
            progress(percent);
    };
    report(0);
    try {
        Recordset queue =
            PosConn.query(QStringLiteral(" Select * From PanChitOn Order By PctYear, PctMon, PctDay, PctChtNo "));
        result.Queued = queue.recordCount();
        QString lastMonth;
        for (int i = 1; !queue.eof(); ++i, queue.moveNext()) {
            // Three sales report 33, 66 and 100. An empty queue never gets here, so the division
            // has a count above 0.
            report(int(double(i) / result.Queued * 100));
            const auto year = int16_t(queue.getInt(QStringLiteral("PctYear")));
            const auto month = int16_t(queue.getInt(QStringLiteral("PctMon")));
            const auto day = int16_t(queue.getInt(QStringLiteral("PctDay")));
            const int32_t chtNo = queue.getInt(QStringLiteral("PctChtNo"));
            const QString monthText = FormatYymm(year, month);
            ClearPanChitTsRec();
            ReadPanChitTsRec(queue);
            // Cleared for each sale, since one without tender rows would otherwise keep the
            // previous sale's amounts in the shared record.
            ClearPanListTsRec();
            const int32_t listCount = LoadQueuedList(1, year, month, day, chtNo);
            // The queue is sorted by year and month, so comparing with the last month is enough to
            // check each month's tables once.
            if (monthText != lastMonth) {
                EnsureServerTables(CalcYymm(year, month));
                lastMonth = monthText;
            }
            SendOne(monthText, listCount, year, month, day, chtNo);
            // Counted only after both commits, so Sent leaves out the sale that failed.
            ++result.Sent;
        }
    } catch (const PosError& e) {
        result.Error = e.description();
        WriteLog(kLogCodeQueueSendStopped, QStringLiteral("통합고객 전송 중단 (%1/%2건 전송): ")
                                               .arg(result.Sent)
                                               .arg(result.Queued)
                                           + e.description());
    }
    // Reported after a stop as well; only Error tells whether the queue went through.
    report(100);
    return result;
}

void DeleteQueuedSale(int16_t year, int16_t month, int16_t day, int32_t chtNo)
{
    // Both deletes bind the same four values, so their conditions must keep the order year, month,
    // day, number.
    const SqlArgs key = {BoundValue(year), BoundValue(month), BoundValue(day), BoundValue(chtNo)};
    PosConn.execute(QStringLiteral(" Delete From PanChitOn Where PctYear=? And PctMon=? And PctDay=? And PctChtNo=? "),
                    key);
    PosConn.execute(
        QStringLiteral(" Delete From PanListOn Where PclYear=? And PclMon=? And PclDay=? And PclChtNo=? And PclSel=0 "),
        key);
}
