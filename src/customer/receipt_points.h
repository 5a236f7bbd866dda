#pragma once
// Points from an earlier sales receipt: the 14-digit receipt barcode, the receipt and the customer
// as the receipt points window loads them, the checks before posting, and the posting, which
// attaches the customer to the receipt and adds its amount and points to the customer's totals
// and ledger in one transaction per database.
#include "core/currency.h"

#include <QString>
#include <cstdint>
#include <optional>

class Connection;

struct ReceiptBarcode {
    int16_t year = 0, month = 0, day = 0;
    int32_t chtNo = 0;
    int16_t check = 0;
};
// Exactly 14 digits: yy mm dd, the six-digit slip number and two check digits (the year + 2000).
std::optional<ReceiptBarcode> ParseReceiptBarcode(const QString& digits);

struct PointsReceiptRec {
    int16_t year = 0, month = 0, day = 0;
    int32_t chtNo = 0;
    Currency amount, points;
    Currency cstKey;          // a customer already attached to the receipt
    int32_t cstNo = 0;
    QString cstName;
    bool noMonthTable = false;   // the date names a month that has no sales table
};
struct PointsCustomerRec {
    Currency key;
    int32_t number = 0;
    QString barcode, name, tel, hp, juso, company;
    Currency prevAmount, prevPoints, addAmount, addPoints, newAmount, newPoints;
};

// Whether the sales table of the month code (PanChit<yymm>) is there on the main database; code 0
// names no month and has none.
bool ReceiptTableExists(const QString& prefix, int16_t yymm);
// The receipt of that date and number (nothing unless all four are given); its attached
// customer read on customerConn. A month outside 1 to 12 or without its sales table loads
// nothing and says so in noMonthTable.
PointsReceiptRec LoadReceiptForPoints(int16_t year, int16_t month, int16_t day, int32_t chtNo, Connection& customerConn);
// The customer by number (mode 0), card barcode (1) or a typed text as number or barcode (2),
// with the receipt's figures added.
PointsCustomerRec LoadCustomerForPoints(Connection& conn, int mode, int32_t number, const QString& text,
                                        const PointsReceiptRec& receipt);

// The first refusal of a posting, in the order the cashier is told them; empty when it may go.
QString ReceiptPostingRefusal(const PointsReceiptRec& r, const PointsCustomerRec& c, int16_t workYear, int16_t workMonth);

enum class ReceiptPosting {
    Posted,
    CustomerGone,        // the customer row is not there: nothing written
    AlreadyRegistered,   // another posting attached the receipt first: nothing written
};

// Posts on the store's tables (server false: everything on MainConn, ledger CstWnjg) or with the
// customer on the customer server (its CstWnjgT of the receipt's month, with the store number),
// settling this terminal's half-done postings first. Database errors roll back and reach the
// caller; once main's COMMIT attached the receipt, a failed server COMMIT is finished at once or
// by the next try, and says so.
ReceiptPosting PostReceiptPoints(const PointsReceiptRec& r, const PointsCustomerRec& c, bool server);

// Posting to the customer server takes two COMMITs, main's (the receipt attached) and then the
// server's (the points credited). Main notes the posting (PointsOpen, naming the terminal) in the
// first and the note goes after the second. Each note of this terminal left behind is settled
// here, once (notes its own file kept from before move to main first): a receipt main did not
// attach was never credited (the note goes); an attached one whose ledger row the server lacks
// is credited now, once. Needs the customer server linked for the latter; never throws.
struct ReceiptPostingsFinished {
    int Finished = 0;   // half-done postings completed
    int Dropped = 0;    // notes of postings that never reached the main database
    QString Error;      // why a posting is still half done; empty when none is
};
ReceiptPostingsFinished FinishReceiptPostings();
