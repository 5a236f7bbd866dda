/*
 * Moves the terminal's unsent rows from PosConn to MainConn: money slips with slip number 0, audit
 * rows and TemData rows. Each kind has its own loop that writes a row on main first and only then
 * settles it on the terminal, by a sent mark or, for TemData, by deletion. The loops share
 * UploadUnits for grouping their work and call its finish once at the end. Rows travel through the
 * shared records (PanMoneyRec, PosLogsRec, TemDataRec), so a record must hold the right row before
 * the insert that reads it. Audit rows need the most care: one that main holds already is not
 * written again, and one whose sequence is taken there gets the next free one.
 */
#include "exchange/offline_upload.h"
#include "exchange/upload_rows.h"

#include "core/values.h"
#include "slips/audit_records.h"
#include "slips/closing_send.h"
#include "slips/slip_values.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <set>

using namespace slips;

namespace upload {

namespace {

QString CountText(const UploadMonth& m, const QString& table, int i, int count)
{
    // Pass 1 of 3 at row 5 of 20 gives "* 1/3 PanMoney", the month's suffix, then "(5/20) *".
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
        progress.Count(i, count);
        // This loop has the stretch from 50 to 60, and UploadPosLogs goes on from 60: row 5 of 20
        // gives 50 + 50/20 = 52 in whole numbers. With no rows the loop body never runs, so count
        // is not 0 here.
        progress.Bar(50 + i * 10 / count);
        progress.Text(CountText(m, QStringLiteral("PanMoney"), i, count));
        ReadPanMoneyRec(rs);
        // A copy of its own, so that the key used for the mark below stays as read, whatever
        // happens to PanMoneyRec during the insert.
        const PanMoneyRow row = PanMoneyRec;
        units.begin();
        InsertServerPanMoney(m.suffix, row, 0);
        // The mark comes after the insert: a row whose insert throws keeps PmoJunsong=0 and is
        // selected again by the next run.
        PosConn.executeKept(QStringLiteral("UPDATE ") + table
                            + QStringLiteral(" SET PmoJunsong=1 WHERE PmoYear=? AND PmoMon=? AND PmoDay=? "
                                             "AND PmoDate=? AND PmoNo=? AND PmoChtNo=?"),
                        {BoundValue(row.PmoYear), BoundValue(row.PmoMon), BoundValue(row.PmoDay), BoundValue(row.PmoDate),
                         BoundValue(row.PmoNo), BoundValue(row.PmoChtNo)});
        units.rowDone();
    }
    units.finish();
}

namespace {

// A main audit row sharing a local row's key but the sequence: what tells a copy of the row, and
// the sequence it takes.
struct MainPosLog {
    int32_t seq = 0;
    int32_t posNo = 0;
    Currency psnKey;
    int32_t sel = 0;
    QString text1, text2, text3;
};

// ReadMainPosLog reads these by position, 0 to 6, and ReadMainPosLogs appends the key columns as 7
// to 13. A column added or moved here shifts both.
const QString kMainPosLogColumns = QStringLiteral("PlgSeq, PlgPosNo, PlgPsnKey, PlgSel, PlgText1, PlgText2, PlgText3");

MainPosLog ReadMainPosLog(const Recordset& rs)
{
    return {ToInt32(rs.getMoney(0)), ToInt32(rs.getMoney(1)), rs.getMoney(2), ToInt32(rs.getMoney(3)),
            rs.getText(4), rs.getText(5), rs.getText(6)};
}

// The first list is the key without PlgSeq, the second the contents that tell a copy.
// InsertServerPosLog binds the first seven arguments to its own WHERE, so the key columns must
// stay seven, in this order.
Identity PosLogIdentity(const PosLogsRow& r)
{
    return IdentityOf(
        {{"PlgYear", BoundValue(r.PlgYear)}, {"PlgMon", BoundValue(r.PlgMon)}, {"PlgDay", BoundValue(r.PlgDay)},
         {"PlgDate", BoundValue(r.PlgDate)}, {"PlgChtNo", BoundValue(r.PlgChtNo)}, {"PlgTime", BoundValue(r.PlgTime)},
         {"PlgNo", BoundValue(r.PlgNo)}},
        {{"PlgPosNo", BoundValue(r.PlgPosNo)}, {"PlgPsnKey", BoundValue(r.PlgPsnKey)}, {"PlgSel", BoundValue(r.PlgSel)},
         {"PlgText1", BoundValue(r.PlgText1)}, {"PlgText2", BoundValue(r.PlgText2)},
         {"PlgText3", BoundValue(r.PlgText3)}});
}

// The row to write under a sequence the main rows of its key leave free; nullopt when those rows
// hold it already (more copies of it than local rows alike before it).
std::optional<PosLogsRow> PosLogToWrite(const QString& table, const PosLogsRow& r, const std::vector<MainPosLog>& sameKey)
{
    std::set<int32_t> taken;
    int copies = 0;
    const auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    for (const MainPosLog& x : sameKey) {
        taken.insert(x.seq);
        if (x.posNo == r.PlgPosNo && x.psnKey == r.PlgPsnKey && x.sel == r.PlgSel && same(x.text1, r.PlgText1)
            && same(x.text2, r.PlgText2) && same(x.text3, r.PlgText3))
            ++copies;
    }
    // Rows alike in everything but the sequence are legitimate, so copies are counted and not just
    // looked for. With two such local rows and one copy on main, the first has rank 0 and 1 > 0
    // skips it; the second has rank 1 and 1 > 1 fails, so it is written. Testing copies first
    // spares the LocalRank call for rows without a copy on main.
    if (copies > 0 && copies > LocalRank(table, PosLogIdentity(r), QStringLiteral("PlgSeq"), BoundValue(r.PlgSeq)))
        return std::nullopt;
    PosLogsRow out = r;
    // The search starts at the row's own sequence: 2 with 2 and 3 taken becomes 4. Only the
    // returned row is changed; the local one keeps its number.
    while (taken.count(out.PlgSeq))
        ++out.PlgSeq;
    return out;
}

// The key of a row but its sequence, compared as the databases compare it (text case-blind).
QString PosLogKey(int year, int month, int day, const QString& date, int32_t chtNo, const QString& time, int32_t no)
{
    // Local rows and main rows must both get their key here, or the lookup in the run's map would
    // miss rows that the databases treat as equal.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(year).arg(month).arg(day).arg(date.toLower()).arg(chtNo).arg(time.toLower()).arg(no);
}

QString PosLogKey(const PosLogsRow& r)
{
    return PosLogKey(r.PlgYear, r.PlgMon, r.PlgDay, r.PlgDate, r.PlgChtNo, r.PlgTime, r.PlgNo);
}

// The main rows every row of a run shares its key with, read at once for the run: one statement a
// day of the run, by its slip numbers and times.
QHash<QString, std::vector<MainPosLog>> ReadMainPosLogs(const QString& table, const std::vector<PosLogsRow>& run)
{
    // What the query for one day needs: the four day values to bind first, then the distinct slip
    // numbers and times. An entry is made only for a row, which adds its slip and time at once, so
    // neither IN list can be empty.
    struct Day {
        SqlArgs args;
        std::set<int32_t> slips;
        QStringList times;
    };
    QHash<QString, Day> days;
    QStringList order;
    for (const PosLogsRow& r : run) {
        // Slip, time and number are held constant, so that all rows of one day fall under one key.
        const QString day = PosLogKey(r.PlgYear, r.PlgMon, r.PlgDay, r.PlgDate, 0, QString(), 0);
        auto it = days.find(day);
        if (it == days.end()) {
            order << day;
            it = days.insert(day, Day{{BoundValue(r.PlgYear), BoundValue(r.PlgMon), BoundValue(r.PlgDay), BoundValue(r.PlgDate)}, {}, {}});
        }
        it->slips.insert(r.PlgChtNo);
        if (!it->times.contains(r.PlgTime, Qt::CaseInsensitive))
            it->times << r.PlgTime;
    }
    QHash<QString, std::vector<MainPosLog>> found;
    for (const QString& name : order) {
        const Day& d = days[name];
        // The arguments must follow the order of the question marks: day values, slip numbers,
        // times.
        SqlArgs args = d.args;
        for (int32_t n : d.slips)
            args.push_back(n);
        for (const QString& t : d.times)
            args.push_back(t);
        const auto marks = [](std::size_t n) { return QStringList(qsizetype(n), QStringLiteral("?")).join(u','); };
        // The two IN lists match every pairing, and PlgNo is not restricted: slip 1 at 10:00 and
        // slip 2 at 11:00 also bring slip 1 at 11:00. Such extra rows do no harm, since each is
        // filed under its own full key.
        Recordset rs = MainConn.query(QStringLiteral("SELECT ") + kMainPosLogColumns
                                          + QStringLiteral(", PlgYear, PlgMon, PlgDay, PlgDate, PlgChtNo, PlgTime, PlgNo FROM ")
                                          + table
                                          + QStringLiteral(" WHERE PlgYear=? AND PlgMon=? AND PlgDay=? AND PlgDate=? AND PlgChtNo IN (")
                                          + marks(d.slips.size()) + QStringLiteral(") AND PlgTime IN (")
                                          + marks(std::size_t(d.times.size())) + u')',
                                      args);
        for (; !rs.eof(); rs.moveNext())
            found[PosLogKey(ToInt32(rs.getMoney(7)), ToInt32(rs.getMoney(8)), ToInt32(rs.getMoney(9)), rs.getText(10),
                            ToInt32(rs.getMoney(11)), rs.getText(12), ToInt32(rs.getMoney(13)))]
                .push_back(ReadMainPosLog(rs));
    }
    return found;
}

void MarkPosLogSent(const QString& table, const PosLogsRow& r)
{
    // PlgSeq here must be the terminal's own sequence, not the one PosLogToWrite chose for main;
    // the two can differ.
    PosConn.executeKept(QStringLiteral("UPDATE ") + table
                            + QStringLiteral(" SET PlgSss1=1 WHERE PlgYear=? AND PlgMon=? AND PlgDay=? AND PlgDate=? "
                                             "AND PlgChtNo=? AND PlgTime=? AND PlgNo=? AND PlgSeq=?"),
                        {BoundValue(r.PlgYear), BoundValue(r.PlgMon), BoundValue(r.PlgDay), BoundValue(r.PlgDate),
                         BoundValue(r.PlgChtNo), BoundValue(r.PlgTime), BoundValue(r.PlgNo), BoundValue(r.PlgSeq)});
}

} // namespace

// Writes the row in PosLogsRec, which the caller must have filled. Returns false when main already
// holds the row and nothing was written; the caller may mark it sent in either case.
bool InsertServerPosLog(const QString& suffix)
{
    const PosLogsRow& r = PosLogsRec;
    const QString table = QStringLiteral("PosLogs") + suffix;
    const Identity id = PosLogIdentity(r);
    bool written = false;
    // The read of main's rows and the choice of the sequence belong inside the lambda: a repeated
    // attempt must see the sequences taken since the last one.
    InsertRetrying(MainConn, [&] {
        // One read of the rows sharing the key but the sequence: the copies of this row among them,
        // and the sequences taken.
        std::vector<MainPosLog> sameKey;
        for (Recordset rs = MainConn.queryPlanned(QStringLiteral("SELECT ") + kMainPosLogColumns + QStringLiteral(" FROM ") + table
                                                   + QStringLiteral(" WHERE PlgYear=? AND PlgMon=? AND PlgDay=? AND PlgDate=? "
                                                                    "AND PlgChtNo=? AND PlgTime=? AND PlgNo=?"),
                                               SqlArgs(id.args.begin(), id.args.begin() + 7));
             !rs.eof(); rs.moveNext())
            sameKey.push_back(ReadMainPosLog(rs));
        const std::optional<PosLogsRow> out = PosLogToWrite(table, r, sameKey);
        written = out.has_value();
        if (!out)
            return;
        const BoundSql insert = InsertBound(table, *out);
        MainConn.executeKept(insert.sql, insert.args);
    });
    return written;
}

void UploadPosLogs(const UploadMonth& m, UploadProgress& progress)
{
    const QString table = QStringLiteral("PosLogs") + m.suffix;
    // The rows are collected first because a run may have to be gone through twice, and PosLogsRec
    // holds only one at a time.
    std::vector<PosLogsRow> rows;
    for (Recordset rs = PosConn.queryKept(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE PlgYear=? AND PlgMon=? AND ")
                                              + QString::fromUtf16(kPosLogEventRow)
                                              + QStringLiteral(" AND PlgSss1=0 "
                                                               "ORDER BY PlgYear, PlgMon, PlgDay, PlgChtNo, PlgTime, PlgNo, PlgSeq"),
                                          {BoundValue(m.year), BoundValue(m.month)});
         !rs.eof(); rs.moveNext()) {
        ReadPosLogsRec(rs);
        rows.push_back(PosLogsRec);
    }
    const int count = int(rows.size());
    UploadUnits units(kLooseRowsPerUnit, 1);
    for (int first = 0; first < count; first += kLooseRowsPerUnit) {
        const int last = std::min(count, first + kLooseRowsPerUnit);
        const std::vector<PosLogsRow> run(rows.begin() + first, rows.begin() + last);
        // A run is one unit: its main rows read once, its rows written without a savepoint each.
        // Another terminal taking a sequence first undoes the run, which goes again row by row.
        bool again = false;
        try {
            units.begin();
            QHash<QString, std::vector<MainPosLog>> main = ReadMainPosLogs(table, run);
            for (int i = first; i < last; ++i) {
                progress.Count(i + 1, count);
                progress.Bar(60 + (i + 1) * 40 / count);
                progress.Text(CountText(m, QStringLiteral("PosLogs"), i + 1, count));
                PosLogsRec = rows[std::size_t(i)];
                const PosLogsRow& r = PosLogsRec;
                // A key without rows on main gets an empty list here, which then collects what
                // this run writes.
                std::vector<MainPosLog>& sameKey = main[PosLogKey(r)];
                if (const std::optional<PosLogsRow> out = PosLogToWrite(table, r, sameKey)) {
                    const BoundSql insert = InsertBound(table, *out);
                    MainConn.executeKept(insert.sql, insert.args);
                    // Main was read once for the run, so its own inserts must be added by hand.
                    // With sequence 1 taken on main by another row, local rows 1 and 2 of the same
                    // key become 2 and 3; without this line the second would try 2 again and force
                    // the run to be undone.
                    sameKey.push_back({out->PlgSeq, out->PlgPosNo, out->PlgPsnKey, out->PlgSel, out->PlgText1,
                                       out->PlgText2, out->PlgText3});
                }
                // Marked also when nothing was written, because main has the row then; otherwise
                // each upload would pick it up again.
                MarkPosLogSent(table, r);
                units.rowDone();
            }
        } catch (const PosError& e) {
            // Only a taken key is worth a second try; every other error ends the upload of the
            // audit rows.
            if (e.kind() != PosError::UniqueViolation)
                throw;
            again = true;
        }
        if (!again)
            continue;
        // The undo takes back the whole run, so the second pass starts at its first row and not at
        // the one that clashed.
        units.undo();
        for (int i = first; i < last; ++i) {
            // InsertServerPosLog takes its row from PosLogsRec, which still holds the row the
            // first pass stopped at.
            PosLogsRec = rows[std::size_t(i)];
            units.begin();
            InsertServerPosLog(m.suffix);
            MarkPosLogSent(table, rows[std::size_t(i)]);
            units.rowDone();
        }
    }
    units.finish();
}

// Unlike the other two kinds, these rows are removed from the terminal once main has them. Rows
// with TemSss1 other than 0, or without a day or slip number above 0, stay where they are.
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
        // Reached only when the insert did not throw, so a row that failed to reach main is not
        // lost here.
        PosConn.executeKept(QStringLiteral("DELETE FROM TemData WHERE TemYear=? AND TemMon=? AND TemDay=? AND TemDate=? "
                                            "AND TemChtNo=?"),
                        {BoundValue(r.TemYear), BoundValue(r.TemMon), BoundValue(r.TemDay), BoundValue(r.TemDate),
                         BoundValue(r.TemChtNo)});
        units.rowDone();
    }
    units.finish();
}

} // namespace upload
