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

class Connection;
struct PanChitTsRec;
struct PanListTsRec;

// 1: the slip's rows are deleted before they are inserted (a slip written again under its preset
// number); any other value inserts only. Set by each entry before its writers run.
extern int16_t ServerWriteMode;

// The three entries, each one transaction: on CstServerConn, on PosConn (queue), on PosConn
// (offline table).
void WriteSaleToServer(int16_t mode);
void WriteSaleStagingOn(int16_t mode);
void WriteSaleStagingOff(int16_t mode);

// The writers inside them: the server's header and tender row of the work month, the customer's
// totals raised by the sale's change in one statement (another store's change in between stays),
// and the staging rows (kind 1 the On tables, any other the Off tables).
void WriteServerPanChitT();
void WriteServerPanListT();
void UpdateServerCstTotals();
void WritePanChitOnOff(int16_t kind);
void WritePanListOnOff(int16_t kind);

// A slip's header (tender row) inserted into table; replace deletes the slip's rows there first
// (a header's count of rows deleted is returned).
int PutChitRow(Connection& conn, const QString& table, const PanChitTsRec& r, bool replace);
void PutListRow(Connection& conn, const QString& table, const PanListTsRec& r, bool replace);

// The sale's queue row, written by the sale writer inside its own transaction on PosConn so that a
// sale stopped after its commit still reaches the customer server: PanChitOn/PanListOn online
// (kind 1), PanChitOff/PanListOff offline (kind 2), nothing (0) without a customer server. Returns
// the kind. The entries find it there: the live post removes it in the same pair of transactions
// that writes the server, the staging entries leave it as it is.
int16_t QueueSaleForServer(int16_t mode);
// The kind of the queued row of the sale in hand (0 none): set by QueueSaleForServer; cleared when
// the sale's local commit failed (the row went with it) and once an entry took the row.
extern int16_t SaleQueuedKind;

// WriteSaleToServer; when the server refuses the sale, that transaction is rolled back and the
// sale staged instead (the queue online, the offline table offline) so that it is sent later.
// Returns why the server refused it ("" when it took the sale); a failure of the staging itself
// reaches the caller.
QString WriteSaleToServerOrStage(int16_t mode);
