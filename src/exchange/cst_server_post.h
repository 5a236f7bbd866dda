#pragma once
// A committed sale that names a customer, to the integrated customer server: its header and tender
// row into the work month's PanChitT/PanListT there and the sale's change to the customer's totals
// into CstCode, in one transaction; or, when the server can't take it now, into the local staging
// tables (PanChitOn/PanListOn wait for the next link, PanChitOff/PanListOff for the next online
// login). The rows come from the live records the sale writer filled (PanChitTsLive,
// PanListTsLive, CstServerChange). Values are bound; a failure rolls its transaction back and
// reaches the caller as PosError.
#include <QString>
#include <cstdint>

// The three entries, each one transaction: on CstServerConn, on PosConn (queue), on PosConn
// (offline table).
void WriteSaleToServer(int16_t mode);
void WriteSaleStagingOn(int16_t mode);
void WriteSaleStagingOff(int16_t mode);

// The writers inside them: the server's header and tender row of the work month, and the
// customer's totals raised by the sale's change in one statement (another store's change in
// between stays). The staging rows and the sale's queue row are written by slips/cst_sale_queue.h.
void WriteServerPanChitT();
void WriteServerPanListT();
void UpdateServerCstTotals();

// WriteSaleToServer; when the server refuses the sale, that transaction is rolled back and the
// sale staged instead (the queue online, the offline table offline) so that it is sent later.
// Returns why the server refused it ("" when it took the sale); a failure of the staging itself
// reaches the caller.
QString WriteSaleToServerOrStage(int16_t mode);
