#pragma once
// The sale commit's one call for the customer's points of a paid sale.
#include "slips/customer_points.h"

// Works out the points of the sale in the records (PanChitRec, PanListRec, CurrentCstRec) with
// the figures of the sale entry (PointsExcludedAmount, GoodsBonusPoints): with a member on the
// sale his visits, totals and points and the tender list's points fields; without one the
// slip's points in PctChk. Leaves the repaid slip's base and points and the rounding constant
// on the tender.
//
// Call it after the final tender pass and the customer's re-read, before the sale's transactions
// begin: the grade add-on counter is written at once. With a transaction open on MainConn or
// PosConn it refuses (PosError) and changes nothing.
void AccrueSalePoints(PointsTender& tender);
