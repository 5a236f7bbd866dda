#pragma once
// A sale's own id, unique everywhere (core/unique_id.h): given when the sale is first written and
// kept beside its slip on each database that holds it (SaleId), in the slip's own transaction:
//   - on main, whichever road writes the slip there (the sale's commit online, the offline upload,
//     a sale in doubt sent up, the day's re-post), each id once;
//   - on the terminal, its own slip offline and its copy (the T tables).
// Whether main holds a sale is then read from main's own rows by that id: a terminal whose file
// was restored from a copy finds its sent sale there under whatever number main gave it, and a new
// file with the same terminal number never takes another sale, alike in number, stamp and total,
// for its own. A sale written before sales had ids has none (the callers keep their older look).
// Errors reach the caller as PosError.
#include <QString>
#include <cstdint>
#include <optional>

class Connection;

// Which of the sale's slips a row names: the slip itself (main's, or the terminal's own offline)
// or the terminal's copy.
enum class SaleSlipKind : int { Slip = 0, Copy = 1 };

// One slip of a sale: the month of its tables (yymm: PanChit<month> or PanChitT<month>), its
// date and number, and what the slip itself says of it.
struct SaleSlipRef {
    QString Month;
    QString Date;
    int32_t ChtNo = 0;
    int32_t PosNo = 0;
    QString Wrtdate;
    QString Wrttime;
};

// Writes the sale's id beside its slip on conn, inside the caller's transaction (a row left under
// the slip's number by a slip since taken away goes). A second row of the same id and kind fails
// the write (the key's unique violation): main never holds a sale twice.
void RecordSaleId(Connection& conn, const QString& saleId, SaleSlipKind kind, const SaleSlipRef& slip);

// Is the sale with this id on main (the database behind conn), and under which slip: its month,
// date and number there; nullopt when main lacks it (or the id is empty).
std::optional<SaleSlipRef> SaleOnMain(Connection& main, const QString& saleId);

// The id of the terminal's slip (its own offline, or its copy) of that month, date and number on
// conn; empty for a sale written before sales had ids.
QString SaleIdOf(Connection& terminal, SaleSlipKind kind, const QString& month, const QString& date, int32_t chtNo);
