#include "exchange/offline_upload.h"
#include "exchange/upload_rows.h"

#include "core/values.h"
#include "slips/audit_records.h"
#include "slips/closing_send.h"
#include "slips/slip_values.h"

#include <set>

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
    Recordset rs = PosConn.queryKept(QStringLiteral("SELECT * FROM ") + table
                                     + QStringLiteral(" WHERE PmoYear=? AND PmoMon=? AND PmoDay>0 AND PmoNo>0 "
                                                      "AND PmoChtNo=0 AND PmoJunsong=0 "
                                                      "ORDER BY PmoYear, PmoMon, PmoDay, PmoNo, PmoChtNo"),
                                 {BoundValue(m.year), BoundValue(m.month)});
    const int count = rs.recordCount();
    UploadUnits units(kLooseRowsPerUnit, 1);
    for (int i = 1; !rs.eof(); ++i, rs.moveNext()) {
        progress.Bar(50 + i * 10 / count);
        progress.Text(CountText(m, QStringLiteral("PanMoney"), i, count));
        ReadPanMoneyRec(rs);
        const PanMoneyRow row = PanMoneyRec;
        units.begin();
        InsertServerPanMoney(m.suffix, row, 0);
        PosConn.executeKept(QStringLiteral("UPDATE ") + table
                            + QStringLiteral(" SET PmoJunsong=1 WHERE PmoYear=? AND PmoMon=? AND PmoDay=? "
                                             "AND PmoDate=? AND PmoNo=? AND PmoChtNo=?"),
                        {BoundValue(row.PmoYear), BoundValue(row.PmoMon), BoundValue(row.PmoDay), BoundValue(row.PmoDate),
                         BoundValue(row.PmoNo), BoundValue(row.PmoChtNo)});
        units.rowDone();
    }
    units.finish();
}

bool InsertServerPosLog(const QString& suffix)
{
    const PosLogsRow& r = PosLogsRec;
    const QString table = QStringLiteral("PosLogs") + suffix;
    const Identity id = IdentityOf(
        {{"PlgYear", BoundValue(r.PlgYear)}, {"PlgMon", BoundValue(r.PlgMon)}, {"PlgDay", BoundValue(r.PlgDay)},
         {"PlgDate", BoundValue(r.PlgDate)}, {"PlgChtNo", BoundValue(r.PlgChtNo)}, {"PlgTime", BoundValue(r.PlgTime)},
         {"PlgNo", BoundValue(r.PlgNo)}},
        {{"PlgPosNo", BoundValue(r.PlgPosNo)}, {"PlgPsnKey", BoundValue(r.PlgPsnKey)}, {"PlgSel", BoundValue(r.PlgSel)},
         {"PlgText1", BoundValue(r.PlgText1)}, {"PlgText2", BoundValue(r.PlgText2)},
         {"PlgText3", BoundValue(r.PlgText3)}});
    bool written = false;
    InsertRetrying(MainConn, [&] {
        // One read of the rows sharing the key but the sequence: the copies of this row among them,
        // and the sequences taken.
        const Recordset rs = MainConn.queryKept(
            QStringLiteral("SELECT PlgSeq, PlgPosNo, PlgPsnKey, PlgSel, PlgText1, PlgText2, PlgText3 FROM ") + table
                + QStringLiteral(" WHERE PlgYear=? AND PlgMon=? AND PlgDay=? AND PlgDate=? AND PlgChtNo=? AND PlgTime=? "
                                 "AND PlgNo=?"),
            SqlArgs(id.args.begin(), id.args.begin() + 7));
        std::set<int32_t> taken;
        int copies = 0;
        for (Recordset row = rs; !row.eof(); row.moveNext()) {
            taken.insert(ToInt32(row.getMoney(0)));
            const auto same = [&](int i, const QString& v) { return row.getText(i).compare(v, Qt::CaseInsensitive) == 0; };
            if (ToInt32(row.getMoney(1)) == r.PlgPosNo && row.getMoney(2) == r.PlgPsnKey
                && ToInt32(row.getMoney(3)) == r.PlgSel && same(4, r.PlgText1) && same(5, r.PlgText2)
                && same(6, r.PlgText3))
                ++copies;
        }
        if (copies > 0 && copies > LocalRank(table, id, QStringLiteral("PlgSeq"), BoundValue(r.PlgSeq))) {
            written = false;
            return;
        }
        PosLogsRow out = r;
        while (taken.count(out.PlgSeq))
            ++out.PlgSeq;
        const BoundSql insert = InsertBound(table, out);
        MainConn.executeKept(insert.sql, insert.args);
        written = true;
    });
    return written;
}

void UploadPosLogs(const UploadMonth& m, UploadProgress& progress)
{
    const QString table = QStringLiteral("PosLogs") + m.suffix;
    Recordset rs = PosConn.queryKept(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE PlgYear=? AND PlgMon=? AND ")
                                         + QString::fromUtf16(kPosLogEventRow)
                                         + QStringLiteral(" AND PlgSss1=0 "
                                                          "ORDER BY PlgYear, PlgMon, PlgDay, PlgChtNo, PlgTime, PlgNo, PlgSeq"),
                                 {BoundValue(m.year), BoundValue(m.month)});
    const int count = rs.recordCount();
    UploadUnits units(kLooseRowsPerUnit, 1);
    for (int i = 1; !rs.eof(); ++i, rs.moveNext()) {
        progress.Bar(60 + i * 40 / count);
        progress.Text(CountText(m, QStringLiteral("PosLogs"), i, count));
        ReadPosLogsRec(rs);
        const PosLogsRow& r = PosLogsRec;
        units.begin();
        InsertServerPosLog(m.suffix);
        PosConn.executeKept(QStringLiteral("UPDATE ") + table
                            + QStringLiteral(" SET PlgSss1=1 WHERE PlgYear=? AND PlgMon=? AND PlgDay=? AND PlgDate=? "
                                             "AND PlgChtNo=? AND PlgTime=? AND PlgNo=? AND PlgSeq=?"),
                        {BoundValue(r.PlgYear), BoundValue(r.PlgMon), BoundValue(r.PlgDay), BoundValue(r.PlgDate),
                         BoundValue(r.PlgChtNo),
                         BoundValue(r.PlgTime), BoundValue(r.PlgNo), BoundValue(r.PlgSeq)});
        units.rowDone();
    }
    units.finish();
}

void UploadTemData()
{
    Recordset rs = PosConn.queryKept(QStringLiteral("SELECT * FROM TemData WHERE TemDay>0 AND TemChtNo>0 AND TemSss1=0 "
                                                "ORDER BY TemYear, TemMon, TemDay, TemChtNo"));
    UploadUnits units(kLooseRowsPerUnit, 1);
    for (; !rs.eof(); rs.moveNext()) {
        ReadTemDataRec(rs);
        const TemDataRow& r = TemDataRec;
        units.begin();
        // A closing the main database holds already (same day, terminal, cashier, stamp) is kept.
        InsertRetrying(MainConn, [] { InsertTemDataRow(MainConn); });
        PosConn.executeKept(QStringLiteral("DELETE FROM TemData WHERE TemYear=? AND TemMon=? AND TemDay=? AND TemDate=? "
                                            "AND TemChtNo=?"),
                        {BoundValue(r.TemYear), BoundValue(r.TemMon), BoundValue(r.TemDay), BoundValue(r.TemDate),
                         BoundValue(r.TemChtNo)});
        units.rowDone();
    }
    units.finish();
}

} // namespace upload
