/*
 * Holds the global records of the current sale and builds the SQL that stores their tender and
 * card rows. Callers clear a record, fill it from a recordset or by hand, and then ask for a
 * statement, which reads the global at that moment. The records are shared, so a value changed
 * between filling and building ends up in the statement. Table names take the work month's suffix,
 * whatever date the record itself carries.
 */
#include "slips/sale_records.h"

#include "slips/slip_reader.h"
#include "slips/slip_values.h"

using namespace slips;

// The T set is separate storage, so gsPanChitTInsert can copy the plain set into it and renumber
// the copy without changing the sale.
PanChitRow PanChitRec, PanChitTRec, PanChitPRec;
PanGodsLines PanGodsRec, PanGodsTRec, PanGodsPRec;
PanListRow PanListRec, PanListTRec;
PanCardSlots PanCardRec, PanCardTRec;

void ClearPanChitRec() { PanChitRec = PanChitRow{}; }
void ClearPanChitTRec() { PanChitTRec = PanChitRow{}; }
void ClearPanChitPRec() { PanChitPRec = PanChitRow{}; }
// Goods lines run from 1 to kLastLine, while card slots below run from 0 to kCardSlots - 1; loops
// over these records have to keep to the matching range.
void ClearPanGodsRec() { ClearLines(PanGodsRec, 1, kLastLine); }
void ClearPanGodsTRec() { ClearLines(PanGodsTRec, 1, kLastLine); }
void ClearPanGodsPRec() { ClearLines(PanGodsPRec, 1, kLastLine); }
void ClearPanListRec() { PanListRec = PanListRow{}; }
void ClearPanListTRec() { PanListTRec = PanListRow{}; }
void ClearPanCardRec() { ClearLines(PanCardRec, 0, kCardSlots - 1); }
void ClearPanCardTRec() { ClearLines(PanCardTRec, 0, kCardSlots - 1); }

void ReadPanChitRec(const Recordset& row) { ReadRow(row, PanChitRec); }
void ReadPanChitTRec(const Recordset& row) { ReadRow(row, PanChitTRec); }
void ReadPanGodsRec(const Recordset& row, int32_t line)
{
    // The check comes before ReadLine, which would otherwise write at an index outside the
    // record's arrays.
    CheckIndex(line, kLastLine, "PanGodsRec");
    ReadLine(row, PanGodsRec, line);
}
void ReadPanListRec(const Recordset& row) { ReadRow(row, PanListRec); }
void ReadPanCardRec(const Recordset& row, int32_t slot)
{
    CheckIndex(slot, kCardSlots - 1, "PanCardRec");
    ReadLine(row, PanCardRec, slot);
}

namespace {

// Ends right after the opening bracket of Values, so the caller adds the values and the closing
// bracket. The 25 columns must stay in the order in which RowValues and RowArgs give the fields of
// PanListRow.
QString panListInsHead(const QString& table)
{
    const QString pad(19, QLatin1Char(' '));
    return QStringLiteral("Insert into ") + table + WorkMonthSuffix() + QLatin1Char('(')
        + pad + QStringLiteral("PclYear, PclMon, PclDay, PclDate, PclChtno, PclPosNo, PclPsnKey,")
        + pad + QStringLiteral("PclSel, PclJaSangPum, PclTaSangPum, PclGum01, PclGum02, PclGum03,")
        + pad + QStringLiteral("PclGum04, PclGum05, PclGum06, PclGum07, PclGum08, PclGum09, PclGum10, ")
        + pad + QStringLiteral("PclSss1, PclSss2, PclSss3, PclSss4, PclSss5) Values(");
}

QString panListIns(const QString& table, const PanListRow& r)
{
    return panListInsHead(table) + RowValues(r) + QLatin1Char(')');
}

BoundSql panListInsBound(const QString& table, const PanListRow& r)
{
    SqlArgs args = RowArgs(r);
    // The placeholders are counted before the arguments are moved out; a braced list is evaluated
    // left to right, so this order must stay.
    return {panListInsHead(table) + Placeholders(args.size()) + QLatin1Char(')'), std::move(args)};
}

// The values are written into the text itself. afterDanNo is only spacing, one blank for PanCard
// and two for PanCardT, so the two statements otherwise differ just in table and record.
QString panCardIns(const QString& table, const PanCardSlots& r, int32_t slot, const QString& afterDanNo)
{
    CheckIndex(slot, kCardSlots - 1, "PanCard slot");
    const QString pad(12, QLatin1Char(' '));
    return QStringLiteral("Insert into ") + table + WorkMonthSuffix() + QLatin1Char('(')
        + pad + QStringLiteral("PcdYear, PcdMon, PcdDay, PcdDate, PcdChtNo,PcdPosNo, PcdSeqNo, ")
        + pad + QStringLiteral("PcdCardNo, PcdHalbu, PcdGubun, PcdHabGum, PcdCardGum, PcdMoney, ")
        + pad + QStringLiteral("PcdCmitNo, PcdCmitDate, PcdCDComNo, PcdCDComName, PcdGaMyNo, ")
        + pad + QStringLiteral("PcdDanNo,") + afterDanNo + QStringLiteral("PcdWrtDate, PcdWrtTime, PcdSss1, ")
        + pad + QStringLiteral("PcdSss2, PcdSss3, PcdSss4,PcdSss5) Values(")
        + LineValues(r, slot) + QLatin1Char(')');
}

// The date and number come from the header, not the tender record, so the header must already hold
// the slip to be removed. Terminal and cashier are not tested: every tender row under that number
// and date goes.
QString panListDel(const QString& table, const PanChitRow& chit)
{
    return QStringLiteral("Delete From ") + table + WorkMonthSuffix() + QStringLiteral(" Where PclDate=")
        + StmtValue(chit.PctDate) + QStringLiteral(" And PclChtNo=") + StmtValue(chit.PctChtNo);
}

} // namespace

QString gsPanListInsSql() { return panListIns(QStringLiteral("PanList"), PanListRec); }
QString gsPanListTInsSql() { return panListIns(QStringLiteral("PanListT"), PanListTRec); }
BoundSql PanListInsBound() { return panListInsBound(QStringLiteral("PanList"), PanListRec); }
BoundSql PanListTInsBound() { return panListInsBound(QStringLiteral("PanListT"), PanListTRec); }
QString gsPanCardInsSql(int32_t slot)
{
    return panCardIns(QStringLiteral("PanCard"), PanCardRec, slot, QStringLiteral(" "));
}
QString gsPanCardTInsSql(int32_t slot)
{
    return panCardIns(QStringLiteral("PanCardT"), PanCardTRec, slot, QStringLiteral("  "));
}
QString gsPanListDelSql() { return panListDel(QStringLiteral("PanList"), PanChitRec); }
QString gsPanListTDelSql() { return panListDel(QStringLiteral("PanListT"), PanChitTRec); }
