// The customer search of the sales screen on both engines: the statement each prefix builds and
// what it finds with quotes, backslashes, wildcards and Hangul in names and phone numbers; the
// search panel with real key events (kinds F1-F5 stored per cashier, bare prefixes, the
// hand-over of a pick through the grid); and the customer labels.
#include "screen_fixture.h"

#include "core/pos_error.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "lookup/customer_search.h"
#include "platform/keys.h"
#include "sale/customer_panel.h"
#include "sale/key_dispatch.h"
#include "sale/onemoa_link.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "support/failure_box.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"

#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// One name holding a single quote, a double quote, a backslash and Hangul together. It is stored
// for customer 56, so the searches for each of those characters must come back to that row.
const QString kTricky = QStringLiteral("O'B \"쿼\" \\ 한글");

// The label texts of the customer panel, with no window.
TEST(CustomerLabels, BarcodeAndDateFillFromTheRight)
{
    // The text is set flush right in 13 places and cut 3, 4, 5 and 1 with a blank between, so it
    // is 16 wide whatever the length. "12345" gets 8 leading blanks: 3, a blank, 4, a blank, then
    // " 1234", a blank and "5", which makes 10 blanks before "1234 5".
    const std::pair<const char16_t*, QString> barcodes[] = {
        {u"abcdefghijklm", QStringLiteral("abc defg hijkl m")},
        {u"bcdefghijklm", QStringLiteral(" bc defg hijkl m")},
        {u"2900000000012", QStringLiteral("290 0000 00001 2")},
        {u"12345", QString(10, u' ') + QStringLiteral("1234 5")},
        {u"", QString(16, u' ')},
    };
    for (const auto& [in, shown] : barcodes)
        EXPECT_EQ(CstBarcodeText(QString::fromUtf16(in)), shown) << QString::fromUtf16(in).toStdString();
    // The same filling from the right over 8 places, cut 4, 2 and 2 by dots. A six-digit date
    // leaves its two century places blank, and an empty one still shows both dots.
    const std::pair<const char16_t*, QString> dates[] = {
        {u"20210715", QStringLiteral("2021.07.15")},
        {u"210715", QStringLiteral("  21.07.15")},
        {u"", QStringLiteral("    .  .  ")},
    };
    for (const auto& [in, shown] : dates)
        EXPECT_EQ(CstDateText(QString::fromUtf16(in)), shown) << QString::fromUtf16(in).toStdString();
}

TEST(CustomerLabels, StateGradeAndTheMembershipNumber)
{
    // The table steps one past each end of the named states: 0 and 4 must give an empty text.
    const std::pair<int16_t, const char16_t*> states[] = {{0, u""}, {1, u"삭제"}, {2, u"중지"}, {3, u"보류"}, {4, u""}};
    for (const auto& [n, text] : states)
        EXPECT_EQ(CstStateText(n), QString::fromUtf16(text)) << n;
    // Grades have one name more than states, so here 4 is still named and 5 is the first without a
    // text.
    const std::pair<int16_t, const char16_t*> grades[] = {
        {0, u""}, {1, u"우대고객"}, {2, u"특별고객"}, {3, u"우수고객"}, {4, u"VIP고객"}, {5, u""}};
    for (const auto& [n, text] : grades)
        EXPECT_EQ(CstDegreeText(n), QString::fromUtf16(text)) << n;

    struct Case {
        const char16_t* hp;
        const char16_t* tel;
        const char16_t* asked;
    };
    // The mobile field is looked at first, but only a number starting with 010 counts. The 011
    // mobile in the second case falls through to the telephone field, which comes back trimmed.
    // With no 010 number in either field the answer is empty. The last case shows that the start
    // is enough: " 0101" is accepted although it is far too short for a full number.
    const Case cases[] = {
        {u"010-1234-5678", u"010-9999-0000", u"010-1234-5678"},
        {u" 011-111-2222", u" 01098765432 ", u"01098765432"},
        {u"", u"02-123-4567", u""},
        {u" 0101", u"", u"0101"},
    };
    for (const Case& c : cases) {
        CstCodeRow r;
        r.CcdHp = QString::fromUtf16(c.hp);
        r.CcdTel = QString::fromUtf16(c.tel);
        EXPECT_EQ(OneMoaLookupPhone(r), QString::fromUtf16(c.asked)) << r.CcdHp.toStdString();
    }
}

// Seeds four customers and runs searches against them the way the sales screen does: build the
// statement into CustomerSearchText, then read it on the connection that the customer-server state
// selects. The panel tests further down inherit both the rows and the helpers.
class CustomerSearch : public ScreenTest {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp ends only that function, so it has to be asked for here before
        // rows are inserted.
        ScreenTest::SetUp();
        if (IsSkipped())
            return;
        // The rows overlap on purpose. "1212" is a customer number, the end of 34's telephone and
        // the end of 56's mobile, so one text tells the prefixes apart. The states differ too: 12
        // has 0, 34 has NULL, 56 is deleted (1) and 1212 is held (3).
        customer("CstCode", 1, 12, u"Kim's Mart", u"2900000000012", u"02-123-4567", u"010-1234-5678", u"", 0);
        customer("CstCode", 2, 34, u"김 철수", u"2900000000034", u"031-555-1212", u"", u"", -1);
        customer("CstCode", 3, 56, kTricky, u"2900000000056", u"", u"010-9999-1212", u"100%_지점", 1);
        customer("CstCode", 4, 1212, u"박영희", u"", u"", u"010-2222-3333", u"", 3);
    }
    // sss5 -1 leaves the state NULL.
    void customer(const char* table, int key, int no, const SqlValue& name, const SqlValue& barcode,
                  const SqlValue& tel, const SqlValue& hp, const SqlValue& company, int sss5)
    {
        // A NULL state has to count as active. Customer 34 is the row that shows it, since the "+"
        // and "-" searches must still find it.
        insert(QString::fromLatin1(table),
               {{"CcdKey", key}, {"CcdNo", no}, {"CcdName", name}, {"CcdBarcode", barcode}, {"CcdTel", tel},
                {"CcdHp", hp}, {"CcdEMail", company}, {"CcdSss5", sss5 < 0 ? SqlValue() : SqlValue(sss5)}});
    }
    // The customer numbers the lookup window would list for the search.
    QList<int> found(Connection& c)
    {
        QList<int> out;
        // An empty statement is how the search reports that there is nobody to list. Without this
        // return only the bare "Order by" would be sent.
        if (CustomerSearchText.isEmpty())
            return out;
        // The fixed order lets the tests compare whole lists instead of sets.
        Recordset rs = c.query(CustomerSearchText.Sql + QStringLiteral(" Order by CcdNo "), CustomerSearchText.Args);
        for (; !rs.eof(); rs.moveNext())
            out << rs.getInt(QStringLiteral("CcdNo"));
        return out;
    }
    // Clears the statement first, so that what is read afterwards can only come from this text and
    // not from an earlier search.
    QList<int> search(const QString& text)
    {
        CustomerSearchText = {};
        CustomerSearchSql(text);
        return found(CustomerSearchConn());
    }
};

TEST_P(CustomerSearch, EachPrefixFindsItsCustomersWithTheTextBound)
{
    struct Case {
        QString text;
        QList<int> nos;
    };
    // A bare text must equal the customer number: "12" finds 12 but not 1212. "/0101234" finds 12
    // because 010-1234-5678 is compared as 01012345678. "+12" finds 34 inside 0315551212, while
    // "-12" finds only 34 because the numbers of customer 12 end in 4567 and 5678. "+1212" leaves
    // out customer 1212 even though the number matches, because that customer is held.
    const Case cases[] = {
        {QStringLiteral("12"), {12}},
        {QStringLiteral(" 1212 "), {1212}},
        {QStringLiteral("abc"), {}},                          // customer number 0
        {QStringLiteral("/kim's"), {12}},
        {QStringLiteral("/KIM'SMART"), {12}},                  // case-blind, blanks of the name dropped
        {QStringLiteral("/김철수"), {34}},
        {QStringLiteral("/1212"), {34, 56, 1212}},             // every state
        {QStringLiteral("/0101234"), {12}},                    // mobile number without "-"
        {QStringLiteral("/'"), {12, 56}},
        {QStringLiteral("/\\"), {56}},
        {QStringLiteral("/\"쿼\""), {56}},
        {QStringLiteral("/%"), {56}},                          // literal, not a wildcard
        {QStringLiteral("/_지"), {56}},
        {QStringLiteral("+1212"), {34}},                       // active only: 56 deleted, 1212 held
        {QStringLiteral("+12"), {12, 34}},
        {QStringLiteral("-1212"), {34}},
        {QStringLiteral("-5678"), {12}},
        {QStringLiteral("-12"), {34}},                         // ends in, not inside
        {QStringLiteral("/+1212"), {34}},                      // slash then plus: the plus search
        {QStringLiteral("/x' OR '1'='1"), {}},
        {QStringLiteral("1; DROP TABLE CstCode"), {}},       // customer number 1
        {QStringLiteral("/x'); DELETE FROM CstCode; --"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Both amounts start non-zero so that the checks below prove that the search itself resets
        // them, also when it finds nobody.
        PointsExcludedAmount = Currency::fromInt(5);
        GoodsBonusPoints = Currency::fromInt(6);
        const QList<int> nos = search(c.text);
        EXPECT_EQ(nos, c.nos);
        // The statement is kept only if it has rows. A search without a match leaves it empty,
        // which callers read as nobody found.
        EXPECT_EQ(CustomerSearchText.isEmpty(), c.nos.isEmpty());
        EXPECT_TRUE(PointsExcludedAmount.isZero());
        EXPECT_TRUE(GoodsBonusPoints.isZero());
        // Built directly, the statement exists even for texts that match nobody, so an empty
        // CustomerSearchText above comes from the missing rows and not from a refused text.
        const auto q = BuildCustomerSearch(c.text, QStringLiteral("CstCode"));
        ASSERT_TRUE(q.has_value());
        // Shorter texts are left out because something like "12" or "%" may stand in the statement
        // for other reasons. mid(1) drops the prefix, so "/kim's" is looked for as "kim's".
        if (c.text.trimmed().size() >= 4) {
            EXPECT_FALSE(q->Sql.contains(c.text.trimmed().mid(1))) << "the text is bound, never written in";
        }
    }
    // All four rows are still there after the texts that carry DROP and DELETE.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CstCode")), 4);
}

TEST_P(CustomerSearch, EmptyTextOrABarePrefixBuildsNothing)
{
    // In each of these nothing is left to look for once blanks and prefixes are taken off, also
    // where two prefixes follow each other.
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("/"), QStringLiteral("+"),
                                QStringLiteral("-"), QStringLiteral("/ "), QStringLiteral("/+"), QStringLiteral("+-")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(BuildCustomerSearch(text, QStringLiteral("CstCode")).has_value());
        CustomerSearchSql(text);
        EXPECT_TRUE(CustomerSearchText.isEmpty());
    }
}

TEST_P(CustomerSearch, TheCustomerServerStateChoosesTableAndConnection)
{
    // The row in CstCodeTs has the same number 12 as Kim's Mart but another name, so the name that
    // is found tells which table was read.
    customer("CstCodeTs", 9, 12, u"사본고객", u"2900000000099", u"", u"", u"", 0);
    CstServerState = 1;
    EXPECT_EQ(search(QStringLiteral("/사본")), QList<int>{12});
    EXPECT_TRUE(CustomerSearchText.Sql.contains(QStringLiteral("From    CstCodeTs ")));
    EXPECT_EQ(search(QStringLiteral("/Kim")), QList<int>{});

    // The server connection is opened on the database that holds the seeded rows. State 2 goes
    // back to the table CstCode but reads it through CstServerConn, so Kim's Mart turns up again.
    CstServerConn.open(connText(), ShareMode::Separate);
    CstServerState = 2;
    EXPECT_EQ(search(QStringLiteral("/Kim")), QList<int>{12});
    EXPECT_EQ(&CustomerSearchConn(), &CstServerConn);
    // The state stays at 2 while its connection is closed, which makes the next search fail
    // instead of falling back to another connection.
    CstServerConn.close();
    // A search that cannot run finds nobody.
    EXPECT_EQ(search(QStringLiteral("/Kim")), QList<int>{});
    EXPECT_TRUE(CustomerSearchText.isEmpty());
}

ZEVPOS_DB_TEST(CustomerSearch);

// The search panel in the window.
class CustomerPanel : public CustomerSearch {
protected:
    void TearDown() override
    {
        RegisterModalWindow(QStringLiteral("frmCust"), {});
        CustomerSearch::TearDown();
    }
    // Opens the screen the first time and reuses it afterwards, so a test can open the panel
    // repeatedly and keep what the grid holds. The grid must be disabled while the panel is up.
    // The focus is waited for because it may arrive only after events have run.
    frmMain& openPanel()
    {
        frmMain& s = w ? *w : open();
        OpenCstSearch(s);
        EXPECT_TRUE(s.fraCST->isVisible());
        EXPECT_FALSE(s.vaSpread1->isEnabled());
        EXPECT_TRUE(WaitFor([&] { return s.txtCstNo->hasFocus(); }));
        return s;
    }
    // Needs openPanel() first, since it writes to the search box of the window opened there.
    void type(const QString& text)
    {
        QTest::keyClicks(w->txtCstNo, text);
    }
    // Hangul as a Korean input method delivers it.
    void typeHangul(const QString& text)
    {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(w->txtCstNo, &e);
    }
    // The state every way out of the panel must end in: panel hidden, grid enabled and holding the
    // focus again.
    void closedAndBack()
    {
        EXPECT_FALSE(w->fraCST->isVisible());
        EXPECT_TRUE(w->vaSpread1->isEnabled());
        EXPECT_TRUE(WaitFor([&] { return w->vaSpread1->hasFocus(); }));
    }
    // A lookup window that picks the customer with the barcode (or closes without a pick).
    void pickInLookup(const QString& barcode)
    {
        // Stands in for the lookup window. It runs the statement the search left behind, then
        // answers through the two globals the panel reads: HelpParams.Result for whether there was
        // a pick and CustPickResult for the barcode. The barcode is captured by value because the
        // handler runs long after this call has returned.
        RegisterModalWindow(QStringLiteral("frmCust"), [this, barcode](QWidget*) {
            listed = found(CustomerSearchConn());
            HelpParams.Result = barcode.isEmpty() ? 0 : 1;
            CustPickResult = {Currency(), barcode};
        });
    }
    // Filled only when the lookup opens. A search that never gets that far leaves the list of the
    // previous one.
    QList<int> listed;
};

TEST_P(CustomerPanel, KeysF1ToF5ChooseTheKindStoredPerCashier)
{
    frmMain& s = openPanel();
    EXPECT_TRUE(s.CstSeltOpt[1]->isChecked()) << "a cashier without a stored kind starts at the barcode";
    EXPECT_EQ(s.CstSeekLbl->text(),
              QStringLiteral("[검색문자]고객번호일치, [/검색문자]고객번호일치,고객명&상호&바코드&전화&핸드폰부분일치, "
                             "[+검색문자]고객번호일치,전화&핸드폰부분일치, [-검색문자]전화&핸드폰뒷자리부터부분일치 --> "
                             "( '-','공백' 제외됨 ) "));
    // The keys are out of order so that each press changes the kind. The last one is F4, which
    // leaves 4 stored for this cashier and is what the reopened panel must show further down.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_F3, 3}, {Qt::Key_F5, 5}, {Qt::Key_F2, 2}, {Qt::Key_F4, 4},
                                            {Qt::Key_F1, 1}, {Qt::Key_F4, 4}};
    for (const auto& [key, kind] : keys) {
        QTest::keyClick(s.txtCstNo, key);
        EXPECT_TRUE(s.CstSeltOpt[kind]->isChecked()) << kind;
        // The kind is stored by the key press itself, while the panel is still open. No search or
        // Enter is needed to keep it.
        EXPECT_EQ(GetEnvInt(QStringLiteral("demo"), QStringLiteral("PosCstFrm")), kind);
        EXPECT_TRUE(s.fraCST->isVisible());
    }
    QTest::keyClick(s.txtCstNo, Qt::Key_Escape);
    closedAndBack();

    // Another cashier keeps a kind of their own; each finds theirs when the panel opens.
    LoginUser.LogID = QStringLiteral("kim");
    openPanel();
    // Kind 2 for "kim" must leave the 4 of "demo" alone. Both are read back after the login has
    // changed back.
    QTest::keyClick(s.txtCstNo, Qt::Key_F2);
    QTest::keyClick(s.txtCstNo, Qt::Key_Escape);
    LoginUser.LogID = QStringLiteral("demo");
    openPanel();
    EXPECT_TRUE(s.CstSeltOpt[4]->isChecked());
    EXPECT_EQ(GetEnvInt(QStringLiteral("kim"), QStringLiteral("PosCstFrm")), 2);
    EXPECT_EQ(GetEnvInt(QStringLiteral("demo"), QStringLiteral("PosCstFrm")), 4);
    EXPECT_TRUE(ModalWindowCalls().isEmpty());
}

TEST_P(CustomerPanel, NoSearchNoRowsOrNoPickHandsNothingOver)
{
    std::vector<int> dispatched;
    // Takes the place of the grid's key handling and notes each key passed to it, so an empty list
    // at the end means that nothing was handed over.
    SetSaleKeyDownOverride([&](int& key, int&) { dispatched.push_back(key); });
    pickInLookup(QString());
    struct Case {
        QString text;
        bool lookup;   // frmCust opens
    };
    const Case cases[] = {{QStringLiteral("/"), false},
                          {QStringLiteral("+"), false},
                          {QStringLiteral("-"), false},
                          {QString(), false},
                          {QStringLiteral("/nobody"), false},
                          {QStringLiteral("/kim's"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ClearModalWindowCalls();
        frmMain& s = openPanel();
        type(c.text);
        QTest::keyClick(s.txtCstNo, Qt::Key_Return);
        closedAndBack();
        EXPECT_EQ(ModalWindowCalls().size(), c.lookup ? 1 : 0);
        // The statement is gone after each round, also after the one where the lookup really used
        // it.
        EXPECT_TRUE(CustomerSearchText.isEmpty());
    }
    EXPECT_TRUE(dispatched.empty());
    EXPECT_TRUE(auditRows(kLogCustomerSet).isEmpty());
    // Finding nobody is an ordinary outcome and shows no message, unlike a search that fails.
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(CustomerPanel, AFailingSearchSaysSoInsteadOfFindingNobody)
{
    FailureLog log;
    // A pick is prepared although the lookup must not open: if it did, the barcode would be handed
    // over and the checks on the window calls and audit rows would notice.
    pickInLookup(QStringLiteral("2900000010017"));
    ClearModalWindowCalls();
    frmMain& s = openPanel();
    type(QStringLiteral("/kim's"));
    // Set only around the Enter key, so that opening the panel and the checks afterwards run
    // without the failure. The hook throws before a statement naming the customer table can be
    // answered.
    SetStatementHook([](const QString& sql) {
        if (sql.contains(QStringLiteral("CstCode"), Qt::CaseInsensitive))
            throw PosError(-1, QStringLiteral("ERROR:  relation \"cstcode\" does not exist"));
    });
    QTest::keyClick(s.txtCstNo, Qt::Key_Return);
    SetStatementHook({});
    closedAndBack();
    EXPECT_TRUE(ModalWindowCalls().isEmpty());
    EXPECT_TRUE(auditRows(kLogCustomerSet).isEmpty());
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("고객을 찾지 못했습니다.")));
    ExpectFailureBox(services.msg.boxes[0], log.text(), QStringLiteral("relation \"cstcode\" does not exist"),
                     QStringLiteral("고객검색"));
}

TEST_P(CustomerPanel, APickGoesIntoTheFirstFreeRowWhereverTheCursorStands)
{
    // Rows 1 and 2 get a goods key and the cursor is put on row 1. The pick therefore has to look
    // for row 3 by itself instead of using the active row.
    frmMain& s = open();
    cell(1, ColCode, QStringLiteral("8801234567893"));
    cell(1, ColGoodsKey, QStringLiteral("5"));
    cell(2, ColCode, QStringLiteral("8801234567894"));
    cell(2, ColGoodsKey, QStringLiteral("6"));
    // The cashier stood on the first line when pressing F2.
    s.vaSpread1->setRow(1);
    s.vaSpread1->setCol(ColQty);
    s.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);

    struct Call {
        int key, shift, row, col;
        QString code;
        int16_t source;
    };
    std::vector<Call> calls;
    // Runs in place of the grid's handler and records the state at the moment of the hand-over:
    // the active cell, the code already written there and CstPickSource. Read after the Enter
    // these would be too late, because the cursor has moved on and the source has been set back.
    SetSaleKeyDownOverride([&](int& key, int& shift) {
        platform::SpreadGrid& g = *s.vaSpread1;
        calls.push_back({key, shift, g.activeRow(), g.activeCol(), cell(g.activeRow(), ColCode), s.CstPickSource});
        // The grid's customer path: the customer loaded, the cursor on the next row.
        CurrentCstRec.CcdKey = Currency::fromInt(1);
        // The number and name put here are the ones the audit record is expected to carry at the
        // end.
        CurrentCstRec.CcdNo = Currency::fromInt(12);
        CurrentCstRec.CcdName = QStringLiteral("Kim's Mart");
        g.setRow(g.activeRow() + 1);
        g.setCol(ColCode);
        g.setAction(platform::SpreadGrid::ActionActiveCell);
    });
    pickInLookup(QStringLiteral("2900000000012"));
    openPanel();
    typeHangul(QStringLiteral("/김"));
    type(QStringLiteral("'"));   // no one: the search finds nobody and the panel closes
    QTest::keyClick(s.txtCstNo, Qt::Key_Return);
    closedAndBack();
    EXPECT_TRUE(calls.empty());

    openPanel();
    type(QStringLiteral("/"));
    typeHangul(QStringLiteral("김철"));
    type(QStringLiteral("su"));   // "/김철su": nobody either
    QTest::keyClick(s.txtCstNo, Qt::Key_Return);
    EXPECT_TRUE(calls.empty());

    // The mobile of customer 12 is compared as 01012345678, so "0101234" would match while
    // "010-1234" does not.
    openPanel();
    type(QStringLiteral("+010-1234"));   // "-" kept in the text: nobody's number holds it
    QTest::keyClick(s.txtCstNo, Qt::Key_Return);
    EXPECT_TRUE(calls.empty());

    openPanel();
    type(QStringLiteral("/Kim's"));
    QTest::keyClick(s.txtCstNo, Qt::Key_Return);
    closedAndBack();
    EXPECT_EQ(listed, QList<int>{12});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].key, platform::vbKeyReturn);
    EXPECT_EQ(calls[0].shift, 0);
    EXPECT_EQ(calls[0].row, 3);
    EXPECT_EQ(calls[0].col, ColCode);
    EXPECT_EQ(calls[0].code, QStringLiteral("2900000000012"));
    // The source is 2 only while the handler runs. It must be back at 1 afterwards, so that the
    // next code entered in the grid does not count as a pick from the panel.
    EXPECT_EQ(calls[0].source, 2);
    EXPECT_EQ(s.CstPickSource, 1);
    EXPECT_EQ(cell(1, ColCode), QStringLiteral("8801234567893")) << "the cursor's line is untouched";
    EXPECT_EQ(auditRows(kLogCustomerSet), QStringList{QStringLiteral("3|2,12,Kim's Mart")});
    // Both the statement and the picked barcode are cleared after the hand-over, so neither can
    // leak into a later search.
    EXPECT_TRUE(CustomerSearchText.isEmpty());
    EXPECT_TRUE(CustPickResult.Text.isEmpty());
}

TEST_P(CustomerPanel, AHangulNamePicksAndAFullGridTakesNothing)
{
    frmMain& s = open();
    int dispatched = 0;
    SetSaleKeyDownOverride([&](int&, int&) { ++dispatched; });
    pickInLookup(QStringLiteral("2900000000034"));
    openPanel();
    type(QStringLiteral("/"));
    // The stored name is "김 철수" with a blank. It matches because blanks in the name are dropped
    // for the comparison.
    typeHangul(QStringLiteral("김철수"));
    QTest::keyClick(s.txtCstNo, Qt::Key_Return);
    EXPECT_EQ(listed, QList<int>{34});
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(cell(1, ColCode), QStringLiteral("2900000000034"));
    EXPECT_EQ(auditRows(kLogCustomerSet).size(), 1);

    // A goods key in each row leaves no free one. The next search still finds customer 34, but the
    // pick is dropped: the handler count and the audit rows both stay at one.
    for (int row = 1; row <= kSaleGridRows; ++row)
        cell(row, ColGoodsKey, QStringLiteral("9"));
    openPanel();
    type(QStringLiteral("34"));
    QTest::keyClick(s.txtCstNo, Qt::Key_Return);
    closedAndBack();
    EXPECT_EQ(listed, QList<int>{34});
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(auditRows(kLogCustomerSet).size(), 1);
}

// Records the membership lookups.
class RecordingOneMoa : public OneMoaLink {
public:
    // Both calls go into one list, so the test also sees their order: the phone number is looked
    // up first, then the panel is shown.
    QStringList calls;
    void ReadCstOneMoa(const QString& phone) override { calls << phone; }
    void ShowOneMoaPanel(frmMain&) override { calls << QStringLiteral("show"); }
};

TEST_P(CustomerPanel, ThePanelShowsTheCustomerAndAsksTheMembershipByA010Number)
{
    frmMain& s = open();
    RecordingOneMoa onemoa;
    SetOneMoaLink(&onemoa);
    // A reference to the global record the panel reads, so each change to c below takes effect at
    // the next ShowCstPanel.
    CstCodeRow& c = CurrentCstRec;
    c.CcdKey = Currency::fromInt(1);
    c.CcdNo = Currency::fromInt(12);
    c.CcdName = QStringLiteral("Kim's Mart");
    c.CcdEMail = QStringLiteral("김상회");
    c.CcdSss5 = 2;
    c.CcdDegree = 4;
    c.CcdBarcode = QStringLiteral("2900000000012");
    // The 010 number sits in the telephone field and the mobile field has an 011 one, so the
    // lookup must ask with the telephone.
    c.CcdTel = QStringLiteral("010-5555-6666");
    c.CcdHp = QStringLiteral("011-123-4567");
    c.CcdBank = QStringLiteral("한빛은행");
    c.CcdJuso = QStringLiteral("서울");
    c.CcdVelda = Currency::fromInt(1234567);
    // A zero amount leaves its label empty instead of showing "0".
    c.CcdJumsu = Currency();
    c.CcdLpdate = QStringLiteral("20210714");

    ShowCstPanel(s);   // no membership client code: nobody asked
    EXPECT_EQ(s.lblCcdNo->text(), QStringLiteral("12"));
    EXPECT_EQ(s.lblCcdName->text(), QStringLiteral("Kim's Mart"));
    EXPECT_EQ(s.lblCcdComp->text(), QStringLiteral("김상회"));
    EXPECT_EQ(s.lblCcdStat->text(), QStringLiteral("중지"));
    EXPECT_EQ(s.lblCcdDegree->text(), QStringLiteral("VIP고객"));
    EXPECT_EQ(s.lblCcdBarcode->text(), QStringLiteral("290 0000 00001 2"));
    EXPECT_EQ(s.lblCcdTele->text(), QStringLiteral("010-5555-6666"));
    EXPECT_EQ(s.lblCcdHp->text(), QStringLiteral("011-123-4567"));
    EXPECT_EQ(s.lblCcdBank->text(), QStringLiteral("한빛은행"));
    EXPECT_EQ(s.lblCcdJuso->text(), QStringLiteral("서울"));
    EXPECT_EQ(s.lblCcdVelda->text(), QStringLiteral("1,234,567"));
    EXPECT_TRUE(s.lblCcdJumsu->text().isEmpty());
    EXPECT_EQ(s.lblCcdLpDate->text(), QStringLiteral("2021.07.14"));
    EXPECT_TRUE(onemoa.calls.isEmpty());

    // The customer record is unchanged from the call above. The client code alone turns the
    // membership lookup on.
    OneMoaClientCode = QStringLiteral("C01");
    ShowCstPanel(s);
    EXPECT_EQ(onemoa.calls, (QStringList{QStringLiteral("010-5555-6666"), QStringLiteral("show")}));

    // Without a barcode the membership member goes, whatever the numbers.
    onemoa.calls.clear();
    OneMoaMember.OneMoaPersonCode = QStringLiteral("M1");
    s.OneMoaNoLbl->setText(QStringLiteral("M1"));
    // A barcode made only of blanks counts as none. State 4 and grade 5 lie just past the named
    // values, so the labels filled earlier must be emptied and not keep their old text.
    c.CcdBarcode = QStringLiteral("   ");
    c.CcdSss5 = 4;
    c.CcdDegree = 5;
    ShowCstPanel(s);
    EXPECT_TRUE(onemoa.calls.isEmpty());
    EXPECT_TRUE(OneMoaMember.OneMoaPersonCode.isEmpty());
    EXPECT_TRUE(s.OneMoaNoLbl->text().isEmpty());
    EXPECT_TRUE(s.lblCcdStat->text().isEmpty());
    EXPECT_TRUE(s.lblCcdDegree->text().isEmpty());

    // Neither number a mobile one: the member stays as it was.
    OneMoaMember.OneMoaPersonCode = QStringLiteral("M2");
    // The barcode is back, so only the numbers decide now: 02 and 011 are both no 010 number.
    // Nobody is asked, and M2 stays, in contrast to the missing barcode above, which cleared M1.
    c.CcdBarcode = QStringLiteral("2900000000012");
    c.CcdTel = QStringLiteral("02-123-4567");
    ShowCstPanel(s);
    EXPECT_TRUE(onemoa.calls.isEmpty());
    EXPECT_EQ(OneMoaMember.OneMoaPersonCode, QStringLiteral("M2"));
}

ZEVPOS_DB_TEST(CustomerPanel);

} // namespace
