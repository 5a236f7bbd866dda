#pragma once
// The quick goods search's reading of a typed text and its hand-off to the full lookups.
#include <QString>
#include <cstdint>

class QWidget;

struct QuickSearchClass {
    int16_t kind = 0;   // 0 short number, 1 goods name, 2 barcode, 3 partner, 4 customer
    QString text;       // what the lookup is given; "" for kind 0
};
// Digits and apostrophes at either end are dropped from a text that is not all digits and
// blanks; such a text with "+" at one end is a partner, with "-" a customer (the last test wins).
// Digits and blanks only: five characters or more a barcode, fewer a short number.
QuickSearchClass ClassifyGdsSerchText(const QString& text);

// Opens the full lookup of kind 1..4 for text as the quick search does after it has closed:
// the goods lookup (exact for kind 2), the partner lookup (and then PickedPriceLevel from the
// picked partner's class or the cashier's options) or the customer lookup. Returns
// HelpParams.Result.
int16_t OpenQuickLookup(int16_t kind, const QString& text, int16_t tgdsOption, QWidget* parent);
