// The pack chooser and the key list windows: buttons from the statement's rows, keys, the pick.
#include "support/store_fixture.h"
#include "support/test_values.h"
#include "support/wait_for.h"

#include "lookup/frm_gds_select.h"
#include "platform/colors.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Builds a SELECT of constants, so a test row needs no table. name and kyg go between the quotes
// as they are: they must hold no apostrophe, nor a percent sign with a digit, which the later arg
// calls would fill.
QString Row(int pack, int key, const QString& name, const QString& kyg, int mech, int mech2)
{
    return QStringLiteral("SELECT %1 AS Key2Pack, %2 AS GcdKey, '%3' AS GcdName, '%4' AS GcdKyg, %5 AS GcdMech, "
                          "%6 AS GcdMech2")
        .arg(pack)
        .arg(key)
        .arg(name, kyg)
        .arg(mech)
        .arg(mech2);
}

// The tests talk to the chooser through the shared GdsSelectResult: SetUp puts the statement
// there, the window reads it when constructed, and the picked key comes back in SelectKey.
class GdsSelectTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be asked for
        // here.
        if (IsSkipped())
            return;
        // The pack numbers cover the edges: 0 shares button 1, 35 lies in a later group, 61 is
        // past the last button, and 4 and 31 are left without a row.
        GdsSelectResult.SelectSql = QStringList{
            Row(0, 11, QStringLiteral("신라면"), QStringLiteral("1봉"), 900, 0),
            Row(2, 12, QStringLiteral("신라면 5입 묶음 특가 행사상품 한정판매"), QStringLiteral("5봉x120g"), 4000, 3800),
            Row(3, 13, QStringLiteral("신라면 박스"), QStringLiteral("40봉"), 28000, 0),
            Row(61, 14, QStringLiteral("버튼없음"), QString(), 1, 0),
            Row(35, 15, QStringLiteral("삼십오"), QString(), 500, 0),
        }.join(QStringLiteral(" UNION ALL "));
    }
    void TearDown() override
    {
        // The result is global, so a statement or picked key left here would reach the next test.
        ClearGdsSelectResult();
        StoreTest::TearDown();
    }
    void activate(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        // Keys without a target go to the focus widget, which needs an active window. A failed
        // ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    }
    void key(int k, QWidget* w = nullptr)
    {
        QTest::keyClick(w ? w : QApplication::focusWidget(), Qt::Key(k));
    }
};

TEST_P(GdsSelectTest, ButtonsFromTheRows)
{
    Recordset rs;
    RsOpen(MainConn, rs, GdsSelectResult.SelectSql);
    const auto b = PackButtonsFromRows(rs);
    EXPECT_EQ(b[1].caption, QStringLiteral("신라면 1봉 [900]"));   // pack 0 on button 1, one price
    EXPECT_EQ(b[1].tag, QStringLiteral("11"));
    // The name cut to 26 bytes (a syllable split in half becomes a blank, then trimmed), the
    // size text to 10, both prices.
    EXPECT_EQ(b[2].caption, QStringLiteral("신라면 5입 묶음 특가 행사 5봉x120g [4000/3800]"));
    EXPECT_EQ(b[3].tag, QStringLiteral("13"));
    EXPECT_TRUE(b[35].filled);
    EXPECT_FALSE(b[4].filled);
    for (const auto& f : b)
        EXPECT_NE(f.tag, QStringLiteral("14"));   // pack 61 has no button
}

TEST_P(GdsSelectTest, DigitsMoveTheFocusAndEnterPicks)
{
    frmGdsSelect w;
    ASSERT_TRUE(w.loaded());
    EXPECT_EQ(GdsSelectResult.SelectKey, C(0));
    activate(w);
    key(Qt::Key_2, w.GdsNameCmd(1));
    ASSERT_TRUE(WaitFor([&] { return w.GdsNameCmd(2)->hasFocus(); }));
    EXPECT_EQ(platform::BackColor(w.GdsNameCmd(2)), 0x00C0FFC0u);
    EXPECT_EQ(platform::BackColor(w.GdsNameCmd(1)), 0x00E0E0E0u);
    key(Qt::Key_Return);
    // Button 2 carries the row of pack 2, whose GcdKey is 12.
    EXPECT_EQ(GdsSelectResult.SelectKey, C(12));
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_P(GdsSelectTest, GroupKeysEmptyButtonsAndEsc)
{
    frmGdsSelect w;
    activate(w);
    // F4 chooses the fourth group of ten, which starts at 3 * 10 + 1 = 31; a digit then counts
    // within the group, so 5 gives 35.
    key(Qt::Key_F4, w.GdsNameCmd(1));
    ASSERT_TRUE(WaitFor([&] { return w.GdsNameCmd(31)->hasFocus(); }));
    EXPECT_EQ(w.SelectGroup(), 4);
    key(Qt::Key_5);
    ASSERT_TRUE(WaitFor([&] { return w.GdsNameCmd(35)->hasFocus(); }));
    // Zero stands for the tenth button of the group: 30 + 10 = 40.
    key(Qt::Key_0);
    ASSERT_TRUE(WaitFor([&] { return w.GdsNameCmd(40)->hasFocus(); }));
    key(Qt::Key_1);
    ASSERT_TRUE(WaitFor([&] { return w.GdsNameCmd(31)->hasFocus(); }));
    // An empty button cannot be picked.
    key(Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(GdsSelectResult.SelectKey, C(0));
    // From button 31 Page Down lands on 51, two groups of ten further, not on 41.
    key(Qt::Key_PageDown);
    ASSERT_TRUE(WaitFor([&] { return w.GdsNameCmd(51)->hasFocus(); }));
    key(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(GdsSelectResult.SelectKey, C(0));
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST_P(GdsSelectTest, FailingStatementShowsItsErrorAndOffersNothing)
{
    GdsSelectResult.SelectSql = QStringLiteral("SELECT * FROM NoSuchTable");
    frmGdsSelect w;
    EXPECT_FALSE(w.loaded());
    EXPECT_EQ(services.msg.boxes.size(), 1u);
}

TEST_P(GdsSelectTest, KeyListPicksWithEnterAndNothingWithEsc)
{
    // Key and second number differ in each item, so a pick of 105 cannot be mistaken for 1005.
    const std::vector<KeyListItem> items = {
        {C(101), C(1001), QStringLiteral("우유"), QStringLiteral("1L"), C(1500)},
        {C(105), C(1005), QStringLiteral("과자"), QString(), C(900)},
    };
    {
        frmKeylist w(items);
        activate(w);
        EXPECT_EQ(w.vaSpread1()->item(1, 1)->text(), QStringLiteral("과자"));
        EXPECT_EQ(w.vaSpread1()->item(0, 3)->text(), QStringLiteral("1,500"));
        // One Down reaches the second item, so the list opens on its first row.
        key(Qt::Key_Down, w.vaSpread1());
        key(Qt::Key_Return, w.vaSpread1());
        EXPECT_EQ(w.picked(), C(105));
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    {
        frmKeylist w(items);
        activate(w);
        key(Qt::Key_Escape, w.vaSpread1());
        EXPECT_EQ(w.picked(), C(0));
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
}

// TEST_P bodies run only once their suite is instantiated.
ZEVPOS_DB_TEST(GdsSelectTest);

} // namespace
