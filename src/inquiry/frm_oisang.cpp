// frmOisang "외상현황 조회" (sales screen command (command_codes.cpp)): the day's credit sales; picks one for its repayment.
#include "inquiry/frm_oisang.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"
#include "inquiry/credit_sales.h"
#include "platform/fit_columns.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "print/receipt_text.h"
#include "screen/modal_windows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Columns 1 to 5 are on view; 6 to 21 are hidden and carry the slip's other values for the pick
// and the detail label. The cells array in Form_Load is laid out by this order, so a moved column
// needs the numbers given to Cell changed too.
constexpr int kColumns = 21;

// Row and column count from 1 here, while QTableWidget counts from 0: column 17 reads index 16,
// the TcdNo cell. A cell without an item reads as empty text.
QString Cell(const QTableWidget* g, int row, int col)
{
    const QTableWidgetItem* item = g->item(row - 1, col - 1);
    return item ? item->text() : QString();
}

QString Plain(Currency v) { return v.toString(); }

// A query that fails (a month without its tables) is told, not left to end the event.
void ShowOisangFailure(const QString& said, const QString& where, const PosError& e)
{
    ShowFailure(said, where, e, QStringLiteral("외상현황 조회"));
}

} // namespace

frmOisang::frmOisang(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("외상현황 조회"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    vaSpread1 = new QTableWidget(0, kColumns, this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    QStringList headings{QStringLiteral("번호"), QStringLiteral("거래처"), QStringLiteral("시 간"), QStringLiteral("금액"),
                         QStringLiteral("일자")};
    vaSpread1->setHorizontalHeaderLabels(headings);
    vaSpread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vaSpread1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vaSpread1->setSelectionMode(QAbstractItemView::SingleSelection);
    vaSpread1->verticalHeader()->setDefaultSectionSize(20);
    vaSpread1->verticalHeader()->hide();
    for (int c = 6; c <= kColumns; ++c)
        vaSpread1->setColumnHidden(c - 1, true);
    vaSpread1->setColumnWidth(1, 260);
    // Numbers, names and amounts whole, and every column in the view: the widths follow the list.
    platform::FitColumnsToText(vaSpread1);
    layout->addWidget(vaSpread1);
    DspNameLbl = new QLabel(this);
    layout->addWidget(DspNameLbl);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("외상입금"), this);
    cmdExit = new QPushButton(QStringLiteral("닫기"), this);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    resize(560, 420);

    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // Qt hands over a row counted from 0 and PickOisangChit takes one counted from 1.
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { PickOisangChit(row + 1); });
    connect(vaSpread1, &QTableWidget::currentCellChanged, this, [this] { ShowOisangDetail(); });
    // Loading comes after the connections, so that selecting the first row already fires
    // currentCellChanged and fills the detail label.
    Form_Load();
}

void frmOisang::Form_Load()
{
    platform::WaitCursor wait;
    std::vector<CreditSaleRow> rows;
    try {
        rows = CreditSalesOfDay();
    } catch (const PosError& e) {
        ShowOisangFailure(QStringLiteral("외상 내역을 읽지 못했습니다. 창을 닫고 다시 여십시오."), QStringLiteral("frmOisang.Form_Load"), e);
    }
    // After a failed query rows is still empty, so the table gets no rows and the window stays
    // open behind the message.
    vaSpread1->setRowCount(int(rows.size()));
    const QColor card = platform::WinColor(kCardSlipColor);
    for (int i = 0; i < int(rows.size()); ++i) {
        const CreditSaleRow& r = rows[std::size_t(i)];
        const QString cells[kColumns] = {
            QString::number(r.ChtNo),
            PadWidth(r.CcdName, 8) + u'/' + PadWidth(r.CcdEmail, 8) + u'/' + PadWidth(r.TcdName, 12),
            AtFormat(r.WrtTime, QStringLiteral("@@:@@:@@")),
            Plain(r.Hab),
            r.Date,
            QString::number(r.ChtNo),
            Plain(r.RGum),
            Plain(r.CGum),
            QString(),
            r.CardNo,
            Plain(r.Money),
            Plain(r.Card),
            Plain(CurNz(r.CdGubun)),
            r.CmitNo,
            r.CmitDate,
            r.GaMyNo,
            Plain(r.TcdNo),
            QString(),
            r.CcdName,
            r.CcdEmail,
            r.TcdName,
        };
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Any card amount other than zero colours the whole row. This is display only;
            // PickOisangChit doesn't test it and goes by the answer of PickCreditSale.
            if (!r.Card.isZero())
                item->setForeground(card);
            vaSpread1->setItem(i, c, item);
        }
    }
    // A current row from the start lets Enter pick the first slip without a click.
    if (!rows.empty())
        vaSpread1->setCurrentCell(0, 0);
}

// Enter and Esc come back to the caller as 0 through the references, set before the action that
// may close the window; other keys come back unchanged.
void frmOisang::Form_KeyDown(int& keyCode, int& shift)
{
    if (keyCode == platform::vbKeyReturn) {
        keyCode = 0;
        shift = 0;
        cmdOK_Click();
    } else if (keyCode == platform::vbKeyEscape) {
        keyCode = 0;
        shift = 0;
        reject();
    }
}

void frmOisang::cmdOK_Click()
{
    // With no current row this passes -1 + 1 = 0, which PickOisangChit turns away.
    PickOisangChit(vaSpread1->currentRow() + 1);
}

// The one road for Enter, the button and the double click. It takes the slip number from column 1
// and TcdNo from hidden column 17, and closes with accept only when PickCreditSale answers true.
void frmOisang::PickOisangChit(int row)
{
    if (row < 1 || row > vaSpread1->rowCount())
        return;
    const int32_t chtNo = int32_t(CurNz(Cell(vaSpread1, row, 1)).toInt64HalfEven());
    if (chtNo == 0)
        return;
    // Stays false when PickCreditSale throws, so after the message the list is still there for
    // another choice.
    bool picked = false;
    try {
        // Declared inside the try, so it's destroyed before the handler shows its message.
        platform::WaitCursor wait;
        picked = PickCreditSale(chtNo, CurNz(Cell(vaSpread1, row, 17)));
    } catch (const PosError& e) {
        ShowOisangFailure(QStringLiteral("외상 전표를 불러오지 못했습니다. 다시 고르십시오."), QStringLiteral("PickCreditSale"), e);
    }
    if (picked)
        accept();
}

void frmOisang::ShowOisangDetail()
{
    // Cleared first, so a list without a current row shows no detail of an earlier one. The text
    // comes from hidden columns 19 to 21, the untrimmed names that column 2 shows padded.
    DspNameLbl->clear();
    const int row = vaSpread1->currentRow() + 1;
    if (row < 1)
        return;
    DspNameLbl->setText(Cell(vaSpread1, row, 19).trimmed() + QStringLiteral(", ") + Cell(vaSpread1, row, 20).trimmed()
                        + QStringLiteral(", ") + Cell(vaSpread1, row, 21).trimmed());
}

void RegisterCreditSalesWindow()
{
    // The dialog lives on the stack of this function, so it must be shown modally: it's destroyed
    // as soon as ShowModal returns, and the next opening queries the list again.
    RegisterModalWindow(QStringLiteral("frmOisang"), [](QWidget* parent) {
        frmOisang w(parent);
        platform::ShowModal(w);
    });
}
