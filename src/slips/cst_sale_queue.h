#pragma once
// The sale's rows for the integrated customer server in the local staging tables (PanChitOn/
// PanListOn wait for the next link, PanChitOff/PanListOff for the next online login): the queue
// row the sale writer adds inside its own transaction, and the row writers the exchange's entries
// share. Values are bound; a failure reaches the caller as PosError.
#include <QString>
#include <cstdint>

class Connection;
struct PanChitTsRec;
struct PanListTsRec;

// 1: the slip's rows are deleted before they are inserted (a slip written again under its preset
// number); any other value inserts only. Set by each entry before its writers run.
extern int16_t ServerWriteMode;

// The staging rows from the live records (kind 1 the On tables, any other the Off tables).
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
