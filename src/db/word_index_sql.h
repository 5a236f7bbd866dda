#pragma once
// The texts of the goods' word index statements on each engine: SQLite's FTS table, the gram
// table with its triggers (and the fold table they read), PostgreSQL's gram table, its trigger
// function and the lookup's indexes beside it. Texts only: word_index.cpp runs them.
#include <QString>
#include <QStringList>

namespace word_index_sql {

// The covered columns, each with prefix, comma separated.
QString ColumnList(const QString& prefix = QString());

// SQLite's FTS table and its triggers; filled: its rows from the goods as they are.
QStringList SqliteStatements(bool filled);

// lower() of each covered column, its name prefixed by row ("new.", an alias).
QStringList LowerValues(const QString& row);

// The distinct grams (g) of source's texts (v) with their keys (k).
QString SqliteGramSelect(const QString& source);

// SQLite's gram table, its fold table and triggers, filled from the goods.
QStringList AllSqliteGramStatements();
// filled false leaves the gram table empty (made, not emptied and filled).
QStringList SqliteGramStatements(bool filled);

// PostgreSQL's gram table and its trigger; filled false leaves the table empty.
QStringList PgGramStatements(bool filled = true);

// PostgreSQL's indexes of the lookup: each covered column's trigram index and the name order.
QString PgIndexName(const QString& column);
QStringList PgIndexParts();
QString PgIndexBody(const QString& part);

} // namespace word_index_sql
