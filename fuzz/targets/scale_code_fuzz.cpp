// The code cell's readers of scanned and typed codes: normalising (dashed scale codes, twelve
// digits, over-long codes) and the scale barcode's item and price, never throwing.
#include "fuzz_target.h"

#include "sale/goods_entry.h"

ZEVPOS_FUZZ_TARGET(scale_code)
{
    const QString text = FuzzText(data, size);
    ScalePrefixes p;
    p.prefix = {QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("88"), QString(), QString(), QString()};
    p.form = {0, 1, 0, 0, 0, 0};
    const QString code = NormalisedCode(text, p);
    const int m = MatchScalePrefix(p, code);
    for (const bool fourDigitItem : {false, true}) {
        const ScaleCode s = ReadScaleCode(code, fourDigitItem);
        FuzzCheck(s.rejected || s.price >= Currency(), "a read scale price is never negative");
    }
    (void)m;
    return 0;
}
