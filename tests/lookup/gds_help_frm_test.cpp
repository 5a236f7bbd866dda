// The goods lookup window offscreen on both engines: the exact request picked at activation,
// single picks (group headers, the ten-digit number), keys, the order and its stored value,
// go-directly, the mark search and a failing search.
#include "lookup/goods_help_fixture.h"
#include "support/failure_box.h"
#include "support/wait_for.h"

#include "core/pos_error.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "db/read_hook.h"
#include "db/word_index.h"
#include "lookup/goods_lookup.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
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

// A list of several pages: 25 goods found by one letter, read four rows at a time, whose names tie
// but for letter case and whose sizes are missing or equal; one goods far down carries the
// partner's sale price.
class GdsHelpPagesTest : public GdsHelpFrmTest {
protected:
    void SetUp() override
    {
        GdsHelpFrmTest::SetUp();
        if (IsSkipped())
            return;
        const char16_t* const names[] = {u"page", u"PAGE", u"Page"};
        for (int i = 0; i < 22; ++i)
            insert(QStringLiteral("GdsCode"), {{"GcdKey", 100 + i}, {"GcdNo", 7000000001LL + (i * 7) % 22},
                                               {"GcdName", QString::fromUtf16(names[i % 3]) + (i < 15 ? QString() : QStringLiteral(" %1").arg(i))},
                                               {"GcdKyg", i % 2 == 0 ? SqlValue() : SqlValue(u"1P")}});
        insert(QStringLiteral("GdsCode"), {{"GcdKey", 130}, {"GcdNo", 7000000100LL}, {"GcdName", u"pear"}, {"GcdKyg", u""}});
        insert(QStringLiteral("GdsCode"), {{"GcdKey", 131}, {"GcdNo", 7000000101LL}, {"GcdName", u"apple"}});
        insert(QStringLiteral("GdsCode"), {{"GcdKey", 132}, {"GcdNo", 7000000102LL}, {"GcdName", u"zip"}});
        insert(QStringLiteral("TrsPris"), {{"TpsTrsKey", 11}, {"TpsGdsKey", 118}, {"TpsMech1", 900}});
        EnsureGoodsWordIndex(conn());
        GdsHelpFrm::PageRows = 4;
    }
    void TearDown() override
    {
        GdsHelpFrm::PageRows = kPageRows;
        GdsHelpFrmTest::TearDown();
    }
    // The goods keys of the whole list, in the order of the unpaged statement.
    QStringList wholeList(const QString& text, int16_t mode = 1)
    {
        GoodsSearchRequest r = request();
        r.SearchText = text;
        r.SearchMode = mode;
        const GoodsStatement st = BuildGoodsQuery(r, dialect(), GoodsWordTableReady(conn()));
        QStringList out;
        Recordset rs = conn().query(st.Sql, st.Args);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << CurNz(rs.value(QStringLiteral("GcdKey"))).toString();
        return out;
    }
    // The goods keys listed, joined (a failure prints them readably).
    static QString listed(GdsHelpFrm& w)
    {
        QStringList out;
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r)
            out << cell(w, r, 22);
        return out.join(u' ');
    }
    static QString joined(const QStringList& keys) { return keys.join(u' '); }
    const int kPageRows = GdsHelpFrm::PageRows;
};

TEST_P(GdsHelpPagesTest, OneLetterListsAPageFirstAndTheRestAsTheCashierMovesDown)
{
    const QStringList whole = wholeList(QStringLiteral("p"));
    ASSERT_EQ(whole.size(), 25);
    HelpParams.Text = QStringLiteral("p");
    // No priced goods for the cursor to start on: the first page is all that is read.
    conn().execute(QStringLiteral("Delete From TrsPris Where TpsGdsKey=118"));
    {
        // Down to the end, a row at a time: the whole list in its order.
        GdsHelpFrm w;
        EXPECT_EQ(w.vaSpread1->maxRows(), 4);
        EXPECT_EQ(listed(w), joined(whole.mid(0, 4)));
        w.show();
        moveTo(w, 1);
        for (int i = 1; i < whole.size() + 3; ++i)
            key(w, Qt::Key_Down);
        EXPECT_EQ(w.vaSpread1->activeRow(), whole.size());
        EXPECT_EQ(listed(w), joined(whole));
    }
    {
        // The view scrolled to its bottom reads the next page.
        GdsHelpFrm w;
        w.show();
        ASSERT_TRUE(WaitFor([&] { return w.vaSpread1->maxRows() > 4; }));   // the view filled
        EXPECT_EQ(listed(w), joined(whole.mid(0, w.vaSpread1->maxRows())));
        QScrollBar* bar = w.vaSpread1->verticalScrollBar();
        for (int before = 0; before != w.vaSpread1->maxRows();) {
            before = w.vaSpread1->maxRows();
            QApplication::processEvents();   // the scroll range follows the rows
            bar->setValue(bar->maximum());
        }
        EXPECT_EQ(listed(w), joined(whole));
    }
    {
        // End is the whole list's last row; Enter picks it.
        GdsHelpFrm w;
        w.show();
        key(w, Qt::Key_End);
        EXPECT_EQ(w.vaSpread1->activeRow(), whole.size());
        EXPECT_EQ(listed(w), joined(whole));
        key(w, Qt::Key_Return);
        EXPECT_EQ(HelpParams.Result, 1);
        EXPECT_EQ(HelpParams.Key.toString(), whole.last());
    }
    {
        // End as the keyboard sends it, through the window system to the window opened with its
        // own focus, goes to the last row too.
        GdsHelpFrm w;
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
        QTest::keyClick(w.windowHandle(), Qt::Key_End);
        EXPECT_EQ(w.vaSpread1->activeRow(), whole.size()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    }
    {
        // A row chosen after paging down by the buttons.
        GdsHelpFrm w;
        w.show();
        key(w, Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            w.GdsDnCmd->click();
        w.GdsPgdnCmd->click();
        EXPECT_EQ(w.vaSpread1->activeRow(), whole.size());
        w.GdsPgupCmd->click();
        for (int i = 0; i < 10; ++i)
            key(w, Qt::Key_Down);
        EXPECT_EQ(w.vaSpread1->activeRow(), 11);
        w.GdsEnterCmd->click();
        w.GdsInputCmd->click();
        EXPECT_EQ(HelpParams.Key.toString(), whole[10]);
    }
}

TEST_P(GdsHelpPagesTest, RoutinesOverTheListReadTheRowsTheyNeed)
{
    const QStringList whole = wholeList(QStringLiteral("p"));
    HelpParams.Text = QStringLiteral("p");
    GdsHelpFrm w;
    w.show();
    // The cursor starts on the partner's priced goods, far down the list.
    const int priced = int(whole.indexOf(QStringLiteral("118"))) + 1;
    ASSERT_GT(priced, 4);
    EXPECT_EQ(w.vaSpread1->activeRow(), priced);
    EXPECT_EQ(listed(w), joined(whole.mid(0, w.vaSpread1->maxRows())));
    // The next priced or marked row: none after it; the find finds a name further down.
    moveTo(w, 1);
    w.NextSeekCmd_Click();
    EXPECT_EQ(w.vaSpread1->activeRow(), priced);
    w.GdsStartTxt->setText(QStringLiteral("zip"));
    w.FindGoodsText();
    EXPECT_EQ(w.vaSpread1->activeRow(), int(whole.indexOf(QStringLiteral("132"))) + 1);
    EXPECT_EQ(listed(w), joined(whole.mid(0, w.vaSpread1->maxRows())));
    // Every row marked is every goods found, and the list of the marked ones holds them all.
    w.ChtTotalCmd_Click();
    w.MoveSeltCmd_Click();
    EXPECT_EQ(w.vaSpread2->maxRows(), whole.size());
    EXPECT_EQ(listed(w), joined(whole));
}

// A partner's list of its priced goods only (the sale side): read up to a page's worth of the rows
// it shows, the hidden rows between them listed and hidden as a whole read lists them; a routine
// past the last shown row reads the hidden rest. Without any priced row every row shows, a page at
// a time; with the last price counted the list is read whole, as before.
TEST_P(GdsHelpPagesTest, APartnersPricedListReadsUpToTheRowsItShows)
{
    for (int key : {103, 110, 120, 121})
        insert(QStringLiteral("TrsPris"), {{"TpsTrsKey", 11}, {"TpsGdsKey", key}, {"TpsMech2", 700}});
    insert(QStringLiteral("TrsGods"), {{"TgoIO", 2}, {"TgoTrsKey", 11}, {"TgoGdsKey", 106}, {"TgoSelt", 1}});
    // Marked on the purchase side only: hidden here.
    insert(QStringLiteral("TrsGods"), {{"TgoIO", 1}, {"TgoTrsKey", 11}, {"TgoGdsKey", 108}, {"TgoSelt", 1}});
    const QStringList whole = wholeList(QStringLiteral("p"));
    const QStringList shownKeys{u"103"_qs, u"106"_qs, u"110"_qs, u"118"_qs, u"120"_qs, u"121"_qs};
    QList<int> shownAt;   // the shown rows' places in the whole list, in its order
    for (int i = 0; i < whole.size(); ++i)
        if (shownKeys.contains(whole[i]))
            shownAt << i + 1;
    ASSERT_EQ(shownAt.size(), 6);
    // The rows listed, each with its hidden state as the whole list has it.
    auto expectListed = [&](GdsHelpFrm& w, int rows) {
        EXPECT_EQ(listed(w), joined(whole.mid(0, rows)));
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r)
            EXPECT_EQ(w.vaSpread1->isRowHidden(r - 1), !shownAt.contains(r)) << "row " << r << " goods " << cell(w, r, 22).toStdString();
    };
    auto open = [&] {
        HelpParams.Side = 12;
        HelpParams.Text = QStringLiteral("p");
        return std::make_unique<GdsHelpFrm>();
    };
    {
        // An exact barcode whose one goods is the partner's priced: picked at once, as from a whole read.
        HelpParams.Side = 12;
        HelpParams.Text = QStringLiteral("~8801234567890~");
        GdsHelpFrm w;
        w.show();
        ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }));
        EXPECT_EQ(HelpParams.Result, 1);
        EXPECT_EQ(HelpParams.Key, Currency::fromInt(4));
    }
    {
        // Up to the fourth shown row; the rest as the view scrolls down.
        auto w = open();
        EXPECT_FALSE(w->TgsViewFme->isHidden());
        EXPECT_EQ(w->vaSpread1->maxRows(), shownAt[3]);
        expectListed(*w, shownAt[3]);
        EXPECT_EQ(w->vaSpread1->activeRow(), shownAt[0]);
        w->show();
        QScrollBar* bar = w->vaSpread1->verticalScrollBar();
        for (int before = 0; before != w->vaSpread1->maxRows();) {
            before = w->vaSpread1->maxRows();
            QApplication::processEvents();
            bar->setValue(bar->maximum());
        }
        expectListed(*w, int(whole.size()));
    }
    {
        // The find looks through the hidden rows as through a whole list's.
        auto w = open();
        w->GdsStartTxt->setText(QStringLiteral("zip"));
        w->FindGoodsText();
        EXPECT_EQ(w->vaSpread1->activeRow(), int(whole.indexOf(QStringLiteral("132"))) + 1);
        expectListed(*w, int(whole.size()));
    }
    {
        // Every row marked is every goods found, the hidden ones too.
        auto w = open();
        w->ChtTotalCmd_Click();
        w->MoveSeltCmd_Click();
        EXPECT_EQ(w->vaSpread2->maxRows(), whole.size());
        expectListed(*w, int(whole.size()));
    }
    {
        // The last price counted as priced: the list is read whole.
        PutEnvironment(LoginUser.LogID, QStringLiteral("GdsHelpPrice"), 1);
        auto w = open();
        EXPECT_EQ(w->vaSpread1->maxRows(), whole.size());
        EXPECT_FALSE(w->TgsViewFme->isHidden());
        PutEnvironment(LoginUser.LogID, QStringLiteral("GdsHelpPrice"), 0);
    }
    {
        // Nothing priced or marked for the partner's sales: every row shows, a page at a time.
        conn().execute(QStringLiteral("Delete From TrsPris Where TpsTrsKey=11"));
        conn().execute(QStringLiteral("Delete From TrsGods Where TgoTrsKey=11 And TgoIO=2"));
        auto w = open();
        EXPECT_TRUE(w->TgsViewFme->isHidden());
        EXPECT_EQ(w->vaSpread1->maxRows(), 4);
        for (int r = 1; r <= 4; ++r)
            EXPECT_FALSE(w->vaSpread1->isRowHidden(r - 1)) << r;
        EXPECT_EQ(listed(*w), joined(whole.mid(0, 4)));
    }
}

TEST_P(GdsHelpPagesTest, GoDirectlyANewSearchAndAnotherOrderOnAPagedList)
{
    QString typed;
    GdsHelpLinks links;
    links.DirectGo = [&](QWidget*, QString& text, Currency& number) {
        text = typed;
        number = Currency();
        return true;
    };
    SetGdsHelpLinks(links);
    HelpParams.Text = QStringLiteral("p");
    GdsHelpFrm w;
    w.show();
    const QStringList whole = wholeList(QStringLiteral("p"));
    // Go directly to a name further down than the rows read.
    typed = QStringLiteral("zi");
    key(w, Qt::Key_Slash);
    EXPECT_EQ(cell(w, w.vaSpread1->activeRow(), 22), QStringLiteral("132"));
    // A new search: its own first page, then its own rest.
    typed = QStringLiteral("a");
    key(w, Qt::Key_Space);
    const QStringList again = wholeList(QStringLiteral("a"));
    ASSERT_GT(again.size(), 4);
    EXPECT_EQ(w.vaSpread1->maxRows(), 4);
    key(w, Qt::Key_End);
    EXPECT_EQ(listed(w), joined(again));
    // Another order sorts the whole list again, as it sorted before.
    typed = QStringLiteral("p");
    key(w, Qt::Key_Space);
    key(w, Qt::Key_F2);
    ASSERT_TRUE(w.GdsHelpOpt[0]->isChecked());
    EXPECT_EQ(listed(w), joined(wholeList(QStringLiteral("p"), 0)));
    key(w, Qt::Key_End);
    EXPECT_EQ(w.vaSpread1->maxRows(), whole.size());
}

// A short word's first page, read along the list's order where the database keeps an index of it
// (PostgreSQL's word index; SQLite's, in name order, holding the key): the list's start whether the
// goods looked at hold a page of it (number order, the goods found lead) or not (name order, after
// "apple" come 300 goods without the letter).
TEST_P(GdsHelpPagesTest, AShortWordsFirstPageIsTheListsStartWhereverItsGoodsStand)
{
    conn().execute(QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<300) INSERT INTO "
                                  "GdsCode (GcdKey, GcdNo, GcdName) SELECT 1000+g, 8000000000+g, 'b' || (1000+g) FROM s"));
    FinishGoodsWordIndex(conn());
    ASSERT_TRUE(GoodsWordTableReady(conn()));
    HelpParams.Text = QStringLiteral("p");
    for (const int16_t mode : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(mode);
        PutEnvironment(QStringLiteral("kim"), QStringLiteral("GdsHelpOrder"), StoredOrderOfMode(mode));
        const QStringList whole = wholeList(QStringLiteral("p"), mode);
        ASSERT_EQ(whole.size(), 25);
        bool walked = false;
        SetReadHook([&walked](const QString& sql, const SqlArgs&) { walked = walked || sql.contains(QStringLiteral("(Select * From (Select * From GdsCode")); });
        GdsHelpFrm w;
        SetReadHook({});
        EXPECT_EQ(walked, mode == 1 || !isSqlite());
        ASSERT_EQ(w.SearchMode, mode);
        ASSERT_GE(w.vaSpread1->maxRows(), 4);
        EXPECT_EQ(listed(w), joined(whole.mid(0, w.vaSpread1->maxRows())));
        w.show();
        key(w, Qt::Key_End);
        EXPECT_EQ(listed(w), joined(whole));
    }
}

// The first page's statement is made on the link before the first key, for the user's stored
// order and options, so that a new PostgreSQL session does not plan it while the cashier waits:
// the window's first page then runs on that very statement and lists the same rows.
TEST_P(GdsHelpPagesTest, TheFirstPagesStatementIsMadeAheadOnTheLinkForTheStoredOrderAndOptions)
{
    conn().execute(QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<300) INSERT INTO "
                                  "GdsCode (GcdKey, GcdNo, GcdName) SELECT 1000+g, 8000000000+g, 'b' || (1000+g) FROM s"));
    FinishGoodsWordIndex(conn());
    ASSERT_TRUE(GoodsWordTableReady(conn()));
    const bool server = MainConn.engine() == DbEngine::PostgreSQL;
    HelpParams.Text = QStringLiteral("p");
    const struct {
        int16_t mode;
        int stock;
    } cases[] = {{0, 0}, {1, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 stock %2").arg(c.mode).arg(c.stock).toStdString());
        PutEnvironment(QStringLiteral("kim"), QStringLiteral("GdsHelpOrder"), StoredOrderOfMode(c.mode));
        PutEnvironment(QStringLiteral("kim"), QStringLiteral("GdsHelpJego"), c.stock);
        const QStringList whole = wholeList(QStringLiteral("p"), c.mode);
        QStringList made, run;
        SetReadHook([&made](const QString& sql, const SqlArgs&) {
            if (sql.startsWith(QStringLiteral("Select GcdKey")))
                made << sql;
        });
        PrepareGoodsLookup(MainConn);
        SetReadHook([&run](const QString& sql, const SqlArgs&) {
            if (sql.startsWith(QStringLiteral("Select GcdKey")))
                run << sql;
        });
        std::unique_ptr<GdsHelpFrm> w = std::make_unique<GdsHelpFrm>();
        SetReadHook({});
        ASSERT_EQ(made.size(), server ? 1 : 0);
        ASSERT_FALSE(run.isEmpty());
        if (server) {
            EXPECT_EQ(run.first(), made.first());
        }
        ASSERT_GE(w->vaSpread1->maxRows(), 4);
        EXPECT_EQ(listed(*w), joined(whole.mid(0, w->vaSpread1->maxRows())));
    }
    PutEnvironment(QStringLiteral("kim"), QStringLiteral("GdsHelpJego"), 0);
}

// The window's first-time costs paid ahead while the sales screen waits: with a request waiting
// for the next open, nothing is read, the request and the lookup's state stay as they were, no
// window shows, and the next open lists the request as it would have; a second call does nothing.
TEST_P(GdsHelpFrmTest, WarmingTheWindowAheadReadsAndChangesNothing)
{
    HelpParams.Text = QStringLiteral("milk");
    HelpParams.Result = 7;
    HelpParams.Guard = 1;
    const HelpParamsRec before = HelpParams;
    QStringList reads;
    SetReadHook([&reads](const QString& sql, const SqlArgs&) { reads << sql; });
    WarmGoodsLookupWindow();
    WarmGoodsLookupWindow();
    SetReadHook({});
    EXPECT_EQ(reads, QStringList());
    EXPECT_EQ(HelpParams.Text, before.Text);
    EXPECT_EQ(HelpParams.Mode, before.Mode);
    EXPECT_EQ(HelpParams.Side, before.Side);
    EXPECT_EQ(HelpParams.PartnerKey(), before.PartnerKey());
    EXPECT_EQ(HelpParams.Result, 7);
    EXPECT_EQ(HelpParams.Guard, 1);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->objectName().toStdString();
    HelpParams.Guard = 0;
    GdsHelpFrm w;
    ASSERT_EQ(w.vaSpread1->maxRows(), 3);
    EXPECT_EQ(cell(w, 1, 22), QStringLiteral("5"));
    EXPECT_EQ(cell(w, 3, 22), QStringLiteral("9"));
}

ZEVPOS_DB_TEST(GdsHelpFrmTest);
ZEVPOS_DB_TEST(GdsHelpPagesTest);

TEST(GdsHelpFrmRegistry, TheRealWindowOpens)
{
    RegisterGoodsLookup();
    EXPECT_FALSE(IsPlaceholderWindow(QStringLiteral("GdsHelpFrm")));
}
