// frmDisCard "카드승인취소" (tender window's card refund; collection F4): takes back an earlier card approval.
#include "payment/frm_dis_card.h"

#include "core/settings.h"
#include "payment/card_cancel.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "van/card_components.h"
#include "van/card_mirror.h"
#include "van/van_steps.h"
#include "van/vcat_reply.h"

#include <QCheckBox>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Logs start hidden and read-only; SmtMsgCmd_Click brings them into view.
QPlainTextEdit* NewLog(QWidget* parent, const char* name)
{
    auto* log = new QPlainTextEdit(parent);
    log->setObjectName(QString::fromLatin1(name));
    log->setReadOnly(true);
    log->hide();
    return log;
}

// Lines ended by CR LF, added at the log's end.
void AppendLog(QPlainTextEdit* log, const QString& lines)
{
    QString text = lines;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // insertPlainText writes at the cursor, which a click in the log may have moved, so the cursor
    // goes to the end first.
    log->moveCursor(QTextCursor::End);
    log->insertPlainText(text);
}

void StartLog(QPlainTextEdit* log, const QString& caption)
{
    log->clear();
    AppendLog(log, caption + QStringLiteral("\r\n"));
}

bool HasText(const QLineEdit* box)
{
    return !box->text().isEmpty();
}

} // namespace

// The base constructor has already made the boxes and the approval button, so this one just takes
// the approval button out of use and adds the cancel button, the log switch and the three logs.
frmDisCard::frmDisCard(QWidget* parent) : frmCardChk(parent)
{
    setObjectName(QStringLiteral("frmDisCard"));
    setWindowTitle(QStringLiteral("카드승인취소"));
    // The approval's button has no place here; the cancel button takes its part.
    cmdiCommit->disconnect(this);
    cmdiCommit->hide();
    chkSignNotUse->setText(QStringLiteral("싸인패드 사용않함 (F12)"));
    // It sits in a frame that is switched off: only F12 changes it.
    chkSignNotUse->setEnabled(false);

    cmdiCancel = new QPushButton(QStringLiteral("승인취소(F2)"), this);
    cmdiCancel->setObjectName(QStringLiteral("cmdiCancel"));
    // An auto-default button in a dialog is pressed by Enter, and Enter moves between the boxes
    // here.
    cmdiCancel->setAutoDefault(false);
    connect(cmdiCancel, &QPushButton::clicked, this, &frmDisCard::cmdiCancel_Click);
    SmtMsgCmd = new QPushButton(QStringLiteral("?"), this);
    SmtMsgCmd->setObjectName(QStringLiteral("SmtMsgCmd"));
    SmtMsgCmd->setAutoDefault(false);
    SmtMsgCmd->hide();
    connect(SmtMsgCmd, &QPushButton::clicked, this, &frmDisCard::SmtMsgCmd_Click);
    mnStatusEvent = NewLog(this, "mnStatusEvent");
    mnErrEvent = NewLog(this, "mnErrEvent");
    mnMsg = NewLog(this, "mnMsg");
    for (QWidget* w : std::initializer_list<QWidget*>{cmdiCancel, SmtMsgCmd, mnStatusEvent, mnErrEvent, mnMsg})
        layout()->addWidget(w);
}

// Once the base destructor runs, a virtual call such as OpenMark no longer reaches this class, so
// the unloading has to happen here.
frmDisCard::~frmDisCard()
{
    // The approval dialog's destructor would take its own mark down, not this window's.
    unloadOnce();
}

int16_t& frmDisCard::OpenMark()
{
    return PaymentWindowMarks.CardCancelOpen;
}

// The base load runs first, then the stored approval is put into the boxes. The date is cut from
// the right: "20240315" stays whole for SMARTRO and becomes "240315" for the other networks.
void frmDisCard::Form_Load()
{
    frmCardChk::Form_Load();
    txtiNo->setText(CardApprovalResult.ApprovalNo.trimmed());
    // SMARTRO takes the date with its century.
    txtiDate->setText(CardApprovalResult.ApprovalDate.right(VanKind() == kVanSmartro ? 8 : 6));
    // Mode 1 is what Box_KeyDown calls collection. Outside it this step leaves both boxes as they
    // are, and focusIfOn passes over a box that is off.
    if (OiReturnMode == 1) {
        txtiNo->setEnabled(true);
        txtiDate->setEnabled(true);
    }
    StartLog(mnStatusEvent, QStringLiteral("진행이벤트"));
    StartLog(mnErrEvent, QStringLiteral("에러이벤트"));
    StartLog(mnMsg, QStringLiteral("응답메세지"));
}

// F2 tests the stored approval, not the text in the boxes, and needs a negative PctHab.
void frmDisCard::RequestKey(int keyCode)
{
    if (keyCode == platform::vbKeyF2 && !CardApprovalResult.ApprovalNo.isEmpty() && PanChitRec.PctHab < Currency())
        cmdiCancel_Click();
}

// The button, F2 and the two Enter checks all come through here, so each of their requests runs
// inside runRequest.
void frmDisCard::cmdiCancel_Click()
{
    runRequest([this] { RequestCardCancel(*this); });
}

// The state of mnMsg decides for all three logs, so they appear and disappear together.
void frmDisCard::SmtMsgCmd_Click()
{
    const bool show = !mnMsg->isVisibleTo(this);
    for (QPlainTextEdit* log : {mnMsg, mnErrEvent, mnStatusEvent})
        log->setVisible(show);
}

void frmDisCard::ReadVcatReply()
{
    // The code is held locally until the kind of reply is known; storing it at once would
    // overwrite the wait code during a working-key reply.
    const QString code = van::ReadVcatReply(*AxSmtSndRcvVCAT1, VcatRequestKind, VcatReplyFields);
    // The working key is taken from the control itself: no log, and the wait code stays.
    if (VcatRequestKind == QStringView(kVcatWorkingKeyKind))
        return;
    AppendLog(mnMsg, VcatReplyLogText(VcatReplyFields));
    VcatResultCode = code;
}

// Logs VcatResultCode as it stands after the base handler has run.
void frmDisCard::LogVcatError()
{
    frmCardChk::LogVcatError();
    AppendLog(mnErrEvent, VcatResultCode + QStringLiteral("\r\n"));
}

void frmDisCard::ShowVcatStatus(const QString& status)
{
    frmCardChk::ShowVcatStatus(status);
    AppendLog(mnStatusEvent, status.trimmed() + QStringLiteral("\r\n"));
}

// Has three outcomes. A stored approval with a non-zero amount and a negative PctHab starts the
// cancellation, for instance 5000 approved and PctHab -5000. Otherwise a positive PctGum ends
// quietly, and what remains shows the message with the values that failed.
void frmDisCard::InstalmentCheck()
{
    const CardApprovalResultRec& r = CardApprovalResult;
    if (!r.ApprovalNo.isEmpty() && !r.ApprovedAmount.isZero() && PanChitRec.PctHab < Currency()) {
        cmdiCancel_Click();
        return;
    }
    if (PanChitRec.PctGum > Currency())
        return;
    platform::MsgBox(QStringLiteral("승인번호 또는 승인금액이 잘못되었습니다.\r\n승인번호 : ") + r.ApprovalNo
                         + QStringLiteral("\r\n승인금액 : ") + r.ApprovedAmount.toString() + QStringLiteral(" , ")
                         + PanChitRec.PctHab.toString(),
                     platform::vbOKOnly);
}

// In collection four filled boxes are enough. If one is empty, or outside collection, the stored
// approval decides, here with a negative PctGum. When neither test holds nothing happens and no
// message appears.
void frmDisCard::DateCheck()
{
    if (OiReturnMode == 1 && HasText(txtiCard) && HasText(txtiNo) && HasText(txtiGum) && HasText(txtiDate)) {
        cmdiCancel_Click();
        return;
    }
    const CardApprovalResultRec& r = CardApprovalResult;
    if (!r.ApprovalNo.isEmpty() && !r.ApprovedAmount.isZero() && PanChitRec.PctGum < Currency())
        cmdiCancel_Click();
}

// Returns true for the keys it deals with itself. Collection walks card, instalment, amount,
// number and date, and starts from the date box; a refund starts from the instalment box, since
// its amount is already given.
bool frmDisCard::Box_KeyDown(QLineEdit* box, int keyCode)
{
    using namespace platform;
    const bool forward = keyCode == vbKeyReturn || keyCode == vbKeyDown;
    const bool back = keyCode == vbKeyUp;
    const bool collection = OiReturnMode == 1;
    const auto focusIfOn = [](QLineEdit* to) {
        if (to->isEnabled())
            to->setFocus(Qt::OtherFocusReason);
    };
    // Plus appends two zeros and the period three: "12" becomes "1200" or "12000".
    const auto addZeros = [box, keyCode] {
        box->setText(box->text() + (keyCode == vbKeyOemPlus ? QStringLiteral("00") : QStringLiteral("000")));
    };
    const bool zerosKey = keyCode == vbKeyOemPlus || keyCode == vbKeyOemPeriod;
    if (box == txtiCard) {
        if (forward)
            txtiHalbu->setFocus(Qt::OtherFocusReason);
        return forward;
    }
    if (box == txtiHalbu) {
        if (forward && collection)
            focusIfOn(txtiGum);
        else if (forward)
            InstalmentCheck();
        else if (back)
            txtiCard->setFocus(Qt::OtherFocusReason);
        return forward || back;
    }
    if (box == txtiGum) {
        // The two zeros keys are taken for every network kind but add zeros only when VanKind() is
        // 3. In the number box they add zeros whatever the kind.
        if (forward && collection)
            txtiNo->setFocus(Qt::OtherFocusReason);
        else if (back)
            txtiHalbu->setFocus(Qt::OtherFocusReason);
        else if (zerosKey && VanKind() == 3)
            addZeros();
        // Opened by the tender window the amount is the refund's: typing does not change it.
        return forward || back || zerosKey || !collection;
    }
    if (box == txtiNo) {
        if (forward)
            focusIfOn(txtiDate);
        else if (back)
            focusIfOn(txtiGum);
        else if (zerosKey)
            addZeros();
        return forward || back || zerosKey;
    }
    if (box == txtiDate) {
        if (forward)
            DateCheck();
        else if (back)
            focusIfOn(txtiNo);
        return forward || back;
    }
    return false;
}

// The base filter's answer is returned unchanged, so selecting the text does not consume the focus
// event. Comparing the pointer with the two boxes first is what makes the cast valid.
bool frmDisCard::eventFilter(QObject* watched, QEvent* e)
{
    const bool handled = frmCardChk::eventFilter(watched, e);
    // Every box of this window selects its text on the focus.
    if (e->type() == QEvent::FocusIn && (watched == txtiNo || watched == txtiDate))
        static_cast<QLineEdit*>(watched)->selectAll();
    return handled;
}
