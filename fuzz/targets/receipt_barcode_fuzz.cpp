// The receipt barcode's decoder: fourteen digits or nothing.
#include "fuzz_target.h"

#include "customer/receipt_points.h"

ZEVPOS_FUZZ_TARGET(receipt_barcode)
{
    const QString text = FuzzText(data, size);
    if (const std::optional<ReceiptBarcode> r = ParseReceiptBarcode(text))
        FuzzCheck(text.size() == 14, "a decoded receipt barcode has fourteen characters");
    return 0;
}
