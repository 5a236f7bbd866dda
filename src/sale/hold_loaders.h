#pragma once
// The loaders that put a parked sale back on the sales screen once its records are read (held
// sales: WatChitRec, WatGodsRec, WatGodsSpeedRec; delivery holds: BdlChitRec, BdlGodsRec,
// BdlGodsSpeedRec) and the grid is cleared: account, price level, discount flag, customer, every
// goods line, the totals and one audit row. The replaying loaders enter each line through the key
// dispatcher, with the goods looked up again, then put the stored quantity, price and amount
// back; the stored-row loaders copy each grid row from its stored text.
class frmMain;

void LoadWatToGrid(frmMain& w);
void LoadWatSpeedToGrid(frmMain& w);
void LoadBdlToGrid(frmMain& w);
void LoadBdlSpeedToGrid(frmMain& w);
