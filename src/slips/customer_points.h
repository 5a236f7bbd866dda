#pragma once
// The customer's points for a paid sale, worked out before the sale is written: with a member on
// the sale his visits, purchase totals and points in CurrentCstRec and the points fields of
// PanListRec; without one the points the slip would have earned, which the slip keeps in PctChk
// so that they can be credited to a member later.
//
// The rules are read afresh from ZevRegistry at every sale (all keys in one statement, whatever a
// sale's registry snapshot holds). The arithmetic is pure (values in, values out); only the old
// slip of a credit re-write and the grade add-on counter touch the database, and both before the
// sale's transactions begin.
#include "core/currency.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// A sale-total threshold of the event rules and the multiplier a larger total earns.
struct PointsThreshold {
    Currency Amount;
    Currency Multiplier;
};

// An event time window "hhmmhhmm", its multiplier and its three thresholds.
struct PointsTimeWindow {
    QString Time;
    int16_t Multiplier = 0;
    std::array<PointsThreshold, 3> Thresholds{};
};

// The points rules of the store, named as their ZevRegistry keys.
struct PointsRules {
    int16_t PosCstJumsu = 0;        // money per point unit at the cash rate
    int16_t PosCstJumsu2 = 0;       // money per point unit at the card rate
    int16_t PosCstJumsuPoint = 0;   // points per unit (0 reads as 1)
    int16_t PosCstCard = 0;         // 1: a sale with a card amount earns nothing
    int16_t PosBnsSangpumJa = 0;    // 1: own gift certificates, nothing
    int16_t PosBnsSangpumTa = 0;    // 1: other gift certificates, nothing
    int16_t PosBnsOisangNot = 0;    // 1: a credit amount, nothing
    int16_t PosBnsOisangCard = 0;   // 1: a credit amount earns at the card rate
    int16_t PosBnsMoneyCard = 0;    // 1: a cash receipt earns at the card rate
    int16_t PosCstJumSel = 0;       // 1: the event rules are on
    QString PosCstJumDate;          // yyyymmddyyyymmdd
    QString PosCstJumYoil;          // a digit 1-9 keeps that weekday (Sunday first) out
    int16_t PosCstJumMul = 0;       // multiplier of an event day
    std::array<PointsThreshold, 3> DayThresholds{};   // PosCstJumGumD1/PosCstJumMulD1 ...
    std::array<PointsTimeWindow, 3> TimeWindows{};    // PosCstJumTime1/PosCstJumMul1/T11..T13 ...
    int16_t PosCstPanPrt = 0;       // not 0: the spendable balance is kept in points
    QString PosBnsMoneyPoint;       // points per unit of change taken as points
    int16_t RoundingMode = 0;       // ZevSetCstIrt: 0 up, 1 half up, 2 cut

    int16_t unitPoints() const { return PosCstJumsuPoint == 0 ? int16_t(1) : PosCstJumsuPoint; }
};

// The rules as ZevRegistry holds them now on MainConn (one statement), with the rounding mode of
// the sales screen. A 16-bit setting beyond its range throws PosError(kErrOverflow); a read that
// fails throws it too (a missing key reads 0).
PointsRules ReadPointsRules();

// The figures of the sale that the rules look at (PanChitRec, PanListRec).
struct PointsSale {
    Currency PctHab;
    Currency PctCard;
    Currency PctOiSang;
    int16_t PctSss5 = 0;
    Currency PclJaSangPum;
    Currency PclTaSangPum;
};
PointsSale PointsSaleOfRecords();

// What the tender window hands the accrual, and the figures the accrual leaves on it.
struct PointsTender {
    QString WorkDateText;                 // the work date "yyyymmdd"
    int16_t CreditRepaymentMode = 0;      // 1: the sale re-writes a picked credit slip
    int16_t ChangeToPointsOn = 0;         // the change-to-points switch
    int16_t PosBnsMnySel = 0;             // the customer's balance can be spent
    Currency PosBnsJumsu, PosBnsGum, PosBnsMoney;   // redemption units: points, amount, money
    QString txtCustJum, txtPayGum;        // box texts as shown (commas allowed)
    QString lblReGum, lblHabGum;          // change and amount due as shown
    Currency SaleNoPointAmount;           // the part of the total that earns no points
    Currency SaleGoodsPoints;             // bonus points of the goods lines
    // Reads PclGum01 and PclGum02 of the re-written credit slip into base and points (left as
    // they are when the slip has no tender row). Needed only for a credit re-write.
    std::function<void(Currency& base, Currency& points)> ReadChitTenderList;

    Currency PointRoundingAdd;            // left by the accrual: 0.9, 0.5 or 0
    Currency OldSlipPointBase;            // the re-written slip's base and points
    Currency OldSlipPoints;
    Currency SlipPoints;                  // the points of a slip without a member
};

// ---- The rules, one by one ----

// 0.9 for mode 0 (round up), 0.5 for 1 (half up), 0 for 2 (cut) and any other mode.
Currency PointRoundingAddFor(int16_t mode);
// Weekday of a "yyyymmdd" text, 1 Sunday to 7 Saturday; 0 when the text is no date.
int16_t WeekdayOfDateText(const QString& dateText);
// The event multiplier of a sale with this total on this work date at this time (0 or 1: none).
// A work date that is no date takes no part. A chosen threshold multiplier beyond 16 bits throws
// PosError(kErrOverflow).
int16_t EventMultiplier(const PointsRules& rules, const QString& workDateText, const QTime& now, Currency total);
// True when a rule sends the sale to the no-points path.
bool NoPointsRuleHolds(const PointsRules& rules, const PointsSale& sale);
// The money per point unit the sale earns at (the card or the cash rate); 0 earns nothing.
int16_t PointsDivisor(const PointsRules& rules, const PointsSale& sale);
// Points from a base amount: the base over the divisor plus (or, below 0, minus) the rounding
// constant, cut toward zero; times the points per unit; times the event multiplier from 2 on.
Currency PointsFromAmount(Currency base, int16_t divisor, Currency roundingAdd, int16_t unitPoints, int16_t multiplier);

// The customer's balance spent as tender: money off his spendable amount, points off his points.
struct PointsSpent {
    Currency Amount;
    Currency Points;
};
// Nothing unless online with the redemption units set. Balance kept as money with a cash rate
// of 0 throws PosError(kErrDivideByZero).
PointsSpent PointsSpentAsTender(const PointsRules& rules, const PointsTender& tender, int16_t onLineMode);

// The part of the change taken as points: the change below 100 (of the cash box on a return).
struct ChangePoints {
    Currency Money;
    Currency Points;
};
ChangePoints ChangeTakenAsPoints(const PointsRules& rules, const PointsTender& tender);

// ---- The two procedures ----

// With a member on the sale (CcdKey not 0): CurrentCstRec and PanListRec as the rules leave
// them; the grade bonus may count an add-on grant on the database at once, which refuses to run
// inside an open transaction. `now` is the clock's time (event windows, last purchase date).
void AccruePointsOnline(const PointsRules& rules, PointsTender& tender, const QDateTime& now);
// Without a member: tender.SlipPoints.
void AccruePointsLocal(const PointsRules& rules, PointsTender& tender, const QDateTime& now);

// The same with the rules read now and the clock service's time.
void AccruePointsOnline(PointsTender& tender);
void AccruePointsLocal(PointsTender& tender);
