#include "payment/sale_commit.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "exchange/screen_exchange.h"
#include "payment/approval_cancel.h"
#include "payment/commit_checks.h"
#include "payment/commit_links.h"
#include "payment/frm_cash.h"
#include "payment/onemoa_report.h"
#include "payment/points_accrual.h"
#include "platform/colors.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "print/receipt_file.h"
#include "screen/screen_state.h"
#include "screen/written_sale.h"
#include "ui/frm_print_on_off.h"
#include "slips/card_result.h"
#include "slips/commit_values.h"
#include "slips/credit_repayment.h"
#include "slips/goods_customer_records.h"
#include "slips/grade_bonus.h"
#include "slips/hold_records.h"
#include "slips/money_slip.h"
#include "journal/journal_cancels.h"
#include "slips/paid_sale_write.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/slip_reversal.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "ui/device_routines.h"
#include "ui/display_amounts.h"
#include "ui/grid_routines.h"
#include "ui/window_routines.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

// The window's controls off while the run lasts; a refused save gives each back as it was (a box
// the sale has no use for stays off).
class ControlsHeld {
public:
    explicit ControlsHeld(QWidget& w)
    {
        for (QWidget* c : w.findChildren<QWidget*>())
            enabled_.emplace_back(c, !c->testAttribute(Qt::WA_Disabled));
        DisableControls(&w);
    }
    void release()
    {
        for (const auto& [c, on] : enabled_)
            if (c)
                c->setEnabled(on);
    }

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> enabled_;
};

// Text of an amount as a plain decimal, "" for 0.
QString PlainOrBlank(Currency v)
{
    return v.isZero() ? QString() : v.toString();
}

// The part of the total that earns no points, raised by what the sale pays without earning:
// own gift certificates and the customer's money. Never beyond the total.
Currency NoPointAmount(Currency base, Currency pointsUsed)
{
    const Currency hab = PanChitRec.PctHab;
    auto capped = [hab](Currency v) {
        if (hab >= Currency())
            return v > hab ? hab : v;
        return v < hab ? hab : v;
    };
    Currency v = base;
    if (!PanListRec.PclJaSangPum.isZero())
        v = capped(v + PanListRec.PclJaSangPum);
    if (!pointsUsed.isZero())
        v = capped(v + pointsUsed);
    return v;
}

PointsTender TenderForPoints(const frmCash& w, int16_t repayment)
{
    PointsTender t;
    t.WorkDateText = w.state.WorkDateText;
    t.CreditRepaymentMode = repayment;
    t.ChangeToPointsOn = w.state.ChangeToPointsOn;
    t.PosBnsMnySel = w.state.PosBnsMnySel;
    t.PosBnsJumsu = w.state.PosBnsJumsu;
    t.PosBnsGum = w.state.PosBnsGum;
    t.PosBnsMoney = w.state.PosBnsMoney;
    t.txtCustJum = w.txtCustJum->text();
    t.txtPayGum = w.txtPayGum->text();
    t.lblReGum = w.lblReGum->text();
    t.lblHabGum = w.lblHabGum->text();
    const QString workDate = w.state.WorkDateText;
    t.ReadChitTenderList = [workDate](Currency& base, Currency& points) {
        ReadChitTenderList(workDate, CollectedCreditSlip.ChtNo, base, points);
    };
    return t;
}

// The records of the sale and its run as they stood when the commit proper began.
struct SaleSnapshot {
    PanChitRow chit = PanChitRec;
    PanGodsLines gods = PanGodsRec;
    PanListRow list = PanListRec;
    Currency noPoint = PointsExcludedAmount;
    void restore() const
    {
        PanChitRec = chit;
        PanGodsRec = gods;
        PanListRec = list;
        PointsExcludedAmount = noPoint;
    }
};

// The sale is not written: the cashier is told in plain words (why goes to the daily log), the
// window closes, the sale stays on the screen.
void Unsaved(frmCash& w, const QString& why)
{
    WriteLog(kLogCodeSaleUnsaved, QStringLiteral("판매 저장 실패: ") + why);
    // The reference finds the why in the log even with the log switched off.
    const QString ref = NoteFailure(QStringLiteral("SaveSale"), why);
    // A return's screen is cleared after it; a cancellation it was given stays noted for the next
    // return of the slip.
    const char16_t* text = kSaleUnsavedText;
    if (SaleWorkMode == 2)
        text = CancellationHeld(0) || (CancellationHeld(10) && !CancellationOwed(10)) ? kCardReturnUnsavedText
                                                                                       : kReturnUnsavedText;
    platform::MsgBox(WithFailureRef(QString::fromUtf16(text), ref), platform::vbExclamation,
                     QString::fromUtf16(kSaleUnsavedTitle));
    w.Unload();
}

void Receipt(int16_t kind)
{
    const PanChitRow& c = PanChitRec;
    CommitLinks& links = commitLinks();
    const bool cardSlip = !c.PctCardNo.isEmpty() && !c.PctCmitNo.isEmpty();
    links.PrintReceiptFile(c.PctDate, c.PctChtNo, kind, 0);
    if (!cardSlip && (PosSettings.giSetPrint == 0 || ReceiptPrintToggle == 0))
        return;
    PrintOnOffAnswer = 0;
    AskPrintReceipt();
    if (PrintOnOffAnswer != 1)
        return;
    const QString file = ReceiptFilePath(c.PctDate, PosOnLineMode, c.PctChtNo);
    if (QFile::exists(file))
        links.ReprintReceiptFile(file, 0);
    else
        links.PrintReceipt(c.PctDate, c.PctChtNo, kind, kind == 1 ? 1 : 0);
}

void ClearWrittenSale()
{
    ClearSaleRecordsInOrder();
    CollectedCreditSlip = CollectedCreditSlipRec{};
    PresetChtFlag = 0;
    PresetChtNo = 0;
    SalePaidFlag = 1;
}

// Everything a written sale is followed by. Nothing here can unwrite it.
void AfterWrittenSale(frmCash& w, const PaidSaleResult& written, int16_t repayment, const PointsTender& points)
{
    auto* screen = dynamic_cast<SalesScreenLink*>(w.parentWidget());
    const PanChitRow& c = PanChitRec;
    if (!written.LocalCopyError.isEmpty()) {
        WriteLog(kLogCodeLocalCopyUnsaved,
                 QStringLiteral("전표 %1-%2 포스 사본 저장 실패: ").arg(c.PctDate).arg(c.PctChtNo) + written.LocalCopyError);
        platform::MsgBox(QStringLiteral("판매는 저장되었으나 포스의 사본을 저장하지 못했습니다.\r\n"
                                        "다시 계산하지 마십시오. 관리자에게 알리십시오."),
                         platform::vbExclamation, QStringLiteral("저장확인"));
    }
    if (!written.InDoubtText.isEmpty()) {
        WriteLog(kLogCodeCommitInDoubt,
                 QStringLiteral("전표 %1-%2 서버 저장 확인 불가: ").arg(c.PctDate).arg(c.PctChtNo) + written.InDoubtText);
        platform::MsgBox(QStringLiteral("서버의 저장 여부를 확인하지 못했습니다. 판매는 포스에 저장되었습니다.\r\n"
                                        "다시 기록하지 말고 전표 %1번을 확인하십시오.")
                             .arg(c.PctChtNo),
                         platform::vbExclamation, QStringLiteral("저장확인"));
    }
    if (!written.AuditError.isEmpty())
        WriteLog(kLogCodeAfterSale, QStringLiteral("전표 %1-%2 기록 로그: ").arg(c.PctDate).arg(c.PctChtNo) + written.AuditError);
    OneMoaEarlierCode = written.CancelKeyTaken ? written.CancelKey : QString();

    const bool withCustomer = !CurrentCstRec.CcdKey.isZero();
    if (withCustomer)
        AfterSale(QStringLiteral("통합고객"), [&] { PostToCustomerServer(repayment); });
    AfterSale(QStringLiteral("원모아"), [&] {
        CommitLinks& links = commitLinks();
        SendEarlierOneMoaReports();
        if (repayment == 1)
            links.DeleteOneMoaChit(points.OldSlipPoints);
        links.WriteOneMoaChit();
        OneMoaMember.OneMoaPersonName.clear();
        OneMoaMember.OneMoaUsingPoint = Currency();
        if (!OneMoaMember.OneMoaPersonCode.isEmpty())
            links.ReadCstOneMoa(OneMoaMember.OneMoaPersonCode);
    });

    AfterSale(QStringLiteral("고객표시"),
              [&] { DisplayChange(w.pole(), w.lblRGum->text(), w.lblReGum->text(), w.lblHabGum->text()); });
    if (PosSettings.giSetDraw == 2 && !(PosSettings.giSetDrawAuto == 1 && c.PctHab == c.PctCard))
        AfterSale(QStringLiteral("돈통"), [] { OpenDrawer(); });
    const Currency changePoints = PanListRec.PclGum06;
    AfterSale(QStringLiteral("동전"), [&] { CoinOutChange(PlainOrBlank(ParseAmount(w.lblReGum->text()) - changePoints)); });

    const int16_t kind = CollectedCreditSlip.Flag != 0 ? int16_t(1) : w.state.PrintKind;
    AfterSale(QStringLiteral("영수증"), [&] { Receipt(kind); });

    DisplayAmounts.ChangePoints = changePoints;
    LastWrittenChit = {c.PctDate, c.PctChtNo};
    // The last slip, and the voice prompts' end of sale (flags only the companion program reads),
    // go to the settings file beside the cashier: its syncs to disk are no part of his wait. This
    // process reads them at once (the audit rows' slip number). The price-level switch of the
    // screen's reset is read in the same look at the file, before the writer has it.
    bool keepPrices = false;
    AfterSale(QStringLiteral("설정"), [&] {
        QString problem;
        {
            const SettingsStore store;
            keepPrices = !CurNz(store.value(QStringLiteral("giSetDangaStop"))).isZero();
            problem = store.problem();
        }
        if (!problem.isEmpty())
            throw PosError(kErrUnreadableSettings, problem);
        SaveSettingsBeside({{QStringLiteral("gsSetBFDate"), c.PctDate},
                            {QStringLiteral("goSetBFChtNo"), QString::number(c.PctChtNo)},
                            {QStringLiteral("giSetWavEnd"), QStringLiteral("1")},
                            {QStringLiteral("giSetWavCard"), QStringLiteral("0")}},
                           [](const QString& error) {
                               WriteLog(kLogCodeAfterSale, QStringLiteral("설정: ") + error);
                               ShowFailure(QStringLiteral("저장은 되었으나 다음 판매를 위한 설정을 저장하지 못했습니다. 설정 파일을 확인하십시오."),
                                           QStringLiteral("AfterSale 설정"), error, QStringLiteral("설정"));
                           });
    });

    const Currency keptChange = c.PctCGum;
    ClearWrittenSale();
    w.Unload();

    if (screen)
        screen->SaleWritten({keptChange - changePoints, keepPrices});
    ClearPaymentWindowMarks();
}

// The commit proper, after every check passed.
void CommitChecked(frmCash& w, Currency pointsUsed)
{
    const SaleSnapshot before;
    PointsTender points;
    PaidSaleResult result;
    int16_t repayment = 0;
    try {
        w.RecalcTender();
        TenderToSale(w.entry());
        SpreadTenders(w.txtNo->text());
        TenderToSaleExtra(w.entry());
        PointsExcludedAmount = NoPointAmount(PointsExcludedAmount, pointsUsed);
        repayment = CollectedCreditSlip.Flag != 0 && CollectedCreditSlip.ChtNo != 0 ? 1 : 0;
        points = TenderForPoints(w, repayment);
        AccrueSalePoints(points);

        // The change as the amounts make it, whatever the label showed.
        PanChitRow& c = PanChitRec;
        if (c.PctRGum - c.PctHab != c.PctCGum) {
            c.PctCGum = c.PctRGum - c.PctHab;
            w.setCaption(w.lblReGum, FmtMoney(c.PctCGum, 0));
        }
        // A return whose receipt the network would not cancel is stored as not cancelling it: the
        // cancellation it carries is still owed.
        if (SaleWorkMode == 2 && CancellationOwed(10))
            c.PctSss5 = 0;
        // The audit row carries the number of the sale before this one: this one's is stored later.
        PaidSaleWrite in{w.state.WorkDateText, repayment, CollectedCreditSlip.ChtNo,
                         c.PctHab.toString() + u',' + c.PctRGum.toString()};
        in.ProbeCustomerServer = [] { screenExchange().CheckCustomerServerOnline(); };
        // The sale carries the requests its window took: its approvals and a return's cancellations.
        in.Carried = HeldApprovalNotes(w.approvalsFrom());
        for (const NoteKey& k : HeldCancellationNotes())
            in.Carried.push_back(k);
        // And the membership service's report (and a repayment's reversal), noted before the
        // commit: a stop after it still finds them on the terminal and the sale that carries them.
        for (const NoteKey& k : NoteOneMoaReport(repayment == 1 ? in.RepaidChtNo : 0, in.WorkDateText))
            in.Carried.push_back(k);
        // A return names the slip it reverses: one reversal per slip.
        if (SaleWorkMode == 2 && ReturnedSlip.valid())
            in.Reverses = ReturnedSlip;
        result = WritePaidSale(in);
    } catch (const PosError& e) {
        result.Outcome = PaidSaleOutcome::Failed;
        result.ErrorText = QStringLiteral("[저장오류:") + e.description() + u']';
    }
    OneMoaReportStored(result.Outcome == PaidSaleOutcome::Written, !result.InDoubtText.isEmpty());
    if (result.Outcome == PaidSaleOutcome::AlreadyReversed) {
        before.restore();
        // Returned meanwhile on another terminal: a cancellation this return took stays noted, and
        // the start tells it with the slip's reversal.
        QString text = result.ErrorText;
        if (CancellationHeld(0) || CancellationHeld(10))
            text += QStringLiteral("\r\n이 반품으로 받은 승인취소는 기록해 두었으니 카드사(VAN사)에 확인하십시오.");
        platform::MsgBox(text, platform::vbExclamation, QStringLiteral("반품"));
        w.Unload();
        return;
    }
    if (result.Outcome == PaidSaleOutcome::RepaidSlipMissing) {
        before.restore();
        platform::MsgBox(result.ErrorText, platform::vbOKOnly);
        w.Unload();
        return;
    }
    if (result.Outcome != PaidSaleOutcome::Written) {
        before.restore();
        Unsaved(w, result.ErrorText);
        return;
    }
    // The sale holds its approvals now: nothing of this window's is left to cancel.
    ReleasePendingApprovals(w.approvalsFrom());
    // A return's reversal is stored: its cancellation is carried.
    ReleaseHeldCancellation();
    AfterWrittenSale(w, result, repayment, points);
}

} // namespace

// A step after the sale is written: its failure is logged and shown, and the rest goes on.
void AfterSale(const QString& step, const std::function<void()>& work)
{
    try {
        work();
    } catch (const PosError& e) {
        WriteLog(kLogCodeAfterSale, step + QStringLiteral(": ") + e.description());
        ShowFailure(QStringLiteral("저장은 되었으나 ") + step + QStringLiteral(" 처리를 마치지 못했습니다."), QStringLiteral("AfterSale ") + step, e,
                    step);
    }
}

void PostToCustomerServer(int16_t repayment)
{
    screenExchange().CheckCustomerServerOnline();
    CommitLinks& links = commitLinks();
    const bool online = PosOnLineMode == 1;
    switch (CstServerState) {
    case 2:
        online ? links.WriteSaleToServer(repayment) : links.WriteSaleStagingOff(repayment);
        break;
    case 1:
        online ? links.WriteSaleStagingOn(repayment) : links.WriteSaleStagingOff(repayment);
        break;
    default:
        break;
    }
}

void AskPrintReceipt()
{
    if (PrintOnOffAnswer != 0)
        return;
    PrintOnOffAnswer = -1;   // stays when the choice is closed without an answer: no print
    AskPrintChoice();
}

void SaveButton(frmCash& w)
{
    try {
        screenExchange().CheckOnline();
        screenExchange().CheckCustomerServerOnline();
        if (!w.TrsMisuFme->isHidden()) {
            const Currency sum = TenderBoxAmount(w.txtOisang) + w.state.TrsMonthMisu;
            if (sum > w.state.TrsLimitAmount) {
                platform::MsgBox(QStringLiteral("미수한도 초과로 저장불가 (") + FmtMoney(sum, 0) + u'/'
                                     + FmtMoney(w.state.TrsLimitAmount, 0) + QStringLiteral(") ..... !"),
                                 platform::vbCritical, QStringLiteral("저장실패"));
                return;
            }
        }
        LoadGradeBonusTable();
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("저장하기 전 확인을 하지 못해 저장하지 않았습니다. 다시 저장하십시오."), QStringLiteral("SaveButton"), e,
                    QStringLiteral("저장실패"), platform::vbCritical);
        return;
    }
    Currency none;
    CommitSale(w, none);
}

void CommitSale(frmCash& w, Currency& cardAmount)
{
    if (w.state.CommitBusy == 1) {
        // The run in progress (a modal box of it is up) gives the controls back.
        DisableControls(&w);
        return;
    }
    ControlsHeld controls(w);
    w.state.CommitBusy = 1;
    const platform::WaitCursor wait;
    Currency pointsUsed;
    CheckVerdict verdict;
    try {
        verdict = RunCommitChecks(w, cardAmount, pointsUsed);
    } catch (const PosError& e) {
        Unsaved(w, QStringLiteral("[저장오류:") + e.description() + u']');
        return;
    }
    if (verdict.passed) {
        CommitChecked(w, pointsUsed);
        return;
    }
    controls.release();
    w.state.CommitBusy = 0;
    if (verdict.focus) {
        verdict.focus->selectAll();
        verdict.focus->setFocus(Qt::OtherFocusReason);
    }
}
