#pragma once
// A table's rows replaced by the rows of a query on another link, streamed: the source's rows are
// read one at a time as they come (a table of any size never sits in memory) and inserted with
// one prepared statement. The replacement is one transaction on the target (inside the caller's
// when one is open): a failure anywhere leaves the old rows, and reaches the caller as PosError.
#include "db/connection.h"

#include <QStringList>

// Empties table on to and fills it with the rows of selectSql on from, each column by its name:
// the source's columns may come in any order (a back office adds columns where it likes), but
// they must be exactly the table's (checked before the table is touched). Returns the rows copied.
int64_t CopyTableStreamed(Connection& from, const QString& selectSql, const SqlArgs& args, Connection& to,
                          const QString& table);

// The table's column names on conn, in its order.
QStringList TableColumnNames(Connection& conn, const QString& table);

// The table's columns named in the order of sourceColumns, matched case-blind (PostgreSQL labels
// in lower case). A column on one side only is an error naming it, so that no value ever lands in
// another column.
QStringList MatchColumnsByName(const QString& table, const QStringList& sourceColumns, const QStringList& tableColumns);

// Error number of a source whose columns don't match the table's.
constexpr long kErrCopyColumns = 3270;
