#pragma once
// The purge of old months from the local database (PosConn): rows of the tables with year and
// month columns up to a month the store sets ("PosVeldaDelYear", "PosVeldaDelMon" in ZevRegistry)
// are deleted and the month tables at or below it dropped. Online only: the main database then
// holds the data. A month whose local tables still hold a row the main database has not received
// (a slip, its lines, a delivery row, a money slip or an audit row not marked sent) is kept whole,
// whatever the setting, and named; so is the clock's month. Statements run one by one, outside
// any transaction: a failure ends the purge there and reaches the caller. Long deletes go in pieces
// of kPurgeChunkRows rows, progress after each piece and at each step, so the sales screen keeps
// painting and counting.
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

struct PurgeResult {
    bool Ran = false;          // false offline or with the setting unset
    QStringList Dropped;       // month tables dropped, in order
    QStringList Unsent;        // month tables kept because they hold unsent rows
    int64_t Deleted = 0;       // rows deleted from the tables with year and month columns
};

// The bar's place, and what is gone so far in a line ("자료 12000건, 월 테이블 3개").
using PurgeProgress = std::function<void(int percent, const QString& counts)>;
PurgeResult PurgeOldMonths(const PurgeProgress& progress = {});
inline constexpr int kPurgeChunkRows = 5000;

// What the purge did, in a line for the screen: "" when it deleted and dropped nothing.
QString PurgeDoneText(const PurgeResult& result);

// Drops the month tables whose names begin with name (trimmed; case-blind) and end in four digits
// at or below the year-month, compared as text ("2012"), except those of the held suffixes.
// Returns the tables dropped.
QStringList DropMonthTables(const QString& name, int16_t year, int16_t month, const QSet<QString>& held = {});
// The same, tick() after each table dropped.
QStringList DropMonthTables(const QString& name, int16_t year, int16_t month, const QSet<QString>& held,
                            const std::function<void()>& tick);

// The text telling which months were kept for their unsent rows; empty when none were.
QString PurgeNotice(const PurgeResult& result);

// Daily-log code of a month kept for its unsent rows.
inline constexpr int16_t kLogCodePurgeKept = 535;
