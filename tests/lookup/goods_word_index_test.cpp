// The goods lookup's text search through the word index (PostgreSQL's trigram indexes, SQLite's
// trigram FTS table) against the plain scan over the same goods: the same rows in the same order
// for Korean names, sizes, barcodes, company numbers, starts and words inside, words too short for
// a trigram, and LIKE wildcards typed as text; and still so after the goods are written again.
#include "lookup/goods_help_fixture.h"

#include "db/schema.h"
#include "db/word_index.h"

#include <functional>

class GoodsWordIndexTest : public GoodsHelpStoreTest {
protected:
    void SetUp() override
    {
        GoodsHelpStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        struct G {
            int key;
            long long no;
            SqlValue name, kyg, bar, box, comp;
        } const goods[] = {
            {11, 7000000001, u"농심 신라면 120g"_qs, u"120g"_qs, u"8801043012345"_qs, u""_qs, u"123-45-67890"_qs},
            {12, 7000000002, u"오뚜기 컵라면 소"_qs, u"65g"_qs, u"8801045000011"_qs, u"18801045000018"_qs, u""_qs},
            {13, 7000000003, u"\"특\" 서울우유 1L"_qs, u"1L"_qs, u"8801115114154"_qs, u""_qs, u"220-81-00001"_qs},
            {14, 7000000004, u"라면사리"_qs, u"1kg"_qs, u""_qs, u""_qs, u""_qs},
            {15, 7000000005, u"신라면블랙"_qs, u"멀티팩"_qs, u"8801043099999"_qs, u""_qs, u""_qs},
            {16, 7000000006, SqlValue(), u"라면 5입"_qs, SqlValue(), SqlValue(), SqlValue()},
            {17, 7000000007, u"100%_순수 녹차"_qs, u"25T"_qs, u"8809000000017"_qs, u""_qs, u"100-00"_qs},
        };
        for (const G& g : goods)
            insert(u"GdsCode"_qs, {{"GcdKey", g.key}, {"GcdNo", g.no}, {"GcdName", g.name}, {"GcdKyg", g.kyg},
                                   {"GcdBarcode", g.bar}, {"GcdBoxBarcode", g.box}, {"GcdCompNo", g.comp}});
    }

    // The keys a search finds, in its order: through the index, or reading the whole table.
    QList<int> found(const GoodsSearchRequest& r, bool indexed)
    {
        if (isPostgres())
            conn().execute(indexed ? u"SET enable_seqscan = off"_qs
                                   : u"SET enable_bitmapscan = off"_qs);
        const QList<int> k = keysOf(BuildGoodsQuery(r, dialect(), indexed));
        if (isPostgres())
            conn().execute(indexed ? u"RESET enable_seqscan"_qs : u"RESET enable_bitmapscan"_qs);
        return k;
    }
    QList<int> keysOf(const GoodsStatement& st)
    {
        QList<int> out;
        for (Recordset rs = conn().query(st.Sql, st.Args); !rs.eof(); rs.moveNext())
            out << int(CurNz(rs.value(u"GcdKey"_qs)).toInt64HalfEven());
        return out;
    }

    struct WordCase {
        const char* name;
        std::function<void(GoodsSearchRequest&)> set;
        bool narrowed;   // the index can narrow it (every part has a word of three characters)
        bool finds;      // the plain scan finds something
    };
    void expectSameAsScan(const std::vector<WordCase>& cases)
    {
        for (const WordCase& c : cases) {
            SCOPED_TRACE(c.name);
            GoodsSearchRequest r = request();
            c.set(r);
            const QList<int> plain = found(r, false);
            EXPECT_EQ(found(r, true), plain);
            EXPECT_EQ(!plain.isEmpty(), c.finds);
            if (isSqlite()) {
                EXPECT_EQ(BuildGoodsQuery(r, dialect(), GoodsWordTableReady(conn())).Sql.contains(u" Match ?"_qs), c.narrowed);
            }
        }
    }
};

TEST_P(GoodsWordIndexTest, IndexedSearchFindsWhatTheScanFindsInItsOrder)
{
    using R = GoodsSearchRequest;
    auto text = [](const char16_t* t, int mode = 1) {
        return [t, mode](R& r) {
            r.SearchText = QString::fromUtf16(t);
            r.SearchMode = int16_t(mode);
        };
    };
    const std::vector<WordCase> cases = {
        {"Korean word inside", text(u"신라면"), true, true},
        {"Korean word inside, number order", text(u"신라면", 0), true, true},
        {"two-syllable word", text(u"라면"), false, true},
        {"one syllable", text(u"면"), false, true},
        {"size inside", text(u"120g"), true, true},
        {"size, other case", text(u"1L"), false, true},
        {"Latin, other case", text(u"MILK"), true, true},
        {"barcode inside", text(u"1043"), true, true},
        {"barcode order", text(u"8801043", 2), true, true},
        {"company number", text(u"123-45"), true, true},
        {"nothing found", text(u"없는상품"), true, false},
        {"percent and underscore typed", text(u"100%_"), true, true},
        {"percent alone", text(u"%"), false, true},
        {"underscore alone", text(u"_"), false, true},
        {"double quote typed", text(u"\"특\" 서울"), true, true},
        {"quote typed", text(u"O'Neil"), true, true},
        {"name start", [](R& r) { r.SearchText = u"농심 신"_qs; r.OptStartName = 1; }, true, true},
        {"name start not at the start", [](R& r) { r.SearchText = u"신라면"_qs; r.OptStartName = 1; }, true, true},
        {"short name start", [](R& r) { r.SearchText = u"라면"_qs; r.OptStartName = 1; }, false, true},
        {"words", [](R& r) { r.SearchText = u"오뚜기  컵라면"_qs; r.OptMulti = 1; }, true, true},
        {"words, one short", [](R& r) { r.SearchText = u"라면 120g"_qs; r.OptMulti = 1; }, true, true},
        {"words, all short", [](R& r) { r.SearchText = u"라면 소"_qs; r.OptMulti = 1; }, false, true},
        {"words with start", [](R& r) { r.SearchText = u"milk white"_qs; r.OptMulti = 1; r.OptStartName = 1; }, true, true},
        {"barcode form inside", text(u"~8801045~"), true, true},
        {"barcode form start", [](R& r) { r.SearchText = u"~880104~"_qs; r.OptStartBar = 1; }, true, true},
        {"barcode form, box barcode start", [](R& r) { r.SearchText = u"~188010~"_qs; r.OptStartBar = 1; }, true, true},
        {"barcode form, two digits", text(u"~88~"), false, true},
        {"normal goods only", [](R& r) { r.SearchText = u"우유"_qs; r.OptNormalOnly = 1; }, false, true},
    };
    expectSameAsScan(cases);

    // Every writer of the goods table keeps the index: a renamed goods, a changed key, a deleted
    // goods and a new one.
    conn().execute(u"Update GdsCode Set GcdName='삼양 불닭볶음면', GcdBarcode='8801073100001' Where GcdKey=11"_qs);
    conn().execute(u"Update GdsCode Set GcdKey=112 Where GcdKey=12"_qs);
    conn().execute(u"Delete From GdsCode Where GcdKey=15"_qs);
    insert(u"GdsCode"_qs, {{"GcdKey", 18}, {"GcdNo", 7000000008LL}, {"GcdName", u"신라면 큰사발"_qs}, {"GcdKyg", u"114g"_qs}});
    const std::vector<WordCase> after = {
        {"new name", text(u"불닭볶"), true, true},
        {"old name gone", text(u"농심 신라면"), true, false},
        {"new barcode", text(u"7310000"), true, true},
        {"changed key", text(u"컵라면"), true, true},
        {"deleted and added", text(u"신라면"), true, true},
        {"short word after writes", text(u"라면"), false, true},
    };
    expectSameAsScan(after);
    EXPECT_EQ(found([&] { GoodsSearchRequest r = request(); r.SearchText = u"컵라면"_qs; return r; }(), true), QList<int>{112});
}

// A store made before the index gets it at the next table check, filled from its goods.
TEST_P(GoodsWordIndexTest, OlderStoreGetsTheIndexAtTheNextCheck)
{
    if (isSqlite()) {
        for (const char* t : {"GdsCodeWordsAdd", "GdsCodeWordsDrop", "GdsCodeWordsChange"})
            conn().execute(u"DROP TRIGGER "_qs + QLatin1StringView(t));
        conn().execute(u"DROP TABLE "_qs + kGoodsWordTable);
        EXPECT_FALSE(GoodsWordTableReady(conn()));
    } else {
        for (const QString& ix : GoodsWordIndexNames(engine()))
            conn().execute(u"DROP INDEX "_qs + ix);
    }
    SchemaTableSet tables;
    EnsureCatalogueIndexes(conn(), tables, u"GdsCode"_qs, u"GdsCode"_qs);
    SchemaTableSet again;
    for (const QString& n : GoodsWordIndexNames(engine()))
        EXPECT_TRUE(again.has(conn(), n)) << n.toStdString();
    GoodsSearchRequest r = request();
    r.SearchText = u"신라면"_qs;
    EXPECT_EQ(found(r, true), found(r, false));
    EXPECT_EQ(found(r, true), (QList<int>{11, 15}));
}

ZEVPOS_DB_TEST(GoodsWordIndexTest);
