/*
 * Records which slip reversed which, so that a slip is returned only once. StoredSlip fetches a
 * slip's identity from its month's table, FindReversal looks up the reversal stored for it, and
 * WriteReversalKey adds one or throws SlipAlreadyReversed with the one it found.
 * AlreadyReversedText puts such a reversal into words for the user.
 */
#include "slips/slip_reversal.h"

#include "core/pos_error.h"
#include "db/connection.h"
#include "db/schema.h"
#include "slips/slip_values.h"

ReversedSlip ReturnedSlip;

namespace {

// FindReversal reads these by position and WriteReversalKey binds its last five values in this
// order, so all three change together.
const QString kColumns = QStringLiteral("SrvRevDate, SrvRevChtNo, SrvRevPosNo, SrvRevWrtdate, SrvRevWrttime");

// The slip number is left out: the same reversal under another number still counts as the same.
bool SameReversal(const StoredReversal& a, const StoredReversal& b)
{
    return a.Date == b.Date && a.PosNo == b.PosNo && a.Wrtdate == b.Wrtdate && a.Wrttime == b.Wrttime;
}

QString DotDate(const QString& yyyymmdd)
{
    // "20240315" becomes "2024.03.15"; a text of any other length is returned unchanged.
    return yyyymmdd.size() == 8 ? yyyymmdd.left(4) + u'.' + yyyymmdd.mid(4, 2) + u'.' + yyyymmdd.right(2) : yyyymmdd;
}

} // namespace

std::optional<StoredReversal> FindReversal(Connection& conn, const ReversedSlip& slip)
{
    if (!slip.valid())
        return std::nullopt;
    const Recordset rs = conn.query(QStringLiteral("SELECT ") + kColumns
                                        + QStringLiteral(" FROM SlipReversal WHERE SrvDate=? AND SrvPosNo=? AND SrvWrtdate=? "
                                                         "AND SrvWrttime=?"),
                                    {slip.Date.trimmed(), int(slip.PosNo), slip.Wrtdate.trimmed(), slip.Wrttime.trimmed()});
    if (rs.eof())
        return std::nullopt;
    return StoredReversal{rs.getText(0).trimmed(), rs.getInt(1), rs.getInt(2), rs.getText(3).trimmed(), rs.getText(4).trimmed()};
}

std::optional<ReversedSlip> StoredSlip(Connection& conn, const QString& date, int32_t chtNo)
{
    const QString table = QStringLiteral("PanChit") + date.mid(2, 4);
    // The length is tested first, so a malformed date never reaches the schema lookup or a table
    // name in a query.
    if (date.size() != 8 || SchemaTableExists(conn, table) == 0)
        return std::nullopt;
    const Recordset rs = conn.query(QStringLiteral("SELECT PctPosNo, PctWrtdate, PctWrttime, PctHab FROM ") + table
                                        + QStringLiteral(" WHERE PctDate=? AND PctChtNo=?"),
                                    {date, int(chtNo)});
    if (rs.eof())
        return std::nullopt;
    return ReversedSlip{date, chtNo, rs.getInt(0), rs.getText(1).trimmed(), rs.getText(2).trimmed(), rs.getMoney(3)};
}

void WriteReversalKey(Connection& conn, const ReversedSlip& slip, const StoredReversal& reversal)
{
    // Writing the same reversal again is a quiet success, so a caller may repeat the step; a
    // different one is refused.
    if (const std::optional<StoredReversal> there = FindReversal(conn, slip)) {
        if (SameReversal(*there, reversal))
            return;
        throw SlipAlreadyReversed{*there};
    }
    // Another terminal may write its reversal of the slip meanwhile: the key refuses the second.
    const std::optional<PosError> refused = RunUnderSavepoint(conn, [&] {
        // Run under a savepoint so that a refused insert undoes only itself and the lookup below
        // can still run in the caller's transaction.
        conn.execute(QStringLiteral("INSERT INTO SlipReversal (SrvDate, SrvPosNo, SrvWrtdate, SrvWrttime, SrvChtNo, SrvHab, ")
                         + kColumns + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                     {slip.Date.trimmed(), int(slip.PosNo), slip.Wrtdate.trimmed(), slip.Wrttime.trimmed(), int(slip.ChtNo),
                      slips::BoundValue(slip.Hab), reversal.Date.trimmed(), int(reversal.ChtNo), int(reversal.PosNo),
                      reversal.Wrtdate.trimmed(), reversal.Wrttime.trimmed()});
    });
    if (!refused)
        return;
    // The second lookup tells who came first. If it finds nothing, or the error is of another
    // kind, the original error goes on to the caller.
    if (refused->kind() == PosError::UniqueViolation)
        if (const std::optional<StoredReversal> there = FindReversal(conn, slip))
            throw SlipAlreadyReversed{*there};
    throw *refused;
}

QString AlreadyReversedText(const QString& slipDate, int32_t slipNo, const StoredReversal& by)
{
    // Each arg call fills the lowest marker left, so the calls must follow the order %1 to %5.
    return QStringLiteral("이미 반품된 전표입니다. 다시 반품하지 않습니다.\r\n원래 전표: %1 %2번\r\n반품 전표: %3 %4번 (포스 %5)")
        .arg(DotDate(slipDate))
        .arg(slipNo)
        .arg(DotDate(by.Date))
        .arg(by.ChtNo)
        .arg(by.PosNo);
}
