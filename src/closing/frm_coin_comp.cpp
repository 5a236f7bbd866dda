// frmCoinComp "잔돈계산기!!" (closing M): counts the drawer's notes and coins.
#include "closing/frm_coin_comp.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/values.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "ui/amount_box_change.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>

// Keeps nine count boxes, their amounts and three totals in step while the user types, and carries
// the counts between the settings store and the boxes. Any change of a box's text, typed or set by
// code, goes through countChanged, which tidies or refuses it and then has CalcCoinCompTotal work
// out the sums again from the boxes. Form_Load must run before the dialog closes, because done
// stores whatever the boxes hold at that moment. Until then nothing is written, so clearing with
// F4 touches the screen alone.
frmCoinComp::frmCoinComp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCoinComp"));
    setWindowTitle(QStringLiteral("잔돈계산기!!"));
    auto* grid = new QGridLayout(this);
    auto amountLabel = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
        return l;
    };
    int row = 0;
    for (int i = 0; i < kCoinKinds; ++i) {
        const CoinDenomination& d = kCoinDenominations[size_t(i)];
        grid->addWidget(new QLabel(QString::fromUtf16(d.caption), this), row, 0);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txt%1").arg(d.won));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Nine digits always fit a 32-bit count; one more place (and a sign) lets an over-long
        // paste reach the guarded reader, which refuses it, instead of being cut to nine digits.
        box->setMaxLength(kCoinCountDigits + 2);
        box->installEventFilter(this);
        txtCount[size_t(i)] = box;
        lblAmount[size_t(i)] = amountLabel(QStringLiteral("lbl%1").arg(d.won));
        grid->addWidget(box, row, 1);
        grid->addWidget(lblAmount[size_t(i)], row, 2);
        ++row;
        // The grid row runs ahead of the denomination index, because a subtotal row follows 10,000
        // and another follows 10. Nine boxes and two subtotals fill rows 0 to 10, which puts the
        // grand total on row 11 and the two labels below it on row 12.
        if (d.won == 10000 || d.won == 10) {
            grid->addWidget(new QLabel(QStringLiteral("소      계"), this), row, 0);
            // A reference to the member pointer, so the assignment below sets lblTotal1 or
            // lblTotal2 itself. With a plain pointer copy the member would stay null and
            // CalcCoinCompTotal would write through it.
            QLabel*& total = d.won == 10000 ? lblTotal1 : lblTotal2;
            total = amountLabel(d.won == 10000 ? QStringLiteral("lblTotal1") : QStringLiteral("lblTotal2"));
            grid->addWidget(total, row, 2);
            ++row;
        }
        connect(box, &QLineEdit::textChanged, this, [this, i] { countChanged(i); });
    }
    lblTotal = amountLabel(QStringLiteral("lblTotal"));
    QFont headline = lblTotal->font();
    headline.setPointSize(headline.pointSize() * 2);
    headline.setBold(true);
    lblTotal->setFont(headline);
    lblTotal->setText(QStringLiteral("0"));
    grid->addWidget(lblTotal, row++, 0, 1, 3);
    lblCancel = new QLabel(this);
    lblCancel->setObjectName(QStringLiteral("lblCancel"));
    lblCancel->setMinimumSize(40, 20);
    lblDelete = new QLabel(QStringLiteral("삭제:F4"), this);
    lblDelete->setObjectName(QStringLiteral("lblDelete"));
    for (QLabel* l : {lblCancel, lblDelete})
        l->installEventFilter(this);
    grid->addWidget(lblCancel, row, 0);
    grid->addWidget(lblDelete, row, 2);

    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    // Return, Escape and Tab have been acted on at key down, so their character is dropped here as
    // well.
    connect(preview_, &platform::KeyPreview::KeyPress, this, [](int& a) {
        if (a == platform::vbKeyReturn || a == platform::vbKeyEscape || a == platform::vbKeyTab)
            a = 0;
    });
}

void frmCoinComp::Form_Load()
{
    LoadCoinCompCount();
    txtCount[0]->setFocus(Qt::OtherFocusReason);
}

void frmCoinComp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    txtCount[0]->setFocus(Qt::OtherFocusReason);
}

void frmCoinComp::LoadCoinCompCount()
{
    const std::array<int32_t, kCoinKinds> counts = LoadCoinCounts();
    for (int i = 0; i < kCoinKinds; ++i)
        txtCount[size_t(i)]->setText(CoinCountText(counts[size_t(i)]));
    // textChanged fires only when a text really differs. If the stored counts leave the boxes as
    // they were, no countChanged runs, and this call is what fills the amounts and totals.
    CalcCoinCompTotal();
}

void frmCoinComp::SaveCoinCompCount()
{
    std::array<QString, kCoinKinds> texts;
    for (int i = 0; i < kCoinKinds; ++i)
        texts[size_t(i)] = txtCount[size_t(i)]->text();
    // A PosError ends here as a message, so done goes on and the dialog still closes when the
    // counts could not be stored.
    try {
        SaveCoinCounts(texts);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("잔돈 수량을 저장하지 못했습니다. 다시 입력하십시오."), QStringLiteral("SaveCoinCounts"), e,
                    QStringLiteral("잔돈계산기!!"));
    }
}

// Runs on each text change of box i. The box is first brought to its proper text and only then are
// the sums taken, so CalcCoinCompTotal does not see a refused entry.
void frmCoinComp::countChanged(int i)
{
    QLineEdit* const b = txtCount[size_t(i)];
    const std::optional<int32_t> count = ReadCoinCountBox(b->text());
    // A count beyond nine digits is refused: the box takes back what it held.
    const QString shown = count ? CoinCountText(*count) : KeptAmountBoxText(b);
    if (shown != b->text()) {
        // Without the blocker this setText would emit textChanged and enter countChanged again
        // from inside itself.
        const QSignalBlocker quiet(b);
        b->setText(shown);
        b->setCursorPosition(int(shown.size()));
    }
    // Remembers the accepted text as the one to fall back on at the next refusal, so it has to be
    // updated on every pass, including those that changed nothing here.
    KeepAmountBoxText(b, shown);
    // The message comes after the box has its old text back, so the refused entry is no longer on
    // screen while the user reads it.
    if (!count) {
        const AmountBoxRefusal refusal;
        platform::MsgBox(refusal.text, refusal.style, refusal.title);
        b->setFocus(Qt::OtherFocusReason);
    }
    CalcCoinCompTotal();
}

void frmCoinComp::CalcCoinCompTotal()
{
    std::array<int32_t, kCoinKinds> counts{};
    for (int i = 0; i < kCoinKinds; ++i)
        counts[size_t(i)] = CoinCountFromText(txtCount[size_t(i)]->text());
    const CoinTotals t = CalcCoinTotals(counts);
    for (int i = 0; i < kCoinKinds; ++i)
        lblAmount[size_t(i)]->setText(FmtMoney(t.amounts[size_t(i)], 1));
    lblTotal1->setText(FmtMoney(t.total1, 1));
    lblTotal2->setText(FmtMoney(t.total2, 1));
    lblTotal->setText(FmtMoney(t.total, 1));
}

// Clearing a filled box emits textChanged, so the amounts and totals follow through countChanged
// without a call here.
void frmCoinComp::lblDelete_Click()
{
    for (QLineEdit* box : txtCount)
        box->clear();
}

void frmCoinComp::moveFocus(int from, int step)
{
    // Adding kCoinKinds keeps the left side of % from going negative. Up from the first box gives
    // (0 - 1 + 9) % 9 = 8, the last box; down from the last gives (8 + 1 + 9) % 9 = 0.
    const int to = (from + step + kCoinKinds) % kCoinKinds;
    txtCount[size_t(to)]->setFocus(Qt::OtherFocusReason);
}

void frmCoinComp::Form_KeyDown(int& keyCode, int& shift)
{
    using namespace platform;
    // When the focus is not on a count box, find returns end and at equals kCoinKinds. The
    // movement branches test for that, since moveFocus expects a real box index.
    const int at = int(std::find(txtCount.begin(), txtCount.end(), focusWidget()) - txtCount.begin());
    const int key = keyCode;
    if (key == vbKeyEscape) {
        reject();
    } else if (key == vbKeyF4) {
        lblDelete_Click();
    } else if (at < kCoinKinds && (key == vbKeyReturn || key == vbKeyTab || key == vbKeyDown)) {
        moveFocus(at, 1);
    } else if (at < kCoinKinds && key == vbKeyUp) {
        moveFocus(at, -1);
    } else {
        return;
    }
    // Only handled keys get here; the others returned above with their code untouched.
    keyCode = 0;
    shift = 0;
}

bool frmCoinComp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            // After the focus has settled, or the mouse press that brought it undoes the selection.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A QLabel has no clicked signal, so the mouse release caught by the filter serves as the
        // click for both labels.
        if (watched == lblDelete)
            lblDelete_Click();
        else if (watched == lblCancel)
            reject();
    }
    return QDialog::eventFilter(watched, event);
}

// accept, reject and the window's close button all end in done, which makes it the one place to
// store the counts. The flag is set before saving, so a second call, even one made while a failure
// message is open, does not store again.
void frmCoinComp::done(int result)
{
    if (!saved_) {
        saved_ = true;
        SaveCoinCompCount();
    }
    QDialog::done(result);
}
