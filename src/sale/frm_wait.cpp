// frmWait "대기현황 조회" (sales screen's held-sales recall (holds.cpp)): held sales board; reads a held sale back into the sale.
#include "sale/frm_wait.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "exchange/screen_exchange.h"
#include "platform/desktop.h"
#include "platform/fit_columns.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "core/settings_store.h"
#include "core/text_width.h"
#include "print/delivery_slip.h"
#include "print/receipt_text.h"
#include "screen/modal_windows.h"
#include "slips/delivery_record.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/sale_records.h"
#include "ui/window_routines.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// Columns count from 1, as SetCell and Cell expect, so calls made directly on the table subtract
// 1. The order must match the headings the constructor gives vaSpread1. The hidden kDate and
// kChtNo cells carry the key by which a picked row's sale is read again.
enum ListCol { kTime = 1, kHab, kDate, kChtNo, kCstName, kGoodsNote, kCstKey, kNote, kListCols = kNote };

// Zero-pads the work date to eight digits, so 5 March 2024 becomes "20240305". The list query
// compares WctDate with this text, and HeldSaleLines parses the same yyyyMMdd form.
QString WorkDateText()
{
    return QStringLiteral("%1%2%3")
        .arg(WorkDate.Year, 4, 10, QLatin1Char('0'))
        .arg(WorkDate.Month, 2, 10, QLatin1Char('0'))
        .arg(WorkDate.Day, 2, 10, QLatin1Char('0'));
}

// The parent owns the new table, which starts with no rows and one column per heading. Whole rows
// are selected, one at a time, because the board works by current row and not by cell.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& headings)
{
    auto* g = new QTableWidget(0, int(headings.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(headings);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->verticalHeader()->hide();
    return g;
}

// Row and column count from 1 here and from 0 in the table. The row must already exist through
// setRowCount. The table takes ownership of the new item and deletes the one it replaces.
void SetCell(QTableWidget* g, int row, int col, const QString& text, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(row - 1, col - 1, item);
}

// Reads back what SetCell wrote, with the same count from 1. A cell that holds no item gives an
// empty string, as the date and number of a blank list row do.
QString Cell(const QTableWidget* g, int row, int col)
{
    const QTableWidgetItem* item = g->item(row - 1, col - 1);
    return item ? item->text() : QString();
}

// The focus colours of the detail grid.
constexpr uint32_t kDetailFocused = 0x00FF8080;
constexpr uint32_t kDetailIdle = 0x00808080;

void SetGridBack(QTableWidget* g, uint32_t bgr)
{
    // The colour is written blue-green-red, as the stored colour values are.
    QPalette p = g->palette();
    // The lowest byte is red: 0x00FF8080 gives red 128, green 128 and blue 255, a light blue,
    // while 0x00808080 is the same grey in either byte order.
    p.setColor(QPalette::Base, QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
    g->setPalette(p);
}

} // namespace

// Runs one query for the headers and one more per header for its largest line, so a full list of
// 20 costs 21 queries. A PosError is not caught here; Form_Load reports it.
std::vector<HeldSaleListRow> HeldSaleList()
{
    // The outer join keeps held sales that have no customer row. Where two sales share a
    // WctWrtTime, the higher WctChtNo comes first.
    Recordset rs = PosConn.query(
        QStringLiteral(" Select WctWrtTime, WctHab, WctDate, WctChtNo, WctCstKey, CcdKey, CcdName "
                       " From   WatChitT A Left Outer Join CstCode B On A.WctCstKey = B.CcdKey "
                       " Where  A.WctDate=? And A.WctPosNo=? And A.WctPsnKey=? "
                       "   And  A.WctSss2=0 And A.WctCommit=0 "
                       " Order By WctWrtTime Desc, WctChtNo Desc Limit 20"),
        {WorkDateText(), int(PosSettings.giSetPosNo), LoginUser.LogPsnKey});
    std::vector<HeldSaleListRow> rows;
    for (; !rs.eof(); rs.moveNext()) {
        HeldSaleListRow row;
        const QString date = StrNz(rs.value(QStringLiteral("WctDate")));
        const int32_t chtNo = rs.getInt(QStringLiteral("WctChtNo"));
        // When two lines share the largest amount, the lower WcgSeqNo wins, so repeated readings
        // show the same goods name.
        const Recordset top = PosConn.query(
            QStringLiteral(" Select B.GnaGdsName, A.WcgGum "
                           " From   WatGodsT A Left Outer Join GdsName B On A.WcgGdsKey = B.GnaGdsKey "
                           " Where  A.WcgDate=? And A.WcgChtNo=? "
                           " Order By A.WcgGum Desc, A.WcgSeqNo Limit 1"),
            {date, chtNo});
        if (!top.eof()) {
            row.filled = true;
            row.time = DigitPattern(StrNz(rs.value(QStringLiteral("WctWrtTime"))).trimmed(), QStringLiteral("##:##:##"));
            row.hab = rs.getMoney(QStringLiteral("WctHab"));
            row.date = date;
            row.chtNo = chtNo;
            row.cstKey = rs.getMoney(QStringLiteral("WctCstKey"));
            const QString name = StrNz(rs.value(QStringLiteral("CcdName"))).trimmed();
            // A zero key leaves the name empty. A customer row whose name is blank gets the same
            // mark as a missing one, because just the trimmed name is tested.
            if (!row.cstKey.isZero())
                row.cstName = name.isEmpty() ? QStringLiteral("*신규*") : name;
            row.goodsNote = StrNz(top.value(0)).trimmed() + QStringLiteral(" 외");
        }
        rows.push_back(row);
    }
    return rows;
}

// The goods table is searched by year, month and day, so the date text is split first: "20240305"
// searches for 2024, 3 and 5.
std::vector<HeldSaleLine> HeldSaleLines(const QString& date, int32_t chtNo)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    std::vector<HeldSaleLine> lines;
    // The empty date of a blank list row ends here without a query, and the detail grid stays
    // empty.
    if (!d.isValid())
        return lines;
    for (Recordset rs = PosConn.query(
             QStringLiteral(" Select B.GcdName, B.GcdKyg, A.WcgSeqNo, A.WcgSu, A.WcgDanga, A.WcgGum, B.GcdBarcode "
                            " From   WatGodsT A Left Outer Join GdsCode B On A.WcgGdsKey = B.GcdKey "
                            " Where  A.WcgYear=? And A.WcgMon=? And A.WcgDay=? And A.WcgChtNo=? "
                            " Order By A.WcgSeqNo"),
             {d.year(), d.month(), d.day(), chtNo});
         !rs.eof(); rs.moveNext()) {
        HeldSaleLine l;
        // Values are read by position, so the Select list and these indexes must change together.
        // The outer join still gives a line for goods missing from GdsCode, with its quantity,
        // price and amount.
        l.name = StrNz(rs.value(0)).trimmed();
        l.size = StrNz(rs.value(1)).trimmed();
        l.seqNo = int16_t(rs.getInt(2));
        l.qty = rs.getMoney(3);
        l.price = rs.getMoney(4);
        l.amount = rs.getMoney(5);
        l.barcode = StrNz(rs.value(6)).trimmed();
        lines.push_back(l);
    }
    return lines;
}

// The parts are joined with no separator: 20 + 16 + 4 makes 40 columns, and the fixed widths alone
// keep name, size and quantity apart.
QString DeliveryContentsLine(const QString& name, const QString& size, const QString& qty)
{
    return PadWidth(TrimBlanks(name), 20) + PadWidth(TrimBlanks(size), 16) + RightChars(TrimBlanks(qty), 4);
}

namespace {

// Every record a pick touches, so that a read that fails half-way leaves them all as they were:
// a header without its lines would let the next hold or sale delete the stored lines.
class HeldSaleRecordsKept {
public:
    // The copies are taken on construction, so the object must exist before the first record is
    // cleared.
    HeldSaleRecordsKept()
        : panChit_(PanChitRec), panGods_(PanGodsRec), watChit_(WatChitRec), watGods_(WatGodsRec),
          watSpeed_(WatGodsSpeedRec)
    {
    }
    // Puts the five records back together. If ReadHeldSaleRecords comes to change another record,
    // that one must be added here and in the constructor.
    void restore() const
    {
        PanChitRec = panChit_;
        PanGodsRec = panGods_;
        WatChitRec = watChit_;
        WatGodsRec = watGods_;
        WatGodsSpeedRec = watSpeed_;
    }

private:
    PanChitRow panChit_;
    PanGodsLines panGods_;
    WatChitRow watChit_;
    WatGodsLines watGods_;
    WatGodsSpeedLines watSpeed_;
};

// Loads the header, then the goods lines, then the speed lines, changing the global records as it
// goes. An error half-way leaves them mixed, so callers go through ReadHeldSale, which undoes
// that.
bool ReadHeldSaleRecords(const QString& date, int32_t chtNo)
{
    ClearPanChitRec();
    ClearPanGodsRec();
    const Recordset head = PosConn.query(QStringLiteral("Select * From WatChitT Where WctDate=? And WctChtNo=?"),
                                         {date, chtNo});
    // WatChitRec and its lines have not been touched yet, so a number without a header leaves them
    // as they were.
    if (head.eof())
        return false;
    ReadWatChitRec(head);
    // Lines of an earlier pick must not outlive a shorter held sale.
    ClearWatGodsRec();
    ClearWatGodsSpeedRec();
    int32_t i = 0;
    // The first line read gets index 1 and the rest follow in WcgSeqNo order, whatever gaps the
    // stored numbers have. The test on i keeps the index from passing slips::kLastLine.
    for (Recordset rs = PosConn.query(
             QStringLiteral("Select * From WatGodsT Where WcgDate=? And WcgChtNo=? Order By WcgSeqNo"), {date, chtNo});
         !rs.eof() && i < slips::kLastLine; rs.moveNext())
        ReadWatGodsRec(rs, ++i);
    // The speed lines are counted from 1 again, independently of how many goods lines were read.
    i = 0;
    for (Recordset rs = PosConn.query(
             QStringLiteral("Select * From WatGodsTSpeed Where WcgSDate=? And WcgSChtNo=? Order By WcgSSeqNo"),
             {date, chtNo});
         !rs.eof() && i < slips::kLastLine; rs.moveNext())
        ReadWatGodsSpeedRec(rs, ++i);
    return true;
}

} // namespace

bool ReadHeldSale(const QString& date, int32_t chtNo)
{
    const auto kept = std::make_unique<HeldSaleRecordsKept>();
    try {
        return ReadHeldSaleRecords(date, chtNo);
    } catch (...) {
        // Reached for exceptions of whatever type, not just PosError. The rethrow passes the
        // original error on, so the caller can still report it.
        kept->restore();
        throw;
    }
}

// Form_Load comes last because it fills both grids and moves the focus, so the widgets must exist
// by then. The board is therefore already loaded when it is first shown.
frmWait::frmWait(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("대기현황 조회"));
    setModal(true);
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    vaSpread1 = Grid(this, "vaSpread1",
                     {QStringLiteral("시간"), QStringLiteral("합계"), QString(), QString(), QStringLiteral("고객명"),
                      QStringLiteral("비고(상품)"), QString(), QStringLiteral("비고")});
    for (int col : {kDate, kChtNo, kCstKey})
        vaSpread1->setColumnHidden(col - 1, true);
    vaSpread2 = Grid(this, "vaSpread2",
                     {QStringLiteral("No"), QStringLiteral("S"), QStringLiteral("상품명"), QStringLiteral("규격"),
                      QStringLiteral("수량"), QStringLiteral("단가"), QStringLiteral("금액"), QStringLiteral("바코드"),
                      QStringLiteral("비고")});
    // Times, amounts, names and barcodes whole: the widths follow what the board holds.
    platform::FitColumnsToText(vaSpread1);
    platform::FitColumnsToText(vaSpread2);
    auto* listHint = new QLabel(QStringLiteral("아래:F4, 불러오기:Enter, 취소:Esc"), this);
    auto* detailHint = new QLabel(QStringLiteral("위로:F4, 출력:Enter, 취소:Esc, 선택:F8"), this);
    cmdOK = new QPushButton(QStringLiteral("확인"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("취소"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // In a dialog Qt lets an auto-default button answer Enter. Here Enter belongs to the grids,
    // where it picks a sale or prints a slip.
    for (QPushButton* b : {cmdOK, cmdCancel})
        b->setAutoDefault(false);
    layout->addWidget(vaSpread1, 3);
    layout->addWidget(listHint);
    layout->addWidget(vaSpread2, 2);
    layout->addWidget(detailHint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    // With no current row the table answers -1, which becomes 0 and is refused by ChooseHeldSale.
    connect(cmdOK, &QPushButton::clicked, this, [this] { ChooseHeldSale(vaSpread1->currentRow() + 1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ChooseHeldSale(row + 1); });
    connect(vaSpread1, &QTableWidget::cellClicked, this, [this] { ShowHeldSaleLines(); });
    connect(vaSpread2, &QTableWidget::cellDoubleClicked, this, [this] {
        if (selected_ > 0)
            PrintDeliverySlip();
    });
    for (QTableWidget* g : {vaSpread1, vaSpread2})
        g->installEventFilter(this);
    SetGridBack(vaSpread2, kDetailIdle);
    Form_Load();
}

// Reloads the list from the database and starts with no selection and no slip contents. The first
// row, the newest sale, becomes current, so Enter straight after opening picks it.
void frmWait::Form_Load()
{
    BusyPointer busy;
    DeliverySlipContent.clear();
    selected_ = 0;
    vaSpread1->setRowCount(0);
    try {
        rows_ = HeldSaleList();
    } catch (const PosError& e) {
        // After a failed read the board shows an empty list, so rows from an earlier load cannot
        // be picked.
        rows_.clear();
        ShowFailure(QStringLiteral("보류 판매 목록을 읽지 못했습니다. 창을 닫았다가 다시 여십시오."), QStringLiteral("frmWait.Form_Load"), e, windowTitle(),
                    platform::vbCritical);
    }
    // Grid row r shows rows_[r - 1], blank rows included. PrintDeliverySlip relies on this to find
    // the sale from selected_.
    vaSpread1->setRowCount(int(rows_.size()));
    for (int r = 1; r <= int(rows_.size()); ++r) {
        const HeldSaleListRow& h = rows_[size_t(r - 1)];
        if (!h.filled)
            continue;
        SetCell(vaSpread1, r, kTime, h.time);
        SetCell(vaSpread1, r, kHab, FmtMoney(h.hab, 0), true);
        SetCell(vaSpread1, r, kDate, h.date);
        SetCell(vaSpread1, r, kChtNo, QString::number(h.chtNo));
        SetCell(vaSpread1, r, kCstName, h.cstName);
        SetCell(vaSpread1, r, kGoodsNote, h.goodsNote);
        SetCell(vaSpread1, r, kCstKey, h.cstKey.toString());
    }
    if (!rows_.empty())
        vaSpread1->setCurrentCell(0, kTime - 1);
    vaSpread1->setFocus(Qt::OtherFocusReason);
    // Called directly because setFocus raises no FocusIn while the board is still hidden, as it is
    // during the constructor.
    ShowHeldSaleLines();
}

// Empties the detail grid and DeliverySlipContent before reading, so contents marked for one sale
// are not carried to the next. It also runs when the list regains the focus, which drops the marks
// made so far.
void frmWait::ShowHeldSaleLines()
{
    vaSpread2->setRowCount(0);
    DeliverySlipContent.clear();
    selected_ = vaSpread1->currentRow() + 1;
    if (selected_ <= 0)
        return;
    const QString date = Cell(vaSpread1, selected_, kDate);
    const int32_t chtNo = ParseLongText(Cell(vaSpread1, selected_, kChtNo));
    std::vector<HeldSaleLine> lines;
    try {
        lines = HeldSaleLines(date, chtNo);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("보류 판매의 상품을 읽지 못했습니다. 다시 고르십시오."), QStringLiteral("ShowHeldSaleLines"), e, windowTitle(),
                    platform::vbCritical);
        return;
    }
    vaSpread2->setRowCount(int(lines.size()));
    for (int r = 1; r <= int(lines.size()); ++r) {
        const HeldSaleLine& l = lines[size_t(r - 1)];
        SetCell(vaSpread2, r, 1, QString::number(l.seqNo), true);
        // The check box sits in table column 1, which is column 2 in SetCell's count.
        // ToggleDeliveryMark looks for it there.
        auto* mark = new QTableWidgetItem;
        mark->setCheckState(Qt::Unchecked);
        vaSpread2->setItem(r - 1, 1, mark);
        SetCell(vaSpread2, r, 3, l.name);
        SetCell(vaSpread2, r, 4, l.size);
        SetCell(vaSpread2, r, 5, HashFmt(l.qty).trimmed(), true);
        SetCell(vaSpread2, r, 6, HashFmt(l.price).trimmed(), true);
        SetCell(vaSpread2, r, 7, HashFmt(l.amount).trimmed(), true);
        SetCell(vaSpread2, r, 8, l.barcode);
    }
}

// Row counts from 1; 0, which an empty list gives, and rows past the end do nothing. A PosError
// from the read returns before accept, so the board stays open.
void frmWait::ChooseHeldSale(int row)
{
    if (row < 1 || row > int(rows_.size()))
        return;
    try {
        screenExchange().CheckOnline();
        screenExchange().CheckCustomerServerOnline();
    } catch (const PosError&) {
        // The probes report their own switch; the board reads the local database either way.
    }
    {
        BusyPointer busy;
        try {
            ReadHeldSale(Cell(vaSpread1, row, kDate), ParseLongText(Cell(vaSpread1, row, kChtNo)));
        } catch (const PosError& e) {
            ShowFailure(QStringLiteral("보류 판매를 불러오지 못했습니다. 다시 고르십시오."), QStringLiteral("ChooseHeldSale"), e, windowTitle(),
                        platform::vbCritical);
            // Nothing is chosen: the board stays for another try or Esc.
            return;
        }
    }
    accept();
}

void frmWait::ToggleDeliveryMark()
{
    DeliverySlipContent.clear();
    const int active = vaSpread2->currentRow() + 1;
    if (active <= 0)
        return;
    if (QTableWidgetItem* mark = vaSpread2->item(active - 1, 1))
        mark->setCheckState(mark->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    QStringList pieces;
    for (int r = 1; r <= vaSpread2->rowCount(); ++r) {
        const QTableWidgetItem* mark = vaSpread2->item(r - 1, 1);
        if (mark && mark->checkState() == Qt::Checked)
            pieces << DeliveryContentsLine(Cell(vaSpread2, r, 3), Cell(vaSpread2, r, 4), Cell(vaSpread2, r, 5));
    }
    DeliverySlipContent = pieces.join(u'\'');
}

// Prints first and records the chit afterwards, so a PosError in printing records nothing and
// leaves the board open. On success the board closes with accept.
void frmWait::PrintDeliverySlip()
{
    if (PosSettings.giSetPrint == 0)
        return;
    // An empty list, or the empty row of a held sale without lines, has nothing to deliver.
    if (selected_ < 1 || selected_ > int(rows_.size()) || !rows_[size_t(selected_ - 1)].filled)
        return;
    const HeldSaleListRow held = rows_[size_t(selected_ - 1)];
    // Put back both after success and after a PosError, so the sales screen keeps its own customer
    // whatever the slip's work does to this record.
    const CstCodeRow kept = CurrentCstRec;
    DeliverySlipHeldSale = 1;
    try {
        // A setting that reads as the number 1 gives 1; other values give 0. The leading :: below
        // is needed because this method hides the global function of the same name.
        const int16_t goods = ReadLeadingNumber(GetSetting(QStringLiteral("giBadalPrintGds"))) == 1.0 ? 1 : 0;
        ::PrintDeliverySlip(held.cstKey, held.date, held.chtNo, held.hab, goods);
        // False brings up a message just when the recorded chit belongs to another terminal. If it
        // is this terminal's own, the board closes without a word.
        if (!WriteDeliveryChit(held.date, held.chtNo, held.hab)) {
            // The table's key has no terminal: another terminal's chit of that number stands for ours.
            const std::optional<int32_t> owner = RecordedDeliveryChitPosNo(held.date, held.chtNo);
            if (owner && *owner != PosSettings.giSetPosNo)
                platform::MsgBox(DeliveryChitTakenText(*owner), platform::vbExclamation, windowTitle());
        }
    } catch (const PosError& e) {
        CurrentCstRec = kept;
        const QString said = QStringLiteral("보류 판매를 불러오지 못했습니다. 다시 고르십시오.");
        platform::MsgBox(NumberedFailureText(e.number(), said, NoteFailure(QStringLiteral("frmWait pick"), e)),
                         platform::vbCritical, windowTitle());
        return;
    }
    CurrentCstRec = kept;
    accept();
}

// Sees the grids' keys and focus changes before the grids do. Returning true keeps a handled key
// from the table; the rest goes on to the base class.
bool frmWait::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (watched == vaSpread1) {
        if (type == QEvent::KeyPress) {
            const int key = platform::WindowsKeyCode(static_cast<QKeyEvent*>(event));
            if (key == platform::vbKeyReturn) {
                ChooseHeldSale(vaSpread1->currentRow() + 1);
                return true;
            }
            if (key == platform::vbKeyF4) {
                vaSpread2->setFocus(Qt::OtherFocusReason);
                return true;
            }
        } else if (type == QEvent::KeyRelease || type == QEvent::FocusIn) {
            // Done on release, not on press: the filter sees a press before the table has moved
            // its cursor, and by the release the current row is the new one.
            ShowHeldSaleLines();
        }
    } else if (watched == vaSpread2) {
        if (type == QEvent::KeyPress) {
            const int key = platform::WindowsKeyCode(static_cast<QKeyEvent*>(event));
            if (key == platform::vbKeyF4) {
                vaSpread1->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (key == platform::vbKeyF8) {
                ToggleDeliveryMark();
                return true;
            }
            if (key == platform::vbKeyReturn) {
                // Enter is swallowed even with no sale selected, so it does not travel on to the
                // table or the dialog.
                if (selected_ > 0)
                    PrintDeliverySlip();
                return true;
            }
        }
        if (type == QEvent::FocusIn)
            SetGridBack(vaSpread2, kDetailFocused);
        else if (type == QEvent::FocusOut)
            SetGridBack(vaSpread2, kDetailIdle);
    }
    return QDialog::eventFilter(watched, event);
}

// Escape is not handled in eventFilter, so it reaches the dialog from either grid. It closes the
// board without reading a held sale.
void frmWait::keyPressEvent(QKeyEvent* e)
{
    if (platform::WindowsKeyCode(e) == platform::vbKeyEscape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The board is a local object built anew for each opening, so its list is read afresh and its
// widgets go when the window closes.
void RegisterHeldSalesBoard()
{
    RegisterModalWindow(QStringLiteral("frmWait"), [](QWidget* parent) {
        frmWait board(parent);
        platform::ShowModal(board);
    });
}
