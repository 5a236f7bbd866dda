/*
 * Resets the sales screen after a written sale and gives outside code access to a few of its
 * controls. The accessors hand out the form's own objects, which must not be deleted or used after
 * the form is gone.
 */
#include "sale/frm_main.h"

#include "core/session.h"
#include "core/values.h"
#include "payment/sale_commit.h"
#include "platform/grid.h"
#include "sale/charge_sale.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// The grid cleared and the screen back to its start for the next customer; the change stays on
// show.
void frmMain::SaleWritten(const WrittenSale& sale)
{
    frmMain& s = *this;
    const Currency change = sale.Change;
    const bool keepPrices = sale.KeepPrices;
    ClearGrid(*s.vaSpread1);
    AfterSale(QStringLiteral("거래처"), [&] {
        s.txtTrsNo->setText(QString::number(kWalkInAccountNo));
        s.txtTrsNo_LostFocus();
        // With KeepPrices set, HalinFlag and the discount state are left as the sale had them.
        if (!keepPrices) {
            HalinFlag = 0;
            s.cmdHalin_Click();
        }
    });
    s.Label7->setText(QStringLiteral("잔돈"));
    // A zero change leaves the amount blank instead of showing 0.
    s.lblHabGum->setText(change.isZero() ? QString() : FmtMoney(change, 0));
    ClearCustomerMarks(s);
}

platform::CommPort* frmMain::PoleDisplayPort()
{
    return &ports.MSComm1;
}

QLabel* frmMain::CustomerBankLabel()
{
    return lblCcdBank;
}

platform::SpreadGrid& frmMain::SalesGrid()
{
    return *vaSpread1;
}

void frmMain::GridBackInUse()
{
    vaSpread1->setEnabled(true);
    vaSpread1->setFocus(Qt::OtherFocusReason);
}
