#pragma once
// A table's rows replaced by the rows of a query on another link, streamed: the source's rows are
// read one at a time as they come (a table of any size never sits in memory) and inserted with
// one prepared statement. The replacement is one transaction on the target (inside the caller's
// when one is open): a failure anywhere leaves the old rows, and reaches the caller as PosError.
#include "db/connection.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Empties table on to and fills it with the rows of selectSql on from, each column by its name:
// the source's columns may come in any order (a back office adds columns where it likes), but
// they must be exactly the table's (checked before the first row goes in; a mismatch fails the
// copy). progress(rows so far) every kCopyProgressRows rows, so a window can keep painting.
// Returns the rows copied.
int64_t CopyTableStreamed(Connection& from, const QString& selectSql, const SqlArgs& args, Connection& to,
                          const QString& table, const std::function<void(int64_t rows)>& progress = {});
constexpr int64_t kCopyProgressRows = 2000;

// Adds the rows of selectSql on from to table on to, matched by name as above, with no
// transaction or emptying of its own; onColumns and onRow see the source's columns and each row
// (with its COPY line, where it came by one) before its insert, for a copy kept elsewhere too.
// Returns the rows added.
int64_t InsertRowsStreamed(Connection& from, const QString& selectSql, const SqlArgs& args, Connection& to,
                           const QString& table, const std::function<void(const QStringList&)>& onColumns = {},
                           const EachRowFn& onRow = {});

// The table's column names on conn, in its order.
QStringList TableColumnNames(Connection& conn, const QString& table);

// The table's columns named in the order of sourceColumns, matched case-blind (PostgreSQL labels
// in lower case). A column on one side only is an error naming it, so that no value ever lands in
// another column.
QStringList MatchColumnsByName(const QString& table, const QStringList& sourceColumns, const QStringList& tableColumns);

// The fields of one line of PostgreSQL's COPY text form (the master dumps' form too), from..end
// without its line end, into values: \N is NULL, a field without escapes a view into the line, one
// with escapes undone into unescaped (a buffer per field, kept by the caller). Views and buffers
// hold until the next line.
void CopyTextFields(const char* from, const char* end, SqlArgs& values, std::vector<QByteArray>& unescaped);

class SqliteCommitsApart;

// While it stands, a statement on conn's SQLite file that runs long (the goods' word index filled
// in one statement, a table compared whole, a month table dropped) lets the windows paint: every
// everyMs inside it, the wait takes its turn for the windows (platform::PaintWhileWaiting): what
// the window system sent is handled (a part uncovered is repainted), the paints asked for are made
// and a clock ticks; no key, click, other timer or socket event runs inside the statement, so
// nothing else reaches the link then. A statement sent by
// execute() or a transaction's control runs on a thread apart while this one paints: one step of
// the engine can run long with no look at the clock (an index's sort, a table dropped whole, a
// large COMMIT's pages); rows read one by one and kept statements stay here. Its COMMITs neither
// sync the log nor copy it into the file (a large one's did both for a second and more): that
// runs apart, and at its end the log is emptied into the file, the windows painted meanwhile. A
// read of the main on this thread (by the engine's own library) waiting for a PostgreSQL server
// paints too. On a PostgreSQL terminal every statement of this thread to a server waits for its
// answer so (a COMMIT still no longer than its bound). One standing already on the link keeps the
// watch.
inline constexpr int kStatementPaintMs = 50;
class PaintsThroughStatements {
public:
    explicit PaintsThroughStatements(Connection& conn, int everyMs = kStatementPaintMs);
    ~PaintsThroughStatements();
    PaintsThroughStatements(const PaintsThroughStatements&) = delete;
    PaintsThroughStatements& operator=(const PaintsThroughStatements&) = delete;
    // True while one stands on conn's link.
    static bool On(const Connection& conn);
    // The log of conn's link copied into the file now, apart, the windows painted meanwhile,
    // when a watch stands there (outside a transaction); else nothing.
    static void EmptyLog(const Connection& conn);
    // Statements sent to a PostgreSQL server while a watch stood on this thread by a road that
    // holds the thread until the answer (the driver's), since the program started.
    static int UnpaintedStatements();

private:
    static int Tick(void* self);
    static void Wait(void* self);
    void paintDue();
    void emptyLog();
    Connection& conn_;
    std::unique_ptr<SqliteCommitsApart> commits_;
    quint64 link_ = 0;
    int everyMs_;
    qint64 last_ = 0;
};

// Error number of a source whose columns don't match the table's.
constexpr long kErrCopyColumns = 3270;
