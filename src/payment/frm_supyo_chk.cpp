// frmSupyoChk "수표조회" (tender window's cheque key): asks the network whether a cheque is good.
// unity: alone
#include "payment/frm_supyo_chk.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/resident_no.h"
#include "core/values.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/dialog_keys.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/modal_windows.h"
#include "slips/text_date_routines.h"
#include "ui/amount_box_change.h"
#include "ui/frm_msg_box.h"
#include "ui/window_routines.h"
#include "van/van_components.h"
#include "van/van_steps.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// A maxLength of 0 leaves Qt's own limit in place; a positive one also cuts text that is pasted or
// set from code, not just typing.
QLineEdit* NewBox(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    platform::SetBackColor(b, kChequeBoxBack);
    return b;
}

// Captions that no code looks up later pass a null name, which leaves the label's object name
// empty.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, bool picture)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Return could press one
    // of them. Turning this off leaves Return to the key handling of the boxes.
    b->setAutoDefault(false);
    b->setDefault(false);
    // The picture buttons stay live while an inquiry keeps the other controls off.
    if (picture)
        b->setProperty("Tag", QStringLiteral("1"));
    return b;
}

QRadioButton* NewOption(QWidget* parent, const char* name, const QString& text)
{
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(QString::fromLatin1(name));
    return o;
}


} // namespace

// Builds the controls row by row, connects them, and runs Form_Load last, because that step
// touches the option buttons, boxes and labels and so needs all of them to exist. The controls
// belong to their Qt parents and are deleted with the dialog.
frmSupyoChk::frmSupyoChk(QWidget* parent)
    : QDialog(parent), kis_(van::MakeKisPosAgent()), vcat_(van::MakeSmtVcat())
{
    setObjectName(QStringLiteral("frmSupyoChk"));
    setWindowTitle(QStringLiteral("수표조회"));
    setModal(true);
    auto* grid = new QGridLayout;
    // The row number advances only with the last widget placed on a line, so the caption, box,
    // length label and hint of one field share a row. A widget added to a line has to go before
    // the one that carries row++.
    int row = 0;

    auto* kinds = new QHBoxLayout;
    opt1 = NewOption(this, "opt1", QStringLiteral("자기앞수표"));
    opt2 = NewOption(this, "opt2", QStringLiteral("가계수표"));
    auto* kindGroup = new QButtonGroup(this);
    kindGroup->addButton(opt1);
    kindGroup->addButton(opt2);
    kinds->addWidget(opt1);
    kinds->addWidget(opt2);
    grid->addLayout(kinds, row++, 1, 1, 3);

    Label14 = NewLabel(this, "Label14", QStringLiteral("수표금액:"));
    txtSuGum = NewBox(this, "txtSuGum");
    txtSuGum->setAlignment(Qt::AlignRight);
    grid->addWidget(Label14, row, 0);
    grid->addWidget(txtSuGum, row++, 1);

    // The limit of 14 is the sum of the parts named in the hint beside the box: 8 digits of cheque
    // number, 2 of bank code and 4 of branch code.
    txtSuNo = NewBox(this, "txtSuNo", 14);
    txtSuNoLen = NewLabel(this, "txtSuNoLen");
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("수표번호:")), row, 0);
    grid->addWidget(txtSuNo, row, 1);
    grid->addWidget(txtSuNoLen, row, 2);
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("수표번호[8] + 은행코드[2] + 지점코드[4]")), row, 3);
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("14")), row++, 4);

    txtGNo = NewBox(this, "txtGNo", 14);
    txtGNoLen = NewLabel(this, "txtGNoLen");
    Label13 = NewLabel(this, "Label13", QStringLiteral("6 (농협단위조합일경우)"));
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("계좌번호:")), row, 0);
    grid->addWidget(txtGNo, row, 1);
    grid->addWidget(txtGNoLen, row, 2);
    grid->addWidget(Label13, row, 3);
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("6")), row++, 4);

    txtBalDate = NewBox(this, "txtBalDate", 8);
    txtBalDateLen = NewLabel(this, "txtBalDateLen");
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("발행일자:")), row, 0);
    grid->addWidget(txtBalDate, row, 1);
    grid->addWidget(txtBalDateLen, row, 2);
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("(YYMMDD)")), row++, 3);

    auto* faces = new QGroupBox(QStringLiteral("권종코드:"), this);
    auto* faceRow = new QHBoxLayout(faces);
    opt10 = NewOption(faces, "opt10", QStringLiteral("10만원"));
    opt20 = NewOption(faces, "opt20", QStringLiteral("30만원"));
    opt30 = NewOption(faces, "opt30", QStringLiteral("50만원"));
    opt40 = NewOption(faces, "opt40", QStringLiteral("100만원"));
    // The four face values form a group of their own, so choosing one does not clear the cheque
    // kind chosen in the group above.
    auto* faceGroup = new QButtonGroup(this);
    for (QRadioButton* o : {opt10, opt20, opt30, opt40}) {
        faceGroup->addButton(o);
        faceRow->addWidget(o);
    }
    grid->addWidget(faces, row++, 0, 1, 5);

    txtJumin13 = NewBox(this, "txtJumin13");
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("주민번호F4:")), row, 0);
    grid->addWidget(txtJumin13, row++, 1);

    lblMsg1 = NewLabel(this, "lblMsg1");
    lblMsg2 = NewLabel(this, "lblMsg2");
    lblMsg2->setWordWrap(true);
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("응답코드")), row, 0);
    grid->addWidget(lblMsg1, row++, 1, 1, 4);
    grid->addWidget(NewLabel(this, nullptr, QStringLiteral("응답내용")), row, 0);
    grid->addWidget(lblMsg2, row++, 1, 1, 4);

    Label16 = NewLabel(this, "Label16", QStringLiteral("*.가계수표조회시 계좌번호입력 필수.\n"
                                                      "*.자기앞수표조회시 은행코드 11,07,16일경우 계좌번호필수"));
    grid->addWidget(Label16, row++, 0, 1, 5);

    fraJuminChk = new QFrame(this);
    fraJuminChk->setObjectName(QStringLiteral("fraJuminChk"));
    fraJuminChk->setFrameShape(QFrame::Box);
    auto* checker = new QVBoxLayout(fraJuminChk);
    checker->addWidget(NewLabel(fraJuminChk, nullptr, QStringLiteral("주민번호입력후 엔터키를 치세요!!")));
    txtJuminNo = NewBox(fraJuminChk, "txtJuminNo");
    checker->addWidget(txtJuminNo);
    grid->addWidget(fraJuminChk, row++, 0, 1, 5);

    auto* buttons = new QHBoxLayout;
    cmdJuminChk = NewButton(this, "cmdJuminChk", QStringLiteral("주민번호체크(F1)"), false);
    cmdJumin = NewButton(this, "cmdJumin", QStringLiteral("주민번호"), true);
    cmdSerch = NewButton(this, "cmdSerch", QStringLiteral("조회(F2)"), true);
    cmdExit = NewButton(this, "cmdExit", QStringLiteral("닫기(Esc)"), true);
    for (QPushButton* b : {cmdJuminChk, cmdJumin, cmdSerch, cmdExit})
        buttons->addWidget(b);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    setTabOrder(txtSuNo, txtGNo);
    setTabOrder(txtGNo, txtBalDate);
    // These six boxes are the ones eventFilter and Box_KeyDown work for. Box_KeyDown tells them
    // apart by pointer and treats what is left over as an amount, cheque number or account box, so
    // a box added here needs a branch there too.
    for (QLineEdit* b : {txtSuGum, txtSuNo, txtGNo, txtBalDate, txtJumin13, txtJuminNo})
        b->installEventFilter(this);
    // textChanged also fires when code sets the text, so these handlers run for the date filled in
    // by cmdSerch_Click and for their own corrections.
    connect(txtSuNo, &QLineEdit::textChanged, this, [this] { NumberBox_Change(txtSuNo, txtSuNoLen); });
    connect(txtGNo, &QLineEdit::textChanged, this, [this] { NumberBox_Change(txtGNo, txtGNoLen); });
    connect(txtBalDate, &QLineEdit::textChanged, this, [this] { NumberBox_Change(txtBalDate, txtBalDateLen); });
    connect(txtSuGum, &QLineEdit::textChanged, this, [this] { txtSuGum_Change(); });
    connect(opt1, &QRadioButton::clicked, this, [this] { opt1_Click(); });
    connect(opt2, &QRadioButton::clicked, this, [this] { opt2_Click(); });
    connect(cmdSerch, &QPushButton::clicked, this, [this] { cmdSerch_Click(); });
    connect(cmdJuminChk, &QPushButton::clicked, this, [this] { cmdJuminChk_Click(); });
    connect(cmdJumin, &QPushButton::clicked, this, [this] { cmdJumin_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // The same vcatState_ is handed to RunChequeCheck later, so whatever this connection records
    // there is visible to the inquiry.
    ConnectChequeVcat(*vcat_, vcatState_, this);
    preview_ = new platform::KeyPreview(this);
    // The key and shift are passed by reference, so Form_KeyDown can set them to zero for a key it
    // has used.
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    Form_Load();
}

frmSupyoChk::~frmSupyoChk() = default;

// Puts the dialog in its starting state: first kind, first face value, resident number panel
// hidden, entries and answer empty. setChecked does not emit clicked, so opt1_Click is called
// directly; without that call the amount box would stay on show for a kind that does not use it.
void frmSupyoChk::Form_Load()
{
    opt1->setChecked(true);
    opt10->setChecked(true);
    opt1_Click();
    fraJuminChk->hide();
    txtSuNo->clear();
    txtBalDate->clear();
    txtGNo->clear();
    lblMsg1->clear();
    lblMsg2->clear();
    if (VanKind() == kVanSmartro)
        Label13->setText(QStringLiteral("06"));
    // The window is not shown yet; Qt remembers this choice and gives the box the focus once the
    // dialog becomes active.
    txtSuNo->setFocus(Qt::OtherFocusReason);
}

// Only hides the amount. Text already typed stays in the box, reappears if the other kind is
// chosen again, and is still copied by input(), where the household flag tells which kind applies.
void frmSupyoChk::opt1_Click()
{
    Label14->hide();
    txtSuGum->hide();
}

void frmSupyoChk::opt2_Click()
{
    Label14->show();
    txtSuGum->show();
    txtSuGum->setFocus(Qt::OtherFocusReason);
}

// Works as a toggle: a second press hides the panel again. Hiding does not clear the number typed
// in it.
void frmSupyoChk::cmdJuminChk_Click()
{
    if (fraJuminChk->isVisible()) {
        fraJuminChk->hide();
        return;
    }
    fraJuminChk->show();
    txtJuminNo->setFocus(Qt::OtherFocusReason);
}

// Copies the form into a plain value, so the inquiry works from what was entered at the start and
// not from live controls. The texts go in as they stand in the boxes; cmdSerch_Click has checked
// the required ones before this runs.
ChequeInput frmSupyoChk::input() const
{
    ChequeInput in;
    in.chequeNo = txtSuNo->text();
    in.accountNo = txtGNo->text();
    in.issueDate = txtBalDate->text();
    in.household = opt2->isChecked();
    // The position in this array is the value sent as the face: with opt30 checked, i is 2 and
    // face becomes 2. Reordering the array changes the request. The face is filled for a household
    // cheque too.
    const QRadioButton* faces[] = {opt10, opt20, opt30, opt40};
    for (int i = 0; i < 4; ++i)
        if (faces[i]->isChecked())
            in.face = i;
    in.householdAmount = txtSuGum->text();
    in.residentNo = txtJumin13->text();
    return in;
}

void frmSupyoChk::focusIfEnabled(QLineEdit* box)
{
    if (box->isEnabled())
        box->setFocus(Qt::OtherFocusReason);
}

// Runs one inquiry, reached from the button, from F2 and from moving on out of the date box. The
// required entries are checked first, while the controls are still enabled, so that the focus can
// go straight to the box that needs filling.
void frmSupyoChk::cmdSerch_Click()
{
    if (StrNz(txtSuNo->text()).isEmpty()) {
        platform::MsgBox(QStringLiteral("* 수표번호가 입력되지 않았습니다 !"), platform::vbInformation,
                         QStringLiteral("필수항목 입력오류"));
        txtSuNo->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The issue date is optional: an empty one becomes six zeros, which stay visible in the box,
    // and its length label then counts 6.
    if (StrNz(txtBalDate->text()).isEmpty())
        txtBalDate->setText(QStringLiteral("000000"));
    // Only a household cheque is stopped here for lack of an account number; for the other kind
    // the box may stay empty.
    if (opt2->isChecked() && StrNz(txtGNo->text()).isEmpty()) {
        platform::MsgBox(QStringLiteral("* 계좌번호가 입력되지 않았습니다 !"), platform::vbInformation,
                         QStringLiteral("필수항목 입력오류"));
        txtGNo->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Held in an optional so that the failure path can end it early, before its message box opens.
    // On the normal path it lasts until the function returns.
    std::optional<BusyPointer> busy(std::in_place);
    DisableControls(this);
    try {
        // These are borrowed pointers. The dialog keeps ownership of both components and of the
        // state, and the struct lives only for this call.
        ChequeControls controls{kis_.get(), vcat_.get(), &vcatState_};
        const ChequeOutcome outcome = RunChequeCheck(input(), controls);
        showOutcome(outcome);
    } catch (const PosError& e) {
        // The controls are enabled and the busy pointer ended before the message appears, so the
        // user answers it with the form usable again, and the focus call below finds the box
        // enabled.
        EnableControls(this);
        busy.reset();
        const QString said = QStringLiteral("수표를 조회하지 못했습니다. 다시 조회하십시오.");
        // NoteFailure is evaluated as an argument, so the failure is noted before the message box
        // opens and its result is part of the text shown.
        platform::MsgBox(NumberedFailureText(e.number(), said, NoteFailure(QStringLiteral("RunChequeCheck"), e)),
                         platform::vbCritical, QString::fromUtf16(kChequeFailedTitle));
        focusIfEnabled(txtGNo);
        return;
    }
    EnableControls(this);
    focusIfEnabled(txtGNo);
}

// Shows the result in two independent parts: the answer text in the label and, if asked for, a box
// with the fixed failure text. Without a message the label keeps what it showed before, and the
// two box kinds differ only in the window used.
void frmSupyoChk::showOutcome(const ChequeOutcome& outcome)
{
    if (outcome.message)
        lblMsg2->setText(*outcome.message);
    const QString text = QString::fromUtf16(kChequeFailedText);
    const QString title = QString::fromUtf16(kChequeFailedTitle);
    switch (outcome.box) {
    case ChequeOutcome::Box::None:
        break;
    case ChequeOutcome::Box::Critical:
        platform::MsgBox(text, platform::vbCritical, title);
        break;
    case ChequeOutcome::Box::VanMsgBox:
        ShowVanMsgBox(title, text);
        break;
    }
}

void frmSupyoChk::ShowVanMsgBox(const QString& title, const QString& text)
{
    ShowTopmostMsgBox(title, text);
}

// Keeps a number box to the digits 0 to 9 and shows its length. Typing "12-34" gives the digits
// "1234"; setText fires this handler again, the nested call returns at the guard, and the outer
// call then shows 4. The length must be taken after the rewrite, or it would count the removed
// character.
void frmSupyoChk::NumberBox_Change(QLineEdit* box, QLabel* lengthLabel)
{
    if (rebuilding_ > 0)
        return;
    lengthLabel->clear();
    if (!StrNz(box->text()).isEmpty()) {
        QString digits;
        // The range test accepts only ASCII digits, so full-width digits are dropped as well,
        // which QChar::isDigit would let through.
        for (QChar c : box->text())
            if (c >= u'0' && c <= u'9')
                digits += c;
        // Text that is already clean is not set again, because setText would move the cursor to
        // the end while the user edits in the middle.
        if (digits != box->text()) {
            ++rebuilding_;
            box->setText(digits);
            --rebuilding_;
        }
    }
    lengthLabel->setText(CurToText(Currency::fromInt(box->text().trimmed().size()), 1));
}

void frmSupyoChk::txtSuGum_Change()
{
    if (rebuilding_ > 0)
        return;
    // A whole amount, 0 shown empty.
    TakeAmountBoxChange(txtSuGum, {MoneyBoxRange(), 1});
}

void frmSupyoChk::ResidentCheck()
{
    // The check works on a local copy, so the box keeps the number as typed and a rejected one can
    // be corrected in place.
    QString number = txtJuminNo->text();
    if (ChkJuminNo(number)) {
        close();
        return;
    }
    platform::MsgBox(QStringLiteral("* 주민번호가 잘못되었습니다 !"), platform::vbOKOnly);
}

// Handles the keys that work from anywhere in the dialog. The key is cleared before its action
// starts, since an action such as the inquiry may open message boxes before it returns. Other keys
// are left unchanged.
void frmSupyoChk::Form_KeyDown(int& keyCode, int& shift)
{
    using namespace platform;
    switch (keyCode) {
    case vbKeyEscape:
        keyCode = shift = 0;
        close();
        break;
    case vbKeyF1:
        keyCode = shift = 0;
        cmdJuminChk_Click();
        break;
    case vbKeyF2:
        keyCode = shift = 0;
        // F2 can be pressed with the cursor still in a box, so no FocusOut has yet taken the focus
        // colour off it.
        for (QLineEdit* b : {txtSuGum, txtSuNo, txtGNo, txtBalDate, txtJuminNo})
            SetBackColor(b, kChequeBoxBack);
        cmdSerch_Click();
        break;
    case vbKeyF4:
        keyCode = shift = 0;
        txtJumin13->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

// Moves between the boxes by keyboard and returns true when the key is used up, so that the line
// edit never sees it. The forward path is amount, cheque number, account number, issue date, then
// the inquiry itself.
bool frmSupyoChk::Box_KeyDown(QLineEdit* box, int keyCode)
{
    using namespace platform;
    // Tab counts as a forward key, so in the boxes that use this flag it follows the path coded
    // here and not Qt's tab order.
    const bool move = keyCode == vbKeyReturn || keyCode == vbKeyDown || keyCode == vbKeyTab;
    // The panel's box stands outside the path: Return runs the check, and other keys, Tab
    // included, keep their normal effect.
    if (box == txtJuminNo) {
        if (keyCode != vbKeyReturn)
            return false;
        ResidentCheck();
        return true;
    }
    // Forward and back both lead to the issue date, so going on from there with Return starts the
    // inquiry.
    if (box == txtJumin13) {
        if (move || keyCode == vbKeyUp)
            txtBalDate->setFocus(Qt::OtherFocusReason);
        return move || keyCode == vbKeyUp;
    }
    if (box == txtBalDate) {
        if (move) {
            SetBackColor(txtBalDate, kChequeBoxBack);
            cmdSerch_Click();
        } else if (keyCode == vbKeyUp) {
            txtGNo->setFocus(Qt::OtherFocusReason);
        }
        return move || keyCode == vbKeyUp;
    }
    // Only the amount, cheque number and account boxes reach this point, so the last alternative
    // is the account box, which leads to the date.
    QLineEdit* next = box == txtSuGum ? txtSuNo : box == txtSuNo ? txtGNo : txtBalDate;
    if (move) {
        next->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (keyCode != vbKeyUp)
        return false;
    // The amount box is hidden unless the household kind is chosen, so Up leaves the cheque number
    // only in that case. Otherwise, and from the amount box itself, Up is used up without moving.
    if (box == txtSuNo && opt2->isChecked())
        txtSuGum->setFocus(Qt::OtherFocusReason);
    else if (box == txtGNo)
        txtSuNo->setFocus(Qt::OtherFocusReason);
    return true;
}

// Colours the box that has the focus and offers its key presses to Box_KeyDown. Focus events still
// go on to the base class, so the line edit handles them as usual; only a key that Box_KeyDown has
// used stops here.
bool frmSupyoChk::eventFilter(QObject* watched, QEvent* e)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        platform::SetBackColor(box, kChequeFocusBack);
        break;
    case QEvent::FocusOut:
        platform::SetBackColor(box, kChequeBoxBack);
        // The resident number is judged on leaving the box and shown by text colour alone: a bad
        // number neither holds the focus nor blocks the inquiry.
        if (box == txtJumin13) {
            QString number = txtJumin13->text();
            platform::SetForeColor(txtJumin13, ChkJuminNo(number) ? kResidentNoGood : kResidentNoBad);
        }
        break;
    case QEvent::KeyPress:
        if (Box_KeyDown(box, platform::WindowsKeyCode(static_cast<QKeyEvent*>(e))))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

void frmSupyoChk::keyPressEvent(QKeyEvent* e)
{
    // The helper gets the key first, because QDialog would itself answer Escape by rejecting the
    // dialog and Enter by pressing a default button.
    if (!platform::TakeDialogEnterEsc(e))
        QDialog::keyPressEvent(e);
}

void RegisterChequeCheck()
{
    // A new dialog is built for each opening and destroyed when the function ends, so nothing
    // typed in one use is carried into the next.
    RegisterModalWindow(QStringLiteral("frmSupyoChk"), [](QWidget* parent) {
        frmSupyoChk w(parent);
        platform::ShowModal(w);
    });
}
