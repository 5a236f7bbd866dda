#pragma once
// Process-wide values of the sales screen that the sale code, the lookups and the tender window
// read: the discount and price-level switches, the receipt toggle, the work-date flag, the
// lookup block and the membership member. The screen's load sets them (SalesScreenLoad).
#include "core/currency.h"

#include <QString>
#include <cstdint>

// 1 while the event and bundle rules apply (the "할 인" button).
extern int32_t HalinFlag;
// List index 0 to 7 of the price-level chooser.
extern int32_t SalePriceLevel;
// 1 while a paid sale prints its receipt.
extern int16_t ReceiptPrintToggle;
// 1 after the work date was changed, until the guard has asked.
extern int16_t WorkDateChanged;
// 1: the search boxes of the lookup windows discard Enter.
extern int16_t LookupEnterSwallow;
// 1 while the topmost message window is shown.
extern int16_t MsgBoxOpen;
// 1 while a card dialog waits for a signature, 2 once signed.
extern int16_t SignPadState;
// Sale entry: 1 while a new line is a return line (F12).
extern int16_t ReturnMode;
// Bundle number of the line priced or edited last; cleared at the start of every grid key event.
extern Currency CurrentBundleNo;
// 0 when the program has just put the cursor into a quantity, price or amount cell; 1 once the
// cashier's first keystroke there replaced the old number.
extern int16_t CellEditStarted;
// Quantity, unit price and amount of a line as they were when the cashier opened it for editing.
struct LineValues {
    Currency Qty;
    Currency Price;
    Currency Amount;
};
extern LineValues LineValuesBefore;
// 1 while a loader of held, delivery or recalled sales re-enters lines through the dispatcher.
extern int16_t GridReloading;
// Figures of the current sale filled with its records.
extern Currency PointsExcludedAmount;
extern Currency GoodsBonusPoints;

// The lookup windows' request and result block.
struct HelpParamsRec {
    int16_t Mode = 0;
    int16_t Side = 0;
    QString Text;
    Currency PsnKey;
    Currency Key;
    int16_t Result = 0;       // 1 picked or saved, 0 closed without a result
    Currency Number;
    QString Name;
    int16_t Guard = 0;        // 1 while a lookup window is open
};
extern HelpParamsRec HelpParams;

// In-memory options of the screen: the receipt barcode ("giSetPrintBarcode"), the customer
// display's partial customer data ("PosCstDisplayNot") and the store's membership client code.
extern int16_t PrintBarcodeOption;
extern int32_t PosCstDisplayNot;
extern QString OneMoaClientCode;

// The current member of the membership-points service.
struct OneMoaMemberRec {
    QString Code;
    QString Name;
    QString Phone;
    int16_t State = 0;
    Currency Points;
    QString CancelKey;   // a repaid slip's key for cancelling its points (set by the commit)
};
extern OneMoaMemberRec OneMoaMember;
void ClearOneMoaMember();

// The text last typed into the goods-edit password box; kept for the rest of the run.
extern QString GdsPassEntered;
// The last scanned code of exactly 14 digits (a receipt identifier), for the add-points dialog.
extern QString ScannedReceiptNo;

// The notice window's texts (frmErrDisp): the message and the code that caused it.
struct ErrDispParamsRec {
    QString ErrDispMsg;
    QString ErrDispData;
};
extern ErrDispParamsRec ErrDispParams;
// What the goods registration window's barcode box (txtGcdBarCode) starts with.
extern QString GdsNewBarcode;

// Everything above back to its start (tests).
void ClearScreenState();
