// frmMsgReceive, frmMsgSendCst, frmMsgRecvCst (sales screen commands (screen_commands.cpp)): master download, customer-server send and receive, shown while they run.
#include "sale/frm_msg_cst.h"

#include "core/failure_note.h"

#include "exchange/cst_download.h"
#include "exchange/cst_queue_send.h"
#include "exchange/master_download.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "platform/event_gate.h"
#include "platform/wait_cursor.h"
#include "platform/wait_line.h"
#include "screen/modal_windows.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The layout both windows share: a title, the fixed wait line, the step's text and the bar.
template <class W>
void BuildProgressWindow(W& w)
{
    w.setModal(true);
    auto* layout = new QVBoxLayout(&w);
    // The labels and bar are stored in members of the same names in each window class, which is
    // why this is a template. The dialog owns them as their parent.
    w.DspTitleLbl = new QLabel(&w);
    w.Label1 = new QLabel(QStringLiteral("= 잠시 대기 ="), &w);
    w.MsgTextLbl = new QLabel(&w);
    w.ProgressBar1 = new QProgressBar(&w);
    w.ProgressBar1->setRange(0, 100);
    w.ProgressBar1->setValue(0);
    for (QLabel* l : {w.DspTitleLbl, w.Label1, w.MsgTextLbl}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    layout->addWidget(w.ProgressBar1);
    w.resize(360, 140);
}

// Repaints between steps; the cashier's keys wait until the window has closed.
void Repaint()
{
    // The transfers run inside a slot, so the normal event loop does not get to paint the window
    // meanwhile.
    platform::PaintWhileWaiting();
}

} // namespace

frmMsgSendCst::frmMsgSendCst(QWidget* parent) : QDialog(parent)
{
    // Must come before Form_Load, which writes to the title label created here.
    BuildProgressWindow(*this);
    Form_Load();
}

void frmMsgSendCst::Form_Load()
{
    DspTitleLbl->setText(QStringLiteral("* 고객통합 포인트 전송 중 *"));
}

void frmMsgSendCst::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The zero timer starts the work once control is back in the event loop. Called directly, the
    // whole transfer would run inside showEvent, before the window is on screen.
    QTimer::singleShot(0, this, &frmMsgSendCst::Form_Activate);
}

void frmMsgSendCst::Form_Activate()
{
    {
        platform::WaitCursor wait;
        const QueueSendResult r = SendQueuedSales([this](int percent) {
            ProgressBar1->setValue(percent);
            Repaint();
        });
        // The cashier hears of a stopped sending once, not after every member sale while the
        // server stays away; a sending that completes makes the next stop worth telling again.
        static bool told = false;
        // told is static because each sending opens a new window; a member would start afresh
        // every time and the message would return.
        if (r.Error.isEmpty()) {
            told = false;
        } else if (!told) {
            told = true;
            // With 5 queued and 3 sent the message speaks of 2 sales. When Queued is not above
            // Sent there is no count to give, and the wording leaves it out.
            const QString what = r.Queued > r.Sent ? QStringLiteral("통합고객 판매 %1건을").arg(r.Queued - r.Sent)
                                                   : QStringLiteral("통합고객 판매를");
            ShowFailure(what + QStringLiteral(" 서버에 보내지 못했습니다. 보관해 두었다가 다음에 다시 보냅니다."),
                        QStringLiteral("SendQueuedSales %1/%2").arg(r.Sent).arg(r.Queued), r.Error,
                        QStringLiteral("통합고객 전송"), platform::vbExclamation);
        }
    }
    // Ends the modal run, so the window closes by itself whether or not the sending failed.
    accept();
}

frmMsgRecvCst::frmMsgRecvCst(QWidget* parent) : QDialog(parent)
{
    BuildProgressWindow(*this);
    // Needs MsgTextLbl, so it follows BuildProgressWindow.
    line_ = new platform::WaitLine(MsgTextLbl, this);
    Form_Load();
}

void frmMsgRecvCst::Form_Load()
{
    DspTitleLbl->setText(QStringLiteral("* 고객 데이타 불러 오는 중 *"));
}

void frmMsgRecvCst::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    QTimer::singleShot(0, this, &frmMsgRecvCst::Form_Activate);
}

// Called back from inside ReceiveCustomers at each step; the repaint is what makes the new text
// and percentage visible before the next one.
void frmMsgRecvCst::ShowProgress(const QString& text, int percent)
{
    line_->show(text);
    ProgressBar1->setValue(percent);
    Repaint();
}

void frmMsgRecvCst::Form_Activate()
{
    // Declared outside the block so the result outlives the wait cursor, which ends with the inner
    // braces before a message can appear.
    QString failed;
    {
        platform::WaitCursor wait;
        // Paints the window once before the first progress call, which may take a while to come.
        Repaint();
        failed = ReceiveCustomers([this](const QString& table, int percent) { ShowProgress(table, percent); });
    }
    // Closes the progress window first, so the failure message does not stand over it.
    accept();
    // The old copies are still there; the sale goes on with them.
    if (!failed.isEmpty())
        platform::MsgBox(QStringLiteral("고객/코드 수신 실패"), platform::vbExclamation, QStringLiteral("고객수신"));
}

void RegisterCustomerServerWindows()
{
    // The window lives on the stack for one showing, so each opening starts with a fresh bar and
    // text.
    RegisterModalWindow(QStringLiteral("frmMsgSendCst"), [](QWidget* parent) {
        frmMsgSendCst w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("frmMsgRecvCst"), [](QWidget* parent) {
        frmMsgRecvCst w(parent);
        platform::ShowModal(w);
    });
}

frmMsgReceive::frmMsgReceive(QWidget* parent) : QDialog(parent)
{
    BuildProgressWindow(*this);
    line_ = new platform::WaitLine(MsgTextLbl, this);
    Form_Load();
}

void frmMsgReceive::Form_Load()
{
    DspTitleLbl->setText(QStringLiteral("* 코드 데이타 불러 오는 중 *"));
}

void frmMsgReceive::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    QTimer::singleShot(0, this, &frmMsgReceive::Form_Activate);
}

void frmMsgReceive::ShowProgress(const QString& text, int percent)
{
    line_->show(text);
    ProgressBar1->setValue(percent);
    Repaint();
}

void frmMsgReceive::Form_Activate()
{
    // Kept outside the block for the notice, which is shown after the wait cursor has ended and
    // the window has been accepted.
    MasterDownloadResult r;
    {
        platform::WaitCursor wait;
        Repaint();
        r = ReceiveCodeTables([this](const QString& table, int percent) { ShowProgress(table, percent); });
    }
    accept();
    // Gets the result on success as well as on failure; what to tell the cashier is decided there.
    ShowMasterDownloadNotice(r);
}

void RegisterCodeReceiveWindow()
{
    RegisterModalWindow(QStringLiteral("frmMsgReceive"), [](QWidget* parent) {
        frmMsgReceive w(parent);
        platform::ShowModal(w);
    });
}
