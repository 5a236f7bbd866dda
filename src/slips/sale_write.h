#pragma once
// Writing a paid sale: the sale write numbers the slip and writes it into the work month's tables
// on MainConn (header, tender list, card rows, customer totals, goods lines, and the removal of
// the held sale it was recalled from); the second-copy write keeps the terminal's own copy in the
// T tables on PosConn. Both return "" on success or the failing step's error text
// "[step:number:description]", and with callerTrans 1 leave the transaction to the caller.
//
// The sale write sets the slip's sent marks (PctJunsong and every line's PcgJunsong) itself, by
// where this write goes: whatever the records held before is overwritten. The copy takes them from
// the sale.
#include "slips/slip_values.h"

#include <QString>
#include <cstdint>

// repost 0: a sale paid at the tender window (gift certificates join the cash amount and a
// recalled held sale is deleted); 1: a collection slip or a re-posted slip.
QString gsPanChitInsert(int16_t callerTrans, int16_t repost);
QString gsPanChitTInsert(int16_t callerTrans);

// The sent mark of a slip written through MainConn now: 1 when MainConn is the store's main
// database, 0 when it is the terminal's own file (offline), whose upload sends the slip later.
int16_t SentMarkOfMainConn();

// Statements of the header and goods lines into the work month's tables; the goods lines carry
// SlipWriteChtNo as their slip number.
QString gsPanChitInsSql();
QString gsPanGodsInsSql(int32_t line);
QString gsPanChitDelSql();
QString gsPanGodsDelSql();
QString gsPanChitTInsSql();
QString gsPanGodsTInsSql(int32_t line);
QString gsPanChitTDelSql();
QString gsPanGodsTDelSql();

// The same inserts with their values bound: what the writers send (kept prepared on the
// connection, as they run at every sale); the texts above are what a failed step shows.
slips::BoundSql PanChitInsBound();
slips::BoundSql PanGodsInsBound(int32_t line);
slips::BoundSql PanChitTInsBound();
slips::BoundSql PanGodsTInsBound(int32_t line);
