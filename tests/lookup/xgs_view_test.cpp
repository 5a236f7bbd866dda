// The goods price lookup window against the price service's stand-in, on both engines (its
// settings rows): both pages, the store's own records first in magenta, cheaper prices in
// orange, the rates, every pick, the repeats after a malformed reply, a service that never
// answers (the window is released at the time-out with a message) or refuses at once, and the
// picks arriving in the new-goods window's boxes.
#include "support/failure_box.h"
#include "support/http_stub.h"
#include "support/isolated_dirs.h"
#include "support/store_fixture.h"
#include "support/show_active.h"
#include "support/wait_for.h"

#include "core/settings_store.h"
#include "lookup/frm_gds_new.h"
#include "lookup/goods_windows.h"
#include "lookup/xgs_view_frm.h"
#include "platform/colors.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Drives a lookup window that sends its request while it is being constructed, so a test can read
// rows, colours and requests before anything is shown. SetUp scripts the stub's replies and fills
// the global XgsViewParams, which carries the barcode and current prices in and the picked values
// out; HelpParams.Result tells what kind of pick was made. Those globals and the registered window
// outlive a test, so TearDown resets them. The last test goes through the new-goods window's
// buttons, where the lookup runs modally and a timer has to act inside it.
constexpr auto kXgsBarcode = u"8809999000017";

// Builds one reply record with pieces split by apostrophes, the marker ~> coming first. The first
// arg call fills %1 to %3 together, and each later call takes the lowest marker left, so meip
// lands in %4 and danga in %5. An empty `open` leaves its piece empty, which the window shows as
// its placeholder.
QString XgsRecord(const char* store, const char* name, const char* kyg, int meip, int danga, const char* date,
                  const char* open = "")
{
    return QStringLiteral("~>'%1'%2'%3'%4'0'%5'0'10'%6'%7'그룹'1'1")
        .arg(QString::fromUtf8(store), QString::fromUtf8(name), QString::fromUtf8(kyg))
        .arg(meip)
        .arg(danga)
        .arg(QString::fromLatin1(date), QString::fromUtf8(open));
}

} // namespace

class XgsViewTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // again here before the database is touched.
        if (IsSkipped())
            return;
        createTables({"ZevRegistry", "GdsCode", "BarCode", "GdsName"});
        // The store's own name goes out as Tna and also decides which record counts as its own.
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", u"SupTrsName"}, {"RegChar", u"MYSTORE1"}});
        const QString bar = QString::fromUtf16(kXgsBarcode);
        // The records are added out of order on purpose. The own one has the oldest date,
        // 20200505, so only ownership can bring it to the top, and the other two stand oldest
        // first, so the date sort shows.
        web.addPriceRecord(QStringLiteral("zevprisgp.php"), bar, XgsRecord("OTHER001", "새우칩", "100g", 900, 1500, "20210101", "행복마트"));
        web.addPriceRecord(QStringLiteral("zevprisgp.php"), bar, XgsRecord("MYSTORE1", "우리 새우칩", "90g", 1000, 1600, "20200505"));
        web.addPriceRecord(QStringLiteral("zevprisgp.php"), bar, XgsRecord("OTHER002", "Shrimp", "1kg", 800, 1000, "20210601"));
        // This record stops after the date: ten pieces with the marker, against fourteen from
        // XgsRecord, so it has no opening-store piece.
        web.addPriceRecord(QStringLiteral("zevprisdn.php"), bar, QStringLiteral("~>'X'열자리'1개'500'0'700'0'1'20210707"));
        SaveSetting(QString::fromUtf16(kPriceServiceUrlKey), web.baseUrl());
        SaveSetting(QString::fromUtf16(kPriceServiceTimeoutKey), QStringLiteral("2"));
        XgsViewParams = {};
        // The leading space must not reach the service: the expected requests carry the bare
        // barcode.
        XgsViewParams.XgsViewBarCode = QStringLiteral(" ") + bar;
        // These two prices are the thresholds for the orange cells: a record's price is coloured
        // only when it is strictly lower.
        XgsViewParams.XgsViewMeip = Currency::fromInt(1000);
        XgsViewParams.XgsViewDanga = Currency::fromInt(1500);
    }
    void TearDown() override
    {
        // An empty factory takes back what RegisterGoodsWindows set up in some of the tests.
        RegisterModalWindow(QStringLiteral("XgsViewFrm"), {});
        XgsViewParams = {};
        ClearScreenState();
        StoreTest::TearDown();
    }
    // A cell without an item reads as empty text, so a comparison fails instead of crashing.
    static QString cell(QTableWidget* g, int row, int col) { return g->item(row, col) ? g->item(row, col)->text() : QString(); }
    // The window keeps each cell's colour as a number under UserRole, with red in the low byte; 0
    // means no special colour. The cell must have an item.
    static uint32_t color(QTableWidget* g, int row, int col) { return g->item(row, col)->data(Qt::UserRole).toUInt(); }

    IsolatedDirs dirs;
    HttpStub web;
};

TEST_P(XgsViewTest, PricePageRowsColoursAndPicks)
{
    XgsViewFrm w;
    ASSERT_TRUE(w.answered());
    EXPECT_EQ(HelpParams.Result, 0);
    EXPECT_EQ(web.requests(), QStringList{QStringLiteral("/zevprisgp.php?Bar=8809999000017&Tna=MYSTORE1")});
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    QTableWidget* g = w.vaSpread1;
    ASSERT_EQ(g->rowCount(), 3);
    // Own first, then newest first.
    EXPECT_EQ(cell(w.vaSpread2, 0, 1), QStringLiteral("우리 새우칩"));
    EXPECT_EQ(cell(w.vaSpread2, 1, 1), QStringLiteral("Shrimp"));
    EXPECT_EQ(cell(w.vaSpread2, 2, 1), QStringLiteral("새우칩"));
    EXPECT_EQ(cell(g, 0, 0), QStringLiteral("????" "----"));
    EXPECT_EQ(cell(g, 1, 0), QStringLiteral("????" "----"));
    EXPECT_EQ(cell(g, 2, 0), QStringLiteral("행복마트"));
    // One comparison covers three rows: the own record holds 0 and the two others hold 2.
    EXPECT_EQ(cell(g, 0, 8) + cell(g, 1, 8) + cell(g, 2, 8), QStringLiteral("022"));
    for (int col : {0, 3, 5})
        EXPECT_EQ(color(g, 0, col), 0x00FF00FFu);
    EXPECT_EQ(color(g, 0, 1), 0x00FF00FFu);   // 1000 is not below 1000
    EXPECT_EQ(color(g, 1, 1), 0x000080FFu);   // 800 is
    EXPECT_EQ(color(g, 1, 2), 0x000080FFu);   // 1000 below 1500
    EXPECT_EQ(color(g, 2, 2), 0u);            // 1500 is not
    // Both rates come from the gap between 800 and 1000: 200 of the selling price 1000 is 20.00,
    // and 200 of the purchase price 800 is 25.00.
    EXPECT_EQ(cell(g, 1, 3), QStringLiteral("20.00"));
    EXPECT_EQ(cell(g, 1, 4), QStringLiteral("25.00"));
    EXPECT_EQ(w.SSTab1->tabBar()->tabTextColor(0), platform::WinColor(0));

    ASSERT_TRUE(ShowActive(w));
    g->setCurrentCell(1, 1);
    g->setFocus();
    // F3 takes both prices of the current row, overwriting the 1000 and 1500 that were passed in.
    QTest::keyClick(g, Qt::Key_F3);
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(XgsViewParams.XgsViewMeip, Currency::fromInt(800));
    EXPECT_EQ(XgsViewParams.XgsViewDanga, Currency::fromInt(1000));
    EXPECT_FALSE(w.isVisible());

    // F1 hands back the purchase price alone and F2 the selling price alone; the price not picked
    // comes back as zero, which the caller reads as "keep yours".
    struct {
        Qt::Key key;
        int meip, danga;
    } const keys[] = {{Qt::Key_F1, 1000, 0}, {Qt::Key_F2, 0, 1600}};
    for (const auto& k : keys) {
        // A pick closes the window, so each key needs a new one.
        XgsViewFrm again;
        ASSERT_TRUE(ShowActive(again));
        again.vaSpread1->setCurrentCell(0, 1);
        again.vaSpread1->setFocus();
        QTest::keyClick(again.vaSpread1, k.key);
        EXPECT_EQ(HelpParams.Result, 1);
        EXPECT_EQ(XgsViewParams.XgsViewMeip, Currency::fromInt(k.meip));
        EXPECT_EQ(XgsViewParams.XgsViewDanga, Currency::fromInt(k.danga));
    }
    XgsViewFrm dbl;
    dbl.vaSpread1->setCurrentCell(0, 1);
    // A double click still reports a pick with Result 1, but both prices come back zero.
    emit dbl.vaSpread1->cellDoubleClicked(0, 1);
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(XgsViewParams.XgsViewMeip, Currency());
    EXPECT_EQ(XgsViewParams.XgsViewDanga, Currency());
    XgsViewFrm cancel;
    ASSERT_TRUE(ShowActive(cancel));
    QTest::keyClick(cancel.vaSpread1, Qt::Key_Escape);
    // Esc has to put Result back to 0, since the pick before it left 1.
    EXPECT_EQ(HelpParams.Result, 0);
    // One opening for F3, two for the key loop, one for the double click and one for Esc make
    // five, so a well-formed reply is not asked for twice.
    EXPECT_EQ(web.requests().size(), 5);   // each opening asks afresh
}

TEST_P(XgsViewTest, NamePageTenPieceRecordsAndTheNamePick)
{
    // This registry value selects the zevprisdn.php page; the tab that opens follows XgsViewMode
    // instead.
    conn().execute(QStringLiteral("INSERT INTO ZevRegistry (RegKey, RegInt) VALUES ('XgsViewSelt', 1)"));
    // A name this short is not sent: Tna goes out empty.
    conn().execute(QStringLiteral("UPDATE ZevRegistry SET RegChar='SHORT' WHERE RegKey='SupTrsName'"));
    XgsViewParams.XgsViewMode = 2;
    XgsViewFrm w;
    EXPECT_EQ(web.requests(), QStringList{QStringLiteral("/zevprisdn.php?Bar=8809999000017&Tna=")});
    EXPECT_EQ(w.SSTab1->currentIndex(), 1);
    ASSERT_EQ(w.vaSpread2->rowCount(), 1);
    EXPECT_EQ(cell(w.vaSpread2, 0, 0), QStringLiteral("????" "----"));
    EXPECT_EQ(cell(w.vaSpread2, 0, 4), QString());   // tax kind 0
    ASSERT_TRUE(ShowActive(w));
    w.vaSpread2->setFocus();
    QTest::keyClick(w.vaSpread2, Qt::Key_F1);
    // Result 2 marks a name pick, where a price pick gives 1, so the caller knows which fields to
    // read.
    EXPECT_EQ(HelpParams.Result, 2);
    EXPECT_EQ(XgsViewParams.XgsViewName, QStringLiteral("열자리"));
    EXPECT_EQ(XgsViewParams.XgsViewKyg, QStringLiteral("1개"));
}

TEST_P(XgsViewTest, AMalformedReplyIsAskedSixTimesAndShowsRed)
{
    web.setPriceMode(HttpSimServer::PriceMode::Malformed);
    XgsViewFrm w;
    // The window's own counter and the stub's must agree: one request and five repeats, after
    // which it gives up with no rows.
    EXPECT_EQ(w.requests(), 6);
    EXPECT_EQ(web.requests().size(), 6);
    EXPECT_EQ(w.vaSpread1->rowCount(), 0);
    EXPECT_EQ(w.SSTab1->tabBar()->tabTextColor(0), platform::WinColor(0x000000FF));
    EXPECT_EQ(w.SSTab1->tabBar()->tabTextColor(1), platform::WinColor(0x000000FF));
}

TEST_P(XgsViewTest, TheStandInProgramLateNeverOrGone)
{
    FailureLog log;
    QProcess sim;
    // Port 0 lets the system choose a free port; the program prints the address it got as the last
    // word of its first line.
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../zevpos_http_sim"),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--never")});
    ASSERT_TRUE(sim.waitForStarted(5000));
    // Waits for a whole line, as a partial read could cut the port number short.
    ASSERT_TRUE(WaitFor([&] { return sim.canReadLine(); }, 10000));
    const QString line = QString::fromLatin1(sim.readLine()).trimmed();
    const QString hostPort = line.section(u' ', -1);
    ASSERT_TRUE(hostPort.startsWith(QStringLiteral("127.0.0.1:"))) << line.toStdString();
    SaveSetting(QString::fromUtf16(kPriceServiceUrlKey), QStringLiteral("http://") + hostPort + u'/');
    // The time-out is in seconds and takes fractions, which keeps the silent case short.
    SaveSetting(QString::fromUtf16(kPriceServiceTimeoutKey), QStringLiteral("0.4"));

    QElapsedTimer t;
    t.start();
    int opened = 0;
    ClearModalWindowCalls();
    // Registers the real window, so that ShowModalWindow builds it instead of merely recording the
    // call.
    RegisterGoodsWindows();
    ShowModalWindow(QStringLiteral("XgsViewFrm"), nullptr);   // not shown: nothing to pick from
    ++opened;
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(HelpParams.Result, 0);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("상품가격 서비스에서 답을 받지 못했습니다.")))
        << services.msg.boxes[0].text.toStdString();
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("상품가격,이름 찾기.."));
    ExpectFailureBox(services.msg.boxes[0], log.text(), QString());

    // The address setting stays as it was, so with the process gone the same port now refuses the
    // connection.
    sim.kill();
    sim.waitForFinished(5000);
    SaveSetting(QString::fromUtf16(kPriceServiceTimeoutKey), QStringLiteral("30"));
    t.restart();
    XgsViewFrm refused;
    EXPECT_FALSE(refused.answered());
    EXPECT_LT(t.elapsed(), 5000);   // at once, not after the 30 s bound
    EXPECT_EQ(services.msg.boxes.size(), 2u);
    EXPECT_EQ(opened, 1);
}

TEST_P(XgsViewTest, EachPickFillsTheNewGoodsBoxes)
{
    // Set before the window is built; the lookup's request further down carries this barcode.
    GdsNewBarcode = QString::fromUtf16(kXgsBarcode);
    RegisterGoodsWindows();
    frmGdsNew n;
    n.txtGcdMeip->setText(QStringLiteral("1000"));
    // The lookup asks the service while it loads, pumping events: the test acts once it is shown.
    QTimer poll;
    std::function<void(XgsViewFrm&)> pending;
    // A click on the lookup button returns only once the modal lookup has closed, so the action is
    // queued beforehand and this timer runs it from inside the nested event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<XgsViewFrm*>(QApplication::activeModalWidget());
        if (!pending || !d || !d->isVisible())
            return;
        // The action is moved out and cleared before it runs, so a timer tick during the call
        // cannot start it a second time.
        auto act = std::move(pending);
        pending = nullptr;
        act(*d);
    });
    poll.start(10);
    const auto inLookup = [&](std::function<void(XgsViewFrm&)> act) { pending = std::move(act); };
    inLookup([](XgsViewFrm& d) {
        d.vaSpread1->setCurrentCell(1, 1);
        // Command3 brings both prices over, as F3 does.
        d.Command3->click();
    });
    n.ViewPrisCmd->click();
    EXPECT_EQ(n.txtGcdMeip->text(), QStringLiteral("800"));
    EXPECT_EQ(n.txtGcdDanga->text(), QStringLiteral("1,000"));
    EXPECT_EQ(web.requests().last(), QStringLiteral("/zevprisgp.php?Bar=8809999000017&Tna=MYSTORE1"));

    inLookup([](XgsViewFrm& d) {
        d.vaSpread1->setCurrentCell(0, 1);
        // Command2 brings only the selling price, so the purchase price arrives as zero and the
        // box keeps the 800 from the pick before.
        d.Command2->click();
    });
    n.ViewPrisCmd->click();
    EXPECT_EQ(n.txtGcdMeip->text(), QStringLiteral("800"));   // no purchase price picked: kept
    EXPECT_EQ(n.txtGcdDanga->text(), QStringLiteral("1,600"));

    inLookup([](XgsViewFrm& d) {
        EXPECT_EQ(d.SSTab1->currentIndex(), 1);
        d.vaSpread2->setCurrentCell(1, 1);
        d.Command5->click();
    });
    n.ViewNameCmd->click();
    EXPECT_EQ(n.txtGcdName->text(), QStringLiteral("Shrimp"));
    EXPECT_EQ(n.txtGcdKyg->text(), QStringLiteral("1kg"));

    // Command6 closes the lookup without a pick, so the name must stay as it was.
    inLookup([](XgsViewFrm& d) { d.Command6->click(); });
    n.ViewNameCmd->click();
    EXPECT_EQ(n.txtGcdName->text(), QStringLiteral("Shrimp"));
    // Proves the last action really ran inside a lookup; without this, an unchanged name would
    // also pass if no window had opened.
    EXPECT_FALSE(pending);
}

ZEVPOS_DB_TEST(XgsViewTest);
