// The login sequence without its window, on both engines: where it stops, what it asks, what it
// calls, and that it shows nothing itself (the window turns its outcome into the messages).
#include "login_support.h"

#include "sale/login_run.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Stands in for the window: it answers the access-code question from a prepared queue and records
// whatever the sequence reports, so a test can check both afterwards.
class ScriptedLoginProgress : public LoginProgress {
public:
    // Kept in the order reported, so the last entry tells how far the sequence came.
    std::vector<LoginStep> steps;
    std::deque<std::optional<QString>> codes;   // answers to the access-code question; cancel when empty
    int codeQuestions = 0;
    int versionWarnings = 0;
    QStringList auditErrors;

    void Step(LoginStep step) override { steps.push_back(step); }
    std::optional<QString> AskAccessCode() override
    {
        // Counted before the queue is looked at, so a question nobody prepared an answer for still
        // shows up in the count.
        ++codeQuestions;
        if (codes.empty())
            return std::nullopt;
        // Copied before the pop, since pop_front destroys the element that front refers to. A
        // queued nullopt is a scripted cancel.
        std::optional<QString> code = codes.front();
        codes.pop_front();
        return code;
    }
    void WarnOldMainVersion() override { ++versionWarnings; }
    void ReportAuditError(const QString& description) override { auditErrors << description; }
    void ReportLocalCopyError(const QString& description) override { copyErrors << description; }
    QStringList copyErrors;
};

// Links that can do something of the test's own during the upload.
struct HookedLoginLinks : RecordingLoginLinks {
    // Empty unless a test sets it. Calling an empty std::function throws, hence the test before
    // the call.
    std::function<void()> onUpload;
    void UploadOfflineSales() override
    {
        // The base version is named explicitly, as a plain call would recurse. It runs before the
        // hook, so the upload is dealt with as usual before the test interferes.
        RecordingLoginLinks::UploadOfflineSales();
        if (onUpload)
            onUpload();
    }
};

// Adds nothing to the database fixture; it only gives these tests a suite name of their own.
class LoginRun : public LoginDbTest {};

TEST_P(LoginRun, OutcomeQuestionsAndCalls)
{
    // The local database is a copy of the store's masters, with its own cashier.
    for (const char* table : {"LogOn", "ZevRegistry"})
        CreateCatalogueTable(local, QString::fromLatin1(table), QString::fromLatin1(table));
    // This cashier is added to the local database only, so an offline login as kim shows that the
    // local table was consulted.
    local.execute(QStringLiteral("Insert Into LogOn (LogID, LogPwd, LogPsnKey) Values ('kim', '55', 3)"));
    // With these two values the offline case neither asks for the access code nor warns about the
    // version.
    setReg(local, QStringLiteral("ZevMultiTable"), 1);
    setReg(local, QStringLiteral("ZevMainVersion"), 210);

    const QString upload = QStringLiteral("UploadOfflineSales");
    const QString download = QStringLiteral("DownloadMasterData");
    const QString onServer = QStringLiteral("ShowMsgReceive");
    const QString code = QStringLiteral("27158830264");
    using S = LoginStep;
    using R = LoginResult;
    // The defaults describe a plain online login that succeeds, and each case names only what
    // differs. Designated initialisers have to follow the order of declaration, so moving a field
    // means reordering the cases that use it.
    struct Case {
        const char* name;
        const char* id = "demo";
        const char* pwd = "1234";
        bool online = true;
        bool mainReachable = true;
        // No value stands for a missing registry key, which has to behave like 0: the access code
        // is asked for.
        std::optional<int> multiTable = 1;
        std::vector<std::optional<QString>> codes = {};
        std::optional<int> mainVersion = 200;
        int16_t ccBcp = 0;
        const char* codeDate = "";
        bool dropAuditTable = false;
        bool downloadWhole = true;
        R want = R::LoggedIn;
        // No value means that not a single step may have been reported.
        std::optional<S> lastStep = S::AuditRowDone;
        QStringList calls = {};
        int codeQuestions = 0;
        int versionWarnings = 0;
        int auditErrors = 0;
        int mainRows = 0;    // new audit rows on the main database
        int localRows = 0;   // and on the local one
    };
    // The cases pin down the order of the sequence. A refused code stops at Connected, before the
    // version is checked; a wrong password stops at VersionChecked, before any upload. The code
    // must match exactly, so a trailing blank is refused. Version 199 warns and 200 does not.
    // Upload comes before download, and the audit row goes to the main database online and to the
    // local one offline.
    const Case cases[] = {
        {.name = "online: upload, due download, audit row",
         .calls = {upload, download}, .mainRows = 1},
        {.name = "online, CC+ ticked: the download on the server",
         .ccBcp = 1, .calls = {upload, onServer}, .mainRows = 1},
        {.name = "online, the download keeps old rows: the day stays unmarked for the next login",
         .downloadWhole = false, .calls = {upload, download}, .mainRows = 1},
        {.name = "online, CC+ ticked, the copy on the server stops midway",
         .ccBcp = 1, .downloadWhole = false, .calls = {upload, onServer}, .mainRows = 1},
        {.name = "online, downloaded today already",
         .codeDate = "20210715", .calls = {upload}, .mainRows = 1},
        {.name = "offline: no upload, no download, the row on the local database",
         .id = "kim", .pwd = "55", .online = false, .mainReachable = false, .localRows = 1},
        {.name = "wrong password",
         .pwd = "9999", .want = R::WrongUser, .lastStep = S::VersionChecked},
        {.name = "single-table mode, right code",
         .multiTable = 0, .codes = {code}, .calls = {upload, download}, .codeQuestions = 1, .mainRows = 1},
        {.name = "single-table mode (no key), wrong code",
         .multiTable = std::nullopt, .codes = {QStringLiteral("12345")}, .want = R::AccessCodeRefused,
         .lastStep = S::Connected, .codeQuestions = 1},
        {.name = "single-table mode, code with a blank",
         .multiTable = 0, .codes = {code + QLatin1Char(' ')}, .want = R::AccessCodeRefused,
         .lastStep = S::Connected, .codeQuestions = 1},
        {.name = "single-table mode, question cancelled",
         .multiTable = 0, .codes = {std::nullopt}, .want = R::AccessCodeRefused, .lastStep = S::Connected,
         .codeQuestions = 1},
        {.name = "old main version warns and goes on",
         .mainVersion = 199, .calls = {upload, download}, .versionWarnings = 1, .mainRows = 1},
        {.name = "no main version warns too",
         .mainVersion = std::nullopt, .calls = {upload, download}, .versionWarnings = 1, .mainRows = 1},
        {.name = "audit row fails: reported, logged in all the same",
         .dropAuditTable = true, .calls = {upload, download}, .auditErrors = 1},
        {.name = "maintenance login touches no database",
         .id = "QUILBERT", .pwd = "27158830264", .mainReachable = false, .want = R::MaintenanceLogin,
         .lastStep = std::nullopt},
        {.name = "unreachable main database",
         .mainReachable = false, .want = R::ConnectFailed, .lastStep = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Connections, login user and settings are process-wide. Without a reset, an earlier
        // successful case would leave a user and open connections behind and spoil the checks at
        // the end of the loop.
        ResetLoginProcessState();
        // The unreachable database is simulated by a driver name that does not exist. The
        // fixture's own connection keeps working, so registry values and row counts remain
        // available.
        PosSettings.gsSetMainDB = c.mainReachable ? mainText : QStringLiteral("driver={Nothing};database=x");
        PosSettings.gsSetPosDB = localText;
        PosSettings.giSetPosNo = 3;
        PosSettings.giSetCcBcp = c.ccBcp;
        PosSettings.gsCodeDate = QString::fromLatin1(c.codeDate);
        PosOnLineMode = c.online ? 1 : 2;
        // Both keys are written for each case, including the missing ones, so that no value is
        // carried over from the case before.
        setReg(conn(), QStringLiteral("ZevMultiTable"), c.multiTable);
        setReg(conn(), QStringLiteral("ZevMainVersion"), c.mainVersion);
        services.msg.boxes.clear();
        // Audit rows pile up over the cases, so the checks compare the growth during one run and
        // not the absolute count.
        const int mainBefore = loginRows(conn());
        const int localBefore = loginRows(local);
        HookedLoginLinks hooked;
        hooked.downloadWhole = c.downloadWhole;
        // Dropping the table from inside the upload places the failure after the password check
        // and before the audit row is written. The download must still run and the login still
        // succeed.
        if (c.dropAuditTable)
            hooked.onUpload = [this] { conn().execute(QStringLiteral("Drop Table PosLogs2107")); };
        ScriptedLoginProgress progress;
        progress.codes.assign(c.codes.begin(), c.codes.end());

        const LoginOutcome out = RunLoginSequence(
            {QString::fromLatin1(c.id), QString::fromLatin1(c.pwd)}, progress, hooked);

        EXPECT_EQ(int(out.result), int(c.want));
        // A wrong user or a refused code is an outcome, not an error, so the text stays empty. A
        // failed audit row does not appear here either; it is reported through the progress
        // object.
        if (c.want != R::ConnectFailed) {
            EXPECT_EQ(out.error, QString());
        }
        if (c.lastStep) {
            // An assertion and not an expectation, because back on an empty vector is undefined.
            // If it fails, the remaining cases are not run.
            ASSERT_FALSE(progress.steps.empty());
            EXPECT_EQ(int(progress.steps.back()), int(*c.lastStep));
        } else {
            EXPECT_TRUE(progress.steps.empty());
        }
        EXPECT_EQ(hooked.calls, c.calls);
        // The day is stamped exactly when a download ran and renewed every table.
        const bool downloaded = (c.calls.contains(download) || c.calls.contains(onServer)) && c.downloadWhole;
        // Without a complete download the date must be exactly what the case started with: empty,
        // or the current day where the download had been done already.
        EXPECT_EQ(PosSettings.gsCodeDate,
                  downloaded ? QStringLiteral("20210715") : QString::fromLatin1(c.codeDate));
        EXPECT_EQ(progress.codeQuestions, c.codeQuestions);
        EXPECT_EQ(progress.versionWarnings, c.versionWarnings);
        EXPECT_EQ(progress.auditErrors.size(), c.auditErrors);
        // With the table dropped there are no rows left to compare.
        if (!c.dropAuditTable) {
            EXPECT_EQ(loginRows(conn()) - mainBefore, c.mainRows);
            EXPECT_EQ(loginRows(local) - localBefore, c.localRows);
        }
        // Checks both directions at once: a successful login must fill the user, and any other
        // result, the maintenance login included, must leave it empty.
        EXPECT_EQ(LoginUser.LogID.isEmpty(), c.want != R::LoggedIn);
        // The sequence shows no message of its own, not even for a database it cannot open: the
        // window tells that one from the failure handed back.
        EXPECT_TRUE(services.msg.boxes.empty());
        if (c.want == R::ConnectFailed) {
            EXPECT_FALSE(out.error.isEmpty());
            EXPECT_NE(out.errorNumber, 0);
        }
        // Neither connection may be left open, not even the local one when only the main database
        // failed.
        if (c.want == R::MaintenanceLogin || c.want == R::ConnectFailed) {
            EXPECT_FALSE(MainConn.isOpen());
            EXPECT_FALSE(PosConn.isOpen());
        }
    }
}

// Any other error stops the sequence and comes back as its description.
TEST_P(LoginRun, OtherErrorsComeBackAsFailed)
{
    // A view of the local database in the place of a base table stops the schema builder.
    local.execute(QStringLiteral("Create View GdsCode As Select 1 As x"));
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = localText;
    ScriptedLoginProgress progress;
    // The fixture's plain links will do here, as the run must stop before any of them is called.
    const LoginOutcome out = RunLoginSequence({QStringLiteral("demo"), QStringLiteral("1234")}, progress, links);
    EXPECT_EQ(int(out.result), int(LoginResult::Failed));
    EXPECT_FALSE(out.error.isEmpty());
    // The failure falls after this step and before the next one could be reported.
    EXPECT_EQ(int(progress.steps.back()), int(LoginStep::DevicePortsSet));
    EXPECT_TRUE(links.calls.isEmpty());
    EXPECT_TRUE(services.msg.boxes.empty());
}

// GoogleTest runs a TEST_P suite only for the parameters it is instantiated with, so the suite has
// to be registered by name.
ZEVPOS_DB_TEST(LoginRun);

} // namespace
