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

QString gsPosLogsInsSql(int16_t yymm)
{
    const QString pad(19, QLatin1Char(' '));
    return QStringLiteral("Insert Into PosLogs") + MonthSuffix(yymm)
        + QStringLiteral("(PlgYear, PlgMon, PlgDay, PlgDate, PlgChtNo, PlgTime, PlgNo, PlgSeq, ")
        + pad + QStringLiteral("PlgPosNo, PlgPsnKey, PlgSel, PlgText1, PlgText2, PlgText3, PlgSetDate, ")
        + pad + QStringLiteral("PlgSss1, PlgSss2, PlgSss3, PlgSss4, PlgSss5) Values(")
        + RowValues(PosLogsRec) + QLatin1Char(')');
}

PosLogsRow MakePosLogsRow(int32_t row, int16_t kind, const QString& text1, const QString& text2, const QString& text3)
{
    const QDateTime now = platform::Now();
    const QDate today = now.date();
    PosLogsRow r;
    r.PlgYear = int16_t(today.year());
    r.PlgMon = int16_t(today.month());
    r.PlgDay = int16_t(today.day());
    r.PlgDate = today.toString(QStringLiteral("yyyyMMdd"));
    r.PlgChtNo = ToInt32(CurNz(GetSetting(QStringLiteral("goSetBFChtNo"))));
    r.PlgTime = now.time().toString(QStringLiteral("hhmmss"));
    r.PlgNo = row;
    r.PlgPosNo = PosSettings.giSetPosNo;
    r.PlgPsnKey = LoginUser.LogPsnKey;
    r.PlgSel = kind;
    r.PlgText1 = text1;
    r.PlgText2 = text2;
    r.PlgText3 = text3;
    r.PlgSetDate = QStringLiteral("%1%2%3")
                       .arg(WorkDate.Year, 4, 10, QLatin1Char('0'))
                       .arg(WorkDate.Month, 2, 10, QLatin1Char('0'))
                       .arg(WorkDate.Day, 2, 10, QLatin1Char('0'));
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
    return {QStringLiteral("SELECT max(PlgSeq)+1 AS PlgSeq FROM PosLogs") + MonthSuffix(PosLogsMonth(r))
                + QStringLiteral(" WHERE PlgYear=? AND PlgMon=? AND PlgDay=? AND PlgDate=? AND PlgChtNo=? AND PlgTime=? "
                                 "AND PlgNo=?"),
            {BoundValue(r.PlgYear), BoundValue(r.PlgMon), BoundValue(r.PlgDay), BoundValue(r.PlgDate),
             BoundValue(r.PlgChtNo), BoundValue(r.PlgTime), BoundValue(r.PlgNo)}};
}

BoundSql PosLogsInsBound(const PosLogsRow& r)
{
    QStringList names;
    PosLogsRow::each(r, [&](const char* name, const auto&) { names << QString::fromLatin1(name); });
    return {QStringLiteral("INSERT INTO PosLogs") + MonthSuffix(PosLogsMonth(r)) + u'(' + names.join(u',')
                + QStringLiteral(") VALUES(") + Placeholders(std::size_t(names.size())) + u')',
            RowArgs(r)};
}

int32_t PosLogsSeqFrom(const QVariant& nextSeq, int32_t firstSeq)
{
    return nextSeq.isNull() ? firstSeq : ToInt32(Recordset::money(nextSeq));
}

void WritePosLog(int32_t row, int16_t kind, const QString& text1, const QString& text2, const QString& text3,
                 int32_t firstSeq)
{
    // The scans' rows handed to the audit writer come first.
    WaitForQueuedPosLogs();
    PosLogsRec = MakePosLogsRow(row, kind, text1, text2, text3);
    PosLogsRow& r = PosLogsRec;
    // The statements of gsPosLogsInsSql and its sequence query, with the values bound and the
    // statements kept prepared: a sale's commit writes one row inside its transaction.
    const BoundSql next = PosLogsNextSeqBound(r);
    const Recordset rs = MainConn.queryKept(next.sql, next.args);
    r.PlgSeq = PosLogsSeqFrom(rs.eof() ? QVariant() : rs.value(0), firstSeq);
    const BoundSql insert = PosLogsInsBound(r);
    MainConn.executeKept(insert.sql, insert.args);
}
