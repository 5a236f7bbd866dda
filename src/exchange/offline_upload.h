#pragma once
// The upload of what the terminal wrote while offline, at the next online login: every unsent slip
// with its rows, the loose money slips and audit rows of each month, then the closing records.
//
// Each row goes in its own pair of transactions, MainConn committed first, then PosConn with the
// row's sent mark. A row reaches the main database exactly once whatever is cut: before anything is
// written the main database is searched for the row by its natural identity (a slip by date,
// terminal, cashier, write stamp and total; a money slip, audit row or closing record by theirs),
// so a row whose main COMMIT went through while the local one did not is only marked. A number
// taken on the main database (by another terminal a moment before, too) gives the next free one.
#include <QString>
#include <cstdint>

// Where the upload shows how far it has got (the login window's label and bar).
class UploadProgress {
public:
    virtual ~UploadProgress() = default;
    virtual void Started() {}                    // the window's controls off
    virtual void Text(const QString& /*text*/) {}   // shown, then the window draws
    virtual void Bar(int /*percent*/) {}
    // Before the bar and text of a row: how many rows of the kind the text names are sent with
    // it, of how many.
    virtual void Count(int /*done*/, int /*total*/) {}
    virtual void Finished() {}                   // the controls back, also after a failure
};

// Runs the whole upload (nothing when either stored connection text is empty). The first failure
// ends it as a PosError whose description names the row that failed; what was committed before
// stays sent, the row that failed stays unsent.
void UploadOfflineSales(UploadProgress& progress);

// The audit rows the upload sends (a condition on PosLogs): every event with a day and a kind. A
// row without both is a blank record, never sent. Its slip number is that of the last sale before
// it, 0 on a terminal that has written none yet: such a row is an event all the same.
inline constexpr char16_t kPosLogEventRow[] = u"PlgDay>0 AND (PlgChtNo>0 OR PlgSel>0)";

// The upload's months: year and month of today (yyyyMMdd from the clock).
void TakeTodayParts(int16_t& year, int16_t& month);
