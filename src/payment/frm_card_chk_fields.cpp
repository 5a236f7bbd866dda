// The card dialog's entry boxes: what each keeps of what is typed or swiped, the cursor moves
// between them, when the commit button is usable, and their copies for the customer display.
#include "payment/frm_card_chk.h"

#include "core/values.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "van/card_codes.h"
#include "ui/amount_box_change.h"
#include "van/card_mirror.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The test is against the ASCII digits 0 to 9, so digits of other scripts and full-width ones are
// dropped too. With withEquals "12-34=5x" comes out as "1234=5", without it as "12345".
QString Kept(const QString& text, bool withEquals)
{
    QString out;
    for (QChar c : text)
        if ((c >= u'0' && c <= u'9') || (withEquals && c == u'='))
            out += c;
    return out;
}

// The handler run that setText starts finds text that is already clean and equal to the box's, so
// the recursion ends one level down. The cursor goes to the end even when nothing had to be
// changed.
void Put(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);   // runs the box's change handler again on the cleaned text
    box->setCursorPosition(int(box->text().size()));
}

} // namespace

void frmCardChk::txtiCard_Change()
{
    const QString raw = txtiCard->text();
    if (raw.isEmpty())
        return;
    const bool swiped = raw.contains(u'=');
    // Cleaning comes before the button is decided, so a nested run may already have set it:
    // "1234-5678-9012-3456" is 19 characters here, but the nested run sees 16 digits and switches
    // the commit off.
    Put(txtiCard, Kept(raw, true));
    // Sixteen typed digits (or the zeros put in at activation) leave the button off, so a
    // keyboard-wedge reader's Enter does not commit half a track; the track's "=" turns it on.
    if (raw.size() == 16)
        cmdiCommit->setEnabled(false);
    else if (swiped)
        cmdiCommit->setEnabled(true);
    // The mirror slot gets the masked number; the full one stays in the box.
    CardMirror.CardNo = MaskCardNumber(txtiCard->text());
}

void frmCardChk::cleanDigits(QLineEdit* box, QString& mirrorSlot)
{
    if (box->text().isEmpty())
        return;
    // Text without a digit, such as "ab", empties both the box and the slot, while a box that is
    // already empty has returned above and leaves the slot as it was.
    Put(box, Kept(box->text(), false));
    mirrorSlot = box->text();
}

void frmCardChk::txtiHalbu_Change()
{
    cleanDigits(txtiHalbu, CardMirror.Instalments);
}

void frmCardChk::txtiDate_Change()
{
    cleanDigits(txtiDate, CardMirror.ApprovalDate);
}

void frmCardChk::txtiNo_Change()
{
    // Blanks alone stay in the box and reach neither the cleaning nor the mirror.
    if (txtiNo->text().trimmed().isEmpty())
        return;
    cleanDigits(txtiNo, CardMirror.ApprovalNo);
}

void frmCardChk::txtiGum_Change()
{
    if (txtiGum->text().isEmpty()) {
        KeepAmountBoxText(txtiGum, QString());
        return;
    }
    // A whole amount, 0 shown empty.
    if (const std::optional<Currency> read = TakeAmountBoxChange(txtiGum, {MoneyBoxRange(), 1}))
        CardMirror.Amount = *read;
}

// The label is recognised by its pointer; a label other than these three changes nothing in the
// mirror.
void frmCardChk::ResultLabel_Change(QLabel* label)
{
    if (label == lblMeipCode)
        CardMirror.AcquirerCode = label->text();
    else if (label == lblMeipName)
        CardMirror.AcquirerName = label->text();
    else if (label == lblGaM)
        CardMirror.MerchantNo = label->text();
}

// A true result makes eventFilter swallow the key before the box sees it.
bool frmCardChk::Box_KeyDown(QLineEdit* box, int keyCode)
{
    const bool forward = keyCode == platform::vbKeyReturn || keyCode == platform::vbKeyDown;
    const bool back = keyCode == platform::vbKeyUp;
    if (box == txtiCard && forward) {
        txtiHalbu->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (box == txtiHalbu) {
        if (forward)
            InstalmentCommit();
        else if (back)
            txtiCard->setFocus(Qt::OtherFocusReason);
        return forward || back;
    }
    if (box == txtiGum) {
        // Enter commits from the amount box in a credit collection; in the other mode Enter and
        // Down are used up here without effect.
        if (forward && OiReturnMode == 1)
            cmdiCommit_Click();
        else if (back)
            txtiHalbu->setFocus(Qt::OtherFocusReason);
        return forward || back;
    }
    // Enter and Down move nowhere from the approval number and date boxes, but are still swallowed
    // so that they do not travel on to the dialog.
    return forward && (box == txtiNo || box == txtiDate);
}

void frmCardChk::InstalmentCommit()
{
    if (OiReturnMode == 1) {
        if (txtiGum->isEnabled())
            txtiGum->setFocus(Qt::OtherFocusReason);
        return;
    }
    // For a sale the total must be above zero before the commit is run; zero or a negative total
    // brings the message instead.
    if (PanChitRec.PctHab > Currency()) {
        cmdiCommit_Click();
        return;
    }
    platform::MsgBox(QStringLiteral("승인금액이 잘못되었습니다."), platform::vbOKOnly);
}

bool frmCardChk::eventFilter(QObject* watched, QEvent* e)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        platform::SetBackColor(box, kCardFocusBack);
        // With the old text selected, the next typed or swiped character replaces it instead of
        // being added to it.
        if (box == txtiCard || box == txtiHalbu || box == txtiGum)
            box->selectAll();
        break;
    case QEvent::FocusOut:
        platform::SetBackColor(box, platform::kWinWhite);
        break;
    case QEvent::KeyPress:
        if (!unloaded_)
            return Box_KeyDown(box, platform::WindowsKeyCode(static_cast<QKeyEvent*>(e)));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}
