/*
 * Holds the held sale and the delivery hold in global records, fills them from recordset rows and
 * turns them into Insert statements. A read routine loads the header or one line at a time; the
 * save routines then call the statement functions, which render whatever the globals contain at
 * that moment. Nothing here executes SQL, so the caller must put the final slip number into the
 * records before asking for a statement. Both kinds of hold go through the same three statement
 * builders and differ only in table name and column prefix.
 */
#include "slips/hold_records.h"

#include "slips/slip_reader.h"
#include "slips/slip_values.h"

using namespace slips;

// The held sale has two sets of records: rows are read into the plain ones, while the Insert
// statements are built from the T ones. The delivery hold has a single set that serves both
// purposes.
WatChitRow WatChitRec, WatChitTRec;
WatGodsLines WatGodsRec, WatGodsTRec;
WatGodsSpeedLines WatGodsSpeedRec, WatGodsTSpeedRec;
BdlChitRow BdlChitRec;
BdlGodsLines BdlGodsRec;
BdlGodsSpeedLines BdlGodsSpeedRec;

void ClearWatChitRec() { WatChitRec = WatChitRow{}; }
void ClearWatChitTRec() { WatChitTRec = WatChitRow{}; }
void ClearWatGodsRec() { ClearLines(WatGodsRec, 1, kLastLine); }
void ClearWatGodsTRec() { ClearLines(WatGodsTRec, 1, kLastLine); }
void ClearWatGodsSpeedRec() { ClearLines(WatGodsSpeedRec, 1, kLastLine); }
void ClearBdlChitRec() { BdlChitRec = BdlChitRow{}; }
void ClearBdlGodsRec() { ClearLines(BdlGodsRec, 1, kLastLine); }
void ClearBdlGodsSpeedRec() { ClearLines(BdlGodsSpeedRec, 1, kLastLine); }

void ReadWatChitRec(const Recordset& row) { ReadRow(row, WatChitRec); }
void ReadWatGodsRec(const Recordset& row, int32_t line)
{
    CheckIndex(line, kLastLine, "WatGodsRec");
    ReadLine(row, WatGodsRec, line);
}
void ReadWatGodsSpeedRec(const Recordset& row, int32_t line)
{
    CheckIndex(line, kLastLine, "WatGodsSpeedRec");
    ReadLine(row, WatGodsSpeedRec, line);
}
void ReadBdlChitRec(const Recordset& row) { ReadRow(row, BdlChitRec); }
void ReadBdlGodsRec(const Recordset& row, int32_t line)
{
    CheckIndex(line, kLastLine, "BdlGodsRec");
    ReadLine(row, BdlGodsRec, line);
}
void ReadBdlGodsSpeedRec(const Recordset& row, int32_t line)
{
    CheckIndex(line, kLastLine, "BdlGodsSpeedRec");
    ReadLine(row, BdlGodsSpeedRec, line);
}

namespace {

// The column lists of both hold kinds differ only in their first letter: %1 is W or B.
QString chitIns(const QString& table, QChar p, const QString& values)
{
    // The padding only puts blanks between the parts of the statement. One arg(p) call replaces
    // every %1, so W turns %1ctYear into WctYear. The values are appended after that call, so a %1
    // inside them is left alone. The columns are matched to the values by position alone, so this
    // list has to keep the order of HOLD_CHIT_FIELDS.
    const QString pad(19, QLatin1Char(' '));
    return (QStringLiteral("Insert into ") + table + QLatin1Char('(')
            + pad + QStringLiteral("%1ctYear, %1ctMon, %1ctDay, %1ctDate, %1ctChtno, ")
            + pad + QStringLiteral("%1ctPosNo, %1ctTrsKey, %1ctPsnKey, %1ctHab, %1ctTax, ")
            + pad + QStringLiteral("%1ctGum, %1ctBuga, %1ctNtx, %1ctGaSel, %1ctHalSel, ")
            + pad + QStringLiteral("%1ctCSTKey, %1ctWrtdate, %1ctWrttime, %1ctCommit, ")
            + pad + QStringLiteral("%1ctSss1, %1ctSss2, %1ctSss3, %1ctSss4, %1ctSss5) Values("))
               .arg(p)
        + values + QLatin1Char(')');
}

QString godsIns(const QString& table, QChar p, const QString& values)
{
    // Goods text needs the same care as the header: prefix first, values last, columns in the
    // order of HOLD_GODS_FIELDS.
    const QString pad(20, QLatin1Char(' '));
    return (QStringLiteral("Insert into ") + table + QLatin1Char('(')
            + pad + QStringLiteral("%1cgYear, %1cgMon, %1cgDay, %1cgDate, %1cgChtno, %1cgSeqNo, %1cgGdsKey, ")
            + pad + QStringLiteral("%1cgSu, %1cgDanga, %1cgGum, %1cgDC, %1cgTax, %1cgCommit, %1cgSss1, %1cgSss2, ")
            + pad + QStringLiteral("%1cgSss3, %1cgSss4, %1cgSss5 ) Values("))
               .arg(p)
        + values + QLatin1Char(')');
}

QString speedIns(const QString& table, QChar p, const QString& values)
{
    // The values here include the free text of a grid row, which may itself contain %1; appending
    // them after arg(p) keeps that text unchanged.
    const QString pad(20, QLatin1Char(' '));
    return (QStringLiteral("Insert into ") + table + QLatin1Char('(')
            + pad + QStringLiteral("%1cgSYear, %1cgSMon, %1cgSDay, %1cgSDate, %1cgSChtno, %1cgSSeqNo, %1cgSText, ")
            + pad + QStringLiteral("%1cgSCommit, %1cgSSss1, %1cgSSss2, %1cgSSss3, %1cgSSss4, %1cgSSss5 ) Values("))
               .arg(p)
        + values + QLatin1Char(')');
}

template <class R>
QString lineValues(const R& r, int32_t line, const char* what)
{
    // The line is checked before the arrays are indexed; what names the record for the check.
    CheckIndex(line, kLastLine, what);
    return LineValues(r, line);
}

} // namespace

QString gsWatChitTInsSql()
{
    // Reads the T copy, so a change made to WatChitRec after the copy was taken does not reach the
    // statement.
    return chitIns(QStringLiteral("WatChitT"), QLatin1Char('W'), RowValues(WatChitTRec));
}
QString gsWatGodsTInsSql(int32_t line)
{
    return godsIns(QStringLiteral("WatGodsT"), QLatin1Char('W'), lineValues(WatGodsTRec, line, "WatGodsTRec"));
}
QString gsWatGodsTSpeedInsSql(int32_t line)
{
    return speedIns(QStringLiteral("WatGodsTSpeed"), QLatin1Char('W'),
                    lineValues(WatGodsTSpeedRec, line, "WatGodsTSpeedRec"));
}
QString gsBdlChitInsSql()
{
    return chitIns(QStringLiteral("BdlChit"), QLatin1Char('B'), RowValues(BdlChitRec));
}
QString gsBdlGodsInsSql(int32_t line)
{
    return godsIns(QStringLiteral("BdlGods"), QLatin1Char('B'), lineValues(BdlGodsRec, line, "BdlGodsRec"));
}
QString gsBdlGodsSpeedInsSql(int32_t line)
{
    return speedIns(QStringLiteral("BdlGodsSpeed"), QLatin1Char('B'),
                    lineValues(BdlGodsSpeedRec, line, "BdlGodsSpeedRec"));
}
