#include "sale/bundle_rules.h"

#include "core/failure_note.h"
#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/sale_grid.h"
#include "sale/special_prices.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "slips/slip_values.h"
#include "ui/grid_routines.h"

#include <QDate>
#include <QSet>

namespace {

Currency C(int64_t v)
{
    return Currency::fromInt(v);
}

const QString& RuleSql()
{
    static const QString s = QStringLiteral("SELECT * FROM BsnCode WHERE BsnNo=?");
    return s;
}

// A goods line belongs to the rule when the rule lists the goods and the goods exists. One
// statement asks for all the sale's goods at once (a key per grid row, NULL for the rest), so a
// call costs two round trips however long the sale is: it runs on every key of the sale.
const QString& MemberSql()
{
    static const QString s = QStringLiteral(
        " SELECT DISTINCT A.GcdKey FROM GdsCode A "
        " INNER JOIN BssCode B ON A.GcdKey=B.BssNo2 "
        " WHERE B.BssNo=? AND A.GcdKey IN (") + slips::Placeholders(std::size_t(kSaleGridRows)) + QStringLiteral(") ");
    return s;
}

// The goods keys of the candidate lines that the rule lists.
QSet<int64_t> ListedGoods(const SqlValue& ruleNo, const std::vector<Currency>& goodsKeys)
{
    SqlArgs args;
    args.reserve(std::size_t(kSaleGridRows) + 1);
    args.push_back(ruleNo);
    QSet<int64_t> asked;
    for (Currency key : goodsKeys)
        if (!asked.contains(key.raw())) {
            asked.insert(key.raw());
            args.push_back(slips::BoundValue(key));
        }
    args.resize(std::size_t(kSaleGridRows) + 1);   // unused places stay NULL and match nothing
    QSet<int64_t> listed;
    for (Recordset rs = MainConn.queryKept(MemberSql(), args); !rs.eof(); rs.moveNext())
        listed.insert(rs.getMoney(0).raw());
    return listed;
}

int32_t Int(const Recordset& rs, const QString& field)
{
    return ToInt32(CurNz(rs.value(field)));
}

BundleRule ReadRule(const Recordset& rs)
{
    BundleRule r;
    const auto num = [&rs](const char* f) { return CurNz(rs.value(QLatin1String(f))); };
    const auto text = [&rs](const char* f) { return StrNz(rs.value(QLatin1String(f))); };
    r.No = num("bsnNo");
    r.Su = num("bsnSu");
    r.Mech = num("bsnMech");
    r.SaleSel = num("bsnSaleSel");
    r.StDate = text("bsnStDate");
    r.EdDate = text("bsnEdDate");
    r.Yoil = num("bsnYoil");
    r.Gbn1 = Int(rs, QStringLiteral("bsnSaleGbn1"));
    r.Gbn2 = Int(rs, QStringLiteral("bsnSaleGbn2"));
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        BundleRule::Window& w = r.Windows[k];
        w.St = StrNz(rs.value(QStringLiteral("bsnStTime") + n));
        w.Ed = StrNz(rs.value(QStringLiteral("bsnEdTime") + n));
        w.Gbn1 = Int(rs, QStringLiteral("bsnSaleGbn") + n + u'1');
        w.Gbn2 = Int(rs, QStringLiteral("bsnSaleGbn") + n + u'2');
    }
    return r;
}

BundleMoment MomentNow()
{
    BundleMoment at;
    at.today = QStringLiteral("%1%2%3")
                   .arg(WorkDate.Year, 4, 10, QLatin1Char('0'))
                   .arg(WorkDate.Month, 2, 10, QLatin1Char('0'))
                   .arg(WorkDate.Day, 2, 10, QLatin1Char('0'));
    at.now = platform::Now().time().toString(QStringLiteral("hhmmss"));
    // The weekday of the work date, not of the clock (0 when the date is not a date).
    at.weekday = QDate(WorkDate.Year, WorkDate.Month, WorkDate.Day).dayOfWeek();
    at.customerKey = CurrentCstRec.CcdKey;
    at.grade = CurrentCstRec.CcdDegree;
    return at;
}

// The cell shows whole money only.
void WriteAmount(platform::SpreadGrid& grid, int row, Currency amount)
{
    GridSet(grid, row, ColAmount, ParseAmount(amount.toString()).toString());
}

void WriteGroup(platform::SpreadGrid& grid, std::vector<BundleEntry>& group, Currency setSize, Currency setPrice,
                bool returns)
{
    if (group.empty())
        return;
    if (PriceBundleGroup(group, setSize, setPrice) == BundleOutcome::Untouched)
        return;
    for (const BundleEntry& e : group)
        WriteAmount(grid, e.row, returns ? CurMul(e.amount, C(-1), kRoundFloor) : e.amount);
}

} // namespace

bool BundleRuleOpen(const BundleRule& rule, const BundleMoment& at)
{
    if (rule.Su.isZero() || rule.SaleSel == C(9))
        return false;
    // Dates as text: an empty last day sorts before every date, so a rule with only a first day
    // never applies.
    if (!rule.StDate.isEmpty() || !rule.EdDate.isEmpty()) {
        if (!(rule.StDate <= at.today && at.today <= rule.EdDate))
            return false;
    }
    if (!LevelCodePasses(rule.Gbn1, rule.Gbn2, at.customerKey, at.grade))
        return false;
    if (!rule.Yoil.isZero() && rule.Yoil != C(at.weekday))
        return false;
    // Times as text too: a four-digit end "1800" sorts before "180000", so the window closes at
    // 18:00:00 sharp.
    bool timed = false;
    bool inWindow = false;
    for (const BundleRule::Window& w : rule.Windows) {
        if (!w.St.isEmpty() || !w.Ed.isEmpty())
            timed = true;
        if (w.St <= at.now && at.now <= w.Ed && LevelCodePasses(w.Gbn1, w.Gbn2, at.customerKey, at.grade))
            inWindow = true;
    }
    if (timed && !inWindow)
        return false;
    return !rule.Su.isZero() && !rule.Mech.isZero();
}

void SortBundleGroup(std::vector<BundleEntry>& group)
{
    const std::size_t n = group.size();
    for (std::size_t p = 0; p + 1 < n; ++p)
        for (std::size_t q = p + 1; q < n; ++q)
            if (group[p].price < group[q].price)
                std::swap(group[p], group[q]);
}

BundleOutcome PriceBundleGroup(std::vector<BundleEntry>& group, Currency setSize, Currency setPrice)
{
    Currency q;
    for (const BundleEntry& e : group)
        q += e.qty;
    if (q < setSize) {
        for (BundleEntry& e : group)
            e.amount = CurMul(e.qty, e.price, kRoundFloor);
        return BundleOutcome::Regular;
    }
    if (q > C(1000000) || setSize > C(100000) || setPrice > C(100000000))
        return BundleOutcome::Untouched;

    const Currency sets = CurDiv(q, setSize, kRoundCutDec2).floor();
    const Currency setAmount = sets * setPrice;
    const Currency rest = q - sets * setSize;
    // The pieces beyond the last set are charged at the cheapest lines' regular prices.
    Currency restAmount;
    if (!rest.isZero()) {
        Currency counted;
        for (auto it = group.rbegin(); it != group.rend(); ++it) {
            counted += it->qty;
            if (counted <= rest) {
                restAmount += CurMul(it->qty, it->price, kRoundFloor);
                if (counted == rest)
                    break;
            } else {
                restAmount += CurMul(it->qty - (counted - rest), it->price, kRoundFloor);
                break;
            }
        }
    }
    const Currency total = setAmount + restAmount;
    const Currency average = CurDiv(total, q, kRoundFloor);
    Currency spread;
    for (BundleEntry& e : group) {
        e.amount = CurMul(e.qty, average, kRoundFloor);
        spread += e.amount;
    }
    // The most expensive line takes what the floored average left over.
    if (spread != total)
        group.front().amount += total - spread;
    return BundleOutcome::Priced;
}

void ApplyBundleRules(platform::SpreadGrid& grid)
{
    if (HalinFlag != 1 || CurrentBundleNo.isZero())
        return;
    // Rule numbers are whole: a fraction names no rule.
    if (CurrentBundleNo.hasFraction())
        return;
    try {
        const SqlValue ruleNo = slips::BoundValue(CurrentBundleNo);
        // The scan's lookup has read the rule of its goods in its own statement.
        Recordset rs;
        if (TakeLookupBundleRule(CurrentBundleNo, rs)) {
            if (rs.isNull(QStringLiteral("bsnNo")))
                return;
        } else {
            rs = MainConn.queryKept(RuleSql(), {ruleNo});
            if (rs.recordCount() == 0)
                return;
        }
        const BundleRule rule = ReadRule(rs);
        if (!BundleRuleOpen(rule, MomentNow()))
            return;

        // Lines with goods and a whole quantity, in grid order.
        std::vector<BundleEntry> lines;
        std::vector<Currency> goodsKeys;
        const int rows = std::min(kSaleGridRows, grid.maxRows());
        for (int row = 1; row <= rows; ++row) {
            const Currency goodsKey = CurNz(GridGet(grid, row, ColGoodsKey));
            if (goodsKey.isZero())
                continue;
            const Currency qty = ParseAmount(GridGet(grid, row, ColQty));
            if (qty.isZero())
                continue;
            lines.push_back({row, qty, ParseAmount(GridGet(grid, row, ColPrice)), Currency()});
            goodsKeys.push_back(goodsKey);
        }
        if (lines.empty())
            return;
        const QSet<int64_t> listed = ListedGoods(ruleNo, goodsKeys);
        std::vector<BundleEntry> sales;
        std::vector<BundleEntry> returns;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!listed.contains(goodsKeys[i].raw()))
                continue;
            BundleEntry e = lines[i];
            if (e.qty > Currency()) {
                sales.push_back(e);
            } else {
                e.qty = CurMul(e.qty, C(-1), kRoundFloor);
                returns.push_back(e);
            }
        }
        if (sales.empty() && returns.empty())
            return;
        SortBundleGroup(sales);
        SortBundleGroup(returns);
        WriteGroup(grid, sales, rule.Su, rule.Mech, false);
        WriteGroup(grid, returns, rule.Su, rule.Mech, true);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("묶음 할인을 계산하지 못했습니다. 금액을 확인하십시오."), QStringLiteral("bundle rules"), e, QString(),
                    platform::vbOKOnly);
    }
}
