#include "sale/login_links.h"

#include "exchange/master_download.h"
#include "exchange/offline_upload.h"
#include "exchange/web_pages.h"
#include "platform/desktop.h"
#include "platform/event_gate.h"
#include "platform/wait_cursor.h"
#include "platform/wait_line.h"
#include "sale/frm_log.h"
#include "sale/frm_main.h"
#include "sale/frm_msg_cst.h"
#include "settings/frm_db_set.h"
#include "settings/frm_setup.h"
#include "ui/pc_any_frm.h"
#include "ui/window_routines.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace {

// The upload's progress on the login window's label and bar, drawn at once; the cashier's keys
// wait for the end.
class LoginWindowProgress : public UploadProgress {
public:
    explicit LoginWindowProgress(frmLog* w) : w_(w), line_(w ? w->SendMsgLbl : nullptr) {}
    void Started() override
    {
        if (w_)
            DisableControls(w_);
    }
    void Text(const QString& text) override
    {
        if (!w_)
            return;
        line_.show(text);
        platform::PaintWhileWaiting();
    }
    void Bar(int percent) override
    {
        if (w_)
            w_->Prs->setValue(percent);
    }
    void Finished() override
    {
        if (w_)
            EnableControls(w_);
    }

private:
    QPointer<frmLog> w_;
    platform::WaitLine line_;
};

class RealLoginLinks : public LoginLinks {
public:
    void SyncClockFromWeb() override { ::SyncClockFromWeb(); }
    void UploadOfflineSales() override
    {
        LoginWindowProgress progress(frmLog::Current());
        ::UploadOfflineSales(progress);
    }
    // A table that kept its old rows is told; the login goes on either way. The tables and the
    // bar go on the login window as the upload's do, the window painting between rows; the
    // upload's last text and bar stand again after.
    bool DownloadMasterData() override
    {
        MasterDownloadResult r;
        {
            platform::WaitCursor wait;
            platform::ModalScope timersWait;   // no timer's handler inside the download's transactions
            QPointer<frmLog> w = frmLog::Current();
            const QString text = w ? w->SendMsgLbl->text() : QString();
            const int bar = w ? w->Prs->value() : 0;
            LoginWindowProgress progress(w);
            progress.Started();
            r = DownloadMasterTables([&](const QString& table, int percent) {
                progress.Bar(percent);
                progress.Text(table);
            });
            if (w) {
                w->SendMsgLbl->setText(text);
                w->Prs->setValue(bar);
            }
            progress.Finished();
        }
        ShowMasterDownloadNotice(r);
        return MasterDownloadWhole(r);
    }
    bool ShowMsgReceive() override
    {
        frmMsgReceive w(frmLog::Current());
        platform::ShowModal(w);
        return MasterDownloadWhole(LastMasterDownload());
    }

    void ShowDbSettings(QWidget* parent) override
    {
        frmDBSet w(parent);
        platform::ShowModal(w);
    }
    void ShowSetup(QWidget* parent) override
    {
        frmSetup w(parent);
        platform::ShowModal(w);
    }
    void ShowRemoteSupport(QWidget* parent) override
    {
        PcAnyFrm w(parent);
        platform::ShowModal(w);
    }
    void ShowSalesScreen() override { ShowMainScreen(); }
};

RealLoginLinks g_realLinks;
LoginLinks* g_links = &g_realLinks;

} // namespace

LoginLinks& loginLinks() { return *g_links; }
void SetLoginLinks(LoginLinks* links) { g_links = links ? links : &g_realLinks; }
