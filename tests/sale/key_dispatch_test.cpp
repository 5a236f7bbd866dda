// The key dispatcher on the real sales screen with real key events, on both engines: every road
// of a code typed into the code cell (barcodes, scale barcodes, goods numbers, customer cards,
// command codes, goods registration, notices) with its audit row and the customer display, the
// keyboard types' translations, letters and modified keys as shortcut keys, nested calls and the
// common ending.
#include "core/cp949.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/cst_server.h"
#include "lookup/frm_err_disp.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/goods_entry.h"
#include "sale/frm_main.h"
#include "sale/holds.h"
#include "sale/key_dispatch.h"
#include "sale/login_sequence.h"
#include "sale/sale_grid.h"
#include "sale_screen_fixture.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/audit_queue.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"
#include "support/env_var.h"
#include "support/on_modal.h"
#include "support/pty_pair.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// Sentinel that display() writes behind whatever the screen has sent, to know where to stop
// reading. If the display output itself carried this byte, the read would end early and the rest
// would turn up in the next look.
const QByteArray kMarker("\x02");

// Fixture for the whole key road: a real sales screen on a seeded database, with the customer
// display wired to a pseudo-terminal that the tests read back. The line-key and command-code roads
// are replaced by recorders (lineKeys, commandCodes), so a test sees which road a key took without
// running what lies behind it.
class KeyDispatch : public SaleScreenTest {
protected:
    void SetUp() override
    {
        SaleScreenTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the seeding below would run on a fixture that was never set up.
        if (IsSkipped())
            return;
        SetSaleKeyDownOverride({});
        createTables({"GdsCode", "CmsCode", "BssCode", "BsnCode", "TrsPris", "CstCode", "CstCodeTs", "KeyCode",
                      "OmaGods", "ZevEnvironment", "TrsMast:TrsMast2107", "PanChit:PanChit2107"});
        // Customer 11 below carries account key 7 and so leads to this row; its number 123 is what
        // the sale must show once the card is read.
        insert(QStringLiteral("TrsCode"), {{"TcdKey", 7}, {"TcdNo", 123}, {"TcdName", QStringLiteral("한빛상사")}});
        // The goods cover the different code lengths, so each case can hit one row alone. The next
        // one is stored with its leading 0: twelve typed digits, 880999999999, have to be
        // completed to 0880999999999 to find it.
        goods(101, 1001, u"8801234567893", u"우유", 1500);
        goods(102, 1002, u"0880999999999", u"라면", 800);
        goods(103, 1003, u"12345670", u"껌", 500);
        // Goods 104 has no barcode, so it can be found by its number alone. Goods 108 does the
        // same for eight digits, a length that barcodes have too.
        goods(104, 1000000104LL, u"", u"두부", 2000);
        goods(105, 1005, u"12345", u"콩나물", 1000);
        goods(106, 1006, u"123456789", u"계란", 4500);
        goods(107, 1007, u"12345678901", u"식빵", 2500);
        goods(108, 10000108, u"", u"번호상품", 3000);
        // Scale goods are stored with zeros in place of the price and the check digit: 21, item
        // 12345, then six zeros. For 22 the item has four digits and is stored with a 0 in front,
        // 1234 as 01234, giving 2201234000000.
        goods(201, 2001, u"2112345000000", u"돼지고기", 100);
        goods(202, 2002, u"2201234000000", u"소고기", 0);
        setReg("PosJulGumSize2", 1);
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("PosJulBarcode")}, {"RegChar", QStringLiteral("2122")}});
        customer(QStringLiteral("CstCode"), 11, 5001, u"9990000000012", u"김고객", 7);
        // Customer 5002 is in CstCodeTs alone and 5001 in CstCode alone, so the customer number
        // found tells which table was searched. The two rows after this one share a barcode on
        // purpose, to bring up the notice about a card found twice.
        customer(QStringLiteral("CstCodeTs"), 12, 5002, u"9990000000029", u"이지점", 0);
        customer(QStringLiteral("CstCode"), 13, 5003, u"9990000000036", u"박중복", 0);
        customer(QStringLiteral("CstCode"), 14, 5004, u"9990000000036", u"최중복", 0);
        customer(QStringLiteral("CstCode"), 15, 5005, u"777777777", u"정아홉", 0);
        // Shortcut keys: "A" on keyboard type 2, "a" on type 0, Ctrl+B on type 1.
        key(0, 1, 'A', 0, 103);
        key(3, 1, 'a', 0, 105);
        key(1, 2, 'B', 2, 101);
        PosSettings.giSetJulsa = 10;

        pty = std::make_unique<PtyPair>();
        ASSERT_TRUE(pty->ok()) << pty->error.toStdString();
        // The 8 in the variable's name has to agree with DisplayPortNo, and both must be set
        // before open(), which is when the screen opens its port. The assertion at the end of
        // SetUp stops the test if that did not work.
        portVar = std::make_unique<EnvVar>("ZEVPOS_PORT_8", pty->a);
        DisplayPortNo = 8;
        DisplayPortSettings = QStringLiteral("9600,N,8,1");
        PosSettings.giSetDisp = 2;
        // Both recorders capture the fixture, so they must be taken out again before it is
        // destroyed; TearDown does that first. The first one notes the key and then runs onLineKey
        // if a test has set it; the second notes the code as it stands in the code cell.
        SetSaleKeyRoutesOverride(
            [this](frmMain&, SaleKeyEvent& ev) {
                lineKeys.push_back(ev.key);
                if (onLineKey)
                    onLineKey(ev);
            },
            [this](frmMain& s, SaleKeyEvent& ev) {
                commandCodes << GridGet(*s.vaSpread1, ev.row, ColCode);
                ev.handled = 0;
            });
        open();
        ASSERT_TRUE(w->ports.MSComm1.portOpen());
    }
    // GoogleTest calls this even after a skipped or failed SetUp, so it has to cope with a
    // half-built fixture: resetting an empty pointer does nothing, and the connection is closed
    // only if open. The port variable and the pseudo-terminal go last, so the display's far end is
    // still there while the base class tears down.
    void TearDown() override
    {
        SetSaleKeyRoutesOverride({}, {});
        ResetHoldRoadServices();
        if (CstServerConn.isOpen())
            CstServerConn.close();
        SaleScreenTest::TearDown();
        portVar.reset();
        pty.reset();
    }

    void goods(long long key, long long no, const char16_t* barcode, const char16_t* name, long long price)
    {
        conn().execute(QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdBarcode, GcdName, GcdMech) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {C(key), C(no), QString::fromUtf16(barcode), QString::fromUtf16(name), C(price)});
    }
    // The table name cannot be bound as a parameter, so it is put into the text, while the values
    // are bound. trsKey 0 stands for a customer without an account row here.
    void customer(const QString& table, long long key, long long no, const char16_t* barcode, const char16_t* name,
                  long long trsKey)
    {
        conn().execute(QStringLiteral("INSERT INTO %1 (CcdKey, CcdNo, CcdBarcode, CcdName, CcdTrsKey) "
                                      "VALUES (?, ?, ?, ?, ?)").arg(table),
                       {C(key), C(no), QString::fromUtf16(barcode), QString::fromUtf16(name), C(trsKey)});
    }
    // sel is not the keyboard type itself: the row with sel 0 is found on giSetKey 2, sel 3 on
    // giSetKey 0 and sel 1 on giSetKey 1. value is the character code and shift the modifier mask,
    // 2 for the Ctrl+B row.
    void key(int sel, int no, int value, int shift, long long goodsKey)
    {
        conn().execute(QStringLiteral("INSERT INTO KeyCode (KeySel, KeyNo, KeyValue, KeyGcdKey, GcdSss1) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {sel, no, value, C(goodsKey), shift});
    }
    void setReg(const char* k, int value)
    {
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QString::fromLatin1(k)}, {"RegInt", value}});
    }

    // Real keys into the widget that has the focus (the grid or its open editor).
    void type(const QString& text)
    {
        // The focus widget is asked for anew for each character, because the first one can open
        // the cell editor, which then takes the focus and has to get the rest. It must not be
        // null, which is why the notice handler below waits for the focus to come back before it
        // returns.
        for (QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(QApplication::focusWidget(), k, m); }
    QString at(int row, int col) { return GridGet(grid(), row, col); }
    // What the customer display received since the last look.
    QByteArray display()
    {
        // The marker goes out through the same port, so all the screen wrote earlier arrives ahead
        // of it. Reading takes the bytes away: a second call returns only what came since, and a
        // call whose result is dropped empties the line. The marker is not part of the result, so
        // a silent display gives an empty array.
        w->ports.MSComm1.output(kMarker);
        bool timedOut = false;
        const QByteArray got = pty->readPeerUntil(kMarker, &timedOut);
        EXPECT_FALSE(timedOut);
        return got;
    }
    QStringList boxes()
    {
        QStringList out;
        for (const MsgCall& m : services.msg.boxes)
            out << m.text;
        return out;
    }
    QStringList auditRows(int kind)
    {
        // Audit rows are written through a queue. Without this wait a row still on its way would
        // be missed, and the checks that no row was written would pass by accident. Each result
        // reads PlgNo, a bar, then the text, such as "1|101,1,1500,1500".
        WaitForQueuedPosLogs();
        QStringList out;
        for (Recordset r = conn().query(QStringLiteral("SELECT PlgNo, PlgText1 FROM PosLogs2107 WHERE PlgSel = ? "
                                                       "ORDER BY PlgSeq, PlgNo"),
                                        {kind});
             !r.eof(); r.moveNext())
            out << QString::number(r.getInt(0)) + u'|' + r.getText(1);
        return out;
    }
    // An empty sale with the cursor on row 1's code cell.
    void freshSale()
    {
        // Clears the sale and what the recorders hold, but leaves CstServerState, the keyboard
        // type and GridReloading alone; a test that changes one of these sets it again itself.
        ClearGrid(grid());
        w->lblHabGum->setText(QStringLiteral("0"));
        cursorTo(1, ColCode);
        ClearCurrentCstRec();
        w->lblCcdName->clear();
        services.msg.boxes.clear();
        ClearModalWindowCalls();
        GdsNewBarcode.clear();
        commandCodes.clear();
        lineKeys.clear();
        // The queue has to run dry before the delete, or a late row of the previous case would
        // land in the emptied table and be counted for the next one.
        WaitForQueuedPosLogs();
        conn().execute(QStringLiteral("DELETE FROM PosLogs2107"));
        // Called for its side effect: it throws away what clearing the sale and moving the cursor
        // may have sent to the display.
        display();
    }

    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<EnvVar> portVar;
    std::vector<int> lineKeys;
    // Lets a test act from inside the line-key road, after the key has been recorded. Left empty
    // it is skipped.
    std::function<void(SaleKeyEvent&)> onLineKey;
    QStringList commandCodes;
};

TEST_P(KeyDispatch, CodesTypedIntoTheCodeCellTakeTheirRoads)
{
    enum Road { Line, Customer, Registration, Notice, Command };
    struct Case {
        const char* name;
        const char16_t* typed;
        Road road;
        const char16_t* shown;       // the code cell afterwards
        long long goodsKey = 0;      // Line: the goods and its unit price
        long long price = 0;
        // Looked for in the display's bytes after conversion to code page 949, so the check covers
        // the encoding as well as the text.
        const char16_t* nameShown = u"";
        // The cases use 0 for no customer server, 1 for offline and 2 for online. serverOpen is
        // set apart from it, so that state 2 with a closed link can play the server that was lost.
        int16_t cstState = 0;        // Customer: the server state before and the customer's number
        bool serverOpen = false;
        long long cstNo = 0;
        const char16_t* notice = u"";
    };
    // A scale code splits by its prefix: 2112345015002 is 21, item 12345, price 01500 and check
    // digit 2, and 2212340025003 is 22, item 1234, price 002500 and check digit 3. The check digit
    // is the EAN-13 one: for 211234501500 the sum is 12 + 3 x 12 = 48, and 2 brings it to 60. For
    // 211234500000 it would be 8, so both 0 and 1 are wrong there, yet the all-zero form passes
    // and takes the stored price 100. Command codes here have 1, 4, 6 or 7 characters; lengths 5
    // and 8 to 14 are read as codes.
    const Case cases[] = {
        {"13-digit barcode", u"8801234567893", Line, u"8801234567893", 101, 1500, u"우유"},
        {"12 digits get a leading 0", u"880999999999", Line, u"0880999999999", 102, 800, u"라면"},
        {"8-digit barcode", u"12345670", Line, u"12345670", 103, 500, u"껌"},
        {"8 digits as a goods number", u"10000108", Line, u"10000108", 108, 3000, u"번호상품"},
        {"10-digit goods number", u"1000000104", Line, u"1000000104", 104, 2000, u"두부"},
        {"5-character barcode", u"12345", Line, u"12345", 105, 1000, u"콩나물"},
        {"9-character barcode", u"123456789", Line, u"123456789", 106, 4500, u"계란"},
        {"11-character barcode", u"12345678901", Line, u"12345678901", 107, 2500, u"식빵"},
        {"scale barcode, five-digit item and price", u"2112345015002", Line, u"2112345000000", 201, 1500, u"돼지고기"},
        {"scale barcode, four-digit item and six-digit price", u"2212340025003", Line, u"2201234000000", 202, 2500,
         u"소고기"},
        {"all-zero price and check digit pass a wrong check", u"2112345000000", Line, u"2112345000000", 201, 100,
         u"돼지고기"},
        {"dashed scale code gets its check digit", u"21-12345-1500", Line, u"2112345000000", 201, 1500, u"돼지고기"},
        {"dashed six-digit price form", u"22-1234-2500", Line, u"2201234000000", 202, 2500, u"소고기"},
        {"twelve digits and a dash get the check digit", u"880123456789-", Line, u"8801234567893", 101, 1500, u"우유"},
        {"over-long code cut to 13", u"88012345678934", Line, u"8801234567893", 101, 1500, u"우유"},
        {"wrong check digit", u"2112345015009", Notice, u"", 0, 0, u"", 0, false, 0, u"* 저울바코드 오류발생 *"},
        {"zero price with a wrong check digit", u"2112345000001", Notice, u"", 0, 0, u"", 0, false, 0,
         u"* 저울바코드 오류발생 *"},
        {"customer card, no customer server", u"9990000000012", Customer, u"", 0, 0, u"", 0, false, 5001},
        {"customer card, customer server online", u"9990000000012", Customer, u"", 0, 0, u"", 2, true, 5001},
        {"customer card, customer server offline", u"9990000000029", Customer, u"", 0, 0, u"", 1, false, 5002},
        {"customer server lost: offline and the local copy", u"9990000000029", Customer, u"", 0, 0, u"", 2, false,
         5002},
        {"nine-digit card on the main database", u"777777777", Customer, u"", 0, 0, u"", 0, false, 5005},
        {"nine-digit card with a customer server is not searched", u"777777777", Registration, u"", 0, 0, u"", 1},
        {"customer card found twice", u"9990000000036", Notice, u"", 0, 0, u"", 0, false, 0,
         u"* 고객바코드 중복 [2]건 *"},
        {"unknown barcode", u"8809999999900", Registration, u""},
        {"-1000 is five characters: the barcode road", u"-1000", Registration, u""},
        {"one character", u"7", Command, u"7"},
        {"four characters", u"2700", Command, u"2700"},
        {"-999", u"-999", Command, u"-999"},
        {"six characters", u"-10000", Command, u"-10000"},
        {"seven characters", u"1234567", Command, u"1234567"},
    };
    // The real notice, closed with Esc once it shows its texts.
    QStringList notices;
    RegisterModalWindow(QStringLiteral("frmErrDisp"), [&](QWidget* parent) {
        frmErrDisp d(parent);
        // Has to be in place before ShowModal, which does not return until the window is closed;
        // the Esc sent from here is what closes it.
        OnModal<frmErrDisp> esc([&](frmErrDisp& n) {
            notices << n.ErrDispLbl->text() + u'|' + n.ErrDataLbl->text();
            QTest::keyClick(&n, Qt::Key_Escape);
        });
        platform::ShowModal(d);
        // The screen takes the keyboard back as the platform reports it active again.
        WaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshSale();
        notices.clear();
        CstServerState = c.cstState;
        // The link is brought into line with the case each time, since an earlier case may have
        // left it open.
        if (c.serverOpen)
            CstServerConn.open(connText());
        else if (CstServerConn.isOpen())
            CstServerConn.close();
        type(QString::fromUtf16(c.typed));
        press(Qt::Key_Return);

        // Read once and kept, because reading empties the line; it also leaves nothing behind for
        // the next case.
        const QByteArray shown = display();
        EXPECT_EQ(at(1, ColCode), QString::fromUtf16(c.shown));
        switch (c.road) {
        case Line:
            EXPECT_EQ(at(1, ColGoodsKey), QString::number(c.goodsKey));
            EXPECT_EQ(at(1, ColPrice), QString::number(c.price));
            // Quantity is 1 for a freshly entered line, so the amount equals the unit price.
            EXPECT_EQ(at(1, ColAmount), QString::number(c.price));
            // The text holds goods key, quantity, price and amount, and the number before the bar
            // is the grid row: goods 101 at 1500 gives "1|101,1,1500,1500".
            EXPECT_EQ(auditRows(kLogLineEntered),
                      QStringList{QStringLiteral("1|%1,1,%2,%2").arg(c.goodsKey).arg(c.price)});
            EXPECT_TRUE(shown.contains(ToCp949(QString::fromUtf16(c.nameShown)))) << shown.toHex().constData();
            EXPECT_EQ(w->lblHabGum->text(), FmtMoney(C(c.price), 0));
            EXPECT_EQ(grid().activeRow(), 2);
            break;
        case Customer:
            EXPECT_EQ(CurrentCstRec.CcdNo, C(c.cstNo));
            EXPECT_EQ(w->lblCcdNo->text(), QString::number(c.cstNo));
            EXPECT_EQ(at(1, ColGoodsKey), QString());
            break;
        case Registration:
            EXPECT_EQ(ModalWindowCalls(), QStringList{QStringLiteral("frmGdsNew")});
            EXPECT_EQ(GdsNewBarcode, QString::fromUtf16(c.typed));
            // A zero key shows that the customer search came first to nothing and set no customer
            // on the way to the registration window.
            EXPECT_EQ(CurrentCstRec.CcdKey, Currency());
            break;
        case Notice:
            EXPECT_EQ(ModalWindowCalls(), QStringList{QStringLiteral("frmErrDisp")});
            EXPECT_EQ(ErrDispParams.ErrDispMsg, QString::fromUtf16(c.notice));
            EXPECT_EQ(ErrDispParams.ErrDispData, QString::fromUtf16(c.typed));
            EXPECT_EQ(notices, QStringList{QString::fromUtf16(c.notice) + u'|' + QString::fromUtf16(c.typed)});
            // The notice is a window of its own; a message box on top of it would make the cashier
            // close two.
            EXPECT_TRUE(boxes().isEmpty());
            EXPECT_EQ(CurrentCstRec.CcdKey, Currency());
            break;
        case Command:
            EXPECT_EQ(commandCodes, QStringList{QString::fromUtf16(c.typed)});
            EXPECT_TRUE(ModalWindowCalls().isEmpty());
            break;
        }
        if (c.road != Line) {
            EXPECT_TRUE(auditRows(kLogLineEntered).isEmpty());
        }
        if (c.road != Command) {
            EXPECT_TRUE(commandCodes.isEmpty());
        }
    }
    // The handler holds a reference to this test's local list, so it is taken out before that list
    // goes away.
    RegisterModalWindow(QStringLiteral("frmErrDisp"), {});
}

TEST_P(KeyDispatch, ACustomerCardBringsItsAccountAndAuditRow)
{
    freshSale();
    type(QStringLiteral("8801234567893"));
    press(Qt::Key_Return);
    // Lines with a sale price: one any customer gets, one for grade 2 and up (this one has none).
    GridSet(grid(), 1, ColSpecialPrice, QStringLiteral("1200"));
    GridSet(grid(), 1, ColSpecialLevel, QStringLiteral("1,0"));
    cursorTo(2, ColCode);
    type(QStringLiteral("12345"));
    press(Qt::Key_Return);
    GridSet(grid(), 2, ColSpecialPrice, QStringLiteral("900"));
    GridSet(grid(), 2, ColSpecialLevel, QStringLiteral("1,2"));
    // Clears away the rows of the two goods lines, once they have all been written, so that what
    // is read later belongs to the customer card.
    WaitForQueuedPosLogs();
    conn().execute(QStringLiteral("DELETE FROM PosLogs2107"));
    cursorTo(3, ColCode);
    type(QStringLiteral("9990000000012"));
    press(Qt::Key_Return);
    // Row 1 takes its sale price of 1200, while row 2 asks for grade 2 and stays at 1000, which
    // makes the total 2,200.
    EXPECT_EQ(at(1, ColPrice), QStringLiteral("1200"));
    EXPECT_EQ(at(1, ColAmount), QStringLiteral("1200"));
    EXPECT_EQ(at(2, ColAmount), QStringLiteral("1000"));
    EXPECT_EQ(w->lblHabGum->text(), QStringLiteral("2,200"));
    EXPECT_EQ(SaleTrs.TcdNo, C(123));
    EXPECT_EQ(w->txtTrsNo->text(), QStringLiteral("123"));
    EXPECT_EQ(w->lblCcdName->text(), QStringLiteral("김고객"));
    EXPECT_EQ(at(3, ColCode), QString());
    // The 3 in front is the grid row the card was typed on, although its code cell has been
    // emptied again by now.
    EXPECT_EQ(auditRows(kLogCustomerSet), QStringList{QStringLiteral("3|1,5001,김고객")});

    // The server switched off on the way: the cashier is told, the label says so.
    CstServerState = 2;
    cursorTo(3, ColCode);
    type(QStringLiteral("9990000000029"));
    press(Qt::Key_Return);
    // State 2 was claimed with no open link, so reading the card itself brings the switch to 1.
    // Customer 5002 exists in CstCodeTs alone, which shows that the search then went on there.
    EXPECT_EQ(CstServerState, 1);
    EXPECT_EQ(w->TotPointLbl->text(), QStringLiteral("통합포인트오프라인"));
    EXPECT_EQ(boxes().value(0), QStringLiteral("통합고객 오프라인으로 전환합니다 !"));
    EXPECT_EQ(w->lblCcdName->text(), QStringLiteral("이지점"));

    // An unknown card leaves the sale's customer where it was.
    cursorTo(3, ColCode);
    type(QStringLiteral("8809999999900"));
    press(Qt::Key_Return);
    EXPECT_EQ(CurrentCstRec.CcdNo, C(5002));
}

TEST_P(KeyDispatch, EnterOnALineOpensItsQuantityAndOnAnEmptyCellHandsOver)
{
    freshSale();
    // A loader re-entering lines writes no audit row.
    GridReloading = 1;
    type(QStringLiteral("8801234567893"));
    press(Qt::Key_Return);
    GridReloading = 0;
    EXPECT_EQ(at(1, ColGoodsKey), QStringLiteral("101"));
    EXPECT_TRUE(auditRows(kLogLineEntered).isEmpty());
    cursorTo(1, ColCode);
    press(Qt::Key_Return);
    EXPECT_EQ(grid().activeRow(), 1);
    EXPECT_EQ(grid().activeCol(), ColQty);
    // The line's values are kept before the quantity can be changed; quantity 1 at 1500 gives the
    // amount 1500.
    EXPECT_EQ(LineValuesBefore.Qty, C(1));
    EXPECT_EQ(LineValuesBefore.Price, C(1500));
    EXPECT_EQ(LineValuesBefore.Amount, C(1500));
    EXPECT_EQ(CellEditStarted, 0);
    // Enter in the quantity cell is a line key; Enter on an empty code cell goes to payment.
    int handOvers = 0;
    // Stands in for the total check at the start of the payment road. It counts the hand-overs,
    // and its false stops the road there, so no tender window opens and the sale stays on the
    // grid.
    holdRoadServices().CheckSaleTotal = [&](frmMain&) {
        ++handOvers;
        return false;
    };
    press(Qt::Key_Return);
    EXPECT_EQ(lineKeys, std::vector<int>{vbKeyReturn});
    EXPECT_EQ(handOvers, 0);
    cursorTo(2, ColCode);
    press(Qt::Key_Return);
    EXPECT_EQ(handOvers, 1);
    // Row 150 holding goods goes to payment too, instead of opening its quantity.
    GridSet(grid(), 150, ColCode, QStringLiteral("8801234567893"));
    GridSet(grid(), 150, ColGoodsKey, QStringLiteral("101"));
    cursorTo(150, ColCode);
    press(Qt::Key_Return);
    EXPECT_EQ(handOvers, 2);
    EXPECT_EQ(grid().activeCol(), ColCode);
}

TEST_P(KeyDispatch, NoticesEndTheEventWithoutTheCommonEnding)
{
    freshSale();
    type(QStringLiteral("8801234567893"));
    press(Qt::Key_Return);
    // Drops what the goods line sent, so that the check after the notice sees only what the
    // notice's own key event wrote.
    display();
    // A changed amount that the totals would pick up.
    GridSet(grid(), 1, ColAmount, QStringLiteral("9000"));
    type(QStringLiteral("2112345015009"));
    press(Qt::Key_Return);
    // The amount cell already says 9000, so a common ending that ran here would have moved the
    // total on and written to the display. The unchanged 1,500 and the silent display show that it
    // did not run.
    EXPECT_EQ(display(), QByteArray());
    EXPECT_EQ(w->lblHabGum->text(), QStringLiteral("1,500"));
    EXPECT_EQ(at(2, ColCode), QString());
    // Any other key runs it: the totals and the line above on the display.
    press(Qt::Key_F5);
    EXPECT_EQ(w->lblHabGum->text(), QStringLiteral("9,000"));
    EXPECT_TRUE(display().contains(ToCp949(QStringLiteral("우유"))));
}

TEST_P(KeyDispatch, NestedCallsRunToTheirEndBeforeTheCallerGoesOn)
{
    freshSale();
    QString totalAfterNested;
    QByteArray displayAfterNested;
    // Reacts to F11 only. The nested SaleKeyDown below may come back through the same recorder,
    // and the outer key must not start the entry over again.
    onLineKey = [&](SaleKeyEvent& ev) {
        if (ev.key != vbKeyF11)
            return;
        // A key of the map that enters a code itself, as the quick goods search does.
        const int row = FirstFreeRow(grid());
        SetGridCell(grid(), row, ColCode, 0);
        GridSet(grid(), row, ColCode, QStringLiteral("12345"));
        int k = vbKeyReturn, s = 0;
        // Key and shift go in as variables because the dispatcher changes them: the key comes back
        // as 0 once the Enter has been used up.
        SaleKeyDown(k, s);
        EXPECT_EQ(k, 0);
        // Taken while the outer key is still being handled. Read after the press, the outer call's
        // own ending could have produced the same total and display text and hidden a nested call
        // that stopped short.
        totalAfterNested = w->lblHabGum->text();
        displayAfterNested = display();
    };
    PosSettings.giSetKey = 1;
    // On keyboard type 1, Shift+F1 is translated to F11, the key the handler waits for.
    press(Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(lineKeys, std::vector<int>{vbKeyF11});
    EXPECT_EQ(totalAfterNested, QStringLiteral("1,000"));
    EXPECT_TRUE(displayAfterNested.contains(ToCp949(QStringLiteral("콩나물"))));
    EXPECT_EQ(at(1, ColGoodsKey), QStringLiteral("105"));
}

TEST_P(KeyDispatch, KeyboardTypesTranslateTheirKeys)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        // The last case of the table, Shift+F3, expects 0: the key is dropped and must not reach
        // the line keys as a plain F3. F5 is the opposite case and passes through unchanged.
        int handed;   // the key the line keys get; 0: none
    };
    const Case type1[] = {
        {Qt::Key_F4, Qt::NoModifier, vbKeyF8},     {Qt::Key_F6, Qt::NoModifier, vbKeyF9},
        {Qt::Key_F7, Qt::NoModifier, vbKeyF10},    {Qt::Key_F1, Qt::ShiftModifier, vbKeyF11},
        {Qt::Key_F2, Qt::ShiftModifier, vbKeyF6},  {Qt::Key_F6, Qt::ShiftModifier, vbKeyF7},
        {Qt::Key_F5, Qt::NoModifier, vbKeyF5},     {Qt::Key_F3, Qt::ShiftModifier, 0},
    };
    freshSale();
    PosSettings.giSetKey = 1;
    for (const Case& c : type1) {
        lineKeys.clear();
        press(c.key, c.mods);
        EXPECT_EQ(lineKeys, c.handed ? std::vector<int>{c.handed} : std::vector<int>{}) << int(c.key) << "/" << int(c.mods);
    }
    // F10 types a minus into the code cell.
    lineKeys.clear();
    press(Qt::Key_F10);
    // The minus may arrive after press() has returned, so the test waits for it. It is then
    // recorded as a line key and also lands in the cell, where the 5 typed next makes it "-5", a
    // two-character command code.
    ASSERT_TRUE(WaitFor([&] { return !lineKeys.empty(); }));
    EXPECT_EQ(lineKeys, std::vector<int>{vbKeyOemMinus});
    type(QStringLiteral("5"));
    press(Qt::Key_Return);
    EXPECT_EQ(commandCodes, QStringList{QStringLiteral("-5")});

    // Type 5: only digits in the code column and Insert.
    freshSale();
    PosSettings.giSetKey = 5;
    type(QStringLiteral("8801234567893"));
    press(Qt::Key_Return);
    press(Qt::Key_F5);
    // Neither Enter nor F5 gets through on this type: the full barcode stays in the code cell as
    // typed, and no goods are looked up for it.
    EXPECT_TRUE(lineKeys.empty());
    EXPECT_EQ(at(1, ColGoodsKey), QString());
    EXPECT_EQ(at(1, ColCode), QStringLiteral("8801234567893"));
    press(Qt::Key_Insert);
    EXPECT_TRUE(w->BarScanFme->isVisible());
}

TEST_P(KeyDispatch, LettersAndModifiedKeysAreShortcutKeys)
{
    // Type 2: a small letter is looked up as its capital, never written, and audited.
    freshSale();
    PosSettings.giSetKey = 2;
    type(QStringLiteral("a"));
    EXPECT_EQ(at(1, ColGoodsKey), QStringLiteral("103"));
    // The cell holds the barcode of goods 103 instead of the typed letter, as if that code had
    // been entered.
    EXPECT_EQ(at(1, ColCode), QStringLiteral("12345670"));
    EXPECT_EQ(auditRows(kLogLineEntered), QStringList{QStringLiteral("1|103,1,500,500")});
    EXPECT_EQ(w->lblHabGum->text(), QStringLiteral("500"));
    // A letter no key carries empties the code cell, digits typed before included, and is swallowed.
    cursorTo(2, ColCode);
    type(QStringLiteral("12z"));
    EXPECT_EQ(at(2, ColCode), QString());
    EXPECT_EQ(at(2, ColGoodsKey), QString());

    // Type 0: the small letter itself.
    freshSale();
    PosSettings.giSetKey = 0;
    type(QStringLiteral("a"));
    EXPECT_EQ(at(1, ColGoodsKey), QStringLiteral("105"));
    EXPECT_EQ(auditRows(kLogLineEntered), QStringList{QStringLiteral("1|105,1,1000,1000")});
    // Ctrl+B does nothing on type 0.
    press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(at(2, ColGoodsKey), QString());

    // Type 1: Ctrl+B is a shortcut key, priced without an audit row; Ctrl alone does nothing.
    freshSale();
    PosSettings.giSetKey = 1;
    // Pressing Ctrl for a combination sends a key event of its own first; it must not be looked up
    // as a shortcut.
    press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(at(1, ColGoodsKey), QString());
    press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(at(1, ColGoodsKey), QStringLiteral("101"));
    EXPECT_EQ(w->lblHabGum->text(), QStringLiteral("1,500"));
    // Unlike the plain letters above, which leave an audit row, the Ctrl shortcut writes none,
    // though the line is priced, totalled and shown on the display.
    EXPECT_TRUE(auditRows(kLogLineEntered).isEmpty());
    EXPECT_TRUE(display().contains(ToCp949(QStringLiteral("우유"))));
    EXPECT_TRUE(lineKeys.empty()) << (lineKeys.empty() ? 0 : lineKeys[0]);
    // A key with no goods clears the code cell.
    cursorTo(2, ColCode);
    type(QStringLiteral("77"));
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(at(2, ColCode), QString());
}

ZEVPOS_DB_TEST(KeyDispatch);

} // namespace

// A price part that is not all digits is no price: the code is refused as unreadable instead of
// being read as another price or overflowing (a scanner hands the whole code at once).
TEST(ScaleCodeReading, APricePartThatIsNotAllDigitsIsRejected)
{
    // The refused codes hold text that a lenient number conversion would accept. With a five-digit
    // item, 88000001e9999 has the price part 1e999, beyond the range of a double, and
    // 21123450x1002 has 0x100, which reads as hexadecimal 256. With a four-digit item the first
    // becomes 01e999. The two well-formed codes show that ordinary prices still pass.
    const struct {
        const char16_t* code;
        bool fourDigitItem;
        bool rejected;
    } cases[] = {
        {u"2112345015002", false, false}, {u"2212340025003", true, false},
        {u"88000001e9999", false, true},  {u"88000001e9999", true, true},
        {u"2212341e99993", true, true},   {u"21123450x1002", false, true},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromUtf16(c.code);
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(ReadScaleCode(code, c.fourDigitItem).rejected, c.rejected);
    }
}
