#pragma once
// The sales queued while the customer server was away (PanChitOn/PanListOn on PosConn), sent to
// it oldest first once the link is up: each into its own month's PanChitT/PanListT there, its
// amount and points added to the customer's totals, and out of the queue. Per sale one
// transaction on each link; the server commits first, so a sale is never lost between them, and
// a sale sent again (the local delete failed after the server's commit) replaces its rows there
// without counting its totals twice.
#include <QString>
#include <cstdint>
#include <functional>

struct QueueSendResult {
    int Queued = 0;   // sales in the queue when the sending began
    int Sent = 0;     // of them sent and removed
    QString Error;    // "" when all went; else why the sending stopped (the rest stay queued)
};

// progress(percent) before each sale (the whole part of i / count x 100) and 100 at the end.
// Stops at the first failure with both transactions of that sale rolled back.
QueueSendResult SendQueuedSales(const std::function<void(int percent)>& progress = {});

// The tender rows of the queued sale (kind 1 PanListOn, any other PanListOff) into
// PanListTsStaged, the last one found staying; returns their number.
int32_t LoadQueuedList(int16_t kind, int16_t year, int16_t month, int16_t day, int32_t chtNo);
// The sale held in PanChitTsStaged (and PanListTsStaged when listCount is above 0) to the server
// tables of its month (yymm text "2106"), inside the caller's transaction on CstServerConn. The
// customer's totals grow only when the server did not hold the header yet.
void WriteQueuedChit(const QString& monthText, int32_t listCount);

// Takes a sent sale off the local queue (its chit and its tender lines), inside the caller's
// transaction.
void DeleteQueuedSale(int16_t year, int16_t month, int16_t day, int32_t chtNo);

// Daily-log code of a sending that stopped.
inline constexpr int16_t kLogCodeQueueSendStopped = 531;
