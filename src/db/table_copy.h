#pragma once
// A table's rows replaced by the rows of a query on another link, streamed: the source's rows are
// read one at a time as they come (a table of any size never sits in memory) and inserted with
// one prepared statement. The replacement is one transaction on the target (inside the caller's
// when one is open): a failure anywhere leaves the old rows, and reaches the caller as PosError.
#include "db/connection.h"

// Empties table on to and fills it with the rows of selectSql on from, column by column in the
// table's order. The query must give exactly as many columns as the table has (checked before the
// first row). Returns the rows copied.
int64_t CopyTableStreamed(Connection& from, const QString& selectSql, const SqlArgs& args, Connection& to,
                          const QString& table);

// Error number of a source whose columns don't match the table's.
constexpr long kErrCopyColumns = 3270;
