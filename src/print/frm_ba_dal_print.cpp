// frmBaDalPrint "배달전표" (sales grid key (line_keys.cpp)): delivery slip of one of the 20 latest sales, printed and recorded.
#include "print/frm_ba_dal_print.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "platform/event_gate.h"
#include "platform/fit_columns.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "print/delivery_lists.h"
#include "print/delivery_slip.h"
#include "print/receipt_text.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/delivery_record.h"
#include "slips/goods_customer_records.h"
#include "slips/text_date_routines.h"
#include "ui/grid_routines.h"
#include "ui/key_step_guards.h"
#include "ui/window_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::SpreadGrid;
using salekeys::Shown;

namespace {

// Offers the terminal's recent sales in one grid and the goods of the active sale in a second,
// then prints a delivery slip for that sale and records it. The constructor builds the controls,
// wires the events and loads the sales. Focus, a click or a released key in the sales grid runs
// ShowDlvSaleGoods, which sets pickedRow_, the row a print uses. Marks on goods lines are gathered
// into the global DeliverySlipContent, which is how they reach the slip. Printing comes first and
// recording second, because the record uses the customer that the print leaves in CurrentCstRec.
constexpr uint32_t kHeaderFocused = 0x00FF8080;
constexpr uint32_t kHeaderIdle = 0x00808080;
// The mark is both what the cashier sees and the state itself: marked() compares the cell text
// with this string, so no other list of marked lines has to be kept in step.
const QString kMark = QStringLiteral("V");

// Sales list columns.
constexpr int kColName = 1, kColTotal = 2, kColDate = 3, kColNo = 4, kColCstKey = 16, kColTime = 18;
// Goods list columns.
constexpr int kColSeq = 1, kColMark = 2, kColGoods = 3, kColKyg = 4, kColQty = 5, kColPrice = 6, kColAmount = 7,
              kColBarcode = 8;

// The hidden flag applies to the grid's current column, so setCol must come first. The grid is
// left pointing at that column.
void HideCol(SpreadGrid& g, int col, bool hidden)
{
    g.setCol(col);
    g.setColHidden(hidden);
}

} // namespace

// buildControls must run before Form_Load, which fills the grids and labels created there. Loading
// inside the constructor means the window is complete before it is shown.
frmBaDalPrint::frmBaDalPrint(QWidget* parent) : QDialog(parent)
{
    buildControls();
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    Form_Load();
}

void frmBaDalPrint::buildControls()
{
    setObjectName(QStringLiteral("frmBaDalPrint"));
    setWindowTitle(QStringLiteral("배달전표"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    // The sales list comes first in the tab order: it has the focus when the window opens.
    vaSpread1 = new SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    // Column 18 holds the time and is the highest one used. Form_Load hides 3 to 17, so the
    // cashier sees name, total and time while the row carries its keys unseen.
    vaSpread1->setMaxCols(18);
    const char16_t* saleHeads[] = {u"고 객 명", u"합계"};
    for (int c = 1; c <= 2; ++c)
        vaSpread1->setColHeader(c, QString::fromUtf16(saleHeads[c - 1]));
    vaSpread1->setColHeader(kColTime, QStringLiteral("시  간"));
    vaSpread2 = new SpreadGrid(this);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->setMaxCols(9);
    const char16_t* goodsHeads[] = {u"No", u"S", u"상품명", u"규격", u"수량", u"단가", u"금액", u"바코드", u"비고"};
    for (int c = 1; c <= 9; ++c)
        vaSpread2->setColHeader(c, QString::fromUtf16(goodsHeads[c - 1]));
    for (SpreadGrid* g : {vaSpread1, vaSpread2}) {
        // Both grids pass through eventFilter, but only key releases in the sales list are acted
        // on there.
        g->installEventFilter(this);
        // Names, amounts and barcodes whole, every column in the view: the widths follow the list.
        platform::FitColumnsToText(g);
        outer->addWidget(g);
    }
    auto* bar = new QHBoxLayout;
    BdlGdsChk = new QCheckBox(QStringLiteral("상품출력"), this);
    BdlGdsChk->setObjectName(QStringLiteral("BdlGdsChk"));
    DlvListCmd = NewCommandButton(this, "DlvListCmd", QStringLiteral("배달전표조회"));
    PrtCountLbl = new QLabel(QStringLiteral("2"), this);
    PrtCountLbl->setObjectName(QStringLiteral("PrtCountLbl"));
    cmdSu = NewCommandButton(this, "cmdSu", QStringLiteral("인쇄매수"));
    cmdOk = NewCommandButton(this, "cmdOk", QStringLiteral("출력"));
    cmdCancel = NewCommandButton(this, "cmdCancel", QStringLiteral("닫기"));
    Label1 = new QLabel(QStringLiteral("위아래:F4, 출력:F2,Enter, 선택:F8"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    for (QWidget* w : std::initializer_list<QWidget*>{BdlGdsChk, DlvListCmd, PrtCountLbl, cmdSu, cmdOk, cmdCancel})
        bar->addWidget(w);
    outer->addLayout(bar);
    outer->addWidget(Label1);
    resize(720, 560);

    // Each of these routes reloads the goods, and with that drops the marks made so far.
    connect(vaSpread1, &SpreadGrid::GotFocus, this, [this] { ShowDlvSaleGoods(); });
    connect(vaSpread1, &SpreadGrid::Click, this, [this](int, int) { ShowDlvSaleGoods(); });
    connect(vaSpread1, &SpreadGrid::KeyDown, this, [this](int& k, int& s) { DlvSaleGridKeyDown(k, s); });
    connect(vaSpread2, &SpreadGrid::KeyDown, this, [this](int& k, int& s) { DlvGoodsGridKeyDown(k, s); });
    // The header colour of the goods list tells the cashier whether F8 has a line to act on: it is
    // lit with the focus and dimmed without it.
    connect(vaSpread2, &SpreadGrid::GotFocus, this,
            [this] { platform::SetBackColor(vaSpread2->horizontalHeader(), kHeaderFocused); });
    connect(vaSpread2, &SpreadGrid::LostFocus, this,
            [this] { platform::SetBackColor(vaSpread2->horizontalHeader(), kHeaderIdle); });
    // A double click in either list prints the sale in pickedRow_. In the goods list the clicked
    // line plays no part.
    for (SpreadGrid* g : {vaSpread1, vaSpread2})
        connect(g, &QTableWidget::cellDoubleClicked, this, [this] { PrintPicked(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { PrintPicked(); });
    connect(cmdSu, &QPushButton::clicked, this, [this] { cmdSu_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(BdlGdsChk, &QCheckBox::clicked, this, [this] { BdlGdsChk_Click(); });
    connect(DlvListCmd, &QPushButton::clicked, this, [this] { DlvListCmd_Click(); });
    // The window is not visible yet, so this only chooses the focus widget. The focus event
    // arrives once the window is active, after Form_Load has filled the list, and loads the first
    // sale's goods.
    vaSpread1->setFocus();
}

void frmBaDalPrint::Form_Load()
{
    BusyPointer wait;
    pickedRow_ = 0;
    platform::SetBackColor(vaSpread2->horizontalHeader(), kHeaderIdle);
    // The content is a global that outlives the window, so pieces left by an earlier showing have
    // to go before this one can print.
    DeliverySlipContent.clear();
    workDateText_ = FormatDateText(WorkDate.Year, WorkDate.Month, WorkDate.Day, 0, 0);
    vaSpread1->setRowHeightUnits(-1, 20);
    for (int c = 3; c <= 17; ++c)
        HideCol(*vaSpread1, c, true);
    PrtCountLbl->setText(CurNz(GetSetting(QStringLiteral("giBadalPrintSu"))).toString());
    // Only a stored value of 1 ticks the box. setChecked does not emit clicked, so loading the
    // setting does not write it back.
    BdlGdsChk->setChecked(CurNz(GetSetting(QStringLiteral("giBadalPrintGds"))) == Currency::fromInt(1));

    std::vector<DeliverySaleRow> sales;
    // If the query fails, sales stays empty and the window opens with an empty list.
    Shown([&] { sales = LoadDeliverySales(workDateText_, PosSettings.giSetPosNo); });
    SpreadGrid& g = *vaSpread1;
    g.setMaxRows(int(sales.size()));
    for (int r = 1; r <= int(sales.size()); ++r) {
        const DeliverySaleRow& s = sales[std::size_t(r - 1)];
        GridSet(g, r, kColName, s.customerName);
        // PrintBaDalChit reads this cell back as the slip's total, so its text must remain
        // something CurNz can turn into the same amount.
        GridSet(g, r, kColTotal, PlainNum(s.total));
        GridSet(g, r, kColDate, s.date);
        GridSet(g, r, kColNo, QString::number(s.chtNo));
        GridSet(g, r, kColCstKey, PlainNum(s.cstKey));
        // Each @ takes one character of the stored time: 093015 is shown as 09:30:15.
        GridSet(g, r, kColTime, AtFormat(s.wrtTime, QStringLiteral("@@:@@:@@")));
    }
    LockGrid(g);
    LockGrid(*vaSpread2);
    // setCurrentCell counts from 0, unlike the grid's own 1-based rows, so this is row 1.
    if (g.maxRows() > 0)
        g.setCurrentCell(0, 0);
    // The caller reads 0 as nothing printed. Only a completed print and record in PrintBaDalChit
    // changes it to 1.
    HelpParams.Result = 0;
}

// The old goods and content are cleared before the row is checked. With no active row the goods
// list therefore stays empty and pickedRow_ is below 1, which makes PrintPicked do nothing.
void frmBaDalPrint::ShowDlvSaleGoods()
{
    SpreadGrid& goods = *vaSpread2;
    goods.setMaxRows(0);
    DeliverySlipContent.clear();
    pickedRow_ = vaSpread1->activeRow();
    if (pickedRow_ < 1)
        return;
    const QString date = GridGet(*vaSpread1, pickedRow_, kColDate);
    const int32_t number = ToInt32(CurNz(GridGet(*vaSpread1, pickedRow_, kColNo)));
    std::vector<DeliveryGoodsRow> lines;
    Shown([&] { lines = LoadDeliverySaleGoods(date, number); });
    goods.setMaxRows(int(lines.size()));
    for (int r = 1; r <= int(lines.size()); ++r) {
        const DeliveryGoodsRow& l = lines[std::size_t(r - 1)];
        GridSet(goods, r, kColSeq, QString::number(l.seqNo));
        GridSet(goods, r, kColMark, QString());
        GridSet(goods, r, kColGoods, l.name);
        GridSet(goods, r, kColKyg, l.kyg);
        // MarkGoodsLine later takes the quantity from this cell, so the slip's content carries it
        // as formatted here.
        GridSet(goods, r, kColQty, HashFmt(l.qty));
        GridSet(goods, r, kColPrice, HashFmt(l.price));
        GridSet(goods, r, kColAmount, HashFmt(l.amount));
        GridSet(goods, r, kColBarcode, l.barcode);
    }
    LockGrid(goods);
    if (goods.maxRows() > 0)
        goods.setCurrentCell(0, 0);
}

// Rows and columns count from 1 here and from 0 in item(), hence the two subtractions. A cell that
// was never filled has no item and counts as unmarked.
bool frmBaDalPrint::marked(int row) const
{
    const QTableWidgetItem* it = vaSpread2->item(row - 1, kColMark - 1);
    return it && it->text() == kMark;
}

void frmBaDalPrint::MarkGoodsLine()
{
    DeliverySlipContent.clear();
    SpreadGrid& g = *vaSpread2;
    const int row = g.activeRow();
    if (row < 1)
        return;
    GridSet(g, row, kColMark, marked(row) ? QString() : kMark);
    QStringList pieces;
    for (int r = 1; r <= g.maxRows(); ++r)
        if (marked(r))
            pieces << DeliveryContentPiece(GridGet(g, r, kColGoods), GridGet(g, r, kColKyg), GridGet(g, r, kColQty));
    DeliverySlipContent = pieces.join(u'\'');
    g.setRow(row);
    g.setCol(kColMark);
}

void frmBaDalPrint::Form_KeyDown(int& keyCode, int& shift)
{
    using namespace platform;
    // cmdSu_Click waits in an input box while this handler is still running. A key that reaches
    // the handler again in that time is ignored, so no second action starts inside the first.
    if (keyGuard_ == 1)
        return;
    keyGuard_ = 1;
    bool taken = true;
    switch (keyCode) {
    case vbKeyEscape: done(QDialog::Rejected); break;
    case vbKeyF1: cmdSu_Click(); break;
    case vbKeyF2:
    case vbKeyReturn: PrintPicked(); break;
    default: taken = false; break;
    }
    keyGuard_ = 0;
    // Keys handled above are zeroed. F4 and F8 stay as they are, for the grid handlers.
    if (taken) {
        keyCode = 0;
        shift = 0;
    }
}

void frmBaDalPrint::DlvSaleGridKeyDown(int& keyCode, int& shift)
{
    if (keyCode != platform::vbKeyF4)
        return;
    vaSpread2->setFocus(Qt::OtherFocusReason);
    keyCode = 0;
    shift = 0;
}

void frmBaDalPrint::DlvGoodsGridKeyDown(int& keyCode, int& shift)
{
    if (keyCode == platform::vbKeyF4) {
        // Taking the focus back to the sales fires GotFocus there, so the goods are reloaded and
        // the marks are lost. Lines have to be marked last, just before printing.
        vaSpread1->setFocus(Qt::OtherFocusReason);
    } else if (keyCode == platform::vbKeyF8) {
        MarkGoodsLine();
    } else {
        return;
    }
    keyCode = 0;
    shift = 0;
}

bool frmBaDalPrint::eventFilter(QObject* watched, QEvent* event)
{
    // A key released in the sales list shows the goods of the row it moved to.
    if (watched == vaSpread1 && event->type() == QEvent::KeyRelease)
        ShowDlvSaleGoods();
    // The event is passed on, so the grid still handles the key release itself.
    return QDialog::eventFilter(watched, event);
}

void frmBaDalPrint::PrintPicked()
{
    if (pickedRow_ >= 1)
        PrintBaDalChit();
}

void frmBaDalPrint::PrintBaDalChit()
{
    // Without a receipt printer nothing is recorded either, and the window stays open.
    if (PosSettings.giSetPrint == 0)
        return;
    const CstCodeRow kept = CurrentCstRec;
    const Currency cstKey = CurNz(GridGet(*vaSpread1, pickedRow_, kColCstKey));
    // WriteDeliveryChit takes no arguments, so the sale is handed to it through these three
    // members. They must be set before the print block.
    saleDate_ = GridGet(*vaSpread1, pickedRow_, kColDate);
    slipNo_ = ToInt32(CurNz(GridGet(*vaSpread1, pickedRow_, kColNo)));
    saleTotal_ = CurNz(GridGet(*vaSpread1, pickedRow_, kColTotal));
    // Another caller may have left this global non-zero, which would take the goods from the
    // held-sale lines instead of the written sale.
    DeliverySlipHeldSale = 0;
    bool printed = false;
    {
        BusyPointer wait;
        // The record takes the customer the print left in CurrentCstRec.
        Shown([&] {
            PrintDeliverySlip(cstKey, saleDate_, slipNo_, saleTotal_, BdlGdsChk->isChecked() ? 1 : 0);
            WriteDeliveryChit();
            // Reached only when both calls above succeed. If the record fails after the print, the
            // paper exists but the window stays open and Result remains 0.
            printed = true;
        });
    }
    // The sales screen keeps its own customer, whatever failed.
    CurrentCstRec = kept;
    if (!printed)
        return;
    HelpParams.Result = 1;
    done(QDialog::Accepted);
}

// The leading :: is required: inside the class the plain name finds this member and hides the free
// function that does the recording.
void frmBaDalPrint::WriteDeliveryChit()
{
    ::WriteDeliveryChit(saleDate_, slipNo_, saleTotal_);
}

// The number of copies travels through the stored setting, which the slip printing reads. The
// label only displays it.
void frmBaDalPrint::cmdSu_Click()
{
    const Currency proposed = DeliveryCopiesProposed(GetSetting(QStringLiteral("giBadalPrintSu")));
    const Currency c = DeliveryCopiesEntered(platform::InputBox(QStringLiteral("* 인쇄매수[1,2,3]를 입력하세요 !"),
                                                                QStringLiteral("인쇄매수"), proposed.toString()));
    Shown([&] { SaveSetting(QStringLiteral("giBadalPrintSu"), c.toString()); });
    PrtCountLbl->setText(c.toString());
}

// Saves the choice at once, so the next showing starts with it. The print itself looks at the box,
// not at the setting.
void frmBaDalPrint::BdlGdsChk_Click()
{
    Shown([&] { SaveSetting(QStringLiteral("giBadalPrintGds"), BdlGdsChk->isChecked() ? QStringLiteral("1") : QStringLiteral("0")); });
}

void frmBaDalPrint::DlvListCmd_Click()
{
    DlvListCmd->setEnabled(false);
    // Draws the disabled button before the list window takes over.
    platform::PaintWhileWaiting();
    ShowModalWindow(QStringLiteral("frmDlvList"), this);
    // Once the delivery list closes, this window closes too, with Result still 0 because nothing
    // was printed here.
    done(QDialog::Rejected);
}
