#pragma once
// Shared by the login tests: links that record what the login calls, and a database test whose
// main database holds a small store (a cashier with a person row, the store settings) and whose
// local database starts empty.
#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/schema.h"
#include "sale/frm_log.h"
#include "sale/frm_main.h"
#include "sale/login_links.h"
#include "sale/login_sequence.h"
#include "support/db_fixture.h"
#include "support/isolated_dirs.h"
#include "support/scripted_services.h"
#include "support/test_values.h"

#include <QStringList>
#include <ostream>


class RecordingLoginLinks : public LoginLinks {
public:
    QStringList calls;
    void SyncClockFromWeb() override { calls << QStringLiteral("SyncClockFromWeb"); }
    void UploadOfflineSales() override { calls << QStringLiteral("UploadOfflineSales"); }
    bool DownloadMasterData() override
    {
        calls << QStringLiteral("DownloadMasterData");
        return downloadWhole;
    }
    bool ShowMsgReceive() override
    {
        calls << QStringLiteral("ShowMsgReceive");
        return downloadWhole;
    }
    bool downloadWhole = true;   // what the download answers
    void ShowDbSettings(QWidget*) override { calls << QStringLiteral("frmDBSet"); }
    void ShowSetup(QWidget*) override { calls << QStringLiteral("frmSetup"); }
    void ShowRemoteSupport(QWidget*) override { calls << QStringLiteral("PcAnyFrm"); }
    void ShowSalesScreen() override { calls << QStringLiteral("frmMain"); }
};

// Process-wide state the login touches, back to its start.
inline void ResetLoginProcessState()
{
    ClearPosSettings();
    ClearLoginUser();
    ClearWorkDate();
    ClearLoginState();
    ClearDbState();
    ReleaseSingleInstance();
    SalesScreenActivated = 0;
}

// A window test without databases: own settings folders, scripted boxes, recording links.
class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLoginProcessState();
        SetLoginLinks(&links);
    }
    void TearDown() override
    {
        SetLoginLinks(nullptr);
        ResetLoginProcessState();
    }

    IsolatedDirs dirs;
    platform::ScriptedServices services;
    RecordingLoginLinks links;
};

// The store: cashier "demo" / "1234" (person key 7, number 101), a cashier "nobody" / "0000"
// without a person row, the database in multi-table mode and at main version 200.
class LoginDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the terminal's settings as a configured terminal has them: "Update" set, the two
    // connection texts and terminal number 3.
    void storeSettings();
    // Sets a ZevRegistry integer on a database (nullopt removes the row).
    void setReg(Connection& db, const QString& key, std::optional<int> value);
    // Audit rows of kind 91 in this month's table of a database.
    int loginRows(Connection& db);
    // A window loaded with the stored settings.
    std::unique_ptr<frmLog> loadWindow();
    // Fills the boxes and presses OK.
    void login(frmLog& w, const QString& id, const QString& pwd);

    IsolatedDirs dirs;
    RecordingLoginLinks links;
    QString mainText;
    QString localText;
    Connection local;
};
