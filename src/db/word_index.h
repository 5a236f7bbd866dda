#pragma once
// The goods table's word index: the goods lookup finds a word inside a name, size, barcode or
// company number without reading every goods row. PostgreSQL keeps trigram (pg_trgm) indexes on
// the lower-cased columns, which serve the lookup's own LIKE conditions; SQLite keeps an FTS5
// table with the trigram tokenizer, kept current by triggers on the goods table, from which the
// lookup takes the candidate keys and then applies its conditions as before. An engine without
// trigram support gets no index and the lookup reads the table as it always did.
#include "db/connection.h"

#include <QString>
#include <QStringList>

// The table whose rows the index covers and the columns it covers, in the FTS table's order.
bool IsGoodsWordIndexTable(const QString& tableName);
const QStringList& GoodsWordColumns();
// The SQLite FTS table.
inline const QString kGoodsWordTable = QStringLiteral("GdsCodeWords");
// Both engines: the goods' pieces of one and two characters (the last character of a column alone),
// lower-cased, for words too short for a trigram; SQLite's triggers take positions from the second.
inline const QString kGoodsGramTable = QStringLiteral("GdsCodeGrams");
inline const QString kGoodsGramPosTable = QStringLiteral("GdsCodeGramPos");
// SQLite: the characters whose lower case differs, with it, from which the grams are folded alike
// whichever client writes the goods.
inline const QString kGoodsGramFoldTable = QStringLiteral("GdsCodeGramFold");
// PostgreSQL: there while the gram table is being filled on a main in use (the last goods key
// filled); the lookup asks the gram table only once it is gone.
inline const QString kGoodsGramFillTable = QStringLiteral("GdsCodeGramFill");
// Goods per transaction of that fill: a goods write waits at most for one batch.
inline constexpr int kGoodsGramFillBatchRows = 2000;

// Makes the index on conn where the engine can, filled from the goods rows there now; run after
// GdsCode is made and on a store made before the index existed. A failure leaves no index the
// lookup asks (it then reads the table) and is not raised. On PostgreSQL outside a transaction,
// with goods there, the goods table is not held while the index is built (see kGoodsGramFillTable).
void EnsureGoodsWordIndex(Connection& conn);
// For a bulk load of GdsCode inside the caller's transaction: Suspend takes the index's triggers
// (and PostgreSQL's trigram indexes) off the table, so the rows go in without it; Fill then makes
// what is missing and fills the index from the rows in one ordered statement. Fill raises the
// database's error, so the caller's rollback keeps the old rows with their old index.
void SuspendGoodsWordIndex(Connection& conn);
void FillGoodsWordIndex(Connection& conn);
// The catalogue names (lower case) whose presence shows the index is there.
QStringList GoodsWordIndexNames(DbEngine engine);
// True when conn holds the gram table, and on SQLite the FTS table too (the lookup may then ask
// them for candidates).
bool GoodsWordTableReady(Connection& conn);
// The keys of the goods holding, lower-cased, a piece starting with the first one or two
// characters of a lower-cased text: a superset of the goods holding the text in a covered column.
QString GoodsGramSelect();
SqlArgs GoodsGramArgs(const QString& text);

// The FTS5 query (for "MATCH ?") that finds a superset of the rows holding text inside one of
// columns, or an empty text when the index cannot narrow it (fewer than three characters).
QString GoodsWordPhrase(const QStringList& columns, const QString& text);
