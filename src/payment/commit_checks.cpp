// unity: alone
#include "payment/commit_checks.h"

#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "payment/frm_cash.h"
#include "payment/tender_math.h"
#include "platform/colors.h"
#include "platform/services.h"
#include "slips/goods_customer_records.h"
#include "journal/journal_cancels.h"
#include "slips/sale_records.h"
#include "slips/work_mode.h"
#include "ui/amount_box_change.h"

#include <QLabel>
#include <QLineEdit>

namespace {

Currency Abs(Currency c)
{
    return c < Currency() ? -c : c;
}

// The sale field a tender kind's box fills (cash to other gift certificates).
Currency& SaleFieldOfKind(int16_t kind)
{
    switch (kind) {
    case kTenderCash: return PanChitRec.PctMoney;
    case kTenderCard: return PanChitRec.PctCard;
    case kTenderCompanyUse: return PanChitRec.PctCSobi;
    case kTenderCredit: return PanChitRec.PctOiSang;
    case kTenderOwnGift: return PanListRec.PclJaSangPum;
    default: return PanListRec.PclTaSangPum;
    }
}

// The tender kind whose label is highlighted, 0 for none.
int16_t ChosenKind(const frmCash& w)
{
    for (int16_t k = kTenderCash; k <= kTenderCustomer; ++k)
        if (platform::BackColor(w.lblGbn[std::size_t(k)]) == kTenderChosenLabel)
            return k;
    return 0;
}

bool MoneyUnitsSet(const TenderWindowState& s)
{
    return PosOnLineMode == 1 && s.PosBnsMnySel != 0 && !s.PosBnsJumsu.isZero() && !s.PosBnsGum.isZero()
        && !s.PosBnsMoney.isZero();
}

// The untouched sale takes the whole amount on the highlighted tender (or the approved card).
void FillUntouchedSale(frmCash& w, Currency cardAmount, Currency& pointsUsed)
{
    PanChitRow& c = PanChitRec;
    const PanListRow& l = PanListRec;
    if (!c.PctCard.isZero() || !c.PctMoney.isZero() || !c.PctCSobi.isZero() || !c.PctOiSang.isZero()
        || !l.PclJaSangPum.isZero() || !l.PclTaSangPum.isZero())
        return;
    const Currency p = TenderBoxAmount(w.txtCustJum);
    if (!cardAmount.isZero()) {
        c.PctCard = cardAmount - p;
        w.txtCard->setText(c.PctCard.toString());
    } else {
        const int16_t kind = ChosenKind(w);
        if (kind == 0)
            return;
        if (kind == kTenderCustomer) {
            w.txtCustJum->setText(FmtMoney(c.PctHab, 0));
            pointsUsed = c.PctHab;
        } else {
            Currency& field = SaleFieldOfKind(kind);
            field = c.PctHab - p;
            w.boxOfKind(kind)->setText(FmtMoney(field, 0));
        }
    }
    w.setCaption(w.lblRGum, FmtMoney(c.PctHab, 0));
    w.setCaption(w.lblReGum, QStringLiteral("0"));
}

// CurrentCstRec read again from the customers' home, so the sale counts on today's totals. A read
// that fails leaves the record as it was: the sale stays on the screen with its customer.
void RereadCustomer()
{
    const Currency key = CurrentCstRec.CcdKey;
    if (key.isZero()) {
        ClearCurrentCstRec();
        return;
    }
    Recordset rs;
    switch (CstServerState) {
    case 0: rs = MainConn.queryKept(QStringLiteral(" Select * From CstCode Where CcdKey=? "), {key}); break;
    case 1: rs = PosConn.queryKept(QStringLiteral(" Select * From CstCodeTs Where CcdKey=? "), {key}); break;
    case 2: rs = CstServerConn.queryKept(QStringLiteral(" Select * From CstCode Where CcdKey=? "), {key}); break;
    default: ClearCurrentCstRec(); return;
    }
    ClearCurrentCstRec();
    if (!rs.eof())
        ReadCurrentCstRec(rs);
}

void ShowUsableAmounts(frmCash& w)
{
    TenderWindowState& s = w.state;
    w.setCaption(w.lblUseCustGum, QString());
    w.setCaption(w.lblUseCustJum, QString());
    if (MoneyUnitsSet(s)) {
        if (!CurrentCstRec.CcdVelda.isZero())
            w.setCaption(w.lblUseCustGum, FmtMoney(UsableAmount(CurrentCstRec.CcdVelda, s.PosBnsGum, s.PosBnsMoney), 0));
        if (!CurrentCstRec.CcdJumsu.isZero())
            w.setCaption(w.lblUseCustJum,
                         FmtMoney(UsableAmount(CurrentCstRec.CcdJumsu, s.PosBnsJumsu, s.PosBnsMoney), 0));
    }
    s.UsableMoney = ShownAmount(w.lblUseCustGum->text());
    s.UsablePoints = ShownAmount(w.lblUseCustJum->text());
}

// The customer money against the customer's balance, the unit and the due; true when refused.
bool CustomerMoneyRefused(frmCash& w)
{
    const TenderWindowState& s = w.state;
    if (!MoneyUnitsSet(s) || !TenderBoxAmount(w.txtDisCoinPoint).isZero() || PanListRec.PclGum05.isZero())
        return false;
    CustomerBalanceInput in;
    in.Amount = TenderBoxAmount(w.txtCustJum);
    in.UsableMoney = ShownAmount(w.lblUseCustGum->text());
    in.UsablePoints = ShownAmount(w.lblUseCustJum->text());
    in.Due = ShownAmount(w.lblHabGum->text());
    in.UnitMoney = s.PosBnsMoney;
    in.Total = PanChitRec.PctHab;
    in.InPoints = GetRegInt(QStringLiteral("PosCstPanPrt")) != 0;
    switch (CustomerBalanceOf(in)) {
    case CustomerBalance::Ok:
        return false;
    case CustomerBalance::PointsShort:
        platform::MsgBox(QStringLiteral("사용할수있는 점수가 부족합니다."), platform::vbOKOnly,
                         QStringLiteral("[잔액부족]"));
        break;
    case CustomerBalance::MoneyShort:
        platform::MsgBox(QStringLiteral("사용할수있는 금액이 부족합니다."), platform::vbOKOnly,
                         QStringLiteral("[잔액부족]"));
        break;
    case CustomerBalance::BadAmount:
        platform::MsgBox(QStringLiteral("고객금액입력이 잘못되었습니다"), platform::vbInformation,
                         QStringLiteral("입력오류"));
        break;
    }
    return true;
}

} // namespace

bool ReceiptOfReturnNotCancelled()
{
    return SaleWorkMode == 2 && PanChitRec.PctSss5 == 1 && !CancellationHeld(10);
}

namespace {
int gReceiptNotCancelledTold = 0;
} // namespace

int ReceiptNotCancelledTold()
{
    return gReceiptNotCancelledTold;
}

void TellReceiptNotCancelled()
{
    ++gReceiptNotCancelledTold;
    platform::MsgBox(QStringLiteral("현금영수증이 취소되지 않아 반품을 저장하지 않았습니다.\r\n현금영수증을 취소한 뒤 다시 반품하십시오."),
                     platform::vbExclamation, QStringLiteral("반품"));
}

CheckVerdict RunCommitChecks(frmCash& w, Currency cardAmount, Currency& pointsUsed)
{
    PanChitRow& c = PanChitRec;
    const PanListRow& l = PanListRec;
    pointsUsed = Currency();
    // Every road to the commit passes here, the save key's as the receipt key's: the window stays
    // for the receipt key.
    if (ReceiptOfReturnNotCancelled()) {
        TellReceiptNotCancelled();
        return {false, nullptr};
    }
    // The customer's money is read whole or not at all: a text the box's own reader would refuse
    // is refused here too, before anything is taken from the boxes.
    if (!ReadAmountBox(w.txtCustJum->text(), MoneyBoxRange(true))) {
        const AmountBoxRefusal refusal;
        platform::MsgBox(refusal.text, refusal.style, refusal.title);
        return {false, w.txtCustJum};
    }
    TenderToSale(w.entry());
    TenderToSaleExtra(w.entry());
    FillUntouchedSale(w, cardAmount, pointsUsed);

    // Only the approved card amount is card money; the rest of the box counts as cash here.
    if (c.PctCard != cardAmount) {
        c.PctCard = cardAmount;
        c.PctMoney = c.PctHab - c.PctCard - c.PctCSobi - c.PctOiSang - l.PclJaSangPum - l.PclTaSangPum - pointsUsed;
    }

    RereadCustomer();
    ShowUsableAmounts(w);

    if (MoneyUnitsSet(w.state)) {
        pointsUsed = TenderBoxAmount(w.txtCustJum);
    } else if (w.state.PosBnsMnySel == 0) {
        pointsUsed = Currency();
        w.txtCustJum->setText(QString());
    }

    if (CustomerMoneyRefused(w))
        return {false, w.txtCustJum};

    // Money against the sale's direction would count by its absolute value below: refused alike.
    const bool against = AgainstSaleDirection(c.PctHab, w.boxAmounts());
    const Currency received = Abs(c.PctMoney + c.PctCard + c.PctCSobi + c.PctOiSang + l.PclJaSangPum
                                  + l.PclTaSangPum + c.PctSss4 + pointsUsed);
    if (against || received < Abs(c.PctHab)) {
        platform::MsgBox(QStringLiteral("* 받은금액이 판매금액보다 작습니다 !"), platform::vbInformation,
                         QStringLiteral("다시입력요망!"));
        const int16_t kind = ChosenKind(w);
        return {false, kind != 0 ? w.boxOfKind(kind) : nullptr};
    }
    return {true, nullptr};
}
