#pragma once
// The sale command codes: short numbers typed into the code cell of an empty row and confirmed
// with Enter. Key-pad goods (1001 to 1999), the quantity of the line above (below 1000), the
// four-digit codes of the screen's windows and panels, and coin payout (0nnn).
#include "core/currency.h"

#include <QString>
#include <cstdint>
#include <functional>

class frmMain;

// The printing and loading routines the codes call, replaceable (tests, and the parts that build
// them). Defaults: the real routines.
struct CommandCodeServices {
    // Code 2701: the goods of the screen on the receipt printer; true when a copy was printed.
    std::function<bool(frmMain&)> ScreenGoodsPrint;
    // Code 2702: the delivery slip of a customer (customer key, date "yyyymmdd", slip number,
    // amount, 1 for a held sale's slip, extra text).
    std::function<void(Currency cstKey, const QString& date, int32_t chtNo, Currency amount, int16_t holdSlip,
                       const QString& extra)>
        PrintDeliverySlip;
    // Code 7000: a written slip loaded and printed again (date, slip number, print kind).
    std::function<void(const QString& date, int32_t chtNo, int16_t kind)> PrintReceipt;
    // Code 3000: the picked credit sale's lines (PanGodsRec) into the grid.
    std::function<void(frmMain&)> LoadSaleLinesToGrid;
};
CommandCodeServices& commandCodeServices();
void ResetCommandCodeServices();

// Print kind of a reprinted receipt ("[재 발 행 영 수 증]").
inline constexpr int16_t kReprintKind = 6;
// Daily-log code of an approved cash receipt whose money slip could not be stored.
inline constexpr int16_t kLogCodeMoneySlipUnsaved = 502;

// The supply value and VAT of a cash receipt without a sale: supply = Int(total / 1.1 + 0.5),
// VAT = total - supply.
struct SupplySplit {
    Currency Gum;
    Currency Buga;
};
SupplySplit CashReceiptSplit(Currency total);

// Code 7777's money slip: completes PanMoneyRec (taxed amount, supply, VAT) and stores it in the
// work month's table on MainConn, with a new number when another terminal took its number. Any
// other failure is shown in Korean with the approval number, the amount and a reference, and the
// whole row and the error go to the daily log so that it can be entered again. True when stored.
bool StoreCashReceiptAlone();
