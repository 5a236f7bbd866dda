#include "sale/login_run.h"

#include "core/pos_error.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "devices/coin_dispenser.h"
#include "exchange/local_copies.h"
#include "platform/services.h"
#include "sale/login_links.h"
#include "sale/login_sequence.h"

#include <QDate>
#include <QDebug>

namespace {

LoginOutcome Outcome(LoginResult result, const QString& error = QString()) { return {result, error}; }

LoginOutcome RunSteps(const LoginInput& in, LoginProgress& progress, LoginLinks& links)
{
    const QString accessCode = QString::fromUtf16(kMaintenanceAccessCode);
    // Before any database: the maintenance login must work where none is reachable.
    if (in.id == QString::fromUtf16(kMaintenanceUserID) && in.password == accessCode)
        return Outcome(LoginResult::MaintenanceLogin);

    const int16_t mainFlag = PosOnLineMode == 1 ? 0 : 1;
    if (DBConnect(MainConn, mainFlag) != 0)
        return Outcome(LoginResult::ConnectFailed);
    progress.Step(LoginStep::Connected);

    if (GetRegInt(QStringLiteral("ZevMultiTable")) != 1) {
        const std::optional<QString> code = progress.AskAccessCode();
        if (!code || *code != accessCode)
            return Outcome(LoginResult::AccessCodeRefused);
    }
    progress.Step(LoginStep::TableModeChecked);

    SetLoginDevicePorts();
    progress.Step(LoginStep::DevicePortsSet);

    if (DBConnect(MainConn, mainFlag) != 0 || DBConnect(PosConn, 1) != 0)
        return Outcome(LoginResult::ConnectFailed);
    CreateTables();
    const QDate today = platform::Today();
    EnsureMonthTables(int16_t(today.year() % 100 * 100 + today.month()));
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

    if (DailyDownloadDue(today)) {
        StampDailyDownload(today);
        if (PosSettings.giSetCcBcp == 0)
            links.DownloadMasterData();
        else
            links.ShowMsgReceive();
        progress.Step(LoginStep::MasterDownloaded);
    }

    try {
        WriteLoginLog(1, 91, QString(), QString(), QString());
    } catch (const PosError& e) {
        progress.ReportAuditError(e.description());
    }
    progress.Step(LoginStep::AuditRowDone);
    return Outcome(LoginResult::LoggedIn);
}

} // namespace

LoginOutcome RunLoginSequence(const LoginInput& in, LoginProgress& progress, LoginLinks& links)
{
    try {
        return RunSteps(in, progress, links);
    } catch (const platform::ProgramEnded&) {
        throw;
    } catch (const PosError& e) {
        return Outcome(LoginResult::Failed, e.description());
    } catch (const std::exception& e) {
        return Outcome(LoginResult::Failed, QString::fromLocal8Bit(e.what()));
    }
}
