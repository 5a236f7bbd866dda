// The extra-code lookup on both engines: level views with their colours and re-finding, the
// start number, the pick's parts, categories without levels, orders and go-directly.
#include "support/store_fixture.h"
#include "support/wait_for.h"

#include "core/session.h"
#include "db/db_settings.h"
#include "lookup/direct_go.h"
#include "lookup/ext_help_frm.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

void ExtScriptDirectGo(const QString& typed)
{
    RegisterModalWindow(QStringLiteral("DirectGoFrm"), [typed](QWidget*) {
        DirectGoFrm box;
        box.InputTxt->setText(typed);
        box.Command1->click();
    });
}

} // namespace

class ExtHelpTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"ExtCode", "ZevEnvironment", "ColSize"});
        LoginUser.LogID = QStringLiteral("kim");
        // HelpParams is global and the window both reads and writes it, so each test starts from
        // an empty one.
        HelpParams = {};
        // In the categories with levels a number is read as ten digits in groups of three, three
        // and four: 10010003 is 001-001-0003, a small code under medium header 001-001-0000 and
        // large header 001-000-0000.
        struct E {
            int io;
            int key;
            qint64 no;
            const char16_t* name;
            int jata;
            const char16_t* bigo;
        } const rows[] = {
            {101, 1, 10000000, u"식품", 0, u"다"},     {101, 2, 10010000, u"음료", 0, u"나"},
            {101, 3, 10010003, u"부 탄산", 1, u"가"},  {101, 4, 10020000, u"과자", 0, u"라"},
            {101, 5, 20000000, u"생활", 0, u"마"},      {101, 6, 100100000, u"부자재", 0, u"바"},
            {301, 7, 1234567, u"도매", 0, u""},         {301, 8, 12, u"소매", 0, u""},
            {999, 9, 3, u"기타", 0, u""},
        };
        for (const E& e : rows)
            insert(QStringLiteral("ExtCode"), {{"EcdIO", e.io}, {"EcdKey", e.key}, {"EcdNo", SqlValue(e.no)}, {"EcdName", e.name},
                                               {"EcdJata", e.jata}, {"EcdGrub", 1}, {"EcdBigo", e.bigo}});
    }
    void TearDown() override
    {
        RegisterModalWindow(QStringLiteral("DirectGoFrm"), {});
        ClearScreenState();
        StoreTest::TearDown();
    }
    // Returns the first column from top to bottom, so a comparison checks the order as well as the
    // rows. It moves the grid's current row and column on the way.
    static QStringList numbers(ExtHelpFrm& w)
    {
        QStringList out;
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r) {
            w.vaSpread1->setRow(r);
            w.vaSpread1->setCol(1);
            out << w.vaSpread1->value();   // untrimmed: the six-character form shows
        }
        return out;
    }
};

TEST_P(ExtHelpTest, MediumViewListsHeadersInColour)
{
    HelpParams.Category = 101;
    // Stored before the window is built, which opens in this view; 1 is medium.
    PutEnvironment(LoginUser.LogID, QStringLiteral("ExtHelpBmnView"), 1);
    ExtHelpFrm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("기타 코드 조회 (상품:부문1)"));
    EXPECT_FALSE(w.BmnViewFme->isHidden());
    // Five of the six codes show: 0010010003 is left out because its last four digits are not
    // zero. 0100100000 is listed although no large header 010 exists.
    EXPECT_EQ(numbers(w), (QStringList{u"0010000000"_qs, u"0010010000"_qs, u"0010020000"_qs, u"0020000000"_qs,
                                       u"0100100000"_qs}));
    const struct {
        int row;
        uint32_t back;
    } colours[] = {{1, 0x00C0C0FFu}, {2, 0x00FFFFC0u}, {4, 0x00C0C0FFu}};
    for (const auto& c : colours) {
        w.vaSpread1->setRow(c.row);
        w.vaSpread1->setCol(5);
        EXPECT_EQ(w.vaSpread1->backColor(), c.back) << c.row;
    }
    // To the small view from the medium header "음료": the same row; then to the large view: its
    // large header; F4 in the large view changes nothing.
    w.MakeActive(2);
    w.ExtOnCmd->click();
    EXPECT_TRUE(w.BmnViewOpt[0]->isChecked());
    // Changing the level also stores it for this user, so the next window would open in the small
    // view.
    EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("ExtHelpBmnView")), 0);
    EXPECT_EQ(GridGet(*w.vaSpread1, w.vaSpread1->activeRow(), 1), QStringLiteral("0010010000"));
    w.MakeActive(3);   // 0010010003
    // Column 3 shows this text for the row whose EcdJata is 1.
    EXPECT_EQ(GridGet(*w.vaSpread1, 3, 3), QStringLiteral("타사"));
    // The small code is not listed in the medium view, so the cursor goes to the header above it,
    // 0010010000.
    w.ExtOffCmd->click();
    EXPECT_EQ(GridGet(*w.vaSpread1, w.vaSpread1->activeRow(), 1), QStringLiteral("0010010000"));
    w.BmnViewOpt[2]->setChecked(true);
    // Only numbers whose last seven digits are zero stay; 0100100000 drops out because its middle
    // group is 010.
    EXPECT_EQ(numbers(w), (QStringList{u"0010000000"_qs, u"0020000000"_qs}));
    EXPECT_EQ(w.vaSpread1->activeRow(), 1);
    w.ExtOffCmd->click();
    EXPECT_EQ(numbers(w).size(), 2);
}

TEST_P(ExtHelpTest, StartNumberStartTextAndThePick)
{
    HelpParams.Category = 102;
    insert(QStringLiteral("ExtCode"), {{"EcdIO", 102}, {"EcdKey", 20}, {"EcdNo", SqlValue(qint64(10020000))}, {"EcdName", u"가"}});
    insert(QStringLiteral("ExtCode"), {{"EcdIO", 102}, {"EcdKey", 21}, {"EcdNo", SqlValue(qint64(20000000))}, {"EcdName", u"나"}});
    insert(QStringLiteral("ExtCode"), {{"EcdIO", 102}, {"EcdKey", 22}, {"EcdNo", SqlValue(qint64(100000))}, {"EcdName", u"다부"}});
    // Parts 1 and 2 make 001-002-0000, the second row in number order, so a cursor left on the
    // first row would fail.
    HelpParams.NumberPart1 = 1;
    HelpParams.NumberPart2 = 2;
    {
        ExtHelpFrm w;
        EXPECT_EQ(GridGet(*w.vaSpread1, w.vaSpread1->activeRow(), 1), QStringLiteral("0010020000"));
        // The start number is used up on opening, so it cannot steer a later lookup.
        EXPECT_EQ(HelpParams.NumberPart1, 0);
        // Go-directly "1-2" by number; "나" by name after "이름".
        ExtScriptDirectGo(QStringLiteral("0-1"));
        // Starts from the last row, so the jump to the first one is visible.
        w.MakeActive(3);
        QTest::keyClick(w.vaSpread1, Qt::Key_Slash);
        EXPECT_EQ(GridGet(*w.vaSpread1, w.vaSpread1->activeRow(), 1), QStringLiteral("0000100000"));
        w.ExtHelpOpt[2]->setChecked(true);
        EXPECT_EQ(GridGet(*w.vaSpread1, 1, 2), QStringLiteral("가"));
        ExtScriptDirectGo(QStringLiteral("나"));
        QTest::keyClick(w.vaSpread1, Qt::Key_Slash);
        EXPECT_EQ(GridGet(*w.vaSpread1, w.vaSpread1->activeRow(), 2), QStringLiteral("나"));
        // The pick: number and parts.
        w.MakeActive(1);
        // Row 1 in name order is key 20, and its number 10020000 splits into 1, 2 and 0.
        QTest::keyClick(w.vaSpread1, Qt::Key_Return);
        EXPECT_EQ(HelpParams.Result, 1);
        EXPECT_EQ(HelpParams.Key, Currency::fromInt(20));
        EXPECT_EQ(HelpParams.Number, Currency::fromInt(10020000));
        EXPECT_EQ(HelpParams.NumberPart1, 1);
        EXPECT_EQ(HelpParams.NumberPart2, 2);
        EXPECT_EQ(HelpParams.NumberPart3, 0);
    }
    // Name order remembered: no start number is sought; a start text filters the first query only.
    HelpParams.NumberPart1 = 1;
    // The text is matched inside the name, not only at its start: it finds "다부", the one name of
    // the three that holds it.
    HelpParams.Text = QStringLiteral("부");
    ExtHelpFrm w;
    EXPECT_TRUE(w.ExtHelpOpt[2]->isChecked());
    EXPECT_EQ(numbers(w), QStringList{u"0000100000"_qs});
    EXPECT_EQ(HelpParams.NumberPart1, 0);
    // Changing the view queries again without the start text. All three numbers end in four zeros,
    // so the medium view lists them all.
    w.BmnViewOpt[1]->setChecked(true);
    EXPECT_EQ(numbers(w).size(), 3);
}

TEST_P(ExtHelpTest, CategoriesWithoutLevels)
{
    HelpParams.Category = 301;
    ExtHelpFrm w;
    EXPECT_TRUE(w.BmnViewFme->isHidden());
    // A code longer than the column's six characters shows whole and is picked whole.
    EXPECT_EQ(numbers(w), (QStringList{u"    12"_qs, u"1234567"_qs}));
    w.MakeActive(2);
    w.ExtOnCmd->click();   // nothing: no levels
    EXPECT_EQ(numbers(w).size(), 2);
    w.ExtInputCmd->click();
    EXPECT_EQ(HelpParams.Number, Currency::fromInt(1234567));
    EXPECT_EQ(HelpParams.Key, Currency::fromInt(7));
    HelpParams.Category = 999;
    ExtHelpFrm other;
    // A category without a title of its own leaves the brackets empty but still lists its codes.
    EXPECT_EQ(other.windowTitle(), QStringLiteral("기타 코드 조회 ()"));
    EXPECT_EQ(numbers(other), QStringList{u"     3"_qs});
    // An empty list: a pick returns zeros and the window stays.
    HelpParams.Category = 555;
    ExtHelpFrm none;
    // Shown first, since a window that was never shown would fail the visibility check whatever
    // the pick did.
    none.show();
    // A number is planted so that the zero afterwards can only come from the pick.
    HelpParams.Number = Currency::fromInt(5);
    none.ExtInputCmd->click();
    EXPECT_TRUE(none.isVisible());
    EXPECT_TRUE(HelpParams.Number.isZero());
}

ZEVPOS_DB_TEST(ExtHelpTest);
