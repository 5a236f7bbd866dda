/*
 * Refills the terminal's copies of the customer server's customers and settings by streaming each
 * select into its local table. ReceiveCustomers counts the customers first, then runs both copies
 * inside one local transaction and turns the rows done into a percentage. The count and the copy
 * share one filter, so they speak of the same customers.
 */
#include "exchange/cst_download.h"

#include "core/daily_log.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/table_copy.h"

#include <algorithm>

QString CstCodeZeroTotalsSelect()
{
    // The zeros keep the totals' column names, and the text ends after the table name so that a
    // filter can be appended.
    return QStringLiteral(
        " Select CcdKey, CcdNo, CcdName, CcdSex, CcdDegree, CcdBarcode, CcdBarcdChk, CcdJumin, CcdJuminChk, "
        "CcdBirth, CcdBirthSel, CcdPost, CcdJuso, CcdTel, CcdHp, CcdEMail, CcdSaupNo, CcdSaupChk, CcdUpte, "
        "CcdJongmok, CcdBank, CcdBankNo, CcdBankPsn, CcdBruKey, CcdBruName, CcdLpDate, 0 As CcdTcnt, "
        "0 As CcdTvelda, 0 As CcdTjumsu, 0 As CcdCnt, 0 As CcdVelda, 0 As CcdJumsu, CcdInDate, CcdUpDate, "
        "CcdTrsKey, CcdBigo, CcdSss1, CcdSss2, CcdSss3, CcdSss4, CcdSss5 From CstCode ");
}

namespace {

// This store's customers, or every store's with giSetCstAll 1.
QString CstCodeTsWhere(SqlArgs& args)
{
    if (PosSettings.giSetCstAll == 1)
        return QString();
    // The value is added only together with its mark in the text; without a filter args stays
    // empty.
    args.push_back(int(CstServerSettings.SupTrsNo));
    return QStringLiteral(" Where CcdSss1=? ");
}

} // namespace

void CopyServerCstCodeTs(const std::function<void(int64_t rows)>& progress)
{
    SqlArgs args;
    const QString where = CstCodeTsWhere(args);
    CopyTableStreamed(CstServerConn, CstCodeZeroTotalsSelect() + where, args, PosConn, QStringLiteral("CstCodeTs"), progress);
}

void CopyServerRegistryTs()
{
    CopyTableStreamed(CstServerConn, QStringLiteral(" Select * From ZevRegistry "), {}, PosConn,
                      QStringLiteral("ZevRegistryTs"));
}

QString ReceiveCustomers(const std::function<void(const QString& table, int percent)>& progress)
{
    auto report = [&](const QString& text, int percent) {
        if (progress)
            progress(text, percent);
    };
    const PaintsThroughStatements paints(PosConn);
    try {
        // Opened before either copy, so that the first table is not kept when the second fails.
        TransScope both(PosConn);
        // The customers take the bar to 90 by their rows, the settings the rest.
        SqlArgs args;
        const QString where = CstCodeTsWhere(args);
        const int64_t all = CstServerConn.query(QStringLiteral(" Select count(*) From CstCode ") + where, args).getInt64(0);
        const QString customers = QStringLiteral("CstCodeTs");
        report(customers, 0);
        CopyServerCstCodeTs([&](int64_t done) {
            // 3000 of 4000 rows give 67. Customers added after the count cannot push the bar past
            // 90, and a count of 0 does not divide.
            report(customers + QStringLiteral(" %1/%2").arg(done).arg(all),
                   all > 0 ? int(90 * std::min<int64_t>(done, all) / all) : 0);
        });
        report(QStringLiteral("ZevRegistryTs"), 90);
        CopyServerRegistryTs();
        both.commit();
        report(QStringLiteral("ZevRegistryTs"), 100);
        return QString();
    } catch (const PosError& e) {
        // The transaction has already been rolled back here, as its scope ended with the try
        // block.
        WriteLog(kLogCodeCustomerDownload, QStringLiteral("고객 수신 실패: ") + e.description());
        return e.description();
    }
}
