#pragma once
// A sale recalled from a hold (or a delivery hold) takes the hold away in the terminal's own
// transaction, which commits after main's. Killed between the two, the sale would be on main and
// its hold still on the terminal, to be recalled and sold again. So the sale is noted on the
// terminal (SaleOpen) before main's transaction begins, and the note goes in the terminal's
// transaction with the hold: a note still there names a sale whose terminal part may be lost.
// Errors reach the caller as PosError.
#include "core/currency.h"

#include <QString>
#include <cstdint>

// Notes the sale in PanChitRec, written under saleId, with the hold in WatChitRec and the delivery
// hold in BdlChitRec, in a transaction of its own on PosConn. Nothing (false) when no hold is
// recalled or when MainConn and PosConn share one link (one transaction then does everything).
bool NoteOpenSale(const QString& saleId);
// In the terminal's transaction of that sale: its note goes with the hold.
void DropOpenSaleNote();

// Each note in turn, in a transaction of its own on PosConn: when main holds the sale (by its own
// id), its holds are taken off the terminal; the note goes either way.
// Online only (MainConn and PosConn apart); returns the holds taken off.
int SettleOpenSales();

// The held sale (WatChitT and its lines) and the delivery hold (BdlChit and its lines) found by
// their write stamps on PosConn, taken off; nothing when none is found.
// Returns whether one was there.
bool DeleteHeldSaleByStamp(const QString& wrtdate, const QString& wrttime, Currency hab);
bool DeleteDeliveryByStamp(const QString& wrtdate, int32_t chtNo, const QString& wrttime, Currency hab);
