#pragma once
// The terminal's goods renewed from the main's, with their word index whole at the end: the
// lookup never reads the goods without it after a download. The main's goods are compared, as
// they come, with the terminal's (each row's values in the form the terminal's table keeps them,
// by a hash of that form per key, read once before; from a PostgreSQL main, by each row's version,
// the changed goods then read by their keys): only the goods that differ are written, with
// no load table, and their index rows (on SQLite together at the end, the triggers off meanwhile;
// on PostgreSQL by the triggers); past a twentieth of the goods written the
// index is made afresh at the end instead. A new catalogue, an empty goods table, or a terminal
// whose index is not whole, has its goods replaced and the index filled in one ordered statement.
#include "db/connection.h"

#include <QStringList>
#include <functional>
#include <optional>

struct GoodsRenewal {
    int64_t rows = 0;      // the main's goods
    int64_t written = 0;   // goods rows deleted or inserted on the terminal
    bool replaced = false; // the goods replaced whole, their index filled afresh
};

// Inside the caller's transaction on to (raises the database's error: the caller's rollback keeps
// the old goods with their index). onColumns and onRow see the main's columns and rows as
// InsertRowsStreamed hands them on.
GoodsRenewal RenewGoodsTable(Connection& from, const QString& selectSql, Connection& to,
                             const std::function<void(const QStringList&)>& onColumns = {}, const EachRowFn& onRow = {});

// The goods on the terminal as the last renewal kept their forms (only the kept row's length is
// read: counting the goods reads a whole index of their table, seconds on a cold disk at a large
// store); nothing when no forms are kept or another write has dropped them (count the goods then).
std::optional<int64_t> KeptGoodsCount(Connection& to);

// Test seam: the fewest goods whose forms a renewal keeps for the next one (2,000; fewer are read
// again in a few milliseconds).
void SetGoodsFormsFloor(std::size_t goods);
