#pragma once
// The cashier's closing reset without its window: the closing summary (TemData) sent towards the
// main database, the local close of the shift (slips marked, float row deleted, float-log closing
// row, drops settled), the purge of the cashier's held sales with an audit row each, and the
// closing's own audit rows.
//
// The summary reaches the main database exactly once whatever fails: it is inserted inside a
// transaction on MainConn that commits only after the local close has committed. A local failure
// rolls the summary back. A main COMMIT that fails or is lost in doubt after the local close leaves
// a copy of the summary in the local TemData, and the insert skips a closing the main database
// already holds, so the upload sends it once.
#include "core/currency.h"
#include "core/pos_error.h"
#include "slips/closing_totals.h"

#include <QDateTime>
#include <QString>
#include <optional>

class Connection;

// What the reset takes from the closing window as it stands.
struct ResetInputs {
    TerminateTotals dec;     // the boxes read with the decimal amount reader (the summary)
    TerminateTotals plain;   // the same read with the plain one (the float-log row)
    ClosingMonthsRec months;
    QString workDateText;    // "yyyymmdd"
    QString floatDate, floatTime;
};

// Fills TemDataRec (cleared first) from the boxes, the float's date and time and the moment now.
void SetTerminateSendData(const ResetInputs& in, const QDateTime& now);

// Writes TemDataRec as one TemData row on conn and returns the closing number it took: the
// record's TemChtNo, raised until it is free for the day. A closing already stored there (same
// terminal, cashier and total, and the same day and write stamp or the same float's date and
// time) is not written again: its number is returned. Runs no
// transaction of its own; errors reach the caller. The record is not changed.
int32_t InsertTemDataRow(Connection& conn);

// The statements of the local close, on PosConn inside the caller's transaction; InitGumLogRec is
// filled as the closing row. Errors reach the caller.
void SaveTerminateSteps(const ResetInputs& in, const QDateTime& now);

struct ClosingSendOutcome {
    enum Result {
        Closed,        // the shift is closed (the summary sent, or kept locally for the upload)
        SendFailed,    // the summary could not be written: nothing changed
        LocalFailed,   // the local close failed: rolled back, and the summary with it
    };
    Result result = SendFailed;
    std::optional<PosError> error;   // what went wrong (also the main COMMIT of a closed shift)
    bool keptForUpload = false;      // closed, the summary waits in the local TemData
};

// Fills the summary, then sends it and closes the shift as above.
ClosingSendOutcome SendAndSaveTerminate(const ResetInputs& in, const QDateTime& now);

// The closing's audit writer: one PosLogs row of the clock's month on MainConn, PlgChtNo chtNo,
// numbered one above the highest sequence of its group (1 for the first). Errors reach the caller.
void WriteTerminatePosLog(int32_t row, int16_t kind, const QString& text1, int32_t chtNo);

// Removes every held sale of the terminal and cashier, each with an audit row of kind 7 listing
// its lines (none for a sale without lines): first all audit rows in one transaction on MainConn,
// then all held sales in one local transaction, so a held sale never goes without its row and
// never in part. With the link to the main database lost (or the answer to its COMMIT), the rows
// are written unsent in the local PosLogs inside the held sales' transaction instead, for the next
// login's upload. WatChitRec holds the last sale found. A failure (raised) leaves the held sales.
void PurgeHeldSales(int16_t posNo, Currency psnKey);

// The last audit row of the reset (kind 8): float, sales total and balance, WctChtNo of WatChitRec
// plus 8000 as its slip number. Kept locally for the upload as above when the link is lost.
void WriteResetLogRow(Currency initGum, Currency pctHab, Currency nowMoney);
