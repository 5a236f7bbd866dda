/*
 * Runs sales screen keys in tests without the real dispatcher. SetUp puts a handler in its place
 * and opens the screen; a test then stores goods and settings rows and sends keys with scan, enter
 * or press. The handler works on the grid's active cell, so the cursor has to stand in the right
 * row before a key is pressed. What happened is read back from enters, endings, events and
 * windows.
 */
#include "sale_keys_fixture.h"

#include "core/values.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/bundle_rules.h"
#include "sale/key_dispatch.h"
#include "sale/key_steps.h"
#include "sale/line_pricing.h"
#include "sale/sale_grid.h"
#include "sale/sale_totals_calc.h"
#include "screen/modal_windows.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"

#include <QLabel>

void SaleKeysTest::SetUp()
{
    ScreenTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so this one has
    // to stop by itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    createTables({"GdsCode", "CmsCode", "BssCode", "BsnCode", "TrsPris", "KeyCode", "KeyCode2", "OmaGods", "PanMoney:PanMoney2107"});
    PosSettings.giSetJulsa = 10;
    PosSettings.giSetPrint = 1;
    SetSaleKeyDownOverride([this](int& key, int& shift) {
        platform::SpreadGrid& g = *w->vaSpread1;
        SaleKeyEvent ev;
        ev.key = key;
        ev.shift = shift;
        ev.row = g.activeRow();
        ev.col = g.activeCol();
        // Main row digits are 48 to 57 and number pad digits 96 to 105; they leave with key
        // unchanged and no event recorded.
        if (ev.col == ColCode && ((key >= 48 && key <= 57) || (key >= 96 && key <= 105)))
            return;
        CurrentBundleNo = Currency();
        if (key == platform::vbKeyReturn) {
            const QString code = GridGet(g, ev.row, ColCode);
            enters << QString::number(ev.row) + u'|' + code;
            if (code.isEmpty() || ev.col != ColCode) {
                if (ev.col != ColCode)
                    RunLineKey(*w, ev);
            } else if (!CurNz(GridGet(g, ev.row, ColGoodsKey)).isZero()) {
                // A row that already has its goods key is not looked up again; the cursor goes to
                // the quantity.
                SetGridCell(g, ev.row, ColQty, 0);
            } else if (QList<int>{1, 2, 3, 4, 6, 7}.contains(int(code.size()))) {
                RunCommandCode(*w, ev);
            } else {
                // Five characters, or thirteen as in 8801234567890, go to the barcode search;
                // 1234567890 has ten and is searched as a number.
                const int found = code.size() == 10 ? FindGoodsByCode(CurNz(code)) : FindGoodsByBarcode(code);
                if (found > 0) {
                    PriceLine(g, ev.row, Currency());
                    salekeys::LogLineEntered(g, ev.row);
                } else {
                    SetGridCell(g, ev.row, ColCode, 12);
                }
            }
        } else {
            RunLineKey(*w, ev);
        }
        if (!ev.endNow) {
            ++endings;
            if (GridHasLines(g) || w->Label7->text() == u"합계") {
                if (!ev.skipBundle)
                    ApplyBundleRules(g);
                RecalcTotals(*w, ev.handled);
            }
            key = 0;
            shift = 0;
        }
        // Stored after the work is done, so a nested Enter lands here before the outer one, while
        // enters lists the outer one first.
        events.push_back(ev);
    });
    open();
    clearAudit();
    ClearModalWindowCalls();
}

void SaleKeysTest::TearDown()
{
    SetSaleKeyDownOverride({});
    // The openers capture this fixture, so they must not stay in the registry after it is gone.
    for (const QString& n : registered_)
        RegisterModalWindow(n, {});
    ClearGdsCodeRec();
    ClearGdsLookupResult();
    ScreenTest::TearDown();
}

void SaleKeysTest::goods(long long key, long long no, const QString& barcode, const QString& name, long long price)
{
    insert(QStringLiteral("GdsCode"),
           {{"GcdKey", C(key)}, {"GcdNo", C(no)}, {"GcdBarcode", barcode}, {"GcdName", name}, {"GcdMech", C(price)}});
}

void SaleKeysTest::setReg(const char* key, int value)
{
    // Deleting first keeps one row per key; a later setRegText for the same key also drops the
    // number stored here.
    conn().execute(QStringLiteral("DELETE FROM ZevRegistry WHERE RegKey = ?"), {QString::fromLatin1(key)});
    insert(QStringLiteral("ZevRegistry"), {{"RegKey", QString::fromLatin1(key)}, {"RegInt", value}});
}

void SaleKeysTest::setRegText(const char* key, const QString& value)
{
    conn().execute(QStringLiteral("DELETE FROM ZevRegistry WHERE RegKey = ?"), {QString::fromLatin1(key)});
    insert(QStringLiteral("ZevRegistry"), {{"RegKey", QString::fromLatin1(key)}, {"RegChar", value}});
}

int SaleKeysTest::scan(const QString& code)
{
    // The row is taken before Enter, because a priced line is no longer free.
    const int row = FirstFreeRow(*w->vaSpread1);
    enter(row, code);
    return row;
}

void SaleKeysTest::type(int row, const QString& code)
{
    SetGridCell(*w->vaSpread1, row, ColCode, 0);
    cell(row, ColCode, code);
}

void SaleKeysTest::press(int key, int shift)
{
    SaleKeyDown(key, shift);
}

void SaleKeysTest::window(const char* name, std::function<void()> act)
{
    const QString n = QString::fromLatin1(name);
    registered_ << n;
    RegisterModalWindow(n, [this, n, act](QWidget*) {
        windows << n + (scanning() ? QStringLiteral(":on") : QStringLiteral(":off"));
        if (act)
            act();
    });
}
