/*
 * Puts the signals of the online and offline switches on the sales screen's labels, button and
 * pointer. An object registers itself as the receiver when it is made; on destruction it ends a
 * wait pointer still showing and then gives the registration up.
 */
#include "sale/screen_switch_marks.h"

#include "devices/sound.h"
#include "platform/colors.h"
#include "sale/frm_main.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr uint32_t kOfflineFore = 0x00FFFFFF;        // white
constexpr uint32_t kOfflineBack = 0x000000FF;        // red
constexpr uint32_t kLinkOfflineColor = 0x000080FF;   // orange
}

void ShowOfflineMark(QLabel* line)
{
    line->setText(QStringLiteral("오프라인"));
    QFont bold = line->font();
    bold.setBold(true);
    line->setFont(bold);
    platform::SetForeColor(line, kOfflineFore);
    platform::SetBackColor(line, kOfflineBack);
    line->setAutoFillBackground(true);
}

ScreenSwitchMarks::ScreenSwitchMarks(frmMain* w) : QObject(w), w_(w)
{
    SetSwitchSignals(this);
}

ScreenSwitchMarks::~ScreenSwitchMarks()
{
    SetWait(false);
    // Another receiver may have been installed since; its registration must stay.
    if (switchSignals() == this)
        SetSwitchSignals(nullptr);
}

void ScreenSwitchMarks::PlayAlarm(const QString& wavePath)
{
    platform::sound().playWave(wavePath);
}

void ScreenSwitchMarks::SetWait(bool on)
{
    // Qt stacks override cursors, so a repeated true would push a second wait pointer that a
    // single restore leaves behind.
    if (on == waiting_)
        return;
    waiting_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ScreenSwitchMarks::ShowOffline()
{
    ShowOfflineMark(w_->lblLine);
}

void ScreenSwitchMarks::ShowCustomerServerOffline()
{
    w_->TotPointLbl->setText(QStringLiteral("통합포인트오프라인"));
    platform::SetForeColor(w_->TotPointLbl, kLinkOfflineColor);
    w_->CstCcCmd->setEnabled(false);
}
