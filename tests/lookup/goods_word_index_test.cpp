// The goods lookup's text search through the word index (PostgreSQL's trigram indexes, SQLite's
// trigram FTS table, and on both the gram table for words of one or two characters) against the
// plain scan over the same goods: the same rows in the same order for Korean names, sizes,
// barcodes, company numbers, starts and words inside, short words, LIKE wildcards, quotes,
// backslashes, emoji and tabs typed as text, and letters of other cases outside ASCII; and still
// so after the goods are written again.
#include "lookup/goods_help_fixture.h"

#include "db/conn_text.h"
#include "support/table_rows.h"
#include "support/wait_for.h"
#include "support/word_index_rows.h"

#include "db/dialect.h"
#include "db/schema.h"
#include "db/word_index.h"
#include "sale/word_index_fill.h"

#include <QElapsedTimer>
#include <QTimer>
#include <mutex>
#include <thread>

#include <array>
#include <functional>
#include <optional>
#include <sqlite3.h>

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
            {19, 7000000009, u"C:\\우유\t두부 😀맛"_qs, u"1L\t2입"_qs, u""_qs, u""_qs, u"\\9"_qs},
            {20, 7000000010, u"CAFÉ MOCHA"_qs, u"ＡＢＣ"_qs, u""_qs, u""_qs, u""_qs},
            {21, 7000000011, u"ΣΟΦΙΑ 우유"_qs, u"ｘｙｚ"_qs, u""_qs, u""_qs, u""_qs},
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

    // The store as it was before the index existed.
    void dropWordIndex()
    {
        if (isSqlite()) {
            for (const char* t : {"GdsCodeWordsAdd", "GdsCodeWordsDrop", "GdsCodeWordsChange", "GdsCodeGramsAdd",
                                  "GdsCodeGramsDrop", "GdsCodeGramsChange"})
                conn().execute(u"DROP TRIGGER "_qs + QLatin1StringView(t));
            conn().execute(u"DROP TABLE "_qs + kGoodsWordTable);
        } else {
            conn().execute(u"DROP TRIGGER GdsCodeGramsKeep ON GdsCode"_qs);
            for (const QString& ix : GoodsWordIndexNames(engine()))
                if (ix.startsWith(u"ix_"))
                    conn().execute(u"DROP INDEX "_qs + ix);
        }
        conn().execute(u"DROP TABLE "_qs + kGoodsGramTable);
    }

    struct WordCase {
        const char* name;
        std::function<void(GoodsSearchRequest&)> set;
        bool grams;      // the word that narrows (the longest) or the whole text has one or two characters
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
            const QString sql = BuildGoodsQuery(r, dialect(), GoodsWordTableReady(conn())).Sql;
            EXPECT_EQ(sql.contains(kGoodsGramTable), c.grams);
            // Every text search is narrowed to its candidates' keys first; PostgreSQL takes them as
            // one array, whatever its guess of their number, and reads the goods by key.
            EXPECT_TRUE(sql.contains(isSqlite() ? u"GcdKey In (Select"_qs : u"GcdKey = Any (Array(Select"_qs));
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
        {"Korean word inside", text(u"신라면"), false, true},
        {"Korean word inside, number order", text(u"신라면", 0), false, true},
        {"two-syllable word", text(u"라면"), true, true},
        {"one syllable", text(u"면"), true, true},
        {"size inside", text(u"120g"), false, true},
        {"size, other case", text(u"1L"), true, true},
        {"Latin, other case", text(u"MILK"), false, true},
        {"barcode inside", text(u"1043"), false, true},
        {"barcode order", text(u"8801043", 2), false, true},
        {"company number", text(u"123-45"), false, true},
        {"nothing found", text(u"없는상품"), false, false},
        {"percent and underscore typed", text(u"100%_"), false, true},
        {"percent alone", text(u"%"), true, true},
        {"underscore alone", text(u"_"), true, true},
        {"double quote typed", text(u"\"특\" 서울"), false, true},
        {"quote typed", text(u"O'Neil"), false, true},
        {"name start", [](R& r) { r.SearchText = u"농심 신"_qs; r.OptStartName = 1; }, false, true},
        {"name start not at the start", [](R& r) { r.SearchText = u"신라면"_qs; r.OptStartName = 1; }, false, true},
        {"short name start", [](R& r) { r.SearchText = u"라면"_qs; r.OptStartName = 1; }, true, true},
        {"words", [](R& r) { r.SearchText = u"오뚜기  컵라면"_qs; r.OptMulti = 1; }, false, true},
        {"words, one short", [](R& r) { r.SearchText = u"라면 120g"_qs; r.OptMulti = 1; }, false, true},
        {"words, all short", [](R& r) { r.SearchText = u"라면 소"_qs; r.OptMulti = 1; }, true, true},
        {"words with start", [](R& r) { r.SearchText = u"milk white"_qs; r.OptMulti = 1; r.OptStartName = 1; }, false, true},
        {"barcode form inside", text(u"~8801045~"), false, true},
        {"barcode form start", [](R& r) { r.SearchText = u"~880104~"_qs; r.OptStartBar = 1; }, false, true},
        {"barcode form, box barcode start", [](R& r) { r.SearchText = u"~188010~"_qs; r.OptStartBar = 1; }, false, true},
        {"barcode form, two digits", text(u"~88~"), true, true},
        {"normal goods only", [](R& r) { r.SearchText = u"우유"_qs; r.OptNormalOnly = 1; }, true, true},
    };
    expectSameAsScan(cases);

    // Every writer of the goods table keeps the index: a renamed goods, a changed key, a deleted
    // goods and a new one.
    conn().execute(u"Update GdsCode Set GcdName='삼양 불닭볶음면', GcdBarcode='8801073100001' Where GcdKey=11"_qs);
    conn().execute(u"Update GdsCode Set GcdKey=112 Where GcdKey=12"_qs);
    conn().execute(u"Delete From GdsCode Where GcdKey=15"_qs);
    insert(u"GdsCode"_qs, {{"GcdKey", 18}, {"GcdNo", 7000000008LL}, {"GcdName", u"신라면 큰사발"_qs}, {"GcdKyg", u"114g"_qs}});
    const std::vector<WordCase> after = {
        {"new name", text(u"불닭볶"), false, true},
        {"old name gone", text(u"농심 신라면"), false, false},
        {"new barcode", text(u"7310000"), false, true},
        {"changed key", text(u"컵라면"), false, true},
        {"deleted and added", text(u"신라면"), false, true},
        {"short word after writes", text(u"라면"), true, true},
        {"one syllable of a new name", text(u"닭"), true, true},
        {"two syllables of a changed key", text(u"컵라"), true, true},
        {"two syllables of a deleted goods", text(u"블랙"), true, false},
    };
    expectSameAsScan(after);
    EXPECT_EQ(found([&] { GoodsSearchRequest r = request(); r.SearchText = u"컵라면"_qs; return r; }(), true), QList<int>{112});
}

// Words of one, two and three characters and several words, with the texts a LIKE pattern or a
// phrase could trip on: each finds through the index exactly the goods the plain scan finds.
TEST_P(GoodsWordIndexTest, ShortWordsFindWhatTheScanFinds)
{
    using R = GoodsSearchRequest;
    auto text = [](const char16_t* t, bool words = false) {
        return [t, words](R& r) {
            r.SearchText = QString::fromUtf16(t);
            r.SearchMode = 1;
            r.OptMulti = words ? 1 : 0;
        };
    };
    const std::vector<WordCase> cases = {
        {"one syllable", text(u"유"), true, true},
        {"one syllable at a name's end", text(u"소"), true, true},
        {"one letter, other case", text(u"l"), true, true},
        {"one digit", text(u"9"), true, true},
        {"two syllables", text(u"우유"), true, true},
        {"two syllables in the size", text(u"5입"), true, true},
        {"two syllables nowhere", text(u"없음"), true, false},
        {"three syllables", text(u"서울우"), false, true},
        {"backslash alone", text(u"\\"), true, true},
        {"backslash and a syllable", text(u"\\우"), true, true},
        {"tab and a syllable", text(u"\t두"), true, true},
        {"emoji alone", text(u"😀"), true, true},
        {"emoji and a syllable", text(u"😀맛"), true, true},
        {"quote and a letter", text(u"'N"), true, true},
        {"double quote alone", text(u"\""), true, true},
        {"percent and a digit", text(u"%_"), true, true},
        {"words, short", text(u"우유 1L", true), true, true},
        {"words, short, other order", text(u"1l 우유", true), true, true},
        {"words, one syllable each", text(u"우 두", true), true, true},
        {"words, short, none has both", text(u"라면 두부", true), true, false},
        {"words, short and long", text(u"서울우유 1L", true), false, true},
        {"words, long", text(u"서울우유 \"특\"", true), false, true},
        {"text with a blank, not as words", text(u"유 1"), false, true},
    };
    expectSameAsScan(cases);
}

// Letters outside ASCII are case-blind on both engines alike, through the index and without it.
TEST_P(GoodsWordIndexTest, LettersOfOtherCasesFoundAlikeOnBothEngines)
{
    const struct {
        const char16_t* typed;
        QList<int> keys;
    } cases[] = {
        {u"café", {20}},         {u"CAFÉ MOCHA", {20}}, {u"é", {20}},     {u"fé", {20}},  {u"ＡＢＣ", {20}},
        {u"ａｂｃ", {20}},       {u"ｂ", {20}},         {u"ＸＹＺ", {21}}, {u"σοφια", {21}}, {u"σο", {21}},
        {u"Σοφια 우유", {21}}, {u"ß", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        GoodsSearchRequest r = request();
        r.SearchText = QString::fromUtf16(c.typed);
        r.SearchMode = 0;
        EXPECT_EQ(found(r, false), c.keys);
        EXPECT_EQ(found(r, true), c.keys);
    }
}

// Goods written by another client of the database (SQLite's own library without the program's
// functions, whose lower() folds ASCII only; on PostgreSQL a link of its own) are found through
// the index by every piece of one and two characters of their names, typed in either case, as
// the scan finds them.
TEST_P(GoodsWordIndexTest, GoodsWrittenByAnotherClientFoundByEveryShortWord)
{
    const struct {
        int key;
        const char16_t* name;
    } written[] = {
        {31, u"ÉCLAIR 32"}, {32, u"İSTANBUL Çay"}, {33, u"МОЛОКО Ёж"}, {34, u"ΣΟΦΙΑ ＡＢＣ"}, {35, u"고을 가정용 김치"},
    };
    QStringList inserts;
    for (const auto& w : written)
        inserts << u"INSERT INTO GdsCode (GcdKey, GcdNo, GcdName) VALUES (%1, %2, '%3')"_qs.arg(w.key).arg(8000000000LL + w.key).arg(
            QString::fromUtf16(w.name));
    if (isSqlite()) {
        // A store of an earlier release: its trigger folded with lower(), and it had no fold table
        // until the next table check.
        conn().execute(u"DROP TABLE "_qs + kGoodsGramFoldTable);
        conn().execute(u"DROP TRIGGER GdsCodeGramsAdd"_qs);
        conn().execute(u"CREATE TRIGGER GdsCodeGramsAdd AFTER INSERT ON GdsCode BEGIN INSERT OR IGNORE INTO GdsCodeGrams "
                       "(GgrGram, GgrKey) SELECT DISTINCT substr(v, GgpPos, 2), CAST(new.GcdKey AS INTEGER) FROM (SELECT "
                       "lower(new.GcdName) AS v) JOIN GdsCodeGramPos ON GgpPos <= length(v); END"_qs);
        SchemaTableSet tables;
        EnsureCatalogueIndexes(conn(), tables, u"GdsCode"_qs, u"GdsCode"_qs);
        conn().close();
        sqlite3* plain = nullptr;
        ASSERT_EQ(sqlite3_open(ParseConnText(connText()).database.toUtf8().constData(), &plain), SQLITE_OK);
        for (const QString& sql : inserts) {
            char* error = nullptr;
            EXPECT_EQ(sqlite3_exec(plain, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
            sqlite3_free(error);
        }
        sqlite3_close(plain);
        conn().open(connText(), ShareMode::Separate);
    } else {
        Connection other;
        other.open(connText(), ShareMode::Separate);
        for (const QString& sql : inserts)
            other.execute(sql);
    }
    for (const auto& w : written) {
        const QString name = QString::fromUtf16(w.name);
        QStringList words;
        for (const QString& form : {name, name.toLower(), name.toUpper()})
            for (qsizetype i = 0; i < form.size(); ++i)
                for (qsizetype n : {1, 2})
                    if (i + n <= form.size() && !form.mid(i, n).trimmed().isEmpty() && !form.at(i + n - 1).isHighSurrogate())
                        words << form.mid(i, n);
        words.removeDuplicates();
        for (const QString& word : words) {
            SCOPED_TRACE(word.toStdString());
            GoodsSearchRequest r = request();
            r.SearchText = word;
            r.SearchMode = 0;
            const QList<int> plain = found(r, false);
            EXPECT_EQ(found(r, true), plain);
            // PostgreSQL folds "İ" to a plain "i", without the dot above that the program's fold keeps.
            if (isSqlite() || !word.contains(QChar(0x307))) {
                EXPECT_TRUE(plain.contains(w.key));
            }
        }
    }
}

// A download that wrote a few goods with the index off (the terminal's file) has their index rows
// made again for their keys: the index is then what a fresh fill makes of the same goods, for texts
// lowered whole (ASCII, Hangul, the signs below U+00C0) and a character at a time, a letter folded
// to two, characters beyond the BMP, numbers in a text column, texts past the positions' table,
// NULL and empty, a name that loses grams, goods new and gone. A goods whose words stay (its price
// changed) has nothing of its index written.
TEST_P(GoodsWordIndexTest, RewrittenIndexRowsOfWrittenGoodsAreAFreshFillsForAnyText)
{
    if (!isSqlite())
        GTEST_SKIP() << "a PostgreSQL main keeps its grams by its trigger";
    using Words = std::optional<std::array<SqlValue, 3>>;   // name, size, barcode; none: no goods
    const QString longPlain = QString(4100, u'A') + u"Bc"_qs;
    const QString longOther = QString(4094, u'a') + u"ÉİÇ"_qs;
    const struct {
        const char* what;
        Words before, after;
    } cases[] = {
        {"renamed, ASCII folded", {{u"농심 신라면 120G"_qs, u"EA"_qs, u"8801043012345"_qs}}, {{u"농심 신라면 120G 2"_qs, u"EA"_qs, u"8801043012345"_qs}}},
        {"a name that loses grams", {{u"새우깡 매운맛 90g"_qs, u"90g"_qs, SqlValue()}}, {{u"새우깡"_qs, u"90g"_qs, SqlValue()}}},
        {"letters folded one at a time", {{u"CAFE"_qs, u"ABC"_qs, u""_qs}}, {{u"CAFÉ MOCHA ΣΟΦΙΑ"_qs, u"ＡＢＣ"_qs, u"Ёж"_qs}}},
        {"a letter folded to two", {{u"ISTANBUL"_qs, u"I"_qs, u""_qs}}, {{u"İSTANBUL İ"_qs, u"İ"_qs, u"Çİ"_qs}}},
        {"beyond the BMP", {{u"맛"_qs, u""_qs, u""_qs}}, {{u"😀맛 𐐀𐐁"_qs, u"𝔸"_qs, u"𐐀"_qs}}},
        {"signs below U+00C0", {{u"우유"_qs, u""_qs, u""_qs}}, {{u"µ½¿© 우유 Ab"_qs, u"µ ×À"_qs, u"¿Ç"_qs}}},
        {"tabs, quotes, backslashes", {{u"두부"_qs, u""_qs, u""_qs}}, {{u"C:\\우유\t\"두부\" 'A'"_qs, u"1L\t2입"_qs, u"\\9"_qs}}},
        {"numbers in a text column", {{u"8801"_qs, u"1.5"_qs, u"-7"_qs}}, {{SqlValue(8801043012345LL), SqlValue(1.25), SqlValue(-70)}}},
        {"past the positions' table", {{u"A"_qs, u"a"_qs, u""_qs}}, {{longPlain, longOther, longPlain.toLower()}}},
        {"null and empty", {{u"두부 한모"_qs, u"1모"_qs, u"880"_qs}}, {{SqlValue(), u""_qs, SqlValue()}}},
        {"a new goods", std::nullopt, {{u"햇반 210G"_qs, u"Ａ"_qs, u"8801007"_qs}}},
        {"a goods gone", {{u"짜파게티 5입"_qs, u"5EA"_qs, u"8801043"_qs}}, std::nullopt},
        {"words unchanged, price changed", {{u"신라면 블랙"_qs, u"멀티팩"_qs, u"8801043099999"_qs}}, {{u"신라면 블랙"_qs, u"멀티팩"_qs, u"8801043099999"_qs}}},
    };
    auto write = [&](int key, const Words& w, int price) {
        if (w)
            insert(u"GdsCode"_qs, {{"GcdKey", key}, {"GcdNo", 7100000000LL + key}, {"GcdName", (*w)[0]}, {"GcdKyg", (*w)[1]},
                                   {"GcdBarcode", (*w)[2]}, {"GcdDanga", price}});
    };
    // The download's road: the index off at the first write, the written keys noted, their rows
    // made again at the end.
    auto renew = [&](const std::function<void()>& writes, const QList<int>& keys) {
        TransScope trans(conn());
        SuspendGoodsWordIndex(conn());
        writes();
        conn().execute(u"CREATE TEMP TABLE GdsCodeRenewedKeys (k INTEGER PRIMARY KEY)"_qs);
        for (int key : keys)
            conn().execute(u"INSERT INTO GdsCodeRenewedKeys (k) VALUES (?)"_qs, {key});
        const int64_t before = conn().query(u"SELECT total_changes()"_qs).getInt64(0);
        RewriteGoodsWordRows(conn(), u"GdsCodeRenewedKeys"_qs);
        const int64_t indexWrites = conn().query(u"SELECT total_changes()"_qs).getInt64(0) - before;
        conn().execute(u"DROP TABLE temp.GdsCodeRenewedKeys"_qs);
        trans.commit();
        EXPECT_TRUE(GoodsWordIndexWhole(conn()));
        EXPECT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
        return indexWrites;
    };
    QList<int> keys;
    for (const auto& c : cases) {
        keys << 100 + int(keys.size());
        write(keys.back(), c.before, 1000);
    }
    ASSERT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
    renew(
        [&] {
            for (qsizetype i = 0; i < keys.size(); ++i) {
                SCOPED_TRACE(cases[i].what);
                conn().execute(u"DELETE FROM GdsCode WHERE GcdKey = ?"_qs, {keys[i]});
                write(keys[i], cases[i].after, 2000);
            }
        },
        keys);
    const int unchanged = keys.back();
    EXPECT_EQ(renew(
                  [&] {
                      conn().execute(u"UPDATE GdsCode SET GcdDanga = 3000 WHERE GcdKey = ?"_qs, {unchanged});
                  },
                  {unchanged}),
              0)
        << "index rows written for a goods whose words stayed";
}

// A store made before the index gets it at the next table check, filled from its goods.
TEST_P(GoodsWordIndexTest, OlderStoreGetsTheIndexAtTheNextCheck)
{
    dropWordIndex();
    EXPECT_FALSE(GoodsWordTableReady(conn()));
    SchemaTableSet tables;
    EnsureCatalogueIndexes(conn(), tables, u"GdsCode"_qs, u"GdsCode"_qs);
    // On PostgreSQL the check made the short step; the batches run after it.
    FinishGoodsWordIndex(conn());
    SchemaTableSet again;
    for (const QString& n : GoodsWordIndexNames(engine()))
        EXPECT_TRUE(again.has(conn(), n)) << n.toStdString();
    GoodsSearchRequest r = request();
    r.SearchText = u"신라면"_qs;
    EXPECT_EQ(found(r, true), found(r, false));
    EXPECT_EQ(found(r, true), (QList<int>{11, 15}));
    // The gram table is filled from the goods there and kept from then on.
    r.SearchText = u"라면"_qs;
    r.SearchMode = 0;
    EXPECT_TRUE(BuildGoodsQuery(r, dialect(), GoodsWordTableReady(conn())).Sql.contains(kGoodsGramTable));
    EXPECT_EQ(found(r, true), (QList<int>{11, 12, 14, 15, 16}));
    insert(u"GdsCode"_qs, {{"GcdKey", 22}, {"GcdNo", 7000000012LL}, {"GcdName", u"짜파게티"_qs}});
    r.SearchText = u"파게"_qs;
    EXPECT_EQ(found(r, true), QList<int>{22});
}

// A main in use, with a grocery's thousands of goods, gets the index at its next check while other
// terminals write goods: on PostgreSQL the check makes only the short step, and each write made
// while the grams are then filled goes through at once (the goods table is not held for the
// fill), whatever goods it touches (filled already or not yet, new, deleted, its key moved either
// way); on SQLite, a single writer, they come after. Either way the index then equals a fresh fill.
TEST_P(GoodsWordIndexTest, GoodsWrittenDuringTheFirstFillGoThroughAndAreIndexed)
{
    dropWordIndex();
    {
        TransScope trans(conn());
        for (int key = 100001; key <= 106000; ++key)
            testrows::InsertRow(conn(), u"GdsCode"_qs,
                                {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, QStringLiteral("고을 가정용 김치 %1").arg(key)},
                                 {u"GcdBarcode"_qs, QStringLiteral("880%1").arg(key)}});
        trans.commit();
    }
    Connection other;
    other.open(connText(), ShareMode::Separate);
    auto newGoods = [&](int key, const QString& name) {
        return [&other, key, name] { testrows::InsertRow(other, u"GdsCode"_qs, {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, name}}); };
    };
    auto sql = [&](const QString& text) { return [&other, text] { other.execute(text); }; };
    // at: the fill statement before which the write goes (the first batch, and after one and two).
    const struct Write {
        const char* name;
        int at;
        std::function<void()> run;
    } writes[] = {
        {"a goods not filled yet renamed", 1, sql(u"Update GdsCode Set GcdName='유기농 두부' Where GcdKey=105000"_qs)},
        {"a goods not filled yet deleted", 1, sql(u"Delete From GdsCode Where GcdKey=104000"_qs)},
        {"a new goods past the last", 1, newGoods(107000, u"햇반 210g"_qs)},
        {"a filled goods renamed", 2, sql(u"Update GdsCode Set GcdName='숙성 묵은지' Where GcdKey=11"_qs)},
        {"a filled goods deleted", 2, sql(u"Delete From GdsCode Where GcdKey=12"_qs)},
        {"a filled key moved past the fill", 2, sql(u"Update GdsCode Set GcdKey=200000 Where GcdKey=13"_qs)},
        {"a key not filled yet moved back", 2, sql(u"Update GdsCode Set GcdKey=30 Where GcdKey=105500"_qs)},
        {"a new goods among the filled", 3, newGoods(50, u"깐마늘 1kg"_qs)},
        {"a filled goods renamed twice", 3, sql(u"Update GdsCode Set GcdName='동치미' Where GcdKey=11"_qs)},
    };
    QStringList failed;
    std::size_t done = 0;
    int fills = 0;
    auto writeUpTo = [&](int at) {
        for (; done < std::size(writes) && writes[done].at <= at && failed.isEmpty(); ++done) {
            try {
                writes[done].run();
            } catch (const PosError& e) {
                failed << QString::fromLatin1(writes[done].name) + u": "_qs + e.description();
            }
        }
    };
    bool writing = false, checking = true;
    int longAtCheck = 0;
    if (isPostgres())
        SetStatementHook([&](const QString& sent) {
            const QString s = sent.simplified();
            const bool fill = s.startsWith(u"INSERT INTO "_qs + kGoodsGramTable + u" ("_qs, Qt::CaseInsensitive);
            if (checking) {
                longAtCheck += fill || s.contains(u"CONCURRENTLY"_qs, Qt::CaseInsensitive);
                return;
            }
            if (writing || !fill)
                return;
            writing = true;
            writeUpTo(++fills);
            writing = false;
        });
    SchemaTableSet tables;
    EnsureCatalogueIndexes(conn(), tables, u"GdsCode"_qs, u"GdsCode"_qs);
    checking = false;
    // The check, which the login runs, makes only the short step on a main in use: the grams and
    // the trigram indexes come after, batch by batch.
    if (isPostgres()) {
        EXPECT_EQ(longAtCheck, 0);
        EXPECT_TRUE(GoodsWordIndexFillPending(conn()));
        EXPECT_FALSE(GoodsWordTableReady(conn()));
    }
    FinishGoodsWordIndex(conn());
    SetStatementHook({});
    writeUpTo(3);
    EXPECT_TRUE(failed.isEmpty()) << failed.join(u"; "_qs).toStdString();
    EXPECT_EQ(done, std::size(writes));
    if (isPostgres()) {
        EXPECT_GE(fills, 3);
    }
    EXPECT_TRUE(GoodsWordTableReady(conn()));
    EXPECT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
    for (const auto& [word, want] : {std::pair{u"묵"_qs, QList<int>{}}, std::pair{u"동치"_qs, QList<int>{11}},
                                     std::pair{u"두부"_qs, QList<int>{19, 105000}}, std::pair{u"햇반"_qs, QList<int>{107000}}}) {
        GoodsSearchRequest r = request();
        r.SearchText = word;
        QList<int> keys = found(r, true);
        EXPECT_EQ(keys, found(r, false)) << word.toStdString();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, want) << word.toStdString();
    }
}

// On a main in use the trigram indexes, the fill's last steps, are built beside the event loop: a
// build waiting for another terminal's open write holds neither the cashier's keys nor the link,
// whose goods writes go through meanwhile, and the index ends as a fresh fill makes it.
TEST_P(GoodsWordIndexTest, TrigramIndexesBuildBesideTheEventLoopWhileAnotherTerminalWrites)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite's word index has no index built concurrently";
    dropWordIndex();
    {
        TransScope trans(conn());
        for (int key = 100001; key <= 103000; ++key)
            testrows::InsertRow(conn(), u"GdsCode"_qs,
                                {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, QStringLiteral("고을 가정용 김치 %1").arg(key)}});
        trans.commit();
    }
    // The link's bound on a lock wait made short, to be passed while the build waits.
    struct Bound {
        Bound() { SetLockWaitMs(500); }
        ~Bound() { SetLockWaitMs(0); }
    } bound;
    conn().close();
    conn().open(connText(), ShareMode::Separate);
    EnsureGoodsWordIndex(conn());
    ASSERT_TRUE(GoodsWordIndexFillPending(conn()));
    // Another terminal's sale writing a new goods, its transaction open until the build is seen
    // waiting for it (or ended by the server, so that a build that holds this thread ends too).
    Connection other;
    other.open(connText(), ShareMode::Separate);
    other.execute(u"SET idle_in_transaction_session_timeout = '60s'"_qs);
    other.beginTrans();
    testrows::InsertRow(other, u"GdsCode"_qs, {{u"GcdKey"_qs, 900000}, {u"GcdNo"_qs, 900000}, {u"GcdName"_qs, u"햇반 210g"_qs}});
    // A lock the same transaction holds, for the link to wait on in vain until its bound ends the wait.
    other.query(u"SELECT pg_advisory_xact_lock(96)"_qs);
    // The screen busy from the second step on until the build is seen waiting: it begins beside
    // the grams' steps, not after them.
    bool holding = true;
    int looks = 0;
    StartGoodsWordIndexFill(conn(), [&] { return holding && ++looks > 1; });
    auto waitingForWriters = [&] {
        return conn().query(u"SELECT count(*) FROM pg_stat_progress_create_index WHERE relid = to_regclass('gdscode') "
                            "AND phase LIKE 'waiting for writers%'"_qs)
                   .getInt64(0)
            > 0;
    };
    const bool seen = WaitFor(waitingForWriters, 90000);
    EXPECT_TRUE(seen) << "the event loop never ran while the trigram index waited for the open write, or the build waited for the grams";
    if (seen) {
        EXPECT_LT(conn().query(u"SELECT GgfKey FROM "_qs + kGoodsGramFillTable).getInt64(0),
                  conn().query(u"SELECT max(GcdKey) FROM GdsCode"_qs).getInt64(0));
    }
    holding = false;
    if (seen) {
        // The cashier's own goods write meanwhile, on the link the fill runs on; the build still
        // waits once the link's bound has passed (a wait begun after the build's ended by it).
        EXPECT_EQ(conn().execute(u"Update GdsCode Set GcdName='숙성 묵은지' Where GcdKey=11"_qs), 1);
        EXPECT_THROW(conn().query(u"SELECT pg_advisory_xact_lock(96)"_qs), PosError);
        EXPECT_TRUE(waitingForWriters());
        other.commitTrans();
    }
    ASSERT_TRUE(WaitFor([&] { return !GoodsWordIndexFillPending(conn()); }, 120000));
    EXPECT_EQ(conn().query(u"SELECT count(*) FROM pg_index WHERE indrelid = 'gdscode'::regclass AND NOT indisvalid"_qs).getInt64(0), 0);
    EXPECT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
    if (!seen)
        return;
    for (const auto& [word, want] : {std::pair{u"햇반"_qs, QList<int>{900000}}, std::pair{u"묵은지"_qs, QList<int>{11}},
                                     std::pair{u"김치 102999"_qs, QList<int>{102999}}}) {
        GoodsSearchRequest r = request();
        r.SearchText = word;
        const QList<int> keys = found(r, true);
        EXPECT_EQ(keys, found(r, false)) << word.toStdString();
        EXPECT_EQ(keys, want) << word.toStdString();
    }
}

// After a download the index is empty with its fill mark and is filled by batches, each its own
// transaction. Goods written meanwhile from another link (new, renamed, deleted, keys moved either
// way, filled already or not yet), a batch failed at each of its statements in turn, and the link
// closed midway: the lookup finds what the scan finds throughout, every batch goes on from the
// mark, and the index ends as a fresh fill makes it.
TEST_P(GoodsWordIndexTest, BatchesAfterADownloadEndAsAFreshFillWhateverIsWrittenOrCutMeanwhile)
{
    {
        // The download's end: the goods loaded with the index suspended, the index then emptied.
        TransScope trans(conn());
        SuspendGoodsWordIndex(conn());
        for (int key = 100001; key <= 103000; ++key)
            testrows::InsertRow(conn(), u"GdsCode"_qs,
                                {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, QStringLiteral("고을 가정용 김치 %1").arg(key)},
                                 {u"GcdBarcode"_qs, QStringLiteral("880%1").arg(key)}});
        ResetGoodsWordIndex(conn());
        trans.commit();
    }
    EXPECT_TRUE(GoodsWordIndexFillPending(conn()));
    EXPECT_FALSE(GoodsWordTableReady(conn()));
    EXPECT_EQ(conn().query(u"SELECT count(*) FROM "_qs + kGoodsGramTable).getInt64(0), 0);
    // What the window asks, with or without the index, against the plain scan.
    auto expectLookupAsScan = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const QString& word : {u"라면"_qs, u"치 1025"_qs, u"두부"_qs, u"김"_qs, u"신라면"_qs}) {
            GoodsSearchRequest r = request();
            r.SearchText = word;
            EXPECT_EQ(keysOf(BuildGoodsQuery(r, dialect(), GoodsWordTableReady(conn()))), found(r, false)) << word.toStdString();
        }
    };
    expectLookupAsScan("mark there");
    Connection other;
    other.open(connText(), ShareMode::Separate);
    auto sql = [&](const QString& text) { return [&other, text] { other.execute(text); }; };
    auto newGoods = [&](int key, const QString& name) {
        return [&other, key, name] { testrows::InsertRow(other, u"GdsCode"_qs, {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, name}}); };
    };
    // after: the batches run before the write (the first takes the fixture's goods and 100001 on).
    const struct Write {
        const char* name;
        int after;
        std::function<void()> run;
    } writes[] = {
        {"a goods not filled yet renamed", 0, sql(u"Update GdsCode Set GcdName='유기농 두부' Where GcdKey=102500"_qs)},
        {"a goods not filled yet deleted", 0, sql(u"Delete From GdsCode Where GcdKey=102000"_qs)},
        {"a new goods past the last", 0, newGoods(104000, u"햇반 210g"_qs)},
        {"a filled goods renamed", 2, sql(u"Update GdsCode Set GcdName='숙성 묵은지' Where GcdKey=11"_qs)},
        {"a filled goods deleted", 2, sql(u"Delete From GdsCode Where GcdKey=12"_qs)},
        {"a filled key moved past the fill", 2, sql(u"Update GdsCode Set GcdKey=200000 Where GcdKey=13"_qs)},
        {"a key not filled yet moved back", 2, sql(u"Update GdsCode Set GcdKey=30 Where GcdKey=102800"_qs)},
        {"a new goods among the filled", 3, newGoods(50, u"깐마늘 1kg"_qs)},
        {"a filled goods renamed twice", 3, sql(u"Update GdsCode Set GcdName='동치미' Where GcdKey=11"_qs)},
        {"a goods not filled yet renamed twice", 3, sql(u"Update GdsCode Set GcdName='두부조림' Where GcdKey=102500"_qs)},
    };
    auto mark = [&] { return conn().query(u"SELECT GgfKey FROM "_qs + kGoodsGramFillTable).getText(0); };
    int batches = 0, cuts = 0;
    bool more = true;
    for (std::size_t done = 0; more;) {
        for (; done < std::size(writes) && writes[done].after <= batches; ++done) {
            SCOPED_TRACE(writes[done].name);
            EXPECT_NO_THROW(writes[done].run());
        }
        if (batches == 3) {
            // The next batch failed at each of its statements in turn: it leaves nothing, the mark
            // where it was, and the next one goes on from it.
            const std::string before = GoodsWordIndexRows(conn());
            for (int nth = 1;; ++nth) {
                int seen = 0;
                SetStatementHook([&](const QString&) {
                    if (++seen == nth)
                        throw PosError(-1, QStringLiteral("장애 %1").arg(nth));
                });
                try {
                    // Past its last statement the batch runs whole.
                    FillGoodsWordIndexBatch(conn());
                    SetStatementHook({});
                    EXPECT_LT(seen, nth) << "statement " << nth << " failed and the batch went on";
                    ++batches;
                    break;
                } catch (const PosError&) {
                    SetStatementHook({});
                }
                EXPECT_EQ(conn().transDepth(), 0);
                EXPECT_EQ(GoodsWordIndexRows(conn()), before) << nth;
                ++cuts;
                if (HasFailure())
                    break;
            }
        }
        if (batches == 4) {
            // The link closed between batches (a cut link, the program ended).
            conn().close();
            conn().open(connText(), ShareMode::Separate);
            EXPECT_TRUE(GoodsWordIndexFillPending(conn()));
        }
        const QString before = mark();
        more = FillGoodsWordIndexBatch(conn());
        ++batches;
        if (more && batches < 6) {
            EXPECT_NE(mark(), before);
        }
        ASSERT_LT(batches, 100);
    }
    EXPECT_GE(cuts, 3);
    EXPECT_GE(batches, 7);
    EXPECT_FALSE(GoodsWordIndexFillPending(conn()));
    EXPECT_TRUE(GoodsWordTableReady(conn()));
    EXPECT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
    expectLookupAsScan("filled");
    for (const auto& [word, want] : {std::pair{u"묵"_qs, QList<int>{}}, std::pair{u"동치"_qs, QList<int>{11}},
                                     std::pair{u"두부"_qs, QList<int>{19, 102500}}, std::pair{u"햇반"_qs, QList<int>{104000}},
                                     std::pair{u"깐마"_qs, QList<int>{50}}}) {
        GoodsSearchRequest r = request();
        r.SearchText = word;
        QList<int> keys = found(r, true);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, want) << word.toStdString();
    }
}

// The goods loaded as a download leaves them when it cannot fill the index: n goods after the
// fixture's, the index emptied with its fill mark.
void LoadGoodsLeavingTheMark(Connection& conn, int n)
{
    TransScope trans(conn);
    SuspendGoodsWordIndex(conn);
    for (int key = 100001; key <= 100000 + n; ++key)
        testrows::InsertRow(conn, u"GdsCode"_qs,
                            {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, QStringLiteral("고을 가정용 김치 %1").arg(key)},
                             {u"GcdBarcode"_qs, QStringLiteral("880%1").arg(key)}});
    ResetGoodsWordIndex(conn);
    trans.commit();
}

// The fill's steps run from the event loop while another link writes goods and holds them (a
// back-office tool on the terminal's file, another terminal's sale on a main): no step holds the
// loop for that link's lock, and the fill ends whole once it lets go. The loop's longest gap is
// measured by a timer beside the steps; the bound is generous (the sanitized build on a loaded
// machine), the gaps past 500 ms are counted.
TEST_P(GoodsWordIndexTest, FillStepsNeverHoldTheEventLoopForAnotherLinksLock)
{
    LoadGoodsLeavingTheMark(conn(), 2000);
    Connection other;
    other.open(connText(), ShareMode::Separate);
    other.beginTrans();
    other.execute(u"Update GdsCode Set GcdName='유기농 두부' Where GcdKey=100050"_qs);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    int over = 0, ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        over += now - last > 500;
        last = now;
        ++ticks;
    });
    beat.start(2);
    // The other link lets go after 2 s, from the same loop: a step waiting for it would hold it.
    QTimer::singleShot(2000, [&] { other.commitTrans(); });
    StartGoodsWordIndexFill(conn(), {});
    const bool filled = WaitFor([&] { return other.transDepth() == 0 && !GoodsWordIndexFillPending(conn()); }, 120000);
    beat.stop();
    EXPECT_TRUE(filled);
    EXPECT_LT(longest, 2000) << "ticks " << ticks;
    EXPECT_LE(over, 3) << "longest " << longest << " ms";
    EXPECT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
    GoodsSearchRequest r = request();
    r.SearchText = u"두부"_qs;
    QList<int> keys = found(r, true);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QList<int>{19, 100050}));
}

// A fill step's COMMIT does not wait for the disk: the step sizes itself by its time, and a COMMIT
// waiting on a busy disk held the cashier's screen past a step's budget (a step lost to a power
// cut is done again from its mark, which it writes in the same transaction). On SQLite neither
// does the mark's drop at the end (a synced COMMIT there synced the whole log the steps wrote), nor
// any of them copies the log into the file (a checkpoint beside the loop does). On both engines
// the steps' inserts and COMMITs are not on the link at all (single inserts and COMMITs of 300-460
// ms held the screen on PostgreSQL, each COMMIT's pages 100-260 ms on SQLite): they run beside it,
// and only SQLite's mark drop at the end commits there. The link's own settings are back once the
// steps have run.
TEST_P(GoodsWordIndexTest, FillStepsCommitWithoutWaitingForTheDisk)
{
    // The settings asked at each COMMIT, and their values there.
    const QStringList asks = isPostgres() ? QStringList{u"SHOW synchronous_commit"_qs}
                                          : QStringList{u"PRAGMA synchronous"_qs, u"PRAGMA wal_autocheckpoint"_qs};
    const QString unhurried = isPostgres() ? u"off"_qs : u"1 0"_qs;   // SQLite's NORMAL, no checkpoint
    auto asked = [&] {
        QStringList values;
        for (const QString& ask : asks)
            values << conn().query(ask).getText(0);
        return values.join(u' ');
    };
    const QString before = asked();
    LoadGoodsLeavingTheMark(conn(), 100);
    QStringList atCommits;
    bool asking = false;
    int markDrops = 0, gramInserts = 0;
    SetStatementHook([&](const QString& sql) {
        gramInserts += sql.startsWith(u"INSERT INTO "_qs + kGoodsGramTable, Qt::CaseInsensitive);
        // SQLite's mark is dropped in a statement of its own, its own COMMIT.
        const bool markDrop = isSqlite() && sql.startsWith(u"DROP TABLE IF EXISTS "_qs + kGoodsGramFillTable);
        if (asking || (sql != u"COMMIT" && !markDrop))
            return;
        markDrops += markDrop;
        asking = true;
        atCommits << asked();
        asking = false;
    });
    {
        // To the end, PostgreSQL's trigram indexes built beside included.
        GoodsWordIndexSteps steps(conn());
        GoodsWordIndexSteps::Outcome o = GoodsWordIndexSteps::Outcome::More;
        EXPECT_TRUE(WaitFor([&] { return (o = steps.step()) == GoodsWordIndexSteps::Outcome::Done || o == GoodsWordIndexSteps::Outcome::Failed; }, 120000));
        EXPECT_EQ(o, GoodsWordIndexSteps::Outcome::Done) << steps.error().toStdString();
    }
    SetStatementHook({});
    EXPECT_EQ(gramInserts, 0);
    EXPECT_EQ(atCommits.size(), isSqlite() ? 1 : 0) << "COMMITs on the link";
    EXPECT_EQ(markDrops, isSqlite() ? 1 : 0);
    EXPECT_EQ(atCommits.filter(unhurried).size(), atCommits.size()) << atCommits.join(u',').toStdString();
    EXPECT_EQ(asked(), before);
    EXPECT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
}

// On the terminal's file the steps run beside the loop, and a write of the loop's own link (a
// sale's) that finds a step holding the file takes it from the step at once: the step is rolled
// back whole and done again after, the write goes through with its goods' grams, and the index
// ends as a fresh fill makes it. The step is made to take every goods, so that it is still under
// way at the write.
TEST_P(GoodsWordIndexTest, ALinksWriteDuringAStepGoesFirstAndKeepsItsGrams)
{
    if (!isSqlite())
        GTEST_SKIP() << "a PostgreSQL step holds only the goods it reads";
    LoadGoodsLeavingTheMark(conn(), 500);
    const QString before = conn().query(u"SELECT GgfKey FROM "_qs + kGoodsGramFillTable).getText(0);
    GoodsWordIndexSteps steps(conn(), kGoodsWordStepMostGoods);
    ASSERT_EQ(steps.step(), GoodsWordIndexSteps::Outcome::Beside);
    ASSERT_TRUE(WaitFor([&] { return steps.stepHoldsFile(); }, 30000));
    {
        TransScope trans(conn());
        conn().execute(u"Update GdsCode Set GcdName='유기농 두부' Where GcdKey=100050"_qs);
        testrows::InsertRow(conn(), u"GdsCode"_qs, {{u"GcdKey"_qs, 106000}, {u"GcdNo"_qs, 106000}, {u"GcdName"_qs, u"햇반 210g"_qs}});
        trans.commit();
    }
    EXPECT_EQ(steps.stepsGivenWay(), 1);
    EXPECT_EQ(conn().query(u"SELECT GgfKey FROM "_qs + kGoodsGramFillTable).getText(0), before);
    GoodsWordIndexSteps::Outcome o = GoodsWordIndexSteps::Outcome::More;
    EXPECT_TRUE(WaitFor([&] { return (o = steps.step()) == GoodsWordIndexSteps::Outcome::Done || o == GoodsWordIndexSteps::Outcome::Failed; }, 120000));
    EXPECT_EQ(o, GoodsWordIndexSteps::Outcome::Done) << steps.error().toStdString();
    EXPECT_EQ(steps.stepsGivenWay(), 1);
    EXPECT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
    for (const auto& [word, want] : {std::pair{u"두부"_qs, QList<int>{19, 100050}}, std::pair{u"햇반"_qs, QList<int>{106000}}}) {
        GoodsSearchRequest r = request();
        r.SearchText = word;
        QList<int> keys = found(r, true);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, want) << word.toStdString();
    }
}

// On PostgreSQL the steps' work runs beside the event loop, and what the loop still sends on the
// link is a round trip each that the cashier waits for: a step asks only the mark, the first step
// and the last the index's parts in one statement (asked part by part, the first step sent 21 and
// the last 12, over 100 ms on a loaded server).
TEST_P(GoodsWordIndexTest, FillStepsSendFewStatementsOnTheEventLoopsLink)
{
    if (!isPostgres())
        GTEST_SKIP() << "the loop's looks at the terminal's file are no round trips";
    LoadGoodsLeavingTheMark(conn(), 300);
    int sent = 0;
    SetStatementHook([&](const QString&) { ++sent; });
    QList<int> perStep;
    {
        GoodsWordIndexSteps steps(conn());
        GoodsWordIndexSteps::Outcome o = GoodsWordIndexSteps::Outcome::More;
        EXPECT_TRUE(WaitFor(
            [&] {
                sent = 0;
                o = steps.step();
                if (sent > 0)
                    perStep << sent;
                return o == GoodsWordIndexSteps::Outcome::Done || o == GoodsWordIndexSteps::Outcome::Failed;
            },
            120000));
        EXPECT_EQ(o, GoodsWordIndexSteps::Outcome::Done) << steps.error().toStdString();
    }
    SetStatementHook({});
    ASSERT_FALSE(perStep.isEmpty());
    QStringList counts;
    for (int n : perStep)
        counts << QString::number(n);
    EXPECT_LE(*std::max_element(perStep.begin(), perStep.end()), 5) << counts.join(u' ').toStdString();
    EXPECT_FALSE(GoodsWordIndexFillPending(conn()));
    EXPECT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
}

// PostgreSQL's trigram indexes at the end of a fill: two terminals finishing it on one main
// together build each index once between them (never failing each other), a failed build keeps
// the fill mark for the next login, and an index left invalid is found by the login's check and
// built again.
TEST_P(GoodsWordIndexTest, TrigramIndexesEndWholeWhoeverBuildsThemAndWhateverFails)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite's word index has no index built concurrently";
    auto dropTrigramIndexes = [&] {
        for (const QString& ix : GoodsWordIndexNames(engine()))
            if (ix.startsWith(u"ix_"))
                conn().execute(u"DROP INDEX IF EXISTS "_qs + ix);
    };
    auto invalidOrMissing = [&] {
        int n = 0;
        for (const QString& ix : GoodsWordIndexNames(engine()))
            if (ix.startsWith(u"ix_"))
                n += conn().query(u"SELECT count(*) FROM pg_index WHERE indexrelid = to_regclass(?) AND indisvalid"_qs, {ix}).getInt64(0) == 0;
        return n;
    };
    {
        SCOPED_TRACE("a failed build");
        dropTrigramIndexes();
        SchemaTableSet tables;
        EnsureCatalogueIndexes(conn(), tables, u"GdsCode"_qs, u"GdsCode"_qs);
        ASSERT_TRUE(GoodsWordIndexFillPending(conn()));
        SetStatementHook([](const QString& sql) {
            if (sql.contains(u"CONCURRENTLY"_qs, Qt::CaseInsensitive))
                throw PosError(-1, u"장애"_qs);
        });
        try {
            FinishGoodsWordIndex(conn());
        } catch (const PosError&) {
        }
        SetStatementHook({});
        EXPECT_TRUE(GoodsWordIndexFillPending(conn()));
        EXPECT_GT(invalidOrMissing(), 0);
        FinishGoodsWordIndex(conn());
        EXPECT_EQ(invalidOrMissing(), 0);
        EXPECT_FALSE(GoodsWordIndexFillPending(conn()));
    }
    {
        SCOPED_TRACE("two terminals together");
        dropTrigramIndexes();
        // The login's check, once a link.
        conn().close();
        conn().open(connText(), ShareMode::Separate);
        SchemaTableSet tables;
        EnsureCatalogueIndexes(conn(), tables, u"GdsCode"_qs, u"GdsCode"_qs);
        ASSERT_TRUE(GoodsWordIndexFillPending(conn()));
        QStringList failed;
        std::mutex lock;
        auto terminal = [&] {
            try {
                Connection link;
                link.open(connText(), ShareMode::Separate);
                FinishGoodsWordIndex(link);
            } catch (const PosError& e) {
                std::lock_guard<std::mutex> g(lock);
                failed << e.description();
            }
        };
        std::thread one(terminal), two(terminal);
        one.join();
        two.join();
        EXPECT_TRUE(failed.isEmpty()) << failed.join(u"; "_qs).toStdString();
        EXPECT_EQ(invalidOrMissing(), 0);
        EXPECT_FALSE(GoodsWordIndexFillPending(conn()));
    }
    {
        SCOPED_TRACE("an invalid index");
        conn().execute(u"UPDATE pg_index SET indisvalid = false WHERE indexrelid = 'ix_gdscode_wgcdname'::regclass"_qs);
        conn().close();
        conn().open(connText(), ShareMode::Separate);
        SchemaTableSet tables;
        EnsureCatalogueIndexes(conn(), tables, u"GdsCode"_qs, u"GdsCode"_qs);
        EXPECT_TRUE(GoodsWordIndexFillPending(conn()));
        FinishGoodsWordIndex(conn());
        EXPECT_EQ(invalidOrMissing(), 0);
        EXPECT_FALSE(GoodsWordIndexFillPending(conn()));
    }
    EXPECT_EQ(GoodsWordIndexRows(conn()), FreshGoodsWordIndexRows(conn()));
    GoodsSearchRequest r = request();
    r.SearchText = u"신라면"_qs;
    EXPECT_EQ(found(r, true), found(r, false));
}

ZEVPOS_DB_TEST(GoodsWordIndexTest);
