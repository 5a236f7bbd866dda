/*
 * Puts the program's process-wide state back to its starting values, so that one test leaves
 * nothing behind for the next. RememberStartState() notes the message service and the two
 * directories, and ResetProcessState() restores them after it has closed connections, emptied
 * records and taken out hooks and services. Each global is named here by hand, so a new one has to
 * be added or it will carry over between tests.
 */
#include "support/process_state.h"
#include "support/scripted_services.h"

#include "core/daily_log.h"
#include "customer/onemoa_client.h"
#include "lookup/customer_search.h"
#include "payment/onemoa_report.h"
#include "core/host_lookup.h"
#include "core/paths.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text_split.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "devices/coin_dispenser.h"
#include "devices/sound.h"
#include "exchange/screen_exchange.h"
#include "payment/approval_cancel.h"
#include "payment/commit_links.h"
#include "payment/frm_cash_seams.h"
#include "payment/frm_money_chk.h"
#include "platform/services.h"
#include "print/delivery_slip.h"
#include "sale/command_codes.h"
#include "sale/frm_main.h"
#include "sale/holds.h"
#include "sale/key_dispatch.h"
#include "sale/line_pricing.h"
#include "sale/login_links.h"
#include "screen/modal_windows.h"
#include "screen/sale_window_results.h"
#include "screen/screen_state.h"
#include "slips/cst_sale_queue.h"
#include "slips/cst_server_records.h"
#include "slips/key_lookups.h"
#include "ui/frm_msg_box.h"
#include "sale/login_sequence.h"
#include "sale/onemoa_link.h"
#include "sale/recall_panels.h"
#include "sale/sale_fill.h"
#include "slips/audit_records.h"
#include "slips/card_log.h"
#include "slips/card_result.h"
#include "slips/clock_numbers.h"
#include "slips/commit_values.h"
#include "slips/customer_totals.h"
#include "slips/delivery_record.h"
#include "slips/float_records.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "slips/grade_bonus.h"
#include "slips/hold_records.h"
#include "slips/key_choosers.h"
#include "slips/money_slip.h"
#include "journal/journal_notes.h"
#include "slips/partner_lookup.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/slip_write_state.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "van/card_mirror.h"
#include "van/van_reply.h"
#include "van_sim.h"
#include "ui/display_amounts.h"

#include <type_traits>

namespace {

// Until RememberStartState() has run, the pointer is null and the paths are empty; a reset then
// installs a null message service.
struct StartState {
    platform::MessageService* messages = nullptr;
    QString configDir;
    QString dataDir;
};
StartState start;

// Assigns a freshly made T{}, so fields return to their default initialisers, or to zero where
// they have none. T must be assignable, so a plain C array does not fit.
template <class T>
void Reset(T& record)
{
    record = std::remove_reference_t<T>{};
}

} // namespace

void ClearSaleRecords()
{
    ClearPanChitRec();
    ClearPanGodsRec();
    ClearPanListRec();
    ClearPanCardRec();
    ClearPanChitTRec();
    ClearPanGodsTRec();
    ClearPanListTRec();
    ClearPanCardTRec();
    ClearWatChitRec();
    ClearWatGodsRec();
    ClearWatGodsSpeedRec();
    ClearWatChitTRec();
    ClearWatGodsTRec();
    ClearBdlChitRec();
    ClearBdlGodsRec();
    ClearBdlGodsSpeedRec();
    ClearCurrentCstRec();
}

// Call it before a test changes the message service or the directories; a later call would note
// the changed ones as the start state.
void RememberStartState()
{
    start.messages = platform::installedMessageService();
    start.configDir = ConfigDir();
    start.dataDir = DataDir();
}

void ResetProcessState()
{
    // Connections first: nothing below may still reach a database.
    ClearDbState();
    // A settings write still under way would otherwise overlap the steps below, which clear the
    // settings and may change the configuration directory.
    WaitForSettingsWrites();
    CstServerConn.close();
    SetConnTextSource({});
    SetServerCodeLookup(nullptr);
    // A hook can hold a pointer into the finished test, as the one from PaintGaps::start() does;
    // left in place, the next statement would call into an object that is gone.
    SetStatementHook({});

    // The terminal and the cashier.
    ClearPosSettings();
    ClearLoginUser();
    ClearWorkDate();
    ClearSaleTrs();
    CoinToggle = 0;
    ZevSetCstIrt = 0;
    ClearLoginState();
    ReleaseSingleInstance();
    SalesScreenActivated = 0;
    ClearScreenState();
    ClearModalWindowCalls();
    SetSaleKeyDownOverride({});
    ResetHoldRoadServices();
    ResetRecallServices();
    ResetCommandCodeServices();
    ClearSaleWindowResults();
    // Each entry is overwritten in place, so both lists keep their length.
    for (auto* texts : {&OneMoaLineCodes, &OneMoaLineNames})
        texts->fill(QString());
    SetSpecialPricesOverride({});
    ClearDisplayAmounts();
    ClearMsgBoxParams();

    // The sale and its copies, whole (line 0 included).
    ClearSaleRecords();
    // PanChitPRec, PanGodsPRec and WatGodsTSpeedRec are not among the records ClearSaleRecords()
    // handles; the resets here are what empties them.
    Reset(PanChitPRec);
    // The loop goes over pointers so that Reset reaches the globals themselves; a list of the
    // records by value would empty only copies.
    for (PanGodsLines* lines : {&PanGodsRec, &PanGodsTRec, &PanGodsPRec})
        Reset(*lines);
    Reset(PanCardRec);
    Reset(PanCardTRec);
    for (WatGodsLines* lines : {&WatGodsRec, &WatGodsTRec})
        Reset(*lines);
    Reset(WatGodsSpeedRec);
    Reset(WatGodsTSpeedRec);
    Reset(BdlGodsRec);
    Reset(BdlGodsSpeedRec);
    ClearPanMoneyRec();
    ClearDlvChitRec();
    DeliverySlipHeldSale = 0;
    DeliverySlipContent.clear();
    ClearGdsCodeRec();
    ClearWorkMode();
    ClearCardResult();
    SlipMessage1.clear();
    SlipMessage2.clear();
    CardApproved = 0;
    ClearCardLogRec();
    ClearPendingApprovals();
    ForgetRequestsInDoubt();
    ClearCardMirror();
    CardEscLatch = 0;
    ClearVanReply();
    ClearVanFields();
    van::RegisterSimulators({});
    // Faults set through CurrentScript(), such as those of KisNetworkFaults(), end here even when
    // the test did not undo them.
    van::sim::ResetScript();
    CashReceiptMirror = CashReceiptMirrorRec{};
    Reset(SaleQuantityTotal);
    SalePaidFlag = 0;
    ClearPaymentWindowMarks();
    Reset(CashReceiptAmount);
    CashReceiptAlone = 0;
    Reset(LastWrittenChit);
    PresetChtNo = 0;
    PresetChtFlag = 0;
    SlipWriteErrText.clear();
    SlipWriteChtNo = 0;
    Reset(CstTotalsAsRead);
    ClearGradeBonusTable();
    Reset(TrsLimitResult);
    Reset(NowParts);
    ClearGdsLookupResult();
    ClearGdsSelectResult();
    setKeyChooser(nullptr);
    ClearTenderValues();
    SetTenderCommit({});
    SetTenderCardStep({});
    ClearCommitValues();
    SetCommitLinks(nullptr);

    // Closing, audit and float records.
    ClearInitGumRec();
    ClearInitGumLogRec();
    ClearTemChitRec();
    ClearTemDetailRec();
    ClearTemInitGumRec();
    ClearPosLogsRec();
    ClearTemDataRec();
    ClearSplitPieces();

    // The customer server.
    CstServerState = 0;
    Reset(CstServerSettings);
    Reset(CstServerRec);
    Reset(CstServerChange);
    ServerWriteMode = 0;
    SaleQueuedKind = 0;
    // The live and the staged values are reset together, since clearing one alone would leave the
    // two at odds.
    Reset(PanChitTsLive);
    Reset(PanChitTsStaged);
    Reset(PanListTsLive);
    Reset(PanListTsStaged);
    Reset(CstLookupRec);

    // Devices and services back to what the test main installed.
    platform::setCoinDispenser(nullptr);
    // The serial dispenser outlives the test, so uninstalling it is not enough: it is closed and
    // its port map emptied too.
    platform::serialCoinDispenser().close();
    platform::serialCoinDispenser().setPorts(PortMap());
    platform::setSoundService(nullptr);
    platform::setMessageService(start.messages);
    platform::setClock(nullptr);
    // The test setter stays installed between tests and keeps the dates and times it was given, so
    // its lists are emptied or the next test would find the earlier entries in them.
    platform::setClockSetter(&platform::TestClockSetter());
    platform::TestClockSetter().dates.clear();
    platform::TestClockSetter().times.clear();
    platform::setProgramControl(nullptr);
    // Null replaces whatever the test had set, so no pointer to its objects is kept past its end.
    SetLoginLinks(nullptr);
    SetScreenExchange(nullptr);
    SetOneMoaLink(nullptr);
    OneMoaReportFailed = 0;
    OneMoaEarlierCode.clear();
    SetOneMoaPauser({});
    ClearCustomerSearch();
    SetHostResolver({});
    SetSharedLogRoot(QString());
    // With nothing noted, the directories are left as they are instead of being set to empty
    // paths. Testing configDir is enough because both are noted in the same call.
    if (!start.configDir.isEmpty()) {
        SetConfigDir(start.configDir);
        SetDataDir(start.dataDir);
    }
}
