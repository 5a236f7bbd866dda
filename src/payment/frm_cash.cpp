// frmCash "계산결과" (sales screen's total key (charge_sale.cpp)): the tender window: tender boxes, change, and the commit of a paid sale.
// unity: alone
#include "payment/frm_cash.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "devices/comm_port.h"
#include "payment/approval_cancel.h"
#include "payment/commit_checks.h"
#include "journal/journal_cancels.h"
#include "payment/frm_cash_seams.h"
#include "platform/colors.h"
#include "platform/key_preview.h"
#include "platform/dialog_keys.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/partner_lookup.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "ui/device_routines.h"
#include "ui/display_amounts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Captions, box names and boxes_ share one index, the tender kind less kTenderCash. A change of
// order has to be made in all of them and in the kBox constants.
const char16_t* const kTenderCaptions[] = {u"F2=>현금판매", u"F3=>신용판매", u"F4=>사내소비", u"F5=>외상판매",
                                           u"F6=>자상품권", u"F7=>타상품권", u"F8=>고객점수"};
const char* const kBoxNames[] = {"txtPayGum",    "txtCard",      "txtCSobi",  "txtOisang",
                                 "txtJaSangPum", "txtTaSangPum", "txtCustJum"};

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel* AmountLabel(QWidget* parent, const char* name)
{
    QLabel* l = NewLabel(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(160);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter and Esc belong to the window's keys, never to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

// The count of pending approvals is taken before this window can add one. Form_Unload hands it to
// SettlePendingApproval as the starting point, so approvals from before the window are told apart
// from its own. The pole display may be null; its use is guarded by a test.
frmCash::frmCash(QWidget* parent, platform::CommPort* pole)
    : QDialog(parent), pole_(pole), approvalsFrom_(PendingApprovals.size())
{
    // A new sale on the window: no request of its own is in doubt yet.
    ForgetRequestsInDoubt();
    buildControls();
    preview_ = new platform::KeyPreview(this);
    // Keys are ignored once the window is unloaded or while keyPreview_ is off, since a key may
    // still arrive during closing.
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) {
        if (keyPreview_ && !unloaded_)
            keyDownGuarded(k, s);
    });
    // The window's command keys ("/" the cheque check, "M" the cash receipt) type nothing into a
    // tender box: it would refuse the character as text it cannot read.
    connect(preview_, &platform::KeyPreview::KeyPress, this, [this](int& a) {
        // Setting the character to 0 drops it. This is done only while a tender box has the focus.
        if (boxIndex(QApplication::focusWidget()) >= 0 && (a == u'/' || a == u'm' || a == u'M'))
            a = 0;
    });
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &frmCash::Timer1_Timer);
}

frmCash::~frmCash()
{
    if (!unloaded_) {
        // The flag goes up before Form_Unload, as in closeEvent and Unload, so the approvals are
        // settled once whichever way the window ends.
        unloaded_ = true;
        Form_Unload();
    }
}

// Builds the window from top to bottom. The variable row counts the grid lines and is raised with
// the last widget of each line, so a new line must do the same or the following widgets overlap.
void frmCash::buildControls()
{
    setObjectName(QStringLiteral("frmCash"));
    setWindowTitle(QStringLiteral("계산결과"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    CwtDispLbl = NewLabel(this, "CwtDispLbl", QStringLiteral("기존 전표 반품 기록"));
    CardMsgLbl = NewLabel(this, "CardMsgLbl", QStringLiteral("* 신용판매 창 호출 중 *"));
    OneMoaKeyLbl = NewLabel(this, "OneMoaKeyLbl", QStringLiteral(" F12 => 원모아포인트사용 (자상품권)"));
    lblTotSu = NewLabel(this, "lblTotSu");
    lblTime = NewLabel(this, "lblTime", QStringLiteral("00:00:00"));
    for (QWidget* w : {static_cast<QWidget*>(CwtDispLbl), static_cast<QWidget*>(CardMsgLbl),
                       static_cast<QWidget*>(OneMoaKeyLbl), static_cast<QWidget*>(lblTotSu),
                       static_cast<QWidget*>(lblTime)})
        top->addWidget(w);
    outer->addLayout(top);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(NewLabel(this, "Label3", QStringLiteral("받을금액")), row, 0);
    lblHabGum = AmountLabel(this, "lblHabGum");
    grid->addWidget(lblHabGum, row++, 1);
    for (int i = 0; i < kTenderBoxes; ++i) {
        // The index i serves the box and Box_Change, the kind serves the label: lblGbn is indexed
        // by kind and the label's object name carries the same number.
        const int kind = kTenderCash + i;
        auto* label = NewLabel(this, "", QString::fromUtf16(kTenderCaptions[i]));
        label->setObjectName(QStringLiteral("lblGbn%1").arg(kind));
        label->installEventFilter(this);
        lblGbn[std::size_t(kind)] = label;
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(kBoxNames[i]));
        b->setAlignment(Qt::AlignRight);
        b->installEventFilter(this);
        boxes_[std::size_t(i)] = b;
        connect(b, &QLineEdit::textChanged, this, [this, i] { Box_Change(i); });
        grid->addWidget(label, row, 0);
        grid->addWidget(b, row++, 1);
    }
    txtPayGum = boxes_[kBoxCash];
    txtCard = boxes_[kBoxCard];
    txtCSobi = boxes_[kBoxCompanyUse];
    txtOisang = boxes_[kBoxCredit];
    txtJaSangPum = boxes_[kBoxOwnGift];
    txtTaSangPum = boxes_[kBoxOtherGift];
    txtCustJum = boxes_[kBoxCustomer];
    // Customer points start switched off; loadUsableAmounts opens the box when a customer is
    // chosen and the point settings are filled in.
    txtCustJum->setEnabled(false);
    lblJaSangPum = NewLabel(this, "lblJaSangPum", QStringLiteral("자상품권"));
    grid->addWidget(lblJaSangPum, kBoxOwnGift + 1, 2);

    lblDisCoinPoint = NewLabel(this, "lblDisCoinPoint", QStringLiteral("잔돈차감(F10)"));
    txtDisCoinPoint = new QLineEdit(this);
    txtDisCoinPoint->setObjectName(QStringLiteral("txtDisCoinPoint"));
    txtDisCoinPoint->setAlignment(Qt::AlignRight);
    txtDisCoinPoint->setEnabled(false);
    // The change deduction is not one of the tender boxes: it has its own handler and is not part
    // of boxAmounts.
    connect(txtDisCoinPoint, &QLineEdit::textChanged, this, &frmCash::DisCoinPoint_Change);
    grid->addWidget(lblDisCoinPoint, row, 0);
    grid->addWidget(txtDisCoinPoint, row++, 1);
    lblDisCoinPoint->hide();
    txtDisCoinPoint->hide();

    Label13 = NewLabel(this, "Label13", QStringLiteral("할인금액"));
    lblDcGum = AmountLabel(this, "lblDcGum");
    Label14 = NewLabel(this, "Label14", QStringLiteral("[  F1=>할인율  ]"));
    grid->addWidget(Label13, row, 0);
    grid->addWidget(lblDcGum, row, 1);
    grid->addWidget(Label14, row++, 2);
    grid->addWidget(NewLabel(this, "Label4", QStringLiteral("받은금액")), row, 0);
    lblRGum = AmountLabel(this, "lblRGum");
    grid->addWidget(lblRGum, row++, 1);
    grid->addWidget(NewLabel(this, "Label5", QStringLiteral("거스름돈")), row, 0);
    lblReGum = AmountLabel(this, "lblReGum");
    grid->addWidget(lblReGum, row++, 1);
    grid->addWidget(NewLabel(this, "Label6", QStringLiteral("사용가능금액")), row, 0);
    lblUseCustGum = AmountLabel(this, "lblUseCustGum");
    grid->addWidget(lblUseCustGum, row++, 1);
    grid->addWidget(NewLabel(this, "Label7", QStringLiteral("사용가능점수")), row, 0);
    lblUseCustJum = AmountLabel(this, "lblUseCustJum");
    grid->addWidget(lblUseCustJum, row++, 1);

    lblCoinPoint = NewLabel(this, "lblCoinPoint", QStringLiteral("잔돈적립(F9)"));
    lblCoinPoint->setToolTip(QStringLiteral("잔돈적립은 1~99원"));
    lblCoinPoint->hide();
    Label2 = NewLabel(this, "Label2", QStringLiteral("적립(F9) 차감(F10)"));
    grid->addWidget(Label2, row, 0);
    grid->addWidget(lblCoinPoint, row++, 1);

    Label1 = NewLabel(this, "Label1", QStringLiteral("발생번호:"));
    txtNo = new QLineEdit(this);
    txtNo->setObjectName(QStringLiteral("txtNo"));
    txtNo->setReadOnly(true);
    txtNo->setFocusPolicy(Qt::NoFocus);
    chkIpGum = new QCheckBox(QStringLiteral("외상입금"), this);
    chkIpGum->setObjectName(QStringLiteral("chkIpGum"));
    chkIpGum->setEnabled(false);
    grid->addWidget(Label1, row, 0);
    grid->addWidget(txtNo, row, 1);
    grid->addWidget(chkIpGum, row++, 2);
    outer->addLayout(grid);

    TrsMisuFme = new QFrame(this);
    TrsMisuFme->setObjectName(QStringLiteral("TrsMisuFme"));
    TrsMisuFme->setFrameShape(QFrame::Box);
    auto* misu = new QGridLayout(TrsMisuFme);
    TrsNoLbl = NewLabel(TrsMisuFme, "TrsNoLbl");
    TrsNameLbl = NewLabel(TrsMisuFme, "TrsNameLbl");
    TrsNowLbl = NewLabel(TrsMisuFme, "TrsNowLbl");
    TrsCheckLbl = NewLabel(TrsMisuFme, "TrsCheckLbl");
    const char16_t* const misuCaptions[] = {u"번호", u"거래처명", u"현재미수", u"미수한도"};
    // Captions and value labels are paired by position, so both arrays must keep the same order.
    QLabel* const misuValues[] = {TrsNoLbl, TrsNameLbl, TrsNowLbl, TrsCheckLbl};
    for (int i = 0; i < 4; ++i) {
        misu->addWidget(new QLabel(QString::fromUtf16(misuCaptions[i]), TrsMisuFme), 0, i);
        misu->addWidget(misuValues[i], 1, i);
    }
    TrsMisuFme->hide();
    outer->addWidget(TrsMisuFme);

    auto* buttons = new QHBoxLayout;
    cmdSave = NewButton(this, "cmdSave", QStringLiteral("기 록"));
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("취 소"));
    cmdMoney = NewButton(this, "cmdMoney", QStringLiteral("현금영수증(M)"));
    cmdSupyo = NewButton(this, "cmdSupyo", QStringLiteral("수표조회(/)"));
    for (QPushButton* b : {cmdSave, cmdCancel, cmdMoney, cmdSupyo}) {
        b->installEventFilter(this);
        buttons->addWidget(b);
    }
    platform::SetBackColor(cmdCancel, kCancelBack);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdMoney, &QPushButton::clicked, this, [this] { cmdMoney_Click(); });
    connect(cmdSupyo, &QPushButton::clicked, this, [this] { cmdSupyo_Click(); });
    outer->addLayout(buttons);

    // The boxes, then the save button, in the cashier's order.
    for (int i = 0; i + 1 < kTenderBoxes; ++i)
        setTabOrder(boxes_[std::size_t(i)], boxes_[std::size_t(i + 1)]);
    // The loop above links each box with the next one; this closes the chain from the last box to
    // the save button.
    setTabOrder(txtCustJum, cmdSave);
    CardMsgLbl->hide();
    CwtDispLbl->hide();
    OneMoaKeyLbl->hide();
}

platform::CommPort* frmCash::pole() const
{
    return pole_;
}

// Gives the box for a tender kind. A card entered by hand shares the card box, and a kind outside
// cash to customer points gives null, so a caller with an unchecked kind must test the result.
QLineEdit* frmCash::boxOfKind(int16_t kind) const
{
    if (kind == kTenderCardByHand)
        return txtCard;
    if (kind < kTenderCash || kind > kTenderCustomer)
        return nullptr;
    return boxes_[std::size_t(kind - kTenderCash)];
}

// Reads the box texts afresh at each call, so the result follows what is typed and holds nothing
// back from an earlier calculation.
TenderBoxAmounts frmCash::boxAmounts() const
{
    TenderBoxAmounts a{};
    for (int i = 0; i < kTenderBoxes; ++i)
        a[std::size_t(i)] = TenderBoxAmount(boxes_[std::size_t(i)]);
    return a;
}

// Collects the window into one record for the sale. Received and Change come from the captions,
// not from the boxes, so RecalcTender must have run since the last change of a box.
TenderEntry frmCash::entry() const
{
    const TenderBoxAmounts a = boxAmounts();
    TenderEntry e;
    e.ChtNoText = txtNo->text();
    e.Received = ShownAmount(lblRGum->text());
    e.Change = ShownAmount(lblReGum->text());
    e.Cash = a[kBoxCash];
    e.Card = a[kBoxCard];
    e.CompanyUse = a[kBoxCompanyUse];
    e.Credit = a[kBoxCredit];
    e.OwnGift = a[kBoxOwnGift];
    e.OtherGift = a[kBoxOtherGift];
    e.Customer = a[kBoxCustomer];
    e.OneMoaAsGiftCert = state.OneMoaAsGiftCert;
    return e;
}

// Writes a caption and, for the six amounts listed, its copy in TenderMirror. Changing one of
// these labels with setText directly would leave the mirror on the old amount.
void frmCash::setCaption(QLabel* label, const QString& text)
{
    // An unchanged text returns before the mirror is touched, as the slot was filled when that
    // text was written.
    if (label->text() == text)
        return;
    label->setText(text);
    const std::pair<QLabel*, int> mirrored[] = {
        {lblHabGum, kMirrorDue},       {lblRGum, kMirrorReceived},          {lblReGum, kMirrorChange},
        {lblDcGum, kMirrorDiscount},   {lblUseCustGum, kMirrorUsableMoney}, {lblUseCustJum, kMirrorUsablePoints},
    };
    // The slot is read back from the text, so the mirror holds the amount as it is shown, after
    // formatting.
    for (const auto& [l, slot] : mirrored)
        if (l == label)
            TenderMirror[std::size_t(slot)] = ParseAmount(text);
}

// Prepares the window for the current sale: marks and switches first, then the amounts, then the
// store's settings, and last the lock for the return of an earlier slip. The later steps override
// the earlier ones, so their order matters.
void frmCash::Form_Load()
{
    // Form_Activate does its work only while this mark stands, so loading has to come before the
    // first activation.
    PrintOnOffAnswer = kTenderLoadedMark;
    SalePaidFlag = 0;
    CardMsgLbl->hide();
    CardKeyBusy = 0;
    CashReceiptKeyBusy = 0;
    CashReceiptPrintInfo = CashReceiptPrintInfoRec{};

    loadReceivablePanel();

    PaymentWindowMarks.TenderWindowOpen = 1;
    state.PrintKind = 0;
    state.CommitBusy = 0;
    // The parts are padded with zeros to 4, 2 and 2 digits, so month 3 gives "03" and the text is
    // eight characters long.
    state.WorkDateText = QStringLiteral("%1%2%3")
                             .arg(WorkDate.Year, 4, 10, QChar(u'0'))
                             .arg(WorkDate.Month, 2, 10, QChar(u'0'))
                             .arg(WorkDate.Day, 2, 10, QChar(u'0'));

    // When a credit slip is being collected, credit is closed as a tender, the collection box is
    // ticked and the slip's number is shown.
    if (CollectedCreditSlip.Flag != 0 && CollectedCreditSlip.ChtNo != 0) {
        txtOisang->setEnabled(false);
        lblGbn[kTenderCredit]->setEnabled(false);
        chkIpGum->setChecked(true);
        txtNo->setText(QString::number(CollectedCreditSlip.ChtNo));
    }

    // Fills the captions; the amount due is read back from its label just below, so this must come
    // first.
    RecalcTender();

    // The amount due for the voice announcement companion.
    try {
        // The sign is removed for the announcement, so a return of -5,000 is stored as 5000. A
        // failure is only logged, because the sale does not depend on it.
        Currency due = ParseAmountDec(lblHabGum->text());
        SaveSetting(QStringLiteral("giSetWavAmt"), (due < Currency() ? -due : due).toString());
    } catch (const PosError& e) {
        WriteLog(0, QStringLiteral("giSetWavAmt: ") + e.description());
    }

    // Credit is also closed when the terminal is not in online mode.
    if (PosOnLineMode != 1) {
        txtOisang->setEnabled(false);
        lblGbn[kTenderCredit]->setEnabled(false);
    }
    // Marks the sale as the caller: the card windows read 1 here as a credit collection and then
    // move the focus and commit differently.
    OiReturnMode = 0;
    state.UsableMoney = Currency();
    state.UsablePoints = Currency();
    loadUsableAmounts();
    loadStoreSwitches();
    loadChangeSwitches();
    txtDisCoinPoint->setText(QString());

    // A sale of zero or more starts without card data from an earlier payment. A negative total
    // keeps the card result, which the return branch below still reads.
    if (PanChitRec.PctHab >= Currency()) {
        ClearCardResult();
        PanChitRec.PctCdComNo.clear();
        PanChitRec.PctCdComName.clear();
        PanChitRec.PctCardNo.clear();
        PanChitRec.PctCardDate.clear();
        PanChitRec.PctCdGubun.clear();
        PanChitRec.PctCmitNo.clear();
        PanChitRec.PctCmitDate.clear();
        PanChitRec.PctGamyNo.clear();
    }

    OneMoaKeyLbl->hide();
    // Three things are needed for points to count as gift certificates: a client code, a member's
    // person code and the value 1 in OneMoaLongNum. The flag reaches the sale through entry().
    if (!OneMoaClientCode.isEmpty() && !OneMoaMember.OneMoaPersonCode.isEmpty() && OneMoaMember.OneMoaLongNum == 1) {
        state.OneMoaAsGiftCert = 1;
        lblJaSangPum->setAutoFillBackground(true);
    } else {
        state.OneMoaAsGiftCert = 0;
    }

    if (SaleWorkMode == 2) {
        CwtDispLbl->show();
        // Everything is switched off first and then the two buttons are switched on again; the
        // other way round they would end up disabled.
        DisableControlMe();
        cmdSave->setEnabled(true);
        cmdCancel->setEnabled(true);
        // Replaces the amounts RecalcTender worked out with those held in the sale records.
        ShowTenderGlobals();
        // The recalled card amount survives only with an approval number and a negative approved
        // amount. If it is not zero, Form_Activate presses F3 for the cashier.
        if (CardApprovalResult.ApprovalNo.isEmpty() || CardApprovalResult.ApprovedAmount >= Currency())
            RecalledCardAmount = Currency();
    }
}

void frmCash::loadReceivablePanel()
{
    TrsMisuFme->hide();
    state.MisuLimitOn = int16_t(GetRegInt(QStringLiteral("TrsMisuLimit")));
    // An account that cannot be read shows no panel: the sale goes on without the limit.
    try {
        // LoadTrsMisuLimit leaves its answer in TrsLimitResult, so the two fields are copied
        // directly after the call.
        LoadTrsMisuLimit(SaleTrs.TcdKey);
        state.TrsLimitFlag = TrsLimitResult.TcdSss5;
        state.TrsLimitAmount = TrsLimitResult.TcdVelda;
        state.TrsMonthMisu = GetTrsMonthMisu(SaleTrs.TcdKey);
    } catch (const PosError& e) {
        WriteLog(0, QStringLiteral("frmCash receivable: ") + e.description());
    }
    // The panel needs the store's switch, the account's own flag and a limit other than zero; an
    // account with a zero limit shows nothing.
    if (state.MisuLimitOn == 1 && state.TrsLimitFlag == 1 && !state.TrsLimitAmount.isZero()) {
        TrsNoLbl->setText(SaleTrs.TcdNo.toString());
        TrsNameLbl->setText(SaleTrs.TcdName.trimmed());
        TrsNowLbl->setText(FmtMoney(state.TrsMonthMisu, 0));
        TrsCheckLbl->setText(FmtMoney(state.TrsLimitAmount, 0));
        TrsMisuFme->show();
    }
}

void frmCash::loadUsableAmounts()
{
    state.PosBnsMnySel = int16_t(GetRegInt(QStringLiteral("PosBnsMnySel")));
    state.PosBnsJumsu = GetRegIntCur(QStringLiteral("PosBnsJumsu"));
    state.PosBnsGum = GetRegIntCur(QStringLiteral("PosBnsGum"));
    state.PosBnsMoney = GetRegIntCur(QStringLiteral("PosBnsMoney"));
    // Any one of these settings at zero, or a terminal not online, ends the routine here: the
    // points box stays disabled and the two usable amounts are not filled in.
    if (PosOnLineMode != 1 || state.PosBnsJumsu.isZero() || state.PosBnsMnySel == 0 || state.PosBnsGum.isZero()
        || state.PosBnsMoney.isZero())
        return;
    if (!CurrentCstRec.CcdKey.isZero())
        txtCustJum->setEnabled(true);
    try {
        // setCaption is used so that the usable money and points also reach TenderMirror.
        setCaption(lblUseCustGum,
                   FmtMoney(UsableAmount(CurrentCstRec.CcdVelda, state.PosBnsGum, state.PosBnsMoney), 0));
        setCaption(lblUseCustJum,
                   FmtMoney(UsableAmount(CurrentCstRec.CcdJumsu, state.PosBnsJumsu, state.PosBnsMoney), 0));
    } catch (const PosError& e) {
        WriteLog(0, QStringLiteral("frmCash usable amounts: ") + e.description());
    }
}

void frmCash::loadStoreSwitches()
{
    // This setting hides the discount caption, amount and key hint; the discount label still
    // exists and RecalcTender goes on reading it.
    if (GetRegInt(QStringLiteral("BrisaMart2")) == 1) {
        Label13->hide();
        lblDcGum->hide();
        Label14->hide();
    }
    // The number in the setting's name is the tender kind. The loop starts at the card, so cash
    // cannot be switched off here, and its range stays within what boxOfKind answers with a box.
    for (int16_t kind = kTenderCard; kind <= kTenderCustomer; ++kind) {
        if (GetRegInt(QStringLiteral("BrisaMart%1").arg(kind)) != 1)
            continue;
        QLineEdit* b = boxOfKind(kind);
        b->setEnabled(false);
        platform::SetBackColor(b, kTenderOffBack);
        platform::SetForeColor(lblGbn[std::size_t(kind)], kTenderOtherLabel);
    }
}

// Change can go to points only for a chosen customer and a sale above zero. The F9 label appears
// when the selection is 1 and the points setting is not zero; for a return or without a customer
// the switch is set to 0.
void frmCash::loadChangeSwitches()
{
    state.ChangeDeductOn = 0;
    if (!CurrentCstRec.CcdKey.isZero() && PanChitRec.PctHab > Currency()) {
        state.ChangeToPointsOn = int16_t(GetRegInt(QStringLiteral("PosBnsMoneyPointSel")));
        if (!CurNz(GetRegChar(QStringLiteral("PosBnsMoneyPoint"))).isZero()) {
            lblCoinPoint->setVisible(state.ChangeToPointsOn == 1);
            lblDisCoinPoint->hide();
        }
    } else {
        state.ChangeToPointsOn = 0;
    }
}

void frmCash::Form_Activate()
{
    // Activation before loading or after unloading does nothing. ShowDialog calls this routine
    // after each dialog, and that dialog may have ended the window.
    if (PrintOnOffAnswer != kTenderLoadedMark || unloaded_)
        return;
    Timer1.setInterval(100);
    Timer1.start();
    if (pole_)
        DisplayTotal(pole_, FmtMoney(PanChitRec.PctHab, 1));
    // The quantity is padded with eight blanks and cut to the last eight characters, so 12 is
    // shown behind six blanks and the text keeps its width.
    lblTotSu->setText(QStringLiteral("수량합 : ") + (QString(8, u' ') + FmtMoney(SaleQuantityTotal, 1)).right(8));
    // A return with a recalled card amount opens the card step by itself, through the same guarded
    // path as a real F3. The key needs a variable because the handler may set it to 0.
    if (SaleWorkMode == 2 && !RecalledCardAmount.isZero()) {
        int key = platform::vbKeyF3;
        keyDownGuarded(key, 0);
    }
}

// Ends the window from code. The flag is set before the cleanup and before done(), so a close
// event or second call on the way finds the work already taken.
void frmCash::Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    Form_Unload();
    done(QDialog::Rejected);
}

void frmCash::Form_Unload()
{
    // Every way out without a stored sale: an approval given for it is cancelled (or kept open).
    SettlePendingApproval(approvalsFrom_);
    // The marks below are shared with other windows and outlive this one; left set, they would
    // show a tender window or a running card or receipt key that no longer exists.
    CardMsgLbl->hide();
    keyPreview_ = true;
    Timer1.stop();
    CardKeyBusy = 0;
    CashReceiptKeyBusy = 0;
    CashReceiptAmount = Currency();
    PaymentWindowMarks.TenderWindowOpen = 0;
}

// Works out due, received and change from the boxes and the discount and spreads them to the
// captions, the mirror and the customer display. Code that reads a caption as an amount relies on
// this having run.
void frmCash::RecalcTender()
{
    TenderBoxAmounts a = boxAmounts();
    const TenderBoxAmounts before = a;
    // SumTender may adjust the amounts handed to it. The copy taken before shows which ones, and
    // only those boxes are rewritten, so the text being typed is not disturbed without need.
    const TenderSums s = SumTender(PanChitRec.PctHab, PosSettings.giSetJulsa, a, ShownAmount(lblDcGum->text()));
    for (int i = 0; i < kTenderBoxes; ++i)
        if (a[std::size_t(i)] != before[std::size_t(i)])
            writeBoxQuietly(i, FmtMoney(a[std::size_t(i)], 0));
    setCaption(lblHabGum, FmtMoney(s.Due, 0));
    setCaption(lblRGum, FmtMoney(s.Received, 0));
    setCaption(lblReGum, FmtMoney(s.Change, 0));
    // The display amounts are set at each run, also when the captions did not change.
    DisplayAmounts.Total = s.Due;
    DisplayAmounts.Received = s.Received;
    DisplayAmounts.Change = s.Change;
}

// Shows the tender as the sale records hold it instead of calculating it, for a return that must
// repeat the original split.
void frmCash::ShowTenderGlobals()
{
    const PanChitRow& c = PanChitRec;
    const PanListRow& l = PanListRec;
    setCaption(lblHabGum, FmtMoney(c.PctHab, 0));
    setCaption(lblRGum, FmtMoney(c.PctRGum, 0));
    setCaption(lblReGum, FmtMoney(c.PctCGum, 0));
    const Currency amounts[kTenderBoxes] = {c.PctMoney,     c.PctCard,      c.PctCSobi, c.PctOiSang,
                                            l.PclJaSangPum, l.PclTaSangPum, l.PclGum05};
    // Each setText that changes a box runs Box_Change. The discount, the display amounts and the
    // whole mirror are therefore written after the loop, so that the recorded values stand at the
    // end.
    for (int i = 0; i < kTenderBoxes; ++i)
        boxes_[std::size_t(i)]->setText(FmtMoney(amounts[i], 0));
    setCaption(lblDcGum, FmtMoney(c.PctSss4, 0));
    DisplayAmounts.Total = c.PctHab;
    DisplayAmounts.Received = c.PctRGum;
    DisplayAmounts.Change = c.PctCGum;
    DisplayAmounts.ChangePoints = l.PclGum06;
    // The values are assigned by position, so their order has to match the kMirror slots that
    // setCaption uses.
    TenderMirror = {c.PctHab,       c.PctRGum,  c.PctMoney, c.PctCard,  c.PctCSobi, c.PctOiSang, l.PclJaSangPum,
                    l.PclTaSangPum, l.PclGum05, l.PclGum06, l.PclGum07, c.PctSss4,  c.PctCGum};
}

void frmCash::DisableControlMe()
{
    // The search covers nested children as well, so the labels inside the receivable panel are
    // switched off too.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)
            || qobject_cast<QCheckBox*>(w))
            w->setEnabled(false);
}

void frmCash::cmdSave_Click()
{
    RunTenderSave(*this);
}

void frmCash::CommitSaleNow()
{
    // Commits with the amount kept in state.CardCommitAmount, whereas the save button goes through
    // RunTenderSave.
    RunTenderCommit(*this, state.CardCommitAmount);
}

// Settles the sale with a cash receipt: the open rest becomes cash, the tender is copied to the
// sale records, the receipt window is shown, and its outcome decides between saving and closing.
void frmCash::cmdMoney_Click()
{
    // An empty cash box is filled with what is still open: with 10,000 due and 4,000 received it
    // becomes 6,000. Cash already typed is kept.
    if (TenderBoxAmount(txtPayGum).isZero())
        txtPayGum->setText(FmtMoney(ParseAmount(lblHabGum->text()) - ParseAmount(lblRGum->text()), 0));
    // Must run before entry(), which takes the received amount and the change from the captions
    // this refreshes.
    RecalcTender();
    TenderToSale(entry());
    TenderToSaleExtra(entry());
    // Card, credit, company use and customer points are taken off the total; gift certificates are
    // not. A sale of 10,000 with 3,000 by card and 1,000 in points leaves 6,000 for the receipt.
    // The fields are valid only after the two copies above.
    CashReceiptAmount = PanChitRec.PctHab - PanChitRec.PctCard - PanChitRec.PctOiSang - PanChitRec.PctCSobi
                        - PanListRec.PclGum05;
    // A return of a receipt sale keeps the original's flag throughout: whether its receipt is
    // cancelled is the journal's held cancellation, which every road to the commit reads (the card
    // step the activation presses among them).
    const bool returnOfReceipt = SaleWorkMode == 2 && PanChitRec.PctSss5 == 1;
    // The count is remembered so that the end of this routine can see whether the cashier was told
    // in the meantime.
    const int toldBefore = ReceiptNotCancelledTold();
    PaymentWindowMarks.CashReceiptOpen = 1;
    ShowDialog(QStringLiteral("frmMoneyChk"));
    PaymentWindowMarks.CashReceiptOpen = 0;
    // The activation's card step may have stored the return (or been refused) meanwhile.
    if (unloaded_)
        return;
    // A return is saved only if the cancellation of its receipt is held; its flag was 1 from the
    // start and proves nothing. For a sale the flag set to 1 is the sign that the receipt was
    // made.
    if (returnOfReceipt ? CancellationHeld(10) : PanChitRec.PctSss5 == 1) {
        cmdSave_Click();
        return;
    }
    // The receipt stays issued at the tax office: the return waits for its cancellation.
    if (returnOfReceipt && ReceiptNotCancelledTold() == toldBefore)
        TellReceiptNotCancelled();
    // Without a receipt or cancellation the window closes unsaved, and Form_Unload settles any
    // approval given for the sale.
    Unload();
}

void frmCash::Timer1_Timer()
{
    lblTime->setText(platform::Now().toString(QStringLiteral("hh:mm:ss")));
}

// Shows one of the window's own dialogs and then runs the activation work, which event() leaves to
// this routine after the first time.
void frmCash::ShowDialog(const QString& name)
{
    {
        // The counter is lowered by the destructor, so it is right again even if the dialog
        // throws. The inner block ends before Form_Activate, which may open a further dialog
        // through the F3 step. A count is used because dialogs can be nested.
        const struct Up {
            int& n;
            explicit Up(int& up) : n(++up) {}
            ~Up() { --n; }
        } up(dialogsUp_);
        ShowModalWindow(name, this);
    }
    Form_Activate();
}

bool frmCash::event(QEvent* e)
{
    // The first activation; later ones follow the window's own modal dialogs (ShowDialog).
    if (e->type() == QEvent::WindowActivate && !activatedOnce_) {
        // Set before the call is queued, so a second activation event cannot queue another one.
        activatedOnce_ = true;
        // A key taken before this call runs may have opened a dialog of the window's own: the
        // activation then follows that dialog (ShowDialog), once, not inside it as well.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (dialogsUp_ == 0)
                    Form_Activate();
            },
            Qt::QueuedConnection);
    }
    return QDialog::event(e);
}

void frmCash::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape taken here do not reach QDialog, where they would press a default button or
    // reject the window.
    if (!platform::TakeDialogEnterEsc(e))
        QDialog::keyPressEvent(e);
}

void frmCash::closeEvent(QCloseEvent* e)
{
    // The close is already under way, so only the cleanup runs here and not Unload(), which would
    // also call done().
    if (!unloaded_) {
        unloaded_ = true;
        Form_Unload();
    }
    QDialog::closeEvent(e);
}

void frmCash::reject()
{
    // The first request goes through Unload(), so that pending approvals are settled before the
    // dialog ends; once unloaded, Qt's own reject is enough.
    if (!unloaded_)
        Unload();
    else
        QDialog::reject();
}

void frmCash::keyDownGuarded(int& keyCode, int shift)
{
    // The key handlers are called from Qt's event handling, which exceptions must not cross. A
    // PosError therefore ends here as a message, and the window stays open for another try.
    try {
        Form_KeyDown(keyCode, shift);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("누른 키의 처리를 마치지 못했습니다. 다시 눌러 주십시오."), QStringLiteral("frmCash.Form_KeyDown"), e,
                    windowTitle(), platform::vbCritical);
    }
}
