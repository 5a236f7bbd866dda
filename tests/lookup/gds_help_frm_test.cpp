// The goods lookup window offscreen on both engines: the exact request picked at activation,
// single picks (group headers, the ten-digit number), keys, the order and its stored value,
// go-directly, the mark search and a failing search.
#include "lookup/goods_help_fixture.h"
#include "support/failure_box.h"
#include "support/wait_for.h"

#include "core/pos_error.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "lookup/gds_help_frm.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class GdsHelpFrmTest : public GoodsHelpStoreTest {
protected:
    void SetUp() override
    {
        GoodsHelpStoreTest::SetUp();
        if (IsSkipped())
            return;
        saleRequest();
    }
    void TearDown() override
    {
        SetGdsHelpLinks({});
        GoodsHelpStoreTest::TearDown();
    }
    static QString cell(GdsHelpFrm& w, int row, int col)
    {
        w.vaSpread1->setRow(row);
        w.vaSpread1->setCol(col);
        return w.vaSpread1->value();
    }
    static void moveTo(GdsHelpFrm& w, int row)
    {
        w.vaSpread1->setRow(row);
        w.vaSpread1->setCol(1);
        w.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
    }
    static void key(GdsHelpFrm& w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        w.vaSpread1->setFocus();
        QTest::keyClick(w.vaSpread1, k, m);
    }
};

TEST_P(GdsHelpFrmTest, ExactBarcodeRequestPicksAtActivationOnlyWithOneRow)
{
    HelpParams.Text = QStringLiteral("~8801234567890~");
    {
        GdsHelpFrm w;
        EXPECT_EQ(w.ExactRequest, 1);
        w.show();
        ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }));
        EXPECT_EQ(HelpParams.Result, 1);
        EXPECT_EQ(HelpParams.Key, Currency::fromInt(4));
        EXPECT_EQ(HelpParams.GdsBarCode, QStringLiteral("8801234567890"));
        EXPECT_EQ(HelpParams.NumberPart1, 123);
        EXPECT_EQ(HelpParams.NumberPart3, 1);
    }
    HelpParams.Text = QStringLiteral("~88012345678~");
    GdsHelpFrm two;
    EXPECT_EQ(two.vaSpread1->maxRows(), 2);
    two.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(two.isVisible());
    EXPECT_EQ(HelpParams.Result, 0);
    two.close();
    EXPECT_EQ(HelpParams.Result, 0);
}

TEST_P(GdsHelpFrmTest, SinglePickHeadersAndTheTenDigitNumber)
{
    HelpParams.Text = QStringLiteral("헤더");
    HelpParams.Mode = 3;   // the opener's mode is not used
    PutEnvironment(QStringLiteral("kim"), QStringLiteral("GdsHelpOrder"), 1);
    const struct {
        int16_t goodsOnly;
        int row;
        int16_t result;
    } cases[] = {{1, 1, 0}, {1, 2, 0}, {0, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        HelpParams.GoodsOnly = c.goodsOnly;
        HelpParams.Result = 0;
        GdsHelpFrm w;
        EXPECT_EQ(w.SearchMode, 0);
        ASSERT_EQ(w.vaSpread1->maxRows(), 2);
        w.show();
        moveTo(w, c.row);
        key(w, Qt::Key_Return);
        EXPECT_EQ(HelpParams.Result, c.result);
        EXPECT_EQ(w.isVisible(), c.result == 0);
        if (c.result == 1) {
            EXPECT_EQ(HelpParams.GdsBarCode, QStringLiteral("1230450000"));
        }
    }
}

TEST_P(GdsHelpFrmTest, KeysOrdersAndStoredOrder)
{
    HelpParams.Text = QStringLiteral("milk");
    GdsHelpFrm w;
    EXPECT_EQ(w.SearchMode, 1);   // no stored row: name order
    ASSERT_EQ(w.vaSpread1->maxRows(), 3);
    EXPECT_EQ(cell(w, 1, 22), QStringLiteral("5"));
    w.show();
    key(w, Qt::Key_F2);
    EXPECT_TRUE(w.GdsHelpOpt[0]->isChecked());
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpOrder")), 1);
    EXPECT_EQ(cell(w, 1, 22), QStringLiteral("4"));   // sorted again by number
    key(w, Qt::Key_F2);
    EXPECT_TRUE(w.GdsHelpOpt[1]->isChecked());
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpOrder")), 0);
    key(w, Qt::Key_F8);
    EXPECT_EQ(cell(w, 1, 22), QStringLiteral("4"));   // last trade first
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpOrder")), 3);
    // "." toggles the start-name option and stores it.
    key(w, Qt::Key_Period);
    EXPECT_TRUE(w.GdsStartChk->isChecked());
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("GdsHelpStName")), 1);
    // Home, Down, End; "-" from the last row finds the marked row above it.
    key(w, Qt::Key_Home);
    EXPECT_EQ(w.vaSpread1->activeRow(), 1);
    w.GdsPgdnCmd->click();
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    w.GdsPgupCmd->click();
    EXPECT_EQ(w.vaSpread1->activeRow(), 1);
    key(w, Qt::Key_End);
    // Rows by last trade: 4 (priced), 9 (sale mark), 5.
    QTest::keyClick(w.vaSpread1, Qt::Key_Minus);
    EXPECT_EQ(w.vaSpread1->activeRow(), 2);
    QTest::keyClick(w.vaSpread1, Qt::Key_Minus);
    EXPECT_EQ(w.vaSpread1->activeRow(), 1);
    QTest::keyClick(w.vaSpread1, Qt::Key_Minus);
    EXPECT_EQ(w.vaSpread1->activeRow(), 1);   // no wrap
    // Find: case-sensitive, from the row after the current one.
    w.GdsStartTxt->setText(QStringLiteral("milkshake"));
    w.FindGoodsText();
    EXPECT_EQ(w.vaSpread1->activeRow(), 2);
    w.GdsStartTxt->setText(QStringLiteral("MILK"));
    w.FindGoodsText();
    EXPECT_EQ(w.vaSpread1->activeRow(), 2);
    key(w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(HelpParams.Result, 0);
}

TEST_P(GdsHelpFrmTest, GoDirectlyAndANewSearchText)
{
    QString typed;
    Currency parsed;
    int asked = 0;
    GdsHelpLinks links;
    links.DirectGo = [&](QWidget*, QString& text, Currency& number) {
        ++asked;
        text = typed;
        number = parsed;
        return !typed.isEmpty();
    };
    SetGdsHelpLinks(links);
    HelpParams.Text = QStringLiteral("milk");
    GdsHelpFrm w;
    w.show();
    typed = QStringLiteral("milks");
    key(w, Qt::Key_Slash);
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    key(w, Qt::Key_F8);
    key(w, Qt::Key_Slash);
    EXPECT_EQ(asked, 1);   // never in last-trade order
    // Space: a new search text searches at once.
    typed = QStringLiteral("두유");
    key(w, Qt::Key_Space);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(w.vaSpread1->maxRows(), 1);
    EXPECT_EQ(cell(w, 1, 22), QStringLiteral("8"));
    // Closed without a text over a grid of goods: nothing is searched.
    typed.clear();
    key(w, Qt::Key_Space);
    EXPECT_EQ(w.vaSpread1->maxRows(), 1);
}

TEST_P(GdsHelpFrmTest, PricedOnlyNoticeAndAFailedSearch)
{
    HelpParams.Side = 12;
    HelpParams.Text = QStringLiteral("milk");
    GdsHelpFrm w;
    EXPECT_EQ(HelpParams.Side, 2);
    EXPECT_FALSE(w.TgsViewFme->isHidden());
    // Goods 5 sorts first and has only a purchase-side mark: hidden on the sale side.
    EXPECT_TRUE(w.vaSpread1->isRowHidden(0));
    EXPECT_FALSE(w.vaSpread1->isRowHidden(1));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("상품 코드 조회 ( 123 : 가나상사 )"));
    // The next search shows every row and hides the notice.
    w.GdsAllsCmd_Click();
    EXPECT_TRUE(w.TgsViewFme->isHidden());
    conn().execute(QStringLiteral("Drop Table TrsGods"));
    w.GdsAllsCmd_Click();
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(w.vaSpread1->maxRows(), 8);   // the list stays as it was
}

// A search text of more words than the search takes is refused in Korean; the list stays.
TEST_P(GdsHelpFrmTest, ASearchOfTooManyWordsIsRefused)
{
    HelpParams.Text = QStringLiteral("milk");
    GdsHelpFrm w;
    const int shown = w.vaSpread1->maxRows();
    ASSERT_GT(shown, 0);
    QStringList words;
    for (int i = 0; i <= kGoodsSearchMostWords; ++i)
        words << QStringLiteral("w%1").arg(i);
    services.msg.boxes.clear();
    w.Options.OptMulti = 1;
    w.SearchText = words.join(u' ');
    w.RunGoodsSearch();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, kGoodsSearchTooManyWords);
    EXPECT_EQ(w.vaSpread1->maxRows(), shown);
}

// A search the database refuses: the cashier reads what to do in Korean, the list stays, and the
// detail is in the daily log under the reference.
TEST_P(GdsHelpFrmTest, AFailingSearchIsToldInKorean)
{
    FailureLog log;
    HelpParams.Text = QStringLiteral("milk");
    GdsHelpFrm w;
    const int rows = w.vaSpread1->maxRows();
    const struct {
        const char* name;
        QString text;
        bool failStatement;
        const char16_t* said;
        const char* detail;
    } cases[] = {
        {"statement", QStringLiteral("milk"), true, u"상품을 찾지 못했습니다. 다시 찾으십시오.", "relation \"gdscode\" does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.msg.boxes.clear();
        w.Options.OptMulti = 1;
        w.SearchText = c.text;
        if (c.failStatement)
            SetStatementHook([](const QString&) { throw PosError(-1, QStringLiteral("ERROR:  relation \"gdscode\" does not exist")); });
        w.RunGoodsSearch();
        SetStatementHook({});
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QString::fromUtf16(c.said))) << services.msg.boxes[0].text.toStdString();
        ExpectFailureBox(services.msg.boxes[0], log.text(), QString::fromUtf8(c.detail), w.windowTitle());
        EXPECT_EQ(w.vaSpread1->maxRows(), rows);
    }
}

ZEVPOS_DB_TEST(GdsHelpFrmTest);

TEST(GdsHelpFrmRegistry, TheRealWindowOpens)
{
    RegisterGoodsLookup();
    EXPECT_FALSE(IsPlaceholderWindow(QStringLiteral("GdsHelpFrm")));
}
