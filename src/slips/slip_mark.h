#pragma once
// Whether a terminal's slip is on a database: one matcher for every question of that kind (a sale
// whose COMMIT answer was lost, a recalled hold's noted sale, a day's re-post). A slip is told from
// the terminal's others by its date, terminal and write stamp to the second; each caller adds what
// it knows and must hold, and leaves out what may differ there.
#include "core/currency.h"
#include "db/connection.h"

#include <QString>
#include <optional>

class Recordset;

struct SlipMark {
    QString date;       // PctDate
    int32_t posNo = 0;  // PctPosNo
    QString wrtdate;    // PctWrtdate
    QString wrttime;    // PctWrttime
    // The number, only where it is the writer's own (the slip just written): main renumbers a
    // slip taken by another terminal, and a re-post writes under a new one.
    std::optional<int32_t> chtNo;
    // The total: two sales of one second tell apart by it.
    std::optional<Currency> hab;
    // The customer, only where both copies are the terminal's own as written: a receipt registered
    // later for a customer changes main's.
    std::optional<Currency> cstKey;

    // The fields given, as a text: two marks of the same slip have the same key.
    QString key() const;
};

// How many slips of table (a PanChit month) on conn carry the mark.
int SlipsMarked(Connection& conn, const QString& table, const SlipMark& mark);

// The mark of the slip rs stands on: PctDate, PctPosNo, PctWrtdate, PctWrttime, and PctHab and
// PctCstKey as asked.
SlipMark ReadSlipMark(const Recordset& rs, bool withHab, bool withCustomer);
