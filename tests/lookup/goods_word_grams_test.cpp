// The gram rows of the goods' word index that a fill makes from the goods there (on the terminal's
// SQLite file by the program itself: in one go a goods' grams read once and put in in the table's
// order, by batches through its table of a batch's grams) are those the index's triggers make of
// the same goods when any client writes them, row for row.
#include "lookup/goods_help_fixture.h"

#include "support/wait_for.h"

#include "db/word_index.h"
#include "db/word_index_grams.h"

#include <QStringList>
#include <string>

class GoodsWordGramsTest : public GoodsHelpStoreTest {
protected:
    // Every gram row, in the gram table's order.
    std::string gramRows()
    {
        QStringList rows;
        for (Recordset rs = conn().query(u"SELECT GgrGram, GgrKey FROM "_qs + kGoodsGramTable + u" ORDER BY GgrGram, GgrKey"_qs); !rs.eof();
             rs.moveNext())
            rows << rs.getText(0) + u'|' + rs.getText(1);
        return rows.join(u'\n').toStdString();
    }

    // Goods of tricky texts written through the triggers, against their keys' order (the file then
    // holds them out of key order); on SQLite numbers in text columns too, as another client may
    // write them.
    void writeTrickyGoods()
    {
        const QString longPlain = QString(4100, u'A') + u"Bc"_qs;
        const QString longOther = QString(4094, u'a') + u"ÉİÇ"_qs;
        const struct {
            const char* what;
            SqlValue name, kyg, bar;
        } cases[] = {
            {"ASCII upper and lower", u"Milk WHITE mix"_qs, u"1L"_qs, u"ABCdef"_qs},
            {"Hangul", u"농심 신라면 120g"_qs, u"멀티팩"_qs, u"8801043012345"_qs},
            {"Latin-1 letters", u"CAFÉ Ñandú"_qs, u"ÀÉÎÕÜ"_qs, u"àéîõü"_qs},
            {"a letter folded to two", u"İSTANBUL İ"_qs, u"İ"_qs, u"Çİ"_qs},
            {"a fold longer in bytes", u"ȺȾ 가"_qs, u"Ⱥ"_qs, u"aȾ"_qs},
            {"beyond the BMP", u"😀맛 𐐀𐐁"_qs, u"𝔸"_qs, u"𐐀"_qs},
            {"signs below U+00C0", u"µ½¿© 우유 Ab"_qs, u"µ ×À"_qs, u"~!@#$%^&*()_+"_qs},
            {"Greek, Cyrillic, full width", u"ΣΟΦΙΑ МОЛОКО Ёж"_qs, u"ＡＢＣ"_qs, u"ｘｙｚ"_qs},
            {"null and empty", SqlValue(), u""_qs, SqlValue()},
            {"one character", u"A"_qs, u"가"_qs, u"É"_qs},
            {"trailing spaces", u"두부   "_qs, u"AB  "_qs, u"Ç "_qs},
            {"tabs, quotes, backslashes", u"C:\\우유\t\"두부\" 'A'"_qs, u"1L\t2입"_qs, u"\\9"_qs},
            {"past the positions' table", longPlain, longOther, longPlain.toLower()},
            {"one text in three cases", u"ABC"_qs, u"abc"_qs, u"AbC"_qs},
        };
        int key = 200;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            --key;
            insert(u"GdsCode"_qs, {{"GcdKey", key}, {"GcdNo", 7200000000LL + key}, {"GcdName", c.name}, {"GcdKyg", c.kyg},
                                   {"GcdBarcode", c.bar}, {"GcdBoxBarcode", c.name}, {"GcdCompNo", c.bar}});
        }
        if (isSqlite())
            conn().execute(u"INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdKyg, GcdBarcode) VALUES (150, 7200000150, 8801043012345, 1.25, -70)"_qs);
    }

    // The statements that put gram rows in, while it stands.
    struct GramStatements {
        QStringList sent;
        GramStatements()
        {
            SetStatementHook([this](const QString& sql) {
                if (sql.startsWith(u"INSERT"_qs) && sql.contains(u"INTO "_qs + kGoodsGramTable + u' '))
                    sent << sql;
            });
        }
        ~GramStatements() { SetStatementHook({}); }
        // None made the grams by the positions' join.
        void expectMadeByTheProgram() const
        {
            ASSERT_FALSE(sent.isEmpty());
            for (const QString& sql : sent)
                EXPECT_FALSE(sql.contains(kGoodsGramPosTable)) << sql.left(300).toStdString();
        }
    };
};

// The index filled in one go; on SQLite the program's fill also in shares of a few rows, each
// share's goods read again.
TEST_P(GoodsWordGramsTest, FilledGramsAreTheTriggersRowsForAnyText)
{
    writeTrickyGoods();
    const std::string byTriggers = gramRows();
    ASSERT_FALSE(byTriggers.empty());
    {
        GramStatements statements;
        TransScope trans(conn());
        FillGoodsWordIndex(conn());
        EXPECT_EQ(gramRows(), byTriggers);
        EXPECT_TRUE(GoodsWordIndexWhole(conn()));
        if (isSqlite())
            statements.expectMadeByTheProgram();
    }
    if (!isSqlite())
        return;
    for (const std::size_t rowsAtATime : {std::size_t(64), std::size_t(500)}) {
        SCOPED_TRACE(rowsAtATime);
        TransScope trans(conn());
        conn().execute(u"DELETE FROM "_qs + kGoodsGramTable);
        ASSERT_TRUE(FillGoodsGramsHere(conn(), rowsAtATime));
        EXPECT_EQ(gramRows(), byTriggers);
    }
}

// The batches after a download (the index emptied, its mark before the first goods), on the link
// and in the sales screen's steps beside it, make the triggers' rows too; a text another client
// wrote that is not UTF-8, or a blob, gets the gram statement's rows on every road.
TEST_P(GoodsWordGramsTest, FillBatchesMakeTheTriggersRowsForAnyText)
{
    if (!isSqlite())
        GTEST_SKIP() << "PostgreSQL's batches are its trigger's statement";
    writeTrickyGoods();
    conn().execute(u"INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdKyg) VALUES (151, 7200000151, CAST(X'41C3284AC3A9' AS TEXT), 'ok')"_qs);
    conn().execute(u"INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdKyg) VALUES (152, 7200000152, X'4142C3A9', 'Ab')"_qs);
    const std::string byTriggers = gramRows();
    auto emptied = [&] {
        TransScope trans(conn());
        ResetGoodsWordIndex(conn());
        trans.commit();
        ASSERT_TRUE(GoodsWordIndexFillPending(conn()));
    };
    {
        SCOPED_TRACE("in one go");
        TransScope trans(conn());
        FillGoodsWordIndex(conn());
        EXPECT_EQ(gramRows(), byTriggers);
    }
    emptied();
    {
        SCOPED_TRACE("batches on the link");
        GramStatements statements;
        while (FillGoodsWordIndexBatch(conn(), 5))
            ;
        EXPECT_EQ(gramRows(), byTriggers);
        statements.expectMadeByTheProgram();
    }
    emptied();
    {
        SCOPED_TRACE("steps beside the link");
        GoodsWordIndexSteps steps(conn(), 5);
        GoodsWordIndexSteps::Outcome o = GoodsWordIndexSteps::Outcome::More;
        EXPECT_TRUE(WaitFor(
            [&] {
                o = steps.step();
                return o == GoodsWordIndexSteps::Outcome::Done || o == GoodsWordIndexSteps::Outcome::Failed;
            },
            60000));
        EXPECT_EQ(o, GoodsWordIndexSteps::Outcome::Done) << steps.error().toStdString();
        EXPECT_EQ(gramRows(), byTriggers);
    }
    EXPECT_TRUE(GoodsWordIndexWhole(conn()));
}

ZEVPOS_DB_TEST(GoodsWordGramsTest);
