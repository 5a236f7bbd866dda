#include "exchange/cst_download.h"

#include "core/daily_log.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/table_copy.h"

QString CstCodeZeroTotalsSelect()
{
    return QStringLiteral(
        " Select CcdKey, CcdNo, CcdName, CcdSex, CcdDegree, CcdBarcode, CcdBarcdChk, CcdJumin, CcdJuminChk, "
        "CcdBirth, CcdBirthSel, CcdPost, CcdJuso, CcdTel, CcdHp, CcdEMail, CcdSaupNo, CcdSaupChk, CcdUpte, "
        "CcdJongmok, CcdBank, CcdBankNo, CcdBankPsn, CcdBruKey, CcdBruName, CcdLpDate, 0 As CcdTcnt, "
        "0 As CcdTvelda, 0 As CcdTjumsu, 0 As CcdCnt, 0 As CcdVelda, 0 As CcdJumsu, CcdInDate, CcdUpDate, "
        "CcdTrsKey, CcdBigo, CcdSss1, CcdSss2, CcdSss3, CcdSss4, CcdSss5 From CstCode ");
}

void CopyServerCstCodeTs()
{
    QString sql = CstCodeZeroTotalsSelect();
    SqlArgs args;
    if (PosSettings.giSetCstAll != 1) {
        sql += QStringLiteral(" Where CcdSss1=? ");
        args.push_back(int(CstServerSettings.SupTrsNo));
    }
    CopyTableStreamed(CstServerConn, sql, args, PosConn, QStringLiteral("CstCodeTs"));
}

void CopyServerRegistryTs()
{
    CopyTableStreamed(CstServerConn, QStringLiteral(" Select * From ZevRegistry "), {}, PosConn,
                      QStringLiteral("ZevRegistryTs"));
}

QString ReceiveCustomers(const std::function<void(const QString& table, int percent)>& progress)
{
    auto report = [&](const QString& table) {
        if (progress)
            progress(table, 100);
    };
    try {
        TransScope both(PosConn);
        report(QStringLiteral("CstCodeTs"));
        CopyServerCstCodeTs();
        report(QStringLiteral("ZevRegistryTs"));
        CopyServerRegistryTs();
        both.commit();
        return QString();
    } catch (const PosError& e) {
        WriteLog(kLogCodeCustomerDownload, QStringLiteral("고객 수신 실패: ") + e.description());
        return e.description();
    }
}
