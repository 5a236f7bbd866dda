/*
 * Registers an opening function under a window name for each lookup the sales screen uses. Nearly
 * all of them build the window on the stack, show it modally and destroy it on return, so results
 * have to travel through shared state. The quick goods search goes one step further and may open a
 * second lookup from what its window left behind.
 */
#include "lookup/cst_help_frm.h"
#include "lookup/direct_go.h"
#include "lookup/ext_help_frm.h"
#include "lookup/frm_cust.h"
#include "lookup/goods_quick_search.h"
#include "lookup/frm_dlv_list.h"
#include "lookup/frm_err_disp.h"
#include "lookup/frm_trs_io_day.h"
#include "lookup/sale_partner_lookup.h"
#include "lookup/quick_search.h"
#include "lookup/partner_lookup.h"
#include "platform/desktop.h"
#include "screen/modal_windows.h"
#include "screen/sale_window_results.h"
#include "ui/keypad_all_frm.h"

void RegisterSaleLookups()
{
    RegisterKeyPad();
    RegisterModalWindow(QStringLiteral("frmTrsHelp"), [](QWidget* parent) {
        frmTrsHelp w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("frmCust"), [](QWidget* parent) {
        frmCust w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("frmDlvList"), [](QWidget* parent) {
        frmDlvList w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("frmTrsIODay"), [](QWidget* parent) {
        frmTrsIODay w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("frmErrDisp"), [](QWidget* parent) {
        frmErrDisp w(parent);
        platform::ShowModal(w);
    });
    // One call to RegisterSaleLookups therefore covers both groups.
    RegisterLookupFamily();
}

void RegisterLookupFamily()
{
    RegisterDirectGo();
    // Not the same window as "frmTrsHelp" above; OpenQuickLookup asks for its partner lookup by
    // this name.
    RegisterModalWindow(QStringLiteral("TrsHelpFrm"), [](QWidget* parent) {
        TrsHelpFrm w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("CstHelpFrm"), [](QWidget* parent) {
        CstHelpFrm w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("ExtHelpFrm"), [](QWidget* parent) {
        ExtHelpFrm w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("frmGdsHelp"), [](QWidget* parent) {
        // Declared outside the inner block because w is destroyed at its end; both values must be
        // copied out before that.
        int16_t kind = 0;
        int16_t tgds = 0;
        {
            frmGdsHelp w(parent);
            platform::ShowModal(w);
            kind = w.handOffKind();
            tgds = w.TgdsOption;
        }
        // The full lookup opens after the quick search has gone and before the sales screen
        // reads the results.
        if (kind > 0)
            OpenQuickLookup(kind, GdsQuickResult.QuickText, tgds, parent);
    });
}
