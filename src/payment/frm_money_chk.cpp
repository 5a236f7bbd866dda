// frmMoneyChk "현금영수증 발행!!" (tender window's cash receipt): cash receipt request and its record.
// unity: alone
#include "payment/frm_money_chk.h"

#include "core/failure_note.h"
#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "payment/cash_receipt_record.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/dialog_keys.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "screen/written_sale.h"
#include "slips/goods_customer_records.h"
#include "slips/money_slip.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "ui/amount_box_change.h"
#include "slips/text_date_routines.h"
#include "van/van_components.h"
#include "van/van_steps.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("현금영수증 발행!!");
// The value of giSetDisp at which loading and unloading this window set and clear the
// CashReceiptOpen mark.
constexpr int kCustomerDisplayMonitor = 5;

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A maxLength of 0 leaves Qt's own limit in place.
QLineEdit* NewBox(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    return b;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter and Esc belong to the dialog's keys, never to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// "0" to "9", "+", "-" and "=" in their order, up to the first ".".
QString IdNoFilter(const QString& text)
{
    // For example "010-12 34.56" gives "010-1234": the space is dropped, and the period ends the
    // reading.
    QString out;
    for (const QChar c : text) {
        if (c == u'.')
            break;
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'=')
            out += c;
    }
    return out;
}

// The amount: whole, either sign (a cancellation), shown "###,###,###" with 0 as nothing; a
// minus sign alone waits for its digits.
const AmountBoxShape kReceiptAmountBox{.range = MoneyBoxRange(true), .blank = 1, .keepEmpty = true};

// Reads the box with the same shape that txtiGum_Change applies, so both see the same amount.
Currency BoxAmount(const QLineEdit* box)
{
    return AmountBoxValue(box, kReceiptAmountBox);
}

// Counts the trimmed characters for the length labels; an empty box shows nothing instead of 0.
QString LengthText(const QLineEdit* box)
{
    const qsizetype n = box->text().trimmed().size();
    return n == 0 ? QString() : QString::number(n);
}

void ShowError(const PosError& e, const QString& title)
{
    ShowCashReceiptError(e, title);
}

} // namespace

frmMoneyChk::frmMoneyChk(QWidget* parent) : QDialog(parent)
{
    buildControls();
    preview_ = new platform::KeyPreview(this);
    // The preview hands the key over by reference, so Form_KeyDown could change it. Both flags are
    // tested because keys may still arrive while the window is closing.
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) {
        if (keyPreview_ && !unloaded_)
            Form_KeyDown(k, s);
    });
    connect(preview_, &platform::KeyPreview::KeyPress, this, [this](int& ascii) {
        // An amount handed over by the tender window is not for the cashier to change. Enter, Tab
        // and Esc change no text and still reach the box's keys.
        if (QApplication::focusWidget() == txtiGum && amountLocked() && ascii != platform::vbKeyReturn
            && ascii != platform::vbKeyTab && ascii != platform::vbKeyEscape)
            ascii = 0;
    });
}

// Covers a window that goes away without Unload, as when Form_Load fails in the registered opener.
// The flag is set first so that Form_Unload is not run a second time.
frmMoneyChk::~frmMoneyChk()
{
    if (!unloaded_) {
        unloaded_ = true;
        // A destructor must not throw: the choices not stored are only logged.
        try {
            Form_Unload();
        } catch (const PosError& e) {
            NoteFailure(QStringLiteral("frmMoneyChk.Form_Unload"), e);
        }
    }
}

void frmMoneyChk::buildControls()
{
    setObjectName(QStringLiteral("frmMoneyChk"));
    setWindowTitle(kCaption);
    setModal(true);
    auto* outer = new QVBoxLayout(this);

    auto* cst = new QGridLayout;
    CstNoLbl = NewLabel(this, "CstNoLbl");
    CstBarcodeLbl = NewLabel(this, "CstBarcodeLbl");
    CstNameLbl = NewLabel(this, "CstNameLbl");
    CstTeleLbl = NewLabel(this, "CstTeleLbl");
    CstHpLbl = NewLabel(this, "CstHpLbl");
    CstMoneyLbl = NewLabel(this, "CstMoneyLbl");
    const std::pair<const char16_t*, QLabel*> cstLabels[] = {{u"No", CstNoLbl},   {u"Bar", CstBarcodeLbl},
                                                             {u"성명", CstNameLbl}, {u"Tel", CstTeleLbl},
                                                             {u"Hp", CstHpLbl},     {u"영수", CstMoneyLbl}};
    // Places title and value in pairs, three pairs to a row: i = 4 goes to row 1, title in column
    // 2 and value in column 3.
    int i = 0;
    for (const auto& [title, label] : cstLabels) {
        cst->addWidget(NewLabel(this, "Label1", QString::fromUtf16(title)), i / 3, (i % 3) * 2);
        cst->addWidget(label, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    outer->addLayout(cst);

    auto* form = new QGridLayout;
    txtiCard = NewBox(this, "txtiCard");
    txtiGum = NewBox(this, "txtiGum");
    txtiGum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The limits of 9 and 8 characters agree with the hints "9" and "6,8" beside the boxes, where
    // the length labels show how many have been typed.
    txtiNo = NewBox(this, "txtiNo", 9);
    txtiNoLen = NewLabel(this, "txtiNoLen");
    txtiDate = NewBox(this, "txtiDate", 8);
    txtiDateLen = NewLabel(this, "txtiDateLen");
    form->addWidget(NewLabel(this, "Label2", QStringLiteral("입력번호:")), 0, 0);
    form->addWidget(txtiCard, 0, 1);
    form->addWidget(NewLabel(this, "Label3", QStringLiteral("( F4->삭제 )")), 0, 2);
    form->addWidget(NewLabel(this, "Label4", QStringLiteral("승인금액:")), 1, 0);
    form->addWidget(txtiGum, 1, 1);
    form->addWidget(NewLabel(this, "Label5", QStringLiteral("승인번호:")), 2, 0);
    form->addWidget(txtiNo, 2, 1);
    form->addWidget(NewLabel(this, "Label6", QStringLiteral("9")), 2, 2);
    form->addWidget(txtiNoLen, 2, 3);
    form->addWidget(NewLabel(this, "Label7", QStringLiteral("승인일자:")), 3, 0);
    form->addWidget(txtiDate, 3, 1);
    form->addWidget(NewLabel(this, "Label8", QStringLiteral("6,8  (~~YYMMDD)")), 3, 2);
    form->addWidget(txtiDateLen, 3, 3);
    outer->addLayout(form);

    Frame1 = new QGroupBox(QStringLiteral("취소사유:  [F8]"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* reasons = new QHBoxLayout(Frame1);
    const char16_t* reasonCaptions[] = {u"거래취소", u"오류발급", u"기타"};
    for (int r = 0; r < 3; ++r) {
        MnyCancelOpt[std::size_t(r)] = new QRadioButton(QString::fromUtf16(reasonCaptions[r]), Frame1);
        MnyCancelOpt[std::size_t(r)]->setObjectName(QStringLiteral("MnyCancel%1Opt").arg(r));
        // Without focus of its own the option leaves the cursor in the box being typed in, so
        // choosing a reason causes no focus-out there.
        MnyCancelOpt[std::size_t(r)]->setFocusPolicy(Qt::NoFocus);
        reasons->addWidget(MnyCancelOpt[std::size_t(r)]);
        connect(MnyCancelOpt[std::size_t(r)], &QRadioButton::clicked, this, [this, r] { chooseReason(r); });
    }
    outer->addWidget(Frame1);
    // Has to follow the loop above, because chooseReason touches all three options.
    chooseReason(0);

    chkSaup = new QCheckBox(QStringLiteral("사업자 체크 (F2),  X (F7)"), this);
    chkSaup->setObjectName(QStringLiteral("chkSaup"));
    chkSaup->setFocusPolicy(Qt::NoFocus);
    // stateChanged also fires when F2 or F7 changes the mark from code, so the mirror and the
    // colour follow the keys as well as the mouse.
    connect(chkSaup, &QCheckBox::stateChanged, this, [this] { chkSaup_Click(); });
    outer->addWidget(chkSaup);

    auto* buttons = new QHBoxLayout;
    cmdSignInput = NewButton(this, "cmdSignInput", QStringLiteral("사인패드입력( F3 )"));
    cmdSignInput->hide();
    cmdCommit = NewButton(this, "cmdCommit", QStringLiteral("승인(F1)"));
    cmdSaup = NewButton(this, "cmdSaup", QStringLiteral("사업자(F2)"));
    cmdExit = NewButton(this, "cmdExit", QStringLiteral("닫기(Esc)"));
    for (QPushButton* b : {cmdSignInput, cmdCommit, cmdSaup, cmdExit}) {
        // Clicking one of these buttons takes no focus from the number box, so its focus-out save
        // does not run. That is why cmdCommit_Click and cmdExit_Click call SaveIdNoStep
        // themselves.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    connect(cmdSignInput, &QPushButton::clicked, this, [this] { cmdSignInput_Click(); });
    connect(cmdCommit, &QPushButton::clicked, this, [this] { cmdCommit_Click(); });
    connect(cmdSaup, &QPushButton::clicked, this, [this] { cmdSaup_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    outer->addLayout(buttons);

    CstSave1Chk = new QCheckBox(QStringLiteral("고객 전화번호 자동표시 사용"), this);
    CstSave1Chk->setObjectName(QStringLiteral("CstSave1Chk"));
    CstSave1Chk->setChecked(true);
    CstSave2Chk = new QCheckBox(QStringLiteral("고객 카드번호 자동표시 사용"), this);
    CstSave2Chk->setObjectName(QStringLiteral("CstSave2Chk"));
    platform::SetForeColor(CstSave2Chk, 0x00808080);
    for (QCheckBox* c : {CstSave1Chk, CstSave2Chk}) {
        c->setFocusPolicy(Qt::NoFocus);
        outer->addWidget(c);
    }

    // The filter installed here drives the focus colours, the saving of the number on leaving its
    // box, and the movement keys in boxKeyDown.
    for (QLineEdit* b : {txtiCard, txtiGum, txtiNo, txtiDate}) {
        b->installEventFilter(this);
        platform::SetBackColor(b, platform::kWinWhite);
    }
    setTabOrder(txtiCard, txtiGum);
    setTabOrder(txtiGum, txtiNo);
    setTabOrder(txtiNo, txtiDate);
    // textChanged fires for setText as well as for typing, so values filled in by Form_Load,
    // Form_Activate or the sign pad reach CashReceiptMirror the same way.
    connect(txtiCard, &QLineEdit::textChanged, this, [this] { txtiCard_Change(); });
    connect(txtiGum, &QLineEdit::textChanged, this, [this] { txtiGum_Change(); });
    connect(txtiNo, &QLineEdit::textChanged, this, [this] {
        CashReceiptMirror.CancelNo = txtiNo->text();
        txtiNoLen->setText(LengthText(txtiNo));
    });
    connect(txtiDate, &QLineEdit::textChanged, this, [this] {
        CashReceiptMirror.CancelDate = txtiDate->text();
        txtiDateLen->setText(LengthText(txtiDate));
    });
}

// ---- Load, activation, unload ----

void frmMoneyChk::Form_Load()
{
    // Both latches live outside the window object and may still be set from an earlier opening; a
    // set exit latch would make Esc do nothing.
    ReceiptExitLatch = 0;
    ReceiptBusy = 0;
    keyPreview_ = true;
    CashReceiptPrintInfo = CashReceiptPrintInfoRec{};
    // Emptied before the boxes are filled, because their change handlers write the new values into
    // it. Clearing it later would lose a prefilled number.
    CashReceiptMirror = CashReceiptMirrorRec{};
    if (PosSettings.giSetDisp == kCustomerDisplayMonitor)
        PaymentWindowMarks.CashReceiptOpen = 1;

    cmdSignInput->hide();
    if (PosSettings.giSetVan == kVanKis && PosSettings.giSetSignPad == 1) {
        // With KIS the button needs the sign pad and a giSetSignNotUse that is blank or 0; text
        // that is no number converts to 0 and counts the same. NICE shows the button without these
        // tests.
        const QString notUse = GetSetting(QStringLiteral("giSetSignNotUse")).trimmed();
        if (notUse.isEmpty() || notUse.toInt() == 0)
            cmdSignInput->show();
    } else if (PosSettings.giSetVan == kVanNice) {
        cmdSignInput->show();
    }

    CstSave2Chk->setChecked(false);
    // A value other than 0 or 1 counts as 0. At 1 the telephone choice is switched off and CcdBank
    // is not offered below.
    int32_t telAutoNot = GetRegInt(QStringLiteral("MoneyTelAutoNot"));
    if (telAutoNot < 0 || telAutoNot > 1)
        telAutoNot = 0;
    CstSave1Chk->setEnabled(telAutoNot != 1);

    for (QLabel* l : {CstNoLbl, CstBarcodeLbl, CstNameLbl, CstTeleLbl, CstHpLbl, CstMoneyLbl})
        l->clear();
    chkSaup->setChecked(false);
    txtiCard->clear();

    const CstCodeRow& c = CurrentCstRec;
    // A zero key means no customer is chosen; the labels and the number box then stay empty.
    if (!c.CcdKey.isZero()) {
        CstNoLbl->setText(CurToText(c.CcdNo, 1));
        CstBarcodeLbl->setText(c.CcdBarcode.trimmed());
        CstNameLbl->setText(c.CcdName.trimmed());
        CstHpLbl->setText(c.CcdHp.trimmed());
        CstTeleLbl->setText(c.CcdTel.trimmed());
        CstMoneyLbl->setText(c.CcdBank.trimmed());
        // Filled first, so a usable CcdBank replaces it below. If CcdBank is empty, refused or
        // switched off, these digits remain.
        if (!c.CcdJumin.isEmpty())
            txtiCard->setText(KeepDigits(c.CcdJumin, 0));
        // A stored card-like number (16 or more characters, or a track with "=") is shown but
        // never offered.
        if (!c.CcdBank.isEmpty() && IsPrefillableIdNo(c.CcdBank) && telAutoNot != 1)
            txtiCard->setText(c.CcdBank.trimmed());
    }

    ClearPanMoneyRec();
    chkSaup->setChecked(false);
    // setChecked(false) sends no signal when the box is already clear, so the mirror and the
    // colour are set directly instead of relying on chkSaup_Click.
    CashReceiptMirror.Business = 0;
    platform::SetBackColor(chkSaup, kMoneySaupOff);
    HelpParams.Result = 0;
}

// Must come after Form_Load, which empties the mirror: setting the text runs txtiGum_Change, and
// that puts the amount into the mirror.
void frmMoneyChk::Form_Activate()
{
    txtiGum->setText(CashReceiptAmount.toString());
}

// Stores the two display choices. It can throw a PosError, so both callers catch it: Unload tells
// the cashier, the destructor writes a log entry.
void frmMoneyChk::Form_Unload()
{
    ReceiptBusy = 0;
    SaveSetting(QStringLiteral("giCstMoneySave1"), QString::number(CstSave1Chk->isChecked() ? 1 : 0));
    SaveSetting(QStringLiteral("giCstMoneySave2"), QString::number(CstSave2Chk->isChecked() ? 1 : 0));
    if (PosSettings.giSetDisp == kCustomerDisplayMonitor)
        PaymentWindowMarks.CashReceiptOpen = 0;
}

// Setting the flag first makes a repeated call harmless and keeps the destructor from saving
// again. The dialog is closed even when the choices could not be saved. The result is Rejected
// after an approval too, so it says nothing about how the request went.
void frmMoneyChk::Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        Form_Unload();
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("현금영수증 선택을 저장하지 못했습니다. 다음에 다시 고르십시오."), QStringLiteral("frmMoneyChk.Form_Unload"), e,
                    kCaption, platform::vbCritical);
    }
    done(QDialog::Rejected);
}

// ---- Keys ----

void frmMoneyChk::Form_KeyDown(int& keyCode, int)
{
    using namespace platform;
    switch (keyCode) {
    case vbKeyF1: cmdCommit_Click(); break;
    case vbKeyF2: cmdSaup_Click(); break;
    // F3 depends on the network. With KIS it saves the typed number and starts entry on the pad,
    // provided the button is shown. With NICE it shows or hides the button, and that state later
    // goes into the request as signButtonShown.
    case vbKeyF3:
        if (PosSettings.giSetVan == kVanKis) {
            if (!cmdSignInput->isHidden()) {
                SaveIdNoStep();
                cmdSignInput_Click();
            }
        } else if (PosSettings.giSetVan == kVanNice) {
            cmdSignInput->setVisible(cmdSignInput->isHidden());
        }
        break;
    case vbKeyF7: chkSaup->setChecked(false); break;
    case vbKeyF8: nextReason(); break;
    case vbKeyEscape: cmdExit_Click(); break;
    default: break;
    }
}

// True stops the key from reaching the box. Enter, Down and Tab move onward, Up moves back, and a
// request starts at the point where the input is complete.
bool frmMoneyChk::boxKeyDown(QObject* box, int keyCode)
{
    using namespace platform;
    const bool onward = keyCode == vbKeyReturn || keyCode == vbKeyDown || keyCode == vbKeyTab;
    if (box == txtiCard) {
        if (onward) {
            txtiGum->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (keyCode == vbKeyF4) {
            txtiCard->clear();
            return true;
        }
        // There is no box above this one, so Up is swallowed and goes no further.
        return keyCode == vbKeyUp;
    }
    if (box == txtiGum) {
        if (onward) {
            // The sign chooses the way: 5000 sends the request at once, -5000 goes on to the
            // approval number and date of the receipt being cancelled, and 0 keeps the focus here.
            const Currency a = BoxAmount(txtiGum);
            if (a < Currency())
                txtiNo->setFocus(Qt::OtherFocusReason);
            else if (a > Currency())
                RequestCashReceiptOnce();
            return true;
        }
        if (keyCode == vbKeyUp) {
            txtiCard->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Puts a minus at the cursor. Entering the box selects its text, so F10 right after that
        // replaces the amount with a lone minus. The lock is tested here because the KeyPress
        // handler guards typed characters, not this insertion; a locked box still swallows the
        // key.
        if (keyCode == vbKeyF10 && PosSettings.giSetKey == 1) {
            if (!amountLocked())
                txtiGum->insert(QStringLiteral("-"));
            return true;
        }
        return false;
    }
    if (box == txtiNo) {
        if (onward || keyCode == vbKeyUp) {
            (onward ? txtiDate : txtiGum)->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (box == txtiDate) {
        // The date is the last thing a cancellation needs, so moving onward from it sends the
        // request.
        if (onward) {
            RequestCashReceiptOnce();
            return true;
        }
        if (keyCode == vbKeyUp) {
            txtiNo->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

// Handles the boxes' events until the window is unloaded; after that they go straight to QDialog,
// so a late focus change no longer saves the number.
bool frmMoneyChk::eventFilter(QObject* watched, QEvent* e)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || unloaded_)
        return QDialog::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        platform::SetBackColor(box, kMoneyFocusBack);
        if (box == txtiGum)
            txtiGum->selectAll();
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // A message box or another window taking the keyboard leaves the focus where it was.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        platform::SetBackColor(box, platform::kWinWhite);
        // Leaving the number box saves what was typed for the customer, whichever way the focus
        // went.
        if (box == txtiCard)
            SaveIdNoStep();
        break;
    }
    case QEvent::KeyPress:
        // cmdExit_Click clears keyPreview_, which also stops the movement keys and so keeps a late
        // Enter from starting a request.
        if (keyPreview_)
            return boxKeyDown(box, platform::WindowsKeyCode(static_cast<QKeyEvent*>(e)));
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, e);
}

// Enter and Esc are offered to TakeDialogEnterEsc first; QDialog sees just the keys that were not
// taken, because its own handling would press a button or close the window.
void frmMoneyChk::keyPressEvent(QKeyEvent* e)
{
    if (!platform::TakeDialogEnterEsc(e))
        QDialog::keyPressEvent(e);
}

// Does not call QDialog::reject, so the number is saved and the latch respected. Unload ends in
// done(), which does not come back through here.
void frmMoneyChk::reject()
{
    // The window's close box closes it as Esc does.
    if (!unloaded_)
        cmdExit_Click();
}

// ---- Boxes ----

void frmMoneyChk::txtiCard_Change()
{
    // The setText below fires this handler again while it is still running; the flag makes that
    // inner call return, and the outer one then writes the mirror once with the filtered text.
    if (filtering_)
        return;
    const QString kept = IdNoFilter(txtiCard->text());
    if (kept != txtiCard->text()) {
        filtering_ = true;
        txtiCard->setText(kept);
        filtering_ = false;
    }
    CashReceiptMirror.IdNo = txtiCard->text();
}

void frmMoneyChk::txtiGum_Change()
{
    if (filtering_)
        return;
    // When no amount comes back the mirror keeps the one it had.
    if (const std::optional<Currency> amount = TakeAmountBoxChange(txtiGum, kReceiptAmountBox))
        CashReceiptMirror.Amount = *amount;
}

// The amount is fixed while the tender window is open with a PctHab other than zero. In the other
// cases the cashier types it.
bool frmMoneyChk::amountLocked() const
{
    return PaymentWindowMarks.TenderWindowOpen == 1 && !PanChitRec.PctHab.isZero();
}

void frmMoneyChk::chkSaup_Click()
{
    CashReceiptMirror.Business = chkSaup->isChecked() ? 1 : 0;
    platform::SetBackColor(chkSaup, chkSaup->isChecked() ? kMoneySaupOn : kMoneySaupOff);
}

// Sets mark and colour for all three options in one pass, so a click, F8 and the first setup leave
// them in the same state.
void frmMoneyChk::chooseReason(int index)
{
    for (int r = 0; r < 3; ++r) {
        MnyCancelOpt[std::size_t(r)]->setChecked(r == index);
        platform::SetForeColor(MnyCancelOpt[std::size_t(r)], r == index ? kMoneyReasonChosen : platform::kWinBlack);
    }
}

void frmMoneyChk::nextReason()
{
    // cancelReason counts from 1 and chooseReason from 0, so the present reason is already the
    // next index: 1 gives 1, 2 gives 2, and 3 wraps to 0. With nothing chosen, 0 gives the first
    // option.
    chooseReason(cancelReason() % 3);
}

// Returns 1 to 3 in the order of the options, or 0 when none is marked.
int16_t frmMoneyChk::cancelReason() const
{
    for (int r = 0; r < 3; ++r)
        if (MnyCancelOpt[std::size_t(r)]->isChecked())
            return int16_t(r + 1);
    return 0;
}

// ---- Commands ----

void frmMoneyChk::SaveIdNoStep()
{
    // Climbs the parents until a sales screen supplies its label, so the window may be opened from
    // a child of that screen. If none is found the save gets a null label.
    QLabel* screenLabel = nullptr;
    for (QWidget* p = parentWidget(); p && !screenLabel; p = p->parentWidget())
        if (auto* screen = dynamic_cast<SalesScreenLink*>(p))
            screenLabel = screen->CustomerBankLabel();
    // The error is shown and goes no further, so a failed save does not stop the exit or the
    // request that called it.
    try {
        SaveCustomerIdNo(txtiCard->text(), screenLabel);
    } catch (const PosError& e) {
        ShowError(e, kCaption);
    }
}

// The number is saved before the request, since an approval closes the window.
void frmMoneyChk::cmdCommit_Click()
{
    SaveIdNoStep();
    RequestCashReceiptOnce();
}

void frmMoneyChk::cmdSaup_Click()
{
    chkSaup->setChecked(true);
}

// Runs once for each loading of the window, as Form_Load is what resets the latch. The latch is
// set ahead of SaveIdNoStep because that step can show an error box, and the close box or Esc
// might come again meanwhile.
void frmMoneyChk::cmdExit_Click()
{
    if (ReceiptExitLatch != 0)
        return;
    ReceiptExitLatch = 1;
    SaveIdNoStep();
    keyPreview_ = false;
    Unload();
}

void frmMoneyChk::cmdSignInput_Click()
{
    if (PosSettings.giSetSignPad != 1 || PosSettings.giSetVan != kVanKis)
        return;
    try {
        // The pad is made and connected once and then reused; connecting on each press would
        // deliver one entered number several times.
        if (!pad_) {
            pad_ = van::MakeKisSignPad();
            connect(pad_.get(), &van::KisSignPad::NumberEntered, this, [this] { TakePadNumber(); });
        }
        pad_->OpenPort(PosSettings.giSetSignPortNo);
        pad_->SetBaud(57600);
        pad_->StartNumberEntry();
    } catch (const PosError& e) {
        ShowError(e, QStringLiteral("승인실패"));
    }
}

// Runs when the pad reports a number, which is some time after StartNumberEntry and perhaps after
// the window has closed, hence the test. The text passes through txtiCard_Change like typed input.
void frmMoneyChk::TakePadNumber()
{
    if (unloaded_ || !pad_)
        return;
    txtiCard->setText(pad_->EnteredNumber());
    txtiGum->setFocus(Qt::OtherFocusReason);
}

// F1, the button and Enter in the amount or date box meet here, and the latch drops a second start
// while a request is running. RequestCashReceipt catches PosError itself, so a failed request also
// reaches the reset.
void frmMoneyChk::RequestCashReceiptOnce()
{
    if (ReceiptBusy != 0)
        return;
    ReceiptBusy = 1;
    RequestCashReceipt();
    ReceiptBusy = 0;
}

// Gathers the boxes as typed, hands them to the free function of the same name, and keeps the
// parts of the outcome in the Receipt variables. Errors are shown here and leave the window open.
void frmMoneyChk::RequestCashReceipt()
{
    CashReceiptTyped typed;
    typed.idText = txtiCard->text();
    typed.amountText = txtiGum->text();
    typed.cancelNo = txtiNo->text();
    typed.cancelDate = txtiDate->text();
    typed.business = chkSaup->isChecked() ? 1 : 0;
    // With no reason marked, 1 is sent, the number of the first option.
    typed.cancelReason = cancelReason() == 0 ? 1 : cancelReason();
    typed.signButtonShown = !cmdSignInput->isHidden();
    CashReceiptRequestResult r;
    try {
        // Lives inside the try block, so the wait cursor is gone before the catch shows its
        // message.
        const platform::WaitCursor wait;
        // The leading :: picks the free function; without it the name would mean this member,
        // which takes no arguments.
        r = ::RequestCashReceipt(typed, roads);
    } catch (const PosError& e) {
        ShowError(e, QStringLiteral("승인실패"));
        return;
    }
    // Leaves before the assignments, so the Receipt variables keep their earlier values.
    if (r.result == kCashReceiptNoRoad)
        return;
    ReceiptIdNo = r.input.idNo;
    ReceiptAmount = r.input.amount;
    ReceiptVat = r.input.vat;
    // The supply value is what remains without the tax: 11000 with a VAT of 1000 gives 10000.
    ReceiptSupply = r.input.amount - r.input.vat;
    ReceiptVanName = r.reply.vanName;
    ReceiptTerminalNo = r.reply.terminalNo;
    ReceiptMemberNo = r.reply.memberNo;
    // These two outcomes finish the receipt. After another one the window stays open with its
    // input, so the cashier can correct it and try again.
    if (r.result == kCashReceiptApproved || r.result == kCashReceiptOwed)
        Unload();
}

// The order is load, amount, focus, show. When loading fails the window is not shown, and its
// destructor does the unloading on return.
void RegisterCashReceiptWindow()
{
    RegisterModalWindow(QStringLiteral("frmMoneyChk"), [](QWidget* parent) {
        frmMoneyChk w(parent);
        try {
            w.Form_Load();
        } catch (const PosError& e) {
            ShowFailure(QStringLiteral("현금영수증 창을 열지 못했습니다. 다시 시도하십시오."), QStringLiteral("frmMoneyChk.Form_Load"), e,
                        kCaption, platform::vbCritical);
            return;
        }
        w.Form_Activate();
        w.txtiCard->setFocus(Qt::OtherFocusReason);
        platform::ShowModal(w);
    });
}
