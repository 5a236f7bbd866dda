#pragma once
// SQLite's gram table of the goods' word index filled by the program itself: each goods' grams made
// as the gram statements make them (word_index_sql.h), sorted in the table's order and put in by one
// statement reading them from memory. The statement that makes them in SQL spent most of a new
// catalogue's index on its positions' join, its distinct union and its sort. Private to src/db.
#include "db/connection.h"

#include <cstddef>

// Puts the gram rows of every goods of conn's GdsCode into its empty gram table (SQLite), in the
// table's order; the caller makes the table's key index after. False, nothing written, where the
// engine's own library cannot be had on the link or a text is not well-formed UTF-8: the caller
// then runs the gram statement. Raises the database's error. rowsAtATime: the gram rows sorted at
// a time; past it, the goods are read again for each share of the grams.
inline constexpr std::size_t kGoodsGramRowsAtATime = std::size_t(1) << 23;
bool FillGoodsGramsHere(Connection& conn, std::size_t rowsAtATime = kGoodsGramRowsAtATime);

// Puts on a SQLite link the table zevpos_batch_grams, the gram rows (g, k) of the goods of the fill
// mark's batch (after its key, up to its end) made by the program as the gram statements make
// them, for SqliteBatchGramsSql. False where the engine refuses it.
bool AddBatchGramsTable(struct sqlite3* handle);
