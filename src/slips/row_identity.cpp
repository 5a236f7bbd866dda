/*
 * Finds which row on MainConn is the copy of a local row on PosConn when the two may carry
 * different numbers. IdentityOf builds a condition with its bound values, LocalRank counts the
 * equal local rows with lower numbers, and MainCopyNumber takes the main row at that same
 * position. InsertRetrying is separate and repeats an insert that lost its number to another row.
 */
#include "slips/row_identity.h"

#include "core/pos_error.h"
#include "core/values.h"

namespace upload {

namespace {

// Tries of a number another terminal's row takes first.
constexpr int kNumberTries = 100;

// The first list is taken by value, so the caller's identity keeps its own arguments and can be
// used for another query.
SqlArgs Joined(SqlArgs a, const SqlArgs& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

Identity IdentityOf(IdentityColumns keys, IdentityColumns others)
{
    Identity id;
    QStringList terms;
    for (const auto& [name, value] : keys) {
        terms << QLatin1String(name) + QStringLiteral("=?");
        id.args.push_back(value);
    }
    // With key A and a text column B the condition becomes A=? AND coalesce(B,'')=?. The value's
    // own type picks the default, so a text column must be passed as a QString.
    for (const auto& [name, value] : others) {
        const bool text = value.variant().typeId() == QMetaType::QString;
        terms << QStringLiteral("coalesce(") + QLatin1String(name)
                + (text ? QStringLiteral(",'')=?") : QStringLiteral(",0)=?"));
        id.args.push_back(value);
    }
    id.where = u' ' + terms.join(QStringLiteral(" AND ")) + u' ';
    return id;
}

int LocalRank(const QString& table, const Identity& id, const QString& numberCol, const SqlValue& localNumber)
{
    return PosConn
        .queryPlanned(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE") + id.where
                       + QStringLiteral(" AND ") + numberCol + QStringLiteral("<?"),
                   Joined(id.args, {localNumber}))
        .getInt(0);
}

std::optional<int32_t> MainCopyNumber(const QString& table, const Identity& id, const QString& numberCol,
                                      const SqlValue& localNumber)
{
    Recordset copies = MainConn.queryPlanned(QStringLiteral("SELECT ") + numberCol + QStringLiteral(" FROM ") + table
                                              + QStringLiteral(" WHERE") + id.where + QStringLiteral(" ORDER BY ")
                                              + numberCol,
                                          id.args);
    // Nothing alike on the main database (the usual case): no need to count the local rows.
    if (copies.recordCount() == 0)
        return std::nullopt;
    // The rank counts from 0. With main copies numbered 12 and 40, rank 1 gives 40, while rank 2
    // has no copy and gives nullopt.
    const int rank = LocalRank(table, id, numberCol, localNumber);
    if (copies.recordCount() <= rank)
        return std::nullopt;
    copies.move(rank);
    return ToInt32(copies.getMoney(0));
}

void InsertRetrying(Connection& conn, const std::function<void()>& attempt)
{
    for (int tries = 1;; ++tries) {
        const std::optional<PosError> err = RunUnderSavepoint(conn, attempt);
        if (!err)
            return;
        // Only a unique violation is tried again; other errors, and the violation of the hundredth
        // try, go to the caller. The attempt must look its number up afresh, or it would collide
        // again.
        if (err->kind() != PosError::UniqueViolation || tries >= kNumberTries)
            throw *err;
    }
}

} // namespace upload
