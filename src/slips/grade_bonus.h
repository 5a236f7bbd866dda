#pragma once
// The grade bonus of a member's sale: a premium in percent of the points the sale earns and a
// fixed add-on per sale, which a grade may limit to a number of grants per customer and day. The
// day's grants are counted in CstCode.CcdSss2 as mmddcc (month and day of the work date, count).
//
// The counter is written at once, on its own, before the sale's transactions: a grant counted
// stays counted should the sale then fail. It refuses to run on a connection with an open
// transaction, where it would be rolled back with the sale, or would hold the customer's row
// locked for the whole sale.
#include "core/currency.h"

#include <QString>
#include <array>
#include <cstdint>

class Connection;

struct GradeBonusRow {
    int16_t Selt = 0;    // 1: the grade's bonus is on
    int16_t Multi = 0;   // premium in percent of the sale's points
    int16_t Add = 0;     // add-on points per sale
    int16_t Cnt = 0;     // most add-on grants per customer and day; 0 or less: no limit
};
// Grades 0 to 4; kept between sales, loaded by the save button.
extern std::array<GradeBonusRow, 5> GradeBonusTable;
void ClearGradeBonusTable();

// Loads the table from the settings of the customers' home: CstServerState 0 ZevRegistry on
// MainConn, 1 ZevRegistryTs on PosConn, 2 ZevRegistry on CstServerConn (keys "PosCstPointUpSelt00"
// ...). A grade whose Selt is not 1 gets all 0; any other state leaves the table as it is. A value
// beyond 16 bits loads as 0.
void LoadGradeBonusTable();

// The row of the grade when its bonus is on; all 0 otherwise (also for a grade outside 0 to 4).
GradeBonusRow GradeBonusFor(int16_t degree);
// Multi percent of the points, plus (or, below 0, minus) the rounding constant, cut toward zero.
Currency GradePremium(int16_t multi, Currency points, Currency roundingAdd);

// The counter's next stored value for the day "mmdd" after one grant, and whether the day's count
// had already reached the limit. `stored` is the column as read, `found` whether the row exists.
struct GradeCounterStep {
    int32_t Value = 0;
    bool Reached = false;
};
GradeCounterStep NextGradeCounter(const QString& dayKey, Currency stored, bool found, int16_t limit);

// Counts one add-on grant for the current customer on MainConn (or on CstServerConn) and returns
// 1 when the day's count had reached the limit before it, else 0. Throws PosError when the
// connection has a transaction open.
int16_t BumpGradeCounter(int16_t limit);
int16_t BumpGradeCounterTs(int16_t limit);
int16_t BumpGradeCounterOn(Connection& conn, int16_t limit);

// The points plus the grade premium plus the add-on (granted unless the day's limit was
// reached); writes PanListRec.PclGum08 when the grade has a premium and PclGum10 when it has an
// add-on.
Currency UpgradeCustomerGrade(Currency points, Currency roundingAdd);
