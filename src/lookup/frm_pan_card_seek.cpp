// frmPanCardSeek "카드 판매전표 조회 (승인번호)" (its caller's statement (frm_pan_card_seek.cpp)): picks one of the card sales sharing an approval number.
#include "lookup/frm_pan_card_seek.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/values.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "print/receipt_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Lists the card sales found by the caller's statement and hands back the slip number of the
// chosen line through this shared block. The caller fills in the statement and its values before
// the window is constructed, because the constructor already runs it. Enter, a double click and
// the confirm button end in one method, Esc and the cancel button in another, and both write the
// slip number before closing. The dialog result itself is not used by ShowCardSeek, which returns
// the shared number.
CardSeekParamsRec CardSeekParams;

frmPanCardSeek::frmPanCardSeek(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPanCardSeek"));
    setWindowTitle(QStringLiteral("카드 판매전표 조회 (승인번호)"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("vaSpread1"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("날짜"), QStringLiteral("전표"), QStringLiteral("합계"), QStringLiteral("시간")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The grid holds the focus, so Enter and Esc are caught here before the table view handles
    // them.
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { ChtEnterCmd_Click(); });
    layout->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    auto* enter = new QPushButton(QStringLiteral("확인 ( Enter )"), this);
    enter->setObjectName(QStringLiteral("ChtEnterCmd"));
    auto* exit = new QPushButton(QStringLiteral("취소 ( Esc )"), this);
    exit->setObjectName(QStringLiteral("ChtExitCmd"));
    for (QPushButton* b : {enter, exit}) {
        b->setAutoDefault(false);
        // Clicking a button must not take the focus off the grid, where the arrow keys move the
        // current line.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    connect(enter, &QPushButton::clicked, this, [this] { ChtEnterCmd_Click(); });
    connect(exit, &QPushButton::clicked, this, [this] { ChtExitCmd_Click(); });
    layout->addLayout(buttons);
    resize(480, 320);

    // Cleared before the list is read, so a failed statement or a close from the title bar ends
    // with 0 and not with an earlier pick.
    CardSeekParams.SeekChtNo = 0;
    FillCardReceiptList();
}

void frmPanCardSeek::FillCardReceiptList()
{
    Recordset rs;
    int32_t n = 0;
    try {
        // The returned count sizes the grid below.
        n = RsOpen(MainConn, rs, CardSeekParams.SeekSql, CardSeekParams.SeekArgs);
    } catch (const PosError& e) {
        // Nothing to pick from: told, and the list stays empty (Esc gives 0).
        ShowFailure(QStringLiteral("승인번호로 전표를 찾지 못했습니다. 다시 찾으십시오."), QStringLiteral("frmPanCardSeek"), e, QString(),
                    platform::vbCritical);
        return;
    }
    grid_->setRowCount(0);
    grid_->setRowCount(n);
    int r = 0;
    // Both limits are needed: rows past n would have no grid line, and a recordset that ends early
    // leaves lines without items, which ChtEnterCmd_Click refuses.
    for (rs.moveFirst(); !rs.eof() && r < n; rs.moveNext(), ++r) {
        const int64_t chtNo = rs.getMoney(QStringLiteral("PctChtNo")).toInt64HalfEven();
        auto* hab = new QTableWidgetItem(FmtMoney(rs.getMoney(QStringLiteral("PctHab")), 0));
        hab->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Blanks are trimmed first so that they do not take up places of the pattern; 20240315 is
        // shown as 2024.03.15.
        grid_->setItem(r, 0, new QTableWidgetItem(AtFormat(StrNz(rs.value(QStringLiteral("PctDate"))).trimmed(),
                                                           QStringLiteral("@@@@.@@.@@"))));
        // Slip 42 becomes 00000042 and then its last six characters, 000042. ChtEnterCmd_Click
        // reads the number back from this text, so the column has to begin with the plain digits.
        grid_->setItem(r, 1, new QTableWidgetItem(QStringLiteral("000000").append(QString::number(chtNo)).right(6)));
        grid_->setItem(r, 2, hab);
        grid_->setItem(r, 3, new QTableWidgetItem(AtFormat(StrNz(rs.value(QStringLiteral("PctWrtTime"))).trimmed(),
                                                           QStringLiteral("@@:@@:@@"))));
    }
    RsClose(rs);
    if (n > 0)
        grid_->setCurrentCell(n - 1, 0);
}

void frmPanCardSeek::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Focus goes to the grid on showing, so the arrow keys work at once from the preselected last
    // line.
    grid_->setFocus(Qt::OtherFocusReason);
}

// Shared by the event filter and keyPressEvent, so both keys act the same whether the grid or the
// window receives them. True means the key was used.
bool frmPanCardSeek::CardSeekGridKeyDown(int keyCode)
{
    if (keyCode == platform::vbKeyEscape) {
        ChtExitCmd_Click();
        return true;
    }
    if (keyCode == platform::vbKeyReturn) {
        ChtEnterCmd_Click();
        return true;
    }
    return false;
}

void frmPanCardSeek::ChtEnterCmd_Click()
{
    // Reset first, so that the early return below leaves 0 and not an old number.
    CardSeekParams.SeekChtNo = 0;
    const int row = grid_->currentRow();
    if (row < 0 || !grid_->item(row, 1))
        return;
    // The padded text 000042 gives 42 again.
    CardSeekParams.SeekChtNo = ToInt32(ReadLeadingNumber(grid_->item(row, 1)->text()));
    // A line without a usable number does not close the window, and the user can choose another.
    if (CardSeekParams.SeekChtNo > 0)
        accept();
}

void frmPanCardSeek::ChtExitCmd_Click()
{
    // Esc may follow an attempt to pick, so the number is cleared here again before ShowCardSeek
    // returns it.
    CardSeekParams.SeekChtNo = 0;
    reject();
}

bool frmPanCardSeek::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress
        && CardSeekGridKeyDown(platform::WindowsKeyCode(static_cast<QKeyEvent*>(event))))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmPanCardSeek::keyPressEvent(QKeyEvent* e)
{
    if (CardSeekGridKeyDown(platform::WindowsKeyCode(e)))
        return;
    QDialog::keyPressEvent(e);
}

int32_t ShowCardSeek(QWidget* parent)
{
    frmPanCardSeek w(parent);
    // The window is shown even when the statement failed; its list is then empty and it can only
    // be left with 0.
    platform::ShowModal(w);
    return CardSeekParams.SeekChtNo;
}
