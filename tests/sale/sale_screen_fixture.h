#pragma once
// A shown sales screen on the test's store with the grid holding the focus, and the dispatcher
// replaced by a recorder that "prices" each code it is given: the row gets a goods key and the
// cursor goes on to the code cell of the next row, as goods entry does.
#include "exchange/screen_exchange.h"
#include "sale/frm_main.h"
#include "support/isolated_dirs.h"
#include "support/store_fixture.h"
#include "support/test_values.h"

#include <QString>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>


// The first activation's links, all quiet.
class QuietExchange : public ScreenExchange {
public:
    QString PurgeOldMonths(const PurgeProgress&) override { return QString(); }
    void ReadServerSettings() override {}
    void OpenServerConnection() override {}
    void SyncClockFromWeb() override {}
};

class SaleScreenTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads, shows and activates the screen; waits until the grid has the focus.
    frmMain& open();
    platform::SpreadGrid& grid() { return *w->vaSpread1; }
    // Puts the cursor into a cell.
    void cursorTo(int row, int col);
    // Gives the focus to a widget and waits until it has it.
    bool focusOn(QWidget* widget);

    // Every Enter the dispatcher was given: the active row and its code cell at that moment.
    struct Dispatch {
        int row;
        QString code;
    };
    std::vector<Dispatch> dispatched;
    // Runs inside the recorder after it has recorded a call (nested-input probes).
    std::function<void()> onDispatch;

    IsolatedDirs dirs;
    QuietExchange exchange;
    std::unique_ptr<frmMain> w;
};
