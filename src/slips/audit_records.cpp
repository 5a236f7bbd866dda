/*
 * Builds the audit rows and the SQL that numbers and stores them. MakePosLogsRow fills a row from
 * the clock, the settings, the login and the work date, and PosLogsInsNextSeqBound turns it into
 * one insert that takes its sequence number from the table itself. WritePosLog runs the steps in
 * order on MainConn and leaves the row in the shared PosLogsRec. The audit queue uses the same row
 * and insert builders, but runs the insert on a connection of its own.
 */
#include "slips/audit_records.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/month_tables.h"
#include "platform/services.h"
#include "slips/audit_queue.h"
#include "slips/slip_reader.h"
#include "slips/slip_values.h"


using namespace slips;

PosLogsRow PosLogsRec;
TemDataRow TemDataRec;

void ClearPosLogsRec() { PosLogsRec = PosLogsRow{}; }
void ReadPosLogsRec(const Recordset& rs) { ReadRow(rs, PosLogsRec); }
void ClearTemDataRec() { TemDataRec = TemDataRow{}; }
void ReadTemDataRec(const Recordset& rs) { ReadRow(rs, TemDataRec); }

// The values come from the shared PosLogsRec, PlgSeq included, so the record must be filled and
// numbered before the call. yymm only picks the table and is not compared with the record's date.
// The column list must match the order in which RowValues gives the fields.
QString gsPosLogsInsSql(int16_t yymm)
{
    const QString pad(19, QLatin1Char(' '));
    return QStringLiteral("Insert Into PosLogs") + MonthSuffix(yymm)
        + QStringLiteral("(PlgYear, PlgMon, PlgDay, PlgDate, PlgChtNo, PlgTime, PlgNo, PlgSeq, ")
        + pad + QStringLiteral("PlgPosNo, PlgPsnKey, PlgSel, PlgText1, PlgText2, PlgText3, PlgSetDate, ")
        + pad + QStringLiteral("PlgSss1, PlgSss2, PlgSss3, PlgSss4, PlgSss5) Values(")
        + RowValues(PosLogsRec) + QLatin1Char(')');
}

namespace {

// Digits of a number, zero-padded to width: an audit row is made on every scan.
void PutDigits(QString& s, int v, int width)
{
    // Fills the last width places of s from the right, so s must already be that long. 7 with
    // width 2 gives 07; higher digits are cut off, so 123 gives 23. v must not be negative, as v %
    // 10 would then give no digit.
    for (int i = width - 1; i >= 0; --i, v /= 10)
        s[s.size() - width + i] = QChar(u'0' + v % 10);
}

QString Digits(std::initializer_list<std::pair<int, int>> parts)
{
    QString s;
    for (const auto& [v, width] : parts) {
        // The text grows first because PutDigits overwrites its tail: {2024, 4}, {3, 2}, {5, 2}
        // become 20240305.
        s.resize(s.size() + width);
        PutDigits(s, v, width);
    }
    return s;
}

} // namespace

PosLogsRow MakePosLogsRow(int32_t row, int16_t kind, const QString& text1, const QString& text2, const QString& text3)
{
    // The clock is read once, so the date and time fields cannot fall on different sides of
    // midnight.
    const QDateTime now = platform::Now();
    const QDate today = now.date();
    const QTime time = now.time();
    // PlgSeq is not set here; the number is taken when the row is inserted.
    PosLogsRow r;
    r.PlgYear = int16_t(today.year());
    r.PlgMon = int16_t(today.month());
    r.PlgDay = int16_t(today.day());
    r.PlgDate = Digits({{today.year(), 4}, {today.month(), 2}, {today.day(), 2}});
    r.PlgChtNo = ToInt32(CurNz(GetSetting(QStringLiteral("goSetBFChtNo"))));
    r.PlgTime = Digits({{time.hour(), 2}, {time.minute(), 2}, {time.second(), 2}});
    r.PlgNo = row;
    r.PlgPosNo = PosSettings.giSetPosNo;
    r.PlgPsnKey = LoginUser.LogPsnKey;
    r.PlgSel = kind;
    r.PlgText1 = text1;
    r.PlgText2 = text2;
    r.PlgText3 = text3;
    r.PlgSetDate = Digits({{WorkDate.Year, 4}, {WorkDate.Month, 2}, {WorkDate.Day, 2}});
    r.PlgSss1 = r.PlgSss2 = r.PlgSss3 = r.PlgSss4 = r.PlgSss5 = 0;
    return r;
}

int16_t PosLogsMonth(const PosLogsRow& r)
{
    // The row goes into the clock's month, whatever the work date.
    return MonthCode(r.PlgYear, r.PlgMon);
}

BoundSql PosLogsNextSeqBound(const PosLogsRow& r)
{
    // max over no rows is NULL, which callers replace with firstSeq; a highest stored 4 gives 5.
    // The arguments must follow the order of the marks.
    return {QStringLiteral("SELECT max(PlgSeq)+1 AS PlgSeq FROM PosLogs") + MonthSuffix(PosLogsMonth(r))
                + QStringLiteral(" WHERE PlgYear=? AND PlgMon=? AND PlgDay=? AND PlgDate=? AND PlgChtNo=? AND PlgTime=? "
                                 "AND PlgNo=?"),
            {BoundValue(r.PlgYear), BoundValue(r.PlgMon), BoundValue(r.PlgDay), BoundValue(r.PlgDate),
             BoundValue(r.PlgChtNo), BoundValue(r.PlgTime), BoundValue(r.PlgNo)}};
}

BoundSql PosLogsInsNextSeqBound(const PosLogsRow& r, int32_t firstSeq)
{
    const BoundSql next = PosLogsNextSeqBound(r);
    // The next-sequence query as the value of the sequence column: one statement numbers and stores.
    const QString seq = QStringLiteral("COALESCE((") + next.sql + QStringLiteral("), ?)");
    QStringList names, values;
    SqlArgs args;
    PosLogsRow::each(r, [&](const char* name, const auto& x) {
        names << QString::fromLatin1(name);
        // The marks are bound by position, so args must grow in step with values: the subquery's
        // seven arguments, then firstSeq, go in exactly where the sequence column falls.
        if (qstrcmp(name, "PlgSeq") == 0) {
            values << seq;
            args.insert(args.end(), next.args.begin(), next.args.end());
            args.push_back(BoundValue(firstSeq));
        } else {
            values << QStringLiteral("?");
            args.push_back(BoundValue(x));
        }
    });
    return {QStringLiteral("INSERT INTO PosLogs") + MonthSuffix(PosLogsMonth(r)) + u'(' + names.join(u',')
                + QStringLiteral(") VALUES(") + values.join(u',') + u')',
            std::move(args)};
}

void EnsurePosLogsMonth(int16_t yymm)
{
    EnsureMainPosLogsTable(yymm);
}

int32_t PosLogsSeqFrom(const QVariant& nextSeq, int32_t firstSeq)
{
    // NULL means no earlier row shares the key, or that the insert handed back no row.
    return nextSeq.isNull() ? firstSeq : ToInt32(Recordset::money(nextSeq));
}

void WritePosLog(int32_t row, int16_t kind, const QString& text1, const QString& text2, const QString& text3,
                 int32_t firstSeq)
{
    // The scans' rows handed to the audit writer come first.
    WaitForQueuedPosLogs();
    PosLogsRec = MakePosLogsRow(row, kind, text1, text2, text3);
    // A reference, so the number stored at the end also reaches PosLogsRec.
    PosLogsRow& r = PosLogsRec;
    // Both the insert and its subquery name this month's table, so it has to exist before they
    // run.
    EnsurePosLogsMonth(PosLogsMonth(r));
    // gsPosLogsInsSql with its sequence query inside, the values bound and the statement kept
    // prepared: one round trip numbers and stores the row (a sale's commit writes one inside its
    // transaction, the screen's reset another) and hands back the number it took.
    const BoundSql insert = PosLogsInsNextSeqBound(r, firstSeq);
    // With the values bound, the text changes only with the month, which lets the kept statement
    // be reused.
    const Recordset rs = MainConn.queryKept(insert.sql + QStringLiteral(" RETURNING PlgSeq"), insert.args);
    r.PlgSeq = PosLogsSeqFrom(rs.eof() ? QVariant() : rs.value(0), firstSeq);
}
