#include "slips/goods_lookup.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "slips/goods_customer_records.h"
#include "slips/key_choosers.h"
#include "slips/slip_values.h"
#include "slips/text_date_routines.h"

#include <algorithm>
#include <array>
#include <vector>

GdsLookupResultRec GdsLookupResult;

namespace {

// The sale period the last barcode or goods-number lookup read beside its goods, until taken.
Recordset& CarriedSalePeriod()
{
    static Recordset rs;
    return rs;
}

// The bundle rule it read, with the rule number it belongs to, until taken.
struct CarriedRule {
    Recordset rs;
    Currency no;
};

CarriedRule& CarriedBundleRule()
{
    static CarriedRule r;
    return r;
}

} // namespace

void ClearGdsLookupResult()
{
    GdsLookupResult = GdsLookupResultRec{};
    CarriedSalePeriod().close();
    DropLookupBundleRule();
}

bool TakeLookupBundleRule(Currency ruleNo, Recordset& into)
{
    CarriedRule& carried = CarriedBundleRule();
    if (!carried.rs.isOpen() || carried.no != ruleNo)
        return false;
    into = carried.rs;
    DropLookupBundleRule();
    return true;
}

void DropLookupBundleRule()
{
    CarriedBundleRule().rs.close();
    CarriedBundleRule().no = Currency();
}

bool TakeLookupSalePeriod(Recordset& into)
{
    Recordset& carried = CarriedSalePeriod();
    if (!carried.isOpen())
        return false;
    into = carried;
    carried.close();
    return true;
}

void DropLookupSalePeriod()
{
    CarriedSalePeriod().close();
}

namespace {

QString Num(Currency v)
{
    return v.toString();
}

QString Num(long long v)
{
    return QString::number(v);
}

SqlValue Bound(Currency v)
{
    return slips::BoundValue(v);
}

// The store's bonus-points setting, read by the goods statements themselves (its key bound first),
// so that a scan reads the row and the setting in one round trip.
const QString& BonusPointColumn()
{
    static const QString s = QStringLiteral(", (SELECT regInt FROM ZevRegistry WHERE regKey=?) AS GdsBnsPoint");
    return s;
}

const QString kBonusPointKey = QStringLiteral("PosGdsBnsPoint");

// The goods columns a lookup reads (those of GdsCodeRec, the rest of the row is never used), with
// the coupon and bundle links: half of GdsCode's columns, and every column costs the driver.
const QString& GoodsColumns()
{
    static const QString s = [] {
        QStringList names;
        static const GdsCodeRow blank{};
        GdsCodeRow::each(blank, [&](const char* name, const auto&) { names << QStringLiteral("A.") + QLatin1String(name); });
        return names.join(QStringLiteral(", ")) + QStringLiteral(", B.CmsNo, C.BssNo");
    }();
    return s;
}

// The store's sale period (the first SleDate row, all nulls when there is none) beside the goods:
// the line's pricing reads the period anew for every line, and this way a scan is one round trip.
const QString& SalePeriodColumns()
{
    static const QString s = QStringLiteral(", P.SldNo, P.SldSaleSel, P.SldStDate, P.SldEdDate, P.SldSaleGbn1, P.SldSaleGbn2");
    return s;
}

// The bundle rule of the goods' highest bundle (the BsnCode row of C.BssNo, all nulls when there is
// none) beside it: the bundle rules read it for the line the scan prices, in the same key.
const QString& BundleRuleColumns()
{
    static const QString s = [] {
        QString cols;
        for (const char* c : {"bsnNo", "bsnSu", "bsnMech", "bsnSaleSel", "bsnStDate", "bsnEdDate", "bsnYoil",
                              "bsnSaleGbn1", "bsnSaleGbn2", "bsnStTime1", "bsnEdTime1", "bsnSaleGbn11",
                              "bsnSaleGbn12", "bsnStTime2", "bsnEdTime2", "bsnSaleGbn21", "bsnSaleGbn22",
                              "bsnStTime3", "bsnEdTime3", "bsnSaleGbn31", "bsnSaleGbn32"})
            cols += QStringLiteral(", R.") + QLatin1String(c);
        return cols;
    }();
    return s;
}

const QString& SalePeriodJoin()
{
    // The first row by its key, found through the key (a derived table would be built anew on
    // every run).
    static const QString s = QStringLiteral(" LEFT JOIN SleDate P ON P.SldNo=(SELECT MIN(SldNo) FROM SleDate) ");
    return s;
}

// The goods row with its optional coupon and bundle links, the sale period and the bundle rule (the
// original joined the links with the old outer-join operator). Its rows are ordered by the lookup,
// as GoodsOrder orders those of the key lookups.
const QString& GoodsSelect()
{
    static const QString s = QStringLiteral(" SELECT ") + GoodsColumns() + BonusPointColumn() + SalePeriodColumns()
        + BundleRuleColumns()
        + QStringLiteral(" FROM GdsCode A "
                         " LEFT JOIN CmsCode B ON A.GcdKey=B.CmsNo2 "
                         " LEFT JOIN BssCode C ON A.GcdKey=C.BssNo2 "
                         " LEFT JOIN BsnCode R ON R.BsnNo=C.BssNo ")
        + SalePeriodJoin();
    return s;
}

// Highest bundle rule first (no rule last), then by goods and coupon, so that ties come back the
// same way every time.
const QString& GoodsOrder()
{
    static const QString s = QStringLiteral(" ORDER BY C.BssNo DESC NULLS LAST, A.GcdKey, B.CmsNo NULLS LAST ");
    return s;
}

QString KeyGoodsSql(const QString& selectExtra, const QString& keyCondition, const QString& keyboardClause)
{
    return QStringLiteral(" SELECT ") + GoodsColumns() + selectExtra + BonusPointColumn() + QStringLiteral(" "
               " FROM GdsCode A "
               " JOIN KeyCode D ON A.GcdKey=D.KeyGcdKey "
               " LEFT JOIN CmsCode B ON A.GcdKey=B.CmsNo2 "
               " LEFT JOIN BssCode C ON A.GcdKey=C.BssNo2 "
               " WHERE ") + keyCondition + keyboardClause
           + QStringLiteral(" ORDER BY C.BssNo DESC NULLS LAST, D.KeyNo, A.GcdKey, B.CmsNo NULLS LAST ");
}

QString Today()
{
    return FormatDateText(WorkDate.Year, WorkDate.Month, WorkDate.Day, 0, 0);
}

// The first candidate among the rows' coupon links that is a coupon goods valid today.
Currency FirstValidCoupon(Recordset& rs, const std::vector<int>& rows, const QString& today)
{
    for (int row : rows) {
        rs.move(row);
        const Currency candidate = rs.getMoney(QStringLiteral("CmsNo"));
        Recordset test = MainConn.queryKept(CouponTestSql(), {today, today, Bound(candidate)});
        if (test.recordCount() > 0) {
            const Currency key = test.getMoney(QStringLiteral("GcdKey"));
            RsClose(test);
            return key;
        }
        RsClose(test);
    }
    return Currency();
}

// The sale account's own price of the goods; none for no account or the walk-in account.
Currency AccountPrice(Currency goodsKey)
{
    if (SaleTrs.TcdNo.isZero() || SaleTrs.TcdKey.isZero() || SaleTrs.TcdNo == Currency::fromInt(kWalkInAccountNo))
        return Currency();
    Currency price;
    Recordset rs = MainConn.queryKept(AccountPriceSql(), {Bound(SaleTrs.TcdKey), Bound(goodsKey)});
    if (rs.recordCount() > 0)
        price = rs.getMoney(QStringLiteral("TpsMech1"));
    RsClose(rs);
    return price;
}

// What the barcode and goods-number statements read beside the goods (rs on its first row).
void CarryBesideTheGoods(const Recordset& rs)
{
    CarriedSalePeriod() = rs;
    if (!GdsLookupResult.BssNo.isZero())
        CarriedBundleRule() = {rs, GdsLookupResult.BssNo};
}

// Null after every value.
int CompareNullsLast(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? 1 : -1);
    const Currency x = Recordset::money(a), y = Recordset::money(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// The rows of a barcode or goods-number lookup in the order the other lookups ask of the server
// (highest bundle rule first, no rule last, then by goods and coupon): sorted here, where there is
// mostly one row, instead of by a sort step on the server for every scan.
std::vector<int> RowsInLookupOrder(Recordset& rs)
{
    std::vector<int> rows(std::size_t(rs.recordCount()));
    for (int i = 0; i < rs.recordCount(); ++i)
        rows[std::size_t(i)] = i;
    if (rows.size() < 2)
        return rows;
    const int bss = rs.fieldIndex(QStringLiteral("BssNo"));
    const int key = rs.fieldIndex(QStringLiteral("GcdKey"));
    const int cms = rs.fieldIndex(QStringLiteral("CmsNo"));
    std::vector<std::array<QVariant, 3>> keys(rows.size());
    for (int i : rows) {
        rs.move(i);
        keys[std::size_t(i)] = {rs.value(bss), rs.value(key), rs.value(cms)};
    }
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const auto& x = keys[std::size_t(a)];
        const auto& y = keys[std::size_t(b)];
        // Bundle rule: highest first, none last.
        if (x[0].isNull() != y[0].isNull())
            return y[0].isNull();
        if (const int c = CompareNullsLast(x[0], y[0]); c != 0)
            return c > 0;
        // Goods, then coupon (none last).
        if (const int c = CompareNullsLast(x[1], y[1]); c != 0)
            return c < 0;
        return CompareNullsLast(x[2], y[2]) < 0;
    });
    return rows;
}

std::vector<int> AllRows(const Recordset& rs)
{
    std::vector<int> rows(std::size_t(rs.recordCount()));
    for (int i = 0; i < rs.recordCount(); ++i)
        rows[std::size_t(i)] = i;
    return rows;
}

// Fills GdsCodeRec and GdsLookupResult from the given rows (all of one lookup, query order).
void FillFromRows(Recordset& rs, const std::vector<int>& rows, bool withAccountPrice)
{
    rs.move(rows.front());
    ReadGdsCodeRec(rs, RegIntOf(rs.value(QStringLiteral("GdsBnsPoint"))));
    GdsLookupResult.BssNo = rs.getMoney(QStringLiteral("BssNo"));
    if (rows.size() == 1)
        GdsLookupResult.CmsNo = rs.getMoney(QStringLiteral("CmsNo"));
    else
        GdsLookupResult.CmsNo = FirstValidCoupon(rs, rows, Today());
    if (withAccountPrice)
        GdsLookupResult.TpsMech1 = AccountPrice(GdsCodeRec.GcdKey);
    rs.move(rows.front());
}

// The keyboard layer's condition with shift standing for the shift state.
QString LayerClause(int16_t keyboard, const QString& shift)
{
    switch (keyboard) {
    case 0:
        return QStringLiteral(" AND D.KeySel=3 ");
    case 1:
        return QStringLiteral(" AND D.KeySel=1 AND D.GcdSss1=") + shift + QStringLiteral(" ");
    case 2:
        return QStringLiteral(" AND D.KeySel=0 ");
    case 3:
        return QStringLiteral(" AND D.KeySel=2  AND D.GcdSss1=") + shift + QStringLiteral(" ");
    case 4:
        return QStringLiteral(" AND D.KeySel=4 AND D.GcdSss1=") + shift + QStringLiteral(" ");
    default:
        return QString();
    }
}

bool LayerHasShift(int16_t keyboard)
{
    return keyboard == 1 || keyboard == 3 || keyboard == 4;
}

// The values of a key statement: the setting's key, the key's own, then the shift where the
// layer has one.
SqlArgs KeyArgs(SqlValue key, int16_t keyboard, int16_t shift)
{
    SqlArgs args{kBonusPointKey, std::move(key)};
    if (LayerHasShift(keyboard))
        args.emplace_back(int(shift));
    return args;
}

} // namespace

QString KeyboardClause(int16_t keyboard, int16_t shift)
{
    return LayerClause(keyboard, Num(shift));
}

QString GoodsByNumberSql()
{
    static const QString s = GoodsSelect() + QStringLiteral(" WHERE A.GcdNo=? ");
    return s;
}

QString GoodsByBarcodeSql()
{
    static const QString s = GoodsSelect() + QStringLiteral(" WHERE A.GcdBarcode=? ");
    return s;
}

QString GoodsByKeyNoSql(int16_t keyboard)
{
    return KeyGoodsSql(QString(), QStringLiteral("D.KeyNo=? "), LayerClause(keyboard, QStringLiteral("?")));
}

QString GoodsByKeyValueSql(int16_t keyboard)
{
    return KeyGoodsSql(QStringLiteral(", D.KeySel, D.KeyNo, D.KeyGcdKey, D.GcdSss2 AS KeyPack"),
                       QStringLiteral("D.KeyValue=? "), LayerClause(keyboard, QStringLiteral("?")));
}

QString GoodsByPackSql()
{
    return QStringLiteral(" SELECT ") + GoodsColumns() + QStringLiteral(", 0 AS KeySel, 0 AS KeyNo, 0 AS KeyGcdKey, 0 AS KeyPack")
           + BonusPointColumn() + QStringLiteral(" FROM GdsCode A "
                          " LEFT JOIN CmsCode B ON A.GcdKey=B.CmsNo2 "
                          " LEFT JOIN BssCode C ON A.GcdKey=C.BssNo2 "
                          " WHERE A.GcdKey=? ")
           + GoodsOrder();
}

QString CouponTestSql()
{
    return QStringLiteral(" SELECT A.GcdKey "
                          " FROM GdsCode A "
                          " LEFT JOIN CmsCode B ON A.GcdKey=B.CmsNo "
                          " WHERE A.GcdSel1=9 "
                          "   AND A.GcdStDate<=?   AND A.GcdEdDate>=?   AND A.GcdKey=? ");
}

QString AccountPriceSql()
{
    return QStringLiteral(" SELECT * FROM TrsPris WHERE TpsTrsKey=? AND TpsGdsKey=? ");
}

QString PackChoiceSql(Currency goodsKey, int16_t keySel, int16_t keyNo)
{
    // The KeyCode2 entry is the kept side: a pack whose goods is gone still has its row.
    return QStringLiteral(" SELECT 0 AS Key2Pack, A.GcdKey, A.GcdNo, A.GcdBarcode, A.GcdName, A.GcdKyg, A.GcdBoxSu, "
                          "A.GcdMech, A.GcdMech2, 0 AS PackSide "
                          " FROM GdsCode A "
                          " WHERE A.GcdKey=")
           + Num(goodsKey)
           + QStringLiteral(" UNION ALL "
                            " SELECT B.Key2Pack, A.GcdKey, A.GcdNo, A.GcdBarcode, A.GcdName, A.GcdKyg, A.GcdBoxSu, "
                            "A.GcdMech, A.GcdMech2, 1 AS PackSide "
                            " FROM KeyCode2 B "
                            " LEFT JOIN GdsCode A ON B.Key2GcdKey=A.GcdKey "
                            " WHERE B.Key2Sel=")
           + Num(keySel) + QStringLiteral("    AND B.Key2No=") + Num(keyNo)
           + QStringLiteral(" ORDER BY Key2Pack, PackSide, GcdKey NULLS LAST ");
}

int32_t FindGoodsByCode(Currency code)
{
    if (code.isZero())
        return 0;
    ClearGdsLookupResult();
    Recordset rs = MainConn.queryKept(GoodsByNumberSql(), {kBonusPointKey, Bound(code)});
    const int32_t n = rs.recordCount();
    if (n > 0) {
        FillFromRows(rs, RowsInLookupOrder(rs), true);
        CarryBesideTheGoods(rs);
    }
    RsClose(rs);
    return n;
}

int32_t FindGoodsByBarcode(const QString& barcode)
{
    if (barcode.isEmpty())
        return 0;
    ClearGdsLookupResult();
    Recordset rs = MainConn.queryKept(GoodsByBarcodeSql(), {kBonusPointKey, barcode});
    int32_t n = rs.recordCount();
    if (n == 0 && barcode.size() >= 8 && barcode.size() <= 10) {
        rs = MainConn.queryKept(GoodsByNumberSql(), {kBonusPointKey, Bound(CurNz(barcode))});
        n = rs.recordCount();
    }
    if (n > 0) {
        FillFromRows(rs, RowsInLookupOrder(rs), true);
        CarryBesideTheGoods(rs);
    }
    RsClose(rs);
    return n;
}

int32_t FindGoodsByKeyNo(Currency entry, int16_t shift)
{
    if (entry.isZero())
        return 0;
    ClearGdsLookupResult();
    const Currency keyNo = CurNz(entry.toString().right(3));
    // Key numbers are whole: a fraction matches no key.
    Recordset rs;
    if (Currency::fromInt(keyNo.toInt64HalfEven()) == keyNo)
        rs = MainConn.queryKept(GoodsByKeyNoSql(PosSettings.giSetKey), KeyArgs(Bound(keyNo), PosSettings.giSetKey, shift));
    const int32_t n = rs.recordCount();
    if (n == 0) {
        RsClose(rs);
        return 0;
    }

    // Rows of one goods item (several coupon or bundle links) are that item; only distinct items
    // are a choice.
    std::vector<KeyListItem> items;
    std::vector<std::vector<int>> itemRows;
    for (int i = 0; i < n; ++i) {
        rs.move(i);
        const Currency key = rs.getMoney(QStringLiteral("GcdKey"));
        std::size_t at = 0;
        while (at < items.size() && items[at].GcdKey != key)
            ++at;
        if (at == items.size()) {
            items.push_back({key, rs.getMoney(QStringLiteral("GcdNo")), StrNz(rs.value(QStringLiteral("GcdName"))),
                             StrNz(rs.value(QStringLiteral("GcdKyg"))), rs.getMoney(QStringLiteral("GcdMech"))});
            itemRows.emplace_back();
        }
        itemRows[at].push_back(i);
    }

    std::size_t chosen = 0;
    if (items.size() > 1) {
        const Currency picked = ShowKeylist(items);
        chosen = items.size();
        for (std::size_t k = 0; k < items.size(); ++k)
            if (!picked.isZero() && items[k].GcdKey == picked)
                chosen = k;
        if (chosen == items.size()) {
            // Nothing picked: the previous goods item must not be sold in its place.
            RsClose(rs);
            return 0;
        }
    }
    FillFromRows(rs, itemRows[chosen], false);
    RsClose(rs);
    return int32_t(itemRows[chosen].size());
}

int32_t FindGoodsByKeyValue(int32_t keyValue, int16_t shift)
{
    if (keyValue == 0)
        return 0;
    ClearGdsLookupResult();
    Recordset rs = MainConn.queryKept(GoodsByKeyValueSql(PosSettings.giSetKey), KeyArgs(int(keyValue), PosSettings.giSetKey, shift));
    int32_t n = rs.recordCount();
    if (n == 0) {
        RsClose(rs);
        return 0;
    }
    ReadGdsCodeRec(rs, RegIntOf(rs.value(QStringLiteral("GdsBnsPoint"))));
    GdsLookupResult.BssNo = rs.getMoney(QStringLiteral("BssNo"));
    const Currency goodsKey = rs.getMoney(QStringLiteral("GcdKey"));
    const int16_t keySel = ToInt16(rs.getMoney(QStringLiteral("KeySel")));
    const int16_t keyNo = ToInt16(rs.getMoney(QStringLiteral("KeyNo")));
    const int16_t keyPack = ToInt16(rs.getMoney(QStringLiteral("KeyPack")));

    if (!goodsKey.isZero() && keyPack == 1) {
        const Currency chosen = PickKeyPack(goodsKey, keySel, keyNo);
        if (chosen < Currency()) {
            RsClose(rs);
            return 0;
        }
        if (chosen > Currency()) {
            RsClose(rs);
            rs = MainConn.queryKept(GoodsByPackSql(), {kBonusPointKey, Bound(chosen)});
            n = rs.recordCount();
            if (n == 0) {
                RsClose(rs);
                return 0;
            }
        }
    }
    FillFromRows(rs, AllRows(rs), true);
    RsClose(rs);
    return n;
}

Currency PickKeyPack(Currency goodsKey, int16_t keySel, int16_t keyNo)
{
    const QString sql = PackChoiceSql(goodsKey, keySel, keyNo);
    Recordset rs;
    if (RsOpen(MainConn, rs, sql) < 2) {
        RsClose(rs);
        return Currency();
    }
    GdsSelectResult.SelectSql = sql;
    GdsSelectResult.SelectKey = Currency();
    ShowGdsSelect();
    RsClose(rs);
    return GdsSelectResult.SelectKey.isZero() ? Currency::fromInt(-1) : GdsSelectResult.SelectKey;
}
