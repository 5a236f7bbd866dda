/*
 * Opens the real sales screen over a test store and swaps the key dispatcher for a recorder. SetUp
 * prepares the global state, the store tables and the login, but a test calls open itself, after
 * any settings of its own. TearDown undoes the global hooks.
 */
#include "sale_screen_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/key_dispatch.h"
#include "sale/login_sequence.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>

void SaleScreenTest::SetUp()
{
    StoreTest::SetUp();
    if (IsSkipped())
        return;
    ClearScreenState();
    ClearLoginState();
    // The first activation's one-time work is the life cycle's, not tested here.
    SalesScreenActivated = 1;
    PosOnLineMode = 1;
    SetScreenExchange(&exchange);
    createTables({"TrsCode", "ZevRegistry", "ComCode", "BarCode", "PosLogs:PosLogs2107", "SleDate"});
    insert(QStringLiteral("TrsCode"), {{"TcdKey", 1}, {"TcdNo", 88000}, {"TcdName", QStringLiteral("일반고객")}});
    LoginUser.LogID = QStringLiteral("demo");
    LoginUser.LogPwd = QStringLiteral("1234");
    LoginUser.PcdName = QStringLiteral("김계산");
    LoginUser.PosNo = 3;
    PosSettings.giSetPosNo = 3;
    PosSettings.giSetPrint = 1;
    SetSaleKeyDownOverride([this](int& keyCode, int& shift) {
        if (keyCode != platform::vbKeyReturn || shift != 0)
            return;
        platform::SpreadGrid& g = grid();
        const int row = g.activeRow();
        const QString code = GridGet(g, row, ColCode);
        dispatched.push_back({row, code});
        if (!code.isEmpty()) {
            GridSet(g, row, ColGoodsKey, QString::number(row));
            if (row < kSaleGridRows)
                SetGridCell(g, row + 1, ColCode, 0);
        }
        // Runs after the cursor has moved on, so input sent from here meets the next row.
        if (onDispatch)
            onDispatch();
    });
}

void SaleScreenTest::TearDown()
{
    // The window goes first, while the override and the exchange it may use are still set.
    w.reset();
    SetSaleKeyDownOverride({});
    SetScreenExchange(nullptr);
    ClearScreenState();
    ClearLoginState();
    SalesScreenActivated = 0;
    StoreTest::TearDown();
}

frmMain& SaleScreenTest::open()
{
    // Destroys the old window before the new one is built, so two never exist together.
    w.reset();
    w = std::make_unique<frmMain>();
    w->Form_Load();
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    cursorTo(1, ColCode);
    EXPECT_TRUE(focusOn(w->vaSpread1)) << "the grid did not take the focus";
    return *w;
}

void SaleScreenTest::cursorTo(int row, int col)
{
    SetGridCell(grid(), row, col, 0);
}

bool SaleScreenTest::focusOn(QWidget* widget)
{
    widget->setFocus();
    // Focus on a child counts too, as when a part inside the grid holds it.
    return WaitFor([&] { return widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()); });
}
