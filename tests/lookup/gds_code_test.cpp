// The price check on both engines: the lookup by the code's length, and the window reading its
// own scanner on a pty pair (a code in pieces, two codes in one tick) or only typed codes when
// no scanner is configured; the event mark; a code finding nothing leaves the last goods shown.
#include "support/env_var.h"
#include "support/pty_pair.h"
#include "support/store_fixture.h"
#include "support/show_active.h"
#include "support/wait_for.h"

#include "lookup/frm_gds_code.h"
#include "platform/colors.h"
#include "sale/login_sequence.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_prices.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class GdsCodeTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"GdsCode", "ZevRegistry"});
        struct G {
            int key;
            const char16_t* barcode;
            const char16_t* name;
            int mech;
        } const rows[] = {
            {1, u"8801234567890", u"라면", 1200},   {2, u"01234565", u"껌", 500},
            {3, u"0123456", u"일곱자리", 10},       {4, u"0012345678901", u"열셋", 30},
            {5, u"12345678", u"여덟", 40},          {6, u"", u"무코드", 50},
            {7, u"01234567", u"앞0여덟", 60},       {8, u"123456789012", u"열둘", 70},
        };
        for (const G& g : rows)
            insert(QStringLiteral("GdsCode"), {{"GcdKey", g.key}, {"GcdNo", g.key}, {"GcdBarcode", g.barcode},
                                              {"GcdName", g.name}, {"GcdMech", g.mech}, {"GcdMech2", 0},
                                              {"GcdSalega", 900}, {"GcdSaleSel", g.key == 1 ? 1 : 0},
                                              {"GcdStdtsale", u"20210701"}, {"GcdEddtsale", u"20210731"}});
        ScanPortNo = 0;
        ScanPortSettings.clear();
    }
    void TearDown() override
    {
        ScanPortNo = 0;
        ScanPortSettings.clear();
        ClearGdsCodeRec();
        StoreTest::TearDown();
    }
    QString found(const char* digits)
    {
        return LookupPriceCheck(QString::fromLatin1(digits)) ? GdsCodeRec.GcdName : QStringLiteral("-");
    }
};

TEST_P(GdsCodeTest, LookupByTheCodesLength)
{
    struct {
        const char* digits;
        const char16_t* name;
    } const cases[] = {
        {"8801234567890", u"라면"},
        {"123456", u"껌"},            // "0" in front, then the 8-character barcodes beginning so
        {"012345", u"껌"},            // begins "012345": 01234565 (the 7-character 0123456 does not count)
        {"0123456", u"껌"},
        {"1234567", u"앞0여덟"},      // completed with a zero to eight digits
        {"12345678901", u"열셋"},
        {"012345678901", u"열셋"},
        {"123456789012", u"-"},       // twelve digits not beginning with 0 find nothing
        {"12345678", u"여덟"},
        {"", u"무코드"},
        {"99999", u"-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.digits), QString::fromUtf16(c.name)) << c.digits;
    EXPECT_TRUE(GdsCodeRec.GcdKey.isZero());   // cleared by the lookup that found nothing
}

TEST_P(GdsCodeTest, TypedCodesWithoutAScanner)
{
    frmGdsCode w;
    EXPECT_FALSE(w.MSComm1.portOpen());
    EXPECT_TRUE(w.tmrScan.isActive());
    EXPECT_EQ(w.tmrScan.interval(), 400);
    ASSERT_TRUE(ShowActive(w));
    QTest::keyClicks(w.GdsBarcdTxt, QStringLiteral(" 880-1234 567890 "));
    QTest::keyClick(w.GdsBarcdTxt, Qt::Key_Return);
    EXPECT_EQ(w.ScanBuffer, QStringLiteral("880-1234 567890\r"));
    w.tmrScan_Timer();
    EXPECT_EQ(w.GdsNameTxt->text(), QStringLiteral("라면"));
    EXPECT_EQ(w.GdsBarcdTxt->text(), QStringLiteral("8801234567890"));
    EXPECT_EQ(w.GdsMechTxt->text(), QStringLiteral("1,200"));
    EXPECT_EQ(w.GdsMech2Txt->text(), QString());   // 0 shows empty
    EXPECT_EQ(w.txtSalega->text(), QStringLiteral("900"));
    EXPECT_EQ(w.txtSaleDate->text(), QStringLiteral("2021.07.01~2021.07.31"));
    EXPECT_EQ(platform::ForeColor(w.txtSaleDate), 255u);
    EXPECT_EQ(platform::BackColor(w.lblHalIN), 0x80C0FFu);
    EXPECT_TRUE(w.Timer1.isActive());
    EXPECT_TRUE(w.ScanBuffer.isEmpty());

    // Typed onto the shown barcode: one digit string of 14 digits, cut to 13, the same goods.
    w.GdsBarcdTxt->setFocus();
    QTest::keyClick(w.GdsBarcdTxt, Qt::Key_End);
    QTest::keyClicks(w.GdsBarcdTxt, QStringLiteral("5"));
    QTest::keyClick(w.GdsBarcdTxt, Qt::Key_Return);
    w.tmrScan_Timer();
    EXPECT_EQ(w.GdsNameTxt->text(), QStringLiteral("라면"));

    // Nothing found: the last goods stays shown, the current goods record is empty.
    w.GdsBarcdTxt->setText(QStringLiteral("777"));
    QTest::keyClick(w.GdsBarcdTxt, Qt::Key_Return);
    w.tmrScan_Timer();
    EXPECT_EQ(w.GdsNameTxt->text(), QStringLiteral("라면"));
    EXPECT_TRUE(GdsCodeRec.GcdKey.isZero());

    // A goods without an event: black, the idle mark shown.
    w.GdsBarcdTxt->setText(QStringLiteral("12345678"));
    QTest::keyClick(w.GdsBarcdTxt, Qt::Key_Return);
    w.tmrScan_Timer();
    EXPECT_EQ(w.GdsNameTxt->text(), QStringLiteral("여덟"));
    EXPECT_EQ(platform::ForeColor(w.txtSaleDate), 0u);
    EXPECT_EQ(platform::BackColor(w.lblHalIN), 0xC0FFFFu);
    EXPECT_FALSE(w.Timer1.isActive());
    EXPECT_TRUE(w.lblHalIN->isVisible());

    QTest::keyClick(w.GdsBarcdTxt, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_P(GdsCodeTest, ItsOwnScannerOnAPtyPair)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok()) << pty.error.toStdString();
    EnvVar port("ZEVPOS_PORT_7", pty.a);
    ScanPortNo = 7;
    ScanPortSettings = QStringLiteral("9600,N,8,1");
    auto w = std::make_unique<frmGdsCode>();
    ASSERT_TRUE(w->MSComm1.portOpen());
    w->tmrScan.stop();   // the test ticks by hand
    const auto arrive = [&](const QByteArray& bytes) {
        const int waiting = w->MSComm1.inBufferCount();
        ASSERT_TRUE(pty.writePeer(bytes));
        ASSERT_TRUE(WaitFor([&] { return w->MSComm1.inBufferCount() >= waiting + bytes.size(); }));
    };

    // Three pieces within one tick are one code.
    arrive("880");
    arrive("1234");
    arrive("567890\r");
    w->tmrScan_Timer();
    w->tmrScan.stop();
    EXPECT_EQ(w->GdsNameTxt->text(), QStringLiteral("라면"));

    // A piece without its carriage return waits for the next tick.
    arrive("1234");
    w->tmrScan_Timer();
    w->tmrScan.stop();
    EXPECT_EQ(w->ScanBuffer, QStringLiteral("1234"));
    arrive("5678\r");
    w->tmrScan_Timer();
    w->tmrScan.stop();
    EXPECT_EQ(w->GdsNameTxt->text(), QStringLiteral("여덟"));

    // Two codes in one tick are joined: twelve digits not beginning with 0 find nothing.
    arrive("123456\r654321\r");
    w->tmrScan_Timer();
    w->tmrScan.stop();
    EXPECT_EQ(w->GdsNameTxt->text(), QStringLiteral("여덟"));
    EXPECT_TRUE(GdsCodeRec.GcdKey.isZero());
    EXPECT_TRUE(w->ScanBuffer.isEmpty());

    // Closing frees the device for the sales screen.
    w.reset();
    platform::CommPort again;
    again.setCommPort(7);
    EXPECT_NO_THROW(again.setPortOpen(true));
}

ZEVPOS_DB_TEST(GdsCodeTest);
