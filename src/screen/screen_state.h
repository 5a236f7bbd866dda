#pragma once
// Process-wide values of the sales screen that the sale code, the lookups and the tender window
// read: the discount and price-level switches, the receipt toggle, the work-date flag, the
// lookup block and the membership member. The screen's load sets them (SalesScreenLoad).
#include "core/currency.h"
#include "slips/key_lookups.h"
#include "slips/record_fields.h"

#include <QString>
#include <array>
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

// The lookup windows' request and result block: one instance, read and written by every lookup
// window and its opener. A request is filled, the window shown, the result read right after.
struct HelpParamsRec {
    // Request.
    int16_t Guard = 0;        // 1 from an opener's decision to show a lookup until that window loads
    int16_t Mode = 0;         // 0 by number, 1 by name, 2 the window's third order, 3 by last trade
    int16_t Side = 0;         // 0 all, 1 purchase, 2 sales (11, 12: with designated prices only)
    QString Text;             // start text; "*{바로가기}*" opens the go-directly box at once
    Currency PsnKey;          // person in charge for the partner lookup
    int16_t Category = 0;     // code category of the extra-code lookup
    int16_t GoodsOnly = 0;    // 1: the goods lookup refuses group header rows
    // The goods lookup's partner: the same storage as the partner key of CstLookupRec.
    Currency& PartnerKey() const { return CstLookupRec.TrsKey; }
    // Result (Key is also the goods information dialog's request).
    int16_t Result = 0;       // 0 nothing picked, 1 one row, 2 several rows; other dialogs' OK flag
    Currency Key;
    Currency Number;
    int16_t NumberPart1 = 0;  // Number as ten digits cut 3 + 3 + 4
    int16_t NumberPart2 = 0;
    int16_t NumberPart3 = 0;
    QString GdsBarCode;       // picked goods' barcode, or its ten-digit number when it has none
    QString CstBarcode;       // picked customer's barcode
    QString PriceClass;       // picked partner's price class ("판매#A" ...)
    QString Name;             // picked goods' name
    QString KeyList;          // multi-pick: keys joined by ","
    QString NumberList;       // multi-pick: ten-digit numbers joined by ","
};
extern HelpParamsRec HelpParams;
// Number into HelpParams.Number and its three parts (12345 gives 0, 1, 2345).
void SetHelpNumber(Currency number);

// In-memory options of the screen: the receipt barcode ("giSetPrintBarcode"), the customer
// display's partial customer data ("PosCstDisplayNot") and the store's membership client code.
extern int16_t PrintBarcodeOption;
extern int32_t PosCstDisplayNot;
extern QString OneMoaClientCode;

// The current member of the membership-points service.
struct OneMoaMemberRec {
    QString OneMoaPersonNum;    // the phone or card number it was looked up by
    QString OneMoaPersonCode;   // the member's code at the service; empty: no member
    QString OneMoaPersonName;
    int16_t OneMoaLongNum = 0;  // 1: looked up by a card number (13 digits or more)
    Currency OneMoaUsingPoint;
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

// Device ports prepared by the login and opened by the sales screen and the goods-code window;
// ClearLoginState clears them.
extern int16_t DisplayPortNo;
extern QString DisplayPortSettings;
extern int16_t ScanPortNo;
extern QString ScanPortSettings;
// The terminal address the membership-points requests send ("192.168.0." + terminal number + 10);
// the login sets it.
extern QString PosPcIp;
// Code and name text of every sale line by grid row (1..150), for the membership-points reports;
// filled with the sale's records.
extern std::array<QString, slips::kSlipLines> OneMoaLineCodes;
extern std::array<QString, slips::kSlipLines> OneMoaLineNames;
// A goods line's code and name as the grid shows them: the trimmed barcode, else the goods
// number; the name with its size in brackets when it has one.
QString ShownGoodsCode(const QString& barcode, Currency goodsNo);
QString ShownGoodsName(const QString& name, const QString& size);

// The store's sale period (table SleDate).
struct SalePeriodRec {
    int16_t Kind = 0;        // SldSaleSel; 9 switches the period off
    Currency Start;          // SldStDate and SldEdDate read as the numbers yyyymmdd, 0 when empty
    Currency End;
    int16_t SaleGbn1 = 0;
    int16_t SaleGbn2 = 0;
};
// Zero when the sales screen loads; kept when SleDate later has no rows.
extern SalePeriodRec SalePeriod;
inline constexpr int16_t kSalePeriodOff = 9;

// Everything above back to its start (tests).
void ClearScreenState();
