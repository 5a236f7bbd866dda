#pragma once
// Goods entry by Enter in the code cell: the code is normalised (dashed scale codes, twelve
// digits, over-long codes, a missing check digit) and its length chooses the road: thirteen
// characters a scale barcode, a barcode or a customer card; ten a goods number; 5, 8, 9 or 11
// another barcode (or a customer card on the main database); any other length a command code.
// Nothing found opens the goods registration.
#include "core/currency.h"
#include "core/pos_error.h"

#include <QDebug>
#include <QString>
#include <array>
#include <cstdint>

class frmMain;
struct SaleKeyEvent;
namespace platform { class SpreadGrid; }

// The steps of a key event run with their failures passed over: a failed step is skipped and the
// next one runs. Not the lookups: one that fails is told and ends the event.
template <typename F>
void SkipStep(F&& step)
{
    try {
        step();
    } catch (const PosError& e) {
        qWarning().noquote() << "key step skipped:" << e.description();
    }
}

// The store's scale-barcode prefixes ("PosJulBarcode", two characters each: 1-2, 3-4, 5-6, 7-8,
// 9-10 and the last two) with their forms ("PosJulGumSize1..6": 1 four-digit item and six-digit
// price, otherwise five and five).
struct ScalePrefixes {
    std::array<QString, 6> prefix;
    std::array<int32_t, 6> form{};
};
// Read on MainConn in one statement; what cannot be read is empty.
ScalePrefixes ReadScalePrefixes();
ScalePrefixes ScalePrefixesFrom(const QString& julBarcode, const std::array<int32_t, 6>& forms);
// 0..5: the first prefix equal to the code's first two characters; -1 for none and for "00".
int MatchScalePrefix(const ScalePrefixes& p, const QString& code);

// The parts of a thirteen-character scale barcode.
struct ScaleCode {
    QString keyBarcode;   // the goods' barcode: the item part with the price zeroed
    Currency price;       // whole won
    bool rejected = false; // wrong check digit with a price (or check digit) that is not zero, or
                           // a price part that is not all digits
};
ScaleCode ReadScaleCode(const QString& code, bool fourDigitItem);

// The code as the code cell's road takes it: a prefix-matching dashed code expanded, twelve
// characters with a leading "0", more than thirteen cut to thirteen, and twelve digits followed
// by "-" given their check digit.
QString NormalisedCode(const QString& typed, const ScalePrefixes& p);

// Enter in the code cell of row ev.row, which holds no goods line. Sets ev.endNow after a notice
// and after a lookup that failed (its box shown, the code cell emptied).
void EnterGoodsCode(frmMain& w, SaleKeyEvent& ev);

// The audit row of kind 1 for a line just priced: goods key, quantity, price and amount.
void WriteLineEnteredLog(platform::SpreadGrid& grid, int row);

// The notice messages of the code cell.
inline constexpr auto kScaleBarcodeError = u"* 저울바코드 오류발생 *";
QString CustomerBarcodeDuplicate(int count);   // "* 고객바코드 중복 [n]건 *"
