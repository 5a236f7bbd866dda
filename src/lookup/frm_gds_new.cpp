// frmGdsNew "신규상품등록" (a barcode the sales screen did not find): registers a new goods item with its barcode (online only).
// unity: alone
#include "lookup/frm_gds_new.h"

#include "core/paths.h"
#include "core/pos_error.h"
#include "core/values.h"
#include "db/connection.h"
#include "lookup/goods_windows.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/goods_register.h"
#include "ui/window_routines.h"
#include "ui/amount_box_change.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// Registers new goods under the barcode left in GdsNewBarcode. Enter and the arrow keys lead
// through the six editable boxes, and Enter on the last one saves: the texts become a
// NewGoodsInput and RegisterNewGoods does the work. The two lookup buttons put the barcode and
// prices into this shared record, open XgsViewFrm and copy the picked prices or name back from the
// same record, as HelpParams.Result tells. The window accepts once the goods are registered, now
// or earlier, and stays open with its texts after a failed save.
XgsViewParamsRec XgsViewParams;

namespace {

constexpr uint32_t kGreyBack = 0x00E0E0E0;
constexpr uint32_t kEditBack = 0x00C0FFFF;
// The box quantity and the two prices: whole amounts, 0 shown empty.
const AmountBoxShape kGdsNewAmountBox{MoneyBoxRange(), 1};

} // namespace

// Only the digits 0 to 9 pass, so separators and other signs fall away: "1,234" is read as 1234.
QString AmountBoxText(const QString& typed)
{
    QString digits;
    for (QChar c : typed)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // Of a longer run of digits the last 18 count; the leading ones are dropped.
    return FmtMoney(CurNz(digits.right(18)), 1);
}

frmGdsNew::frmGdsNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGdsNew"));
    setWindowTitle(QStringLiteral("신규상품등록"));
    setModal(true);
    // One flag decides whether the box is enabled, its colour and its key handling. Disabled boxes
    // take no focus, so the event filter is needed on the editable ones alone.
    const auto box = [this](const char* name, const QString& text, bool editable) {
        auto* b = new QLineEdit(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(editable);
        platform::SetBackColor(b, editable ? kEditBack : kGreyBack);
        if (editable)
            b->installEventFilter(this);
        return b;
    };
    // Taken once, when the window is built: GdsNewBarcode must be set before that.
    txtGcdBarCode = box("txtGcdBarCode", GdsNewBarcode.trimmed(), false);
    txtGcdNo1 = box("txtGcdNo1", QStringLiteral("99"), false);
    txtGcdNo2 = box("txtGcdNo2", QStringLiteral("99"), false);
    txtGcdNo3 = box("txtGcdNo3", QStringLiteral("1"), false);
    txtGcdName = box("txtGcdName", QStringLiteral("$"), true);
    txtGcdKyg = box("txtGcdKyg", QString(), true);
    txtGcdBoxSu = box("txtGcdBoxSu", QString(), true);
    txtGcdTax = box("txtGcdTax", QString(), true);
    txtGcdMeip = box("txtGcdMeip", QString(), true);
    txtGcdDanga = box("txtGcdDanga", QString(), true);
    txtGcdTax->setMaxLength(1);
    // No length cut on the amount boxes: a cut paste would read as another amount; the guarded
    // reader refuses what is past the box's range instead.
    for (QLineEdit* b : {txtGcdBoxSu, txtGcdMeip, txtGcdDanga}) {
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // textChanged also fires when code sets the text, so prices put in by PutPickedPrices go
        // through the same check as typed ones. An emptied box is handled apart and is not read as
        // an amount.
        connect(b, &QLineEdit::textChanged, this, [b](const QString& text) {
            if (text.isEmpty()) {
                KeepAmountBoxText(b, QString());
                return;
            }
            TakeAmountBoxChange(b, kGdsNewAmountBox);
        });
    }
    // Anything but a leading 0 or 1 is wiped. The clear() fires this signal again with an empty
    // text, and the isEmpty test both ends that round and guards text[0].
    connect(txtGcdTax, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && text[0] != u'0' && text[0] != u'1')
            txtGcdTax->clear();
    });
    // The tab order must stay the same as the order array in BoxKeyDown, or Tab and Enter would
    // lead to different boxes.
    QWidget::setTabOrder(txtGcdName, txtGcdKyg);
    QWidget::setTabOrder(txtGcdKyg, txtGcdBoxSu);
    QWidget::setTabOrder(txtGcdBoxSu, txtGcdTax);
    QWidget::setTabOrder(txtGcdTax, txtGcdMeip);
    QWidget::setTabOrder(txtGcdMeip, txtGcdDanga);

    auto* grid = new QGridLayout(this);
    const auto label = [this](const char16_t* text) { return new QLabel(QString::fromUtf16(text), this); };
    grid->addWidget(label(u"바 코 드:"), 0, 0);
    grid->addWidget(txtGcdBarCode, 0, 1, 1, 3);
    grid->addWidget(label(u"상품코드:"), 1, 0);
    grid->addWidget(txtGcdNo1, 1, 1);
    grid->addWidget(txtGcdNo2, 1, 2);
    grid->addWidget(txtGcdNo3, 1, 3);
    const std::pair<const char16_t*, QLineEdit*> rows[] = {
        {u"상 품 명:", txtGcdName}, {u"규    격:", txtGcdKyg},  {u"박스수량:", txtGcdBoxSu},
        {u"과세구분:", txtGcdTax},  {u"매입단가:", txtGcdMeip}, {u"판매금액:", txtGcdDanga}};
    // Rows 0 and 1 hold the barcode and the goods code, so the six boxes take rows 2 to 7 and r
    // ends at 8, the row of the buttons.
    int r = 2;
    for (const auto& [caption, b] : rows) {
        grid->addWidget(label(caption), r, 0);
        grid->addWidget(b, r, 1, 1, 3);
        ++r;
    }
    // Row 5 is the tax box, fourth of the rows counted from 2; the hint has to move along if a row
    // is put in before it.
    grid->addWidget(label(u"[0-과세 : 1-면세]"), 5, 4);
    ViewPrisCmd = NewGoodsButton(this, "ViewPrisCmd", QStringLiteral("가격"));
    ViewNameCmd = NewGoodsButton(this, "ViewNameCmd", QStringLiteral("이름"));
    cmdSave = NewGoodsButton(this, "cmdSave", QStringLiteral("저장"));
    cmdExit = NewGoodsButton(this, "cmdExit", QStringLiteral("닫기 (Esc)"));
    connect(ViewPrisCmd, &QPushButton::clicked, this, [this] { ViewPrisCmd_Click(); });
    connect(ViewNameCmd, &QPushButton::clicked, this, [this] { ViewNameCmd_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // The two lookups are reached from the keyboard too: Tab after the sale price, Space.
    for (QPushButton* b : {ViewPrisCmd, ViewNameCmd})
        b->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(txtGcdDanga, ViewPrisCmd);
    QWidget::setTabOrder(ViewPrisCmd, ViewNameCmd);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ViewPrisCmd, ViewNameCmd, cmdSave, cmdExit})
        buttons->addWidget(b);
    grid->addLayout(buttons, r, 0, 1, 5);
}

void frmGdsNew::cmdSave_Click()
{
    // Checked before anything is read or changed, so an offline save leaves the window and its
    // texts as they are.
    if (PosOnLineMode != 1) {
        platform::MsgBox(QStringLiteral("오프라인중에는 신규상품 등록이 되지 않습니다."), platform::vbInformation,
                         QStringLiteral("오프라인 정보"));
        return;
    }
    NewGoodsInput in;
    in.barcode = txtGcdBarCode->text().trimmed();
    in.name = txtGcdName->text();
    in.kyg = txtGcdKyg->text();
    // The amounts are read with the same shape that guards them while typing, so the value saved
    // follows the same range.
    in.boxSu = AmountBoxValue(txtGcdBoxSu, kGdsNewAmountBox);
    // An empty tax box counts as 0, taxable; only "1" makes the goods tax-free.
    in.tax = txtGcdTax->text() == u"1" ? 1 : 0;
    in.meip = AmountBoxValue(txtGcdMeip, kGdsNewAmountBox);
    in.danga = AmountBoxValue(txtGcdDanga, kGdsNewAmountBox);
    txtGcdNo1->setText(QStringLiteral("99"));
    txtGcdNo2->setText(QStringLiteral("99"));
    // The item number starts from the one shown, and RegisterNewGoods may move it on. start keeps
    // the first value, so that after a failure the code can see whether it moved.
    int item = ToInt32(ReadLeadingNumber(txtGcdNo3->text()));
    const int start = item;
    NewGoodsRegistered done;
    try {
        done = RegisterNewGoods(in, platform::Now(), item);
    } catch (const PosError& e) {
        // Nothing was written (or nothing is known): the typed values stay for another try from the
        // item shown, and that save finds the barcode if this one went through after all.
        if (item != start && item <= kMaxGoodsItem)
            txtGcdNo3->setText(QString::number(item));
        // A commit whose answer was lost gets its own wording, because the goods may exist after
        // all; other errors say that the registration failed.
        ShowGoodsError(e,
                       e.kind() == PosError::CommitInDoubt
                           ? QStringLiteral("서버의 응답이 끊겨 상품이 등록되었는지 확인하지 못했습니다. "
                                            "연결을 확인한 뒤 다시 저장하면 등록 여부를 먼저 확인합니다.")
                           : QStringLiteral("상품을 등록하지 못했습니다. 입력한 내용을 확인한 뒤 다시 저장하십시오."),
                       QStringLiteral("RegisterNewGoods"), QStringLiteral("상품등록"));
        return;
    }
    if (done.already) {
        // Registered before (by another terminal, or by a save whose answer was lost): those goods
        // are taken, none are added.
        platform::MsgBox(QStringLiteral("이미 등록된 바코드입니다. 등록되어 있는 상품으로 판매합니다."), platform::vbInformation,
                         QStringLiteral("상품등록"));
        accept();
        return;
    }
    // The number may differ from the one first shown if the registration moved on from it.
    txtGcdNo3->setText(QString::number(item));
    accept();
}

void frmGdsNew::cmdExit_Click()
{
    reject();
}

// The record carries values both ways: the barcode and the two prices go in, and a pick comes back
// in the same fields. Without a barcode the lookup window is not opened, and the focus just
// returns to the name.
void frmGdsNew::ViewGoodsService(int16_t mode)
{
    XgsViewParams.XgsViewMode = mode;
    XgsViewParams.XgsViewBarCode = txtGcdBarCode->text().trimmed();
    XgsViewParams.XgsViewMeip = AmountBoxValue(txtGcdMeip, kGdsNewAmountBox);
    XgsViewParams.XgsViewDanga = AmountBoxValue(txtGcdDanga, kGdsNewAmountBox);
    if (!XgsViewParams.XgsViewBarCode.isEmpty()) {
        // Cleared first, because HelpParams is shared and an old 1 or 2 would pass for a pick when
        // the window is closed without one.
        HelpParams.Result = 0;
        ShowModalWindow(QStringLiteral("XgsViewFrm"), this);
        // Result 1 takes the prices and 2 the name and specification; any other value leaves the
        // boxes alone.
        if (HelpParams.Result == 1)
            PutPickedPrices();
        else if (HelpParams.Result == 2)
            PutPickedName();
    }
    txtGcdName->setFocus(Qt::OtherFocusReason);
}

void frmGdsNew::PutPickedPrices()
{
    const std::pair<Currency, QLineEdit*> picks[] = {{XgsViewParams.XgsViewMeip, txtGcdMeip},
                                                     {XgsViewParams.XgsViewDanga, txtGcdDanga}};
    // A price that is zero or less does not overwrite what was typed.
    for (const auto& [value, b] : picks)
        if (value > Currency()) {
            b->selectAll();
            // The boxes hold whole amounts, so a fraction is rounded, with halves going to the
            // even number: 1250.5 gives 1250 and 1251.5 gives 1252.
            b->setText(value.roundHalfEven().toString());
        }
}

void frmGdsNew::PutPickedName()
{
    // Without a name nothing is taken, the specification included. With a name, an empty
    // specification does clear its box.
    if (XgsViewParams.XgsViewName.isEmpty())
        return;
    txtGcdName->selectAll();
    txtGcdName->setText(XgsViewParams.XgsViewName.trimmed());
    txtGcdKyg->selectAll();
    txtGcdKyg->setText(XgsViewParams.XgsViewKyg.trimmed());
}

// Returns true when the key is used up here, so that neither the line edit nor the dialog gets it.
bool frmGdsNew::BoxKeyDown(QLineEdit* box, int keyCode)
{
    QLineEdit* const order[] = {txtGcdName, txtGcdKyg, txtGcdBoxSu, txtGcdTax, txtGcdMeip, txtGcdDanga};
    // box must be one of these six, which holds because the filter is installed only on them. The
    // position is then 0 to 5.
    const auto at = std::find(std::begin(order), std::end(order), box) - std::begin(order);
    if (keyCode == platform::vbKeyEscape) {
        cmdExit_Click();
        return true;
    }
    if (keyCode == platform::vbKeyReturn || keyCode == platform::vbKeyDown) {
        // The last box saves instead of moving on, which also keeps order[at + 1] inside the
        // array.
        if (box == txtGcdDanga)
            cmdSave_Click();
        else
            order[at + 1]->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (keyCode == platform::vbKeyUp) {
        // In the first box the key is still used up, but the focus stays.
        if (at > 0)
            order[at - 1]->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool frmGdsNew::eventFilter(QObject* watched, QEvent* event)
{
    // Gives null for anything that is not a line edit, and such events go straight to the base
    // class.
    auto* b = qobject_cast<QLineEdit*>(watched);
    if (b && event->type() == QEvent::KeyPress
        && BoxKeyDown(b, platform::WindowsKeyCode(static_cast<QKeyEvent*>(event))))
        return true;
    // Put off until the event loop runs again: after a mouse click the press is handled after the
    // focus change and would undo a selection made now.
    if (b && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, b, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

// Esc pressed while a button has the focus does not pass the boxes' filter and arrives here.
void frmGdsNew::keyPressEvent(QKeyEvent* e)
{
    if (platform::WindowsKeyCode(e) == platform::vbKeyEscape) {
        cmdExit_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmGdsNew::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    txtGcdName->setFocus(Qt::OtherFocusReason);
    // Queued so that it runs from the event loop, after this show event is done.
    if (activated_ == 0)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmGdsNew::Form_Activate()
{
    // Tested again because a second show before the queued call ran would have queued another; the
    // sound is played once per window.
    if (activated_ != 0)
        return;
    activated_ = 1;
    const QString wave = QDir(DataDir()).filePath(QStringLiteral("eMedal.wav"));
    // The sound is optional: without the wave file the window opens silently.
    if (QFileInfo::exists(wave))
        PlayWave(wave);
}

void ShowGdsNew(QWidget* parent)
{
    // The dialog's result is not passed on to the caller from here.
    frmGdsNew w(parent);
    platform::ShowModal(w);
}
