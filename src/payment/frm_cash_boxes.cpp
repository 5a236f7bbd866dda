// The tender window's entry boxes: formatting on every change, the focus rules, the keys of a box
// (the go-to-save step, Enter filling the rest, "00" and "000", the minus key), the clicks on the
// boxes and tender labels, and the customer balance test.
#include "payment/frm_cash.h"

#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "ui/amount_box_change.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int16_t kNoCardNetwork = 3;
// The longest text a tender box holds: "9,999,999,999".
constexpr int kTenderBoxMostChars = 13;

// A tender box: whole won either sign, a typed decimal part dropped.
AmountBoxShape TenderBoxShape()
{
    AmountBoxShape shape{MoneyBoxRange(true)};
    shape.range.cutDecimals = true;
    return shape;
}

// Boxes whose getting the focus tests the customer amount first.
bool ChecksBalanceOnFocus(int index)
{
    return index != kBoxCard && index != kBoxCustomer;
}

} // namespace

Currency TenderBoxAmount(const QLineEdit* box)
{
    return AmountBoxValue(box, TenderBoxShape());
}

int frmCash::boxIndex(const QObject* o) const
{
    for (int i = 0; i < kTenderBoxes; ++i)
        if (boxes_[std::size_t(i)] == o)
            return i;
    return -1;
}

void frmCash::writeBoxQuietly(int index, const QString& text)
{
    QLineEdit* b = boxes_[std::size_t(index)];
    if (b->text() != text) {
        ++quietWrites_;
        b->setText(text);
        --quietWrites_;
        afterBoxText(index);
    }
}

void frmCash::afterBoxText(int index)
{
    QLineEdit* b = boxes_[std::size_t(index)];
    TenderMirror[std::size_t(kMirrorCash + index)] = TenderBoxAmount(b);
    // What a refused change puts back.
    KeepAmountBoxText(b, b->text());
    // F10 put the same amount into both boxes; another customer amount ends the deduction.
    if (index == kBoxCustomer && b->text() != txtDisCoinPoint->text())
        switchDeductionOff();
}

void frmCash::Box_Change(int index)
{
    // The window's own write of a formatted text: the handler that wrote it finishes the work.
    if (quietWrites_ > 0)
        return;
    QLineEdit* b = boxes_[std::size_t(index)];
    if (b->text().size() > kTenderBoxMostChars) {
        // A digit past the widest amount starts the box again from "0".
        const AmountBoxRefusal refusal;
        platform::MsgBox(refusal.text, refusal.style, refusal.title);
        b->setText(QString());
        b->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A refused change leaves the box as it was: nothing is computed from it.
    const std::optional<Currency> read = TakeAmountBoxChange(b, TenderBoxShape());
    if (!read)
        return;
    RecalcTender();
    afterBoxText(index);
}

void frmCash::DisCoinPoint_Change()
{
    if (quietWrites_ > 0)
        return;
    // Read like the tender boxes: a text it cannot read whole is refused and the deduction kept.
    if (!TakeAmountBoxChange(txtDisCoinPoint, TenderBoxShape()))
        return;
    txtDisCoinPoint->setCursorPosition(int(txtDisCoinPoint->text().size()));
    RecalcTender();
}

void frmCash::Box_GotFocus(int index)
{
    QLineEdit* b = boxes_[std::size_t(index)];
    platform::SetBackColor(b, kTenderFocusBack);
    b->selectAll();
    if (ChecksBalanceOnFocus(index) && CheckCustomerBalance() == 1)
        Unload();
}

void frmCash::Box_LostFocus(int index)
{
    platform::SetBackColor(boxes_[std::size_t(index)], platform::kWinWhite);
    if (index == kBoxCustomer)
        return;
    // The rules that may put the focus back run once the focus has settled on the next control.
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            if (unloaded_)
                return;
            QLineEdit* b = boxes_[std::size_t(index)];
            if (IsSmallAmount(TenderBoxAmount(b))) {
                b->setText(QString());
                b->setFocus(Qt::OtherFocusReason);
            }
            if (index == kBoxCard && !TenderBoxAmount(b).isZero()) {
                int key = platform::vbKeyF3;
                keyDownGuarded(key, 0);
            } else if (index == kBoxOwnGift) {
                OwnGift_LostFocus();
            }
        },
        Qt::QueuedConnection);
}

void frmCash::OwnGift_LostFocus()
{
    const Currency v = TenderBoxAmount(txtJaSangPum);
    if (IsSmallAmount(v))
        return;
    bool clear = false;
    if (state.OneMoaAsGiftCert == 1) {
        const std::optional<Currency> r = OwnGiftPoints(v, PanChitRec.PctHab, OneMoaMember.OneMoaUsingPoint);
        if (r)
            txtJaSangPum->setText(FmtMoney(*r, 0));
        else
            clear = true;
    } else if (!OneMoaClientCode.isEmpty()) {
        // In a store of the points service this box takes only its points.
        clear = true;
    }
    if (clear) {
        txtJaSangPum->setText(QString());
        txtJaSangPum->setFocus(Qt::OtherFocusReason);
    }
}

void frmCash::GoToSave(int index)
{
    if (GetRegInt(QStringLiteral("PosWriteSpeed")) == 0) {
        cmdSave->setFocus(Qt::TabFocusReason);
        return;
    }
    if (index == kBoxCustomer && PosOnLineMode != 1) {
        platform::MsgBox(QStringLiteral("고객 점수나 금액 사용은 온라인모드에서만 사용가능합니다."), platform::vbOKOnly,
                         QStringLiteral("사용금지"));
        txtCustJum->setText(QString());
        txtCustJum->setFocus(Qt::OtherFocusReason);
        return;
    }
    cmdSave_Click();
}

void frmCash::FillRest(int index)
{
    QLineEdit* b = boxes_[std::size_t(index)];
    if (!TenderBoxAmount(b).isZero())
        return;
    // What the other boxes leave open; this box counts 0 in the amount received.
    b->setText(FmtMoney(ParseAmount(lblHabGum->text()) - ParseAmount(lblRGum->text()), 0));
}

bool frmCash::Box_KeyDown(int index, int keyCode)
{
    using namespace platform;
    if (unloaded_)
        return true;
    QLineEdit* b = boxes_[std::size_t(index)];
    const bool cardKeysOn = index != kBoxCard || PosSettings.giSetVan == kNoCardNetwork;
    switch (keyCode) {
    case vbKeyTab:
    case vbKeyDown:
        GoToSave(index);
        return true;
    case vbKeyReturn:
        if (StrNz(txtNo->text()).isEmpty()) {
            PanChitRec.PctChtNo = CollectedCreditSlip.Flag != 0 && CollectedCreditSlip.ChtNo != 0
                                      ? CollectedCreditSlip.ChtNo
                                      : 1;
            txtNo->setText(QString::number(PanChitRec.PctChtNo));
        }
        FillRest(index);
        GoToSave(index);
        return true;
    case vbKeyEscape:
        Unload();
        return true;
    case vbKeyF10:
        // The keyboard without a minus key types it with F10; the box gets it after this key.
        if (PosSettings.giSetKey == 1 && cardKeysOn)
            QCoreApplication::postEvent(b, new QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier,
                                                         QStringLiteral("-")));
        return true;
    case vbKeyOemPlus:
        if (cardKeysOn)
            b->setText(b->text() + QStringLiteral("00"));
        return true;   // the key's "=" is no part of the amount
    case vbKeyOemPeriod:
        if (cardKeysOn)
            b->setText(b->text() + QStringLiteral("000"));
        return false;   // the reading of the amount stops at the "."
    default:
        return false;
    }
}

int16_t frmCash::CheckCustomerBalance()
{
    CustomerBalanceInput in;
    in.Amount = TenderBoxAmount(txtCustJum);
    in.Deduction = TenderBoxAmount(txtDisCoinPoint);
    in.UsableMoney = ShownAmount(lblUseCustGum->text());
    in.UsablePoints = ShownAmount(lblUseCustJum->text());
    in.Due = ShownAmount(lblHabGum->text());
    in.UnitMoney = state.PosBnsMoney;
    in.Total = PanChitRec.PctHab;
    if (in.Amount.isZero() || !in.Deduction.isZero())
        return 0;
    in.InPoints = GetRegInt(QStringLiteral("PosCstPanPrt")) != 0;
    switch (CustomerBalanceOf(in)) {
    case CustomerBalance::Ok:
        return 0;
    case CustomerBalance::PointsShort:
        platform::MsgBox(QStringLiteral("사용할수있는 점수가 부족합니다."), platform::vbOKOnly,
                         QStringLiteral("잔액부족"));
        return 1;
    case CustomerBalance::MoneyShort:
        platform::MsgBox(QStringLiteral("사용할수있는 금액이 부족합니다."), platform::vbOKOnly,
                         QStringLiteral("잔액부족"));
        return 1;
    case CustomerBalance::BadAmount:
        platform::MsgBox(QStringLiteral("고객금액입력이 잘못되었습니다"), platform::vbInformation,
                         QStringLiteral("입력오류"));
        return 1;
    }
    return 0;
}

bool frmCash::eventFilter(QObject* watched, QEvent* e)
{
    const int index = boxIndex(watched);
    switch (e->type()) {
    case QEvent::FocusIn:
        if (index >= 0 && !unloaded_ && boxes_[std::size_t(index)] != focusedBox_) {
            focusedBox_ = boxes_[std::size_t(index)];
            Box_GotFocus(index);
        } else if (watched == cmdCancel) {
            platform::SetBackColor(cmdCancel, kCancelFocusBack);
        }
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // A dialog or another window taking the keyboard leaves the focus where it was.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (index >= 0 && !unloaded_) {
            if (focusedBox_ == watched)
                focusedBox_ = nullptr;
            Box_LostFocus(index);
        } else if (watched == cmdCancel) {
            platform::SetBackColor(cmdCancel, kCancelBack);
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = platform::WindowsKeyCode(static_cast<QKeyEvent*>(e));
        if (index >= 0)
            return Box_KeyDown(index, key);
        // Enter on a focused command button presses it.
        if (auto* button = qobject_cast<QPushButton*>(watched); button && key == platform::vbKeyReturn) {
            if (!unloaded_)
                button->click();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (unloaded_ || static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
            break;
        int key = 0;
        if (index >= 0 && (index != kBoxCard || PanChitRec.PctHab < Currency()))
            key = platform::vbKeyF2 + index;
        for (int16_t k = kTenderCash; k <= kTenderCustomer; ++k)
            if (watched == lblGbn[std::size_t(k)])
                key = platform::vbKeyF1 + k - 1;
        if (key != 0)
            keyDownGuarded(key, 0);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}
