// The tender window's keys: the key table, the tender-kind switch, the whole-slip discount, the
// unity: alone
// change-to-points and change-deduction switches, and the cheque check entry.
#include "payment/frm_cash.h"

#include "core/host_lookup.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "payment/frm_cash_seams.h"
#include "platform/colors.h"
#include "platform/event_gate.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// With giSetVan at this value SelectTender hides the card message and ends before the card step,
// so a card kind then changes just the boxes and the sale records.
constexpr int16_t kNoCardNetwork = 3;

// True turns a key off, and a setting with a value other than 1 leaves it on. F3 to F8 ask for
// their own number, F1 asks for 2, and Page Up shares number 3 with F3.
bool StoreSwitch(int n)
{
    return GetRegInt(QStringLiteral("BrisaMart%1").arg(n)) == 1;
}

// A setting other than zero opens F9 and F10, the two keys that decide what happens to the change.
bool ChangePointsStore()
{
    return !CurNz(GetRegChar(QStringLiteral("PosBnsMoneyPoint"))).isZero();
}

} // namespace

int16_t frmCash::TenderKeyGuard() const
{
    return TenderKeysRefused(boxAmounts()) ? 1 : 0;
}

// The order inside the conditions matters: pass() sets keyCode to 0 when it refuses, so it stands
// after the return-mode and store-switch tests. A key turned away by those earlier tests keeps its
// code. F9 and F10 do not ask pass() at all.
void frmCash::Form_KeyDown(int& keyCode, int /*shift*/)
{
    using namespace platform;
    const bool returnMode = SaleWorkMode == 2;
    // A guarded key passes only while no box holds 1 to 9 won; a refused key reaches no box.
    auto pass = [&] {
        if (TenderKeyGuard() == 0)
            return true;
        keyCode = 0;
        return false;
    };
    switch (keyCode) {
    case vbKeyEscape:
        keyPreview_ = false;
        Unload();
        break;
    case vbKeyF1:
        if (!returnMode && !StoreSwitch(2) && pass())
            SlipDiscountKey();
        break;
    case vbKeyF2:
        if (!returnMode && pass())
            SelectTender(kTenderCash);
        break;
    case vbKeyF3:
        // In return mode F3 works just when a card amount was recalled; with a zero amount there
        // is nothing to give back to a card.
        if ((returnMode && RecalledCardAmount.isZero()) || StoreSwitch(3) || !pass())
            break;
        // The activation that follows the card dialog presses F3 again; only one card step runs.
        if (CardKeyBusy == 0) {
            CardKeyBusy = 1;
            CardMsgLbl->show();
            // Painted, not a turn for the keys: one typed now would run inside the card step.
            platform::PaintWhileWaiting();
            SelectTender(kTenderCard);
            CardKeyBusy = 0;
        }
        break;
    case vbKeyF4:
    case vbKeyF6:
    case vbKeyF7:
        // The function-key codes follow one another, so the key yields both the switch number and
        // the tender kind: F6 is vbKeyF1 + 5, which gives 6.
        if (!returnMode && !StoreSwitch(keyCode - vbKeyF1 + 1) && pass())
            SelectTender(int16_t(keyCode - vbKeyF1 + 1));
        break;
    case vbKeyF5:
        if (!returnMode && !StoreSwitch(5) && pass() && CollectedCreditSlip.Flag == 0
            && CollectedCreditSlip.ChtNo == 0)
            SelectTender(kTenderCredit);
        break;
    case vbKeyF8:
        if (!returnMode && !StoreSwitch(8) && pass() && !CurrentCstRec.CcdKey.isZero() && PosOnLineMode == 1
            && state.PosBnsMnySel != 0)
            SelectTender(kTenderCustomer);
        break;
    case vbKeyF9:
        if (!returnMode && !CurrentCstRec.CcdKey.isZero() && ChangePointsStore())
            ChangeToPointsKey();
        break;
    case vbKeyF10:
        // Unlike F9, the deduction also needs PosOnLineMode 1.
        if (!returnMode && !CurrentCstRec.CcdKey.isZero() && PosOnLineMode == 1 && ChangePointsStore())
            ChangeDeductKey();
        break;
    case vbKeyOemSlash:
        if (!returnMode && pass())
            cmdSupyo_Click();
        break;
    case vbKeyM:
        // The busy mark drops a second M that arrives while cmdMoney_Click is still running. This
        // key also works in return mode.
        if (pass() && CashReceiptKeyBusy == 0) {
            CashReceiptKeyBusy = 1;
            cmdMoney_Click();
            CashReceiptKeyBusy = 0;
        }
        break;
    case vbKeyPageUp:
        if (!returnMode && !StoreSwitch(3) && pass())
            SelectTender(kTenderCardByHand);
        break;
    default:
        break;
    }
}

// Cancelling the input box and leaving it empty both keep the present discount; the tender is
// recalculated in either case.
void frmCash::SlipDiscountKey()
{
    const std::optional<QString> answer =
        platform::InputBox(QStringLiteral("할인율을 입력하세요"), QStringLiteral("전체할인"));
    if (answer && !answer->isEmpty()) {
        // Stays empty both when SlipDiscount refuses the rate and when the conversion throws, so
        // the two cases end in the same message below.
        std::optional<Currency> discount;
        try {
            discount = SlipDiscount(PanChitRec.PctHab, CurNz(*answer));
        } catch (const PosError&) {
            // A rate beyond the money range is outside 0 to 100 as well.
        }
        if (discount) {
            setCaption(lblDcGum, FmtMoney(*discount, 1));
            // The amount is read back from the label, so the record holds the discount exactly as
            // the cashier sees it, after FmtMoney has shaped it.
            PanChitRec.PctSss4 = ShownAmount(lblDcGum->text());
        } else {
            // A rate above 100 would pay change out of the drawer, a negative one raise the due.
            platform::MsgBox(QStringLiteral("할인율은 0에서 100 사이로 입력하세요."), platform::vbInformation,
                             QStringLiteral("전체할인"));
        }
    }
    RecalcTender();
}

// Works as a toggle. Points and deduction exclude each other: switching this one on clears the
// deduction's flag, label and box, and ChangeDeductKey does the reverse. Switching it off touches
// nothing of the deduction.
void frmCash::ChangeToPointsKey()
{
    if (state.ChangeToPointsOn != 0) {
        state.ChangeToPointsOn = 0;
        lblCoinPoint->hide();
        return;
    }
    state.ChangeToPointsOn = 1;
    lblCoinPoint->show();
    state.ChangeDeductOn = 0;
    lblDisCoinPoint->hide();
    txtDisCoinPoint->hide();
    txtDisCoinPoint->setText(QString());
    txtCustJum->setText(QString());
}

// Leaves txtCustJum alone; a caller that wants the points box emptied too does it itself, as
// ChangeDeductKey does.
void frmCash::switchDeductionOff()
{
    state.ChangeDeductOn = 0;
    lblDisCoinPoint->hide();
    txtDisCoinPoint->hide();
    txtDisCoinPoint->setText(QString());
}

// A second press switches the deduction off. Switching it on first checks the customer's points,
// before a flag or box changes, so a refusal leaves both switches as they were. Points equal to
// the deduction are enough: 500 against 500 passes, 499 does not.
void frmCash::ChangeDeductKey()
{
    if (state.ChangeDeductOn != 0) {
        switchDeductionOff();
        txtCustJum->setText(QString());
        return;
    }
    const Currency v = ChangeDeduction(PanChitRec.PctHab);
    if (CurrentCstRec.CcdJumsu < v) {
        platform::MsgBox(QStringLiteral("차감할 점수가 부족합니다."), platform::vbInformation,
                         QStringLiteral("차감점수 부족"));
        return;
    }
    state.ChangeDeductOn = 1;
    lblDisCoinPoint->show();
    txtDisCoinPoint->show();
    // A zero deduction writes no "0" into the box; txtCustJum then copies whatever the box shows.
    if (!v.isZero())
        txtDisCoinPoint->setText(v.toString());
    txtCustJum->setText(txtDisCoinPoint->text());
    state.ChangeToPointsOn = 0;
    lblCoinPoint->hide();
}

// The card recorded by hand has kind 100 but no label of its own, so it lights the card label 3.
// Without that mapping no label would be marked as chosen.
void frmCash::highlightTender(int16_t kind)
{
    const int16_t label = kind == kTenderCardByHand ? int16_t(kTenderCard) : kind;
    for (int16_t k = kTenderCash; k <= kTenderCustomer; ++k)
        platform::SetBackColor(lblGbn[std::size_t(k)], k == label ? kTenderChosenLabel : kTenderOtherLabel);
    QLineEdit* b = boxOfKind(kind);
    if (b->isEnabled())
        b->setFocus(Qt::OtherFocusReason);
}

// Carries one tender choice through in a fixed order: balance test, label and focus,
// recalculation, copy into the sale records, card step. The card step comes last because it works
// on the records the two copy calls have just brought up to date. Until PrintOnOffAnswer holds the
// loaded mark, a choice is ignored.
void frmCash::SelectTender(int16_t kind)
{
    if (PrintOnOffAnswer != kTenderLoadedMark)
        return;
    // Credit needs PosOnLineMode 1; in another mode the choice falls back to cash.
    if (PosOnLineMode != 1 && kind == kTenderCredit)
        kind = kTenderCash;
    if (CheckCustomerBalance() == 1) {
        Unload();
        return;
    }
    // highlightTender uses the box pointer without testing it, so a kind without a box must be
    // kept out here.
    if (boxOfKind(kind))
        highlightTender(kind);
    // The focus given to the kind's box may have closed the window (its balance test).
    if (unloaded_)
        return;
    RecalcTender();
    TenderToSale(entry());
    TenderToSaleExtra(entry());
    if (PosSettings.giSetVan == kNoCardNetwork || (kind != kTenderCard && kind != kTenderCardByHand)) {
        CardMsgLbl->hide();
        return;
    }
    RunTenderCardStep(*this, kind);
}

void frmCash::cmdSupyo_Click()
{
    // Name resolution of a card-network operator's site stands for a working internet connection.
    QString host = QStringLiteral("www.kicc.co.kr");
    // The question is asked only when the lookup fails, and answering Yes still opens the cheque
    // window.
    if (ResolveHost(host) == QString::fromUtf16(kNoDnsEntry)
        && platform::MsgBox(QStringLiteral("인터넷이 연결되지 않은것 같습니다."), platform::vbYesNo,
                            QStringLiteral("인터넷연결실패!!"))
               == platform::vbNo)
        return;
    ShowDialog(QStringLiteral("frmSupyoChk"));
}
