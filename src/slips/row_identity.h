#pragma once
// A row's identity across two databases and the free numbers of a day's slips on main: what the
// offline upload and the journal's books use to find a row main may already hold and to number
// the ones it lacks. Every statement binds its values; errors reach the caller.
#include "db/connection.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace upload {

// A row's natural identity: "A=? AND B=? ..." with its values. The leading columns of the table's
// key come first, compared plainly so the key's index finds the day; a column outside the key
// left NULL compares as the record reads it ("" or 0).
struct Identity {
    QString where;
    SqlArgs args;
};
using IdentityColumns = std::initializer_list<std::pair<const char*, SqlValue>>;
Identity IdentityOf(IdentityColumns keys, IdentityColumns others);

// How many local rows of table come before the one numbered localNumber with the same identity.
int LocalRank(const QString& table, const Identity& id, const QString& numberCol, const SqlValue& localNumber);

// The numbers (column numberCol) of the main copies of a local row: the main rows of its identity
// in number order, the copy being the one at the row's rank among the local rows alike (a second
// row equal in every identifying column is another row, not a copy). nullopt when not there.
std::optional<int32_t> MainCopyNumber(const QString& table, const Identity& id, const QString& numberCol,
                                      const SqlValue& localNumber);

// The first number from `from` up that keyWhere ("A=? AND B=? ... AND number=?", the key's
// columns in the key's order, the day's date among them) finds no row for on conn and that no other
// transaction has claimed (free_number.cpp): one statement however many numbers above `from` are
// taken. Inside a KeptRunReads the search starts above the numbers the run has seen taken.
int32_t FreeNumber(Connection& conn, const QString& table, const QString& numberCol, const QString& keyWhere,
                   SqlArgs keyArgs, int32_t from);

// Runs attempt (look-up and insert) under a savepoint, again while another terminal's row takes
// the number first (a unique violation), a bounded number of times.
void InsertRetrying(Connection& conn, const std::function<void()>& attempt);

} // namespace upload
