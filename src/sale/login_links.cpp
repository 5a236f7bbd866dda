#include "sale/login_links.h"

#include "exchange/web_pages.h"
#include "platform/desktop.h"
#include "sale/frm_main.h"
#include "settings/frm_db_set.h"
#include "settings/frm_setup.h"
#include "ui/pc_any_frm.h"

#include <QDebug>

namespace {

QStringList g_exchangeCalls;

class RealLoginLinks : public LoginLinks {
public:
    void SyncClockFromWeb() override { ::SyncClockFromWeb(); }
    // The upload and the downloads are not built yet: their calls leave a trace and do nothing else.
    void UploadOfflineSales() override { record(QStringLiteral("UploadOfflineSales")); }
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
