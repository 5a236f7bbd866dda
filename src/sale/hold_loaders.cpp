/*
 * Refills the sales screen from a parked sale with one common frame and two ways of filling the
 * lines. A small view over the global hold records lets the same code serve held sales and
 * deliveries. The frame disables the controls, restores account, price level and customer, runs
 * the line filler it was handed, then writes the audit row, recalculates the totals and places the
 * cursor. One filler enters each line again by simulated key presses, the other copies stored cell
 * texts without looking the goods up.
 */
#include "sale/hold_loaders.h"

#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/frm_main.h"
#include "sale/goods_entry.h"
#include "sale/goods_replay.h"
#include "sale/key_dispatch.h"
#include "sale/key_steps.h"
#include "sale/line_keys.h"
#include "sale/sale_grid.h"
#include "sale/sale_totals_calc.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/text_date_routines.h"
#include "ui/grid_routines.h"
#include "ui/window_routines.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using platform::SpreadGrid;
using slips::kLastLine;

// One kind of parked sale as the loaders read it.
struct Parked {
    bool delivery;
    Currency trsKey, gaSel, cstKey;
    const Currency* gdsKey;   // lines 0..150
    const Currency* su;
    const Currency* danga;
    const Currency* gum;
    const QString* rowText;
};

// The line arrays are borrowed from the global records, not copied, so those records must stay
// unchanged until the load has finished.
Parked Held()
{
    return {false, WatChitRec.WctTrsKey, WatChitRec.WctGaSel, WatChitRec.WctCSTKey, WatGodsRec.WcgGdsKey.data(),
            WatGodsRec.WcgSu.data(), WatGodsRec.WcgDanga.data(), WatGodsRec.WcgGum.data(),
            WatGodsSpeedRec.WcgSText.data()};
}

Parked Delivery()
{
    return {true, BdlChitRec.BctTrsKey, BdlChitRec.BctGaSel, BdlChitRec.BctCSTKey, BdlGodsRec.BcgGdsKey.data(),
            BdlGodsRec.BcgSu.data(), BdlGodsRec.BcgDanga.data(), BdlGodsRec.BcgGum.data(),
            BdlGodsSpeedRec.BcgSText.data()};
}

// Enter on a cell after its value is written, as the cashier would.
void EnterCell(frmMain& w, int row, int col, const QString& value)
{
    // SaleKeyDown is given no row or column, so the cell has to be the active one before the key
    // is sent.
    SpreadGrid& grid = *w.vaSpread1;
    SetGridCell(grid, row, col, SpreadGrid::ActionActiveCell);
    GridSet(grid, row, col, value);
    int key = platform::vbKeyReturn;
    int shift = 0;
    SaleKeyDown(key, shift);
}

void EnterAt(frmMain& w, int row, int col)
{
    EnterCell(w, row, col, GridGet(*w.vaSpread1, row, col));
}

// Steps 1 to 7 and 9 of every loader, around the lines that `lines` puts into the grid; lines
// returns the number of lines loaded.
void Load(frmMain& w, const Parked& p, const std::function<int(QStringList&)>& lines)
{
    SpreadGrid& grid = *w.vaSpread1;
    GridReloading = 1;
    // ReturnMode is 0 for the whole load, totals included, and gets its saved value back only when
    // restore is destroyed, on a normal end or an exception alike.
    const int16_t returnMode = ReturnMode;
    ReturnMode = 0;
    DisableControls(&w);
    // A load that fails part way still gives the cashier a working screen.
    struct Restore {
        frmMain& w;
        int16_t returnMode;
        ~Restore()
        {
            GridReloading = 0;
            ReturnMode = returnMode;
            EnableControls(&w);
        }
    } restore{w, returnMode};

    RestoreAccountAndPriceLevel(w, p.trsKey, p.gaSel);

    // The customer code goes through row 1 while no goods line stands there, so this must come
    // before the lines.
    if (!p.delivery) {
        salekeys::DispatchCode(w, 1, GetCstBarcode(p.cstKey));
    } else {
        const Recordset cst = MainConn.query(QStringLiteral("Select CcdBarCode From CstCode Where CcdKey=?"), {p.cstKey});
        if (!cst.eof())
            salekeys::DispatchCode(w, 1, StrNz(cst.value(0)).trimmed());
    }

    QStringList lineList;
    const int count = lines(lineList);

    GridReloading = 0;
    WritePosLog(1, p.delivery ? kLogDeliveryRecalled : kLogHoldRecalled, lineList.join(u';'));
    RecalcTotals(w, 0);
    EnableControls(&w);
    w.FocusGrid();
    // A replay also counts rows left empty for missing goods: three stored lines with the second
    // one gone still put the cursor on row 4.
    SetGridCell(grid, count + 1, ColCode, SpreadGrid::ActionActiveCell);
}

// Gives for example 2,1001,3,500,1500: row, goods key, quantity, price and amount. The frame joins
// the entries with semicolons.
QString LineListEntry(const Parked& p, int i)
{
    return QStringList{QString::number(i), p.gdsKey[i].toString(), p.su[i].toString(), p.danga[i].toString(),
                       p.gum[i].toString()}
        .join(u',');
}

void Replay(frmMain& w, const Parked& p)
{
    const ScalePrefixes prefixes = ReadScalePrefixes();
    int missingLines = 0;
    Load(w, p, [&](QStringList& lineList) {
        SpreadGrid& grid = *w.vaSpread1;
        int count = 0;
        int missing = 0;
        for (int i = 1; i <= kLastLine; ++i) {
            if (!p.gdsKey[i].isZero()) {
                ++count;
                lineList << LineListEntry(p, i);
                // Goods deleted since the hold: the row stays empty rather than take other goods.
                if (!ReadReplayGoods(p.gdsKey[i])) {
                    ++missing;
                    PaintBetweenLines();
                    continue;
                }
                salekeys::DispatchCode(w, i, ReplayCode(GdsCodeRec, prefixes));
                EnterCell(w, i, ColQty, p.su[i].toString());
                // Read only after code and quantity are entered. A held line without a bundle
                // number gets Enter on quantity, price, amount and quantity again; with one, on
                // quantity alone. A delivery line gets quantity, price and amount, or with a
                // bundle number quantity and amount.
                const bool noBundle = CurNz(GridGet(grid, i, ColBundleNo)).isZero();
                if (noBundle)
                    EnterCell(w, i, ColPrice, p.danga[i].toString());
                if (noBundle || p.delivery)
                    EnterCell(w, i, ColAmount, p.gum[i].toString());
                if (noBundle && !p.delivery)
                    EnterAt(w, i, ColQty);
                for (QLabel* l : {w.lblOiip, w.lblCard, w.lblWait, w.lblBdl})
                    platform::SetBackColor(l, platform::kWinWhite);
                platform::SetBackColor(p.delivery ? w.lblBdl : w.lblWait, kReturnMarkColor);
            }
            PaintBetweenLines();
        }
        missingLines = missing;
        return count;
    });
    // Shown after Load has returned, so the controls are enabled again by then.
    ReportLinesNotRestored(missingLines);
}

void CopyRows(frmMain& w, const Parked& p)
{
    Load(w, p, [&](QStringList& lineList) {
        SpreadGrid& grid = *w.vaSpread1;
        int count = 0;
        for (int i = 1; i <= kLastLine; ++i) {
            const QString text = p.rowText[i].trimmed();
            if (!text.isEmpty()) {
                ++count;
                // The text a;b; splits into a, b and an empty rest; dropping the rest leaves
                // values for columns 1 and 2.
                QStringList fields = text.split(u';');
                fields.removeLast();   // what follows the last ";"
                for (int c = 1; c <= fields.size() && c <= grid.maxCols(); ++c)
                    GridSet(grid, i, c, fields.at(c - 1));
            }
            // The audit list goes by the goods key, not by the row text, so it is filled
            // independently of the count.
            if (!p.gdsKey[i].isZero())
                lineList << LineListEntry(p, i);
            PaintBetweenLines();
        }
        return count;
    });
}

} // namespace

void LoadWatToGrid(frmMain& w) { Replay(w, Held()); }
void LoadWatSpeedToGrid(frmMain& w) { CopyRows(w, Held()); }
void LoadBdlToGrid(frmMain& w) { Replay(w, Delivery()); }
void LoadBdlSpeedToGrid(frmMain& w) { CopyRows(w, Delivery()); }
