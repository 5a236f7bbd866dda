#pragma once
// A sale whose COMMIT on main lost its answer, the verdict staying unknown, is kept in doubt on the
// terminal: its copy in the T tables is committed as ever (the till and the closing see it) but not
// marked sent, and a note (SaleDoubt) goes in the same local transaction. The note names the sale
// by its natural identity (date, terminal, cashier, write stamp, total) and its copy's number, the
// transaction that may have written it (Connection::Doubt) and what that transaction carried
// beyond the copy: the customer's totals raised on main and the money slip. The next link to main
// or the next login settles it (exchange/sales_in_doubt.h). Errors reach the caller as PosError.
#include "core/currency.h"
#include "db/connection.h"
#include "slips/customer_totals.h"
#include "slips/money_slip.h"
#include "slips/net_carry.h"

#include <QString>
#include <optional>
#include <vector>

// What the transaction in doubt wrote on main beyond the slip's rows.
struct SaleDoubtCarried {
    std::optional<CstTotalsRec> totals;   // the customer's totals raised by these increments
    QString lastDate;                     // and the customer's last purchase date set to this
    std::optional<PanMoneyRow> money;     // the money slip of a cash receipt
    int32_t repaidChtNo = 0;              // a credit repayment: the credit slip it rewrote
    std::vector<NoteKey> notes;           // the journal's notes the sale carries (NetCarry)
};

// In PosConn's open transaction, after the copy of the sale in PanChitRec (main's number) and
// PanChitTRec (the copy's) was written: the copy unmarked as sent and the note written.
void NoteSaleInDoubt(const Connection::Doubt& doubt, const SaleDoubtCarried& carried);

// A note as read back.
struct SaleDoubtNote {
    QString date;
    int32_t posNo = 0;
    QString wrtdate, wrttime;
    Currency psnKey, hab;
    int32_t copyNo = 0;     // the copy in the T tables
    int32_t chtNo = 0;      // the number main was first asked to take
    Connection::Doubt doubt;
    SaleDoubtCarried carried;
};
SaleDoubtNote ReadSaleDoubtNote(const Recordset& rs);

// The note's transaction named anew, in a transaction of the caller's on PosConn: the COMMIT that
// sends the sale up may lose its answer too. The number main was first asked for stays (the queue
// row for the customer server carries it).
void RenameSaleDoubt(const SaleDoubtNote& note, const Connection::Doubt& doubt);
// The copy marked sent again and the note taken off, in a transaction of the caller's on PosConn.
void DropSaleDoubt(const SaleDoubtNote& note);
// Whether a sale still in doubt carries the journal's note: its approval waits for the sale's
// verdict. Errors reach the caller.
bool JournalNoteInDoubt(const NoteKey& key);
