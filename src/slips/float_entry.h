#pragma once
// The cashier's opening float (InitGum with its log row), the float log of a month, and the
// drawer's count by denomination kept in the settings store. The work of the closing's dialogs,
// without them.
#include "core/currency.h"
#include "core/pos_error.h"
#include "slips/closing_totals.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// Fills InitGumRec and InitGumLogRec (cleared first) from the closing's boxes as they are shown,
// for this terminal, the logged-in cashier and the work date; `now` is the moment F1 was pressed.
void PrepareFloatRecords(const TerminateTotals& shown, const QDateTime& now);

// Stores newFloat as the cashier's float: both records' balance moves by the difference to the
// float they hold, then in one transaction on PosConn the float row is replaced and the log row
// numbered (per work date and terminal, over all cashiers) and appended. On failure the
// transaction is rolled back and the error returned; the records keep the adjusted values.
std::optional<PosError> SaveInitGum(Currency newFloat);

// One line of the float log viewer.
struct FloatLogLine {
    QString wrtDate, wrtTime, name;   // name empty for a person without a PsnCode row
    int32_t guBun = 0;                // 0 (or NULL) float or drop, else a closing reset
    Currency initGum, hab, nGum, bGum, midGum, money, card, cSobi, oiSang;
    // "수 정" or "삭 제".
    QString kindText() const;
};
// The cashier's float-log rows whose work date lies in the month (yyyymm), in the order they
// were numbered. Errors reach the caller.
std::vector<FloatLogLine> QueryFloatLog(const QString& yyyymm, Currency psnKey);

// ---- The drawer count by denomination ----
struct CoinDenomination {
    int32_t won;
    const char16_t* caption;
    const char16_t* key;   // settings-store key of its count
    int group;             // 1 notes of 10,000 and up, 2 the rest
};
inline constexpr int kCoinKinds = 9;
extern const std::array<CoinDenomination, kCoinKinds> kCoinDenominations;
// A count box holds at most this many digits (larger counts would not fit 32 bits).
inline constexpr int kCoinCountDigits = 9;

// A count box's text read the way a leading number is read (digits then letters give the
// digits, letters alone 0), rounded half to even, limited to nine digits.
int32_t CoinCountFromText(QStringView text);
// A count as the cashier types it: blanks, then a sign, digits and one point up to the first
// other character ("12ab" is 12, "1e3" is 1, a letter or a comma first is 0), rounded half to
// even. Full-width digits count as digits. Nothing when more than nine whole digits are read.
std::optional<int32_t> ReadCoinCountBox(QStringView text);
// The box text of a count: plain digits, empty for 0.
QString CoinCountText(int32_t count);

struct CoinTotals {
    std::array<Currency, kCoinKinds> amounts;
    Currency total1, total2, total;
};
CoinTotals CalcCoinTotals(const std::array<int32_t, kCoinKinds>& counts);

// The nine stored counts (a missing or unreadable key is 0) and their store.
std::array<int32_t, kCoinKinds> LoadCoinCounts();
void SaveCoinCounts(const std::array<QString, kCoinKinds>& boxTexts);
