#include "sale/key_dispatch.h"

namespace {
SaleKeyDownFn& Override()
{
    static SaleKeyDownFn fn;
    return fn;
}
} // namespace

void SetSaleKeyDownOverride(SaleKeyDownFn fn) { Override() = std::move(fn); }

void SaleKeyDown(int& keyCode, int& shift)
{
    if (Override()) {
        Override()(keyCode, shift);
        return;
    }
    // The dispatcher itself comes with goods entry.
}
