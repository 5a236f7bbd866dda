#pragma once
// Test rows for catalogue tables: the values given by column name (case-blind), every other NOT
// NULL column 0 or "".
#include "db/connection.h"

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

} // namespace testrows
