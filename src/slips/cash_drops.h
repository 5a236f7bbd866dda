#pragma once
// The cashier's mid-day cash drops (InitGumLog rows with IntGuBun1 2 active, 3 deleted) on
// PosConn: the list with the float, sales total and balance, a drop saved in its own transaction,
// and a drop marked deleted by its own key.
#include "core/currency.h"
#include "core/pos_error.h"
#include "slips/closing_totals.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// One active drop; intDate, intPosNo and intSeqNo are its key (hidden columns of the list).
struct MidInputLine {
    QString wrtDate, wrtTime;
    Currency initGum, hab, nGum, midGum;
    QString intDate;
    int32_t intPosNo = 0;
    int32_t intSeqNo = 0;
};

struct MidInputList {
    std::vector<MidInputLine> lines;   // by write date and time
    Currency initGum;    // the float of this terminal
    Currency midGum;     // the active drops
    Currency hab;        // sales total of the open slips
    Currency nowGum;     // the cash that should be in the drawer (DrawerCash) after the drops
};

// The cashier's active drops of this terminal and the four figures. Errors reach the caller.
MidInputList QueryMidInput(const ClosingMonthsRec& months, Currency psnKey, int32_t posNo);

// The figures a drop is saved with: the boxes as shown after the drop was taken off.
struct MidInputFigures {
    Currency initGum, hab, nowGum, midGum;
};
// Saves one drop under the work date, numbered one above the highest number of the work date and
// terminal, in one transaction; returns the error after rolling back.
std::optional<PosError> SaveMidInput(const QString& workDateText, const MidInputFigures& f, const QDateTime& now);

// Marks the drop of that key deleted (IntGuBun1 3) in one transaction; only an active drop of
// the cashier changes. Returns the error after rolling back.
std::optional<PosError> DeleteMidInput(const MidInputLine& line, Currency psnKey);
