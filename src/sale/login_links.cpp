#include "sale/login_links.h"

#include "exchange/offline_upload.h"
#include "exchange/web_pages.h"
#include "platform/desktop.h"
#include "sale/frm_log.h"
#include "sale/frm_main.h"
#include "settings/frm_db_set.h"
#include "settings/frm_setup.h"
#include "ui/pc_any_frm.h"
#include "ui/window_routines.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace {

QStringList g_exchangeCalls;

// The upload's progress on the login window's label and bar, drawn at once.
class LoginWindowProgress : public UploadProgress {
public:
    explicit LoginWindowProgress(frmLog* w) : w_(w) {}
    void Started() override
    {
        if (w_)
            DisableControls(w_);
    }
    void Text(const QString& text) override
    {
        if (!w_)
            return;
        w_->SendMsgLbl->setText(text);
        QCoreApplication::processEvents();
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
};

class RealLoginLinks : public LoginLinks {
public:
    void SyncClockFromWeb() override { ::SyncClockFromWeb(); }
    void UploadOfflineSales() override
    {
        LoginWindowProgress progress(frmLog::Current());
        ::UploadOfflineSales(progress);
    }
    // The downloads are not built yet: their calls leave a trace and do nothing else.
    void DownloadMasterData() override { record(QStringLiteral("DownloadMasterData")); }
    void ShowMsgReceive() override { record(QStringLiteral("ShowMsgReceive")); }
    bool MasterDownloadBuilt(bool) override { return false; }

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

private:
    static void record(const QString& call)
    {
        g_exchangeCalls << call;
        qInfo().noquote() << "login:" << call << "(not built yet)";
    }
};

RealLoginLinks g_realLinks;
LoginLinks* g_links = &g_realLinks;

} // namespace

LoginLinks& loginLinks() { return *g_links; }
void SetLoginLinks(LoginLinks* links) { g_links = links ? links : &g_realLinks; }
const QStringList& ExchangeCallsMade() { return g_exchangeCalls; }
