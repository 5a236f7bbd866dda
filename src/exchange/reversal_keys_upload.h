#pragma once
// The reversals' keys (slips/slip_reversal.h) the upload takes up with their slips. A return
// written offline names the slip it reverses on the terminal's file; main may meanwhile hold a
// reversal of the same slip by another terminal. The reversal is sent up all the same (its money
// went back at the till: main's books must hold it), its key is not written twice, and the cashier
// and the daily log are told of the slip reversed twice. Errors reach the caller as PosError.
#include <QString>
#include <QStringList>
#include <cstdint>

inline constexpr int16_t kLogCodeReversedTwice = 538;

namespace upload {

// In the unit's main transaction, after the slip (date, localNo on the terminal) went up as
// mainNo: its key, when it is a reversal with one, written on main.
void SendReversalKey(const QString& date, int32_t localNo, int32_t posNo, int32_t mainNo);

// Before an upload: the keys' table on both databases (made where missing), nothing found yet.
void StartReversalKeys();

// Tells the cashier and the daily log of the slips reversed twice (nothing when none).
void TellReversedTwice();

} // namespace upload
