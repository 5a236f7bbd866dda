/*
 * Writes a sale's header and tender row into the local staging tables. QueueSaleForServer chooses
 * the table pair, sets ServerWriteMode and calls the two live writers, which send PanChitTsLive
 * and PanListTsLive; both must be filled beforehand. No transaction is opened here, so the rows
 * stand or fall with the caller's.
 */
#include "slips/cst_sale_queue.h"

#include "db/connection.h"
#include "db/cst_server.h"
#include "slips/cst_server_records.h"
#include "slips/slip_values.h"

using slips::BoundValue;

int16_t ServerWriteMode = 0;
int16_t SaleQueuedKind = 0;

namespace {

QString StagingTable(const char* base, int16_t kind)
{
    return QString::fromLatin1(base) + (kind == 1 ? QStringLiteral("On") : QStringLiteral("Off"));
}

bool Replacing() { return ServerWriteMode == 1; }

} // namespace

int PutChitRow(Connection& conn, const QString& table, const PanChitTsRec& r, bool replace)
{
    int deleted = 0;
    // The slip is identified by date parts, company number and slip number together; deleting by
    // that key first keeps a rewritten slip from standing there twice.
    if (replace)
        deleted = conn.execute(QStringLiteral(" Delete From ") + table
                                   + QStringLiteral(" Where PctYear=? And PctMon=? And PctDay=? And PctComNo=? "
                                                    "And PctChtNo=? "),
                               {BoundValue(r.PctYear), BoundValue(r.PctMon), BoundValue(r.PctDay),
                                BoundValue(r.PctComNo), BoundValue(r.PctChtNo)});
    const slips::BoundSql ins = slips::InsertBound(table, r);
    conn.execute(ins.sql, ins.args);
    return deleted;
}

void PutListRow(Connection& conn, const QString& table, const PanListTsRec& r, bool replace)
{
    if (replace)
        conn.execute(QStringLiteral(" Delete From ") + table
                         + QStringLiteral(" Where PclYear=? And PclMon=? And PclDay=? And PclComNo=? And PclChtNo=? "),
                     {BoundValue(r.PclYear), BoundValue(r.PclMon), BoundValue(r.PclDay), BoundValue(r.PclComNo),
                      BoundValue(r.PclChtNo)});
    const slips::BoundSql ins = slips::InsertBound(table, r);
    conn.execute(ins.sql, ins.args);
}

void WritePanChitOnOff(int16_t kind) { PutChitRow(PosConn, StagingTable("PanChit", kind), PanChitTsLive, Replacing()); }
void WritePanListOnOff(int16_t kind) { PutListRow(PosConn, StagingTable("PanList", kind), PanListTsLive, Replacing()); }

int16_t QueueSaleForServer(int16_t mode)
{
    // Cleared first, so that a return without a server, or a failed write, does not leave the kind
    // of the sale before.
    SaleQueuedKind = 0;
    if (CstServerState == 0)
        return 0;
    const int16_t kind = PosOnLineMode == 1 ? 1 : 2;
    // Must be set before the writers run, since they read it through Replacing().
    ServerWriteMode = mode;
    WritePanChitOnOff(kind);
    WritePanListOnOff(kind);
    SaleQueuedKind = kind;
    return kind;
}
