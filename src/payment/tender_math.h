#pragma once
// The arithmetic of the tender window: the amount due by the store's cut-off unit, the sums of
// the boxes, the whole-slip discount, the change deduction, the customer balance test, the own
// gift certificates paid with points-service points, the usable customer amounts and the card and
// cash shares of the goods lines. Values in, values out; the window only shows the results.
#include "core/currency.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

// An amount as a box or label shows it: commas removed, the leading number (0 for none).
Currency ShownAmount(QStringView text);

// The amount due from the sale total: the last character of the total's text, taken as a digit d,
// moves it to the next ten when d is above the cut-off unit (for either sign: -12,347 becomes
// -12,344), else cuts d off toward zero. A last digit 0 leaves the total as it is.
Currency TenderDue(Currency total, int julsa);

// The seven tender boxes in their tab order.
enum TenderBox : int {
    kBoxCash, kBoxCard, kBoxCompanyUse, kBoxCredit, kBoxOwnGift, kBoxOtherGift, kBoxCustomer, kTenderBoxes
};
using TenderBoxAmounts = std::array<Currency, kTenderBoxes>;

struct TenderSums {
    Currency Due;
    Currency Received;
    Currency Change;
};
// Due, received (the boxes and the discount) and change. With a negative due every box amount
// becomes -|amount| in `boxes` (the discount keeps its sign).
TenderSums SumTender(Currency total, int julsa, TenderBoxAmounts& boxes, Currency discount);

// The whole-slip discount of a rate: Int(total x rate / 100) in double precision, then to the
// nearest ten (halves of ten to the even ten). nullopt for a rate below 0 or above 100, which
// would pay out change or raise the amount due.
std::optional<Currency> SlipDiscount(Currency total, Currency rate);

// The part of the total below 100 that F10 pays with the customer's points: the number in the
// last two characters of the total's text ("12345" gives 45, "-5" gives -5).
Currency ChangeDeduction(Currency total);

// A box holding money against the sale's direction: below 0 on a sale (total above 0), above 0 on
// a return (total below 0). Such money would be counted as received by its absolute value.
bool AgainstSaleDirection(Currency total, const TenderBoxAmounts& boxes);

// 1 to 9 won either way: never kept in a box, and a box holding it refuses the tender keys.
bool IsSmallAmount(Currency amount);
// TenderKeyGuard over the six boxes it looks at (the customer box is not examined).
bool TenderKeysRefused(const TenderBoxAmounts& boxes);

// The customer box against the customer's balance.
struct CustomerBalanceInput {
    Currency Amount;        // the customer box
    Currency Deduction;     // the change-deduction box
    Currency UsableMoney;   // lblUseCustGum
    Currency UsablePoints;  // lblUseCustJum
    Currency Due;           // lblHabGum
    Currency UnitMoney;     // PosBnsMoney
    Currency Total;         // PctHab
    bool InPoints = false;  // "PosCstPanPrt": the balance is kept in points
};
enum class CustomerBalance { Ok, PointsShort, MoneyShort, BadAmount };
// Money below one unit, more than the balance, not a whole number of units or more than the due
// is refused. A unit of 0 skips the whole-unit test; an amount beyond 32 bits is refused.
CustomerBalance CustomerBalanceOf(const CustomerBalanceInput& in);

// Own gift certificates paid with points-service points, as the box is left: the amount cut down
// to tens (toward minus infinity); on a sale it must be above 0 and within the member's points, on
// a return below 0. nullopt: the box is emptied and keeps the focus.
std::optional<Currency> OwnGiftPoints(Currency amount, Currency total, Currency memberPoints);

// The customer's usable money or points as money: Int(balance / per unit) x money per unit.
Currency UsableAmount(Currency balance, Currency perUnit, Currency unitMoney);

// Card and cash shares of the goods lines: r = card / total to two decimals (halves to even), c =
// 1 - r; r = 0 and c = 1 without a total or a card amount.
struct SpreadRatios {
    double Card = 0;
    double Cash = 1;
};
SpreadRatios SpreadRatiosOf(Currency total, Currency card);
// A quantity's share to two decimals, an amount's share to four (both halves to even).
Currency QuantityShare(Currency quantity, double ratio);
Currency AmountShare(Currency amount, double ratio);
