// frmMsgBox "MsgBox" (card dialogs): A failed card request's message, kept in front.
#include "ui/frm_msg_box.h"

#include "platform/desktop.h"
#include "screen/screen_state.h"
#include "ui/window_routines.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Filled by ShowTopmostMsgBox before the window is built and read by Form_Load during
// construction; a later change does not reach a box already up.
MsgBoxParamsRec MsgBoxParams;

void ClearMsgBoxParams() { MsgBoxParams = MsgBoxParamsRec{}; }

namespace {

TopmostBoxShower g_shower;

} // namespace

frmMsgBox::frmMsgBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMsgBox"));
    setWindowTitle(QStringLiteral("MsgBox"));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* top = new QVBoxLayout(this);
    MeMsgLbl = new QLabel(this);
    MeMsgLbl->setObjectName(QStringLiteral("MeMsgLbl"));
    MeMsgLbl->setMinimumWidth(360);
    MeCloseCmd = NewCommandButton(this, "MeCloseCmd", QStringLiteral("닫기"));
    MeCloseCmd->setMinimumHeight(40);
    top->addWidget(MeMsgLbl);
    top->addWidget(MeCloseCmd);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(MeCloseCmd, &QPushButton::clicked, this, &frmMsgBox::MeCloseCmd_Click);
    connect(Timer1, &QTimer::timeout, this, &frmMsgBox::Timer1_Timer);
    // Last, because Form_Load starts Timer1 and fills MeMsgLbl, which must exist by then.
    Form_Load();
}

// Covers a box destroyed without passing through done(); after a normal close, running closed()
// again leaves the same state.
frmMsgBox::~frmMsgBox()
{
    closed();
}

void frmMsgBox::Form_Load()
{
    MsgBoxOpen = 1;
    Timer1->setInterval(1000);
    Timer1->start();
    setWindowTitle(MsgBoxParams.Caption);
    MeMsgLbl->setText(MsgBoxParams.Message);
    // Takes one override cursor off Qt's stack, so a wait cursor set before the box opened does
    // not stay over it.
    QApplication::restoreOverrideCursor();
}

void frmMsgBox::Timer1_Timer()
{
    // In front and with the keyboard, so the cashier reads it; nothing is clicked for them.
    raise();
    activateWindow();
}

void frmMsgBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: MeCloseCmd_Click(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void frmMsgBox::MeCloseCmd_Click() { accept(); }

// accept() and reject() both end here, so the timer is stopped and the flag lowered before the
// dialog hides, whichever way it was closed.
void frmMsgBox::done(int result)
{
    closed();
    QDialog::done(result);
}

void frmMsgBox::closed()
{
    // However the box goes, the next message is shown again.
    Timer1->stop();
    MsgBoxOpen = 0;
}

void SetTopmostBoxShower(TopmostBoxShower shower) { g_shower = std::move(shower); }
TopmostBoxShower InstalledTopmostBoxShower() { return g_shower; }

void ShowTopmostMsgBox(const QString& caption, const QString& message)
{
    // Tested before the parameters are written, so a dropped message does not overwrite the one on
    // show.
    if (MsgBoxOpen != 0)
        return;
    MsgBoxParams.Caption = caption;
    MsgBoxParams.Message = message;
    if (g_shower) {
        // The window's constructor raises the flag on the other path; here it is raised by hand,
        // so a call made from inside g_shower is dropped.
        MsgBoxOpen = 1;
        g_shower();
        MsgBoxOpen = 0;
        return;
    }
    frmMsgBox w(QApplication::activeWindow());
    platform::ShowModal(w);
}
