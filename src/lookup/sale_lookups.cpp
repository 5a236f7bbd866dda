#include "lookup/frm_cust.h"
#include "lookup/frm_dlv_list.h"
#include "lookup/frm_err_disp.h"
#include "lookup/frm_trs_io_day.h"
#include "lookup/frm_trs_help.h"
#include "platform/desktop.h"
#include "sale/modal_windows.h"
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
}
