/*
 * Turns a sale held in the slip records into loyalty points under the store's rules. WorkOut does
 * the shared part: multiplier, no-points test, rate and base points. AccruePointsOnline then
 * changes the member's running figures in CurrentCstRec and the tender row in PanListRec, while
 * AccruePointsLocal leaves a figure in tender.SlipPoints. The slip records must be filled before
 * either one runs. The member's figures are added to in place, so a second run over the same
 * records counts the sale twice.
 */
#include "slips/customer_points.h"

#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "platform/services.h"
#include "slips/goods_customer_records.h"
#include "slips/grade_bonus.h"
#include "slips/sale_records.h"

namespace {

// A shown amount: commas removed, the leading number.
Currency Shown(const QString& text)
{
    return CurNz(StripChar(text, u","));
}

// Money over a divisor: the quotient in double precision, back to four decimals.
Currency Quotient(Currency a, double divisor)
{
    // A division by zero in double gives infinity or NaN and raises nothing by itself, so it is
    // caught here. PointsSpentAsTender relies on this when PosCstJumsu is 0.
    if (divisor == 0.0)
        throw PosError(kErrDivideByZero, QStringLiteral("Division by zero"), PosError::DivideByZero);
    return Currency::fromDouble(a.toDouble() / divisor);
}

// hhmm of a text's first (or last) four characters.
bool InTimeWindow(const QString& window, int hhmm)
{
    if (window.trimmed().isEmpty())
        return false;
    // "09001130" gives 900 and 1130, so 10:05 (1005) is inside, and both end minutes count. The
    // start must not be above the end, so a window lies within one day.
    const Currency start = CurNz(window.left(4));
    const Currency end = CurNz(window.right(4));
    const Currency now = Currency::fromInt(hhmm);
    return now >= start && now <= end;
}

// The last threshold of the three that the total passes sets the multiplier.
void ApplyThresholds(const std::array<PointsThreshold, 3>& thresholds, Currency total, int16_t& multiplier)
{
    // The order of the entries decides, not their size, so they belong in rising order. With
    // 10,000 for 2 and 50,000 for 3, a total of 60,000 ends at 3, but exactly 50,000 stays at 2.
    // Entries with a zero amount or multiplier are skipped.
    for (const PointsThreshold& t : thresholds) {
        if (t.Amount > Currency() && t.Multiplier > Currency() && total > t.Amount)
            multiplier = ToInt16(t.Multiplier);
    }
}

// What both procedures work out alike before they part.
struct Worked {
    bool noPoints = false;
    int16_t divisor = 0;
    Currency base;
    // Before the grade step and without the goods lines' bonus points; filled even when noPoints
    // is set, so callers test that flag first.
    Currency points;
    int16_t multiplier = 0;
};

Worked WorkOut(const PointsRules& rules, PointsTender& tender, const QDateTime& now)
{
    Worked w;
    const PointsSale sale = PointsSaleOfRecords();
    tender.PointRoundingAdd = PointRoundingAddFor(rules.RoundingMode);
    w.multiplier = EventMultiplier(rules, tender.WorkDateText, now.time(), sale.PctHab);
    w.noPoints = NoPointsRuleHolds(rules, sale);
    // The old slip is read only when a re-write leaves no credit amount and credit sales may earn.
    // Otherwise OldSlipPointBase and OldSlipPoints stay as the tender brought them, and
    // ReverseRewrittenSlip subtracts whatever they hold.
    if (sale.PctOiSang.isZero() && tender.CreditRepaymentMode == 1 && rules.PosBnsOisangNot != 1) {
        // Calling an empty std::function would throw std::bad_function_call, which is not a
        // PosError.
        if (!tender.ReadChitTenderList)
            throw PosError(kErrInvalidCall, QStringLiteral("외상전표의 포인트를 읽을 곳이 없습니다."));
        tender.ReadChitTenderList(tender.OldSlipPointBase, tender.OldSlipPoints);
    }
    w.divisor = PointsDivisor(rules, sale);
    // A total of 50,000 with 8,000 of no-point goods earns on 42,000.
    w.base = sale.PctHab - tender.SaleNoPointAmount;
    if (w.divisor != 0)
        w.points = PointsFromAmount(w.base, w.divisor, tender.PointRoundingAdd, rules.unitPoints(), w.multiplier);
    return w;
}

// The re-written credit slip's base and points come off again: the new slip carries them.
void ReverseRewrittenSlip(const PointsTender& tender)
{
    CstCodeRow& c = CurrentCstRec;
    PanListRow& l = PanListRec;
    c.CcdTvelda -= tender.OldSlipPointBase;
    c.CcdVelda -= tender.OldSlipPointBase;
    l.PclGum01 -= tender.OldSlipPointBase;
    c.CcdTjumsu -= tender.OldSlipPoints;
    c.CcdJumsu -= tender.OldSlipPoints;
    l.PclGum02 -= tender.OldSlipPoints;
    // Copied last, because these two fields record the balances after the old slip has come off.
    l.PclGum03 = c.CcdVelda;
    l.PclGum04 = c.CcdJumsu;
}

// The customer's balance can be spent only online and with the three units set.
bool SpendingOn(const PointsTender& tender, int16_t onLineMode)
{
    // PosBnsMoney is the divisor in both branches of PointsSpentAsTender, so its test here also
    // keeps Quotient from throwing.
    return onLineMode == 1 && tender.PosBnsMnySel != 0 && !tender.PosBnsJumsu.isZero() && !tender.PosBnsGum.isZero()
        && !tender.PosBnsMoney.isZero();
}

} // namespace

PointsRules ReadPointsRules()
{
    // Every key of the rules in one statement, read afresh: a sale waits for one answer, not 42.
    static const QStringList keys = [] {
        // Only the list of names is kept between calls; the values are read again each time.
        QStringList k = {QStringLiteral("PosCstJumsu"), QStringLiteral("PosCstJumsu2"),
                         QStringLiteral("PosCstJumsuPoint"), QStringLiteral("PosCstCard"),
                         QStringLiteral("PosBnsSangpumJa"), QStringLiteral("PosBnsSangpumTa"),
                         QStringLiteral("PosBnsOisangNot"), QStringLiteral("PosBnsOisangCard"),
                         QStringLiteral("PosBnsMoneyCard"), QStringLiteral("PosCstJumSel"),
                         QStringLiteral("PosCstJumDate"), QStringLiteral("PosCstJumYoil"),
                         QStringLiteral("PosCstJumMul"), QStringLiteral("PosCstPanPrt"),
                         QStringLiteral("PosBnsMoneyPoint")};
        // These loops must form the same names as the ones that fill the rules below: i = 2 and j
        // = 3 give PosCstJumGumT23, the third threshold of the second window.
        for (int i = 1; i <= 3; ++i) {
            const QString n = QString::number(i);
            k << QStringLiteral("PosCstJumGumD") + n << QStringLiteral("PosCstJumMulD") + n
              << QStringLiteral("PosCstJumTime") + n << QStringLiteral("PosCstJumMul") + n;
            for (int j = 1; j <= 3; ++j)
                k << QStringLiteral("PosCstJumGumT") + n + QString::number(j)
                  << QStringLiteral("PosCstJumMulT") + n + QString::number(j);
        }
        return k;
    }();
    const RegistryKeys reg(keys);
    // Rules that could not be read are no rules of 0: the sale would be written short of its points.
    if (reg.failure())
        throw PosError(reg.failure()->number(),
                       QStringLiteral("포인트 설정을 읽지 못했습니다: ") + reg.failure()->description(), reg.failure()->kind());
    // A plain cast would quietly turn 70000 into 4464; ToInt16 throws instead.
    const auto int16 = [&reg](const char16_t* key) { return ToInt16(Currency::fromInt(reg.regInt(QString::fromUtf16(key)))); };

    PointsRules r;
    r.PosCstJumsu = int16(u"PosCstJumsu");
    r.PosCstJumsu2 = int16(u"PosCstJumsu2");
    r.PosCstJumsuPoint = int16(u"PosCstJumsuPoint");
    r.PosCstCard = int16(u"PosCstCard");
    r.PosBnsSangpumJa = int16(u"PosBnsSangpumJa");
    r.PosBnsSangpumTa = int16(u"PosBnsSangpumTa");
    r.PosBnsOisangNot = int16(u"PosBnsOisangNot");
    r.PosBnsOisangCard = int16(u"PosBnsOisangCard");
    r.PosBnsMoneyCard = int16(u"PosBnsMoneyCard");
    r.PosCstJumSel = int16(u"PosCstJumSel");
    r.PosCstJumDate = reg.regChar(QStringLiteral("PosCstJumDate"));
    r.PosCstJumYoil = reg.regChar(QStringLiteral("PosCstJumYoil"));
    r.PosCstJumMul = int16(u"PosCstJumMul");
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        r.DayThresholds[std::size_t(i)] = {reg.regIntCur(QStringLiteral("PosCstJumGumD") + n),
                                           reg.regIntCur(QStringLiteral("PosCstJumMulD") + n)};
        PointsTimeWindow& w = r.TimeWindows[std::size_t(i)];
        w.Time = reg.regChar(QStringLiteral("PosCstJumTime") + n);
        w.Multiplier = ToInt16(Currency::fromInt(reg.regInt(QStringLiteral("PosCstJumMul") + n)));
        for (int j = 0; j < 3; ++j) {
            const QString nm = n + QString::number(j + 1);
            w.Thresholds[std::size_t(j)] = {reg.regIntCur(QStringLiteral("PosCstJumGumT") + nm),
                                            reg.regIntCur(QStringLiteral("PosCstJumMulT") + nm)};
        }
    }
    r.PosCstPanPrt = int16(u"PosCstPanPrt");
    r.PosBnsMoneyPoint = reg.regChar(QStringLiteral("PosBnsMoneyPoint"));
    r.RoundingMode = ZevSetCstIrt;
    return r;
}

PointsSale PointsSaleOfRecords()
{
    // Filled by position, so the order must follow the fields of PointsSale; two swapped Currency
    // values would still compile.
    return {PanChitRec.PctHab, PanChitRec.PctCard, PanChitRec.PctOiSang, PanChitRec.PctSss5,
            PanListRec.PclJaSangPum, PanListRec.PclTaSangPum};
}

Currency PointRoundingAddFor(int16_t mode)
{
    switch (mode) {
    // Raw values count ten-thousandths, so this is 0.9. Added before the cut, it lifts 12.1 units
    // to 13, while 12.05 becomes 12.95 and is cut to 12.
    case 0: return Currency::fromRaw(9000);
    case 1: return Currency::fromRaw(5000);
    default: return Currency();
    }
}

int16_t WeekdayOfDateText(const QString& dateText)
{
    const QDate d = QDate::fromString(dateText.trimmed(), QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        return 0;
    // Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
    return int16_t(d.dayOfWeek() % 7 + 1);   // Qt counts Monday 1 to Sunday 7
}

int16_t EventMultiplier(const PointsRules& rules, const QString& workDateText, const QTime& now, Currency total)
{
    int16_t multiplier = 0;
    // Each early return gives 0, which PointsFromAmount treats like 1: the points are not
    // multiplied.
    if (rules.PosCstJumSel != 1)
        return multiplier;
    const QString period = rules.PosCstJumDate.trimmed();
    if (period.isEmpty())
        return multiplier;
    const Currency day = CurNz(workDateText);
    // As yyyymmdd numbers, dates compare in calendar order; the first and last day both belong to
    // the period.
    if (day < CurNz(period.left(8)) || day > CurNz(period.right(8)))
        return multiplier;
    const int16_t weekday = WeekdayOfDateText(workDateText);
    if (weekday == 0)
        return multiplier;
    // The text is indexed from 0 while weekdays start at 1. "1000007" keeps out Sunday and
    // Saturday; a 0, or a text too short to reach the day, leaves the day in.
    const QChar mark = weekday <= rules.PosCstJumYoil.size() ? rules.PosCstJumYoil.at(weekday - 1) : QChar();
    if (mark >= u'1' && mark <= u'9')
        return multiplier;

    multiplier = rules.PosCstJumMul;
    ApplyThresholds(rules.DayThresholds, total, multiplier);
    // Seconds are dropped, so 14:05:59 is still 1405 and a window's last minute counts in full.
    const int hhmm = now.hour() * 100 + now.minute();
    for (const PointsTimeWindow& w : rules.TimeWindows) {
        if (!InTimeWindow(w.Time, hhmm))
            continue;
        // An open window replaces the day's result, even with a lower value: a day multiplier of 3
        // falls to 0 in a window set to 0 whose thresholds are not passed. When windows overlap,
        // the later one wins.
        multiplier = w.Multiplier;
        ApplyThresholds(w.Thresholds, total, multiplier);
    }
    return multiplier;
}

bool NoPointsRuleHolds(const PointsRules& rules, const PointsSale& sale)
{
    // One non-zero amount of a barred tender is enough: with PosCstCard at 1, 1,000 on a card bars
    // a whole sale of 50,000. Testing for non-zero also catches the negative amounts of a return.
    return (!sale.PctCard.isZero() && rules.PosCstCard == 1)
        || (!sale.PclJaSangPum.isZero() && rules.PosBnsSangpumJa == 1)
        || (!sale.PclTaSangPum.isZero() && rules.PosBnsSangpumTa == 1)
        || (!sale.PctOiSang.isZero() && rules.PosBnsOisangNot == 1);
}

int16_t PointsDivisor(const PointsRules& rules, const PointsSale& sale)
{
    // A card amount selects the card rate by itself, while a credit amount and a cash receipt need
    // their switches.
    const bool cardRate = (!sale.PctOiSang.isZero() && rules.PosBnsOisangCard == 1)
        || (rules.PosBnsMoneyCard == 1 && sale.PctSss5 == 1) || !sale.PctCard.isZero();
    return cardRate ? rules.PosCstJumsu2 : rules.PosCstJumsu;
}

Currency PointsFromAmount(Currency base, int16_t divisor, Currency roundingAdd, int16_t unitPoints, int16_t multiplier)
{
    if (divisor == 0 || base.isZero())
        return Currency();
    const Currency units = Quotient(base, divisor);
    // Rounding comes before the multiplications, so the result is a whole multiple of unitPoints.
    // For 12,500 at 1,000 per unit with 0.5 added, 12.5 becomes 13; at 10 points per unit and
    // multiplier 2 that is 260. Subtracting the constant below zero gives -260 for -12,500, so a
    // return mirrors the sale.
    Currency p = (base > Currency() ? units + roundingAdd : units - roundingAdd).truncate();
    p = p * int64_t(unitPoints);
    if (multiplier >= 2)
        p = p * int64_t(multiplier);
    return p;
}

PointsSpent PointsSpentAsTender(const PointsRules& rules, const PointsTender& tender, int16_t onLineMode)
{
    if (!SpendingOn(tender, onLineMode))
        return {};
    const Currency x = Shown(tender.txtCustJum);
    PointsSpent s;
    if (rules.PosCstPanPrt != 0) {
        // Points come first here and the money follows from them. 5,000 spent at 10 points per
        // 1,000 is 50 points; at a cash rate of 1,000 and 10 points per unit those are worth 5,000
        // again.
        s.Points = Quotient(x * tender.PosBnsJumsu, tender.PosBnsMoney.toDouble()).roundHalfEven();
        s.Amount = Quotient(s.Points * int64_t(rules.PosCstJumsu), rules.unitPoints());
    } else {
        s.Amount = Quotient(x * tender.PosBnsGum, tender.PosBnsMoney.toDouble()).roundHalfEven();
        // Here the money comes first, and the points follow at the cash rate even if the sale
        // earned at the card rate. They are not rounded to whole points: 5,500 at 1,000 gives 5.5.
        s.Points = Quotient(s.Amount, rules.PosCstJumsu);
    }
    return s;
}

ChangePoints ChangeTakenAsPoints(const PointsRules& rules, const PointsTender& tender)
{
    const Currency unit = CurNz(rules.PosBnsMoneyPoint);
    if (tender.ChangeToPointsOn == 0 || unit.isZero())
        return {};
    // The sign of the amount due picks the source: a sale uses the change shown, a return the
    // money paid out, negated, so 7,030 gives -30. Nothing due gives nothing.
    const Currency due = Shown(tender.lblHabGum);
    Currency c;
    if (due > Currency())
        c = CurNz(Shown(tender.lblReGum).toString().right(2));   // 12,345 of change: 45
    else if (due < Currency())
        c = -CurNz(StripChar(tender.txtPayGum, u",").right(2));
    else
        return {};
    return {c, (c * unit).roundHalfEven()};
}

void AccruePointsOnline(const PointsRules& rules, PointsTender& tender, const QDateTime& now)
{
    const Worked w = WorkOut(rules, tender, now);
    CstCodeRow& c = CurrentCstRec;
    PanListRow& l = PanListRec;
    const QString today = now.date().toString(QStringLiteral("yyyyMMdd"));
    const Currency one = Currency::fromInt(1);

    if (w.noPoints) {
        // A re-written credit slip was counted as a visit when it was first written.
        if (tender.CreditRepaymentMode == 0) {
            c.CcdTcnt += one;
            c.CcdCnt += one;
        }
        c.CcdLpdate = today;
        // The purchase totals stay as they were, but the tender row still records the member's
        // balances.
        l.PclGum03 = c.CcdVelda;
        l.PclGum04 = c.CcdJumsu;
    } else {
        c.CcdTvelda += w.base;
        c.CcdVelda += w.base;
        c.CcdTcnt += one;
        c.CcdCnt += one;
        c.CcdLpdate = today;
        Currency earned;
        if (w.divisor != 0) {
            // Only the sale's own points go through the grade step; the goods bonus is added
            // afterwards. The step may write to the database, so it must run before a transaction
            // is opened.
            earned = UpgradeCustomerGrade(w.points, tender.PointRoundingAdd) + tender.SaleGoodsPoints;
            c.CcdTjumsu += earned;
            c.CcdJumsu += earned;
        }
        // These are assignments, so they must come before the old slip, spent balance and change
        // are applied to the same fields.
        l.PclGum01 = w.base;
        l.PclGum02 = earned;
        l.PclGum03 = c.CcdVelda;
        l.PclGum04 = c.CcdJumsu;
        if (!tender.SaleGoodsPoints.isZero())
            l.PclGum09 = tender.SaleGoodsPoints;
        ReverseRewrittenSlip(tender);
    }

    // Runs for a no-points sale too, since a balance can be spent on a sale that earns nothing.
    // Only CcdVelda and CcdJumsu go down; the running totals CcdTvelda and CcdTjumsu keep their
    // value.
    if (SpendingOn(tender, PosOnLineMode)) {
        const PointsSpent spent = PointsSpentAsTender(rules, tender, PosOnLineMode);
        l.PclGum01 -= spent.Amount;
        c.CcdVelda -= spent.Amount;
        l.PclGum02 -= spent.Points;
        c.CcdJumsu -= spent.Points;
        l.PclGum03 = c.CcdVelda;
        l.PclGum04 = c.CcdJumsu;
        if (!tender.SaleGoodsPoints.isZero())
            l.PclGum09 = tender.SaleGoodsPoints;
    }

    const ChangePoints change = ChangeTakenAsPoints(rules, tender);
    if (!change.Money.isZero()) {
        // PclGum03 and PclGum04 already equal the balances here, so adding the same amount to both
        // sides keeps them equal. Unlike spending, this also moves the running totals.
        for (Currency* v : {&l.PclGum01, &l.PclGum03, &l.PclGum06, &c.CcdVelda, &c.CcdTvelda})
            *v += change.Money;
        for (Currency* v : {&l.PclGum02, &l.PclGum04, &l.PclGum07, &c.CcdJumsu, &c.CcdTjumsu})
            *v += change.Points;
    }
}

void AccruePointsLocal(const PointsRules& rules, PointsTender& tender, const QDateTime& now)
{
    // Cleared first, so that a no-points sale or a rate of 0 leaves 0 and not the figure of an
    // earlier run.
    tender.SlipPoints = Currency();
    const Worked w = WorkOut(rules, tender, now);
    if (w.noPoints)
        return;
    // No grade step here, as there is no member. With a rate of 0 the goods bonus is not counted
    // either.
    if (w.divisor != 0)
        tender.SlipPoints = w.points + tender.SaleGoodsPoints;
    ReverseRewrittenSlip(tender);
}

void AccruePointsOnline(PointsTender& tender)
{
    // The clock is read once, so the event window and the last purchase date come from the same
    // moment.
    AccruePointsOnline(ReadPointsRules(), tender, platform::Now());
}

void AccruePointsLocal(PointsTender& tender)
{
    AccruePointsLocal(ReadPointsRules(), tender, platform::Now());
}
