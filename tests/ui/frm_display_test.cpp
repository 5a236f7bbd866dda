// The customer display: the tick over a sales grid and the process-wide records (lines, totals,
// change, the customer with and without masking, the four payment panels by their marks, the
// new-sale signal, the signature notice, the member line), the message rows once a minute and
// the money-or-points choice on both engines, and the placement on the second of two screens.
#include "core/settings.h"
#include "core/settings_store.h"
#include "fake_movie.h"
#include "platform/grid.h"
#include "sale/screen_ports.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "support/isolated_dirs.h"
#include "support/scripted_services.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "platform/event_gate.h"
#include "support/store_fixture.h"
#include "ui/display_amounts.h"
#include "ui/frm_display.h"
#include "ui/grid_routines.h"
#include "ui/monitors.h"
#include "van/card_mirror.h"
#include "payment/frm_money_chk.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// These records are process-wide and outlive a test, so the fixtures call this before their test
// and, where they have a destructor, after it too. A new global record that the tick reads belongs
// here as well, or one test's values show up in the next.
void ResetDisplayRecords()
{
    ClearDisplayAmounts();
    ClearPaymentWindowMarks();
    TenderMirror.fill(Currency());
    ClearCardMirror();
    CashReceiptMirror = CashReceiptMirrorRec{};
    ClearCurrentCstRec();
    ClearOneMoaMember();
    OneMoaClientCode.clear();
    PosCstDisplayNot = 0;
    SignPadState = 0;
}

class DisplayTickTest : public ::testing::Test {
protected:
    // The display gets a function that returns the grid, date and time, not the values themselves.
    // The date has blanks around it so that the test can see them trimmed from the label.
    DisplayTickTest() : display([this] { return DisplaySource{&sales, QStringLiteral(" 2021-07-15 "), QStringLiteral("10:30")}; })
    {
        ResetDisplayRecords();
        sales.setMaxCols(22);
        // Two of the four rows are filled below; the other two stay blank.
        sales.setMaxRows(4);
        // Name, quantity, price and amount, in that order. The blanks around the name must be gone
        // on the display.
        const QStringList row1{QStringLiteral(" 콜라 1.5L "), QStringLiteral("2"), QStringLiteral("1500"), QStringLiteral("3000")};
        const QStringList row2{QStringLiteral("봉투"), QStringLiteral("0"), QStringLiteral("0"), QString()};
        // The sales grid holds these fields in columns 2 to 5, while the display shows them in its
        // columns 1 to 4: c = 0 writes the name to sales column 2, and it is read back from
        // display column 1.
        for (int c = 0; c < 4; ++c) {
            GridSet(sales, 1, c + 2, row1[c]);
            GridSet(sales, 2, c + 2, row2[c]);
        }
        // Parks the current cell at row 4, column 7, away from the filled cells, so a tick that
        // walks the grid without putting the cell back is noticed.
        sales.setRow(4);
        sales.setCol(7);
    }
    ~DisplayTickTest() override { ResetDisplayRecords(); }

    QString cell(int r, int c) { return GridGet(*display.vaSpread1, r, c); }

    // Order matters: display comes last, so it is destroyed before the sales grid its source
    // function points to, and the folders and scripted services are in place before it is built.
    IsolatedDirs dirs;
    platform::ScriptedServices services;
    platform::SpreadGrid sales;
    frmDisplay display;
};

TEST_F(DisplayTickTest, LinesTotalsAndChange)
{
    DisplayAmounts.Total = C(12000);
    DisplayAmounts.Received = C(20000);
    DisplayAmounts.Change = C(8000);
    // Change paid as points, which the display takes off the change it shows.
    DisplayAmounts.ChangePoints = C(500);
    display.Timer1_Timer();

    EXPECT_EQ(display.lblNow2->text(), QStringLiteral("2021-07-15"));
    EXPECT_EQ(display.lblTime2->text(), QStringLiteral("10:30"));
    ASSERT_EQ(display.vaSpread1->maxRows(), 4);
    EXPECT_EQ(cell(1, 1), QStringLiteral("콜라 1.5L"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("1500"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("3000"));
    // Quantity and price 0 show as empty cells, not "0".
    EXPECT_EQ(cell(2, 1), QStringLiteral("봉투"));
    EXPECT_EQ(cell(2, 2), QString());
    EXPECT_EQ(cell(2, 3), QString());
    EXPECT_EQ(display.vaSpread1->activeRow(), 3);
    // The sales grid's current cell is where the screen left it.
    EXPECT_EQ(sales.Row(), 4);
    EXPECT_EQ(sales.Col(), 7);

    EXPECT_EQ(display.lblHabGum->text(), QStringLiteral("12,000"));
    EXPECT_EQ(display.lblRGum->text(), QStringLiteral("20,000"));
    // 8,000 of change less 500 given as points leaves 7,500.
    EXPECT_EQ(display.lblCGum->text(), QStringLiteral("7,500"));

    // A line removed on the sales screen goes from the display at the next tick.
    sales.setMaxRows(1);
    display.Timer1_Timer();
    EXPECT_EQ(display.vaSpread1->maxRows(), 1);
}

// The tick has to come from the running timer here, not from a direct call, since the question is
// whether timer events still get through under a ModalScope.
TEST_F(DisplayTickTest, TicksWhileAModalWindowIsOpen)
{
    // The tender window and the card dialogs are modal: the customer watches them all the same.
    platform::ModalScope modal;
    display.Timer1.start();
    DisplayAmounts.Total = C(4500);
    // WaitFor turns the event loop, without which the timer could not fire, and gives up after its
    // default 5 seconds.
    EXPECT_TRUE(WaitFor([&] { return display.lblHabGum->text() == QStringLiteral("4,500"); }));
    display.Timer1.stop();
}

TEST(DisplayText, BarcodesAndMaskedContacts)
{
    // Thirteen places are grouped 3-4-5-1. A 12-digit code is first padded on the left with a
    // blank, so 880123456789 gives " 88", "0123", "45678" and "9". An empty code comes out as
    // blanks in the same layout, not as an empty string.
    const std::pair<const char*, const char*> barcodes[] = {
        {"8801234567890", "880 1234 56789 0"}, {"880123456789", " 88 0123 45678 9"}, {"", "                "}};
    for (const auto& [in, want] : barcodes)
        EXPECT_EQ(DisplayBarcode(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;
    // The text is trimmed, its first five characters are kept and a fixed run of stars follows,
    // whatever the length of the rest. The inner blank of an address counts as one of the five, a
    // shorter text such as 031 is kept whole, and a blank text gives an empty result with no
    // stars.
    const std::pair<const char*, const char*> masked[] = {
        {"01012345678", "01012 ********** "}, {"031", "031 ********** "}, {"  서울시 강남구 ", "서울시 강 ********** "},
        {"   ", ""}, {"", ""}};
    for (const auto& [in, want] : masked)
        EXPECT_EQ(MaskedCustomerText(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;
}

TEST_F(DisplayTickTest, TheCustomer)
{
    // A key other than zero is what makes the tick show the customer; the last step of this test
    // sets it back to zero.
    CurrentCstRec.CcdKey = C(7);
    CurrentCstRec.CcdNo = C(1234);
    CurrentCstRec.CcdName = QStringLiteral("김고객");
    // Degree 4 shows as the VIP text; degree 5, set further down, shows as an empty label.
    CurrentCstRec.CcdDegree = 4;
    CurrentCstRec.CcdBarcode = QStringLiteral("8801234567890");
    CurrentCstRec.CcdTel = QStringLiteral("0311234567");
    CurrentCstRec.CcdHp = QStringLiteral("01098765432");
    CurrentCstRec.CcdJuso = QStringLiteral("서울시");
    CurrentCstRec.CcdVelda = C(15000);
    // Zero points must show as an empty label, not as "0".
    CurrentCstRec.CcdJumsu = Currency();
    // Stored as eight digits and shown with dots: 20210714 becomes 2021.07.14.
    CurrentCstRec.CcdLpdate = QStringLiteral("20210714");
    display.Timer1_Timer();
    EXPECT_EQ(display.lblCcdNo->text(), QStringLiteral("1234"));
    EXPECT_EQ(display.lblCcdName->text(), QStringLiteral("김고객"));
    EXPECT_EQ(display.lblCcdDegree->text(), QStringLiteral("VIP고객"));
    EXPECT_EQ(display.lblCcdBarcode->text(), QStringLiteral("880 1234 56789 0"));
    EXPECT_EQ(display.lblCcdTele->text(), QStringLiteral("0311234567"));
    EXPECT_EQ(display.lblCcdVelda->text(), QStringLiteral("15,000"));
    EXPECT_EQ(display.lblCcdJumsu->text(), QString());
    EXPECT_EQ(display.lblCcdLpDate->text(), QStringLiteral("2021.07.14"));

    // Masking on; the next customer has no mobile number: the label must not keep the last one.
    PosCstDisplayNot = 1;
    CurrentCstRec.CcdHp.clear();
    CurrentCstRec.CcdDegree = 5;
    display.Timer1_Timer();
    // Masked from 0311234567: the first five digits, then the stars.
    EXPECT_EQ(display.lblCcdTele->text(), QStringLiteral("03112 ********** "));
    EXPECT_EQ(display.lblCcdHp->text(), QString());
    EXPECT_EQ(display.lblCcdJuso->text(), QStringLiteral("서울시 ********** "));
    EXPECT_EQ(display.lblCcdDegree->text(), QString());

    // No customer: every label empty whatever the record holds.
    CurrentCstRec.CcdKey = Currency();
    display.Timer1_Timer();
    // The record still holds the name, barcode and the rest, so the zero key alone has to empty
    // these labels. Each of them showed text earlier in the test, which makes an empty one here
    // proof that it was cleared.
    for (QLabel* l : {display.lblCcdNo, display.lblCcdName, display.lblCcdBarcode, display.lblCcdTele,
                      display.lblCcdJuso, display.lblCcdVelda, display.lblCcdLpDate})
        EXPECT_EQ(l->text(), QString()) << l->objectName().toStdString();
}

TEST_F(DisplayTickTest, PaymentPanelsFollowTheirMarks)
{
    // The windows write their records on every change; a closed window's record is emptied.
    auto fill = [] {
        // The amount due appears in cashValues[0] and the cash received in cashValues[2].
        TenderMirror[kMirrorDue] = C(12000);
        TenderMirror[kMirrorCash] = C(20000);
        CardMirror.CardNo = QStringLiteral("123456******3456");
        CardMirror.Amount = C(12000);
        CardMirror.ResultText = QStringLiteral("정상승인");
        CashReceiptMirror.IdNo = QStringLiteral("01012345678");
        CashReceiptMirror.Amount = C(5000);
        CashReceiptMirror.Business = 1;
    };
    // The four marks stand in the same order as the four flags: cash, card, card cancel, cash
    // receipt. More than one can be set at a time, as when the card window is open over the cash
    // window.
    struct Case {
        PaymentWindowMarksRec marks;
        bool cash, card, cancel, money;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, true, false, false, false},
        {{1, 1, 0, 0}, true, true, false, false},
        {{0, 0, 1, 0}, false, false, true, false},
        {{1, 0, 0, 1}, true, false, false, true},
    };
    for (const Case& c : cases) {
        // Filled again for each case, because the tick empties the records whose window is not
        // marked open and the next case would otherwise start without them.
        fill();
        PaymentWindowMarks = c.marks;
        display.Timer1_Timer();
        const std::string at = std::to_string(&c - cases);
        // isVisibleTo asks whether the panel would show if the display did, so the check holds
        // without the display itself being on screen.
        EXPECT_EQ(display.fraCash->isVisibleTo(&display), c.cash) << at;
        EXPECT_EQ(display.fraCard->isVisibleTo(&display), c.card) << at;
        EXPECT_EQ(display.fraCard2->isVisibleTo(&display), c.cancel) << at;
        EXPECT_EQ(display.fraMoney->isVisibleTo(&display), c.money) << at;
        EXPECT_EQ(display.cashValues[0]->text(), c.cash ? QStringLiteral("12,000") : QString()) << at;
        EXPECT_EQ(display.cashValues[2]->text(), c.cash ? QStringLiteral("20,000") : QString()) << at;
        // fill() sets just two tender values, so this label stays empty even while the cash panel
        // shows.
        EXPECT_EQ(display.cashValues[3]->text(), QString()) << at;
        // The card and cancel panels both draw on CardMirror, so the labels are picked by the
        // case. Where neither is open, the card panel's labels are read and must be empty.
        QLabel* const cardNo = c.cancel ? display.card2Values[0] : display.cardValues[0];
        QLabel* const cardAmount = c.cancel ? display.card2Values[2] : display.cardValues[2];
        QLabel* const cardResult = c.cancel ? display.card2Values[13] : display.cardValues[13];
        const bool card = c.card || c.cancel;
        EXPECT_EQ(cardNo->text(), card ? QStringLiteral("123456******3456") : QString()) << at;
        EXPECT_EQ(cardAmount->text(), card ? QStringLiteral("12,000") : QString()) << at;
        EXPECT_EQ(cardResult->text(), card ? QStringLiteral("정상승인") : QString()) << at;
        EXPECT_EQ(display.moneyValues[0]->text(), c.money ? QStringLiteral("01012345678") : QString()) << at;
        EXPECT_EQ(display.moneyValues[1]->text(), c.money ? QStringLiteral("5,000") : QString()) << at;
        EXPECT_EQ(display.chkSaup->isChecked(), c.money) << at;
    }

    // Every window closed: the panels hide and their values are emptied.
    fill();
    // The records are full but no mark is set, so it is the tick that has to empty them; the
    // checks below read the records as well as the panels.
    ClearPaymentWindowMarks();
    display.Timer1_Timer();
    for (QGroupBox* g : {display.fraCash, display.fraCard, display.fraCard2, display.fraMoney})
        EXPECT_FALSE(g->isVisibleTo(&display));
    EXPECT_TRUE(TenderMirror[kMirrorCash].isZero());
    EXPECT_TRUE(CardMirror.CardNo.isEmpty());
    EXPECT_TRUE(CashReceiptMirror.Amount.isZero());
    EXPECT_FALSE(display.chkSaup->isChecked());
}

TEST_F(DisplayTickTest, NewSaleSignatureAndMember)
{
    // Starts at 0 so that the 1 read back after the tick must have been written by it.
    SaveSetting(QStringLiteral("giSetWavStart"), QStringLiteral("0"));
    DisplayAmounts.Total = C(1000);
    DisplayAmounts.Received = C(20000);
    DisplayAmounts.Change = C(8000);
    // The new-sale signal is used up by one tick: it goes back to 0 and clears the received and
    // change amounts, while the total, which may already belong to the new sale, stays.
    DisplayAmounts.NewSale = 1;
    SignPadState = 1;
    display.Timer1_Timer();
    EXPECT_EQ(GetSetting(QStringLiteral("giSetWavStart")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetWavCard")), QStringLiteral("1"));
    EXPECT_EQ(DisplayAmounts.NewSale, 0);
    EXPECT_TRUE(DisplayAmounts.Received.isZero());
    EXPECT_TRUE(DisplayAmounts.Change.isZero());
    EXPECT_EQ(DisplayAmounts.Total, C(1000));
    EXPECT_TRUE(display.SignPleaseFme->isVisibleTo(&display));
    // Without a client code the member line is a single blank, not an empty text.
    EXPECT_EQ(display.lblOneMoa->text(), QStringLiteral(" "));

    // State 1 shows the signature notice; state 2, like 0, does not.
    SignPadState = 2;
    OneMoaClientCode = QStringLiteral("C01");
    display.Timer1_Timer();
    EXPECT_FALSE(display.SignPleaseFme->isVisibleTo(&display));
    // A client code with no member read yet shows the caption alone.
    EXPECT_EQ(display.lblOneMoa->text(), QStringLiteral("원모아포인트: "));

    OneMoaMember.OneMoaPersonCode = QStringLiteral("M9");
    OneMoaMember.OneMoaPersonName = QStringLiteral("박회원");
    OneMoaMember.OneMoaUsingPoint = C(3200);
    // This value picks the colour of the member line: blue for 1, black for 0.
    OneMoaMember.OneMoaLongNum = 1;
    display.Timer1_Timer();
    EXPECT_EQ(display.lblOneMoa->text(), QStringLiteral("원모아포인트: 박회원 3,200"));
    EXPECT_EQ(display.lblOneMoa->palette().color(QPalette::WindowText), QColor(Qt::blue));
    OneMoaMember.OneMoaLongNum = 0;
    display.Timer1_Timer();
    EXPECT_EQ(display.lblOneMoa->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(services.msg.boxes.empty());
}

// The movie's box gives way to the signature notice and takes the room back after it: the video
// the player put in the box at load, at the size it had then, follows it and never stands over
// the member or the notice.
TEST_F(DisplayTickTest, TheMovieFollowsItsBox)
{
    display.setGeometry(0, 0, 800, 600);
    display.show();
    auto* video = new QWidget(display.Picture1);
    // Given a size of its own, so the video matches its box only if the tick or a resize makes it
    // follow.
    video->setGeometry(0, 0, 320, 240);
    video->show();
    // 1 brings up the notice and takes room from the movie's box; 0 gives that room back.
    for (int16_t sign : {1, 0}) {
        SignPadState = sign;
        display.Timer1_Timer();
        // Layout changes are applied by posted events, so the layout is settled and the events are
        // run before the two rectangles are compared.
        display.layout()->activate();
        QCoreApplication::processEvents();
        EXPECT_EQ(video->geometry(), display.Picture1->rect()) << sign;
    }
}

// The message rows and the money-or-points choice come from the store's settings rows.
class DisplayStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it touches a store that may not be there.
        if (IsSkipped())
            return;
        ResetDisplayRecords();
        createTables({"ZevRegistry"});
        // The quote marks and the SQL comment dashes in the texts must reach the labels unchanged.
        for (int i = 1; i <= 5; ++i)
            insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("PosPrnMsg%1").arg(i)},
                                                   {"RegChar", QStringLiteral("안내 %1 '\"; --").arg(i)}});
        // With 1 here the display shows the points label and hides the purchase amount label.
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("PosCstPanPrt")}, {"RegInt", 1}});
    }
    IsolatedDirs dirs;
    // Built with the fixture, so the fake graph maker is already set when Form_Load starts the
    // player.
    FakeMovies movies;
};

TEST_P(DisplayStoreTest, MessagesOnceAMinuteAndPointsPair)
{
    // An empty source function: the display has to tick without a sales grid or clock behind it.
    frmDisplay d({});
    d.Form_Load();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.Timer1.isActive());
    // No movie file in the data folder: nothing shown, nothing asked.
    EXPECT_TRUE(movies.calls.contains(QStringLiteral("render ") + QDir(DataDir()).filePath(QStringLiteral("ZEV.avi"))));
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_TRUE(d.lblCcdJumsu->isVisibleTo(&d));
    EXPECT_FALSE(d.lblCcdVelda->isVisibleTo(&d));

    d.Timer1_Timer();
    EXPECT_EQ(d.lblMsg[0]->text(), QStringLiteral("안내 1 '\"; --"));
    EXPECT_EQ(d.lblMsg[4]->text(), QStringLiteral("안내 5 '\"; --"));
    // Changed behind the display's back, so the new text can show only after the rows are read
    // again.
    conn().execute(QStringLiteral("UPDATE ZevRegistry SET RegChar = 'new' WHERE RegKey = 'PosPrnMsg1'"));
    // The first tick has read the rows; these 119 bring the count to 120 and must keep the old
    // text. The tick after the loop, number 121, reads them again.
    for (int i = 1; i < 120; ++i)
        d.Timer1_Timer();
    EXPECT_EQ(d.lblMsg[0]->text(), QStringLiteral("안내 1 '\"; --"));
    d.Timer1_Timer();   // a minute after the first read
    EXPECT_EQ(d.lblMsg[0]->text(), QStringLiteral("new"));
    d.Timer1.stop();
}
ZEVPOS_DB_TEST(DisplayStoreTest);

// The sales screen's load with display model 5: a window on the second screen at its size, or
// none with one screen.
class DisplayPlacement : public ::testing::Test {
protected:
    DisplayPlacement() { ResetDisplayRecords(); }
    ~DisplayPlacement() override
    {
        // The test sets the display model in the process-wide PosSettings, which would otherwise
        // carry over to later tests.
        ClearPosSettings();
        ResetDisplayRecords();
    }
    IsolatedDirs dirs;
    platform::ScriptedServices services;
    FakeMovies movies;
};

TEST_F(DisplayPlacement, OnTheSecondScreen)
{
    PosSettings.giSetDisp = 5;
    platform::SpreadGrid sales;
    sales.setMaxCols(22);
    sales.setMaxRows(2);
    GridSet(sales, 1, 2, QStringLiteral("우유"));
    GridSet(sales, 1, 3, QStringLiteral("1"));
    GridSet(sales, 1, 5, QStringLiteral("2500"));
    // Stand for the clock labels of the sales screen; SetupDisplay takes their addresses and the
    // display shows their text.
    QLabel now(QStringLiteral("2021-07-15")), time(QStringLiteral("10:30:00"));
    DisplayAmounts.Total = C(2500);

    // Declared after the grid and the labels, so the display it owns goes before what that display
    // reads.
    ScreenPorts ports;
    ports.SetupDisplay(&sales, &now, &time);
    EXPECT_TRUE(services.msg.boxes.empty());
    // Set for a run whose platform offers two screens. Any other run checks that no window is made
    // and that no message box came up, then ends here.
    if (qEnvironmentVariableIsEmpty("ZEVPOS_TWO_SCREENS")) {
        EXPECT_EQ(ports.Display, nullptr);   // one screen: the terminal runs without the window
        return;
    }
    ASSERT_NE(ports.Display, nullptr);
    frmDisplay& d = *ports.Display;
    EXPECT_TRUE(d.isVisible());
    // The second screen starts at x = 1024, right of the first, and the window takes 800 by 600
    // there.
    EXPECT_EQ(d.geometry(), QRect(1024, 0, 800, 600));
    ASSERT_NE(d.windowHandle(), nullptr);
    EXPECT_EQ(d.windowHandle()->screen()->name(), QStringLiteral("D"));
    EXPECT_EQ(d.Monitor_Handle, ports.Monitors->Monitors[1].Handle);

    d.Timer1_Timer();
    EXPECT_EQ(GridGet(*d.vaSpread1, 1, 1), QStringLiteral("우유"));
    EXPECT_EQ(d.lblHabGum->text(), QStringLiteral("2,500"));
    EXPECT_EQ(d.lblTime2->text(), QStringLiteral("10:30:00"));
    // Names a folder for a picture of the window; without it no picture is taken.
    const QString shots = qEnvironmentVariable("ZEVPOS_DISPLAY_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // Settles the layout first, so the picture shows the labels at their final places.
        d.layout()->activate();
        EXPECT_TRUE(d.grab().save(QDir(shots).filePath(QStringLiteral("display-second-screen.png"))));
    }
    // The load again (a second log-in) keeps the one window.
    frmDisplay* first = ports.Display.get();
    // A second window would leave the first one's timer and movie running beside it, so the same
    // object must still be there afterwards.
    ports.SetupDisplay(&sales, &now, &time);
    EXPECT_EQ(ports.Display.get(), first);
}

} // namespace
