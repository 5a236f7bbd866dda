#include "sale/command_codes.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "exchange/screen_exchange.h"
#include "lookup/customer_search.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "print/delivery_slip.h"
#include "print/receipt_reprint.h"
#include "sale/account_panel.h"
#include "sale/frm_main.h"
#include "sale/holds.h"
#include "sale/key_steps.h"
#include "sale/line_pricing.h"
#include "sale/recall_panels.h"
#include "sale/sale_grid.h"
#include "sale/sale_keys.h"
#include "sale/sale_totals_calc.h"
#include "sale/written_recalls.h"
#include "sale/screen_print.h"
#include "screen/modal_windows.h"
#include "screen/sale_window_results.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/card_result.h"
#include "slips/commit_values.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "slips/hold_records.h"
#include "slips/money_slip.h"
#include "slips/net_carry.h"
#include "journal/journal_cancels.h"
#include "journal/journal_notes.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "slips/text_date_routines.h"
#include "ui/device_routines.h"
#include "ui/grid_routines.h"
#include "van/cash_receipt_requests.h"

#include <QDebug>
#include <QLineEdit>

using namespace salekeys;

namespace {

CommandCodeServices DefaultServices()
{
    CommandCodeServices s;
    s.ScreenGoodsPrint = [](frmMain& w) { return ::ScreenGoodsPrint(w); };
    s.PrintDeliverySlip = [](Currency cstKey, const QString& date, int32_t chtNo, Currency amount, int16_t holdSlip,
                             const QString& extra) {
        DeliverySlipHeldSale = holdSlip;
        DeliverySlipContent = extra;
        ::PrintDeliverySlip(cstKey, date, chtNo, amount, 0);
    };
    // The sales screen's reprint rebuilds the receipt from the database.
    s.PrintReceipt = [](const QString& date, int32_t chtNo, int16_t kind) { ReprintChit(date, chtNo, kind, false); };
    s.LoadSaleLinesToGrid = [](frmMain& w) { ::LoadSaleLinesToGrid(w); };
    return s;
}

QString WorkDateText()
{
    return QStringLiteral("%1%2%3")
        .arg(WorkDate.Year, 4, 10, QLatin1Char('0'))
        .arg(WorkDate.Month, 2, 10, QLatin1Char('0'))
        .arg(WorkDate.Day, 2, 10, QLatin1Char('0'));
}

int16_t WorkMonthCode() { return int16_t((WorkDate.Year % 100) * 100 + WorkDate.Month); }

// Every goods row as "row,key,quantity,price,amount", the rows joined with ";".
QString ScreenGoodsText(platform::SpreadGrid& grid)
{
    QStringList rows;
    for (int r = 1; r <= kSaleGridRows; ++r) {
        const Currency key = CurNz(GridGet(grid, r, ColGoodsKey));
        if (key.isZero())
            continue;
        rows << QString::number(r) + u',' + key.toString() + u',' + CurNz(GridGet(grid, r, ColQty)).toString()
                    + u',' + CurNz(GridGet(grid, r, ColPrice)).toString() + u','
                    + CurNz(GridGet(grid, r, ColAmount)).toString();
    }
    return rows.join(u';');
}

// Test 1: a key-pad goods number.
void KeyPadGoods(frmMain& w, SaleKeyEvent& ev, Currency v)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    int32_t found = 0;
    Skip([&] { found = FindGoodsByKeyNo(v, int16_t(ev.shift)); });
    if (found == 0) {
        ClearCodeAndStay(w, ev.row);
        return;
    }
    Skip([&] {
        PriceLine(grid, ev.row, Currency());
        LogLineEntered(grid, ev.row);
    });
}

// Test 2: the number is the quantity of the line above.
void QuantityAbove(frmMain& w, SaleKeyEvent& ev, Currency v)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    const int above = ev.row - 1;
    Skip([&] {
        LineValuesBefore = {CurNz(GridGet(grid, above, ColQty)), CurNz(GridGet(grid, above, ColPrice)),
                            CurNz(GridGet(grid, above, ColAmount))};
    });
    if (v <= Currency::fromInt(-1000) || ev.row < 2)
        return;   // the number stays in the cell
    Skip([&] { RecalcLine(grid, above, v, Currency()); });
    Skip([&] { CurrentBundleNo = CurNz(GridGet(grid, above, ColBundleNo)); });
    ClearCode(w, ev.row);
    Skip([&] { LogLineChanged(grid, above); });
}

// 2700: the customer window; a picked customer's card goes through the grid.
void CustomerWindow(frmMain& w, SaleKeyEvent& ev)
{
    Skip([&] { w.CheckOnline(); });
    Skip([&] { screenExchange().CheckCustomerServerOnline(); });
    if (CstServerState != 0)
        return;
    ScannerOff(w);
    CustomerSearchText = {};
    CustPickResult.Text.clear();
    Skip([&] { ShowModalWindow(QStringLiteral("frmCust"), &w); });
    if (!CustPickResult.Text.isEmpty()) {
        const QString picked = CustPickResult.Text;
        Skip([&] { DispatchCode(w, ev.row, picked); });
    } else {
        ClearCode(w, ev.row);
    }
    ScannerOn(w);
}

// 2701: the goods of the screen printed, with their audit row.
void PrintScreenGoods(frmMain& w, SaleKeyEvent& ev)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    if (GridHasLines(grid)) {
        // The audit row says the screen was printed: none when nothing reached the printer.
        bool printed = false;
        Skip([&] { printed = commandCodeServices().ScreenGoodsPrint(w); });
        if (printed)
            Skip([&] { WritePosLog(1, kLogScreenPrint, ScreenGoodsText(grid)); });
    }
    ClearCodeAndStay(w, ev.row);
}

// 2702: the delivery slip of the sale's customer; the code stays for another copy.
void CustomerDeliverySlip()
{
    if (PosSettings.giSetPrint == 0)
        return;
    const CstCodeRow kept = CurrentCstRec;
    // A failed slip is shown; the screen's customer comes back whatever happened.
    Shown([&] { commandCodeServices().PrintDeliverySlip(kept.CcdKey, WorkDateText(), 0, Currency(), 0, QString()); });
    CurrentCstRec = kept;
}

// 3000: a credit sale picked for its account or for repayment.
void CreditSalePick(frmMain& w, SaleKeyEvent& ev)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    if (PosOnLineMode == 2) {
        ClearCode(w, ev.row);
        ev.endNow = true;
        return;
    }
    ScannerOff(w);
    bool shown = false;
    Skip([&] { shown = ShowModalWindow(QStringLiteral("frmOisang"), &w); });
    if (!shown) {
        ClearCode(w, ev.row);
        ScannerOn(w);
        return;
    }
    if (!CreditPickTrsNo.isZero()) {
        Skip([&] {
            w.txtTrsNo->setText(CreditPickTrsNo.toString());
            w.txtTrsNo_LostFocus();
        });
        CreditPickTrsNo = Currency();
    }
    ClearCode(w, ev.row);
    if (PresetChtFlag == 1 && PresetChtNo != 0) {
        Skip([&] {
            WritePosLog(ev.row, kLogCreditPicked, QString::number(PresetChtNo) + u',' + PanChitRec.PctHab.toString());
        });
        Skip([&] { ClearGrid(grid); });
        QString card;
        Skip([&] { card = GetCstBarcode(PanChitRec.PctCstKey); });
        Skip([&] { DispatchCode(w, 1, card); });
        Skip([&] { commandCodeServices().LoadSaleLinesToGrid(w); });
        ev.skipBundle = true;
    }
    ScannerOn(w);
}

// 5000: the credit collection of an account.
void CreditCollection(frmMain& w, SaleKeyEvent& ev)
{
    if (PosOnLineMode == 2) {
        ClearCode(w, ev.row);
        ev.endNow = true;
        return;
    }
    int32_t off = 0;
    Skip([&] { off = GetRegInt(QStringLiteral("BrisaMart9")); });
    if (off != 0)
        return;
    ScannerOff(w);
    if (w.txtTrsNo->text().trimmed() == QString::number(kWalkInAccountNo)) {
        Skip([&] { w.TrsHelpCmd_Click(); });
        // The lookup switched the scanner on again on its way out.
        ScannerOff(w);
    }
    if (!SaleTrs.TcdKey.isZero())
        Skip([&] { ShowModalWindow(QStringLiteral("frmOiReturn"), &w); });
    Skip([&] {
        w.txtTrsNo->setText(QString::number(kWalkInAccountNo));
        w.txtTrsNo_LostFocus();
    });
    ClearCode(w, ev.row);
    ScannerOn(w);
}

// 7000: the last written receipt printed again; the records the printing reads are put back.
void ReprintLast(frmMain& w, SaleKeyEvent& ev)
{
    if (PosSettings.giSetPrint != 0 && !LastWrittenChit.Date.isEmpty() && LastWrittenChit.ChtNo != 0) {
        const ScreenRecordsKept kept;
        Skip([&] { commandCodeServices().PrintReceipt(LastWrittenChit.Date, LastWrittenChit.ChtNo, kReprintKind); });
    }
    ClearCode(w, ev.row);
}

// 7777: a cash receipt issued without a sale.
void CashReceiptWithoutSale(frmMain& w)
{
    Skip([&] { w.ScanTimerOff(); });
    bool sale = false;
    Skip([&] { sale = CheckSaleTotal(w); });
    if (!sale) {
        HelpParams.Result = 0;
        CashReceiptAlone = 1;
        int32_t multi = 0;
        Skip([&] { multi = GetRegInt(QStringLiteral("PosMultiCardDanSelt")); });
        if (multi == 0) {
            CashReceiptAmount = Currency();
            Skip([&] { ShowModalWindow(QStringLiteral("frmMoneyChk"), &w); });
        }
        CashReceiptAlone = 0;
        if (HelpParams.Result == 1) {
            Skip([&] { ClearCstPanel(w, 0); });
            if (!PanMoneyRec.PmoCmitNo.isEmpty() && !PanMoneyRec.PmoCmitDate.isEmpty())
                StoreCashReceiptAlone();
        }
    }
    ClearPanMoneyRec();
    Skip([&] { w.ScanTimerOn(); });
}

// Every field of the money slip as "name=value", for the daily log. The customer's identity
// number never reaches the log: it goes masked.
QString MoneySlipFields()
{
    QStringList fields;
    PanMoneyRow::each(PanMoneyRec, [&](const char* name, const auto& v) {
        using T = std::decay_t<decltype(v)>;
        QString text;
        if constexpr (std::is_same_v<T, QString>)
            text = qstrcmp(name, "PmoCardNo") == 0 ? MaskedIdNo(v) : v;
        else if constexpr (std::is_same_v<T, Currency>)
            text = v.toString();
        else
            text = QString::number(v);
        fields << QLatin1String(name) + u'=' + text;
    });
    return fields.join(u',');
}

} // namespace

CommandCodeServices& commandCodeServices()
{
    static CommandCodeServices s = DefaultServices();
    return s;
}

void ResetCommandCodeServices() { commandCodeServices() = DefaultServices(); }

SupplySplit CashReceiptSplit(Currency total)
{
    // Int(total / 1.1 + 0.5) in whole won, exactly: floor((20 * total + 11) / 22).
    const __int128 num = __int128(total.raw()) * 20 + __int128(11) * Currency::kScale;
    const __int128 den = __int128(22) * Currency::kScale;
    __int128 q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    const Currency gum = Currency::fromInt(int64_t(q));
    return {gum, total - gum};
}

namespace {

// The receipt issued alone leaves the approvals held in memory; stored, its money slip carries it
// and its note goes. Not stored, the note stays: the next start finds no slip carrying it and
// puts the receipt before the cashier.
void ReleaseReceiptAlone(const QString& approvalNo, bool stored)
{
    const QString no = approvalNo.trimmed();
    for (auto it = PendingApprovals.begin(); it != PendingApprovals.end(); ++it) {
        if (it->Kind != 10 || it->ApprovalNo != no)
            continue;
        if (stored) {
            try {
                DropHeldApprovalNote(*it);
            } catch (const PosError& e) {
                qWarning().noquote() << "receipt note stays for the next start:" << e.description();
            }
        }
        PendingApprovals.erase(it);
        return;
    }
}

// The note of the receipt issued alone that gave approvalNo.
std::vector<NoteKey> ReceiptAloneNote(const QString& approvalNo)
{
    const QString no = approvalNo.trimmed();
    for (const PendingApprovalRec& a : PendingApprovals)
        if (a.Kind == 10 && a.ApprovalNo == no && a.NoteSeq != 0)
            return {NoteKeyOf(a)};
    return {};
}

} // namespace

bool StoreCashReceiptAlone()
{
    PanMoneyRow& m = PanMoneyRec;
    // A cancellation's money slip takes the receipt back: its amounts go negative, as a return's do.
    const bool cancel = CancellationHeld(10);
    if (cancel && m.PmoHab > Currency())
        m.PmoHab = -m.PmoHab;
    m.PmoTax = m.PmoHab;
    const SupplySplit split = CashReceiptSplit(m.PmoHab);
    m.PmoGum = split.Gum;
    m.PmoBuga = split.Buga;
    // The request the slip carries goes in its transaction: one request, one money slip.
    const std::vector<NoteKey> carried = cancel ? HeldCancellationNotes() : ReceiptAloneNote(m.PmoCmitNo);
    const int16_t month = WorkMonthCode();
    const QString table = QStringLiteral("PanMoney") + MakeMonthSuffix(month);
    bool stored = false;
    struct Release {
        const QString no;
        const bool cancel;
        bool& stored;
        ~Release()
        {
            if (cancel) {
                // Not stored, the given cancellation stays noted: the same receipt cancelled again
                // takes it as it is.
                stored ? ReleaseHeldCancellation() : ClearHeldCancellation();
                return;
            }
            ReleaseReceiptAlone(no, stored);
        }
    } release{m.PmoCmitNo, cancel, stored};
    try {
        try {
            TransScope trans(MainConn);
            PanMoneyInsert(MainConn, month);
            CarryNotes(MainConn, carried, {table, m.PmoDate, m.PmoNo, m.PmoWrtDate, m.PmoWrtTime});
            trans.commit();
        } catch (const PosError& e) {
            if (e.kind() != PosError::CommitInDoubt || carried.empty())
                throw;
            // Looked for by its note: stored, it is not stored again; unknown, the note stays for
            // the next start, which finds the slip or puts the receipt before the cashier.
            const std::optional<bool> found =
                SettleCommitInDoubt(MainConn, [&](Connection& c) { return NoteCarried(c, carried.front()); });
            if (!found || !*found)
                throw;
        }
        stored = true;
        return true;
    } catch (const PosError& e) {
        const QString error = u'[' + QString::number(e.number()) + u']' + e.description();
        // The receipt is approved at the tax office whatever happens here: keep every value.
        const QString logFailed = WriteLog(kLogCodeMoneySlipUnsaved, QStringLiteral("[PanMoney 저장오류] ")
                                                                         + MoneySlipFields() + u' ' + error);
        qWarning().noquote() << "money slip not stored:" << MoneySlipFields() << error << logFailed;
        const QString ref = NoteFailure(QStringLiteral("PanMoneyInsert"), error);
        platform::MsgBox(QStringLiteral("현금영수증 승인 내역을 저장하지 못했습니다.\r\n승인번호: ") + m.PmoCmitNo
                             + QStringLiteral("\r\n금액: ") + FmtMoney(m.PmoHab, 0)
                             + WithFailureRef(cancel ? QStringLiteral("\r\n현금영수증은 취소되었습니다. 같은 현금영수증을 다시 취소하면 "
                                                                      "다시 요청하지 않고 저장합니다.")
                                                     : QStringLiteral("\r\n승인은 되었습니다. 승인번호와 금액을 적어 두십시오."),
                                              ref),
                         platform::vbCritical);
        return false;
    }
}

void RunCommandCode(frmMain& w, SaleKeyEvent& ev)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    const int row = ev.row;
    QString x;
    Skip([&] { x = GridGet(grid, row, ColCode); });
    const Currency v = CurNz(x);
    const auto is = [&](int code) { return v == Currency::fromInt(code); };

    if (v > Currency::fromInt(1000) && v <= Currency::fromInt(1999)) {
        KeyPadGoods(w, ev, v);
    } else if (!x.startsWith(u'0') && v < Currency::fromInt(1000)) {
        QuantityAbove(w, ev, v);
    } else if (is(2700)) {
        CustomerWindow(w, ev);
    } else if (is(2701)) {
        PrintScreenGoods(w, ev);
    } else if (is(2702)) {
        CustomerDeliverySlip();
    } else if (is(2800)) {
        Skip([&] { w.TrsHelpCmd_Click(); });
    } else if (is(2900)) {
        ScannerOff(w);
        Skip([&] { ShowModalWindow(QStringLiteral("frmGdsCode"), &w); });
        ClearCodeAndStay(w, row);
        ScannerOn(w);
    } else if (is(3000)) {
        CreditSalePick(w, ev);
    } else if (is(4000)) {
        ScannerOff(w);
        Skip([&] { ShowModalWindow(QStringLiteral("frmMidInput"), &w); });
        ScannerOn(w);
        ClearCode(w, row);
    } else if (is(4444)) {
        Skip([&] { DeliveryFromGrid(w); });
    } else if (is(5000)) {
        CreditCollection(w, ev);
    } else if (is(6000)) {
        Skip([&] { w.ScanTimerOff(); });
        ClearCode(w, row);
        int32_t multi = 0;
        Skip([&] { multi = GetRegInt(QStringLiteral("PosMultiCardDanSelt")); });
        if (multi == 0)
            Skip([&] { OpenApprovalPanel(w); });
        Skip([&] { w.ScanTimerOn(); });
        ev.endNow = true;
    } else if (is(7000)) {
        ReprintLast(w, ev);
    } else if (is(7777)) {
        CashReceiptWithoutSale(w);
    } else if (is(8000)) {
        ScannerOff(w);
        grid.setEnabled(false);
        Skip([&] { ShowModalWindow(QStringLiteral("frmCardCancel"), &w); });
        ClearCode(w, row);
        grid.setEnabled(true);
        ScannerOn(w);
    } else if (is(8888)) {
        Skip([&] { w.ScanTimerOff(); });
        ClearCode(w, row);
        Skip([&] { OpenSlipRecallPanel(w); });
        Skip([&] { w.ScanTimerOn(); });
        ev.endNow = true;
    } else if (x.size() == 4 && CurNz(x.left(1)).isZero()) {
        // 0150 pays out 150 won.
        Skip([&] { CoinOutChange(x.left(3) + u'0'); });
        ClearCodeAndStay(w, row);
    } else {
        ClearCode(w, row);
    }
}
