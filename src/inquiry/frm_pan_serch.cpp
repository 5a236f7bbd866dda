// frmPanSerch "판매조회" (sales screen command (frm_main_commands.cpp)): one cashier's sales of a day, with the reprint of a slip.
#include "inquiry/frm_pan_serch.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/fit_columns.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "print/receipt_file.h"
#include "print/receipt_reprint.h"
#include "slips/sales_search.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Table columns counted from 0, in the order of the header labels; there must be kPanSerchCols of
// them. ListSales aligns ColSu to ColGum as one range, so these three have to stay together.
enum Col { ColDate, ColNo, ColSeq, ColName, ColSu, ColDanga, ColGum, ColNote, ColTax, ColTime, ColSlipDate };

// Summary rows: a slip with a credit part light yellow on magenta text, others light green on blue.
constexpr uint32_t kCreditBack = 0x0080FFFF, kCreditFore = 0x00FF00FF;
// Colours are written in the Windows order with red in the lowest byte, so 0x00FF0000 is blue and
// not red.
constexpr uint32_t kOtherBack = 0x0080FF80, kOtherFore = 0x00FF0000;

// The plain text of the value, which CurNz can read back; Amount is for the eye only.
QString Text(const Currency& v) { return v.toString(); }
// An amount as every amount on screen: grouped, its decimals only where it has them. The cell
// keeps the exact value beside (kValueRole) for the totals.
QString Amount(const Currency& v) { return FmtMoneyDecOpt(v, 0); }
constexpr int kValueRole = Qt::UserRole + 1;

// Runs a step of the window; a failure is shown and the window stays.
template <class F>
void Shown(F&& step)
{
    // Only PosError is caught. What the step had not yet assigned keeps its old value, and
    // ListSales relies on this to tell a failed query from an empty list.
    try {
        step();
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("판매 내역을 읽지 못했습니다. 다시 조회하십시오."), QStringLiteral("frmPanSerch"), e, QString(),
                    platform::vbCritical);
    }
}

} // namespace

frmPanSerch::frmPanSerch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPanSerch"));
    setWindowTitle(QStringLiteral("판매조회"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDate->setCalendarPopup(true);
    txtSaNo = new QLineEdit(this);
    txtSaNo->setObjectName(QStringLiteral("txtSaNo"));
    txtSaNo->setMaximumWidth(80);
    lblSaName = new QLabel(this);
    lblSaName->setObjectName(QStringLiteral("lblSaName"));
    lblSaName->setMinimumWidth(100);
    PanSelt0Opt = new QRadioButton(QStringLiteral("전체"), this);
    PanSelt0Opt->setObjectName(QStringLiteral("PanSelt0Opt"));
    PanSelt1Opt = new QRadioButton(QStringLiteral("외상"), this);
    PanSelt1Opt->setObjectName(QStringLiteral("PanSelt1Opt"));
    PanSelt0Opt->setChecked(true);
    top->addWidget(dtpDate);
    top->addWidget(txtSaNo);
    top->addWidget(lblSaName);
    top->addWidget(PanSelt0Opt);
    top->addWidget(PanSelt1Opt);
    top->addStretch();
    auto button = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // QDialog would otherwise let Enter press an auto-default button, while Enter in this
        // window folds and unfolds the list.
        b->setAutoDefault(false);
        top->addWidget(b);
    };
    button(cmdSearch, "cmdSearch", QStringLiteral("펼침/접기(Enter)"));
    button(cmdDate, "cmdDate", QStringLiteral("일자(F3)"));
    button(cmdPrint, "cmdPrint", QStringLiteral("재출력(F4)"));
    button(cmdFind, "cmdFind", QStringLiteral("전표찾기(F5)"));
    button(cmdExit, "cmdExit", QStringLiteral("종료(Esc)"));
    layout->addLayout(top);

    vaSpread1 = new QTableWidget(0, kPanSerchCols, this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setHorizontalHeaderLabels({QStringLiteral("일자(바코드)"), QStringLiteral("번호"), QStringLiteral("SQ"),
                                          QStringLiteral("상품명[규격]"), QStringLiteral("수량"), QStringLiteral("단가"),
                                          QStringLiteral("금액"), QStringLiteral("비고"), QString(), QString(), QString()});
    vaSpread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vaSpread1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vaSpread1->setSelectionMode(QAbstractItemView::SingleSelection);
    vaSpread1->verticalHeader()->setDefaultSectionSize(22);
    // The hidden columns feed other steps: ColTax goes into the totals and ColSlipDate names the
    // day of the slip to reprint.
    for (int c : {ColTax, ColTime, ColSlipDate})
        vaSpread1->setColumnHidden(c, true);
    vaSpread1->setColumnWidth(ColDate, 130);
    vaSpread1->setColumnWidth(ColName, 260);
    // Dates, names and amounts whole, and every column in the view: the widths follow the list.
    platform::FitColumnsToText(vaSpread1);
    layout->addWidget(vaSpread1);

    auto* totals = new QGridLayout;
    // Each total takes two grid columns, caption and value: col 2 puts the caption in column 4 and
    // the figure in column 5.
    auto total = [&](QLabel*& l, const char* name, const QString& caption, int row, int col) {
        totals->addWidget(new QLabel(caption, this), row, col * 2);
        l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
        totals->addWidget(l, row, col * 2 + 1);
    };
    total(lblSu, "lblSu", QStringLiteral("수    량:"), 0, 0);
    total(lblDC, "lblDC", QStringLiteral("할인금액:"), 0, 1);
    total(lblHab, "lblHab", QStringLiteral("합계금액:"), 0, 2);
    total(lblKong, "lblKong", QStringLiteral("공 급 가:"), 1, 0);
    total(lblTax, "lblTax", QStringLiteral("세    액:"), 1, 1);
    total(lblNoTax, "lblNoTax", QStringLiteral("면    세:"), 1, 2);
    layout->addLayout(totals);
    resize(1000, 640);

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdDate, &QPushButton::clicked, this, [this] { dtpDate->setFocus(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires for the pressed button alone. toggled would fire for both buttons of the pair
    // and run the query twice for one change.
    connect(PanSelt0Opt, &QRadioButton::clicked, this, [this] { DateOrOptionChanged(); });
    connect(PanSelt1Opt, &QRadioButton::clicked, this, [this] { DateOrOptionChanged(); });

    // Form_Load: the work date, the logged-in cashier, the expanded list.
    platform::WaitCursor wait;
    // The date is put in the box before dateChanged is connected, so setting it starts no query.
    // date_ is therefore filled by hand here, and later by the handler.
    const QDate work(WorkDate.Year, WorkDate.Month, WorkDate.Day);
    date_ = work.toString(QStringLiteral("yyyyMMdd"));
    dtpDate->setDate(work);
    // A new date always opens expanded, from the first row, whatever state the former list was in.
    connect(dtpDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        date_ = d.toString(QStringLiteral("yyyyMMdd"));
        summaryOnly_ = false;
        ListSales(0);
    });
    // The order matters: LookUpCashier reads the number from the box and sets psnKey_, and
    // ListSales then filters by that key.
    txtSaNo->setText(LoginUser.PcdNo.toString());
    // The cashier looked up without a list of its own: the one below follows at once.
    LookUpCashier();
    summaryOnly_ = false;
    ListSales(0);

    // The window sees every key before the control that has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Runs on a click on either option. The list goes back to expanded, and the focus moves to the
// grid so that the arrow keys walk the slips at once.
void frmPanSerch::DateOrOptionChanged()
{
    summaryOnly_ = false;
    ListSales(0);
    vaSpread1->setFocus();
}

// Unlike a change of date or option, leaving the cashier box keeps the list folded or unfolded as
// it was.
void frmPanSerch::txtSaNo_LostFocus()
{
    LookUpCashier();
    ListSales(0);
}

// Turns the typed number (PcdNo) into the key (PcdKey) that the sales query needs. A match also
// rewrites the box with the stored number and shows the name; without a match the key and the name
// stay as they were.
void frmPanSerch::LookUpCashier()
{
    Shown([&] {
        Recordset rs;
        if (RsOpen(PosConn, rs, QStringLiteral("Select PcdKey, PcdNo, PcdName From PsnCode Where PcdNo=?"),
                   {CurNz(txtSaNo->text().trimmed())})
            > 0) {
            psnKey_ = rs.getMoney(QStringLiteral("PcdKey"));
            txtSaNo->setText(rs.getMoney(QStringLiteral("PcdNo")).toString());
            lblSaName->setText(StrNz(rs.value(QStringLiteral("PcdName"))).trimmed());
        }
        RsClose(rs);
    });
}

// Rebuilds the table from date_, psnKey_, the credit option and summaryOnly_, then the totals,
// then the cursor. A chtNo other than 0 asks for that slip to be looked up again in the new list;
// 0 starts at the top.
void frmPanSerch::ListSales(int32_t chtNo)
{
    // Optional, because an empty result and a failed query differ: the first empties the table,
    // the second leaves it alone.
    std::optional<std::vector<SalesSearchRow>> rows;
    {
        platform::WaitCursor wait;
        Shown([&] {
            rows = QuerySalesSearch({date_, PosSettings.giSetPosNo, psnKey_, PanSelt1Opt->isChecked(), summaryOnly_});
        });
    }
    // A month without its tables (or a failed statement) leaves the list as it was.
    if (!rows)
        return;
    // Going through 0 rows drops the old items and the current cell, so the check at the end finds
    // no current row unless SelectSlip has set one.
    vaSpread1->setRowCount(0);
    vaSpread1->setRowCount(int(rows->size()));
    for (int i = 0; i < int(rows->size()); ++i) {
        const SalesSearchRow& r = (*rows)[std::size_t(i)];
        // Sequence number 0 marks the summary row of a slip; its goods lines have other numbers.
        // ShowSalesTotals tells them apart by the same value, read back from ColSeq.
        const bool summary = r.seqNo == 0;
        QStringList cells(kPanSerchCols);
        cells[ColNo] = QString::number(r.chtNo);
        cells[ColSeq] = QString::number(r.seqNo);
        cells[ColSu] = Text(r.su);
        cells[ColGum] = Text(r.gum);
        cells[ColTime] = r.wrtTime;
        cells[ColSlipDate] = r.date;
        // A summary row leaves unit price and tax empty and uses the name column for the time of
        // sale and the note column for the tenders.
        if (summary) {
            cells[ColDate] = r.date;
            cells[ColName] = QStringLiteral("* 판매 시간 : ") + SalesSearchTime(r.name);
            cells[ColNote] = SalesSearchTenders(r);
        } else {
            // Goods without a barcode show their number instead. With r.name "A" and r.kyg "1L"
            // the name column reads "A[1L]"; an empty kyg adds no brackets.
            cells[ColDate] = r.barcode.isEmpty() ? r.gcdNo.toString() : r.barcode;
            cells[ColName] = r.kyg.isEmpty() ? r.name : r.name + u'[' + r.kyg + u']';
            cells[ColDanga] = Text(r.danga);
            cells[ColTax] = QString::number(r.tax);
        }
        // The plain values are copied before the two amount columns are formatted for display, as
        // the totals must not be added up from formatted text. Empty cells, such as the unit price
        // of a summary row, get no stored value.
        QString exact[kPanSerchCols];
        exact[ColGum] = cells[ColGum];
        exact[ColDanga] = cells[ColDanga];
        for (int c : {ColDanga, ColGum})
            if (!cells[c].isEmpty())
                cells[c] = Amount(CurNz(cells[c]));
        for (int c = 0; c < kPanSerchCols; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (!exact[c].isEmpty())
                item->setData(kValueRole, exact[c]);
            if (c == ColNo || c == ColSeq || (c >= ColSu && c <= ColGum))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (summary) {
                // Any credit amount other than zero, even beside other tenders, gives the summary
                // row the credit colours.
                const bool credit = !r.oiSang.isZero();
                item->setBackground(platform::WinColor(credit ? kCreditBack : kOtherBack));
                item->setForeground(platform::WinColor(credit ? kCreditFore : kOtherFore));
            }
            vaSpread1->setItem(i, c, item);
        }
    }
    // A folded list has no goods lines to add up, so the total labels are left alone then.
    if (!summaryOnly_)
        ShowSalesTotals();
    // Must come before the fallback to the first row, which acts only when no row is current.
    if (chtNo != 0)
        SelectSlip(QString::number(chtNo));
    // The cursor starts on the first row, as the old grid's did: F4 (or Enter) right after the
    // window opens otherwise found no row and did nothing.
    if (vaSpread1->currentRow() < 0 && vaSpread1->rowCount() > 0)
        vaSpread1->setCurrentCell(0, 0);
}

// Reads the lines back from the table, hands them to SumSalesSearchLines and writes the six
// labels. It has to run after the table is filled.
void frmPanSerch::ShowSalesTotals()
{
    std::vector<SalesSearchLine> lines;
    auto cell = [&](int r, int c) {
        const QTableWidgetItem* item = vaSpread1->item(r, c);
        if (!item)
            return QString();
        // Unit price and amount come from the exact value stored beside the text; quantity and tax
        // have none and are read from the text itself.
        const QVariant exact = item->data(kValueRole);
        return exact.isValid() ? exact.toString() : item->text();
    };
    for (int r = 0; r < vaSpread1->rowCount(); ++r) {
        // Summary rows are left out: they carry an amount of their own, which would be added on
        // top of the goods lines of the same slip.
        if (CurNz(cell(r, ColSeq)).isZero())
            continue;
        lines.push_back({CurNz(cell(r, ColSu)), CurNz(cell(r, ColDanga)), CurNz(cell(r, ColGum)),
                         int16_t(ToInt32(CurNz(cell(r, ColTax))))});
    }
    const SalesSearchTotals t = SumSalesSearchLines(lines);
    lblSu->setText(FmtMoney(t.qty, 1));
    lblHab->setText(FmtMoney(t.amount, 1));
    lblKong->setText(FmtMoney(t.supply, 1));
    lblTax->setText(FmtMoney(t.tax, 1));
    lblNoTax->setText(FmtMoney(t.taxFree, 1));
    lblDC->setText(FmtMoney(t.discount, 1));
}

// Stops at the first row from the top whose number contains the text, so "12" also matches 112 or
// 120. As the summary row stands before its goods lines, it's the one reached first. Without a
// match the cursor doesn't move.
void frmPanSerch::SelectSlip(const QString& text)
{
    for (int r = 0; r < vaSpread1->rowCount(); ++r) {
        const QTableWidgetItem* no = vaSpread1->item(r, ColNo);
        if (no && no->text().contains(text, Qt::CaseInsensitive)) {
            // Right after a refill there is no current column and currentColumn gives -1; column 0
            // is used then, since a cell at -1 can't become current.
            vaSpread1->setCurrentCell(r, std::max(0, vaSpread1->currentColumn()));
            return;
        }
    }
}

// Switches between folded and unfolded. The slip number is read before ListSales, which destroys
// the item it stands in; without a current row 0 is passed and the cursor goes to the top.
void frmPanSerch::cmdSearch_Click()
{
    summaryOnly_ = !summaryOnly_;
    const int r = vaSpread1->currentRow();
    const QTableWidgetItem* no = r >= 0 ? vaSpread1->item(r, ColNo) : nullptr;
    ListSales(no ? ToInt32(CurNz(no->text())) : 0);
}

void frmPanSerch::cmdFind_Click()
{
    const std::optional<QString> answer =
        platform::InputBox(QStringLiteral("찾을 전표번호를 입력하세요"), QStringLiteral("전표찾기!!"), QStringLiteral("1"));
    // No answer means the box was cancelled, which is kept apart from an answer that comes to 0;
    // both leave the cursor where it is.
    if (!answer)
        return;
    // The answer goes through Currency and back to text, so that spaces around it don't spoil the
    // text search in SelectSlip.
    const Currency n = CurNz(answer->trimmed());
    if (!n.isZero())
        SelectSlip(n.toString());
}

// Works from a summary row or a goods line alike, since both carry the slip number and the slip
// date.
void frmPanSerch::cmdPrint_Click()
{
    if (PosOnLineMode != 1) {
        platform::MsgBox(QStringLiteral("온라인 상태에서만 출력이 가능합니다."), platform::vbOKOnly);
        return;
    }
    const int r = vaSpread1->currentRow();
    if (r < 0 || !vaSpread1->item(r, ColSlipDate) || !vaSpread1->item(r, ColNo))
        return;
    // Taken from the hidden column, because on a goods line the visible first column holds a
    // barcode or goods number and no date.
    const QString date = vaSpread1->item(r, ColSlipDate)->text();
    const int32_t chtNo = ToInt32(CurNz(vaSpread1->item(r, ColNo)->text()));
    // Lives to the end of the function and so spans the whole reprint; it has to be declared
    // before that call.
    ScreenRecordsKept kept;
    // Only the file of a receipt printed online; a slip sold offline is rebuilt from the database.
    const QString file = ReceiptFilePath(date, 1, chtNo);
    // An empty path stands for "no receipt file", and the slip is then rebuilt from its date and
    // number.
    ReprintChitFrom(QFileInfo(file).isFile() ? file : QString(), date, chtNo, 6);
}

// Installed on the child widgets, so the keys work wherever the focus is. True swallows a key
// before the control sees it; false lets it through, which typing in the boxes and moving in the
// grid need.
bool frmPanSerch::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && watched == txtSaNo) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // Another window taking the keyboard (a message, the input box) is no leaving of the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtSaNo_LostFocus();
        // The line edit still has to see its own FocusOut, so the event is passed on after the
        // lookup.
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    switch (platform::WindowsKeyCode(static_cast<QKeyEvent*>(e))) {
    case platform::vbKeyEscape:
        reject();
        return true;
    case platform::vbKeyReturn:
        // In the cashier box the list is switched first, still for the former key. Moving the
        // focus then raises FocusOut, which looks up the typed number and lists again in the new
        // state.
        cmdSearch_Click();
        // The box's own Enter then moves on to the grid.
        if (watched == txtSaNo)
            vaSpread1->setFocus();
        return true;
    case platform::vbKeyF3:
        // Goes only to the date box; the list follows when the date changes.
        dtpDate->setFocus();
        return true;
    case platform::vbKeyF4:
        cmdPrint_Click();
        return true;
    case platform::vbKeyF5:
        cmdFind_Click();
        return true;
    default:
        return false;
    }
}
