/*
 * Posts a change of a customer's amount and points as a numbered ledger row plus an update of the
 * customer's totals, and converts between points and amounts. A posting reads the balances, picks
 * a number, inserts the row, adds to the totals, reads them back and commits, all in one
 * transaction. If the commit's answer is lost, the row itself is looked up to decide whether the
 * posting counts as written. The conversions use no database and work on magnitudes, putting the
 * sign back last.
 */
#include "customer/points_ledger.h"

#include "core/pos_error.h"
#include "core/values.h"
#include "db/connection.h"

#include <cmath>

namespace {

// Text that is too short or not a number gives 0; for "20240315", from 4 with length 2 gives 3.
int DatePart(const QString& date, int from, int length)
{
    return date.mid(from, length).toInt();
}

// Columns, placeholders and arguments are three parallel lists, and the optional CwjComNo must sit
// right after CwjDate in each of them. The CwjN columns are computed from the balances passed in,
// not read back from the customer.
void InsertRow(Connection& conn, const LedgerPosting& p, int32_t no, Currency beforeAmount, Currency beforePoints)
{
    const bool server = p.comNo.has_value();
    QString sql = QStringLiteral("INSERT INTO ") + p.table
                  + QStringLiteral(" (CwjKey, CwjYear, CwjMon, CwjDay, CwjDate, ")
                  + (server ? QStringLiteral("CwjComNo, ") : QString())
                  + QStringLiteral("CwjChtNo, CwjGdsKey, CwjGods, CwjPsn, CwjYVelda, CwjYJumsu, CwjRVelda, CwjVelda, "
                                   "CwjJumsu, CwjNVelda, CwjNJumsu, CwjWrtdate, CwjWrttime, CwjBigo, CwjSss1, CwjSss2, "
                                   "CwjSss3, CwjSss4, CwjSss5) VALUES (?,?,?,?,?,")
                  + (server ? QStringLiteral("?,") : QString()) + QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    SqlArgs args{p.cstKey, DatePart(p.date, 0, 4), DatePart(p.date, 4, 2), DatePart(p.date, 6, 2), p.date};
    if (server)
        args.emplace_back(*p.comNo);
    for (const SqlValue& v : SqlArgs{no, 0, p.goods, p.person, beforeAmount, beforePoints, Currency(), p.amount, p.points,
                                     beforeAmount + p.amount, beforePoints + p.points, p.date, p.time, p.memo, p.kind, 0, 0,
                                     0, 0})
        args.push_back(v);
    conn.execute(sql, args);
}

} // namespace

// Relies on the rows coming in number order: 1, 1, 2, 4 gives 3, as the repeated 1 is skipped and
// the gap before 4 ends the search. No rows gives 1.
int32_t FirstFreeLedgerNo(Connection& conn, const QString& table, Currency cstKey, const QString& date)
{
    const Recordset rs = conn.query(QStringLiteral("SELECT CwjChtNo FROM ") + table
                                        + QStringLiteral(" WHERE CwjKey=? AND CwjDate=? ORDER BY CwjKey, CwjDate, CwjChtNo"),
                                    {cstKey, date});
    int32_t next = 1;
    for (Recordset r = rs; !r.eof(); r.moveNext()) {
        const int32_t n = r.getInt(0);
        if (n < next)
            continue;   // the same number of another store
        if (n != next)
            break;
        ++next;
    }
    return next;
}

LedgerResult PostLedger(Connection& conn, const LedgerPosting& p)
{
    LedgerResult r;
    TransScope trans(conn);
    const Recordset cst =
        conn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu FROM CstCode WHERE CcdKey=?"), {p.cstKey});
    if (cst.eof()) {
        r.customerMissing = true;
        return r;   // rolled back
    }
    r.beforeAmount = CurNz(cst.value(0));
    r.beforePoints = CurNz(cst.value(1));
    // The savepoint confines a failed insert, so the transaction can go on and look for a number
    // again. Only a first unique violation is retried; a second one, or another error, leaves the
    // function and rolls everything back.
    for (int attempt = 0;; ++attempt) {
        r.chtNo = FirstFreeLedgerNo(conn, p.table, p.cstKey, p.date);
        const std::optional<PosError> failed =
            RunUnderSavepoint(conn, [&] { InsertRow(conn, p, r.chtNo, r.beforeAmount, r.beforePoints); });
        if (!failed)
            break;
        if (failed->kind() != PosError::UniqueViolation || attempt > 0)
            throw *failed;
    }
    SqlArgs args;
    if (p.setLastDate)
        args.emplace_back(p.date);
    // The order must match the SET list below: running amount and points first, then the balances,
    // with the optional date before them and the key last.
    for (const Currency v : {p.runningAmount, p.runningPoints, p.amount, p.points})
        args.emplace_back(v);
    args.emplace_back(p.cstKey);
    conn.execute(QStringLiteral("UPDATE CstCode SET ") + (p.setLastDate ? QStringLiteral("CcdLpdate=?, ") : QString())
                     + QStringLiteral("CcdTvelda=CcdTvelda+?, CcdTjumsu=CcdTjumsu+?, CcdVelda=CcdVelda+?, "
                                      "CcdJumsu=CcdJumsu+? WHERE CcdKey=?"),
                 args);
    // Read back instead of computed, because the UPDATE adds to whatever the customer's row holds
    // at that moment.
    const Recordset after = conn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu FROM CstCode WHERE CcdKey=?"), {p.cstKey});
    r.afterAmount = CurNz(after.value(0));
    r.afterPoints = CurNz(after.value(1));
    try {
        trans.commit();
    } catch (const PosError& e) {
        // Any other commit failure goes straight to the caller; only an unknown outcome is worth
        // looking up.
        if (e.kind() != PosError::CommitInDoubt)
            throw;
        // Taken for unwritten, a posting saved again would be added twice: look for the row.
        const std::optional<bool> stored = LedgerRowStored(conn, p, r.chtNo);
        if (!stored) {
            r.inDoubt = true;
            return r;
        }
        // Known not to be stored, so the original commit error goes on to the caller.
        if (!*stored)
            throw;
    }
    r.written = true;
    return r;
}

std::optional<bool> LedgerRowStored(Connection& conn, const LedgerPosting& p, int32_t chtNo)
{
    // The number alone does not prove the row is this posting's, since another posting may hold
    // it; time, amounts, kind and memo must match too. The query has to run on the connection
    // handed in, which may be a new link and not conn.
    return SettleCommitInDoubt(conn, [&](Connection& c) {
        QString sql = QStringLiteral("SELECT count(*) FROM ") + p.table
                      + QStringLiteral(" WHERE CwjKey=? AND CwjDate=? AND CwjChtNo=? AND CwjWrttime=? AND CwjVelda=? "
                                       "AND CwjJumsu=? AND CwjSss1=? AND CwjBigo=?");
        SqlArgs args{p.cstKey, p.date, chtNo, p.time, p.amount, p.points, p.kind, p.memo};
        if (p.comNo) {
            sql += QStringLiteral(" AND CwjComNo=?");
            args.emplace_back(*p.comNo);
        }
        return c.query(sql, args).getInt(0) > 0;
    });
}

// A pointsPerUnit of 0 counts as 1. For example, 10 points at 100 won per 3 points make 1000,
// which divided by 3 and cut gives 333.33; -10 points give -333.33.
Currency PointsToAmount(Currency points, int32_t wonPerUnit, int32_t pointsPerUnit)
{
    if (pointsPerUnit == 0)
        pointsPerUnit = 1;
    Currency v = points * int64_t(wonPerUnit);
    if (v < Currency())
        v = -v;
    // Cut (not rounded) to two decimals.
    const int64_t cents = v.raw() / 100 / pointsPerUnit;
    const Currency amount = Currency::fromRaw(cents * 100);
    return points > Currency() ? amount : -amount;
}

Currency AmountToPoints(Currency amount, int32_t wonPerUnit, int32_t pointsPerUnit, Currency addend)
{
    if (pointsPerUnit == 0)
        pointsPerUnit = 1;
    // Zero is refused here, unlike pointsPerUnit, because this one is the divisor.
    if (wonPerUnit == 0)
        throw PosError(kErrDivideByZero, QStringLiteral("Division by zero"), PosError::DivideByZero);
    // The sign is dropped before the addend goes in, so rounding is the same both ways: 1950 at
    // 100 won per point with addend 0.5 gives 19.5, then 20, and -1950 gives -20.
    const double units = std::fabs(amount.toDouble() / double(wonPerUnit) * double(pointsPerUnit));
    const Currency whole = (Currency::fromDouble(units) + addend).truncate();
    return amount > Currency() ? whole : -whole;
}

Currency PointsAddend(int16_t mode)
{
    // Raw values are ten-thousandths, so 9000 is 0.9. As the sum is truncated afterwards, mode 0
    // lifts 3.1 to 4 but leaves 3.05 at 3, and mode 1 rounds halves up.
    switch (mode) {
    case 0: return Currency::fromRaw(9000);
    case 1: return Currency::fromRaw(5000);
    default: return Currency();
    }
}
