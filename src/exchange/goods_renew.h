#pragma once
// The terminal's goods renewed from the main's, with their word index whole at the end: the
// lookup never reads the goods without it after a download. A catalogue that changed little is
// compared with the terminal's goods and only the goods that differ are written (the index's
// triggers keep their rows); a new catalogue, or a terminal whose index is not whole, has its goods
// replaced and the index filled from them in one ordered statement.
#include "db/connection.h"

#include <QStringList>
#include <functional>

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
