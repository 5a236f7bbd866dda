#pragma once
// The card-company rows (ExtCode category 401) of the card network, rebuilt from the fixed lists
// the terminal carries, by the settings window and by the older settings window.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <span>

class Connection;

struct CardCom {
    int code;
    const char16_t* name;
};
inline constexpr int kCardComCategory = 401;

// The list of a card network in insertion order; empty for networks without one. The older
// window's list differs in seven names of network 5.
std::span<const CardCom> CardComList(int16_t van, bool olderWindow = false);

// yymmddhhmm of the time as a number.
int64_t SetupFirstKey(const QDateTime& now);
// The same, moved on past every EcdKey already in ExtCode (of any category).
int64_t ConfigFirstKey(Connection& conn, const QDateTime& now);

// Deletes category 401 and inserts the list from firstKey on, all in one transaction: a failure
// rolls back, the category stays as it was, and PosError reaches the caller. Returns the rows
// inserted (0 and nothing touched for a network without a list).
int MakeCardCom(Connection& conn, std::span<const CardCom> list, int64_t firstKey);

// The settings window's run on its own main connection, for the network of the record.
int MakeSetupCardCom(Connection& setupMainConn, int16_t van);
