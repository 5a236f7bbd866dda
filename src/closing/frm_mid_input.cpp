// frmMidInput "중간입금 내역" (closing F2, sales screen command): cash drops of the terminal, taken and deleted.
#include "closing/frm_mid_input.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "print/receipt_text.h"
#include "screen/modal_windows.h"
#include "ui/amount_box_change.h"
#include "ui/grid_routines.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The amount box alone gets this background, which sets the one place for input apart from the
// four read-only figures.
constexpr uint32_t kLightYellow = 0x00C0FFFF;

// A box's amount: every "," removed, read as a number (empty is 0).
Currency BoxAmount(const QLineEdit* box)
{
    // The separators are removed from a copy, since remove works in place and the box has to keep
    // its text. "12,500" gives 12500.
    return ParseAmount(QString(box->text()).remove(u','));
}

// The drop the cashier types: a whole amount of either sign (F10 types the minus); empty and a
// minus alone stay as typed, and 0 shows empty.
const AmountBoxShape kMidGumBox{MoneyBoxRange(true), 1, true};

} // namespace

// Builds the amount box, the list and the four read-only figures, then connects keys and buttons.
// No query runs here: Form_Load has to fix the month slots first, and showEvent then reads the
// list.
frmMidInput::frmMidInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMidInput"));
    setWindowTitle(QStringLiteral("중간입금 내역"));
    auto* top = new QVBoxLayout(this);
    auto box = [this](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The limit counts the separators and the minus too: "999,999,999,999" is exactly 15
        // characters.
        b->setMaxLength(15);
        // textChanged also fires on setText, unlike textEdited. The query can therefore write
        // plain numbers into the figures and they are still shown grouped.
        connect(b, &QLineEdit::textChanged, this, [this, b] { reformat(b); });
        return b;
    };
    auto* entry = new QHBoxLayout;
    entry->addStretch();
    entry->addWidget(new QLabel(QStringLiteral("F1 중간입금"), this));
    txtMidGum = box("txtMidGum");
    platform::SetBackColor(txtMidGum, kLightYellow);
    entry->addWidget(txtMidGum);
    top->addLayout(entry);

    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMaxCols(MidInputCols);
    vaSpread1->setMaxRows(0);
    // In the order of the visible MidInputCol values: columns count from 1 and this array from 0,
    // so column c takes entry c - 1.
    const std::pair<const char16_t*, double> columns[] = {{u"일  자", 15.88},   {u"시  간", 13.12},
                                                          {u"기초잔액", 15.25}, {u"판매금액", 15.0},
                                                          {u"현재잔액", 13.5},  {u"중간입금", 15.12}};
    for (int c = 1; c <= MidColMidGum; ++c) {
        vaSpread1->setColHeader(c, QString::fromUtf16(columns[c - 1].first));
        vaSpread1->setColWidthUnits(c, columns[c - 1].second);
    }
    // Amounts grouped as every amount on screen; the cells keep their plain values.
    for (int c : {MidColInitGum, MidColHab, MidColNGum, MidColMidGum})
        vaSpread1->setNumberCell(c, Currency::fromInt(-99999999999999), Currency::fromInt(99999999999999), 0, true);
    top->addWidget(vaSpread1);

    auto* totals = new QGridLayout;
    const std::pair<const char16_t*, QLineEdit**> figures[] = {{u"기초잔액:", &txtInitGum},
                                                               {u"중간입금:", &txtMHabGum},
                                                               {u"판매합계:", &txtHabGum},
                                                               {u"현재잔액:", &txtNowGum}};
    // Parallel to figures: an entry moved in one must move in the other, or a box gets the object
    // name of its neighbour.
    const char* names[] = {"txtInitGum", "txtMHabGum", "txtHabGum", "txtNowGum"};
    for (int i = 0; i < 4; ++i) {
        // Label and box sit side by side in one row: figure i takes columns 2i and 2i + 1, so the
        // third one (i = 2) lies in columns 4 and 5.
        totals->addWidget(new QLabel(QString::fromUtf16(figures[i].first), this), 0, i * 2);
        *figures[i].second = box(names[i]);
        (*figures[i].second)->setReadOnly(true);
        (*figures[i].second)->setFocusPolicy(Qt::NoFocus);
        totals->addWidget(*figures[i].second, 0, i * 2 + 1);
    }
    top->addLayout(totals);

    auto* keys = new QHBoxLayout;
    auto button = [&](const char* name, const char16_t* legend) {
        auto* b = new QPushButton(QString::fromUtf16(legend), this);
        b->setObjectName(QString::fromLatin1(name));
        // A push button in a QDialog is auto-default unless told otherwise, and Enter could then
        // click one of these instead of taking the drop.
        b->setAutoDefault(false);
        // A click leaves the focus where it was, so the buttons do not disturb the focusWidget()
        // tests the key handlers depend on.
        b->setFocusPolicy(Qt::NoFocus);
        keys->addWidget(b);
        return b;
    };
    cmdInput = button("cmdInput", u"F1 입금");
    cmdDelete = button("cmdDelete", u"F2 삭제");
    cmdList = button("cmdList", u"F3 목록");
    cmdExit = button("cmdExit", u"ESC 종료");
    top->addLayout(keys);
    resize(800, 480);
    setTabOrder(txtMidGum, vaSpread1);

    preview_ = new platform::KeyPreview(this);
    // The key arrives by reference: a handler that has used it writes 0 into it, and one that
    // leaves it alone lets it pass on.
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    connect(preview_, &platform::KeyPreview::KeyPress, this, [this](int& a) {
        // Enter and Esc do their work in Form_KeyDown; here only the characters that follow them
        // are dropped.
        if (a == platform::vbKeyReturn || a == platform::vbKeyEscape) {
            a = 0;
        } else if (a >= '0' && a <= '9' && focusWidget() != txtMidGum) {
            // An amount typed while the list has the keys starts a new drop in the amount box:
            // the locked list would take it and show nothing.
            txtMidGum->setFocus(Qt::OtherFocusReason);
            // Replaces the old text instead of adding to it: a 5 typed over a leftover "12,000"
            // starts at "5".
            txtMidGum->setText(QString(QChar(a)));
            a = 0;
        }
    });
    connect(cmdInput, &QPushButton::clicked, this, [this] { txtMidGum->setFocus(Qt::OtherFocusReason); });
    connect(cmdDelete, &QPushButton::clicked, this, &frmMidInput::cmdDelete_Click);
    connect(cmdList, &QPushButton::clicked, this, &frmMidInput::focusList);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Must run before the window is shown, because showEvent queries with months_. It also hides the
// three key columns, which stay in the list though the delete works from lines_.
void frmMidInput::Form_Load()
{
    vaSpread1->setRowHeightUnits(-1, 20);
    LockGrid(*vaSpread1);
    for (int c : {MidColSeqNo, MidColIntDate, MidColPosNo}) {
        vaSpread1->setCol(c);
        vaSpread1->setColHidden(true);
    }
    // Taken once here and stored with each drop of this window, while the time of a drop is read
    // from the clock when it is saved.
    workDateText_ = WorkDateText(WorkDate);
    try {
        months_ = LoadClosingMonths(WorkDate);
    } catch (const PosError& e) {
        // months_ gets a value for the same date even when the load fails, so the query in
        // showEvent still has slots to work with.
        months_ = ClosingMonthsFor(WorkDate);
        ShowFailure(QStringLiteral("중간입금 내역을 읽지 못했습니다. 창을 닫았다가 다시 여십시오."), QStringLiteral("LoadClosingMonths"), e,
                    windowTitle(), platform::vbOKOnly);
    }
}

// Each showing of the window reads the list anew. The amount box gets the focus first, so the
// cashier can type as soon as the query is done.
void frmMidInput::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    txtMidGum->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, the first digit typed replaces an amount left from before.
    txtMidGum->selectAll();
    fcMidInputSerch();
}

// Two rules in one slot: the amount box follows kMidGumBox, while the four figures are stripped to
// digits and minus signs and grouped again, so "1234567" becomes "1,234,567".
void frmMidInput::reformat(QLineEdit* box)
{
    if (box == txtMidGum) {
        TakeAmountBoxChange(txtMidGum, kMidGumBox);
        return;
    }
    QString kept;
    for (QChar c : box->text())
        if ((c >= u'0' && c <= u'9') || c == u'-')
            kept += c;
    // Empty text and a lone minus hold no number yet, so they skip the parsing and stay as they
    // are.
    const QString shown = kept.isEmpty() || kept == u"-" ? kept : FmtMoney(ParseAmount(kept), 1);
    // Text already in its final form is left alone, which also leaves the caret where it is.
    if (shown == box->text())
        return;
    // setText would emit textChanged and enter this method again. The blocker holds until the
    // method returns and silences the box for other listeners as well.
    const QSignalBlocker block(box);
    box->setText(shown);
    box->setCursorPosition(int(shown.size()));
}

// Moving the focus here also disarms Enter: Form_KeyDown takes a drop only while the amount box
// has the focus.
void frmMidInput::focusList()
{
    vaSpread1->setFocus(Qt::OtherFocusReason);
}

// A case that ends in break has used the key, and both values are zeroed below. A case that
// returns leaves the key untouched for the control that has the focus.
void frmMidInput::Form_KeyDown(int& keyCode, int& shift)
{
    using namespace platform;
    const bool inAmount = focusWidget() == txtMidGum;
    switch (keyCode) {
    case vbKeyEscape: reject(); break;
    case vbKeyF1: txtMidGum->setFocus(Qt::OtherFocusReason); break;
    case vbKeyF2: cmdDelete_Click(); break;
    case vbKeyF3: focusList(); break;
    case vbKeyReturn:
        // Enter in the list must not take a drop, so it is passed on.
        if (!inAmount)
            return;
        txtMidGum_Enter();
        break;
    // The zeros go to the end of the text wherever the caret stands: "5" becomes "500" with plus
    // and "5000" with the period. setText then sends the result through the box's change rule.
    case vbKeyOemPlus:
    case vbKeyOemPeriod:
        if (!inAmount)
            return;
        // The hundreds and thousands keys; their own character never reaches the box.
        txtMidGum->setText(txtMidGum->text() + (keyCode == vbKeyOemPlus ? QStringLiteral("00") : QStringLiteral("000")));
        break;
    case vbKeyF10:
        // The minus needs three things: focus in the amount box, no shift state, and giSetKey at
        // 1. Otherwise F10 passes through unused.
        if (!inAmount || shift != 0 || PosSettings.giSetKey != 1)
            return;
        // insert writes at the caret and replaces a selection; the change rule then checks the
        // result like typed text.
        txtMidGum->insert(QStringLiteral("-"));
        break;
    default: return;
    }
    keyCode = 0;
    shift = 0;
}

// Reads into a local list and replaces lines_ and the rows only after the query has succeeded.
// Grid row n and lines_[n - 1] therefore stay the same drop, which cmdDelete_Click depends on.
void frmMidInput::fcMidInputSerch()
{
    platform::WaitCursor wait;
    MidInputList list;
    try {
        list = QueryMidInput(months_, LoginUser.LogPsnKey, PosSettings.giSetPosNo);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("중간입금 내역을 읽지 못했습니다. 창을 닫았다가 다시 여십시오."), QStringLiteral("fcMidInputSerch"), e,
                    windowTitle(), platform::vbOKOnly);
        return;
    }
    // Only the lines are moved out; the four sums of list are still read further down.
    lines_ = std::move(list.lines);
    vaSpread1->setMaxRows(int(lines_.size()));
    // Locked again after the row count has changed, so that rows just added are covered too.
    LockGrid(*vaSpread1);
    int row = 0;
    for (const MidInputLine& l : lines_) {
        ++row;
        // One entry per MidInputCol, in that order, hidden key columns included. A date "20240131"
        // is shown as 2024.01.31 and a time "093005" as 09:30:05.
        const QString cells[MidInputCols] = {JoinCuts(l.wrtDate, {4, 2, 2}, u'.'),
                                             JoinCuts(l.wrtTime, {2, 2, 2}, u':'),
                                             l.initGum.toString(),
                                             l.hab.toString(),
                                             l.nGum.toString(),
                                             l.midGum.toString(),
                                             QString::number(l.intSeqNo),
                                             l.intDate,
                                             QString::number(l.intPosNo)};
        for (int c = 1; c <= MidInputCols; ++c)
            GridSet(*vaSpread1, row, c, cells[c - 1]);
    }
    // Plain numbers go in here; the boxes' textChanged handler adds the separators.
    txtInitGum->setText(list.initGum.toString());
    txtHabGum->setText(list.hab.toString());
    txtMHabGum->setText(list.midGum.toString());
    txtNowGum->setText(list.nowGum.toString());
}

// Checks the amount against the balance, asks, works out the new figures in the boxes, saves from
// them and reads everything again. With 50,000 in the drawer and 20,000 already dropped, a drop of
// 30,000 leaves a balance of 20,000 and drops of 50,000.
void frmMidInput::txtMidGum_Enter()
{
    const Currency amount = AmountBoxValue(txtMidGum, kMidGumBox);
    // A drop of exactly the balance is accepted. A negative amount takes money back: -10,000
    // against a balance of 50,000 raises it to 60,000.
    if (amount > BoxAmount(txtNowGum)) {
        platform::MsgBox(QStringLiteral("입금금액이 현재잔액보다 클수없습니다."), platform::vbInformation,
                         QStringLiteral("입력정보"));
        focusList();
        return;
    }
    if (platform::MsgBox(QStringLiteral("중간입금 금액을 변경하시겠습니까?"), platform::vbYesNo | platform::vbInformation,
                         QStringLiteral("중간입금 변경"))
        != platform::vbYes) {
        // The typed amount stays in the box after a No; F1 leads back to it.
        focusList();
        return;
    }
    // Both boxes change before the save because the record below is built from them: the stored
    // balance is the one after the drop.
    txtMHabGum->setText((BoxAmount(txtMHabGum) + amount).toString());
    txtNowGum->setText((BoxAmount(txtNowGum) - amount).toString());
    std::optional<PosError> failed;
    {
        // The inner block ends the wait cursor before a message box can open.
        platform::WaitCursor wait;
        failed = SaveMidInput(workDateText_,
                              {BoxAmount(txtInitGum), BoxAmount(txtHabGum), BoxAmount(txtNowGum), amount},
                              platform::Now());
    }
    // After a failure the amount stays in the box for another try.
    if (failed)
        platform::MsgBox(NumberedFailureText(failed->number(), QStringLiteral("중간입금을 저장하지 못했습니다. 다시 입력하십시오."),
                                             NoteFailure(QStringLiteral("SaveMidInput"), *failed)),
                         platform::vbCritical, QStringLiteral("저장실패"));
    else
        txtMidGum->clear();   // the amount is taken: left in the box, a second Enter would drop it again
    // Needed after both outcomes: a saved drop appears in the list, and after a failure the stored
    // figures replace those changed in advance above.
    fcMidInputSerch();
    focusList();
}

// Deletes the drop behind the active row after a question. Row 3 of the grid is lines_[2], and
// that whole line goes to the delete as its key.
void frmMidInput::cmdDelete_Click()
{
    // An empty list counts as row 0, which the next test refuses whatever the grid reports as
    // active.
    const int row = vaSpread1->maxRows() > 0 ? vaSpread1->activeRow() : 0;
    if (row <= 0 || row > int(lines_.size()))
        return;
    if (platform::MsgBox(QStringLiteral("줄") + QString::number(row) + QStringLiteral("을 삭제하시겠습니까??"),
                         platform::vbYesNo | platform::vbInformation, QStringLiteral("중간입금삭제"))
        != platform::vbYes)
        return;
    std::optional<PosError> failed;
    {
        platform::WaitCursor wait;
        failed = DeleteMidInput(lines_[size_t(row - 1)], LoginUser.LogPsnKey);
    }
    if (failed)
        ShowFailure(QStringLiteral("중간입금을 삭제하지 못했습니다. 다시 삭제하십시오."), QStringLiteral("Delete_Init"), *failed,
                    QStringLiteral("중간입금삭제"), platform::vbCritical);
    // Read again even after a failure, so that list, sums and row numbers match what is stored.
    fcMidInputSerch();
}

void RegisterMidInputWindow()
{
    // Each opening builds a new window on the stack, so no amount or list survives from the last
    // one. Form_Load has to come before ShowModal, whose show event already needs the months.
    RegisterModalWindow(QStringLiteral("frmMidInput"), [](QWidget* parent) {
        frmMidInput w(parent);
        w.Form_Load();
        platform::ShowModal(w);
    });
}
