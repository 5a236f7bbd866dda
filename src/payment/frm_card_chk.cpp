// frmCardChk "카드승인/취소" (tender window's card keys; collection F2): card approval on the terminal's card network.
#include "payment/frm_card_chk.h"

#include "core/money_ops.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "payment/card_approval.h"
#include "payment/frm_cash.h"
#include "platform/colors.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/dialog_keys.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "ui/amount_box_change.h"
#include "ui/frm_msg_box.h"
#include "van/card_components.h"
#include "van/card_mirror.h"
#include "van/card_requests.h"
#include "van/van_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kSignOffGrey = 0x00808080;

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* NewBox(QWidget* parent, const char* name, Qt::Alignment align = Qt::AlignLeft)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    // setAlignment replaces the whole value, so vertical centring has to be given again with the
    // horizontal side.
    b->setAlignment(align | Qt::AlignVCenter);
    return b;
}

} // namespace

frmCardChk::frmCardChk(QWidget* parent) : QDialog(parent)
{
    buildControls();
    KisPosAgent1 = van::MakeKisPosAgent();
    Kis = van::MakeKisSignPad();
    AxSmtSndRcvVCAT1 = van::MakeSmtVcat();
    NiceVcat1 = van::MakeNiceVcat();
    // The components answer through signals. The handlers leave the outcome in SignWaitState or
    // VcatResultCode, where the code waiting for the device finds it.
    connect(Kis.get(), &van::KisSignPad::Signed, this, &frmCardChk::SaveSignImage);
    connect(Kis.get(), &van::KisSignPad::PadError, this, &frmCardChk::ShowSignPadError);
    connect(AxSmtSndRcvVCAT1.get(), &van::SmtVcat::OnReply, this, &frmCardChk::ReadVcatReply);
    connect(AxSmtSndRcvVCAT1.get(), &van::SmtVcat::OnError, this, &frmCardChk::LogVcatError);
    connect(AxSmtSndRcvVCAT1.get(), &van::SmtVcat::OnStatus, this, &frmCardChk::ShowVcatStatus);
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) {
        // Keys count only from Form_Load, which sets keyPreview_, until the dialog is unloaded.
        if (keyPreview_ && !unloaded_)
            Form_KeyDown(k, s);
    });
}

frmCardChk::~frmCardChk()
{
    // Covers a dialog destroyed without having been closed; after a normal close this does
    // nothing.
    unloadOnce();
}

void frmCardChk::unloadOnce()
{
    if (!unloaded_) {
        // Set before the work, so a call that comes back in during Form_Unload does not run it
        // twice. closeEvent, reject, the destructor and Unload all share this flag.
        unloaded_ = true;
        Form_Unload();
    }
}

void frmCardChk::buildControls()
{
    setObjectName(QStringLiteral("frmCardChk"));
    setWindowTitle(QStringLiteral("카드승인/취소"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Captures row by reference and moves it on after placing the box, so a hint label added next
    // with row++ lands directly under that box.
    const auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    txtiCard = NewBox(this, "txtiCard");
    // Room for a whole card number and the start of a swiped track; a box of the default width
    // hides the number's last digits.
    txtiCard->setMinimumWidth(txtiCard->fontMetrics().horizontalAdvance(QString(24, u'0')));
    add(QStringLiteral("카드번호"), txtiCard);
    txtiHalbu = NewBox(this, "txtiHalbu", Qt::AlignRight);
    txtiHalbu->setMaxLength(2);
    add(QStringLiteral("할부개월"), txtiHalbu);
    grid->addWidget(new QLabel(QStringLiteral("공백(00)은 일시불"), this), row++, 1);
    txtiGum = NewBox(this, "txtiGum", Qt::AlignRight);
    // Form_Load enables the amount again when OiReturnMode is 1.
    txtiGum->setEnabled(false);
    add(QStringLiteral("승인금액"), txtiGum);
    txtiNo = NewBox(this, "txtiNo");
    txtiNo->setEnabled(false);
    add(QStringLiteral("승인번호"), txtiNo);
    txtiDate = NewBox(this, "txtiDate");
    txtiDate->setEnabled(false);
    txtiDate->setMaxLength(8);
    add(QStringLiteral("승인일자"), txtiDate);
    Label1 = NewLabel(this, "Label1", QStringLiteral("010101(년월일)"));
    grid->addWidget(Label1, row++, 1);
    txtDanNo = NewBox(this, "txtDanNo");
    txtDanNo->setProperty("Tag", QStringLiteral("1"));
    txtDanNo->setReadOnly(true);
    add(QStringLiteral("단말기번호"), txtDanNo);
    lblCardName = NewLabel(this, "lblCardName");
    add(QStringLiteral("카드명"), lblCardName);
    lblMeipCode = NewLabel(this, "lblMeipCode");
    add(QStringLiteral("매입사코드"), lblMeipCode);
    lblMeipName = NewLabel(this, "lblMeipName");
    add(QStringLiteral("매입사명"), lblMeipName);
    lblGaM = NewLabel(this, "lblGaM");
    add(QStringLiteral("가맹점번호"), lblGaM);
    outer->addLayout(grid);

    chkSignNotUse = new QCheckBox(QStringLiteral("싸인패드 사용안함 (F12)"), this);
    chkSignNotUse->setObjectName(QStringLiteral("chkSignNotUse"));
    chkSignNotUse->setFocusPolicy(Qt::NoFocus);
    connect(chkSignNotUse, &QCheckBox::toggled, this, &frmCardChk::chkSignNotUse_Click);
    outer->addWidget(chkSignNotUse);

    fraSign = new QFrame(this);
    fraSign->setObjectName(QStringLiteral("fraSign"));
    fraSign->setFrameShape(QFrame::Box);
    auto* sign = new QVBoxLayout(fraSign);
    MtCardLbl = NewLabel(fraSign, "MtCardLbl", QStringLiteral("마그네틱 카드를 읽혀주세요 ~"));
    PlzSignLbl = NewLabel(fraSign, "PlzSignLbl", QStringLiteral("서명해주세요~~"));
    sign->addWidget(MtCardLbl);
    sign->addWidget(PlzSignLbl);
    MtCardLbl->hide();
    fraSign->hide();
    outer->addWidget(fraSign);

    lblSimulated = NewLabel(this, "lblSimulated", kSimulatedApprovalLine);
    platform::SetBackColor(lblSimulated, kSimulatedBack);
    lblSimulated->setAlignment(Qt::AlignCenter);
    lblSimulated->hide();
    outer->addWidget(lblSimulated);

    cmdiCommit = new QPushButton(QStringLiteral("승인(F1)"), this);
    cmdiCommit->setObjectName(QStringLiteral("cmdiCommit"));
    // Enter in one of the boxes must not send an approval request.
    cmdiCommit->setAutoDefault(false);
    cmdiCommit->setDefault(false);
    connect(cmdiCommit, &QPushButton::clicked, this, &frmCardChk::cmdiCommit_Click);
    outer->addWidget(cmdiCommit);

    for (QLineEdit* b : {txtiCard, txtiHalbu, txtiGum, txtiNo, txtiDate})
        b->installEventFilter(this);
    connect(txtiCard, &QLineEdit::textChanged, this, &frmCardChk::txtiCard_Change);
    connect(txtiHalbu, &QLineEdit::textChanged, this, &frmCardChk::txtiHalbu_Change);
    connect(txtiGum, &QLineEdit::textChanged, this, &frmCardChk::txtiGum_Change);
    connect(txtiNo, &QLineEdit::textChanged, this, &frmCardChk::txtiNo_Change);
    connect(txtiDate, &QLineEdit::textChanged, this, &frmCardChk::txtiDate_Change);
}

void frmCardChk::Form_Load()
{
    // These marks may still hold the values of an earlier dialog. With CardEscLatch left at 1, Esc
    // would no longer close this one.
    CardApproved = 0;
    CardEscLatch = 0;
    RequestBusy = 0;
    // Form_Unload clears the mark under the same condition; the two must stay in step.
    if (PosSettings.giSetDisp == 5)
        OpenMark() = 1;
    // A missing or non-numeric setting converts to 0, which leaves the signature pad in use.
    PosSettings.giSetSignNotUse = int16_t(GetSetting(QStringLiteral("giSetSignNotUse")).trimmed().toInt());
    chkSignNotUse->setChecked(PosSettings.giSetSignNotUse != 0);
    // Called directly because setChecked emits toggled only when the state changes; a box that was
    // and stays unchecked would not get its colour.
    chkSignNotUse_Click();
    txtDanNo->setText(PosSettings.gsSetDanId);
    const Currency amount = CardApprovalResult.ApprovedAmount < Currency() ? -CardApprovalResult.ApprovedAmount
                                                                           : CardApprovalResult.ApprovedAmount;
    // The box shows the amount without its sign (a cancellation's is negative), as the guarded
    // reader of the box takes it.
    txtiGum->setText(FmtMoney(amount, 1));
    NoSignatureFlag = PosSettings.giSetSignNotUse;
    // Can only raise the flag, never lower it. With the limit at 30000, an amount of 30000 needs
    // no signature, while 30001 follows the cashier's setting. A giSetSign0 other than 0 turns
    // this exemption off.
    if (amount <= Currency::fromInt(GetRegInt(QStringLiteral("PosCardSignNotGum"))) && PosSettings.giSetSign0 == 0)
        NoSignatureFlag = 1;
    // An amount exactly equal to kSignLimit does not count as over it.
    OverSignLimit = amount > Currency::fromInt(kSignLimit) ? 1 : 0;
    txtiHalbu->setText(van::Inst2(QString::number(CardApprovalResult.Instalments)));
    if (OiReturnMode == 1)
        txtiGum->setEnabled(true);
    // The cash-receipt dialog is never kept loaded here, so there is nothing of it to unload.
    SignPadState = 0;
    keyPreview_ = true;
    SlipMessage1.clear();
    SlipMessage2.clear();
    lblSimulated->setVisible(van::SimulatedRoad(VanKind()));
}

void frmCardChk::Form_Activate()
{
    // Other network kinds keep the caption given in buildControls.
    if (VanKind() == 2)
        Label1->setText(QStringLiteral("0101(월일)"));
    else if (VanKind() == 6)
        Label1->setText(QStringLiteral("010101(년월일)"));
    txtDanNo->setText(PosSettings.gsSetDanId);
    txtiCard->setText(QStringLiteral("0000000000000000"));
    txtiHalbu->setFocus(Qt::OtherFocusReason);
}

void frmCardChk::Form_Unload()
{
    RequestBusy = 0;
    if (PosSettings.giSetDisp == 5)
        OpenMark() = 0;
    SignPadState = 0;
    // Closed without an approval: no card number may stay behind for the opener to take.
    if (CardApproved != 1)
        CardApprovalResult.CardNo.clear();
}

void frmCardChk::Unload()
{
    if (unloaded_)
        return;
    // Set before done() and hide(), so a close or reject that follows, and later the destructor,
    // find the unloading already done.
    unloaded_ = true;
    keyPreview_ = false;
    Form_Unload();
    // The result code is Rejected even after an approval. An opener has to read CardApproved or
    // CardApprovalResult to learn the outcome.
    done(QDialog::Rejected);
    hide();
}

void frmCardChk::Form_KeyDown(int& keyCode, int /*shift*/)
{
    switch (keyCode) {
    case platform::vbKeyEscape:
        EscKey();
        break;
    case platform::vbKeyF12:
        F12Key();
        break;
    default:
        RequestKey(keyCode);
        break;
    }
}

void frmCardChk::RequestKey(int keyCode)
{
    // F1 is ignored while the sale total is zero or negative.
    if (keyCode == platform::vbKeyF1 && PanChitRec.PctHab > Currency())
        cmdiCommit_Click();
}

// Returns a reference, so that Form_Load and Form_Unload can assign through it.
int16_t& frmCardChk::OpenMark()
{
    return PaymentWindowMarks.CardApprovalOpen;
}

void frmCardChk::EscKey()
{
    // The first Esc sets the latch and further ones are dropped until Form_Load clears it, so the
    // closing and the focus change below run once.
    if (CardEscLatch != 0)
        return;
    CardEscLatch = 1;
    if (PosSettings.giSetSignPad == 1)
        QApplication::restoreOverrideCursor();
    // Null when the parent is not the tender window; no focus is moved then.
    auto* opener = qobject_cast<frmCash*>(parentWidget());
    Unload();
    // The collection window sets its own boxes once the dialog is closed; the tender window gets
    // its card box back after an approval, its cash box otherwise.
    if (opener && OiReturnMode != 1) {
        // Must come after Unload: Form_Unload clears the card number unless CardApproved is 1, so
        // an approval number left in the record does not pass for an approval by itself.
        const bool approved = !CardApprovalResult.ApprovalNo.isEmpty() && !CardApprovalResult.CardNo.isEmpty();
        (approved ? opener->txtCard : opener->txtPayGum)->setFocus(Qt::OtherFocusReason);
    }
}

void frmCardChk::F12Key()
{
    // The switch turns the stored setting and not the value in memory: empty or 0 becomes 1, and
    // any other number becomes 0.
    const int16_t stored = int16_t(GetSetting(QStringLiteral("giSetSignNotUse")).trimmed().toInt());
    PosSettings.giSetSignNotUse = stored == 0 ? 1 : 0;
    chkSignNotUse->setChecked(PosSettings.giSetSignNotUse != 0);
    SaveSetting(QStringLiteral("giSetSignNotUse"), QString::number(PosSettings.giSetSignNotUse));
    NoSignatureFlag = PosSettings.giSetSignNotUse;
    // The amount is taken from the box, as it may have been edited since Form_Load, and its sign
    // is dropped before the comparison.
    Currency typed = AmountBoxValue(txtiGum, {MoneyBoxRange(), 1});
    if (typed < Currency())
        typed = -typed;
    // Same rule as in Form_Load, and it outranks the switch. With the limit at 30000 and 20000 in
    // the box, turning the pad back on sets the flag to 0 above, and this line makes it 1 again.
    if (typed <= Currency::fromInt(GetRegInt(QStringLiteral("PosCardSignNotGum"))) && PosSettings.giSetSign0 == 0)
        NoSignatureFlag = 1;
}

void frmCardChk::cmdiCommit_Click()
{
    runRequest([this] { RequestCardApproval(*this); });
}

void frmCardChk::runRequest(const std::function<void()>& request)
{
    // A second press that arrives while a request runs is dropped, not queued. closeEvent and
    // reject test the same flag, so the dialog stays open until the request has returned.
    if (RequestBusy != 0)
        return;
    RequestBusy = 1;
    request();
    RequestBusy = 0;
}

void frmCardChk::chkSignNotUse_Click()
{
    platform::SetForeColor(chkSignNotUse, chkSignNotUse->isChecked() ? kSignOffGrey : platform::kWinBlack);
}

void frmCardChk::SaveSignImage()
{
    const QString cardText = van::SignImageCardText(txtiCard->text(), PosSettings.gsSetDanId);
    // The thousands separators are removed from the amount: 50,000 is passed on as 50000.
    const QString infoText = van::PadSaleText(PosSettings.giSetPosNo, PosSettings.gcSetCdCount, platform::Today(),
                                              StripChar(txtiGum->text(), u","));
    try {
        Kis->SaveImage(cardText, infoText, van::SignImagePath());
    } catch (const PosError&) {
        // An image that cannot be saved is no signature; the capture's wait still ends.
        SignWaitState = 2;
        return;
    }
    // Set only after the image has been written, because the capture's wait ends on this value; 1
    // means saved and 2 means no signature.
    SignWaitState = 1;
}

void frmCardChk::ShowSignPadError()
{
    platform::MsgBox(QStringLiteral("싸인패드에 문제가 발생했습니다 !"), platform::vbCritical,
                     QStringLiteral("싸인패드오류"));
    // Comes after the message box, so the capture's wait goes on until the cashier has closed the
    // message.
    SignWaitState = 2;
}

void frmCardChk::ReadVcatReply()
{
    // Replies and errors end in the same VcatResultCode, so the sender has one value to watch. It
    // is assigned last, once the reply has been read.
    VcatResultCode = van::ReadVcatReply(*AxSmtSndRcvVCAT1, VcatRequestKind, VcatReplyFields);
}

void frmCardChk::LogVcatError()
{
    try {
        VcatResultCode = van::VcatErrorCode(*AxSmtSndRcvVCAT1);
    } catch (const PosError&) {
        // The sender must not wait for ever on a control that cannot even name its error.
        VcatResultCode = QStringLiteral("-99");
    }
}

void frmCardChk::ShowVcatStatus(const QString& status)
{
    // Only the status 1M, with surrounding blanks ignored, shows the prompt to swipe the card; any
    // other status hides it. The label sits in fraSign, so it is seen only while that frame is
    // visible.
    MtCardLbl->setVisible(status.trimmed() == u"1M");
}

void frmCardChk::ShowVanMsgBox(const QString& title, const QString& text)
{
    ShowTopmostMsgBox(title, text);
}

bool frmCardChk::event(QEvent* e)
{
    // Once, when the dialog first comes up: a message box of its own closing must not put the
    // zeros back into a card number being typed.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && !activatedOnce_) {
        activatedOnce_ = true;
        // Queued, so the boxes are filled and focus is set after Qt has finished the event that
        // brings the dialog up. Whichever of Show and WindowActivate comes first triggers it.
        QMetaObject::invokeMethod(this, &frmCardChk::Form_Activate, Qt::QueuedConnection);
    }
    return QDialog::event(e);
}

void frmCardChk::keyPressEvent(QKeyEvent* e)
{
    // QDialog sees only the keys that the helper has not taken.
    if (!platform::TakeDialogEnterEsc(e))
        QDialog::keyPressEvent(e);
}

void frmCardChk::closeEvent(QCloseEvent* e)
{
    // The close button leaves as Esc does, and not while a request runs.
    if (!unloaded_ && RequestBusy != 0) {
        e->ignore();
        return;
    }
    unloadOnce();
    QDialog::closeEvent(e);
}

void frmCardChk::reject()
{
    // Qt can reach reject without a close event, so the busy test and the unloading are repeated
    // here. After Unload the flag is set and the test no longer holds the dialog back.
    if (!unloaded_ && RequestBusy != 0)
        return;
    unloadOnce();
    QDialog::reject();
}
