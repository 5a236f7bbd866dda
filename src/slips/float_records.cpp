/*
 * Holds the shared float and interim-closing records and builds the SQL text that writes them. A
 * caller clears a record, fills it and then asks for its insert, which takes the values from the
 * record at that moment. The functions return text and run nothing, so transactions are left to
 * the caller, as in SaveInitGum.
 */
#include "slips/float_records.h"

#include "core/session.h"
#include "core/settings.h"
#include "slips/slip_values.h"

using namespace slips;

InitGumRow InitGumRec;
InitGumLogRow InitGumLogRec;
TemChitRow TemChitRec;
TemDetailRow TemDetailRec;
TemInitGumRow TemInitGumRec;

void ClearInitGumRec() { InitGumRec = InitGumRow{}; }
void ClearInitGumLogRec() { InitGumLogRec = InitGumLogRow{}; }
void ClearTemChitRec() { TemChitRec = TemChitRow{}; }
void ClearTemDetailRec() { TemDetailRec = TemDetailRow{}; }
void ClearTemInitGumRec() { TemInitGumRec = TemInitGumRow{}; }

// The key comes from the current settings and login, not from InitGumRec. The insert uses the
// record's own terminal and cashier, so the two must agree for the new row to replace the old one.
QString gsInitGumDelSql()
{
    return QStringLiteral("Delete From InitGum Where IntPosNo=") + StmtValue(int16_t(PosSettings.giSetPosNo))
        + QStringLiteral(" And IntPsnKey=") + StmtValue(LoginUser.LogPsnKey);
}

QString gsInitGumInsSql()
{
    // The column names are written out by hand and must stay in the order of INITGUM_FIELDS, as
    // RowValues supplies values without names.
    return QStringLiteral(" Insert Into InitGum(IntPosNo, IntPsnKey, IntDate, IntTime, IntInitGum, ")
        + QString(21, QLatin1Char(' ')) + QStringLiteral("IntHab, IntNGum, IntBGum, IntMidGum) ")
        + QStringLiteral(" Values(") + RowValues(InitGumRec) + QLatin1Char(')');
}

QString gsInitGumLogInsSql()
{
    // The padding is plain blanks between columns and has no effect on the statement.
    const QString pad(24, QLatin1Char(' '));
    return QStringLiteral(" Insert Into InitGumLog(IntYear, IntMon, IntDay, IntDate, IntSeqNo, ")
        + pad + QStringLiteral("IntPosNo, IntPsnKey, IntInitGum, IntHab, ")
        + pad + QStringLiteral("IntNGum, IntBGum, IntMidGum, IntMoney, IntCard, ")
        + pad + QStringLiteral("IntCSobi, IntOiSang, IntWrtDate, IntWrtTime,")
        + pad + QStringLiteral("IntGuBun, IntGuBun1)")
        + QStringLiteral(" Values(") + RowValues(InitGumLogRec) + QLatin1Char(')');
}

QString gsTemChitInsSql()
{
    return QStringLiteral(" Insert Into TemChit(TemDate,TemTime,TemPsnKey,TemChtNo,TemBigo,TemSss1,TemSss2,TemSss3,TemSss4,TemSss5)")
        + QStringLiteral(" Values(") + RowValues(TemChitRec) + QLatin1Char(')');
}

QString gsTemDetailInsSql()
{
    return QStringLiteral(" Insert Into TemDetail(TmdDate,TmdPsnKey,TmdChtNo,TmdSeq,TmdPctDate,TmdPctChtNo,")
        + QString(23, QLatin1Char(' ')) + QStringLiteral("TmdSss1,TmdSss2,TmdSss3,TmdSss4,TmdSss5)")
        + QStringLiteral(" Values(") + RowValues(TemDetailRec) + QLatin1Char(')');
}

QString gsTemInitGumInsSql()
{
    // A field added to TEMINITGUM_FIELDS needs its column here at the same place, or values land
    // under the wrong names.
    return QStringLiteral(" Insert Into TemInitGum(TmiDate,TmiPsnKey,TmiChtNo,TmiIntDate,TmiIntTime,TmiInitGum,TmiHab,TmiNGum,TmiBGum,TmiMidGum,")
        + QString(24, QLatin1Char(' ')) + QStringLiteral("TmiMoney,TmiCard,TmiCSobi,TmiOiSang,TmiSss1,TmiSss2,TmiSss3,TmiSss4,TmiSss5)")
        + QStringLiteral(" Values(") + RowValues(TemInitGumRec) + QLatin1Char(')');
}
