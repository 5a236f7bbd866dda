// The guarded amount reader: what it takes is within the box's range and reads back the same from
// the box's own formatted text.
#include "fuzz_target.h"

#include "core/amount_read.h"
#include "core/values.h"

ZEVPOS_FUZZ_TARGET(amount_read)
{
    const QString text = FuzzText(data, size);
    const AmountBoxRange ranges[] = {MoneyBoxRange(), MoneyBoxRange(true),
                                     {-Currency::fromInt(99999), Currency::fromInt(99999), 2}};
    for (const AmountBoxRange& r : ranges) {
        const std::optional<Currency> read = ReadAmountBox(text, r);
        if (!read)
            continue;
        FuzzCheck(*read >= r.min && *read <= r.max, "a read amount is within the range");
        const QString shown = r.decimals > 0 ? FmtMoneyDecOpt(*read, 0) : FmtMoney(*read, 0);
        FuzzCheck(ReadAmountBox(shown, r) == read, "the formatted amount reads back the same");
    }
    return 0;
}
