#include "exchange/cst_server_post.h"

#include "core/session.h"
#include "core/text_width.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "exchange/cst_queue_send.h"
#include "slips/cst_sale_queue.h"
#include "slips/cst_server_records.h"
#include "slips/slip_values.h"

using slips::BoundValue;

namespace {

// The server's tables follow the work date, not the slip's own date.
QString ServerTable(const char* base)
{
    return MonthTableName(QString(), QString::fromLatin1(base), MonthCode(WorkDate.Year, WorkDate.Month));
}

bool Replacing() { return ServerWriteMode == 1; }

// Whether the sale in hand already waits in that queue; either way the row is taken.
bool TakeQueued(int16_t kind)
{
    const bool queued = SaleQueuedKind == kind;
    SaleQueuedKind = 0;
    return queued;
}

// The live post of a queued sale: the server's rows and the queue row's removal end together, the
// server's first, so that a failure between the two leaves the row for the sender, which then
// replaces the rows there without counting the customer again.
void PostQueuedSale(int16_t mode)
{
    ServerWriteMode = mode;
    TransScope local(PosConn);
    TransScope server(CstServerConn);
    WriteServerPanChitT();
    WriteServerPanListT();
    UpdateServerCstTotals();
    const PanChitTsRec& c = PanChitTsLive;
    DeleteQueuedSale(c.PctYear, c.PctMon, c.PctDay, c.PctChtNo);
    server.commit();
    local.commit();
}

void Staging(int16_t mode, int16_t kind)
{
    ServerWriteMode = mode;
    TransScope trans(PosConn);
    WritePanChitOnOff(kind);
    WritePanListOnOff(kind);
    trans.commit();
}

} // namespace

void WriteServerPanChitT() { PutChitRow(CstServerConn, ServerTable("PanChitT"), PanChitTsLive, Replacing()); }
void WriteServerPanListT() { PutListRow(CstServerConn, ServerTable("PanListT"), PanListTsLive, Replacing()); }

void UpdateServerCstTotals()
{
    const CstTotalsRec& d = CstServerChange;
    if (d.CcdKey != CstServerRec.CcdKey)
        throw PosError(kErrInvalidCall, QStringLiteral("이번 판매의 고객 누계 변동을 알 수 없습니다 (고객 ")
                                            + CstServerRec.CcdKey.toString() + QStringLiteral(")."));
    CstServerConn.execute(QStringLiteral(" Update CstCode Set CcdLpDate=?, CcdTcnt=COALESCE(CcdTcnt,0)+?, "
                                         "CcdTvelda=COALESCE(CcdTvelda,0)+?, CcdTjumsu=COALESCE(CcdTjumsu,0)+?, "
                                         "CcdCnt=COALESCE(CcdCnt,0)+?, CcdVelda=COALESCE(CcdVelda,0)+?, "
                                         "CcdJumsu=COALESCE(CcdJumsu,0)+? Where CcdKey=? "),
                          {BoundValue(CstServerRec.CcdLpdate), BoundValue(d.CcdTcnt), BoundValue(d.CcdTvelda),
                           BoundValue(d.CcdTjumsu), BoundValue(d.CcdCnt), BoundValue(d.CcdVelda),
                           BoundValue(d.CcdJumsu), BoundValue(d.CcdKey)});
}

void WriteSaleToServer(int16_t mode)
{
    ServerWriteMode = mode;
    TransScope trans(CstServerConn);
    WriteServerPanChitT();
    WriteServerPanListT();
    UpdateServerCstTotals();
    trans.commit();
}

void WriteSaleStagingOn(int16_t mode)
{
    if (!TakeQueued(1))
        Staging(mode, 1);
}

void WriteSaleStagingOff(int16_t mode)
{
    if (!TakeQueued(2))
        Staging(mode, 2);
}

QString WriteSaleToServerOrStage(int16_t mode)
{
    const bool queued = TakeQueued(1);
    QString why;
    try {
        queued ? PostQueuedSale(mode) : WriteSaleToServer(mode);
        return QString();
    } catch (const PosError& e) {
        why = e.description();
    }
    // The sale's own queue row stays for the sender.
    if (queued)
        return why;
    // A commit in doubt may have reached the server: the sender then replaces its rows and leaves
    // the totals as they are.
    if (PosOnLineMode == 1)
        WriteSaleStagingOn(mode);
    else
        WriteSaleStagingOff(mode);
    return why;
}
