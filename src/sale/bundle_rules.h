#pragma once
// Event and bundle ("buy N") rules over the whole sale: rewrites the amount of member lines.
#include "core/currency.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace platform { class SpreadGrid; }

// Applies the rule of CurrentBundleNo while HalinFlag is 1: every full set of the rule's pieces
// costs the set price, the pieces beyond it their regular prices, spread over the member lines
// (column 5). Sale and return lines are priced apart. Errors are shown, never thrown.
void ApplyBundleRules(platform::SpreadGrid& grid);

// ---- The pieces, apart from the grid and the database ----

// One BsnCode row as the rules read it (numbers as money, texts trimmed).
struct BundleRule {
    Currency No;
    Currency Su;          // pieces per set
    Currency Mech;        // price of one full set
    Currency SaleSel;     // 9 switched off
    QString StDate;       // "yyyymmdd"
    QString EdDate;
    Currency Yoil;        // 0 every day, 1 Monday to 7 Sunday
    int32_t Gbn1 = 0;
    int32_t Gbn2 = 0;
    struct Window {
        QString St;       // "hhmm" or "hhmmss", compared as text
        QString Ed;
        int32_t Gbn1 = 0;
        int32_t Gbn2 = 0;
    } Windows[3];
};

// When the rule is checked: today "yyyymmdd", now "hhmmss", the weekday 1 (Monday) to 7 of the
// work date, and the chosen customer (key 0: none).
struct BundleMoment {
    QString today;
    QString now;
    int weekday = 0;
    Currency customerKey;
    int32_t grade = 0;
};

// True when the rule may be applied at that moment: usable, in its dates, open to the customer,
// on its weekday and in one of its time windows.
bool BundleRuleOpen(const BundleRule& rule, const BundleMoment& at);

// A member line: its grid row, its quantity (positive; a return line's negated), unit price and
// the amount worked out for it.
struct BundleEntry {
    int row = 0;
    Currency qty;
    Currency price;
    Currency amount;
};

// Highest unit price first, by an exchange sort: entries of equal price are never swapped with
// each other directly.
void SortBundleGroup(std::vector<BundleEntry>& group);

enum class BundleOutcome {
    Untouched,   // beyond the limits: the amounts stay as they are
    Regular,     // fewer pieces than one set: quantity x unit price
    Priced,      // sets at the set price, the rest at the cheapest regular prices, averaged
};
// Works out the amounts of one sorted group.
BundleOutcome PriceBundleGroup(std::vector<BundleEntry>& group, Currency setSize, Currency setPrice);
