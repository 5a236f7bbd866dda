// The account panel of the sales screen with real key events on both engines: what leaving the
// account box applies, the balance frame, and the account lookup with its audit rows.
#include "screen_fixture.h"

#include "platform/colors.h"
#include "lookup/sale_partner_lookup.h"
#include "lookup/frm_trs_io_day.h"
#include "platform/grid.h"
#include "sale/account_panel.h"
#include "screen/modal_windows.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// Drives the account box of an opened sales screen and reads back SaleTrs, the labels, the audit
// rows and the message boxes. typeAccount goes through real focus and key events, so whatever the
// screen hangs on entering and leaving the box runs too. ledger and slip write the rows the
// balance is added up from, for the account with key 7, which is the number 123 on the screen.
class AccountPanel : public ScreenTest {
protected:
    // Types into the account box as the cashier does and leaves it with Enter.
    void typeAccount(const QString& text)
    {
        // Focus comes before the two checks, because the colour and the selection belong to a box
        // that has the keyboard.
        focus(w->txtTrsNo);
        EXPECT_EQ(platform::BackColor(w->txtTrsNo), 0x00C0FFFFu) << "light yellow while typing";
        EXPECT_EQ(w->txtTrsNo->selectedText(), w->txtTrsNo->text()) << "the whole text is selected";
        // Select all and delete, so that an empty text really leaves an empty box. keyClicks with
        // an empty string sends nothing, and the old number would otherwise stay.
        QTest::keyClick(w->txtTrsNo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->txtTrsNo, Qt::Key_Delete);
        QTest::keyClicks(w->txtTrsNo, text);
        QTest::keyClick(w->txtTrsNo, Qt::Key_Return);
        // The grid having the keyboard is the sign that leaving the box has gone through. A
        // failing ASSERT here ends only this helper, and the calling test runs on.
        ASSERT_TRUE(WaitFor([&] { return w->vaSpread1->hasFocus(); }));
    }
    // One ledger row of 2 July 2021 in that month's table. In the balance mcMisu is added and
    // miMiji is taken off: 50000 and 20000 give 30,000.
    void ledger(long long mcMisu, long long miMiji)
    {
        insert(QStringLiteral("TrsMast2107"),
               {{"TmsYear", 2021}, {"TmsMon", 7}, {"TmsDay", 2}, {"TmsTrsKey", 7}, {"TmsDate", u"20210702"},
                {"TmsMcMisu", mcMisu}, {"TmsMiMiji", miMiji}},
               "TrsMast");
    }
    // One slip of 3 July for the same account. In the balance oisang is added and rGum is taken
    // off, and a slip with junsong 0 stays out of it.
    void slip(int no, long long oisang, long long rGum, int junsong, int sss2)
    {
        insert(QStringLiteral("PanChit2107"),
               {{"PctYear", 2021}, {"PctMon", 7}, {"PctDay", 3}, {"PctChtNo", no}, {"PctTrsKey", 7},
                {"PctOisang", oisang}, {"PctRGum", rGum}, {"PctJunsong", junsong}, {"PctSss2", sss2}},
               "PanChit");
    }
};

// Three inputs that name no account all lead to number 88000, key 1, without a message.
TEST_P(AccountPanel, EmptyZeroOrLettersBecomeTheWalkInAccount)
{
    frmMain& s = open();
    // Each round first sets account 123, so the return to 88000 is a real change and not what the
    // round before left behind.
    for (const QString& typed : {QString(), QStringLiteral("0"), QStringLiteral("abc")}) {
        SCOPED_TRACE(typed.toStdString());
        typeAccount(QStringLiteral("123"));
        ASSERT_EQ(SaleTrs.TcdNo, Currency::fromInt(123));
        // Drops the row that entering 123 wrote, so the list below holds just the one row of the
        // second entry.
        clearAudit();
        typeAccount(typed);
        EXPECT_EQ(s.txtTrsNo->text(), QStringLiteral("88000"));
        EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(88000));
        EXPECT_EQ(SaleTrs.TcdKey, Currency::fromInt(1));
        EXPECT_EQ(s.lblTrsName->text(), QStringLiteral("일반고객"));
        EXPECT_EQ(platform::BackColor(s.txtTrsNo), platform::kWinWhite);
        // The audit text is a number, a bar, then account number and name. The leading number is 1
        // here and 3 when the lookup is closed without a pick.
        EXPECT_EQ(auditRows(kLogAccountSet), QStringList{QStringLiteral("1|88000,일반고객")});
    }
    EXPECT_TRUE(services.msg.boxes.empty());
}

// A number that is not found changes the box but not the sale: SaleTrs and both labels stay with
// the account entered before.
TEST_P(AccountPanel, UnknownNumberEmptiesTheBoxAndKeepsTheAccount)
{
    frmMain& s = open();
    typeAccount(QStringLiteral("123"));
    clearAudit();
    typeAccount(QStringLiteral("999"));
    EXPECT_TRUE(s.txtTrsNo->text().isEmpty());
    EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(123));
    EXPECT_EQ(SaleTrs.TcdName, QStringLiteral("한빛상사"));
    EXPECT_EQ(s.lblTrsName->text(), QStringLiteral("한빛상사"));
    EXPECT_EQ(s.lblTrsPsn->text(), QStringLiteral("이담당"));
    EXPECT_EQ(s.Combo1->currentIndex(), -1);
    // The audit row has no number before the comma, like the emptied box, while the name is that
    // of the account still in force.
    EXPECT_EQ(auditRows(kLogAccountSet), QStringList{QStringLiteral("1|,한빛상사")});
    EXPECT_TRUE(services.msg.boxes.empty());
    // Left empty once more, it is the walk-in account again.
    typeAccount(QString());
    EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(88000));
}

// More than ten significant digits bring a message and keep the cashier in the box. Up to ten
// digits go to the search, and the number may then be unknown.
TEST_P(AccountPanel, NumberLongerThanTheColumnIsRefusedAndTheBoxKeepsIt)
{
    frmMain& s = open();
    typeAccount(QStringLiteral("123"));
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {
        {"12345678901", true},            // eleven digits: more than TcdNo holds
        {"123456789012345", true},        // fifteen: once read as an overflow
        {"99999999999999999999", true},   // twenty
        {"00000000000123", false},        // leading zeros are no digits of the number
        {"9999999999", false},            // ten digits: unknown, emptied without a word
    };
    // The keys are sent here and not through typeAccount, since that helper expects the grid to
    // get the keyboard and a refused number keeps it in the box. The fourteen characters of
    // 00000000000123 come down to three digits, so they pass and find account 123 again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Messages of the case before must go, or the count of one below would be wrong.
        services.msg.boxes.clear();
        focus(s.txtTrsNo);
        QTest::keyClick(s.txtTrsNo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(s.txtTrsNo, Qt::Key_Delete);
        QTest::keyClicks(s.txtTrsNo, QLatin1String(c.typed));
        QTest::keyClick(s.txtTrsNo, Qt::Key_Return);
        if (c.refused) {
            // The wait comes before the count, so that reading boxes[0] cannot run ahead of the
            // message.
            ASSERT_TRUE(WaitFor([&] { return !services.msg.boxes.empty(); }));
            ASSERT_EQ(services.msg.boxes.size(), 1u);
            EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("거래처 번호는 10자리까지입니다. 번호를 확인하십시오."));
            EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("거래처"));
            // The box keeps the number, selected, with the keyboard.
            ASSERT_TRUE(WaitFor([&] { return s.txtTrsNo->hasFocus() && s.txtTrsNo->hasSelectedText(); }));
            EXPECT_EQ(s.txtTrsNo->text(), QLatin1String(c.typed));
            EXPECT_EQ(s.txtTrsNo->selectedText(), s.txtTrsNo->text());
        } else {
            // An accepted entry moves on to the grid without a message, for the known 123 as well
            // as for the unknown ten digits.
            ASSERT_TRUE(WaitFor([&] { return s.vaSpread1->hasFocus(); }));
            EXPECT_TRUE(services.msg.boxes.empty());
        }
        EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(123));   // the account before stays the sale's
        EXPECT_EQ(SaleTrs.TcdName, QStringLiteral("한빛상사"));
    }
}

// Takes one screen through three states: real account online, walk-in account, real account
// offline. The frame may show in the first only.
TEST_P(AccountPanel, BalanceFrameOnlyOnlineAndForRealAccounts)
{
    // Slip 2 is the trap in these rows: were its 9,999 counted in, the balance would read 42,999
    // and not 33,000.
    ledger(50000, 20000);
    slip(1, 7000, 0, 1, 0);
    slip(2, 9999, 0, 0, 0);     // not on the server yet
    slip(3, 0, 4000, 1, 9);     // a collection
    frmMain& s = open();
    // On opening the sale is on the walk-in account, which has no balance to show.
    EXPECT_FALSE(s.frmTrsMast->isVisible());

    typeAccount(QStringLiteral("123"));
    EXPECT_TRUE(s.frmTrsMast->isVisible());
    EXPECT_EQ(s.lblTrsMisu->text(), QStringLiteral("33,000"));   // 50,000 - 20,000 + 7,000 - 4,000
    EXPECT_TRUE(s.cmdTrsMast->isVisible());

    // Picks a price level by hand, so that the -1 after the walk-in account proves a reset and not
    // an untouched box.
    s.Combo1->setCurrentIndex(2);
    typeAccount(QStringLiteral("88000"));
    EXPECT_FALSE(s.frmTrsMast->isVisible());
    EXPECT_EQ(s.Combo1->currentIndex(), -1);

    // Offline: name and contact person, no balance.
    PosOnLineMode = 2;
    // The same account that showed 33,000 above, so the online mode alone makes the difference.
    typeAccount(QStringLiteral("123"));
    EXPECT_FALSE(s.frmTrsMast->isVisible());
    EXPECT_EQ(s.lblTrsName->text(), QStringLiteral("한빛상사"));
    EXPECT_EQ(s.lblTrsPsn->text(), QStringLiteral("이담당"));
    EXPECT_TRUE(services.msg.boxes.empty());
}

// A balance that cannot be read must not undo the account: one error message, no frame, and the
// sale still goes to 123.
TEST_P(AccountPanel, FailingBalanceShowsTheAccountLookupsError)
{
    conn().execute(QStringLiteral("DROP TABLE PanChit2107"));
    frmMain& s = open();
    typeAccount(QStringLiteral("123"));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("거래처"));
    // The mask 0x70 keeps the icon bits of the message style, so the check does not depend on
    // which buttons the box has.
    EXPECT_EQ(services.msg.boxes[0].style & 0x70, int(platform::vbCritical));
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("오류번호:")));
    EXPECT_TRUE(services.msg.boxes[0].text.contains(QStringLiteral("\r\n오류내용:")));
    // The account was read before the balance failed; the audit row still goes in.
    EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(123));
    EXPECT_FALSE(s.frmTrsMast->isVisible());
    // The audit was not cleared in this test, so the row written while the screen opened counts as
    // well.
    EXPECT_EQ(auditRows(kLogAccountSet).size(), 2);   // the load's and this one
}

// Closing the lookup without choosing leaves the account alone, but it still writes an audit row
// and empties the goods code cell the cursor was on.
TEST_P(AccountPanel, LookupClosedWithoutAPickWritesOneRowAndClearsTheCodeCell)
{
    frmMain& s = open();
    clearAudit();
    // The code is put in row 3, column 1 and that cell is made active, because the active row is
    // the one whose code is expected to go.
    cell(3, 1, QStringLiteral("2800"));
    s.vaSpread1->setRow(3);
    s.vaSpread1->setCol(1);
    s.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
    HelpParams.Result = 1;   // a stale result is not taken for a pick
    QTest::mouseClick(s.TrsHelpCmd, Qt::LeftButton);
    // ModalWindowCalls lists the windows asked for by name, which shows that the button opened the
    // lookup once.
    EXPECT_EQ(ModalWindowCalls(), QStringList{QStringLiteral("frmTrsHelp")});
    EXPECT_EQ(HelpParams.Mode, 1);
    EXPECT_EQ(HelpParams.Side, 2);
    EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(88000));
    EXPECT_TRUE(cell(3, 1).isEmpty());
    EXPECT_EQ(auditRows(kLogAccountSet), QStringList{QStringLiteral("3|88000,일반고객")});
    // The button and the scan timer must work again after the window closes; left off, the cashier
    // could neither search again nor scan.
    EXPECT_TRUE(s.TrsHelpCmd->isEnabled());
    EXPECT_TRUE(s.ports.tmrScan.enabled());
}

// The handler registered below plays the cashier in the lookup. It is used twice, first from the
// button with a price level, then from F1 without one.
TEST_P(AccountPanel, APickWritesTwoRowsAndTakesTheLevel)
{
    frmMain& s = open();
    clearAudit();
    HelpParamsRec asked;
    bool scanningWhileOpen = true;
    Currency picked;
    int level = 0;
    // Runs while the caller waits for the window. HelpParams is copied first, since the answer is
    // written into the same record and would cover what was asked. picked and level are captured
    // by reference, so the test can change the answer between the two calls without registering
    // again.
    RegisterModalWindow(QStringLiteral("frmTrsHelp"), [&](QWidget*) {
        asked = HelpParams;
        scanningWhileOpen = s.ports.tmrScan.enabled();
        SalePriceLevel = level;   // the cashier's F-key in the lookup
        HelpParams.Result = 1;
        HelpParams.Number = picked;
    });

    // The "?" button, with the second price level chosen in the lookup.
    picked = Currency::fromInt(123);
    level = 2;
    QTest::mouseClick(s.TrsHelpCmd, Qt::LeftButton);
    EXPECT_EQ(asked.Mode, 1);
    EXPECT_EQ(asked.Side, 2);
    EXPECT_TRUE(asked.Text.isEmpty());
    EXPECT_TRUE(asked.PsnKey.isZero());
    // The scan timer rests while the lookup is open and is running again once it has closed.
    EXPECT_FALSE(scanningWhileOpen);
    EXPECT_TRUE(s.ports.tmrScan.enabled());
    EXPECT_EQ(s.txtTrsNo->text(), QStringLiteral("123"));
    EXPECT_EQ(SaleTrs.TcdKey, Currency::fromInt(7));
    // A pick leaves two identical rows, where closing without one leaves a single row that starts
    // with 3.
    EXPECT_EQ(auditRows(kLogAccountSet), QStringList(2, QStringLiteral("1|123,한빛상사")));
    // The box for the price level follows SalePriceLevel: level 2 selects index 2, while level 0
    // further down shows as no selection, -1.
    EXPECT_EQ(s.Combo1->currentIndex(), 2);
    EXPECT_EQ(SalePriceLevel, 2);
    EXPECT_EQ(HalinFlag, 0) << "a price level turns the discount off";
    EXPECT_TRUE(WaitFor([&] { return s.vaSpread1->hasFocus(); }));

    // F1 in the account box, back to the walk-in account at the standard price.
    clearAudit();
    picked = Currency::fromInt(88000);
    level = 0;
    focus(s.txtTrsNo);
    QTest::keyClick(s.txtTrsNo, Qt::Key_F1);
    // The calls add up over the whole test: one from the button, one from F1.
    EXPECT_EQ(ModalWindowCalls().size(), 2);
    EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(88000));
    EXPECT_EQ(s.Combo1->currentIndex(), -1);
    EXPECT_EQ(auditRows(kLogAccountSet), QStringList(2, QStringLiteral("1|88000,일반고객")));
    EXPECT_TRUE(s.txtTrsNo->hasFocus()) << "the cashier stays in the box";
    // Takes the handler out again. It holds references to local variables of this test, which are
    // gone when the test returns.
    RegisterModalWindow(QStringLiteral("frmTrsHelp"), {});
}

// Runs the lookup window itself and not a handler of the test, from the click on the button to the
// account in the sale.
TEST_P(AccountPanel, TheRealLookupLoadsASevenDigitPartnerWholeAtItsLevel)
{
    frmMain& s = open();
    createTables({"PsnCode"});
    // Key 9 and number 1234567 differ on purpose: the box and TcdNo must carry the whole seven
    // digits, TcdKey the key.
    insert(QStringLiteral("TrsCode"), {{"TcdKey", 9}, {"TcdNo", 1234567}, {"TcdIO", 1},
                                      {"TcdName", QStringLiteral("칠자리상사")}, {"TcdSel2", 3}});
    RegisterSaleLookups();
    bool picked = false;
    // The click on the button does not return while the modal lookup is open. The timer fires
    // inside the window's own event loop and works it from there.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Null as long as no lookup is the active modal window; the tick then does nothing and the
        // next one tries again.
        auto* w = qobject_cast<frmTrsHelp*>(QApplication::activeModalWidget());
        if (!w || picked)
            return;
        // Set before the keys are sent, so that a tick arriving while they are handled does not
        // send them a second time.
        picked = true;
        // Rows of this grid count from 1. The partner is looked for by name in column 2, so the
        // test does not depend on the order of the list.
        for (int r = 1; r <= w->vaSpread1->maxRows(); ++r) {
            w->vaSpread1->setRow(r);
            w->vaSpread1->setCol(2);
            if (w->vaSpread1->text() == u"칠자리상사")
                w->vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
        }
        // F3 goes to the window and asks for price level 3; Return goes to the grid and takes the
        // active row.
        QTest::keyClick(w, Qt::Key_F3);
        QTest::keyClick(w->vaSpread1, Qt::Key_Return);
    });
    driver.start(10);
    QTest::mouseClick(s.TrsHelpCmd, Qt::LeftButton);
    driver.stop();
    // Without this check a lookup that never opened would show up only as wrong account values
    // further down.
    EXPECT_TRUE(picked);
    EXPECT_EQ(s.txtTrsNo->text(), QStringLiteral("1234567"));
    EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(1234567));
    EXPECT_EQ(SaleTrs.TcdKey, Currency::fromInt(9));
    EXPECT_EQ(SalePriceLevel, 3);
    EXPECT_EQ(s.Combo1->currentIndex(), 3);
    // Empties the three names again, so that later tests do not open the real windows and wait in
    // them.
    for (const char* name : {"frmTrsHelp", "frmCust", "KeyPadAllFrm"})
        RegisterModalWindow(QString::fromLatin1(name), {});
}

// 원장보기 opens the ledger of the account the panel shows, whatever account the customer record
// carries (none for an account typed in, or another customer's).
TEST_P(AccountPanel, LedgerButtonShowsTheLedgerOfThePanelsAccount)
{
    // Three accounts with three different amounts, so the amount shown tells whose ledger was
    // opened. Key 0 is there for the record without an account: looking that up would show 100.
    for (const auto& [key, misu] : {std::pair{7, 700}, std::pair{9, 900}, std::pair{0, 100}})
        insert(QStringLiteral("TrsMast2107"),
               {{"TmsYear", 2021}, {"TmsMon", 7}, {"TmsDay", 2}, {"TmsTrsKey", key}, {"TmsDate", u"20210702"},
                {"TmsMcMisu", misu}},
               "TrsMast");
    frmMain& s = open();
    typeAccount(QStringLiteral("123"));
    ASSERT_TRUE(s.cmdTrsMast->isVisible());
    std::vector<QStringList> shown;
    // Builds the real ledger window and reads its table straight after construction, without
    // showing it. Cells with no item count as empty text.
    RegisterModalWindow(QStringLiteral("frmTrsIODay"), [&](QWidget* parent) {
        frmTrsIODay ledger(parent);
        for (int r = 0; r < ledger.vaSpread1->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < ledger.vaSpread1->columnCount(); ++c)
                row << (ledger.vaSpread1->item(r, c) ? ledger.vaSpread1->item(r, c)->text() : QString());
            shown.push_back(row);
        }
    });
    // One line for the day and one for the total, both 700, which is the amount of key 7 alone.
    const std::vector<QStringList> account7 = {{"2021.07.02", "", "", "", "700"}, {"합      계", "", "", "", "700"}};
    const struct {
        const char* name;
        int customerAccount;
    } cases[] = {{"account typed in, no customer account", 0}, {"another customer's account on the record", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes the customer record just before the click, while the panel stays on 123. A
        // ledger taken from the record would show 100 or 900.
        CurrentCstRec.CcdTrsKey = Currency::fromInt(c.customerAccount);
        shown.clear();
        s.cmdTrsMast->click();
        EXPECT_EQ(shown, account7);
    }
    RegisterModalWindow(QStringLiteral("frmTrsIODay"), {});
    EXPECT_TRUE(services.msg.boxes.empty());
}

// Clearing the customer also resets the account, the points amount and the OneMoa member. Each is
// given a value first, because a field that was empty anyway would prove nothing.
TEST_P(AccountPanel, ClearCstPanelPutsTheWalkInAccountBack)
{
    frmMain& s = open();
    typeAccount(QStringLiteral("123"));
    ASSERT_TRUE(s.frmTrsMast->isVisible());
    CurrentCstRec.CcdKey = Currency::fromInt(5);
    s.lblCcdName->setText(QStringLiteral("손님"));
    PointsExcludedAmount = Currency::fromInt(100);
    OneMoaMember.OneMoaPersonCode = QStringLiteral("M1");
    clearAudit();
    ClearCstPanel(s, 0);
    EXPECT_EQ(SaleTrs.TcdNo, Currency::fromInt(88000));
    EXPECT_EQ(s.txtTrsNo->text(), QStringLiteral("88000"));
    EXPECT_FALSE(s.frmTrsMast->isVisible());
    EXPECT_TRUE(CurrentCstRec.CcdKey.isZero());
    EXPECT_TRUE(s.lblCcdName->text().isEmpty());
    EXPECT_TRUE(PointsExcludedAmount.isZero());
    EXPECT_TRUE(OneMoaMember.OneMoaPersonCode.isEmpty());
    // The walk-in account is put back with an audit row of its own, the same as when the cashier
    // types it.
    EXPECT_EQ(auditRows(kLogAccountSet), QStringList{QStringLiteral("1|88000,일반고객")});
}

// A TEST_P runs only once its suite is instantiated. Without this line the tests above would
// compile and not be run.
ZEVPOS_DB_TEST(AccountPanel);

} // namespace
