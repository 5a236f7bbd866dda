#pragma once
// Interim closings on PosConn: a named snapshot (TemChit) of the slips (TemDetail) and the float
// figures (TemInitGum) of the cashier's open closing, listed by month and recalled through the
// closing totals (closing_totals.h, InterimKey).
#include "core/currency.h"
#include "slips/closing_totals.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// TemBigo holds 30 bytes of code page 949.
inline constexpr int kTemBigoBytes = 30;

// The number the next interim closing of the cashier on that date takes (1 for the first).
// Errors reach the caller.
int32_t NextTemChtNo(const QString& dateText, Currency psnKey);

// Saves interim closing number chtNo under the date of now, in one transaction: the header (the
// memo trimmed and cut to the column), one detail row per open slip of the cashier in the existing
// month tables of the closing, and the float row (this terminal's float, the cashier's open drops).
// On failure everything is rolled back and the message of the failing step is returned
// ("[SaveTemChit] :" and the database's description).
std::optional<QString> SaveInterimClosing(int32_t chtNo, const QString& memo, const ClosingMonthsRec& months,
                                          const QDateTime& now);

// One saved interim closing in the recall list.
struct TemChitLine {
    QString temDate, temTime, temBigo;
    int32_t temChtNo = 0;
};
// The cashier's interim closings of a month ("yyyymm"), by date and number.
std::vector<TemChitLine> QueryTemChits(const QString& yyyymm, Currency psnKey);

// The float figures saved with an interim closing: float, drops and the float row's date and time
// (zeros and empty texts when it has none).
FloatTotals QueryTemFloat(const InterimKey& key, Currency psnKey);
