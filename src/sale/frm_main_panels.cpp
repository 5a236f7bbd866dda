// The sales screen's account box, account lookup button and customer search panel: each event
// forwards to its routine (account_panel, customer_panel) and shows what failed.
#include "core/pos_error.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/account_panel.h"
#include "sale/customer_panel.h"
#include "sale/frm_main.h"
#include "sale/key_steps.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr uint32_t kEditColor = 0x00C0FFFF;   // light yellow


} // namespace

void frmMain::connectPanels()
{
    connect(TrsHelpCmd, &QPushButton::clicked, this, &frmMain::TrsHelpCmd_Click);
    for (int k = 1; k <= 5; ++k)
        connect(CstSeltOpt[k], &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                CstSeltOpt_Click(k);
        });
    txtTrsNo->installEventFilter(this);
    txtCstNo->installEventFilter(this);
}

bool frmMain::panelEvent(QObject* watched, QEvent* e)
{
    if (watched != txtTrsNo && watched != txtCstNo)
        return false;
    switch (e->type()) {
    case QEvent::FocusIn:
        if (watched == txtTrsNo)
            txtTrsNo_GotFocus();
        else
            txtCstNo_GotFocus();
        return false;
    case QEvent::FocusOut: {
        // Leaving the box for another control applies it; another window taking the keyboard
        // (a lookup, a message) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (watched == txtTrsNo && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            salekeys::Shown([this] { txtTrsNo_LostFocus(); });
        return false;
    }
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(e);
        const int key = platform::WindowsKeyCode(k);
        const int shift = platform::WindowsShiftState(k->modifiers());
        if (watched == txtTrsNo) {
            if (key != platform::vbKeyF1 && key != platform::vbKeyReturn)
                return false;
            txtTrsNo_KeyDown(key, shift);
            return true;
        }
        const bool own = key == platform::vbKeyEscape || key == platform::vbKeyReturn
                         || (key >= platform::vbKeyF1 && key <= platform::vbKeyF5);
        if (own)
            txtCstNo_KeyDown(key, shift);
        return own;
    }
    default:
        return false;
    }
}

void frmMain::TrsHelpCmd_Click()
{
    salekeys::Shown([this] { AccountLookupButton(*this); });
    // F1 in the account box leaves the cashier there; the box's Enter moves on to the grid.
    if (!txtTrsNo->hasFocus())
        FocusGrid();
}

void frmMain::txtTrsNo_GotFocus()
{
    platform::SetBackColor(txtTrsNo, kEditColor);
    txtTrsNo->selectAll();
}

void frmMain::txtTrsNo_KeyDown(int keyCode, int /*shift*/)
{
    if (keyCode == platform::vbKeyF1)
        TrsHelpCmd_Click();
    else if (keyCode == platform::vbKeyReturn)
        FocusGrid();   // the box's leave applies the account
}

void frmMain::txtCstNo_GotFocus() { txtCstNo->selectAll(); }

void frmMain::txtCstNo_KeyDown(int keyCode, int shift)
{
    salekeys::Shown([&] { CstSearchKeyDown(*this, keyCode, shift); });
}

void frmMain::CstSeltOpt_Click(int index)
{
    salekeys::Shown([&] { CstSeltOptClick(*this, index); });
}
