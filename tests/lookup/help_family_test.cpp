// What the lookup family shares: the quick search's reading of a typed text, the go-directly
// box and its positioning, and the saved column widths on both engines.
#include "support/store_fixture.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "lookup/direct_go.h"
#include "lookup/quick_search.h"
#include "platform/grid.h"
#include "screen/screen_state.h"
#include "ui/col_size.h"
#include "ui/grid_routines.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The expected kinds read as follows. A run of up to four digits is 0 and leaves no text, longer
// digits with or without blanks are 2, a plus at an end is 3, a minus at an end is 4, and the rest
// is 1 with digits and apostrophes stripped from its ends.
TEST(QuickSearchClassify, EveryKindAndEdge)
{
    // The row order groups the borders between kinds: "1234" is still 0, while "12 34" is 2
    // because the blank counts as the fifth character. With both signs present the minus decides,
    // at whichever end it stands, and the plus stays in the text.
    const struct {
        const char16_t* typed;
        int kind;
        const char16_t* text;
    } cases[] = {
        {u"7", 0, u""},
        {u"0012", 0, u""},
        {u"123", 0, u""},
        {u"1234", 0, u""},
        {u"12 34", 2, u"12 34"},         // digits and blanks, five characters: a barcode
        {u"8801234567890", 2, u"8801234567890"},
        {u"  880 12  ", 2, u"880 12"},
        {u"우유", 1, u"우유"},
        {u"우유 500", 1, u"우유"},        // trailing digits dropped, then trimmed
        {u"3우유3", 1, u"우유"},
        {u"'우유'", 1, u"우유"},
        {u"12'34", 1, u""},              // digits and apostrophes only strip to nothing
        {u"+", 1, u"+"},                 // one character: no partner test
        {u"12+", 1, u"+"},               // a number with "+" is a name search for "+"
        {u"+한빛", 3, u"한빛"},
        {u"한빛+", 3, u"한빛"},
        {u"-홍길동", 4, u"홍길동"},
        {u"홍길동-", 4, u"홍길동"},
        {u"+한빛-", 4, u"+한빛"},         // the last test that applies wins
        {u"-한빛+", 4, u"한빛+"},
        {u"50%_세일", 1, u"%_세일"},       // digits at the front dropped too
        {u"a.5", 1, u"a."},
    };
    for (const auto& c : cases) {
        const QuickSearchClass got = ClassifyGdsSerchText(QString::fromUtf16(c.typed));
        EXPECT_EQ(got.kind, c.kind) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_EQ(got.text, QString::fromUtf16(c.text)) << QString::fromUtf16(c.typed).toStdString();
    }
}

// SetDirectGoText reads one typed text in three ways at once: trimmed with the apostrophe turned
// into a backtick, as a leading amount, and as a three-part number of 3, 3 and 4 digits.
TEST(DirectGoBox, ValuesFromTheTypedText)
{
    const struct {
        const char16_t* typed;
        const char16_t* text;
        // The amount stops at the first character that is no digit, so "12-3-45" gives 12, and a
        // text without leading digits gives 0.
        qint64 value;
        // Separated parts are weighted by place: "12-3-45" is 12 * 10000000 + 3 * 10000 + 45 =
        // 120030045. An unbroken "12345" is filled with zeros on the right to ten digits,
        // 1234500000, while "12" is the first part alone, 120000000. The letter in "1E19"
        // separates like a dash: 1 and 19.
        qint64 number;
    } cases[] = {
        {u"250", u"250", 250, 2500000000},
        {u"12-3-45", u"12-3-45", 12, 120030045},
        {u"12", u"12", 12, 120000000},
        {u"12345", u"12345", 12345, 1234500000},
        {u"1-2", u"1-2", 1, 10020000},
        {u"ab", u"ab", 0, 0},
        {u" O'Neil ", u"O`Neil", 0, 0},
        {u"12345678901234", u"12345678901234", 1234567890, 1234567890},   // only the first ten count
        {u"1E19", u"1E19", 0, 10190000},                                  // beyond money: no value
    };
    for (const auto& c : cases) {
        SetDirectGoText(QString::fromUtf16(c.typed));
        EXPECT_EQ(DirectGoResult.Text, QString::fromUtf16(c.text));
        EXPECT_EQ(DirectGoResult.Value, Currency::fromInt(c.value)) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_EQ(DirectGoResult.Number, Currency::fromInt(c.number)) << QString::fromUtf16(c.typed).toStdString();
    }
}

// Two globals carry the outcome. DirectGoResult.Ok tells whether the box was confirmed, and
// HelpParams.Result also needs a text that is not blank, so OK on two blanks gives Ok 1 but Result
// 0.
TEST(DirectGoBox, OkCancelCloseBoxAndEmptyText)
{
    platform::ScriptedServices services;
    const struct {
        const char* how;
        const char16_t* typed;
        int16_t result;
        int16_t ok;
    } cases[] = {
        {"enter", u"가나", 1, 1}, {"ok", u"가나", 1, 1}, {"ok", u"  ", 0, 1},
        {"esc", u"가나", 0, 0},   {"cancel", u"가나", 0, 0}, {"close", u"가나", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        HelpParams.Guard = 1;
        // Stale values go in first, so the zero in Ok right after construction proves that the box
        // resets it and does not merely find it clear.
        DirectGoResult = {7, QStringLiteral("old"), Currency::fromInt(9), Currency::fromInt(9)};
        DirectGoFrm box;
        EXPECT_EQ(HelpParams.Guard, 0);   // its load takes the guard down
        EXPECT_EQ(DirectGoResult.Ok, 0);
        box.InputTxt->setText(QString::fromUtf16(c.typed));
        const QString how = QString::fromLatin1(c.how);
        if (how == u"enter")
            QTest::keyClick(box.InputTxt, Qt::Key_Return);
        else if (how == u"esc")
            QTest::keyClick(box.InputTxt, Qt::Key_Escape);
        else if (how == u"ok")
            box.Command1->click();
        else if (how == u"cancel")
            box.Command2->click();
        else {
            // Closing the window without either button must count as a cancel.
            box.show();
            box.close();
        }
        EXPECT_EQ(HelpParams.Result, c.result);
        EXPECT_EQ(DirectGoResult.Ok, c.ok);
        // Every close writes the text, also a cancel.
        EXPECT_EQ(DirectGoResult.Text, QString::fromUtf16(c.typed).trimmed());
    }
}

// DirectGoRow returns the first row, counted from 1, whose cell is at or past the target, and 0
// when no row reaches it. The flag chooses between comparing numbers and comparing names.
TEST(DirectGoBox, PositionsByNumberAndByCutName)
{
    platform::SpreadGrid g;
    g.setMaxCols(2);
    g.setMaxRows(3);
    // Both columns ascend, so the same three rows serve the number search and the name search.
    const char16_t* rows[][2] = {{u"000100~", u"가방"}, {u"000200", u"나비넥타이"}, {u"000300", u"다리미"}};
    for (int r = 1; r <= 3; ++r) {
        GridSet(g, r, 1, QString::fromUtf16(rows[r - 1][0]));
        GridSet(g, r, 2, QString::fromUtf16(rows[r - 1][1]));
    }
    // 250 is not in the list; 100 lies below it and 200 too, so the first number that reaches it
    // is 300 in row 3.
    EXPECT_EQ(DirectGoRow(g, 1, true, Currency::fromInt(250), {}), 3);
    EXPECT_EQ(DirectGoRow(g, 1, true, Currency::fromInt(100), {}), 1);   // the "~" does not count
    EXPECT_EQ(DirectGoRow(g, 1, true, Currency::fromInt(999), {}), 0);
    // An empty amount is zero, which the first row already reaches.
    EXPECT_EQ(DirectGoRow(g, 1, true, Currency(), {}), 1);
    // One syllable compares the first two display columns of each name.
    EXPECT_EQ(DirectGoRow(g, 2, false, {}, QStringLiteral("나")), 2);
    // The target takes twelve display columns and the name in row 2 only ten, so that name sorts
    // before it and the next row, which starts with a later syllable, is the answer.
    EXPECT_EQ(DirectGoRow(g, 2, false, {}, QStringLiteral("나비넥타이좋")), 3);   // the cut name is shorter
    EXPECT_EQ(DirectGoRow(g, 2, false, {}, QStringLiteral("라")), 0);
}

class ColSizeTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp does not leave this method by itself, so it has to be asked for
        // before a table is created.
        if (IsSkipped())
            return;
        createTables({"ColSize"});
        LoginUser.LogID = QStringLiteral("kim");
    }
    void TearDown() override
    {
        // The hook goes first, so that one left behind by a test that ended early cannot throw
        // into the base class's clean-up.
        SetStatementHook({});
        StoreTest::TearDown();
    }
    // Five units in each column stand for the designed widths; a fresh grid from here is what an
    // untouched one is compared with.
    static std::unique_ptr<platform::SpreadGrid> grid(int cols)
    {
        auto g = std::make_unique<platform::SpreadGrid>();
        g->setMaxCols(cols);
        for (int c = 1; c <= cols; ++c)
            g->setColWidthUnits(c, 5);
        return g;
    }
    // These are the widths Qt really uses, with columns counted from 0, whereas the unit calls
    // count from 1.
    static std::vector<int> pixels(platform::SpreadGrid& g)
    {
        std::vector<int> out;
        for (int c = 0; c < g.columnCount(); ++c)
            out.push_back(g.columnWidth(c));
        return out;
    }
    QString stored(const QString& user, const QString& name)
    {
        const Recordset rs = conn().query(QStringLiteral("Select ColSize From ColSize Where ColUser=? And ColName=?"), {user, name});
        return rs.eof() ? QStringLiteral("<none>") : StrNz(rs.value(0)).trimmed();
    }
};

TEST_P(ColSizeTest, RoundTripInCharacterUnitsPerLoginAndName)
{
    auto a = grid(3);
    const double widths[] = {8, 12.5, 20};
    for (int c = 1; c <= 3; ++c)
        a->setColWidthUnits(c, widths[c - 1]);
    SaveColSize(*a, QStringLiteral("TrsHelpFrm"));
    const QString text = stored(QStringLiteral("kim"), QStringLiteral("TrsHelpFrm"));
    // The widths are parted by single blanks, so the fractional 12.5 must not bring in a blank of
    // its own.
    EXPECT_EQ(text.split(u' ').size(), 3) << text.toStdString();
    auto b = grid(3);
    LoadColSize(*b, QStringLiteral("TrsHelpFrm"));
    EXPECT_EQ(pixels(*b), pixels(*a));
    // Another login and another grid name keep their designed widths.
    auto c = grid(3);
    LoadColSize(*c, QStringLiteral("TrsHelpFrmG"));
    EXPECT_EQ(pixels(*c), pixels(*grid(3)));
    // The name now matches the stored row but the login does not, which shows that both belong to
    // the key.
    LoginUser.LogID = QStringLiteral("lee");
    LoadColSize(*c, QStringLiteral("TrsHelpFrm"));
    EXPECT_EQ(pixels(*c), pixels(*grid(3)));
}

TEST_P(ColSizeTest, AStoredRowThatDoesNotFitChangesNothing)
{
    const struct {
        const char* what;
        const char16_t* text;
    } rows[] = {{"five for six", u"1 2 3 4 5"}, {"blank", u"   "}, {"seven for six", u"1 2 3 4 5 6 7"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Each case starts from an empty table, so the inserted row is the only one the load can
        // find.
        conn().execute(QStringLiteral("Delete From ColSize"));
        insert(QStringLiteral("ColSize"), {{"ColUser", u"kim"}, {"ColName", u"CstHelpFrm"}, {"ColSize", r.text}});
        // Six columns need exactly six pieces; with five or seven the whole row is ignored, not
        // applied as far as it goes.
        auto g = grid(6);
        LoadColSize(*g, QStringLiteral("CstHelpFrm"));
        EXPECT_EQ(pixels(*g), pixels(*grid(6)));
    }
    // A piece that is not a number reads as width 0 (the grid's narrowest).
    conn().execute(QStringLiteral("Delete From ColSize"));
    insert(QStringLiteral("ColSize"), {{"ColUser", u"kim"}, {"ColName", u"CstHelpFrm"}, {"ColSize", u"x 9"}});
    auto g = grid(2);
    LoadColSize(*g, QStringLiteral("CstHelpFrm"));
    // Two pieces fit two columns, so this row is applied: "x" makes column 1 narrower than its 5
    // units and column 2 still gets its 9.
    EXPECT_LT(g->colWidthUnits(1), 5);
    EXPECT_EQ(g->colWidthUnits(2), 9);
}

TEST_P(ColSizeTest, TwoSavesLeaveOneRowAndAFailedStepKeepsTheOld)
{
    auto g = grid(2);
    SaveColSize(*g, QStringLiteral("ExtHelpFrm"));
    g->setColWidthUnits(1, 11);
    SaveColSize(*g, QStringLiteral("ExtHelpFrm"));
    // The second save replaces the row of the same login and name; the count would be 2 if it only
    // added one.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From ColSize")), 1);
    EXPECT_EQ(stored(QStringLiteral("kim"), QStringLiteral("ExtHelpFrm")), QStringLiteral("11 5"));
    // With a new width of 30, a save that slipped through would be seen as "30 5" in place of "11
    // 5".
    g->setColWidthUnits(1, 30);
    // One step of the save fails in each round. Where the old row was already deleted when the
    // error came, only a rollback can bring it back.
    for (const char* needle : {"Insert Into ColSize", "Delete From ColSize", "COMMIT"}) {
        SetStatementHook([needle](const QString& sql) {
            if (sql.contains(QLatin1String(needle), Qt::CaseInsensitive))
                throw PosError(-7, QStringLiteral("no room"));
        });
        SaveColSize(*g, QStringLiteral("ExtHelpFrm"));   // no message, no exception
        SetStatementHook({});
        EXPECT_EQ(stored(QStringLiteral("kim"), QStringLiteral("ExtHelpFrm")), QStringLiteral("11 5")) << needle;
        // A transaction left open by the failed save would swallow the statements that follow it
        // on this connection.
        EXPECT_EQ(conn().transDepth(), 0) << needle;
    }
    EXPECT_TRUE(services.msg.boxes.empty());
}

ZEVPOS_DB_TEST(ColSizeTest);
