#pragma once
// The next sequential number of a date: the highest number the slip table holds for the date,
// plus 1. Sale numbers come in two ranges: ordinary sales 1 to 20000, credit sales (PanChitRec's
// PctOiSang not 0) 20001 to 29999. Nothing is trapped: a failed query reaches the caller.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class Connection;
class SqlValue;

// Selector 0: PanChit of month yymm on MainConn; any other: PanChitT of that month on PosConn.
int32_t NextPanChtNo(const QString& date, int16_t selector, int16_t yymm);
// Selector 0: WatChit on MainConn; any other: WatChitT on PosConn.
int32_t NextWatChtNo(const QString& date, int16_t selector);
// BdlChit on PosConn.
int32_t NextBdlChtNo(const QString& date);

// The highest number a writer stores; a number above it starts again at 1.
constexpr int32_t kMaxChtNo = 999999;

// The first number from `from` upwards that table does not hold under numberCol for the date in
// dateCol (one query). Used after a wrap from 999999 to 1 and when a number was taken meanwhile.
int32_t FirstFreeChtNo(Connection& conn, const QString& table, const QString& dateCol,
                       const QString& numberCol, const QString& date, int32_t from);
// The statement of the successor of the first taken number from ? up whose successor is free
// (keyWhere: "A.col=? AND " for each key column, A the table's alias; its values, then the number).
QString FirstGapAfterSql(const QString& table, const QString& keyWhere, const QString& numberCol);
// The first number from `from` upwards that no row of table with keyCols equal to keyValues holds
// under numberCol: one prepared statement however many numbers above `from` are taken. Within a
// KeptRunReads (key_lookups.h) the search starts where the run's last answer for the same table,
// key and `from` was: every number between was taken then, so a run taking the first free number
// slip after slip reads past its own last slip only, not the whole minute again.
int32_t FirstFreeNumber(Connection& conn, const QString& table, const QStringList& keyCols,
                        const std::vector<SqlValue>& keyValues, const QString& numberCol, int32_t from);
