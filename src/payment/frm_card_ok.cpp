// frmCardOK "카드단순저장" (tender window's manual card; collection F3): A card payment approved elsewhere, typed by hand.
#include "payment/frm_card_ok.h"

#include "core/pos_error.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "payment/frm_cash.h"
#include "platform/desktop.h"
#include "platform/dialog_keys.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/modal_windows.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "van/manual_card_record.h"
#include "van/van_steps.h"

#include <QCoreApplication>
#include <algorithm>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Sign, ten digits and three separators make 1 + 10 + 3 = 14 characters; the amount box takes this
// as its maximum length.
constexpr int kLongestAmountText = 14;   // "-9,999,999,999"

QLineEdit* NewBox(QWidget* parent, const char* name, bool right)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (right)
        b->setAlignment(Qt::AlignRight);
    return b;
}

// A button without focus leaves the cursor in the entry box when it is clicked, and without a
// default role it does not take the Enter that moves between the boxes.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The position handed to the rule is the one in the incoming text, not in the result. With
// AmountChar "a-5" therefore becomes "5": the minus stood at position 1 and is dropped.
QString Kept(const QString& text, bool (*allowed)(QChar, qsizetype))
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (allowed(text[i], i))
            out += text[i];
    return out;
}

bool Digit(QChar c, qsizetype) { return c >= u'0' && c <= u'9'; }
bool CardChar(QChar c, qsizetype i) { return Digit(c, i) || c == u'='; }
bool AmountChar(QChar c, qsizetype i) { return Digit(c, i) || (c == u'-' && i == 0); }

// "###,###,###": separators, no decimals, zero as an empty box; a lone "-" stays.
QString AmountShown(const QString& kept)
{
    // Text without a digit can only be empty or a lone "-" at this point. Returning it unformatted
    // lets the cashier begin a negative amount.
    if (!std::any_of(kept.begin(), kept.end(), [](QChar c) { return Digit(c, 0); }))
        return kept;
    try {
        // "-1234" comes back as "-1,234". Separators from an earlier pass were already removed by
        // Kept, so formatting the same amount again gives the same text.
        return FmtMoney(ReadLeadingCurrency(kept), 1);
    } catch (const PosError&) {
        // An amount that cannot be read empties the box, so no unformatted remainder is left in
        // it.
        return QString();
    }
}

} // namespace

frmCardOK::frmCardOK(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmCardOK"));
    setWindowTitle(QStringLiteral("카드단순저장"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("카드단순저장"), this);
    heading->setAlignment(Qt::AlignCenter);
    outer->addWidget(heading);

    auto* form = new QFormLayout;
    txtDanNo = NewBox(this, "txtDanNo", false);
    // The terminal number is for display: the box is read-only, takes no focus and is left out of
    // the filter and change connections below.
    txtDanNo->setReadOnly(true);
    txtDanNo->setFocusPolicy(Qt::NoFocus);
    form->addRow(txtDanNo);
    txtiCard = NewBox(this, "txtiCard", false);
    form->addRow(QStringLiteral("카드번호"), txtiCard);
    txtiHalbu = NewBox(this, "txtiHalbu", true);
    txtiHalbu->setMaxLength(2);
    form->addRow(QStringLiteral("할부개월"), txtiHalbu);
    txtiGum = NewBox(this, "txtiGum", true);
    txtiGum->setMaxLength(kLongestAmountText);
    form->addRow(QStringLiteral("승인금액"), txtiGum);
    txtiNo = NewBox(this, "txtiNo", false);
    form->addRow(QStringLiteral("승인번호"), txtiNo);
    txtiDate = NewBox(this, "txtiDate", false);
    txtiDate->setMaxLength(8);
    Label1 = new QLabel(QString::fromUtf16(kCardOkDateHint), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(txtiDate);
    dateRow->addWidget(Label1);
    form->addRow(QStringLiteral("승인일자"), dateRow);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    cmdiOK = NewButton(this, "cmdiOK", QStringLiteral("확인(F1)"));
    cmdExit = NewButton(this, "cmdExit", QStringLiteral("종료(Esc)"));
    buttons->addWidget(cmdiOK);
    buttons->addWidget(cmdExit);
    outer->addLayout(buttons);

    // The five typed boxes share one filter for keys and focus and one change handler, which tells
    // them apart by pointer.
    for (QLineEdit* b : {txtiCard, txtiHalbu, txtiGum, txtiNo, txtiDate}) {
        b->installEventFilter(this);
        connect(b, &QLineEdit::textChanged, this, [this, b] { Box_Change(b); });
    }
    connect(cmdiOK, &QPushButton::clicked, this, [this] { cmdiOK_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    // Loading comes last because it needs the boxes and their connections: the plain amount it
    // writes passes through Box_Change, so 12345 is shown as "12,345".
    Form_Load();
}

void frmCardOK::Form_Load()
{
    // The mark is cleared before anything is typed, so an approval of an earlier payment does not
    // count for this one.
    CardApproved = 0;
    txtDanNo->setText(PosSettings.gsSetDanId);
    // A card amount is whole won.
    txtiGum->setText(QString::number(CardApprovalResult.ApprovedAmount.raw() / Currency::kScale));
    // Two digits are taken from the right of the padded text: 3 gives "003" and then "03", 12
    // gives "0012" and then "12", 0 gives "00".
    txtiHalbu->setText((QStringLiteral("00") + QString::number(CardApprovalResult.Instalments)).right(2));
    txtiNo->setText(CardApprovalResult.ApprovalNo);
    // Network kind 2 works with month and day, so the last four characters are taken, matching the
    // hint Form_Activate writes beside the box.
    txtiDate->setText(VanKind() == 2 ? CardApprovalResult.ApprovalDate.right(4) : CardApprovalResult.ApprovalDate);
    txtiCard->setFocus(Qt::OtherFocusReason);
}

// Runs at each activation of the window, also after a message or input box has closed. It rewrites
// the same texts and leaves the entries alone, so repeating it does no harm. Kinds other than 2
// and 6 keep the hint set in the constructor.
void frmCardOK::Form_Activate()
{
    if (VanKind() == 2)
        Label1->setText(QStringLiteral("0101(월일)"));
    else if (VanKind() == 6)
        Label1->setText(QStringLiteral("010101(년월일)"));
    txtDanNo->setText(PosSettings.gsSetDanId);
}

bool frmCardOK::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

// Cleans one box after each change. The cleaned text is written back from inside the change
// signal, so rebuilding_ marks that write and the nested call returns at once.
void frmCardOK::Box_Change(QLineEdit* box)
{
    if (rebuilding_ > 0)
        return;
    const QString text = box->text();
    if (text.isEmpty())
        return;
    QString rebuilt;
    if (box == txtiCard) {
        // A typed 16-digit number allows OK; a reader's track text (with "=") does not.
        if (text.size() == 16)
            cmdiOK->setEnabled(true);
        else if (text.contains(u'='))
            cmdiOK->setEnabled(false);
        rebuilt = Kept(text, CardChar);
    } else if (box == txtiGum) {
        rebuilt = AmountShown(Kept(text, AmountChar));
    } else if (box == txtiNo && text.trimmed().isEmpty()) {
        // Blanks alone in the approval number are left as typed instead of being cleaned away.
        return;
    } else {
        rebuilt = Kept(text, Digit);
    }
    // The box is written only when cleaning changed something. For the amount that is also how
    // separators appear: typing 4 after "123" gives "1234" and is rewritten as "1,234".
    if (rebuilt != text) {
        ++rebuilding_;
        box->setText(rebuilt);
        --rebuilding_;
    }
    // Rewriting can change the length of the text, so the cursor is put at the end. The card box
    // is left out and keeps the cursor where it stands.
    if (box != txtiCard)
        box->setCursorPosition(int(box->text().size()));
}

void frmCardOK::focusBox(QLineEdit* box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void frmCardOK::Form_KeyDown(int& keyCode, int& shift)
{
    using namespace platform;
    if (keyCode == vbKeyEscape) {
        // A key set to 0 counts as used, so Escape does not go on to the focused box or to the
        // dialog.
        keyCode = 0;
        shift = 0;
        cmdExit_Click();
    } else if (keyCode == vbKeyF1) {
        keyCode = 0;
        shift = 0;
        // F1 asks for a sale total above zero and an enabled OK button; otherwise the key is used
        // up and nothing is recorded.
        if (PanChitRec.PctHab > Currency() && cmdiOK->isEnabled())
            cmdiOK_Click();
    }
}

// The result tells eventFilter whether the key was used; an unused key goes on to the box as
// ordinary typing.
bool frmCardOK::Box_KeyDown(QLineEdit* box, int keyCode, int shift)
{
    using namespace platform;
    const bool enterOrDown = keyCode == vbKeyReturn || keyCode == vbKeyDown;
    if (box == txtiCard) {
        if (enterOrDown)
            focusBox(txtiHalbu);
        return enterOrDown;
    }
    if (box == txtiHalbu) {
        if (enterOrDown)
            focusBox(txtiGum);
        else if (keyCode == vbKeyUp)
            focusBox(txtiCard);
        return enterOrDown || keyCode == vbKeyUp;
    }
    if (box == txtiGum) {
        switch (keyCode) {
        case vbKeyReturn:
            // In a credit collection Enter stays in the amount box, while Down moves on in both
            // modes.
            if (OiReturnMode != 1)
                focusBox(txtiNo);
            return true;
        case vbKeyDown:
            focusBox(txtiNo);
            return true;
        case vbKeyUp:
            focusBox(txtiHalbu);
            return true;
        // F10 is used up with or without the minus. The posted "-" comes back through eventFilter
        // like a typed one, so the lock on the tender window's amount applies to it, and
        // Box_Change keeps it at the first position only.
        case vbKeyF10:
            // The keyboard without a minus key types it with F10.
            if ((shift & vbShiftMask) == 0 && PosSettings.giSetKey == 1)
                QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier,
                                                               QStringLiteral("-")));
            return true;
        default:
            return false;
        }
    }
    // Two keys append zeros here: "12" becomes "1200" with one and "12000" with the other. They
    // are not reported as used, so their own character still arrives and has to be cleaned away.
    if (box == txtiNo) {
        if (enterOrDown)
            focusBox(txtiDate);
        else if (keyCode == vbKeyUp)
            focusBox(txtiGum);
        else if (keyCode == vbKeyOemPlus)
            box->setText(box->text() + QStringLiteral("00"));
        else if (keyCode == vbKeyOemPeriod)
            box->setText(box->text() + QStringLiteral("000"));
        // The "=" or "." the key types after this is dropped by the box's digits rule.
        return enterOrDown || keyCode == vbKeyUp;
    }
    if (box == txtiDate) {
        if (enterOrDown)
            cmdiOK_Click();
        else if (keyCode == vbKeyUp)
            focusBox(txtiNo);
        return enterOrDown || keyCode == vbKeyUp;
    }
    return false;
}

bool frmCardOK::eventFilter(QObject* watched, QEvent* e)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && e->type() == QEvent::FocusIn) {
        // Entering a box selects its whole text (after the click that may have placed the caret).
        QTimer::singleShot(0, box, [box] {
            // The selection runs a turn of the event loop later, and by then the focus may have
            // moved on. The box is the timer's context object, so the call is dropped if the box
            // has been destroyed.
            if (box->hasFocus())
                box->selectAll();
        });
    } else if (box && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Movement keys are tried before the amount lock below, so the cashier can still leave an
        // amount box that accepts no typing.
        if (Box_KeyDown(box, platform::WindowsKeyCode(k), platform::WindowsShiftState(k->modifiers())))
            return true;
        // From the tender window the amount is the one handed over: nothing can be typed into it.
        if (box == txtiGum && OiReturnMode != 1 && !k->text().isEmpty() && k->text() != u"\r")
            return true;
    }
    return QDialog::eventFilter(watched, e);
}

void frmCardOK::keyPressEvent(QKeyEvent* e)
{
    // A key taken here stays away from QDialog, whose own Escape would reject the window without
    // the steps of cmdExit_Click.
    if (!platform::TakeDialogEnterEsc(e))
        QDialog::keyPressEvent(e);
}

// Asks for the card company code, hands it with the box texts to RecordManualCard and closes the
// window only when that reports a record. The two flags at the top make a second press after
// recording or leaving do nothing.
void frmCardOK::cmdiOK_Click()
{
    if (recorded_ || exited_)
        return;
    const std::optional<QString> code =
        platform::InputBox(ManualCardPrompt(VanKind()), QStringLiteral("카드사입력"), QStringLiteral("0000"));
    // The texts are read after the input box has closed, as they stand in the boxes, separators in
    // the amount included. A cancelled input box is passed on as an empty code.
    ManualCardBoxes boxes{txtiCard->text(), txtiHalbu->text(), txtiGum->text(), txtiNo->text(), txtiDate->text()};
    const ManualCardOutcome outcome = RecordManualCard(code.value_or(QString()), boxes);
    // Without a code the cashier returns to the window with no message; each other refusal is
    // explained and the entries stay for correction.
    if (outcome == ManualCardOutcome::NoCode)
        return;
    if (outcome != ManualCardOutcome::Recorded) {
        platform::MsgBox(ManualCardMessage(outcome), platform::vbOKOnly);
        return;
    }
    // Set before the window closes, so a close event that follows does not run cmdExit_Click and
    // wipe the card number just recorded.
    recorded_ = true;
    accept();
}

void frmCardOK::cmdExit_Click()
{
    if (recorded_ || exited_)
        return;
    // Set before reject(), for a close event would otherwise start this routine a second time.
    exited_ = true;
    // A failed attempt may have written a card number; without a record no opener may find one.
    CardApprovalResult.CardNo.clear();
    // The window is hidden before the focus is chosen, since the box that receives it belongs to
    // the parent behind this modal window.
    reject();
    if (OiReturnMode == 1)
        return;   // the credit collection puts its own focus back
    int32_t multi = 0;
    try {
        multi = GetRegInt(QStringLiteral("PosMultiCardDanSelt"));
    } catch (const PosError&) {
        // If the setting cannot be read, the exit still stands and only the focus move is left
        // out.
        return;
    }
    // The cast gives null when the opener is not the tender window, and then there is no box to
    // focus.
    auto* tender = qobject_cast<frmCash*>(parentWidget());
    if (multi != 0 || !tender)
        return;
    const bool card = !CardApprovalResult.ApprovalNo.isEmpty() && !CardApprovalResult.CardNo.isEmpty();
    (card ? tender->txtCard : tender->txtPayGum)->setFocus(Qt::OtherFocusReason);
}

void frmCardOK::closeEvent(QCloseEvent* e)
{
    // Closed by the window system: the same as Exit.
    if (!recorded_ && !exited_)
        cmdExit_Click();
    QDialog::closeEvent(e);
}

void RegisterManualCardRecord()
{
    // Each opening builds a new window on the stack, so the flags and boxes start fresh. The
    // opener reads the outcome from CardApprovalResult, because the window is gone when the call
    // returns.
    RegisterModalWindow(QStringLiteral("frmCardOK"), [](QWidget* parent) {
        frmCardOK w(parent);
        platform::ShowModal(w);
    });
}
