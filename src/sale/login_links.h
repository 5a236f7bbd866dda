#pragma once
// What the login window calls of other subsystems: the store-to-server exchange and the windows
// it opens (database settings, terminal settings, remote support, sales screen). The real links are installed by default; tests install their own to see the calls.
#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

class LoginLinks {
public:
    virtual ~LoginLinks() = default;

    // Exchange: the clock from the support page, the upload of unsent sales, the daily master
    // download (by table dumps, or on the server through its window; true when it renewed
    // every table).
    virtual void SyncClockFromWeb() = 0;
    virtual void UploadOfflineSales() = 0;
    virtual bool DownloadMasterData() = 0;
    virtual bool ShowMsgReceive() = 0;

    // Modal windows of the maintenance tools.
    virtual void ShowDbSettings(QWidget* parent) = 0;     // frmDBSet
    virtual void ShowSetup(QWidget* parent) = 0;          // frmSetup
    virtual void ShowRemoteSupport(QWidget* parent) = 0;  // PcAnyFrm

    // The sales screen, shown not modally once the cashier is logged in.
    virtual void ShowSalesScreen() = 0;
};

LoginLinks& loginLinks();
void SetLoginLinks(LoginLinks* links);   // nullptr restores the real links
