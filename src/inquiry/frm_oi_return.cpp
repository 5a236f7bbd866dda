// frmOiReturn "외매회수" (sales screen command (command_codes.cpp)): A partner pays against its credit account, in cash or by card.
#include "inquiry/frm_oi_return.h"

#include "core/failure_note.h"
#include "core/host_lookup.h"
#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "inquiry/collection_commit.h"
#include "inquiry/receivable.h"
#include "payment/approval_cancel.h"
#include "platform/desktop.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "print/receipt_text.h"
#include "screen/modal_windows.h"
#include "screen/written_sale.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "ui/amount_box_change.h"
#include "slips/text_date_routines.h"
#include "ui/window_routines.h"
#include "van/van_steps.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// With this VanKind value F2, F3 and F4 open no card dialog: they move to the card box, where the
// amount is typed and Enter commits it.
constexpr int16_t kNoCardNetwork = 3;
// The cash and card amounts: whole, either sign, at most "9,999,999,999" (13 characters), 0 as
// nothing; a minus sign alone waits for its digits; a refused text empties the box.
const AmountBoxShape kCollectionAmountBox{
    .range = MoneyBoxRange(true), .blank = 1, .keepEmpty = true, .emptyOnRefusal = true};
// Name resolution of a card-network operator's site stands for a working internet connection.
constexpr auto kReachabilityHost = u"www.kicc.co.kr";

// Reads with the same shape that Box_Change applies while typing, so the two must not be given
// different shapes.
Currency BoxAmount(const QLineEdit* box)
{
    return AmountBoxValue(box, kCollectionAmountBox);
}

} // namespace

// approvalsFrom_ marks where this window's approvals begin: with two already pending at opening it
// is 2, and entries from index 2 on are its own. It must be taken before a card dialog can add
// one, as settling and committing both start from it.
frmOiReturn::frmOiReturn(QWidget* parent) : QDialog(parent), approvalsFrom_(PendingApprovals.size())
{
    setWindowTitle(QStringLiteral("외매회수"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // row is captured by reference and moves on with each call, so after seven calls it is 7, the
    // row of the key hint below.
    auto addRow = [&](const char16_t* caption, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromUtf16(caption), this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    lblTsName = new QLabel(this);
    lblTsName->setObjectName(QStringLiteral("lblTsName"));
    addRow(u"거 래 처", lblTsName);
    auto box = [this](const char* name) {
        // The "0" is set before the signal is connected, so creating a box does not run
        // Box_Change.
        auto* b = new QLineEdit(QStringLiteral("0"), this);
        b->setObjectName(QLatin1String(name));
        b->setAlignment(Qt::AlignRight);
        connect(b, &QLineEdit::textChanged, this, [this, b] { Box_Change(b); });
        return b;
    };
    txtBefore = box("txtBefore");
    txtNow = box("txtNow");
    txtOiIpgum = box("txtOiIpgum");
    txtOiIpCard = box("txtOiIpCard");
    txtOiHab = box("txtOiHab");
    txtResent = box("txtResent");
    addRow(u"이전미수", txtBefore);
    addRow(u"금일미수", txtNow);
    addRow(u"외회(현금)", txtOiIpgum);
    addRow(u"외회(카드)", txtOiIpCard);
    addRow(u"외매누계", txtOiHab);
    addRow(u"현재미수", txtResent);
    // Without focus these four cannot be the box that Enter or F10 acts on in Form_KeyDown.
    for (QLineEdit* b : {txtBefore, txtNow, txtOiHab, txtResent}) {
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    grid->addWidget(new QLabel(QStringLiteral("F1 현금  F2 카드승인  F3 카드수기  F4 카드취소  Enter 저장  Esc 닫기"), this),
                    row, 0, 1, 2);
    txtOiIpCard->setEnabled(false);
    setTabOrder(txtOiIpgum, txtOiIpCard);
    resize(360, 300);

    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    // A collection starts with no cancellation held and no request in doubt of its own.
    ClearHeldCancellation();
    ForgetRequestsInDoubt();
    // Last, because it writes into the boxes and sets the focus; its texts already pass through
    // Box_Change, which formats them.
    Form_Load();
}

frmOiReturn::~frmOiReturn()
{
    // Covers a window destroyed without passing through done.
    SettlePendingApproval(approvalsFrom_);
    ClearHeldCancellation();
}

// Both accept and reject end here. After a written slip CommitCollection has already released the
// approval that slip holds, so settling deals with what is still pending; after Esc that includes
// an approval no slip took.
void frmOiReturn::done(int result)
{
    SettlePendingApproval(approvalsFrom_);
    // A cancellation given for a slip that was not stored stays noted as given: the same
    // cancellation asked again takes it as it is.
    ClearHeldCancellation();
    QDialog::done(result);
}

void frmOiReturn::Form_Load()
{
    const platform::WaitCursor wait;
    CashReceiptPrintInfo = {};
    // Set before fcTrsMisuSerch, which reads the account for this date; Commit later writes the
    // slip under the same text.
    workDate_ = FormatDateText(WorkDate.Year, WorkDate.Month, WorkDate.Day, 0, 0);
    lblTsName->setText(SaleTrs.TcdName);
    fcTrsMisuSerch();
    dialogCommit_ = 0;
    OiReturnMode = 1;
    txtOiIpgum->setFocus(Qt::OtherFocusReason);
    txtOiIpgum->selectAll();
}

// A failed read is told and leaves r at its defaults; the boxes are written either way and the
// window stays usable.
void frmOiReturn::fcTrsMisuSerch()
{
    TrsReceivable r;
    try {
        r = ReadTrsReceivable(SaleTrs.TcdKey, workDate_);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("거래처의 미수 금액을 읽지 못했습니다. 창을 닫았다가 다시 여십시오."), QStringLiteral("fcTrsMisuSerch"), e,
                    QStringLiteral("외매회수"));
    }
    txtBefore->setText(r.Before.toString());
    txtNow->setText(r.Today.toString());
    txtOiHab->setText(r.Collected.toString());
    txtResent->setText(r.Current.toString());
}

// Runs on each text change of the six boxes. The two typed ones follow the shared amount-box
// rules; the four read-only ones are reduced to digits and minus and formatted again, so "12,345"
// is read as 12345 and written back by HashFmt.
void frmOiReturn::Box_Change(QLineEdit* box)
{
    if (quietWrites_ > 0)
        return;
    if (box == txtOiIpgum || box == txtOiIpCard) {
        TakeAmountBoxChange(box, kCollectionAmountBox);
        return;
    }
    QString kept;
    for (const QChar ch : box->text())
        if (ch.isDigit() || ch == u'-')
            kept += ch;
    // A minus typed first waits for its digits.
    const QString shown = kept == u"-" ? kept : HashFmt(CurNz(kept));
    if (box->text() != shown) {
        // setText emits textChanged at once and would enter this method again from inside its own
        // write; the counter makes that inner call return.
        ++quietWrites_;
        box->setText(shown);
        --quietWrites_;
    }
    box->setCursorPosition(int(shown.size()));
}

// Sees the form's keys first and sets keyCode to 0 for those it handles. The focused box decides
// the road for Enter: the cash box commits cash, the card box commits card.
void frmOiReturn::Form_KeyDown(int& keyCode, int& shift)
{
    using namespace platform;
    QWidget* focus = focusWidget();
    switch (keyCode) {
    case vbKeyEscape:
        keyCode = 0;
        reject();
        return;
    case vbKeyF1:
        keyCode = 0;
        CashKey();
        return;
    case vbKeyF2:
    case vbKeyF3:
    case vbKeyF4: {
        // Copied before keyCode is zeroed, since CardKey chooses the dialog and the sign by it.
        const int key = keyCode;
        keyCode = 0;
        CardKey(key);
        return;
    }
    case vbKeyF10:
        if (PosSettings.giSetKey == 1 && shift == 0 && (focus == txtOiIpgum || focus == txtOiIpCard)) {
            keyCode = 0;
            // insert replaces a selection, so F10 on a freshly selected amount starts a new
            // negative one. The cast relies on the test above, which leaves only the two
            // QLineEdits.
            static_cast<QLineEdit*>(focus)->insert(QStringLiteral("-"));
        }
        return;
    case vbKeyReturn:
        if (focus == txtOiIpgum || focus == txtOiIpCard) {
            keyCode = 0;
            (focus == txtOiIpgum ? txtOiIpgum_KeyDown(vbKeyReturn) : txtOiIpCard_KeyDown(vbKeyReturn));
        }
        return;
    default:
        return;
    }
}

void frmOiReturn::txtOiIpgum_KeyDown(int keyCode)
{
    if (keyCode == platform::vbKeyReturn)
        Commit(false);
}

void frmOiReturn::txtOiIpCard_KeyDown(int keyCode)
{
    if (keyCode == platform::vbKeyReturn)
        Commit(true);
}

// Leaves one of the two boxes enabled. The enabling comes before setFocus because a disabled
// widget cannot take the focus.
void frmOiReturn::setRoad(bool card)
{
    txtOiIpgum->setEnabled(!card);
    txtOiIpCard->setEnabled(card);
    QLineEdit* box = card ? txtOiIpCard : txtOiIpgum;
    box->setFocus(Qt::OtherFocusReason);
    // While a card dialog's result is being entered (dialogCommit_ 1) the card box is not
    // selected, as its text is about to be replaced.
    if (!card || dialogCommit_ != 1)
        box->selectAll();
}

void frmOiReturn::CashKey()
{
    setRoad(false);
}

// Passes the typed amount to the card dialog through CardApprovalResult and reads the answer from
// the same record. An answer with both an approval number and a card number is put in the card box
// and committed at once, as if Enter had been pressed there.
void frmOiReturn::CardKey(int keyCode)
{
    using namespace platform;
    txtOiIpgum->setEnabled(false);
    txtOiIpCard->setEnabled(true);
    if (VanKind() == kNoCardNetwork) {
        txtOiIpCard->setFocus(Qt::OtherFocusReason);
        txtOiIpCard->selectAll();
        return;
    }
    QString host = QString::fromUtf16(kReachabilityHost);
    // The answer changes nothing: the dialog opens either way.
    if (ResolveHost(host) == QString::fromUtf16(kNoDnsEntry))
        MsgBox(QStringLiteral("인터넷이 연결되지 않은것 같습니다..강제승인을 하시겠습니까??"), vbYesNo,
               QStringLiteral("인터넷연결실패!!"));
    const Currency typed = BoxAmount(txtOiIpCard);
    const Currency magnitude = typed < Currency() ? -typed : typed;
    // With -5,000 typed, F3 hands over -5,000, while F2 and F4 hand over 5,000.
    CardApprovalResult.ApprovedAmount = keyCode == vbKeyF3 ? typed : magnitude;
    if (keyCode != vbKeyF3)
        signFlag_ = 0;
    const QString dialog = keyCode == vbKeyF2   ? QStringLiteral("frmCardChk")
                           : keyCode == vbKeyF3 ? QStringLiteral("frmCardOK")
                                                : QStringLiteral("frmDisCard");
    try {
        ShowModalWindow(dialog, this);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("카드 창을 열지 못했습니다. 다시 시도하십시오."), QStringLiteral("frmOiReturn ") + dialog, e,
                    QStringLiteral("외매회수"));
    }
    // Has to be fetched before the commit: CommitCollection clears the list record and then writes
    // PclSss2 anew from this flag.
    if (keyCode != vbKeyF3)
        signFlag_ = PanListRec.PclSss2;
    dialogCommit_ = 1;
    const CardApprovalResultRec& r = CardApprovalResult;
    if (!r.ApprovalNo.isEmpty() && !r.CardNo.isEmpty()) {
        const Currency amount = r.ApprovedAmount < Currency() ? -r.ApprovedAmount : r.ApprovedAmount;
        // The key decides the sign, not the dialog: a result of 5,000 or -5,000 becomes 5,000 for
        // F2 and -5,000 for F4; F3 keeps the sign it came with.
        const Currency shown = keyCode == vbKeyF2 ? amount : keyCode == vbKeyF3 ? r.ApprovedAmount : -amount;
        setRoad(true);
        txtOiIpCard->setText(shown.toString());
        txtOiIpCard_KeyDown(vbKeyReturn);
    } else {
        // Closed without a card: back to the cash box.
        setRoad(false);
    }
    dialogCommit_ = 0;
}

// Both boxes go into the slip whatever the road: 3,000 in cash and 7,000 by card are received as
// 10,000. The road settles which amount must not be zero and whether the collection is logged.
void frmOiReturn::Commit(bool cardRoad)
{
    CollectionEntry e;
    e.WorkDateText = workDate_;
    e.Cash = BoxAmount(txtOiIpgum);
    e.Card = BoxAmount(txtOiIpCard);
    e.SignFlag = signFlag_;
    e.PartnerName = lblTsName->text();
    e.CardRoad = cardRoad;
    e.ApprovalsFrom = approvalsFrom_;
    // The same test CommitCollection makes before it answers Nothing, so past this point a result
    // other than Written means a failed write.
    if ((cardRoad ? e.Card : e.Cash).isZero())
        return;
    // The controls stay off during the write and are enabled again only on failure; after success
    // the window closes as it is.
    DisableControls(this);
    // The cast gives null when the parent is not a sales screen; the commit then leaves out
    // clearing the grid.
    const CollectionResult r = CommitCollection(e, dynamic_cast<SalesScreenLink*>(parentWidget()));
    if (r.Outcome == CollectionOutcome::Written) {
        accept();
        return;
    }
    EnableControls(this);
    // The read-only boxes stay out of the focus chain; the road's box stays the typed one.
    txtOiIpgum->setEnabled(!cardRoad);
    txtOiIpCard->setEnabled(cardRoad);
    ShowFailure(QStringLiteral("수금을 저장하지 못했습니다. 아무것도 기록되지 않았으니 다시 입력하십시오."), QStringLiteral("CommitCollection"),
                r.ErrorText, QString(), platform::vbOKOnly);
    (cardRoad ? txtOiIpCard : txtOiIpgum)->setFocus(Qt::OtherFocusReason);
}

void RegisterCreditCollectionWindow()
{
    // The window lives inside this call, so its destructor settles what is left as soon as
    // ShowModal returns. The name must match the one the opener passes to ShowModalWindow.
    RegisterModalWindow(QStringLiteral("frmOiReturn"), [](QWidget* parent) {
        frmOiReturn w(parent);
        platform::ShowModal(w);
    });
}
