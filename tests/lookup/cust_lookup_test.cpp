// The sales screen's customer lookup on both engines: its own list and the caller's statement,
// the five orders, initial ranges and keys, digit keys, the one-row pick and the server's cap.
#include "support/on_modal.h"
#include "support/show_active.h"
#include "support/store_fixture.h"
#include "support/wait_for.h"

#include "core/session.h"
#include "core/values.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "lookup/customer_search.h"
#include "lookup/frm_cust.h"
#include "lookup/sale_partner_lookup.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "ui/keypad_params.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>

class CustLookupTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CstCode", "ZevEnvironment"});
        LoginUser.LogID = QStringLiteral("kim");
        CstServerState = 0;
        struct C {
            int key;
            int no;
            const char16_t* barcode;
            const char16_t* name;
            const char16_t* tel;
            const char16_t* hp;
            const char16_t* juso;
            int sss1;
            int sss5;
        } const rows[] = {
            {101, 3, u"2000000000031", u"가나다", u"02-555-1234", u"010-1111-2222", u"서울 7동", 9, 0},
            {102, 1, u"2000000000017", u"하늘", u"031-222-3333", u"010-3333-4444", u"부산", 0, 2},
            {103, 2, u"2000000000024", u"50%_할인", u"02-111-0000", u"", u"대구", 9, 4},
            {104, 4, u"2000000000048", u"O'Neil", u"051-999-8888", u"", u"인천", 0, 0},
            {105, 5, u"2000000000055", u"힣", u"", u"010-0000-0001", u"광주", 0, 0},
            {106, 6, u"2000000000062", u"나무", u"064-123-4567", u"", u"제주", 0, 0},
        };
        for (const C& c : rows)
            insert(QStringLiteral("CstCode"), {{"CcdKey", c.key}, {"CcdNo", c.no}, {"CcdBarcode", c.barcode},
                                              {"CcdName", c.name}, {"CcdTel", c.tel}, {"CcdHP", c.hp},
                                              {"CcdJuso", c.juso}, {"CcdSss1", c.sss1}, {"CcdSss5", c.sss5},
                                              {"CcdEMail", u"회사"}});
    }
    void TearDown() override
    {
        ClearCustomerSearch();
        ClearScreenState();
        CstServerState = 0;
        CstServerSettings = {};
        CstServerConn = Connection();
        StoreTest::TearDown();
    }
    static QString cell(frmCust& w, int row, int col)
    {
        w.vaSpread1->setRow(row);
        w.vaSpread1->setCol(col);
        return w.vaSpread1->text();
    }
    static QStringList column(frmCust& w, int col)
    {
        QStringList out;
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r)
            out << cell(w, r, col);
        return out;
    }
    void activate(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    }
};

TEST_P(CustLookupTest, NoStoredOptionListsEveryoneByTelephoneAndStoresIt)
{
    frmCust w;
    EXPECT_EQ(w.selectedOption(), 3);
    EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("PosCstFrm")), 3);
    const QStringList tels = column(w, 5);
    EXPECT_EQ(tels.size(), 6);
    QStringList sorted = tels;
    sorted.sort();
    EXPECT_EQ(tels, sorted);
    EXPECT_EQ(HelpParams.Result, 0);
    // Columns: number, store number empty when 0, the hidden key.
    const int row = int(column(w, 4).indexOf(QStringLiteral("하늘"))) + 1;
    EXPECT_EQ(cell(w, row, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(w, row, 2), QString());
    EXPECT_EQ(cell(w, row, 9), QStringLiteral("102"));
    w.vaSpread1->setCol(4);
    EXPECT_TRUE(w.vaSpread1->lock());   // no cell can be edited
    w.vaSpread1->setRow(row);
    w.vaSpread1->setCol(7);
    EXPECT_EQ(w.vaSpread1->foreColor(), 0x00FFC0C0u);   // CcdSss5 2
    const int other = int(column(w, 4).indexOf(QStringLiteral("50%_할인"))) + 1;
    w.vaSpread1->setRow(other);
    EXPECT_NE(w.vaSpread1->foreColor(), 0x00FFC0C0u);   // 4: the default
    EXPECT_FALSE(w.vaSpread1->item(other - 1, 3)->font().bold());   // store number 0: nothing bold
}

TEST_P(CustLookupTest, OrdersByFunctionKeysAndTheSearchBoxColumn)
{
    PutEnvironment(LoginUser.LogID, QStringLiteral("PosCstFrm"), 9);
    CstServerSettings.SupTrsNo = 9;
    frmCust w;
    EXPECT_EQ(w.selectedOption(), 3);
    activate(w);
    const struct {
        Qt::Key key;
        int option;
        int col;
    } orders[] = {{Qt::Key_F1, 1, 3}, {Qt::Key_F2, 2, 4}, {Qt::Key_F4, 4, 6}, {Qt::Key_F5, 5, 1}};
    for (const auto& o : orders) {
        QTest::keyClick(&w, o.key);
        EXPECT_EQ(w.selectedOption(), o.option);
        EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("PosCstFrm")), o.option);
        QStringList got = column(w, o.col), sorted = got;
        if (o.col == 1)
            std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        else
            sorted.sort(Qt::CaseInsensitive);
        EXPECT_EQ(got, sorted) << o.option;
    }
    // Bold store-number and name cells for this store's customers.
    const int mine = int(column(w, 4).indexOf(QStringLiteral("가나다"))) + 1;
    EXPECT_TRUE(w.vaSpread1->item(mine - 1, 1)->font().bold());
    EXPECT_TRUE(w.vaSpread1->item(mine - 1, 3)->font().bold());
    EXPECT_FALSE(w.vaSpread1->item(mine - 1, 4)->font().bold());
    // "고객번호" searches the address column.
    w.txtSerCh->setFocus();
    QTest::keyClicks(w.txtSerCh, QStringLiteral("7"));
    QTest::keyClick(w.txtSerCh, Qt::Key_Return);
    EXPECT_EQ(w.vaSpread1->activeRow(), mine);
    EXPECT_EQ(w.vaSpread1->activeCol(), 7);
    // Telephone: digits without dashes find the dashed number, a part of it too.
    QTest::keyClick(&w, Qt::Key_F3);
    const struct {
        const char* typed;
        const char16_t* name;
    } phones[] = {{"06412", u"나무"}, {"1234567", u"나무"}, {"5551", u"가나다"}};
    for (const auto& p : phones) {
        w.txtSerCh->setFocus();
        w.txtSerCh->setText(QString::fromLatin1(p.typed));
        QTest::keyClick(w.txtSerCh, Qt::Key_Return);
        EXPECT_EQ(cell(w, w.vaSpread1->activeRow(), 4), QString::fromUtf16(p.name)) << p.typed;
    }
    // Leaving the box with "/" empties it.
    w.txtSerCh->setFocus();
    w.txtSerCh->setText(QStringLiteral("/"));
    w.vaSpread1->setFocus();
    EXPECT_EQ(w.txtSerCh->text(), QString());
}

TEST_P(CustLookupTest, RangesInitialKeysAndDigitKeys)
{
    PutEnvironment(LoginUser.LogID, QStringLiteral("PosCstFrm"), 2);
    frmCust w;
    w.RangeCmd[14]->click();
    EXPECT_EQ(column(w, 4), (QStringList{QStringLiteral("하늘"), QStringLiteral("힣")}));
    w.RangeCmd[16]->click();
    EXPECT_EQ(column(w, 4), (QStringList{QStringLiteral("50%_할인"), QStringLiteral("O'Neil")}));
    // Initials compare as the lookups sort (letters after Hangul): Hangul names only here.
    conn().execute(QStringLiteral("Delete From CstCode Where CcdKey In (103, 104)"));
    QTest::keyClick(&w, Qt::Key_F2);   // the same option again lists everyone
    EXPECT_EQ(column(w, 4), (QStringList{QStringLiteral("가나다"), QStringLiteral("나무"), QStringLiteral("하늘"),
                                         QStringLiteral("힣")}));

    activate(w);
    w.vaSpread1->setFocus();
    QTest::keyClick(w.vaSpread1, Qt::Key_S);   // "나"
    EXPECT_EQ(cell(w, w.vaSpread1->activeRow(), 4), QStringLiteral("나무"));
    QTest::keyClick(w.vaSpread1, Qt::Key_G);   // "하"
    EXPECT_EQ(cell(w, w.vaSpread1->activeRow(), 4), QStringLiteral("하늘"));
    QTest::keyClick(w.vaSpread1, Qt::Key_3);
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    QTest::keyClick(w.vaSpread1, Qt::Key_0);   // row 10 does not exist: nothing moves
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    // With another order the letter keys do nothing.
    QTest::keyClick(&w, Qt::Key_F1);
    w.vaSpread1->setFocus();
    const int before = w.vaSpread1->activeRow();
    QTest::keyClick(w.vaSpread1, Qt::Key_R);
    EXPECT_EQ(w.vaSpread1->activeRow(), before);

    QTest::keyClick(w.vaSpread1, Qt::Key_2);
    QTest::keyClick(w.vaSpread1, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(CustPickResult.Text, cell(w, 2, 3));
    EXPECT_EQ(CustPickResult.Key, Currency::fromInt(cell(w, 2, 9).toInt()));
    EXPECT_EQ(HelpParams.Number, Currency::fromInt(cell(w, 2, 1).toInt()));
}

// Opened as the sales screen opens it, with several customers matching: the list has the keyboard
// at once, on its first row, so that Down, the digit keys and Enter work without a Tab first, and
// Space and F12 move between the list and the search box.
TEST_P(CustLookupTest, SeveralMatchesGiveTheListTheKeyboardAtOnce)
{
    auto q = BuildCustomerSearch(QStringLiteral("/010"), QStringLiteral("CstCode"));
    ASSERT_TRUE(q.has_value());
    CustomerSearchText = *q;
    RegisterSaleLookups();
    QWidget screen;
    ASSERT_TRUE(ShowActive(screen));
    QString pickedText;
    int rowAfterDown = 0, rowAfterDigit = 0;
    QWidget* first = nullptr;
    QWidget* afterSpace = nullptr;
    QWidget* afterF12 = nullptr;
    OnModal<frmCust> keys([&](frmCust& w) {
        first = QApplication::focusWidget();
        // Keys go where the keyboard is, as a cashier's do.
        const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        key(Qt::Key_Down);
        rowAfterDown = w.vaSpread1->activeRow();
        key(Qt::Key_Space);
        afterSpace = QApplication::focusWidget();
        key(Qt::Key_F12);
        afterF12 = QApplication::focusWidget();
        key(Qt::Key_3);
        rowAfterDigit = w.vaSpread1->activeRow();
        pickedText = cell(w, 3, 3);
        key(Qt::Key_Return);
        // Keys that reached no list leave the window open: closed, so the test tells what failed.
        if (w.isVisible())
            w.reject();
    });
    ShowModalWindow(QStringLiteral("frmCust"), &screen);
    ASSERT_TRUE(keys.ran());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("vaSpread1"));
    EXPECT_EQ(rowAfterDown, 2);
    ASSERT_NE(afterSpace, nullptr);
    EXPECT_EQ(afterSpace->objectName(), QStringLiteral("txtSerCh"));
    ASSERT_NE(afterF12, nullptr);
    EXPECT_EQ(afterF12->objectName(), QStringLiteral("vaSpread1"));
    EXPECT_EQ(rowAfterDigit, 3);
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(CustPickResult.Text, pickedText);
}

TEST_P(CustLookupTest, CallerStatementLiteralTextAndTheOneRowPick)
{
    // A name with "%", "_" or "'" is found literally through the caller's statement.
    const struct {
        const char16_t* typed;
        const char16_t* name;
    } cases[] = {{u"/%", u"50%_할인"}, {u"/_", u"50%_할인"}, {u"/'", u"O'Neil"}};
    for (const auto& c : cases) {
        auto q = BuildCustomerSearch(QString::fromUtf16(c.typed), QStringLiteral("CstCode"));
        ASSERT_TRUE(q.has_value());
        CustomerSearchText = *q;
        frmCust w;
        EXPECT_EQ(column(w, 4), QStringList{QString::fromUtf16(c.name)});
        // One row: picked as soon as the window is up.
        w.show();
        ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }));
        EXPECT_EQ(HelpParams.Result, 1);
        EXPECT_EQ(CustPickResult.Text, cell(w, 1, 3));
    }
    // With a caller's statement a range button lists that statement again.
    auto q = BuildCustomerSearch(QStringLiteral("/010"), QStringLiteral("CstCode"));
    CustomerSearchText = *q;
    frmCust w;
    const int n = w.vaSpread1->maxRows();
    EXPECT_EQ(n, 3);
    w.RangeCmd[1]->click();
    EXPECT_EQ(w.vaSpread1->maxRows(), n);
    // Esc: nothing picked.
    activate(w);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(HelpParams.Result, 0);
    EXPECT_TRUE(CustPickResult.Text.isEmpty());
    EXPECT_TRUE(HelpParams.Number.isZero());
}

// A long list opens with the rows the grid shows and reads the rest as the cashier gets there:
// the count is the whole list's from the start, PgDn and the scroll bar reach the last customer,
// and a row read late (by the search box) is picked as any other.
TEST_P(CustLookupTest, ALongListIsReadAsTheCashierScrolls)
{
    conn().execute(QStringLiteral(
        "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<1200) "
        "INSERT INTO CstCode (CcdKey, CcdNo, CcdBarcode, CcdName, CcdTel, CcdHP, CcdJuso, CcdSss1, CcdSss5) "
        "SELECT 1000+g, 1000+g, '29' || (1000+g), '손님' || g, '070-' || (1000+g), '', '', 0, 0 FROM s"));
    PutEnvironment(LoginUser.LogID, QStringLiteral("PosCstFrm"), 5);   // by number: the last is 2200
    frmCust w;
    activate(w);
    EXPECT_EQ(w.vaSpread1->maxRows(), 1206);
    EXPECT_EQ(cell(w, 1, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(w, 1206, 1), QString());   // not read yet

    QScrollBar* bar = w.vaSpread1->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(cell(w, 1206, 1), QStringLiteral("2200"));
    EXPECT_EQ(cell(w, 1206, 4), QStringLiteral("손님1200"));
    bar->setValue(bar->maximum() / 2);
    const int middle = w.vaSpread1->rowAt(0) + 1;
    EXPECT_EQ(cell(w, middle, 9), QString::number(994 + middle));   // after the six others

    // PgDn from the top walks every page to the last row, each row read when reached.
    bar->setValue(0);
    w.vaSpread1->setFocus();
    w.vaSpread1->setCurrentCell(0, 0);
    for (int i = 0; i < 1206 && w.vaSpread1->activeRow() < 1206; ++i) {
        QTest::keyClick(w.vaSpread1, Qt::Key_PageDown);
        ASSERT_FALSE(cell(w, w.vaSpread1->activeRow(), 1).isEmpty()) << w.vaSpread1->activeRow();
    }
    EXPECT_EQ(w.vaSpread1->activeRow(), 1206);
    QTest::keyClick(w.vaSpread1, Qt::Key_Return);
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(HelpParams.Number, Currency::fromInt(2200));
    EXPECT_EQ(CustPickResult.Key, Currency::fromInt(2200));
    EXPECT_EQ(CustPickResult.Text, QStringLiteral("292200"));

    // The search box finds a customer on a page not read yet; Enter picks him.
    frmCust second;
    activate(second);
    second.OrderOpt[1]->setChecked(true);   // by barcode: the box searches the barcode column
    EXPECT_EQ(cell(second, 1105, 3), QString());
    second.txtSerCh->setFocus();
    second.txtSerCh->setText(QStringLiteral("292099"));
    QTest::keyClick(second.txtSerCh, Qt::Key_Return);
    ASSERT_TRUE(second.vaSpread1->hasFocus());
    EXPECT_EQ(cell(second, second.vaSpread1->activeRow(), 3), QStringLiteral("292099"));
    QTest::keyClick(second.vaSpread1, Qt::Key_Return);
    EXPECT_EQ(HelpParams.Number, Currency::fromInt(2099));
    EXPECT_EQ(CustPickResult.Key, Currency::fromInt(2099));
}

// The search box on a list read a page at a time: the engine finds the first customer in the
// list's order whose column holds the text (case-blind, a telephone number's dashes not counted,
// the text's own "%" and "_" as typed), and only the pages about him are read, not every
// customer of the store.
TEST_P(CustLookupTest, TheSearchBoxFindsACustomerWithoutReadingTheWholeList)
{
    conn().execute(QStringLiteral(
        "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<1200) "
        "INSERT INTO CstCode (CcdKey, CcdNo, CcdBarcode, CcdName, CcdTel, CcdHP, CcdJuso, CcdSss1, CcdSss5) "
        "SELECT 1000+g, 1000+g, '29' || (1000+g), '손님' || g, '070-' || (1000+g), '', '시장길 ' || g, 0, 0 FROM s"));
    const struct {
        int option;
        const char16_t* typed;
        int key;   // 0: not found, the cursor stays
    } cases[] = {
        {2, u"손님777", 1777},   {1, u"292099", 2099},  {3, u"0702150", 2150}, {3, u"070-2150", 2150},
        {4, u"1111", 101},       {5, u"시장길 1199", 2199}, {2, u"%", 103},   {2, u"0%_", 103},
        {2, u"o'neil", 104},     {2, u"없는이름", 0},     {2, u"손님_7", 0},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        PutEnvironment(LoginUser.LogID, QStringLiteral("PosCstFrm"), c.option);
        frmCust w;
        activate(w);
        ASSERT_EQ(w.vaSpread1->maxRows(), 1206);
        w.vaSpread1->setCurrentCell(2, 0);
        w.txtSerCh->setFocus();
        w.txtSerCh->setText(typed);
        QTest::keyClick(w.txtSerCh, Qt::Key_Return);
        if (c.key == 0) {
            EXPECT_EQ(w.vaSpread1->activeRow(), 3) << typed.toStdString();
        } else {
            EXPECT_EQ(cell(w, w.vaSpread1->activeRow(), 9), QString::number(c.key)) << typed.toStdString();
            EXPECT_TRUE(w.vaSpread1->hasFocus());
        }
        int read = 0;
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r)
            read += cell(w, r, 9).isEmpty() ? 0 : 1;
        EXPECT_LE(read, 600) << typed.toStdString();
    }
}

// Each page is read after the row before it, not by counting past the rows before it: read
// from the last page up, from the first down, and from a jump into the list (the row before the
// page reached counted from the nearer end) down to the end and up to the start, under every
// order, the pages joined are the whole list in its order, with many customers alike in the sort
// column (missing, empty, equal but for case) told apart by the key across the pages' edges; the
// numbers are unique.
TEST_P(CustLookupTest, PagesJoinedAreTheWholeListInItsOrder)
{
    conn().execute(QStringLiteral(
        "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<650) "
        "INSERT INTO CstCode (CcdKey, CcdNo, CcdBarcode, CcdName, CcdTel, CcdHP, CcdJuso, CcdSss1, CcdSss5) "
        "SELECT 2000 - g, 10000 + g, CASE WHEN g % 5 < 4 THEN NULL ELSE '29' || (g % 11) END, "
        "CASE g % 3 WHEN 0 THEN 'abc' WHEN 1 THEN 'ABC' ELSE '손님' || (g % 5) END, "
        "CASE g % 4 WHEN 0 THEN NULL WHEN 1 THEN '' ELSE '02-' || (g % 7) END, '010-' || (g % 3), '', 0, 0 FROM s"));
    // Where the scroll bar goes first, as a share of its range.
    const struct {
        const char* name;
        double first;
    } jumps[] = {{"from the start", 0}, {"from the end", 1}, {"from the middle", 0.5}, {"from three quarters", 0.75},
                 {"from a quarter", 0.25}};
    for (int option = 1; option <= 5; ++option) {
        QStringList whole;
        const CustomerListStatement st = CustomerListQuery(option, 0);
        for (Recordset rs = conn().query(st.Sql + u", CcdKey"_qs, st.Args); !rs.eof(); rs.moveNext())
            whole << CurNz(rs.value(u"CcdKey"_qs)).toString();
        ASSERT_EQ(whole.size(), 656);
        for (const auto& jump : jumps) {
            SCOPED_TRACE(testing::Message() << "option " << option << ", " << jump.name);
            PutEnvironment(LoginUser.LogID, QStringLiteral("PosCstFrm"), option);
            frmCust w;
            activate(w);
            QScrollBar* bar = w.vaSpread1->verticalScrollBar();
            const int step = std::max(1, bar->pageStep());
            const int first = int(bar->maximum() * jump.first);
            bar->setValue(first);
            const int top = w.vaSpread1->rowAt(0) + 1;
            ASSERT_GE(top, 1);
            EXPECT_EQ(cell(w, top, 9), whole.value(top - 1));
            for (int v = first; v <= bar->maximum() + step; v += step)
                bar->setValue(std::min(v, bar->maximum()));
            for (int v = first; v >= -step; v -= step)
                bar->setValue(std::max(v, 0));
            EXPECT_EQ(column(w, 9), whole);
        }
    }
}

TEST_P(CustLookupTest, TheCustomerServerShowsTheFirstHundred)
{
    for (int i = 0; i < 250; ++i)
        insert(QStringLiteral("CstCode"), {{"CcdKey", 1000 + i}, {"CcdNo", 1000 + i}, {"CcdName", u"손님"}});
    CstServerConn = conn();
    CstServerState = 2;
    frmCust w;
    EXPECT_EQ(w.vaSpread1->maxRows(), 100);
    CstServerState = 0;
    w.RangeCmd[7]->click();   // "사": on the store's database all 250
    EXPECT_EQ(w.vaSpread1->maxRows(), 250);
}

TEST_P(CustLookupTest, AFailingStatementKeepsTheWindowOpenAndSaysWhy)
{
    CustomerSearchText = {QStringLiteral("Select CcdNo From CstCode"), {}};
    frmCust w;
    EXPECT_EQ(w.vaSpread1->maxRows(), 0);
    ASSERT_FALSE(services.msg.boxes.empty());
    // A pick on the empty grid still answers 1 with nothing in it.
    w.PickCustRow(w.vaSpread1->activeRow());
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_TRUE(CustPickResult.Text.isEmpty());
}

TEST_P(CustLookupTest, TheKeyboardsTextSearchesTheBox)
{
    PutEnvironment(LoginUser.LogID, QStringLiteral("PosCstFrm"), 2);
    RegisterModalWindow(QStringLiteral("KeyPadAllFrm"), [](QWidget*) {
        KeyPadParams.OK = 1;
        KeyPadParams.Text = QStringLiteral("하늘");
    });
    frmCust w;
    activate(w);
    w.KeyBoarCmd->click();
    EXPECT_EQ(w.txtSerCh->text(), QStringLiteral("하늘"));
    EXPECT_EQ(cell(w, w.vaSpread1->activeRow(), 4), QStringLiteral("하늘"));
    RegisterModalWindow(QStringLiteral("KeyPadAllFrm"), {});
}

ZEVPOS_DB_TEST(CustLookupTest);
