#pragma once
// The audit rows of the scans, written beside the sales screen. A scan hands its row over and
// goes on; a writer of its own (its own connection to the main database, in a thread) numbers and
// inserts the rows in the order they were handed over, as many as are waiting in one transaction.
// So a scan costs no commit of its own (no sync of the SQLite file, no round trips to the server).
//
// Every other audit write, the outermost BEGIN on any connection, DBConnect and ClearDbState wait
// until the rows handed over are written: a sale's commit, hold or clear comes after its scans'
// rows, and the numbers (one above the highest stored for the same date, slip number, time and
// row) stay unique among this terminal's writers. What a crash can lose: the rows handed over and
// not yet committed by the writer, normally the last scan's.
#include <QString>
#include <cstdint>

// Fills the row as WritePosLog does, now (clock, settings, cashier, work date), and hands it to the
// writer; inside a transaction on MainConn it is written at once by WritePosLog instead. A row the
// writer cannot write is reported in the log and dropped, as a failed audit step is.
void QueuePosLog(int32_t row, int16_t kind, const QString& text1 = {}, const QString& text2 = {},
                 const QString& text3 = {}, int32_t firstSeq = 1);

// Waits until every row handed over is written or has failed. With release, the writer also
// closes its connection (a switch of connections, the end).
void WaitForQueuedPosLogs(bool release = false);

// Rows the writer has failed to write since the program started.
int QueuedPosLogFailures();

// Writes what was handed over and ends the writer's thread (a process about to fork copies of
// itself must have no thread under way); the next row handed over starts a new writer.
void StopQueuedPosLogWriter();
