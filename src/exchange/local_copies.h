#pragma once
// The terminal's own copies of its written sales. A sale is committed on the main database first
// and then in the terminal's T tables; a terminal stopped between the two commits has the sale on
// the main database only, and the closing totals and the credit repayment, which read the copies,
// come out short. RestoreLocalCopies finds such slips and copies them down, and puts main's slip in
// the place of a copy that holds other rows (a credit slip repaid under its number whose
// terminal COMMIT was lost keeps its credit copy, and the closing counts cash as credit).
#include <QString>
#include <cstdint>

struct LocalCopiesRestored {
    int Copied = 0;   // slips copied down, with their rows
    int Replaced = 0; // copies put in the place of main's slip that holds other rows
    QString Error;    // "" when every missing slip was copied; else why the run stopped
    int InDoubt = 0;  // sales the settling before it left in doubt (SettleSalesInDoubt): to be told
};

// Online only (nothing to do when MainConn and PosConn name one database): the slips of this
// terminal (posNo) in the open months (the month before year/month, that month and the month
// after, where both databases hold the month's tables) that are on MainConn and not on PosConn
// are copied into the T tables with their goods lines, tender list and card rows, and their money
// slips into the month's PanMoney, all marked as sent. A slip counts as present when the T table
// holds its date and number, or a slip of the same date, write stamp and total (a copy the write
// had to renumber); a money slip whose date and number are taken locally is left. A copy under
// the slip's own number marked as sent (written or copied online) whose rows differ from main's
// (header, tender list, goods lines, card rows, and the money rows of the slip marked as sent; the
// sent marks and the closing's marks take no part), or that main rewrote under its number (another
// write stamp, when neither slip is held under another number too), is replaced by main's slip
// whole; a copy of the same write keeps the closing's marks. A copy not marked as sent (a sale
// written offline, or one kept in doubt) is never replaced; the sales kept in doubt are settled
// first (exchange/sales_in_doubt.h). The slips are compared by counts and sums computed by each
// database. Each slip goes in one transaction on PosConn. A slip copied down (or rewritten) naming
// a customer of a store with a customer server is queued for that server in the same transaction
// (its queue row was lost with the copy). Then the
// holds of sales noted as open (slips/open_sales.h) whose sale main holds are taken away, and the
// goods the terminal's lines of those months name but its GdsCode lacks are copied down. The
// counts (when not 0) and a failure go to the daily log.
// Called at each online login, and by the cashier closing before it totals the open slips.
LocalCopiesRestored RestoreLocalCopies(int16_t posNo, int year, int month);

// Daily-log code of the copies restored, and of a failed run.
inline constexpr int16_t kLogCodeLocalCopies = 503;
