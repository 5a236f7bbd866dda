#pragma once
// The login sequence behind the login window's OK, without the window: the typed ID and password
// in, an outcome out. The questions and warnings on the way go through LoginProgress, which the
// window answers with its message boxes and a test from a script.
#include <QString>
#include <optional>

class LoginLinks;

struct LoginInput {
    QString id;         // as typed, compared exactly for the maintenance login
    QString password;
};
// The mode is PosOnLineMode (1 online, 2 offline), set by the window's option buttons.

// Where the sequence has got to, in its order. Only the steps it reaches are reported.
enum class LoginStep {
    Connected,          // MainConn open in the chosen mode
    TableModeChecked,   // multi-table database, or the access code given
    DevicePortsSet,
    TablesReady,        // both connections anew, the local tables and the month's tables
    VersionChecked,
    UserFound,
    SalesUploaded,      // online only
    LocalCopiesChecked, // online only: the terminal's missing copies of its slips copied down
    MasterDownloaded,   // only when the day's download is due
    AuditRowDone,       // written, or its error reported
};

class LoginProgress {
public:
    virtual ~LoginProgress() = default;
    virtual void Step(LoginStep) {}
    // The database is in single-table mode: tell the operator and ask for the access code
    // (nullopt when the question was cancelled).
    virtual std::optional<QString> AskAccessCode() = 0;
    // The main database's program is older than this terminal needs; the login goes on.
    virtual void WarnOldMainVersion() = 0;
    // The login audit row could not be written; the login goes on.
    virtual void ReportAuditError(const QString& description) = 0;
    // Slips of this terminal found on the main database only could not all be copied down to the
    // terminal; the login goes on.
    virtual void ReportLocalCopyError(const QString& description) = 0;
};

enum class LoginResult {
    MaintenanceLogin,    // the maintenance pair: nothing touched; the database settings, then the end
    ConnectFailed,       // a database cannot be opened (connectFlag, error, errorNumber); the program ends
    AccessCodeRefused,   // single-table database without the right code; the program ends
    WrongUser,           // no such ID and password; the connections stay open
    LoggedIn,            // LoginUser filled, audit row done; the sales screen comes next
    Failed,              // another error stopped the sequence; `error` holds its description
};

struct LoginOutcome {
    LoginResult result = LoginResult::Failed;
    QString error;                       // the technical text, for the daily log
    std::optional<LoginStep> failedStep; // the step that was running when it failed
    long errorNumber = 0;                // ConnectFailed: the failure's number for the box
    int16_t connectFlag = 0;             // ConnectFailed: DBConnect's flag of the database that failed
    QString cause{};                     // ConnectFailed: the real cause, when the failure knows it
    int approvalsOpened = 0;             // LoggedIn: approvals noted as held whose sale was never stored
    int approvalsAsked = 0;              // LoggedIn: approval requests whose answer was never read
    int memberAsked = 0;                 // LoggedIn: membership requests whose answer never came
    int salesInDoubt = 0;                // LoggedIn: sales whose place on main is still unknown
};

// What the cashier reads when the sequence failed: what did not happen and what to do next.
QString LoginFailureText(const LoginOutcome& outcome);

// Runs the whole sequence from its first step (every OK starts again). Errors of the steps come
// back as Failed; only the end of the program passes through.
LoginOutcome RunLoginSequence(const LoginInput& in, LoginProgress& progress, LoginLinks& links);
