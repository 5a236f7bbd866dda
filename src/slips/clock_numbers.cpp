#include "slips/clock_numbers.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/services.h"
#include "slips/text_date_routines.h"

NowPartsRec NowParts;

void TakeNowParts()
{
    const QString hhmmss = platform::Now().time().toString(QStringLiteral("HHmmss"));
    NowParts.Hour = int16_t(hhmmss.left(2).toInt());
    NowParts.Minute = int16_t(hhmmss.mid(2, 2).toInt());
    NowParts.Second = int16_t(hhmmss.mid(4, 2).toInt());
    // The hour after midnight counts as hour 24, so its numbers stay above the day's others.
    if (NowParts.Hour == 0)
        NowParts.Hour = 24;
}

int32_t MakeTimeChtNo(int16_t kind)
{
    TakeNowParts();
    const QString text = (QStringLiteral("00") + QString::number(NowParts.Hour)).right(2)
        + (QStringLiteral("00") + QString::number(NowParts.Minute)).right(2)
        + (QStringLiteral("0") + QString::number(PosSettings.giSetPosNo)).right(1) + QStringLiteral("0");
    const int32_t number = ToInt32(ReadLeadingNumber(text));
    if (kind == 1)
        return FindFreePanChitNo(number);
    if (kind == 2)
        return FindFreePanChitTNo(number);
    return number;
}

namespace {

int32_t FindFree(Connection& conn, const QString& fromTable, int32_t number)
{
    for (;;) {
        const QString sql = QStringLiteral(" Select  PctChtNo ") + fromTable
            + FormatYymm(WorkDate.Year, WorkDate.Month) + QStringLiteral(" ")
            + QStringLiteral(" Where   PctYear=") + QString::number(WorkDate.Year) + QStringLiteral(" ")
            + QStringLiteral("   And   PctMon=") + QString::number(WorkDate.Month) + QStringLiteral(" ")
            + QStringLiteral("   And   PctDay=") + QString::number(WorkDate.Day) + QStringLiteral(" ")
            + QStringLiteral("   And   PctChtNo=") + QString::number(number) + QStringLiteral(" ");
        Recordset rs;
        if (RsOpen(conn, rs, sql) == 0) {
            RsClose(rs);
            return number;
        }
        number = ToInt32(rs.getMoney(QStringLiteral("PctChtNo")) + Currency::fromInt(1));
        RsClose(rs);
    }
}

} // namespace

int32_t FindFreePanChitNo(int32_t number)
{
    return FindFree(MainConn, QStringLiteral(" From    PanChit"), number);
}

int32_t FindFreePanChitTNo(int32_t number)
{
    return FindFree(PosConn, QStringLiteral(" From    PanChitT"), number);
}
