#pragma once
// Test rows for catalogue tables: the values given by column name (case-blind), every other NOT
// NULL column 0 or "".
#include "db/connection.h"

#include <QStringList>
#include <QVariant>
#include <map>

namespace testrows {

using Values = std::map<QString, QVariant>;
// Inserts into table (a base table or a month table named from baseName).
void InsertRow(Connection& conn, const QString& table, const QString& baseName, const Values& values);
inline void InsertRow(Connection& conn, const QString& table, const Values& values)
{
    InsertRow(conn, table, table, values);
}

// Every row of every table on conn, one line each ("table: column=value, ..."), the columns named in
// leaveOut (case-blind) left out, sorted.
QStringList AllRows(Connection& conn, const QStringList& leaveOut = {});
// The lines of after that before does not hold (each line counted as often as it occurs).
QStringList RowsAdded(const QStringList& before, const QStringList& after);

} // namespace testrows
