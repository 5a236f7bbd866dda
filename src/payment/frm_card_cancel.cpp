// frmCardCancel "카드승인조회" (sales screen command (command_codes.cpp)): the day's card-network log; open approvals offered for cancellation.
#include "payment/frm_card_cancel.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "payment/approval_cancel.h"
#include "payment/card_log_notes.h"
#include "platform/desktop.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/modal_windows.h"
#include "screen/written_sale.h"
#include "ui/grid_routines.h"
#include "van/card_log_view.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Column c shows cells[c - 1] of a log row, so this order must match that of the cells, and kCols
// the number of headers.
const char16_t* const kHeaders[] = {u"카드번호", u"승인일자", u"승인번호", u"승인금액", u"카드명", u"매입코드", u"비고"};
constexpr int kCols = 7;
// The notes grid takes its column count from this array, and ListNotes reads one cell per column;
// a header added here needs a matching cell in each NoteLine.
const char16_t* const kNoteHeaders[] = {u"구분", u"카드사", u"금액", u"요청시각", u"승인번호", u"상태"};

// Column 2 shows a six-digit date as "XX.XX.XX".
QString DateMask(const QString& d)
{
    // 250131 becomes 25.01.31; a text of another length, such as an empty one or 20250131, is
    // returned unchanged.
    return d.size() == 6 ? d.left(2) + u'.' + d.mid(2, 2) + u'.' + d.right(2) : d;
}

} // namespace

frmCardCancel::frmCardCancel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCardCancel"));
    setWindowTitle(QStringLiteral("카드승인조회"));
    setModal(true);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("작업일자"), this));
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    top->addWidget(dtpDate);
    top->addStretch(1);
    cmdOpenApproval = new QPushButton(this);
    cmdOpenApproval->setObjectName(QStringLiteral("cmdOpenApproval"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    cmdOpenApproval->setAutoDefault(false);
    top->addWidget(cmdOpenApproval);
    cmdCancel = new QPushButton(QStringLiteral("닫기"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    top->addWidget(cmdCancel);

    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMaxCols(kCols);
    vaSpread1->setMaxRows(1);
    for (int c = 1; c <= kCols; ++c)
        vaSpread1->setColHeader(c, QString::fromUtf16(kHeaders[c - 1]));
    vaSpread1->setTextCell(1, 16);
    // Amounts may be negative, so the range runs to nine digits on both sides of zero.
    vaSpread1->setNumberCell(4, Currency::fromInt(-999999999), Currency::fromInt(999999999), 0, true);
    vaSpread1->setColWidthUnits(1, 18);
    vaSpread1->setColWidthUnits(7, 24);
    // Card numbers and the network's notes whole: the widths follow what the log holds.
    platform::FitColumnsToText(vaSpread1);

    // The journal's notes beside the log: what each request is and where it stands.
    auto* notesBar = new QHBoxLayout;
    notesBar->addWidget(new QLabel(QStringLiteral("처리할 승인 기록"), this));
    notesBar->addStretch(1);
    cmdNoteCancel = new QPushButton(QStringLiteral("선택 승인취소"), this);
    cmdNoteCancel->setObjectName(QStringLiteral("cmdNoteCancel"));
    cmdNoteCancel->setAutoDefault(false);
    notesBar->addWidget(cmdNoteCancel);
    vaNotes = new platform::SpreadGrid(this);
    vaNotes->setObjectName(QStringLiteral("vaNotes"));
    vaNotes->setMaxCols(int(std::size(kNoteHeaders)));
    vaNotes->setMaxRows(0);
    for (int c = 1; c <= vaNotes->maxCols(); ++c)
        vaNotes->setColHeader(c, QString::fromUtf16(kNoteHeaders[c - 1]));
    platform::FitColumnsToText(vaNotes);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(vaSpread1, 3);
    layout->addLayout(notesBar);
    layout->addWidget(vaNotes, 1);
    resize(860, 640);

    // Connected before Form_Load sets the first date, which is why Form_Load blocks the signal
    // there.
    connect(dtpDate, &QDateEdit::dateChanged, this, [this] { dtpDate_Change(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdOpenApproval, &QPushButton::clicked, this, [this] { cmdOpenApproval_Click(); });
    connect(cmdNoteCancel, &QPushButton::clicked, this, [this] { cmdNoteCancel_Click(); });
    // The window sees Esc before the list, which keeps every key it is given once a row is clicked.
    connect(vaSpread1, &platform::SpreadGrid::KeyDown, this, [this](int& keyCode, int& shift) {
        if (keyCode != platform::vbKeyEscape)
            return;
        // Both are references, so the zeros go back to the grid and leave it no Esc to act on.
        keyCode = 0;
        shift = 0;
        cmdCancel_Click();
    });
    // Comes last because it fills the grids and sets the buttons created above.
    Form_Load();
}

void frmCardCancel::Form_Load()
{
    QDate d(WorkDate.Year, WorkDate.Month, WorkDate.Day);
    // A work date that is not set, for example with month 0, is no valid QDate; the list then
    // starts on today.
    if (!d.isValid())
        d = platform::Today();
    // Set by hand, as dtpDate_Change does not run while the signal is blocked.
    queryDate_ = d.toString(QStringLiteral("yyyyMMdd"));
    {
        // Unblocked, setDate would list the log at once, and the call at the end of Form_Load
        // would read it a second time.
        const QSignalBlocker quiet(dtpDate);
        dtpDate->setDate(d);
    }
    // The list is read only.
    vaSpread1->setBlockMode(true);
    vaSpread1->setRow(-1);
    vaSpread1->setRow2(-1);
    for (int c = 1; c <= vaSpread1->maxCols(); ++c) {
        vaSpread1->setCol(c);
        vaSpread1->setCol2(c);
        vaSpread1->setLock(true);
    }
    vaSpread1->setBlockMode(false);
    ShowOpenApprovals();
    ListCardLog();
    ListNotes();
}

void frmCardCancel::ListNotes()
{
    // Emptied before the read, so a failure leaves no old notes that could still be picked for
    // cancellation. Grid and vector are refilled together: row i shows notes_[i - 1], and
    // cmdNoteCancel_Click relies on that.
    notes_.clear();
    try {
        notes_ = ReadNoteLines();
    } catch (const PosError& e) {
        // The log is still listed; the notes are told at the next start all the same.
        WriteLog(kLogCodeApprovalCancel, QStringLiteral("승인 기록 조회: ") + e.description());
    }
    vaNotes->setMaxRows(0);
    vaNotes->setMaxRows(int(notes_.size()));
    for (int i = 1; i <= int(notes_.size()); ++i)
        for (int c = 1; c <= vaNotes->maxCols(); ++c)
            GridSet(*vaNotes, i, c, notes_[size_t(i - 1)].cells[size_t(c - 1)]);
    // With no notes there is nothing to pick, so the grid and its button are both switched off.
    vaNotes->setEnabled(!notes_.empty());
    cmdNoteCancel->setEnabled(!notes_.empty());
}

void frmCardCancel::cmdNoteCancel_Click()
{
    const int row = vaNotes->activeRow();
    // The active row counts from 1. The test catches a grid with no active row as well as a row
    // beyond the notes held.
    if (row < 1 || row > int(notes_.size())) {
        platform::MsgBox(QStringLiteral("취소할 승인 기록을 고르십시오."), platform::vbInformation, windowTitle());
        return;
    }
    // The note is an element of notes_, which ListNotes clears, so the lists are refreshed only
    // after the cancellation has returned. All three are read again because a cancellation can
    // change the open approvals, the day's log and the notes alike.
    CancelPickedNote(notes_[size_t(row - 1)]);
    ShowOpenApprovals();
    ListCardLog();
    ListNotes();
}

void frmCardCancel::ShowOpenApprovals()
{
    // Stays 0 when the read fails, which hides the button just as having no open approvals does.
    std::size_t open = 0;
    try {
        open = LoadOpenApprovals().size();
    } catch (const PosError& e) {
        // The list is what the window is for: it still shows; the card step reports the fault.
        WriteLog(kLogCodeApprovalCancel, QStringLiteral("미취소 승인 조회: ") + e.description());
    }
    cmdOpenApproval->setText(QStringLiteral("미취소승인 %1건 취소").arg(open));
    cmdOpenApproval->setVisible(open > 0);
}

void frmCardCancel::cmdOpenApproval_Click()
{
    // Whatever the cashier decides there, the count, the log and the notes are read again rather
    // than adjusted by hand.
    OfferOpenApprovals();
    ShowOpenApprovals();
    ListCardLog();
    ListNotes();
}

void frmCardCancel::dtpDate_Change()
{
    // ListCardLog reads queryDate_ and not the date box, so this must be set first.
    queryDate_ = dtpDate->date().toString(QStringLiteral("yyyyMMdd"));
    ListCardLog();
}

void frmCardCancel::cmdCancel_Click()
{
    close();
}

void frmCardCancel::keyPressEvent(QKeyEvent* e)
{
    // Esc takes the same way out as the close button instead of QDialog's own reject.
    if (e->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    // Enter must not press a button on its own.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

void frmCardCancel::ListCardLog()
{
    // Stays empty when the read fails. The grid is then emptied below, so the rows of the date
    // shown before do not stand under the new one.
    std::vector<CardLogViewRow> rows;
    try {
        rows = ReadCardLogView(queryDate_);
    } catch (const PosError& e) {
        // Nothing is listed; the cashier may pick the date again.
        ShowFailure(QStringLiteral("카드 승인 내역을 읽지 못했습니다. 날짜를 다시 고르십시오."), QStringLiteral("ReadCardLogView"), e,
                    windowTitle(), platform::vbCritical);
    }
    // Going through zero rows drops the old cells. The loop skips empty values and colours request
    // rows only, so text or colour from the previous list would otherwise remain.
    vaSpread1->setMaxRows(0);
    vaSpread1->setMaxRows(int(rows.size()));
    for (int i = 1; i <= int(rows.size()); ++i) {
        const CardLogViewRow& r = rows[size_t(i - 1)];
        for (int c = 1; c <= kCols; ++c) {
            const QString& v = r.cells[size_t(c - 1)];
            if (!v.isEmpty())
                GridSet(*vaSpread1, i, c, c == 2 ? DateMask(v) : v);
        }
        // The whole row is coloured, its empty cells included; other rows keep the grid's own
        // colour.
        if (r.request)
            for (int c = 1; c <= vaSpread1->maxCols(); ++c)
                SetGridCellColor(i, c, kCardLogRequestBack, 0);
    }
}

// Leaves the grid's current row and column on the given cell. Any value of which other than 0 sets
// the text colour.
void frmCardCancel::SetGridCellColor(int row, int col, uint32_t colour, int which)
{
    vaSpread1->setRow(row);
    vaSpread1->setCol(col);
    if (which == 0)
        vaSpread1->setBackColor(colour);
    else
        vaSpread1->setForeColor(colour);
}

void RegisterCardLogViewer()
{
    // The inner block ends the viewer's life before the sales screen takes its grid back, so focus
    // does not go to the grid while the dialog still exists.
    RegisterModalWindow(QStringLiteral("frmCardCancel"), [](QWidget* parent) {
        {
            frmCardCancel w(parent);
            platform::ShowModal(w);
        }
        // The cast gives null for a missing parent or one that is no sales screen, and nothing
        // more is done then.
        if (auto* screen = dynamic_cast<SalesScreenLink*>(parent))
            screen->GridBackInUse();
    });
}
