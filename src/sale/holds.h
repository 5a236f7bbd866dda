#pragma once
// The ways a sale leaves the sales grid, as the key dispatcher starts them: paid (Enter on an
// empty code cell, or Esc), held (PgDn) or kept as a delivery hold (code 4444); on a grid without
// goods the two parking keys bring a parked sale back instead. Each road ends where the
// dispatcher's common ending takes over.
//
// A hold is saved in one transaction on MainConn and on PosConn, both committed and checked before
// the screen is cleared: on any failure both are rolled back, the error is shown and the sale
// stays on the screen as it was.
#include <QString>
#include <functional>

class frmMain;

// The services of other parts that the roads call. Each is replaceable (tests, and the parts that
// build them); ResetHoldRoadServices puts the defaults back.
struct HoldRoadServices {
    // The sale-total check before payment; false stops the hand-over (tests replace it).
    std::function<bool(frmMain&)> CheckSaleTotal;
    // The loaders of a picked held sale (WatChitRec ...) and delivery hold (BdlChitRec ...) into the
    // grid, by replay or from the stored row texts. Default for all four until the loaders are
    // built: the grid rows are copied back from the stored row texts.
    std::function<void(frmMain&)> LoadWatToGrid;
    std::function<void(frmMain&)> LoadWatSpeedToGrid;
    std::function<void(frmMain&)> LoadBdlToGrid;
    std::function<void(frmMain&)> LoadBdlSpeedToGrid;
    // The delivery paper: the screen's goods list on the receipt printer (true when printed).
    std::function<bool(frmMain&)> ScreenGoodsPrint;
};
HoldRoadServices& holdRoadServices();
void ResetHoldRoadServices();

// Enter on an empty code cell, or on row 150 holding goods: the total check, then the hand-over.
void PayFromGrid(frmMain& w);
// Esc in grid column col (only the code column acts): the total check; passed, the hand-over;
// failed, the focus goes to the closing button.
void EscFromGrid(frmMain& w, int col);
// PgDn in grid column col (only the code column acts): holds the sale, or with no goods line
// opens the held-sale board and loads the picked one.
void HoldFromGrid(frmMain& w, int col);
// Code 4444: keeps the sale as a delivery hold (printed, screen cleared), or with no goods line
// opens the delivery-hold list and loads the picked one.
void DeliveryFromGrid(frmMain& w);

// The hand-over after a passed total check: the sale records, the pole display, the quantity
// total, and the tender window (ChargeSale).
void HandOverToPayment(frmMain& w);

enum class HoldKind { Held, Delivery };
// The save frame of both parkings: replaces a recalled hold's stored copy, fills the records from
// the screen, saves and commits both connections. "" when committed; otherwise the error text,
// logged (the cashier was told in plain words), with both connections rolled back and the hold
// records as they were.
QString SaveHold(frmMain& w, HoldKind kind);

// Daily log code of a hold that could not be saved, and what the cashier is told then.
inline constexpr int16_t kLogCodeHoldUnsaved = 503;
QString HoldUnsavedText(HoldKind kind);
