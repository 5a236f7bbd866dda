/*
 * Creates the tables a lookup test needs, seeds them with a small fixed stock, and offers two ways
 * in. Window tests call saleRequest, which writes the shared HelpParams and WorkDate; query tests
 * take the value from request(), change a few fields and pass it to search or keys. Both ways
 * stand on partner 11 and 15 July 2021, and the seeded dates are laid out around that day.
 * Expected row counts and keys in the derived suites depend on these rows, so a changed row can
 * break tests elsewhere.
 */
#pragma once
// A small goods store for the goods lookup's tests: headers, goods with hostile names, a hidden
// "000" goods, partner 11 with prices, marks, last trades, stock days and purchase slips.
#include "support/store_fixture.h"

#include "core/session.h"
#include "core/values.h"
#include "lookup/goods_help_query.h"
#include "screen/screen_state.h"

class GoodsHelpStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one must return by
        // itself or it would go on creating tables for a skipped test.
        if (IsSkipped())
            return;
        createTables({"GdsCode", "TrsCode", "TrsPris", "TrsGods", "GdsAbcd", "BoxCode", "GdsLmip", "GdsLmch",
                      "GdsMast", "MipChit", "MipGods", "ZevEnvironment"});
        LoginUser.LogID = QStringLiteral("kim");
        struct G {
            int key;
            long long no;
            const char16_t* name;
            const char16_t* kyg;
            const char16_t* bar;
            const char16_t* box;
            const char16_t* comp;
            int psel1, sss4, sss2, meipKey, bmn1;
        } const goods[] = {
            {1, 1234567, u"숨은상품", u"", u"8800000000001", u"", u"", 0, 0, 0, 0, 0},
            {2, 1230000000, u"부문헤더", u"", u"", u"", u"", 0, 0, 0, 0, 0},
            {3, 1230450000, u"그룹헤더", u"", u"", u"", u"", 0, 0, 0, 0, 0},
            {4, 1230450001, u"Milk White 1L", u"1L", u"8801234567890", u"", u"", 0, 0, 0, 0, 0},
            {5, 1230450002, u"milk chocolate", u"white box", u"8801234567891", u"", u"", 0, 0, 0, 0, 0},
            {6, 5000000001, u"50%_할인우유", u"", u"", u"", u"C100", 0, 0, 0, 0, 0},
            {7, 5999999999, u"O'Neil 우유", u"", u"", u"", u"", 1, 0, 0, 0, 0},
            {8, 6000000001, u"두유", u"", u"", u"8809999", u"", 0, 1, 1, 11, 77},
            {9, 1230450003, u"milkshake", u"", u"", u"", u"", 0, 0, 0, 0, 0},
        };
        // Numbers read as ten digits split 3-3-4: 1230450001 is 123, 045, 0001, while 1234567 is
        // 000, 123, 4567, the hidden goods. Goods 9 is numbered between goods 5 and 6, so key
        // order and number order give different lists.
        for (const G& g : goods)
            insert(QStringLiteral("GdsCode"),
                   {{"GcdKey", g.key}, {"GcdNo", g.no}, {"GcdName", g.name}, {"GcdKyg", g.kyg}, {"GcdBarcode", g.bar},
                    {"GcdBoxBarcode", g.box}, {"GcdCompNo", g.comp}, {"GcdPsel1", g.psel1}, {"GcdSss4", g.sss4},
                    {"GcdSss2", g.sss2}, {"GcdMeipKey", g.meipKey}, {"GcdBmn1Key", g.bmn1}});
        insert(QStringLiteral("TrsCode"), {{"TcdKey", 11}, {"TcdNo", 123}, {"TcdName", u"가나상사"}});
        insert(QStringLiteral("TrsPris"), {{"TpsTrsKey", 11}, {"TpsGdsKey", 4}, {"TpsMech1", 1500}});
        // TgoIO matches the side asked for, so goods 5 is marked on side 1 and goods 9 on side 2.
        insert(QStringLiteral("TrsGods"), {{"TgoIO", 1}, {"TgoTrsKey", 11}, {"TgoGdsKey", 5}, {"TgoSelt", 1}});
        insert(QStringLiteral("TrsGods"), {{"TgoIO", 2}, {"TgoTrsKey", 11}, {"TgoGdsKey", 9}, {"TgoSelt", 1}});
        insert(QStringLiteral("GdsLmch"), {{"LmcKey", 4}, {"LmcTrsKey", 11}, {"LmcDate", u"20210701"}, {"LmcDanga", 1400}});
        insert(QStringLiteral("GdsLmch"), {{"LmcKey", 9}, {"LmcTrsKey", 11}, {"LmcDate", u"20210601"}, {"LmcDanga", 0}});
        // Stock of goods 4 over July 2021 through the 15th: 10 in, 3 out; later and earlier days not.
        const struct {
            int year, mon, day;
            int in, out;
        } days[] = {{2021, 7, 1, 10, 0}, {2021, 7, 10, 0, 3}, {2021, 7, 20, 100, 0}, {2021, 6, 30, 1000, 0}};
        // Counted through the 15th the stock is 10 - 3 = 7; letting in 20 July would give 107 and
        // letting in 30 June 1007, so each wrong bound shows as its own number.
        for (const auto& d : days)
            insert(QStringLiteral("GdsMast"),
                   {{"GmsYear", d.year}, {"GmsMon", d.mon}, {"GmsGdsKey", 4}, {"GmsDay", d.day},
                    {"GmsDate", QStringLiteral("%1%2%3").arg(d.year).arg(d.mon, 2, 10, QLatin1Char('0')).arg(d.day, 2, 10, QLatin1Char('0'))},
                    {"GmsMisu", d.in}, {"GmsMcsu", d.out}});
        // Purchase slips of partner 11: goods 8 in May 2021, 9 in January 2021, 5 in August 2020,
        // 8 in December 2021 (for a February work month); partner 12 bought goods 6.
        const struct {
            int trs, year, mon, day, no, goods;
        } slips[] = {{11, 2021, 5, 1, 1, 8}, {11, 2021, 1, 15, 2, 9}, {11, 2020, 8, 1, 3, 5},
                     {11, 2021, 12, 15, 4, 8}, {12, 2021, 7, 1, 5, 6}};
        for (const auto& s : slips) {
            const QString date = QStringLiteral("%1%2%3").arg(s.year).arg(s.mon, 2, 10, QLatin1Char('0')).arg(s.day, 2, 10, QLatin1Char('0'));
            // The partner stands only in MipChit and the goods only in MipGods, so the year,
            // month, IO, day and slip number of the two rows must agree for a join to pair them.
            insert(QStringLiteral("MipChit"), {{"MctYear", s.year}, {"MctMon", s.mon}, {"MctIO", 1}, {"MctDay", s.day},
                                               {"MctDate", date}, {"MctChtNo", s.no}, {"MctTrsKey", s.trs}});
            insert(QStringLiteral("MipGods"), {{"McgYear", s.year}, {"McgMon", s.mon}, {"McgIO", 1}, {"McgDay", s.day},
                                               {"McgDate", date}, {"McgChtNo", s.no}, {"McgSeq", 1}, {"McgGdsKey", s.goods}});
        }
    }
    void TearDown() override
    {
        ClearScreenState();
        StoreTest::TearDown();
    }
    // The window's request as a sale to partner 11 makes it.
    static void saleRequest()
    {
        // Sets only these fields; HelpParams.Mode, for one, keeps whatever value it had.
        HelpParams.Side = 2;
        HelpParams.GoodsOnly = 0;
        HelpParams.PartnerKey() = Currency::fromInt(11);
        HelpParams.Text.clear();
        WorkDate = {2021, 7, 15};
    }
    GoodsSearchRequest request() const
    {
        // Repeats the partner and day of saleRequest without reading the shared state, so a change
        // to either must be made in both.
        GoodsSearchRequest r;
        r.WorkYear = 2021;
        r.WorkMonth = 7;
        r.WorkDay = 15;
        r.PartnerKey = Currency::fromInt(11);
        return r;
    }
    Recordset search(const GoodsSearchRequest& r)
    {
        const GoodsStatement st = BuildGoodsQuery(r, dialect());
        return conn().query(st.Sql, st.Args);
    }
    // The goods keys of a search, in its order.
    QList<int> keys(const GoodsSearchRequest& r)
    {
        // Repeated keys are kept, so a join that doubles a goods shows up in the list.
        QList<int> out;
        Recordset rs = search(r);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << int(CurNz(rs.value(QStringLiteral("GcdKey"))).toInt64HalfEven());
        return out;
    }
};
