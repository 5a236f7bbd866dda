// frmDataRebuild "데이타재전송~~" (sales screen command (screen_commands.cpp)): writes one day's sales into the main database again.
#include "sale/frm_data_rebuild.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "exchange/resend_day.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/modal_windows.h"
#include "ui/window_routines.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmDataRebuild::frmDataRebuild(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("데이타재전송~~"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    dtpFromDate = new QDateEdit(this);
    dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    dtpFromDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpFromDate->setCalendarPopup(true);
    chkCstCode = new QCheckBox(QStringLiteral("고객포인트 포함"), this);
    chkCstCode->setObjectName(QStringLiteral("chkCstCode"));
    cmdOK = new QPushButton(QStringLiteral("재전송작업"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    Prs = new QProgressBar(this);
    Prs->setObjectName(QStringLiteral("Prs"));
    Prs->setRange(0, 100);
    Prs->setValue(0);
    layout->addWidget(dtpFromDate);
    layout->addWidget(chkCstCode);
    layout->addWidget(cmdOK);
    layout->addWidget(Prs);
    connect(cmdOK, &QPushButton::clicked, this, &frmDataRebuild::cmdOk_Click);
    resize(320, 160);
    Form_Load();
}

void frmDataRebuild::Form_Load()
{
    dtpFromDate->setDate(platform::Today());
    chkCstCode->setChecked(false);
}

void frmDataRebuild::cmdOk_Click()
{
    // Only the slips the main database lacks are sent: how many of the day it holds already is
    // counted before the cashier is asked (a link that cannot answer stops here), and named to him.
    const QDate day = dtpFromDate->date();
    int onMain = 0;
    try {
        onMain = DaySlipsOnMain(day);
    } catch (const PosError& e) {
        WriteLog(kLogCodeResendCheck, QStringLiteral("재전송 전 전표 확인 실패: ") + e.description());
        platform::MsgBox(QStringLiteral("서버의 전표를 확인하지 못했습니다.\r\n연결을 확인한 뒤 다시 하십시오."),
                         platform::vbCritical, QStringLiteral("데이타전송 실패"));
        return;
    }
    if (platform::MsgBox(QStringLiteral("데이타 재전송 작업을 하시겠습니까 ?"), platform::vbQuestion | platform::vbYesNo,
                         QStringLiteral("데이타재전송"))
        != platform::vbYes)
        return;
    if (onMain > 0
        && platform::MsgBox(day.toString(QStringLiteral("yyyy-MM-dd"))
                                + QStringLiteral(" 이 포스의 전표 %1건이 이미 매출에 기록되어 있습니다.\r\n"
                                                 "기록된 전표는 다시 보내지 않고 나머지 전표만 보냅니다.\r\n"
                                                 "재전송 하시겠습니까 ?")
                                      .arg(onMain),
                            platform::vbQuestion | platform::vbYesNo | platform::vbDefaultButton2,
                            QStringLiteral("데이타재전송"))
               != platform::vbYes)
        return;
    ResendDay();
}

void frmDataRebuild::ResendDay()
{
    ResendDayResult r;
    {
        platform::WaitCursor wait;
        DisableControls(this);
        Prs->setValue(0);
        r = ::ResendDay(dtpFromDate->date(), chkCstCode->isChecked(), [this](int percent) {
            Prs->setValue(percent);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        EnableControls(this);
    }
    // The failing step and the database's answer are for the log; the cashier reads how far it got.
    // Sent, or already there: what remains goes at the next run, and only that.
    if (!r.Error.isEmpty())
        ShowFailure(QStringLiteral("%1건 중 %2건을 보냈고 %3건이 남았습니다. 다시 전송하면 남은 전표만 보냅니다.")
                        .arg(r.Slips)
                        .arg(r.OnMain + r.Sent)
                        .arg(r.remaining()),
                    QStringLiteral("ResendDay"), r.Error, QStringLiteral("데이타전송 실패"), platform::vbCritical);
}

void RegisterDataRebuildWindow()
{
    RegisterModalWindow(QStringLiteral("frmDataRebuild"), [](QWidget* parent) {
        frmDataRebuild w(parent);
        platform::ShowModal(w);
    });
}
