#pragma once
// Re-posting one day's sales: every slip of the day in the terminal's own copies (PanChitT,
// PanGodsT, PanListT of the day's month on PosConn) written again into the database behind
// MainConn by the sale writer, each under a new number and in its own pair of transactions, with
// the customers' totals raised as well when asked. Every run writes the whole day again (the
// window asks twice when the main database already holds slips of the day); a customer is never
// counted again for a slip whose sale the main database already holds. A slip that fails is
// rolled back on both links and ends the run; the slips before it stay.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

struct ResendDayResult {
    int Slips = 0;       // slips of the day found
    int Sent = 0;        // slips committed
    QString Error;       // why the run stopped; empty when every slip went
};

// The slips of that day from this terminal already on the main database (0 without the month's
// table there). A failure reaches the caller.
int DaySlipsOnMain(const QDate& day);
// Daily-log code of that count failing before the window asks.
inline constexpr int16_t kLogCodeResendCheck = 537;

// progress(percent) after each slip: i / n x 100, to the nearest whole number. The work date is
// the one before the run whatever happens.
ResendDayResult ResendDay(const QDate& day, bool withCustomerTotals,
                          const std::function<void(int percent)>& progress = {});
