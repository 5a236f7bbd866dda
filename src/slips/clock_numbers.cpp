/*
 * Builds a slip number from the clock and, for kinds 1 and 2, has it raised past numbers already
 * in use. The time comes from the clock, but the search looks at the work date's slips.
 */
#include "slips/clock_numbers.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/services.h"
#include "slips/slip_numbering.h"
#include "slips/text_date_routines.h"

NowPartsRec NowParts;

// All three parts come from one reading, so they cannot straddle a minute change.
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
    // Padding keeps each part at its fixed width: 00:07 on terminal 12 gives 24, 07, 2 and 0, so
    // 240720. Terminals 2 and 12 share a number within a minute, which the free-number search then
    // has to separate.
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

// The table name takes the work month's suffix, so that month's table must exist.
int32_t FindFree(Connection& conn, const QString& table, int32_t number)
{
    return FirstFreeNumber(conn, table + FormatYymm(WorkDate.Year, WorkDate.Month),
                           {QStringLiteral("PctYear"), QStringLiteral("PctMon"), QStringLiteral("PctDay")},
                           {SqlValue(int(WorkDate.Year)), SqlValue(int(WorkDate.Month)), SqlValue(int(WorkDate.Day))},
                           QStringLiteral("PctChtNo"), number);
}

} // namespace

int32_t FindFreePanChitNo(int32_t number)
{
    return FindFree(MainConn, QStringLiteral("PanChit"), number);
}

int32_t FindFreePanChitTNo(int32_t number)
{
    return FindFree(PosConn, QStringLiteral("PanChitT"), number);
}
