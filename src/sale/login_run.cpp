#include "sale/login_run.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "devices/coin_dispenser.h"
#include "exchange/local_copies.h"
#include "exchange/sales_in_doubt.h"
#include "platform/services.h"
#include "sale/login_links.h"
#include "sale/login_sequence.h"
#include "journal/journal_member.h"
#include "journal/journal_notes.h"
#include "slips/hold_doubt.h"

#include <QDate>
#include <QDebug>

namespace {

LoginOutcome Outcome(LoginResult result, const QString& error = QString()) { return {result, error, std::nullopt}; }

LoginOutcome RunSteps(const LoginInput& in, LoginProgress& progress, LoginLinks& links)
{
    const QString accessCode = QString::fromUtf16(kMaintenanceAccessCode);
    // Before any database: the maintenance login must work where none is reachable.
    if (in.id == QString::fromUtf16(kMaintenanceUserID) && in.password == accessCode)
        return Outcome(LoginResult::MaintenanceLogin);

    const int16_t mainFlag = PosOnLineMode == 1 ? 0 : 1;
    std::optional<PosError> failed;
    const auto connectFailed = [&](int16_t flag) {
        LoginOutcome out = Outcome(LoginResult::ConnectFailed, FailureDetail(*failed));
        out.errorNumber = failed->number();
        out.connectFlag = flag;
        out.cause = failed->cause();
        return out;
    };
    if (DBConnect(MainConn, mainFlag, &failed) != 0)
        return connectFailed(mainFlag);
    progress.Step(LoginStep::Connected);

    if (GetRegInt(QStringLiteral("ZevMultiTable")) != 1) {
        const std::optional<QString> code = progress.AskAccessCode();
        if (!code || *code != accessCode)
            return Outcome(LoginResult::AccessCodeRefused);
    }
    progress.Step(LoginStep::TableModeChecked);

    SetLoginDevicePorts();
    progress.Step(LoginStep::DevicePortsSet);

    if (DBConnect(MainConn, mainFlag, &failed) != 0)
        return connectFailed(mainFlag);
    if (DBConnect(PosConn, 1, &failed) != 0)
        return connectFailed(1);
    CreateTables();
    const QDate today = platform::Today();
    EnsureMonthTables(int16_t(today.year() % 100 * 100 + today.month()));
    // A hold whose save was left in doubt is there once before the cashier may park or recall.
    SettleHoldsInDoubt();
    progress.Step(LoginStep::TablesReady);

    if (GetRegInt(QStringLiteral("ZevMainVersion")) < kRequiredMainVersion)
        progress.WarnOldMainVersion();
    progress.Step(LoginStep::VersionChecked);

    const PosSettingsRec& s = PosSettings;
    if (s.giSetPos != 0 && s.giSetCoin == 2) {
        try {
            platform::serialCoinDispenser().setPorts(PortMapFromSettings());
            platform::coinDispenser().CoinOpen(s.giSetCoinPortNo == 0 ? int16_t(2) : s.giSetCoinPortNo);
        } catch (const PosError&) {
            // Nothing here depends on the dispenser; its pay-outs report their own trouble.
        }
    }

    if (!CheckLoginUser(in.id, in.password))
        return Outcome(LoginResult::WrongUser);
    progress.Step(LoginStep::UserFound);

    if (PosOnLineMode == 1) {
        links.UploadOfflineSales();
        progress.Step(LoginStep::SalesUploaded);
        // A sale committed on the main database whose terminal copy was lost (the terminal stopped
        // between the two commits) would be missing from the closing.
        const LocalCopiesRestored copies = RestoreLocalCopies(PosSettings.giSetPosNo, today.year(), today.month());
        if (!copies.Error.isEmpty())
            progress.ReportLocalCopyError(copies.Error);
        progress.Step(LoginStep::LocalCopiesChecked);
    }

    // An approval the card network gave for a sale that a stop kept from being stored is found
    // here and put before the cashier once the login is done; a failure only delays that.
    HeldApprovalsSettled approvals;
    try {
        approvals = SettleHeldApprovals();
    } catch (const PosError& e) {
        qWarning().noquote() << "held approvals:" << e.description();
    }
    // The membership service's requests a stop left: sent once their sale is known stored, dropped
    // with one that was not, told when they went and their answer never came.
    int memberAsked = 0;
    try {
        memberAsked = journal::SettleMemberNotes();
    } catch (const PosError& e) {
        qWarning().noquote() << "membership requests:" << e.description();
    }

    if (DailyDownloadDue(today)) {
        // Stamped after a whole download only: one that failed or was cut off runs again at the
        // next login, as its message tells the cashier.
        if (PosSettings.giSetCcBcp == 0 ? links.DownloadMasterData() : links.ShowMsgReceive())
            StampDailyDownload(today);
        progress.Step(LoginStep::MasterDownloaded);
    }

    try {
        WriteLoginLog(1, 91, QString(), QString(), QString());
    } catch (const PosError& e) {
        progress.ReportAuditError(e.description());
    }
    progress.Step(LoginStep::AuditRowDone);
    LoginOutcome done = Outcome(LoginResult::LoggedIn);
    // A sale main may lack, online or not, is put before the cashier at every start until main is
    // found to hold it.
    try {
        done.salesInDoubt = SalesInDoubtCount();
    } catch (const PosError& e) {
        qWarning().noquote() << "sales in doubt:" << e.description();
    }
    done.approvalsOpened = approvals.Opened;
    done.approvalsAsked = approvals.Asked;
    done.memberAsked = memberAsked;
    return done;
}

} // namespace

namespace {

// Passes every report on and keeps the last step, so a failure can say what it stopped.
class StepTracking : public LoginProgress {
public:
    explicit StepTracking(LoginProgress& inner) : inner_(inner) {}
    std::optional<LoginStep> last;
    void Step(LoginStep s) override
    {
        last = s;
        inner_.Step(s);
    }
    std::optional<QString> AskAccessCode() override { return inner_.AskAccessCode(); }
    void WarnOldMainVersion() override { inner_.WarnOldMainVersion(); }
    void ReportAuditError(const QString& d) override { inner_.ReportAuditError(d); }
    void ReportLocalCopyError(const QString& d) override { inner_.ReportLocalCopyError(d); }

private:
    LoginProgress& inner_;
};

} // namespace

LoginOutcome RunLoginSequence(const LoginInput& in, LoginProgress& progress, LoginLinks& links)
{
    StepTracking tracking(progress);
    LoginOutcome failed = Outcome(LoginResult::Failed);
    try {
        return RunSteps(in, tracking, links);
    } catch (const platform::ProgramEnded&) {
        throw;
    } catch (const PosError& e) {
        failed.error = u'[' + QString::number(e.number()) + u']' + e.description();
    } catch (const std::exception& e) {
        failed.error = QString::fromLocal8Bit(e.what());
    }
    // The step under way is the one the sequence would have reported next.
    if (tracking.last == LoginStep::UserFound)
        failed.failedStep = PosOnLineMode == 1 ? LoginStep::SalesUploaded : LoginStep::MasterDownloaded;
    else if (tracking.last == LoginStep::LocalCopiesChecked)
        failed.failedStep = LoginStep::MasterDownloaded;
    else if (tracking.last)
        failed.failedStep = LoginStep(int(*tracking.last) + 1);
    else
        failed.failedStep = LoginStep::Connected;
    return failed;
}

QString LoginFailureText(const LoginOutcome& outcome)
{
    if (outcome.failedStep == LoginStep::SalesUploaded)
        return QStringLiteral("전표를 서버에 보내지 못했습니다. 다시 로그인하면 이어서 보냅니다.");
    if (outcome.failedStep == LoginStep::MasterDownloaded)
        return QStringLiteral("서버의 코드 자료를 받지 못했습니다. 연결을 확인한 뒤 다시 로그인하십시오.");
    return QStringLiteral("로그인하지 못했습니다. 연결을 확인한 뒤 다시 로그인하십시오.");
}
