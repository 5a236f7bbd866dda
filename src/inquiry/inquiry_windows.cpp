/*
 * Ties the names frmHabGum and frmPanSerch to functions that build the dialog on the stack and
 * show it modally, so each opening starts afresh.
 */
#include "inquiry/inquiry_windows.h"

#include "inquiry/frm_hab_gum.h"
#include "inquiry/frm_pan_serch.h"
#include "platform/desktop.h"
#include "screen/modal_windows.h"

void RegisterInquiryWindows()
{
    RegisterModalWindow(QStringLiteral("frmHabGum"), [](QWidget* parent) {
        frmHabGum w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("frmPanSerch"), [](QWidget* parent) {
        frmPanSerch w(parent);
        platform::ShowModal(w);
    });
}
