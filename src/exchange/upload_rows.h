#pragma once
// The pieces of the offline upload: one slip to the main database, the loose money slips, audit
// rows and closing records, and the identity and free-number look-ups they share. Every statement
// binds its values. Nothing here begins or ends a transaction except the Upload... loops, through
// UploadUnits; errors reach the caller.
#include "db/connection.h"
#include "slips/money_slip.h"
#include "slips/row_identity.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UploadProgress;

namespace upload {

// The month being uploaded and how the progress texts name it.
struct UploadMonth {
    int16_t year = 0;
    int16_t month = 0;
    QString suffix;     // "2107"
    int pass = 1;       // 1 for the first month walked
    int passes = 2;
};

// The rows the loaders found for one slip.
struct LoadedCounts {
    int list = 0;
    int dlv = 0;
    int gods = 0;
    int card = 0;
    int money = 0;
    int StagedChitCount = 0;
    int StagedListCount = 0;
};

// Identity, IdentityOf, LocalRank, MainCopyNumber, FreeNumber and InsertRetrying: slips/row_identity.h.

// The transactions of an upload loop. Rows go to the main database in units (a slip with
// everything that belongs to it, or a run of loose or audit rows), one main transaction each; a
// unit's local statements (its marks) wait under a savepoint of the local batch, kept once the
// unit's main COMMIT went through, and the local batch commits after a number of units. When a row
// fails, its unit is undone on both sides and the marks of every unit committed before it are
// committed locally; only a cut of the local COMMIT itself leaves rows the main database holds
// unmarked, which the next upload finds there and only marks.
class UploadUnits {
public:
    UploadUnits(int rowsPerUnit, int unitsPerLocalCommit);
    ~UploadUnits();   // an open unit is undone on both sides, the units before it stay marked
    UploadUnits(const UploadUnits&) = delete;
    UploadUnits& operator=(const UploadUnits&) = delete;
    void begin();     // before a row's statements: opens the unit when none is open
    void rowDone();   // after them: a full unit commits on main, then its marks are kept
    void finish();    // commits the open unit and the local batch
    void undo();      // undoes the open unit on both sides, for its rows to go again

private:
    void commitUnit();

    int rowsPerUnit_;
    int unitsPerLocal_;
    std::unique_ptr<TransScope> local_;
    std::unique_ptr<Savepoint> unitMarks_;
    std::unique_ptr<TransScope> main_;
    int rows_ = 0;
    int units_ = 0;
};

// Slips: each its own main unit, their marks committed locally every so many slips.
inline constexpr int kSlipsPerLocalCommit = 50;
// Loose money slips, audit rows and closing records: this many rows a main transaction.
inline constexpr int kLooseRowsPerUnit = 200;

// The slip loaded in PanChitRec, PanListRec, DlvChitRec, PanGodsRec, PanCardRec, the money slips
// and the staged customer-server records, to the main database (unless it is there already) and
// the staged rows into the local queue; returns the slip's number on the main database.
int32_t WriteChitToServer(const UploadMonth& m, const LoadedCounts& c, const std::vector<PanMoneyRow>& money,
                          int16_t multiCard);

// The loose money slips and audit rows of the month, and the closing records of every month.
void UploadMoneySlips(const UploadMonth& m, UploadProgress& progress);
void UploadPosLogs(const UploadMonth& m, UploadProgress& progress);
void UploadTemData();

// The inserts of one row of PanMoneyRec (the money slip of slip chtNo, or a loose one for 0) and
// of PosLogsRec into the month's tables on MainConn, each with a free number; a row already there
// is not written again. True when written.
bool InsertServerPanMoney(const QString& suffix, const PanMoneyRow& row, int32_t chtNo);
bool InsertServerPosLog(const QString& suffix);

} // namespace upload
