#pragma once
// The sales kept in doubt on the terminal (slips/sale_doubt.h) settled against main, each once:
// the verdict on the transaction that may have written the sale is asked of the server it ran on;
// a sale main holds has its copy marked sent; one main lacks is sent up from the copy (header,
// tender list, goods lines, card rows, the money slip and the customer's totals as the sale wrote
// them; a number another terminal took gives the next free one, as the upload does, and the
// terminal's queue row for the customer server follows it), then its copy is marked sent. Each
// send-up names its own transaction in the note before its COMMIT goes, which passes through the
// same verdict: in doubt again, the note stays. Whether main holds the sale is read from its rows
// (a main restored from a copy or a standby promoted in its place may have reused the
// transaction's id); a verdict left unknown (the server does not answer, the database is another
// one, the transaction still runs) keeps the note for the next time.
#include <QString>

struct SalesInDoubtSettled {
    int Noted = 0;   // notes found
    int OnMain = 0;  // of them, the sale found on main
    int Sent = 0;    // sent up
    int Left = 0;    // still in doubt
    QString Error;   // why the run stopped; "" when every note was looked at
};

// Online only (nothing when MainConn and PosConn share one database). Called by the login (through
// RestoreLocalCopies, which the closing calls too) and when a link to main is opened anew
// (ReconnectOrGoOffline). What it did and a failure go to the daily log; what it left in doubt is
// for the caller to tell (TellSalesInDoubt).
SalesInDoubtSettled SettleSalesInDoubt();

// The sales still kept in doubt on the terminal (0 when none). Errors reach the caller.
int SalesInDoubtCount();

// The sales still kept in doubt put before the cashier, each by number, amount and time, until
// main is found to hold them: at each start, at the closing, and when a new link to main leaves
// one unknown. Each told goes to the daily log; a failure to read them too. Returns how many.
int TellSalesInDoubt();

// Daily-log code of the sales settled, left in doubt, or of a failed run.
inline constexpr int16_t kLogCodeSalesInDoubt = 516;
