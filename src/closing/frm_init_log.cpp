// frmInitLog "기초잔액 로그조회!!" (closing F3): the cashier's float log of one month.
#include "closing/frm_init_log.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "platform/grid.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "slips/float_entry.h"
#include "print/receipt_text.h"
#include "ui/grid_routines.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Lists one month of the logged-in cashier's float log in a locked grid. The constructor leaves
// the grid empty, Form_Load sets the month, and showEvent runs the first search, so Form_Load has
// to come before the dialog is shown or that search uses the picker's initial date. Opening, F1
// and the search button share fcInitLogSerch, which takes the month from the picker and the
// cashier from LoginUser.
frmInitLog::frmInitLog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInitLog"));
    setWindowTitle(QStringLiteral("기초잔액 로그조회!!"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM"));
    cmdSearch = new QPushButton(QStringLiteral("조회"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdExit = new QPushButton(QStringLiteral("종료"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Neither button takes the focus or answers Enter, so a click on search leaves the keyboard
    // where it was.
    for (QPushButton* b : {cmdSearch, cmdExit}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    bar->addWidget(dtpDate);
    bar->addStretch();
    bar->addWidget(cmdSearch);
    bar->addWidget(cmdExit);
    layout->addLayout(bar);
    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMaxCols(kInitLogCols);
    vaSpread1->setMaxRows(0);
    const char16_t* headers[kInitLogCols] = {u"일  자",   u"시  간",   u"작업자",   u"구분",     u"기초잔액",
                                             u"판매금액", u"현재잔액", u"변경전잔액", u"중간입금", u"현금판매",
                                             u"카드판매", u"사내소비", u"외상판매"};
    // Grid columns count from 1 and the array from 0. The captions must keep the same order as the
    // cells array in fcInitLogSerch, as nothing else ties a value to its heading.
    for (int c = 1; c <= kInitLogCols; ++c)
        vaSpread1->setColHeader(c, QString::fromUtf16(headers[c - 1]));
    LockGrid(*vaSpread1);
    layout->addWidget(vaSpread1);
    resize(1000, 500);

    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    connect(preview_, &platform::KeyPreview::KeyPress, this, [](int& a) {
        if (a == platform::vbKeyEscape)
            a = 0;
    });
    connect(cmdSearch, &QPushButton::clicked, this, &frmInitLog::fcInitLogSerch);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

void frmInitLog::Form_Load()
{
    // Day 1 exists in every month, so the date is valid whatever the work date. The day is not
    // shown and does not reach the query, which gets 202403 for March 2024.
    dtpDate->setDate(QDate(WorkDate.Year, WorkDate.Month, 1));
}

void frmInitLog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    vaSpread1->setFocus(Qt::OtherFocusReason);
    fcInitLogSerch();
}

void frmInitLog::Form_KeyDown(int& keyCode, int& shift)
{
    if (keyCode == platform::vbKeyF1) {
        // Cleared before acting, so the key already counts as handled if the search stops on a
        // failure message.
        keyCode = shift = 0;
        fcInitLogSerch();
    } else if (keyCode == platform::vbKeyEscape) {
        keyCode = shift = 0;
        reject();
    }
}

void frmInitLog::fcInitLogSerch()
{
    platform::WaitCursor wait;
    std::vector<FloatLogLine> lines;
    try {
        // The rows land in a local vector and the grid is not touched until the query has
        // returned; that order is what keeps the old lines on a failure.
        lines = QueryFloatLog(dtpDate->date().toString(QStringLiteral("yyyyMM")), LoginUser.LogPsnKey);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("준비금 내역을 읽지 못했습니다. 다시 조회하십시오."), QStringLiteral("fcInitLogSerch"), e,
                    windowTitle(), platform::vbOKOnly);
        return;
    }
    // Sets the row count to the result exactly: a shorter month drops the surplus rows and a month
    // without entries leaves none.
    vaSpread1->setMaxRows(int(lines.size()));
    LockGrid(*vaSpread1);
    int row = 0;
    for (const FloatLogLine& l : lines) {
        ++row;
        // One text per column in caption order. The date is cut 4-2-2 with dots, so 20240305 reads
        // 2024.03.05, and the time 2-2-2 with colons. A new column needs kInitLogCols, the
        // captions and this list changed together; a value left out here would show as an empty
        // last cell.
        const QString cells[kInitLogCols] = {
            JoinCuts(l.wrtDate, {4, 2, 2}, u'.'), JoinCuts(l.wrtTime, {2, 2, 2}, u':'), l.name, l.kindText(),
            l.initGum.toString(), l.hab.toString(), l.nGum.toString(), l.bGum.toString(), l.midGum.toString(),
            l.money.toString(), l.card.toString(), l.cSobi.toString(), l.oiSang.toString()};
        for (int c = 1; c <= kInitLogCols; ++c)
            GridSet(*vaSpread1, row, c, cells[c - 1]);
    }
}
