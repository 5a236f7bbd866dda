/*
 * Builds the small store that the database login tests run on and drives the login window by
 * calling its handlers directly. A test that needs a configured terminal calls storeSettings
 * before loadWindow, then login, and can count the audit rows afterwards. SetUp opens only the
 * local connection; a test that calls a routine directly opens MainConn itself.
 */
#include "login_support.h"

#include "core/settings_store.h"
#include "db/month_tables.h"

#include <QLineEdit>

void LoginDbTest::SetUp()
{
    DbTest::SetUp();
    // The base fixture may have skipped or failed, and then there is no database to fill.
    if (IsSkipped() || HasFatalFailure())
        return;
    ResetLoginProcessState();
    SetLoginLinks(&links);
    mainText = connText();
    localText = makeDatabase();
    local.open(localText, ShareMode::Separate);

    for (const char* table : {"LogOn", "PsnCode", "ZevRegistry"})
        CreateCatalogueTable(conn(), QString::fromLatin1(table), QString::fromLatin1(table));
    conn().execute(QStringLiteral("Insert Into PsnCode (PcdKey, PcdNo, PcdName, PcdMbtele) Values (?, ?, ?, ?)"),
                   {7, 101, QStringLiteral("김하나"), QStringLiteral("010-1234-5678")});
    conn().execute(QStringLiteral("Insert Into LogOn (LogID, LogPwd, LogPsnKey) Values (?, ?, ?)"),
                   {QStringLiteral("demo"), QStringLiteral("1234"), 7});
    conn().execute(QStringLiteral("Insert Into LogOn (LogID, LogPwd, LogPsnKey) Values (?, ?, ?)"),
                   {QStringLiteral("nobody"), QStringLiteral("0000"), 99});
    setReg(conn(), QStringLiteral("ZevMultiTable"), 1);
    setReg(conn(), QStringLiteral("ZevMainVersion"), 200);
}

void LoginDbTest::TearDown()
{
    // The links are a member of this fixture, so the login must let go of them before the object
    // is destroyed.
    SetLoginLinks(nullptr);
    UnloadMainScreen();
    local.close();
    ResetLoginProcessState();
    DbTest::TearDown();
}

void LoginDbTest::storeSettings()
{
    ClearPosSettings();
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = localText;
    PosSettings.giSetPosNo = 3;
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    PosSettings.giSetScanPort = 1;
    SaveSettings();
    // Cleared after saving, so whatever the window shows later must have been read back from the
    // store.
    ClearPosSettings();
}

void LoginDbTest::setReg(Connection& db, const QString& key, std::optional<int> value)
{
    // Deleting first keeps one row per key when a value is set again.
    db.execute(QStringLiteral("Delete From ZevRegistry Where RegKey = ?"), {key});
    if (value)
        db.execute(QStringLiteral("Insert Into ZevRegistry (RegKey, RegInt) Values (?, ?)"), {key, *value});
}

int LoginDbTest::loginRows(Connection& db)
{
    const QDate today = services.clock.today();
    const QString table = MonthTableName(QString(), QStringLiteral("PosLogs"),
                                         int16_t(today.year() % 100 * 100 + today.month()));
    // A month without a table counts as no rows; querying it would fail.
    if (!TableExists(db, table))
        return 0;
    Recordset rs = db.query(QStringLiteral("Select count(*) From ") + table + QStringLiteral(" Where PlgSel = 91"));
    return rs.getInt(0);
}

std::unique_ptr<frmLog> LoginDbTest::loadWindow()
{
    auto w = std::make_unique<frmLog>();
    w->Form_Load();
    return w;
}

void LoginDbTest::login(frmLog& w, const QString& id, const QString& pwd)
{
    w.txtID->setText(id);
    w.txtPwd->setText(pwd);
    w.cmdOK_Click();
}
