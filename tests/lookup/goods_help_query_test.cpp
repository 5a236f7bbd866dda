// The goods lookup's search on both engines: text and barcode forms, words, the conditions, the
// option groups, the orders, the partner's columns kept by their joins, the stock over the work
// month and the last-purchase windows.
#include "lookup/goods_help_fixture.h"

#include "db/word_index.h"
#include "lookup/goods_help_grid.h"

#include <functional>

// Builds goods searches from a request, runs them on the store the fixture fills, and compares the
// goods keys and columns that come back. A test takes the fixture's base request and changes a few
// fields; BuildGoodsQuery turns it into the whole list's statement, BuildGoodsPage into a bounded
// part of it. The whole list is checked against fixed keys first and then serves as the measure
// for the pages, so a change in its order shows in both places. The two tests at the end work on
// the request and its texts alone and need no database.
class GoodsHelpQueryTest : public GoodsHelpStoreTest {};

namespace {

// One search: set changes a fresh base request, and keys are the goods it must list. The lists are
// compared element by element, so the order of keys is part of the expectation.
struct QueryCase {
    const char* name;
    std::function<void(GoodsSearchRequest&)> set;
    QList<int> keys;
};

} // namespace

TEST_P(GoodsHelpQueryTest, SearchFormsConditionsAndOrders)
{
    using R = GoodsSearchRequest;
    // A case that sets no SearchMode runs in the base request's name order; 0 is number order, 2
    // barcode order and 3 last trade order. A number range gives the leading three digits of a
    // ten-digit number, so 500 to 599 runs from 5000000000 to 5999999999. The February window ends
    // on the text 20220231, a day no calendar has, so a statement that cast it to a date would
    // fail here.
    const QueryCase cases[] = {
        {"word in name order", [](R& r) { r.SearchText = QStringLiteral("milk"); }, {5, 4, 9}},
        {"word in number order", [](R& r) { r.SearchText = QStringLiteral("MILK"); r.SearchMode = 0; }, {4, 5, 9}},
        {"two words, double blank", [](R& r) { r.SearchText = QStringLiteral("milk  white"); r.OptMulti = 1; r.SearchMode = 0; }, {4, 5}},
        {"two words without the multi option", [](R& r) { r.SearchText = QStringLiteral("milk white"); }, {4}},
        {"start name binds the first word only",
         [](R& r) { r.SearchText = QStringLiteral("milk white"); r.OptMulti = 1; r.OptStartName = 1; r.SearchMode = 0; }, {4, 5}},
        {"first word not at the start, but in a size",
         [](R& r) { r.SearchText = QStringLiteral("white milk"); r.OptMulti = 1; r.OptStartName = 1; }, {5}},
        {"barcode form, whole barcode", [](R& r) { r.SearchText = QStringLiteral("~8801234567890~"); }, {4}},
        {"barcode form, start of barcodes", [](R& r) { r.SearchText = QStringLiteral("~880123~"); r.OptStartBar = 1; r.SearchMode = 0; }, {4, 5}},
        {"barcode form, box barcode inside", [](R& r) { r.SearchText = QStringLiteral("~0999~"); }, {8}},
        {"two tildes are a word", [](R& r) { r.SearchText = QStringLiteral("~~"); }, {}},
        {"company number", [](R& r) { r.SearchText = QStringLiteral("C100"); }, {6}},
        {"percent and underscore literal", [](R& r) { r.SearchText = QStringLiteral("50%_"); }, {6}},
        {"underscore alone literal", [](R& r) { r.SearchText = QStringLiteral("_"); }, {6}},
        {"quote in the text", [](R& r) { r.SearchText = QStringLiteral("O'Neil"); }, {7}},
        {"normal goods only", [](R& r) { r.SearchText = QStringLiteral("O'Neil"); r.OptNormalOnly = 1; }, {}},
        {"empty conditions skip 000 numbers", [](R& r) { r.SearchMode = 0; }, {2, 3, 4, 5, 9, 6, 7, 8}},
        {"number range 500 to 599",
         [](R& r) { r.SearchMode = 0; r.Conditions.SetGno1 = Currency::fromInt(500); r.Conditions.SetGno2 = Currency::fromInt(599); }, {6, 7}},
        {"number range 5 to 5 is 0050000000 to 0059999999",
         [](R& r) { r.Conditions.SetGno1 = Currency::fromInt(5); r.Conditions.SetGno2 = Currency::fromInt(5); }, {}},
        {"number range from 0 to 0 is everything",
         [](R& r) { r.SearchMode = 0; r.Conditions.SetGno1 = Currency(); r.Conditions.SetGno2 = Currency(); }, {2, 3, 4, 5, 9, 6, 7, 8}},
        {"분류: headers only", [](R& r) { r.SearchMode = 0; r.Panel.HeadersOnly = true; }, {2, 3}},
        {"two name words", [](R& r) { r.Conditions.SetGname = QStringLiteral("milk"); r.Conditions.SetGname1 = QStringLiteral("white"); }, {4}},
        {"name word with start", [](R& r) { r.SearchMode = 0; r.Conditions.SetGname = QStringLiteral("shake"); r.OptStartName = 1; }, {}},
        {"second name word alone", [](R& r) { r.Conditions.SetGname1 = QStringLiteral("shake"); }, {9}},
        {"size", [](R& r) { r.Conditions.SetGkyg = QStringLiteral("BOX"); }, {5}},
        {"barcode condition", [](R& r) { r.Conditions.SetGbar = QStringLiteral("8809"); r.OptStartBar = 1; }, {8}},
        {"purchase partner key", [](R& r) { r.Conditions.SetTkey = Currency::fromInt(11); }, {8}},
        {"department key", [](R& r) { r.Conditions.SetB1key = Currency::fromInt(77); }, {8}},
        {"department key without goods", [](R& r) { r.Conditions.SetB2key = Currency::fromInt(77); }, {}},
        {"important on", [](R& r) { r.Panel.Important = 1; }, {8}},
        {"selected on", [](R& r) { r.Panel.Selected = 1; }, {8}},
        {"discontinued on", [](R& r) { r.Panel.Discontinued = 1; }, {7}},
        {"discontinued off", [](R& r) { r.SearchMode = 0; r.Panel.Discontinued = 2; }, {2, 3, 4, 5, 9, 6, 8}},
        {"barcode order", [](R& r) { r.SearchText = QStringLiteral("milk"); r.SearchMode = 2; }, {9, 4, 5}},
        {"last trade order", [](R& r) { r.SearchText = QStringLiteral("milk"); r.SearchMode = 3; }, {4, 9, 5}},
        {"three months", [](R& r) { r.Panel.MonthSpan = 0; }, {8}},
        {"six months", [](R& r) { r.SearchMode = 0; r.Panel.MonthSpan = 1; }, {9, 8}},
        {"twelve months", [](R& r) { r.SearchMode = 0; r.Panel.MonthSpan = 2; }, {5, 9, 8}},
        {"twelve months with a text", [](R& r) { r.Panel.MonthSpan = 2; r.SearchText = QStringLiteral("milk"); }, {5, 9}},
        {"months without a partner", [](R& r) { r.Panel.MonthSpan = 2; r.PartnerKey = Currency(); }, {}},
        {"window ending in February",
         [](R& r) { r.Panel.MonthSpan = 0; r.WorkYear = 2022; r.WorkMonth = 2; r.WorkDay = 10; }, {8}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new request for each case, since conditions and options set by one would otherwise
        // narrow the next.
        GoodsSearchRequest r = request();
        c.set(r);
        const GoodsStatement st = BuildGoodsQuery(r, dialect());
        // Every string contains the empty one, so a search without text has to be left out. The
        // case of a lone underscore is the strictest: its statement may hold no underscore at all,
        // not even in a table or column name.
        if (!r.SearchText.isEmpty()) {
            EXPECT_FALSE(st.Sql.contains(r.SearchText)) << "the text is bound, never spliced";
        }
        EXPECT_EQ(keys(r), c.keys);
    }
}

TEST_P(GoodsHelpQueryTest, PartnerColumnsStockAndMarks)
{
    GoodsSearchRequest r = request();
    r.SearchMode = 0;
    r.OptStock = 1;
    Recordset rs = search(r);
    ASSERT_EQ(rs.recordCount(), 8);
    // Puts the shared recordset on the goods with this key, and the checks after the call read
    // from that row. FAIL leaves only the lambda, so after a missing goods the test goes on with
    // the recordset past its end.
    auto at = [&rs](int key) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            if (CurNz(rs.value(QStringLiteral("GcdKey"))) == Currency::fromInt(key))
                return;
        FAIL() << "no goods " << key;
    };
    at(4);
    EXPECT_EQ(rs.getMoney(QStringLiteral("TpsMech1")), Currency::fromInt(1500));
    EXPECT_EQ(rs.getMoney(QStringLiteral("LmcDanga")), Currency::fromInt(1400));
    EXPECT_EQ(rs.getText(QStringLiteral("LmcDate")), QStringLiteral("20210701"));
    EXPECT_EQ(rs.getMoney(QStringLiteral("GdsJego")), Currency::fromInt(7));
    // A null QString equals an empty one, so this check does not tell a missing name from an empty
    // one.
    EXPECT_EQ(rs.getText(QStringLiteral("TcdName")), QString());
    at(5);   // no TrsPris row: listed with empty partner prices; the purchase-side mark only
    EXPECT_TRUE(rs.isNull(QStringLiteral("TpsMech1")));
    EXPECT_EQ(rs.getInt(QStringLiteral("TgoMiSelt")), 1);
    // Null and not 0: goods 5 is marked on one side only, and the join must keep the other side's
    // column empty without dropping the row.
    EXPECT_TRUE(rs.isNull(QStringLiteral("TgoMcSelt")));
    EXPECT_TRUE(rs.isNull(QStringLiteral("GdsJego")));
    at(8);
    EXPECT_EQ(rs.getText(QStringLiteral("TcdName")), QStringLiteral("가나상사"));
    at(9);
    EXPECT_EQ(rs.getInt(QStringLiteral("TgoMcSelt")), 1);

    // With a month span the stock column is 0.
    r.Panel.MonthSpan = 2;
    // OptStock is still 1 here, so the 0 comes from the month span alone. The loop does have rows
    // to check: the twelve months case above lists goods 5, 9 and 8.
    Recordset months = search(r);
    for (months.moveFirst(); !months.eof(); months.moveNext())
        EXPECT_EQ(months.getMoney(QStringLiteral("GdsJego")), Currency());
}

TEST_P(GoodsHelpQueryTest, WordsUpToTheBoundAndNoMore)
{
    // The bound itself must build, one word more must not, and neither must three times as many.
    // The words are all the same, so the bound counts words as typed, not different ones.
    for (const int words : {kGoodsSearchMostWords, kGoodsSearchMostWords + 1, 3 * kGoodsSearchMostWords}) {
        SCOPED_TRACE(words);
        GoodsSearchRequest r = request();
        r.OptMulti = 1;
        QStringList typed;
        for (int i = 0; i < words; ++i)
            typed << QStringLiteral("milk");
        r.SearchText = typed.join(u' ');
        if (words <= kGoodsSearchMostWords) {
            EXPECT_NO_THROW(BuildGoodsQuery(r, dialect()));
            continue;
        }
        try {
            BuildGoodsQuery(r, dialect());
            // Without this line a build that threw nothing would pass unnoticed.
            ADD_FAILURE() << "built";
        } catch (const PosError& e) {
            EXPECT_EQ(e.description(), kGoodsSearchTooManyWords);
        }
    }
}

// Goods whose order values tie (names equal but for letter case, sizes missing or equal, the same
// last-trade day, missing barcodes) read a page at a time, after the last row of the page before,
// list exactly the whole list's rows in its order, with the word index and without; a page up to a
// row ends on it, and the first priced or marked row is the whole list's first.
TEST_P(GoodsHelpQueryTest, PagesListTheWholeListInItsOrder)
{
    // Keys and numbers run in different orders: by number the goods come 27, 21, 23, 22, 20, 24,
    // 25, 26. A tie settled by key therefore shows apart from one settled by number. Missing and
    // empty texts stand side by side because a page's start condition has to place both where the
    // whole list's order does.
    const struct {
        int key;
        long long no;
        SqlValue name, kyg, bar;
    } ties[] = {
        {20, 7000000004, u"milk", u"1L", SqlValue()},   {21, 7000000001, u"MILK", u"1L", u"880"},
        {22, 7000000003, u"Milk", SqlValue(), u"880"},  {23, 7000000002, SqlValue(), u"milk", SqlValue()},
        {24, 7000000005, u"milk", u"", u""},            {25, 7000000006, u"우유 milk", u"1L", u"8801234567890"},
        {26, 7000000007, u"MILK", u"1l", u"880"},       {27, 7000000000, u"Milk White 1L", u"1L", u"8801234567890"},
    };
    for (const auto& t : ties)
        insert(QStringLiteral("GdsCode"), {{"GcdKey", t.key}, {"GcdNo", t.no}, {"GcdName", t.name}, {"GcdKyg", t.kyg}, {"GcdBarcode", t.bar}});
    // Goods 20, 21 and 22 share a day and 26 has a later one; 23, 24, 25 and 27 get no row, so the
    // last trade order must also page through missing dates.
    for (int key : {20, 21, 22, 26})
        insert(QStringLiteral("GdsLmch"), {{"LmcKey", key}, {"LmcTrsKey", 11}, {"LmcDate", key == 26 ? u"20210801" : u"20210701"}, {"LmcDanga", 1}});
    insert(QStringLiteral("TrsPris"), {{"TpsTrsKey", 11}, {"TpsGdsKey", 26}, {"TpsMeip1", 700}});
    // Leaves the recordset past its last row, so a caller has to move it again before it takes a
    // mark from it.
    auto keysOf = [](Recordset& rs) {
        QList<int> out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << int(CurNz(rs.value(QStringLiteral("GcdKey"))).toInt64HalfEven());
        return out;
    };
    for (const bool wordTable : {false, true}) {
        if (wordTable)
            EnsureGoodsWordIndex(conn());
        for (const QString& text : {QString(), QStringLiteral("milk"), QStringLiteral("l"), QStringLiteral("우")}) {
            for (int16_t mode = 0; mode <= 3; ++mode) {
                SCOPED_TRACE(QStringLiteral("%1 mode %2 word index %3").arg(text).arg(mode).arg(wordTable).toStdString());
                GoodsSearchRequest r = request();
                r.SearchText = text;
                r.SearchMode = mode;
                // Built with the same wordTable as the pages, so both sides of the comparison find
                // their goods in the same way.
                const GoodsStatement whole = BuildGoodsQuery(r, dialect(), wordTable);
                Recordset all = conn().query(whole.Sql, whole.Args);
                const QList<int> expected = keysOf(all);
                // The steps below take marks from the second and the second last row. Three rows
                // are the least that gives these a meaning: both marks are then the same row and
                // the middle part is empty.
                ASSERT_GE(expected.size(), text == u"우" ? 3 : 6);
                for (const int rows : {1, 2, 5}) {
                    QList<int> paged;
                    std::optional<GoodsRowMark> after;
                    // One pass more than there are rows: with pages of one row, eight goods take
                    // eight full pages and a ninth, empty one that ends the loop. If a mark failed
                    // to move on, the bound would still end the loop and the comparison would
                    // fail.
                    for (int page = 0; page <= expected.size(); ++page) {
                        // The bounds in order: start after this row, end on this row, number of
                        // rows (0 for no limit), the side whose priced or marked rows alone are
                        // wanted (0 for no such limit), and, where given, how many goods to look
                        // at.
                        const GoodsStatement st = BuildGoodsPage(r, dialect(), wordTable, {after, std::nullopt, rows, 0});
                        Recordset rs = conn().query(st.Sql, st.Args);
                        paged += keysOf(rs);
                        // Has to come before moveLast, since the last page can be empty and then
                        // has no row to take a mark from.
                        if (rs.recordCount() < rows)
                            break;
                        rs.moveLast();
                        after = GoodsMarkOf(rs, mode);
                    }
                    EXPECT_EQ(paged, expected) << rows;
                }
                // The first page along the order, looking at so many goods at most: the list's
                // start as far as they reach, the whole page once they reach the table's end.
                for (const int walk : {1, 3, 100}) {
                    const GoodsStatement st = BuildGoodsPage(r, dialect(), wordTable, {std::nullopt, std::nullopt, 5, 0, walk});
                    Recordset rs = conn().query(st.Sql, st.Args);
                    const QList<int> got = keysOf(rs);
                    // With 1 or 3 goods looked at, the page may come back short or empty, so only
                    // the rows it has are compared with the list's start. With 100 it must hold
                    // the first five rows, or the whole list where that is shorter.
                    EXPECT_EQ(got, expected.mid(0, walk == 100 ? 5 : got.size())) << walk;
                }
                // From after the second row through the second last, unbounded.
                all.move(1);
                const GoodsRowMark second = GoodsMarkOf(all, mode);
                all.move(all.recordCount() - 2);
                const GoodsRowMark lastButOne = GoodsMarkOf(all, mode);
                const GoodsStatement middle = BuildGoodsPage(r, dialect(), wordTable, {second, lastButOne, 0, 0});
                Recordset mid = conn().query(middle.Sql, middle.Args);
                // The start mark's row is left out and the end mark's row is kept. With eight rows
                // the marks are at positions 1 and 6 counted from 0, so positions 2 to 6 remain:
                // five rows, which is 8 - 3.
                EXPECT_EQ(keysOf(mid), expected.mid(2, expected.size() - 3));
                // The first row priced or marked for each side.
                for (int16_t side : {int16_t(1), int16_t(2)}) {
                    const GoodsGridFill fill = FillGoodsRows(all, side, 0, 0);
                    const GoodsStatement marked = BuildGoodsPage(r, dialect(), wordTable, {std::nullopt, std::nullopt, 1, side});
                    Recordset first = conn().query(marked.Sql, marked.Args);
                    // firstMarked counts rows from 1 and is 0 when the side has none, in which
                    // case the page must be empty too.
                    EXPECT_EQ(keysOf(first), fill.firstMarked == 0 ? QList<int>() : QList<int>{expected[fill.firstMarked - 1]}) << side;
                }
            }
        }
    }
}

// A page reads every column the whole list reads, row for row, whatever road its engine takes to
// the partner's tables: the partner's prices, last purchase and sale, marks of both sides, grade,
// box rows (a goods with two lists twice), stock; another partner's rows never show.
TEST_P(GoodsHelpQueryTest, APageReadsEveryColumnAsTheWholeList)
{
    insert(QStringLiteral("GdsAbcd"), {{"GabKey", 4}, {"GabDegree", u"A"}});
    insert(QStringLiteral("GdsLmip"), {{"LmiKey", 4}, {"LmiTrsKey", 11}, {"LmiDate", u"20210702"}, {"LmiDanga", 1300}});
    // Rows of partner 12 on goods that partner 11's search also lists: a join that forgot the
    // partner would show them there. The last case below searches as partner 12 and reads them as
    // its own.
    insert(QStringLiteral("GdsLmip"), {{"LmiKey", 5}, {"LmiTrsKey", 12}, {"LmiDate", u"20210703"}, {"LmiDanga", 1}});
    insert(QStringLiteral("TrsPris"), {{"TpsTrsKey", 11}, {"TpsGdsKey", 9}, {"TpsMeip1", 700}, {"TpsMeip2", 710}, {"TpsMech2", 990}});
    insert(QStringLiteral("TrsPris"), {{"TpsTrsKey", 12}, {"TpsGdsKey", 5}, {"TpsMech1", 1}});
    insert(QStringLiteral("TrsGods"), {{"TgoIO", 2}, {"TgoTrsKey", 12}, {"TgoGdsKey", 4}, {"TgoSelt", 1}});
    for (int box : {1, 2})
        insert(QStringLiteral("BoxCode"), {{"BoxNo", 5}, {"BoxNo2", box}});
    // Turns each row into one text of name=value pairs. Names are put in lower case so that only
    // their spelling may differ between two statements; the order of columns and of rows still
    // counts.
    auto rowsOf = [](Recordset& rs) {
        QStringList rows;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i)
                row << rs.fieldName(i).toLower() + u'=' + rs.getText(i);
            rows << row.join(u' ');
        }
        return rows;
    };
    const struct {
        const char* text;
        int16_t mode;
        int16_t stock;
        int partner;
    } cases[] = {{"", 0, 0, 11}, {"milk", 1, 1, 11}, {"l", 1, 0, 11}, {"", 1, 1, 0}, {"milk", 0, 0, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 mode %2 stock %3 partner %4").arg(QLatin1String(c.text)).arg(c.mode).arg(c.stock).arg(c.partner).toStdString());
        GoodsSearchRequest r = request();
        r.SearchText = QString::fromLatin1(c.text);
        r.SearchMode = c.mode;
        r.OptStock = c.stock;
        r.PartnerKey = Currency::fromInt(c.partner);
        const GoodsStatement whole = BuildGoodsQuery(r, dialect());
        Recordset all = conn().query(whole.Sql, whole.Args);
        const QStringList expected = rowsOf(all);
        ASSERT_GE(expected.size(), 3);
        // Both bounds ask for 100 rows, the second also with a limit on the goods looked at, which
        // may lead to a differently built statement. The list must stay within 100 rows for the
        // page to equal it, so keep that in mind when adding goods.
        for (const GoodsPageBounds& bounds : {GoodsPageBounds{std::nullopt, std::nullopt, 100, 0},
                                              GoodsPageBounds{std::nullopt, std::nullopt, 100, 0, 100}}) {
            const GoodsStatement page = BuildGoodsPage(r, dialect(), false, bounds);
            Recordset rs = conn().query(page.Sql, page.Args);
            EXPECT_EQ(rowsOf(rs), expected) << bounds.walkRows;
        }
    }
}

ZEVPOS_DB_TEST(GoodsHelpQueryTest);

TEST(GoodsHelpQueryText, WindowsAndTheBarcodeForm)
{
    // Spans 0, 1 and 2 go back 3, 6 and 12 months to the first day of that month. February 2021
    // less three months is November 2020, so the year has to be carried. The end is day 31 of the
    // work month whatever its length, which holds as an upper bound for dates compared as text.
    const struct {
        int year, month, span;
        const char* from;
        const char* to;
    } windows[] = {{2021, 7, 0, "20210401", "20210731"}, {2021, 7, 1, "20210101", "20210731"},
                   {2021, 7, 2, "20200701", "20210731"}, {2021, 2, 0, "20201101", "20210231"},
                   {2021, 1, 2, "20200101", "20210131"}};
    for (const auto& w : windows) {
        const PurchaseWindow pw = LastPurchaseWindow(int16_t(w.year), int16_t(w.month), int16_t(w.span));
        EXPECT_EQ(pw.FromText, QString::fromLatin1(w.from));
        EXPECT_EQ(pw.ToText, QString::fromLatin1(w.to));
    }
    bool barcode = false;
    EXPECT_EQ(GoodsSearchTextOf(QStringLiteral("~123~"), &barcode), QStringLiteral("123"));
    EXPECT_TRUE(barcode);
    EXPECT_EQ(GoodsSearchTextOf(QStringLiteral("~~"), &barcode), QStringLiteral("~~"));
    // The flag was left true by the call before, so this also shows that a text not in the barcode
    // form sets it back to false.
    EXPECT_FALSE(barcode);
}

TEST(GoodsHelpQueryText, ShortWordsInNumberOrNameOrderWalkTheOrder)
{
    // A span of -1 means no month window. In number and name order, texts of one or two characters
    // walk the order, while the four letters of milk do not. The other orders, an empty text, the
    // barcode form, a month window and a text of two words each rule it out, one case at a time.
    const struct {
        int16_t mode;
        const char16_t* text;
        int16_t span;
        bool walks;
    } cases[] = {
        {1, u"가", -1, true},     {0, u"p", -1, true},      {1, u"우유", -1, true},   {1, u"milk", -1, false},
        {2, u"가", -1, false},    {3, u"가", -1, false},    {1, u"", -1, false},      {1, u"~12~", -1, false},
        {1, u"가", 0, false},     {1, u"가 1", -1, false},
    };
    for (const auto& c : cases) {
        GoodsSearchRequest r;
        r.SearchMode = c.mode;
        r.SearchText = QString::fromUtf16(c.text);
        r.Panel.MonthSpan = c.span;
        EXPECT_EQ(GoodsOrderWalks(r), c.walks) << r.SearchText.toStdString() << " mode " << c.mode;
    }
}
