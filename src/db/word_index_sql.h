#pragma once
// The texts of the goods' word index statements on each engine: SQLite's FTS table, the gram
// table with its triggers (and the fold table they read), PostgreSQL's gram table, its trigger
// function and the lookup's indexes beside it, and SQLite's grams computed as its statements make
// them. Nothing here runs a statement: word_index.cpp does.
#include "db/dialect.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

namespace word_index_sql {

// The covered columns, each with prefix, comma separated.
QString ColumnList(const QString& prefix = QString());

// SQLite's FTS table and its triggers; filled: its rows from the goods as they are.
// SQLite's index of the list's name order (name, size, number) holding the key.
QString SqliteNameOrderIndex();
QStringList SqliteStatements(bool filled);

// lower() of each covered column, its name prefixed by row ("new.", an alias).
QStringList LowerValues(const QString& row);

// The distinct grams (g) of source's texts (v) with their keys (k).
QString SqliteGramSelect(const QString& source);
// The grams SqliteGramSelect makes of one text (as the engine reads a value as text), as UTF-8,
// each as often as it comes: for a writer that computes them itself.
void AddGrams(const QString& value, std::vector<QByteArray>& grams);
// A gram's UTF-8 bytes (two characters at most: eight bytes, never a NUL) packed into a number
// from its top byte down: numbers compare as SQLite's BINARY compares the texts.
using PackedGram = quint64;
// The same of a text given as SQLite holds it (UTF-8), packed; false, nothing added, where its
// bytes are not well-formed UTF-8.
bool AddPackedGrams(std::string_view utf8, std::vector<PackedGram>& grams);
// A packed gram's bytes into out (room for eight); their count.
int UnpackGram(PackedGram gram, char* out);
// The statement that fills SQLite's empty gram table from every goods, in the table's order.
QString SqliteGramFillSql();
// SQLite: each goods' integer key and its covered columns as text (a blob as it is), of the goods
// where is true (all when empty).
QString GoodsTextsSql(const QString& where = QString());
// SQLite's fill batch's grams put in where the program's table of them (zevpos_batch_grams) is
// there: the goods after the mark up to the batch's end.
QString SqliteBatchGramsSql();
// The goods of that batch, as GoodsTextsSql gives them.
QString SqliteBatchGoodsSql();
// The grams of one value (?1) made by the gram statement, for a text the program cannot read as
// UTF-8 or a blob.
QString SqliteOneTextGramsSql();
// A character's lower case as the fold table keeps it (the program's own lower-casing), or an
// empty text where it keeps its case.
QString FoldOf(char32_t u);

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

// The fill's steps. The gram rows of the goods after the mark up to the batch's end, on each
// engine (PostgreSQL's range from the values from and to name).
QString BatchFillSql(DbEngine engine, const QString& from = QStringLiteral("?"), const QString& to = QStringLiteral("?"));
// SQLite's FTS rows of the batch's goods the triggers have not written.
QString BatchWordsSql();
// SQLite's step beside the caller: the batch's end, its FTS rows and grams, the mark moved.
QList<QByteArray> SqliteStepSql(int goods);
// PostgreSQL's step beside the caller: its function (made once a session) and one step's statements.
QByteArray StepFunctionSql();
QList<QByteArray> StepBesideSql(int goods);

// PostgreSQL's trigram indexes are built by one terminal at a time: two concurrent builds of one
// name fail each other ("already exists", deadlocks) and leave indexes invalid. A session lock
// of the main's, held by the link that builds.
constexpr qint64 kTrigramBuildLock = 7107001;
// PostgreSQL's trigram builds, one terminal at a time: one index's statements, the lock taken
// (failing when held) and let go, and every index left built under it on a connection of its own.
QStringList TrigramIndexStatements(const QString& column, bool invalidThere);
QString TakeTrigramBuildLockSql();
QString ReleaseTrigramBuildLockSql();
QList<QByteArray> BuildBesideSql(const QStringList& left, const QStringList& invalid);

} // namespace word_index_sql
