// GdsEditFrm "상품등록정보 (J)" (sales grid's goods edit): A line's goods prices and margins; saves the two selling prices.
#include "lookup/gds_edit_frm.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "lookup/goods_windows.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "print/receipt_text.h"
#include "screen/screen_state.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Shows one goods record in a modal dialog and writes back its two selling prices. The constructor
// builds the boxes and then loads the record, so ShowGdsEdit knows before showing the window
// whether the goods exists. Key and focus events of the boxes pass through eventFilter, which
// hands them to PriceKeyDown, Form_KeyDown or LeaveStep. LeaveStep turns typed text into mech_ and
// mech2_, the values that both the margin rates and the save use. Confirming checks both boxes
// first, then stores, saves and closes; a failed save leaves the dialog open.
constexpr uint32_t kPriceFocusBack = 0x0080FFFF;
constexpr uint32_t kRed = 255;

} // namespace

bool PriceKeyTypesOver(int keyCode)
{
    // The range 96 to 111 takes in the number pad's operator keys as well as its digits, so pad
    // plus (107) also replaces the old price.
    return (keyCode >= 48 && keyCode <= 57) || keyCode == 46 || keyCode == 43 || keyCode == 45
           || (keyCode >= 96 && keyCode <= 111);
}

QLineEdit* GdsEditFrm::displayBox(const char* name)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    // Click focus keeps the box out of the Tab order; when it is clicked, eventFilter passes the
    // focus on to GdsMechTxt.
    box->setFocusPolicy(Qt::ClickFocus);
    box->installEventFilter(this);
    return box;
}

GdsEditFrm::GdsEditFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GdsEditFrm"));
    setWindowTitle(QStringLiteral("상품등록정보 (J)"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    GdsNo0Txt = displayBox("GdsNo0Txt");
    GdsNo1Txt = displayBox("GdsNo1Txt");
    GdsNo2Txt = displayBox("GdsNo2Txt");
    GdsBarcdTxt = displayBox("GdsBarcdTxt");
    GdsNameTxt = displayBox("GdsNameTxt");
    GdsKygTxt = displayBox("GdsKygTxt");
    GdsBoxsuTxt = displayBox("GdsBoxsuTxt");
    GdsDangaTxt = displayBox("GdsDangaTxt");
    GdsIrt1Txt = displayBox("GdsIrt1Txt");
    GdsIrt2Txt = displayBox("GdsIrt2Txt");
    GdsIrt21Txt = displayBox("GdsIrt21Txt");
    GdsIrt22Txt = displayBox("GdsIrt22Txt");
    GdsSalegaTxt = displayBox("GdsSalegaTxt");
    GdsIrt31Txt = displayBox("GdsIrt31Txt");
    GdsIrt32Txt = displayBox("GdsIrt32Txt");
    GdsMechTxt = new QLineEdit(this);
    GdsMechTxt->setObjectName(QStringLiteral("GdsMechTxt"));
    GdsMech2Txt = new QLineEdit(this);
    GdsMech2Txt->setObjectName(QStringLiteral("GdsMech2Txt"));
    for (QLineEdit* box : {GdsMechTxt, GdsMech2Txt}) {
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(this);
    }
    for (QLineEdit* box : {GdsBoxsuTxt, GdsDangaTxt, GdsMechTxt, GdsMech2Txt, GdsSalegaTxt, GdsIrt1Txt, GdsIrt2Txt,
                           GdsIrt21Txt, GdsIrt22Txt, GdsIrt31Txt, GdsIrt32Txt})
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Tab runs from GdsMech2Txt to GdsMechTxt, in line with showEvent, which starts the cashier in
    // GdsMech2Txt.
    setTabOrder(GdsMech2Txt, GdsMechTxt);

    auto label = [this](const QString& text) { return new QLabel(text, this); };
    auto* no = new QHBoxLayout;
    no->addWidget(GdsNo0Txt);
    no->addWidget(GdsNo1Txt);
    no->addWidget(GdsNo2Txt);
    grid->addWidget(label(QStringLiteral("번   호:")), 0, 0);
    grid->addLayout(no, 0, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("바코드:")), 1, 0);
    grid->addWidget(GdsBarcdTxt, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("상품명:")), 2, 0);
    grid->addWidget(GdsNameTxt, 2, 1);
    grid->addWidget(GdsKygTxt, 2, 2);
    grid->addWidget(label(QStringLiteral("박스수:")), 3, 0);
    grid->addWidget(GdsBoxsuTxt, 3, 1);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* taxes = new QHBoxLayout(frame);
    GdsTax1Opt = new QRadioButton(QStringLiteral("과세"), frame);
    GdsTax1Opt->setObjectName(QStringLiteral("GdsTax1Opt"));
    GdsTax2Opt = new QRadioButton(QStringLiteral("면세"), frame);
    GdsTax2Opt->setObjectName(QStringLiteral("GdsTax2Opt"));
    for (QRadioButton* r : {GdsTax1Opt, GdsTax2Opt}) {
        r->setFocusPolicy(Qt::NoFocus);
        // The two buttons only display the tax kind: without focus or mouse input the cashier
        // cannot switch them, while setChecked in ShowGoodsDetail still works.
        r->setAttribute(Qt::WA_TransparentForMouseEvents);
        taxes->addWidget(r);
    }
    grid->addWidget(frame, 3, 2);
    grid->addWidget(label(QStringLiteral("매입가:")), 4, 0);
    grid->addWidget(GdsDangaTxt, 4, 1);
    const struct {
        const char16_t* caption;
        QLineEdit *price, *rate1, *rate2;
    } rows[] = {{u"판매가:", GdsMechTxt, GdsIrt1Txt, GdsIrt2Txt},
                {u"판매가2:", GdsMech2Txt, GdsIrt21Txt, GdsIrt22Txt},
                {u"행사가:", GdsSalegaTxt, GdsIrt31Txt, GdsIrt32Txt}};
    // The three price rows take grid rows 5 to 7, which leaves r at 8 for the event period label
    // and 9 for the buttons.
    int r = 5;
    for (const auto& row : rows) {
        grid->addWidget(label(QString::fromUtf16(row.caption)), r, 0);
        grid->addWidget(row.price, r, 1);
        auto* rates = new QHBoxLayout;
        rates->addWidget(row.rate1);
        rates->addWidget(row.rate2);
        grid->addLayout(rates, r, 2);
        ++r;
    }
    GdsSaleDateTxt = new QLabel(this);
    GdsSaleDateTxt->setObjectName(QStringLiteral("GdsSaleDateTxt"));
    grid->addWidget(GdsSaleDateTxt, r++, 0, 1, 3);
    GdsEnterCmd = NewGoodsButton(this, "GdsEnterCmd", QStringLiteral("확인 (F1)"));
    GdsExitCmd = NewGoodsButton(this, "GdsExitCmd", QStringLiteral("종료 (Esc)"));
    connect(GdsEnterCmd, &QPushButton::clicked, this, [this] { GdsEnterCmd_Click(); });
    connect(GdsExitCmd, &QPushButton::clicked, this, [this] { GdsExitCmd_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(GdsEnterCmd);
    buttons->addWidget(GdsExitCmd);
    grid->addLayout(buttons, r, 0, 1, 3);

    // Must stay last, since it fills the boxes created above. A PosError from the read leaves the
    // constructor and is caught in ShowGdsEdit.
    Form_Load();
}

void GdsEditFrm::Form_Load()
{
    // Read before anything is displayed, because ShowFigure decides by masked_ whether to write
    // the figure or asterisks.
    masked_ = GetRegInt(QStringLiteral("PosGdsDangaNot")) == 1;
    confirmed_ = 0;
    key_ = HelpParams.Key;
    LoadGoodsInfo();
    if (!goodsFound())
        return;
    ShowGoodsDetail();
    RecalcMargins();
}

void GdsEditFrm::LoadGoodsInfo()
{
    // A zero gcdNo_ is what goodsFound takes as "no such goods", so it is cleared before the query
    // and stays zero when no row comes back.
    gcdNo_ = mech_ = mech2_ = Currency();
    Recordset rs;
    if (RsOpen(MainConn, rs, QStringLiteral("SELECT * FROM GdsCode WHERE GcdKey=?"), {key_}) > 0) {
        const auto text = [&](const char* column) { return StrNz(rs.value(QString::fromLatin1(column))); };
        const auto money = [&](const char* column) { return CurNz(rs.value(QString::fromLatin1(column))); };
        gcdNo_ = money("GcdNo");
        name_ = text("GcdName");
        kyg_ = text("GcdKyg");
        barcode_ = text("GcdBarcode");
        tax_ = ToInt16(money("GcdTax"));
        boxSu_ = ToInt32(money("GcdBoxsu"));
        danga_ = money("GcdDanga");
        mech_ = money("GcdMech");
        mech2_ = money("GcdMech2");
        salega_ = money("GcdSalega");
        event_.saleSel = ToInt16(money("GcdSaleSel"));
        event_.startDate = text("GcdStdtsale");
        event_.endDate = text("GcdEddtsale");
        // The column names count from 1 and the arrays from 0: k = 0 reads GcdSttmsale1 and
        // GcdEdtmsale1 into slot 0, k = 2 reads the third pair into slot 2.
        for (int k = 0; k < 3; ++k) {
            event_.fromTime[std::size_t(k)] = text(QStringLiteral("GcdSttmsale%1").arg(k + 1).toLatin1().constData());
            event_.toTime[std::size_t(k)] = text(QStringLiteral("GcdEdtmsale%1").arg(k + 1).toLatin1().constData());
        }
    }
    RsClose(rs);
}

void GdsEditFrm::ShowGoodsDetail()
{
    // The last ten characters are split 3-3-4, so 1234567890 appears as 123, 456 and 7890.
    const QString no = FmtZeroPad(gcdNo_, 0).right(10);
    GdsNo0Txt->setText(no.mid(0, 3));
    GdsNo1Txt->setText(no.mid(3, 3));
    GdsNo2Txt->setText(no.mid(6, 4));
    GdsBarcdTxt->setText(barcode_.trimmed());
    GdsNameTxt->setText(name_.trimmed());
    GdsKygTxt->setText(kyg_.trimmed());
    GdsBoxsuTxt->setText(QString::number(boxSu_));
    (tax_ == 0 ? GdsTax1Opt : GdsTax2Opt)->setChecked(true);
    ShowFigure(GdsDangaTxt, FmtMoney(danga_, 0));
    GdsMechTxt->setText(FmtMoney(mech_, 0));
    GdsMech2Txt->setText(FmtMoney(mech2_, 0));
    // Asked once and kept, so the note in the text and the label's colour agree even if the event
    // starts or ends at this moment.
    const bool inForce = EventInForceNow(event_);
    GdsSaleDateTxt->setText(EventPeriodText(event_) + (inForce ? QStringLiteral("(행사기간 설정)") : QString()));
    platform::SetForeColor(GdsSaleDateTxt, inForce ? kRed : platform::kWinBlack);
    // Set directly, like the two selling prices, so it stays readable when masked_ is on; its two
    // rates still go through ShowFigure and are hidden.
    GdsSalegaTxt->setText(FmtMoney(salega_, 0));
}

void GdsEditFrm::ShowFigure(QLineEdit* box, const QString& text)
{
    // Hidden from cashiers: one "*" per character, the figure itself kept on the box.
    box->setProperty("figure", text);
    box->setText(masked_ ? QString(text.size(), u'*') : text);
}

// Works from the stored members and not from the box texts, so a changed price must be in mech_ or
// mech2_ before this is called. All three rows are measured against the same purchase price,
// danga_.
void GdsEditFrm::RecalcMargins()
{
    const std::pair<Currency, std::pair<QLineEdit*, QLineEdit*>> rows[] = {
        {mech_, {GdsIrt1Txt, GdsIrt2Txt}}, {mech2_, {GdsIrt21Txt, GdsIrt22Txt}}, {salega_, {GdsIrt31Txt, GdsIrt32Txt}}};
    for (const auto& [price, boxes] : rows) {
        ShowFigure(boxes.first, FmtMoneyDec(MarginOnPrice(price, danga_), 0));
        ShowFigure(boxes.second, FmtMoneyDec(MarkupOnPurchase(price, danga_), 0));
    }
}

void GdsEditFrm::LeaveStep(QLineEdit* box)
{
    // A box that holds no price keeps what was typed, for confirm to refuse; read as an amount,
    // "1x" or "-70" would become a price nobody typed.
    if (const std::optional<Currency> value = ReadSellingPrice(box->text())) {
        // Puts the amount back in display format. When the text is refused, the member and the
        // rates keep the last price that could be read.
        box->setText(FmtMoney(*value, 0));
        (box == GdsMechTxt ? mech_ : mech2_) = *value;
        RecalcMargins();
    }
    // Outside the condition, so the focus colour is removed even when the text was refused.
    platform::SetBackColor(box, platform::kWinWhite);
}

bool GdsEditFrm::PricesValid()
{
    // Stops at the first refused box: with both wrong, the cashier hears about GdsMechTxt first
    // and about GdsMech2Txt at the next confirm.
    for (QLineEdit* box : {GdsMechTxt, GdsMech2Txt}) {
        if (ReadSellingPrice(box->text()))
            continue;
        const QString label = box == GdsMechTxt ? QStringLiteral("판매가") : QStringLiteral("판매가2");
        platform::MsgBox(SellingPriceRefusedText(label), platform::vbExclamation, windowTitle());
        box->setFocus(Qt::OtherFocusReason);
        // With the refused text selected, the next digit typed replaces it.
        box->selectAll();
        return false;
    }
    return true;
}

void GdsEditFrm::GdsEnterCmd_Click()
{
    if (!PricesValid())
        return;
    confirmed_ = 1;
    // Set before the window closes, so that the focus loss this causes does not run LeaveStep a
    // second time.
    closing_ = true;
    // F1 can confirm while the cursor is still in a box, whose last typed price has then not
    // reached its member. Both texts have passed PricesValid, so these two calls bring mech_ and
    // mech2_ up to date for the save.
    LeaveStep(GdsMechTxt);
    LeaveStep(GdsMech2Txt);
    try {
        SaveSellingPrices(key_, mech_, mech2_);
    } catch (const PosError& e) {
        // Not saved: the sale line keeps its price and the cashier sees why.
        confirmed_ = 0;
        // The dialog stays open for another try, so leaving a box must work again; with confirmed_
        // back at 0, a later Esc reports nothing saved.
        closing_ = false;
        ShowGoodsError(e, QStringLiteral("판매가를 저장하지 못했습니다. 다시 저장하십시오."), QStringLiteral("SaveSellingPrices"),
                       QStringLiteral("상품수정"));
        return;
    }
    accept();
}

void GdsEditFrm::GdsExitCmd_Click()
{
    // Keeps LeaveStep from running on the focused box while the window goes away. confirmed_ is
    // still 0 here, so the caller gets 0.
    closing_ = true;
    reject();
}

// Returns true when the key was used up, also when F1 ended in a refused price. Price boxes,
// display boxes and the dialog itself all come here, so F1 and Esc work wherever the focus is.
bool GdsEditFrm::Form_KeyDown(int keyCode)
{
    if (keyCode == platform::vbKeyF1) {
        GdsEnterCmd_Click();
        return true;
    }
    if (keyCode == platform::vbKeyEscape) {
        GdsExitCmd_Click();
        return true;
    }
    return false;
}

bool GdsEditFrm::PriceKeyDown(QLineEdit* box, QKeyEvent* e)
{
    const int code = platform::WindowsKeyCode(e);
    // Only the first key after the box gains focus clears it, and the key itself still goes on to
    // the box: with 1,500 shown, typing 2 leaves 2.
    if (!firstKey_ && PriceKeyTypesOver(code))
        box->clear();
    // Set by whatever key comes first, so Left followed by 2 edits the old price instead of
    // replacing it.
    firstKey_ = true;
    if (Form_KeyDown(code))
        return true;
    const bool mech2 = box == GdsMech2Txt;
    // Enter and Down move from GdsMechTxt to GdsMech2Txt, and from GdsMech2Txt they confirm and
    // save.
    if (code == platform::vbKeyReturn || code == platform::vbKeyDown) {
        if (mech2)
            GdsEnterCmd_Click();
        else
            GdsMech2Txt->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (code == platform::vbKeyUp) {
        GdsMechTxt->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    // Applies to plain F10 with giSetKey at 1. F10 is not a type-over key, so the minus goes in at
    // the cursor and the price is not cleared first.
    if (code == platform::vbKeyF10 && (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0
        && PosSettings.giSetKey == 1) {
        box->insert(QStringLiteral("-"));
        return true;
    }
    return false;
}

bool GdsEditFrm::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // The cast gives null for a watched object that is not a line edit; such events fall through
    // to QDialog.
    const bool price = box && (box == GdsMechTxt || box == GdsMech2Txt);
    if (box && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // A false result lets the box handle the key itself, which is how digits and cursor keys
        // reach the text.
        if (price)
            return PriceKeyDown(box, e);
        return Form_KeyDown(platform::WindowsKeyCode(e));
    }
    if (box && event->type() == QEvent::FocusIn) {
        if (price) {
            // Each arrival in a price box starts over, so the next type-over key replaces the
            // price again.
            firstKey_ = false;
            platform::SetBackColor(box, kPriceFocusBack);
        } else {
            box->setText(box->text().trimmed());
            // Display boxes do not keep the focus; a click on one lands in GdsMechTxt.
            GdsMechTxt->setFocus(Qt::OtherFocusReason);
        }
    }
    // Confirm runs the leave step itself; once closing, the boxes are left alone.
    if (price && event->type() == QEvent::FocusOut && isVisible() && !closing_)
        LeaveStep(box);
    return QDialog::eventFilter(watched, event);
}

void GdsEditFrm::keyPressEvent(QKeyEvent* e)
{
    // Esc is taken before QDialog sees it, because QDialog's own handling would reject without
    // setting closing_.
    if (Form_KeyDown(platform::WindowsKeyCode(e)))
        return;
    QDialog::keyPressEvent(e);
}

void GdsEditFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    // This focus change reaches eventFilter, which colours the box and arms the type-over of its
    // first key.
    GdsMech2Txt->setFocus(Qt::TabFocusReason);
}

void ShowGdsEdit(QWidget* parent)
{
    // Cleared first, so a failed read or a missing goods leaves 0 and not the result of an earlier
    // dialog.
    HelpParams.Result = 0;
    try {
        GdsEditFrm w(parent);
        // The constructor has already run the query, so for a missing goods no window appears.
        if (w.goodsFound())
            platform::ShowModal(w);
        HelpParams.Result = w.confirmed();
    } catch (const PosError& e) {
        ShowGoodsError(e, QStringLiteral("상품 정보를 읽지 못했습니다. 다시 여십시오."), QStringLiteral("GdsEditFrm"),
                       QStringLiteral("상품수정"));
    }
}
