#pragma once
// The whole-sale discount of End and Home: every eligible line lowered by the store-wide rate
// ("giVeldaAllDc", 1 to 30 percent), or put back to quantity x price. Scale goods, points-excluded
// goods and bundle goods are left out.
#include "core/currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform { class SpreadGrid; }

// The store's scale-barcode prefixes from "PosJulBarcode": characters 1-2, 3-4, 5-6, 7-8, 9-10
// and the last two, each kept when it is two characters without blanks.
QStringList ScalePrefixList(const QString& julBarcode);

// remove 0 applies the rate (End), any other value restores the amounts (Home). The rate is
// PosSettings.giVeldaAllDc and the prefixes come from the store's settings. The caller
// recomputes the totals afterwards.
void ApplyAllDc(platform::SpreadGrid& grid, int16_t remove);
// The same with the rate and the scale prefixes given.
void ApplyAllDc(platform::SpreadGrid& grid, int16_t remove, Currency rate, const QStringList& scalePrefixes);

// The rate box: the typed text as the rate it keeps (0 outside 1 to 30).
Currency AllDcRateFromText(const QString& text);
