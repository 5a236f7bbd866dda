#pragma once
// Re-posting one day's sales: the slips of the day in the terminal's own copies (PanChitT,
// PanGodsT, PanListT of the day's month on PosConn) that the database behind MainConn does not
// hold are written there by the sale writer, each under a new number and in its own pair of
// transactions, with the customers' totals raised as well when asked. A slip is matched on main
// by its terminal, day, write stamp to the second, total and customer (how many of each there
// are, so that slips written in one second are told apart): a run stopped partway and run again
// sends only what remains, never a slip twice. A slip that fails is rolled back on both links and
// ends the run; the slips before it stay.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

struct ResendDayResult {
    int Slips = 0;       // slips of the day found
    int OnMain = 0;      // of them, already on the main database: not sent
    int Sent = 0;        // slips committed
    int remaining() const { return Slips - OnMain - Sent; }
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
