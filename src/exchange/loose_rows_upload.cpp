#include "exchange/offline_upload.h"
#include "exchange/upload_rows.h"

#include "slips/audit_records.h"
#include "slips/closing_send.h"
#include "slips/slip_values.h"

using namespace slips;

namespace upload {

namespace {

QString CountText(const UploadMonth& m, const QString& table, int i, int count)
{
    return QStringLiteral("* %1/%2 %3%4 (%5/%6) *").arg(m.pass).arg(m.passes).arg(table, m.suffix).arg(i).arg(count);
}

} // namespace

void UploadMoneySlips(const UploadMonth& m, UploadProgress& progress)
{
    const QString table = QStringLiteral("PanMoney") + m.suffix;
    // The month's own loose slips: the list is fetched whole before any is marked.
    Recordset rs = PosConn.query(QStringLiteral("SELECT * FROM ") + table
                                     + QStringLiteral(" WHERE PmoYear=? AND PmoMon=? AND PmoDay>0 AND PmoNo>0 "
                                                      "AND PmoChtNo=0 AND PmoJunsong=0 "
                                                      "ORDER BY PmoYear, PmoMon, PmoDay, PmoNo, PmoChtNo"),
                                 {BoundValue(m.year), BoundValue(m.month)});
    const int count = rs.recordCount();
    for (int i = 1; !rs.eof(); ++i, rs.moveNext()) {
        progress.Bar(50 + i * 10 / count);
        progress.Text(CountText(m, QStringLiteral("PanMoney"), i, count));
        ReadPanMoneyRec(rs);
        const PanMoneyRow row = PanMoneyRec;
        TransScope onMain(MainConn);
        TransScope onPos(PosConn);
        InsertServerPanMoney(m.suffix, row, 0);
        PosConn.execute(QStringLiteral("UPDATE ") + table
                            + QStringLiteral(" SET PmoJunsong=1 WHERE PmoYear=? AND PmoMon=? AND PmoDay=? "
                                             "AND PmoNo=? AND PmoChtNo=?"),
                        {BoundValue(row.PmoYear), BoundValue(row.PmoMon), BoundValue(row.PmoDay),
                         BoundValue(row.PmoNo), BoundValue(row.PmoChtNo)});
        onMain.commit();
        onPos.commit();
    }
}

bool InsertServerPosLog(const QString& suffix)
{
    const PosLogsRow& r = PosLogsRec;
    const QString table = QStringLiteral("PosLogs") + suffix;
    const Identity id = IdentityOf(
        {{"PlgYear", BoundValue(r.PlgYear)}, {"PlgMon", BoundValue(r.PlgMon)}, {"PlgDay", BoundValue(r.PlgDay)},
         {"PlgChtNo", BoundValue(r.PlgChtNo)}, {"PlgTime", BoundValue(r.PlgTime)}, {"PlgNo", BoundValue(r.PlgNo)},
         {"PlgPosNo", BoundValue(r.PlgPosNo)}, {"PlgPsnKey", BoundValue(r.PlgPsnKey)}, {"PlgSel", BoundValue(r.PlgSel)},
         {"PlgText1", BoundValue(r.PlgText1)}, {"PlgText2", BoundValue(r.PlgText2)},
         {"PlgText3", BoundValue(r.PlgText3)}});
    if (MainCopyNumber(table, id, QStringLiteral("PlgSeq"), BoundValue(r.PlgSeq)))
        return false;
    InsertRetrying(MainConn, [&] {
        PosLogsRow row = r;
        row.PlgSeq = FreeNumber(MainConn, table, QStringLiteral("PlgSeq"),
                                QStringLiteral("PlgYear=? AND PlgMon=? AND PlgDay=? AND PlgChtNo=? AND PlgTime=? "
                                               "AND PlgNo=? AND PlgSeq=?"),
                                {BoundValue(r.PlgYear), BoundValue(r.PlgMon), BoundValue(r.PlgDay),
                                 BoundValue(r.PlgChtNo), BoundValue(r.PlgTime), BoundValue(r.PlgNo)},
                                r.PlgSeq);
        const BoundSql insert = InsertBound(table, row);
        MainConn.execute(insert.sql, insert.args);
    });
    return true;
}

void UploadPosLogs(const UploadMonth& m, UploadProgress& progress)
{
    const QString table = QStringLiteral("PosLogs") + m.suffix;
    Recordset rs = PosConn.query(QStringLiteral("SELECT * FROM ") + table
                                     + QStringLiteral(" WHERE PlgYear=? AND PlgMon=? AND PlgDay>0 AND PlgChtNo>0 "
                                                      "AND PlgSss1=0 "
                                                      "ORDER BY PlgYear, PlgMon, PlgDay, PlgChtNo, PlgTime, PlgNo, PlgSeq"),
                                 {BoundValue(m.year), BoundValue(m.month)});
    const int count = rs.recordCount();
    for (int i = 1; !rs.eof(); ++i, rs.moveNext()) {
        progress.Bar(60 + i * 40 / count);
        progress.Text(CountText(m, QStringLiteral("PosLogs"), i, count));
        ReadPosLogsRec(rs);
        const PosLogsRow& r = PosLogsRec;
        TransScope onMain(MainConn);
        TransScope onPos(PosConn);
        InsertServerPosLog(m.suffix);
        PosConn.execute(QStringLiteral("UPDATE ") + table
                            + QStringLiteral(" SET PlgSss1=1 WHERE PlgYear=? AND PlgMon=? AND PlgDay=? AND PlgChtNo=? "
                                             "AND PlgTime=? AND PlgNo=? AND PlgSeq=?"),
                        {BoundValue(r.PlgYear), BoundValue(r.PlgMon), BoundValue(r.PlgDay), BoundValue(r.PlgChtNo),
                         BoundValue(r.PlgTime), BoundValue(r.PlgNo), BoundValue(r.PlgSeq)});
        onMain.commit();
        onPos.commit();
    }
}

void UploadTemData()
{
    Recordset rs = PosConn.query(QStringLiteral("SELECT * FROM TemData WHERE TemDay>0 AND TemChtNo>0 AND TemSss1=0 "
                                                "ORDER BY TemYear, TemMon, TemDay, TemChtNo"));
    for (; !rs.eof(); rs.moveNext()) {
        ReadTemDataRec(rs);
        const TemDataRow& r = TemDataRec;
        TransScope onMain(MainConn);
        TransScope onPos(PosConn);
        // A closing the main database holds already (same day, terminal, cashier, stamp) is kept.
        InsertRetrying(MainConn, [] { InsertTemDataRow(MainConn); });
        PosConn.execute(QStringLiteral("DELETE FROM TemData WHERE TemYear=? AND TemMon=? AND TemDay=? AND TemChtNo=?"),
                        {BoundValue(r.TemYear), BoundValue(r.TemMon), BoundValue(r.TemDay), BoundValue(r.TemChtNo)});
        onMain.commit();
        onPos.commit();
    }
}

} // namespace upload
