/*
 * Fills the sales screen's window registry through one registration call per window or group of
 * windows. The routine holds no state and makes no decisions; the headers above it supply the
 * registration functions, so a new group needs both its include and its call here.
 */
#include "start/all_windows.h"

#include "closing/frm_terminate.h"
#include "inquiry/frm_oi_return.h"
#include "inquiry/frm_oisang.h"
#include "inquiry/inquiry_windows.h"
#include "lookup/sale_partner_lookup.h"
#include "lookup/goods_lookup.h"
#include "lookup/goods_windows.h"
#include "payment/card_step.h"
#include "payment/frm_card_cancel.h"
#include "payment/frm_card_ok.h"
#include "payment/frm_cash_seams.h"
#include "payment/frm_money_chk.h"
#include "payment/frm_supyo_chk.h"
#include "points/cst_onemoa_frm.h"
#include "points/cst_padd_frm.h"
#include "points/frm_cst_edit.h"
#include "print/frm_bdl_chit.h"
#include "print/frm_speed_print.h"
#include "sale/frm_data_rebuild.h"
#include "sale/frm_msg_cst.h"
#include "sale/frm_wait.h"

// Calls run one after another with no error handling, so an exception from one leaves the windows
// after it unregistered.
void RegisterAllWindows()
{
    RegisterTenderWindow();
    RegisterManualCardRecord();
    RegisterChequeCheck();
    RegisterCardLogViewer();
    RegisterSpeedPrintWindow();
    RegisterCardWindows();
    RegisterDeliveryWindows();
    RegisterCashReceiptWindow();
    RegisterHeldSalesBoard();
    RegisterSaleLookups();
    RegisterGoodsLookup();
    RegisterGoodsWindows();
    RegisterInquiryWindows();
    RegisterClosingWindows();
    RegisterCustomerServerWindows();
    RegisterCodeReceiveWindow();
    RegisterDataRebuildWindow();
    RegisterCreditSalesWindow();
    RegisterMemberWindow();
    RegisterPointsWindows();
    RegisterReceiptPointsWindow();
    RegisterCreditCollectionWindow();
}
