// frmTemLoad "영업마감 불러오기!!" (closing F4): picks a saved interim closing of the month.
#include "closing/frm_tem_load.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings_store.h"
#include "platform/grid.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "print/receipt_text.h"
#include "ui/grid_routines.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the month picker, the list and two buttons. Form_Load sets the month, showEvent runs the
// first query, and each way of choosing a row ends in PickTemChit.
frmTemLoad::frmTemLoad(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTemLoad"));
    setWindowTitle(QStringLiteral("영업마감 불러오기!!"));
    auto* layout = new QVBoxLayout(this);
    dtpWrkDate = new QDateEdit(this);
    dtpWrkDate->setObjectName(QStringLiteral("dtpWrkDate"));
    // Only year and month are shown, and only they reach the query; the day in the date has no
    // effect.
    dtpWrkDate->setDisplayFormat(QStringLiteral("yyyy.MM"));
    layout->addWidget(dtpWrkDate);
    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMaxCols(4);
    vaSpread1->setMaxRows(0);
    const char16_t* headers[] = {u"일자", u"시간", u"번호", u"비고"};
    for (int c = 1; c <= 4; ++c)
        vaSpread1->setColHeader(c, QString::fromUtf16(headers[c - 1]));
    LockGrid(*vaSpread1);
    layout->addWidget(vaSpread1);
    auto* bar = new QHBoxLayout;
    cmdOk = new QPushButton(QStringLiteral("확인"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdExit = new QPushButton(QStringLiteral("닫기"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    for (QPushButton* b : {cmdOk, cmdExit}) {
        b->setAutoDefault(false);
        // The focus stays in the list when a button is clicked, so Enter goes on picking the
        // active row afterwards.
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
    }
    layout->addLayout(bar);
    resize(600, 420);
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    // Form_KeyDown acts on these two keys; their characters are dropped here.
    connect(preview_, &platform::KeyPreview::KeyPress, this, [](int& a) {
        if (a == platform::vbKeyReturn || a == platform::vbKeyEscape)
            a = 0;
    });
    // The table signal counts rows from 0, PickTemChit and activeRow from 1.
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { PickTemChit(row + 1); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { PickTemChit(vaSpread1->activeRow()); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // Form_Load sets the date before the window is visible. Without this test that would already
    // run a query, and showEvent would run it a second time.
    connect(dtpWrkDate, &QDateEdit::dateChanged, this, [this] {
        if (isVisible())
            fcTemChitSerch();
    });
}

// Day 1 exists in every month, so stepping through the months never has to correct the day.
void frmTemLoad::Form_Load()
{
    dtpWrkDate->setDate(QDate(WorkDate.Year, WorkDate.Month, 1));
}

void frmTemLoad::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    vaSpread1->setFocus(Qt::OtherFocusReason);
    fcTemChitSerch();
}

// Enter picks only while the list has the focus; in the month picker it is left to that control.
void frmTemLoad::Form_KeyDown(int& keyCode, int& shift)
{
    if (keyCode == platform::vbKeyEscape) {
        keyCode = shift = 0;
        reject();
    } else if (keyCode == platform::vbKeyReturn && focusWidget() == vaSpread1) {
        keyCode = shift = 0;
        PickTemChit(vaSpread1->activeRow());
    }
}

// If the query throws, lines_ is not assigned and the grid is not touched, so the rows shown still
// match lines_ and can be picked.
void frmTemLoad::fcTemChitSerch()
{
    platform::WaitCursor wait;
    try {
        // January 2024 is asked for as "202401", and only for the cashier who is logged in.
        lines_ = QueryTemChits(dtpWrkDate->date().toString(QStringLiteral("yyyyMM")), LoginUser.LogPsnKey);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("저장한 영업마감 목록을 읽지 못했습니다. 다시 조회하십시오."), QStringLiteral("fcTemChitSerch"), e,
                    QStringLiteral("영업마감 불러오기!!"), platform::vbOKOnly);
        return;
    }
    vaSpread1->setMaxRows(int(lines_.size()));
    LockGrid(*vaSpread1);
    int row = 0;
    for (const TemChitLine& l : lines_) {
        ++row;
        // A date "20240131" is shown as 2024.01.31, a time "093005" as 09:30:05. The stored line
        // keeps the plain digits, and PickTemChit passes those on.
        GridSet(*vaSpread1, row, 1, JoinCuts(l.temDate, {4, 2, 2}, u'.'));
        GridSet(*vaSpread1, row, 2, JoinCuts(l.temTime, {2, 2, 2}, u':'));
        GridSet(*vaSpread1, row, 3, QString::number(l.temChtNo));
        GridSet(*vaSpread1, row, 4, l.temBigo);
    }
}

// Hands the choice over through the settings store: the closing window reads the three values
// after this dialog closes and loads the saved figures itself.
void frmTemLoad::PickTemChit(int row)
{
    // An empty list or a row past its end holds no closing.
    if (row < 1 || row > int(lines_.size()) || vaSpread1->maxRows() == 0)
        return;
    const TemChitLine& l = lines_[size_t(row - 1)];
    try {
        SettingsStore store;
        // The flag alone is not enough: the closing window also wants a date that is not empty and
        // a number other than 0 before it loads anything.
        store.setValue(QStringLiteral("TemChitLoad"), QStringLiteral("1"));
        store.setValue(QStringLiteral("TemDate"), l.temDate.trimmed());
        store.setValue(QStringLiteral("TemChtNo"), QString::number(l.temChtNo));
        // The window closes only after the values are written. On a failure it stays open and the
        // same row can be picked again.
        if (!store.sync()) {
            ShowFailure(QStringLiteral("영업마감을 불러오지 못했습니다. 다시 고르십시오."), QStringLiteral("frmTemLoad settings"),
                        store.errorText(), QStringLiteral("영업마감 불러오기!!"));
            return;
        }
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("영업마감을 불러오지 못했습니다. 다시 고르십시오."), QStringLiteral("frmTemLoad settings"), e,
                    QStringLiteral("영업마감 불러오기!!"));
        return;
    }
    // Reached only when the store has taken all three values.
    accept();
}
