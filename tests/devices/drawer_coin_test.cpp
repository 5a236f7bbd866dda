#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "devices/coin_dispenser.h"
#include "devices/drawer_coin.h"
#include "platform/services.h"
#include "slips/goods_customer_records.h"
#include "support/env_var.h"
#include "support/isolated_dirs.h"
#include "support/pty_pair.h"
#include "support/read_all.h"
#include "support/scripted_services.h"
#include "support/store_fixture.h"
#include "ui/device_routines.h"
#include "support/failure_box.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Drawer, KickBytesOnThePrinterPort)
{
    EXPECT_EQ(DrawerPortSpec(QStringLiteral("COM3")), u"COM3:9600,N,8,1");
    EXPECT_EQ(DrawerPortSpec(QStringLiteral("LPT1")), u"LPT1:");
    EXPECT_EQ(DrawerPortSpec(QStringLiteral("com3")), u"com3:");

    QTemporaryDir dir;
    const QString lpt = dir.filePath(QStringLiteral("lpt1"));
    EnvVar e1("ZEVPOS_PORT_LPT1", lpt);
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    OpenDrawer();
    EXPECT_EQ(ReadAll(lpt), QByteArray("\x1b\x70\x00\x40\x50", 5));
    OpenDrawer();   // opened for output: the file holds one kick, not two
    EXPECT_EQ(ReadAll(lpt), QByteArray("\x1b\x70\x00\x40\x50", 5));

    // Lower-case com3 is opened as a plain device, without line settings.
    const QString com3file = dir.filePath(QStringLiteral("com3"));
    EnvVar e3("ZEVPOS_PORT_3", com3file);
    PosSettings.gsSetPrnPort = QStringLiteral("com3");
    OpenDrawer();
    EXPECT_EQ(ReadAll(com3file), kDrawerKick);

    // COM3 is a serial line at 9600,N,8,1.
    PtyPair pty;
    ASSERT_TRUE(pty.ok()) << pty.error.toStdString();
    EnvVar e3b("ZEVPOS_PORT_3", pty.a);
    PosSettings.gsSetPrnPort = QStringLiteral("COM3");
    OpenDrawer();
    EXPECT_EQ(pty.readPeer(5), kDrawerKick);

    // A port that cannot be opened reaches the caller.
    EnvVar e2("ZEVPOS_PORT_LPT2", dir.filePath(QStringLiteral("no/such/dir")));
    PosSettings.gsSetPrnPort = QStringLiteral("LPT2");
    EXPECT_THROW(OpenDrawer(), PosError);
    PosSettings.gsSetPrnPort.clear();
    EXPECT_THROW(OpenDrawer(), PosError);

    // The settings store names the printer port's device; the drawer routine itself takes the
    // port and its device from the caller.
    IsolatedDirs dirs;
    const QString lpt3 = dir.filePath(QStringLiteral("lpt3"));
    SaveSetting(QStringLiteral("gsPortDevLPT3"), lpt3);
    PosSettings.gsSetPrnPort = QStringLiteral("LPT3");
    OpenDrawer();
    EXPECT_EQ(ReadAll(lpt3), kDrawerKick);
    PortMap ports;
    const QString lpt4 = dir.filePath(QStringLiteral("lpt4"));
    ports.setPrinter(4, lpt4);
    OpenDrawer(QStringLiteral("LPT4"), ports);
    EXPECT_EQ(ReadAll(lpt4), kDrawerKick);
    ClearPosSettings();
}

TEST(CoinPayout, AmountFromTheChangeText)
{
    struct Case { const char16_t* change; bool hundreds; int expected; };   // -1: nothing paid
    const Case cases[] = {
        {u"12,345", false, 340}, {u"12,345", true, 300}, {u"1,005", false, -1}, {u"5", false, -1},
        {u"50", false, 50}, {u"1,990", false, 990}, {u"1,990", true, 900}, {u"90", true, -1},
        {u"10", false, 10}, {u"19", false, 10}, {u" 2,345 ", false, 340}, {u",", false, -1},
        {u"abc", false, -1}, {u"-1,230", false, 230},
    };
    for (const Case& c : cases) {
        const auto got = CoinPayoutAmount(QString::fromUtf16(c.change), c.hundreds);
        EXPECT_EQ(got ? int(*got) : -1, c.expected) << QString::fromUtf16(c.change).toStdString() << " " << c.hundreds;
    }
}

// Pay-outs through the scripted dispenser; the store setting comes from ZevRegistry.
class CoinOutTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"ZevRegistry"});
        platform::setCoinDispenser(&coin);
        CoinToggle = 1;
        PosSettings.giSetPos = 1;
        PosSettings.giSetCoin = 2;
    }
    void TearDown() override
    {
        platform::setCoinDispenser(nullptr);
        CoinToggle = 0;
        ClearCurrentCstRec();
        StoreTest::TearDown();
    }
    QStringList boxes() const
    {
        QStringList t;
        for (const auto& b : services.msg.boxes)
            t << b.text;
        return t;
    }
    platform::ScriptedCoinDispenser coin;
};

TEST_P(CoinOutTest, RetriesAndAnswers)
{
    struct Case {
        std::vector<int16_t> answers;
        size_t calls;
        QStringList boxes;
    };
    const Case cases[] = {
        {{0}, 1, {}},
        {{-1, -1, 0}, 3, {}},
        {std::vector<int16_t>(11, -1), 11, {}},                      // a final -1 is not reported
        {std::vector<int16_t>(12, -1), 11, {}},
        {{-1, -2}, 2, {QStringLiteral("입력금액 Error")}},
        {{-3}, 1, {}},
        {{-4}, 1, {}},
        {{120}, 1, {QStringLiteral("인출 부족 금액")}},
    };
    for (const Case& c : cases) {
        coin.paid.clear();
        coin.answers.assign(c.answers.begin(), c.answers.end());
        services.msg.boxes.clear();
        CoinOutChange(QStringLiteral("12,345"));
        EXPECT_EQ(coin.paid.size(), c.calls);
        for (int16_t a : coin.paid)
            EXPECT_EQ(a, 340);
        EXPECT_EQ(boxes(), c.boxes);
        for (const auto& b : services.msg.boxes)
            EXPECT_EQ(b.style, platform::vbOKOnly);
    }
}

TEST_P(CoinOutTest, ConditionsAndHundreds)
{
    // Off switch, no change, no hardware or another model: CoinOut is never called.
    CoinToggle = 0;
    CoinOutChange(QStringLiteral("1,230"));
    CoinToggle = 1;
    CoinOutChange(QString());
    PosSettings.giSetCoin = 1;
    CoinOutChange(QStringLiteral("1,230"));
    PosSettings.giSetCoin = 2;
    PosSettings.giSetPos = 0;
    CoinOutChange(QStringLiteral("1,230"));
    PosSettings.giSetPos = 1;
    EXPECT_TRUE(coin.paid.empty());

    // A customer alone, or the bonus setting alone, pays the tens; both together whole hundreds.
    CurrentCstRec.CcdKey = Currency::fromInt(77);
    CoinOutChange(QStringLiteral("12,345"));
    insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("PosBnsMoneyPoint")}, {"RegInt", 1}});
    CoinOutChange(QStringLiteral("12,345"));
    CoinOutChange(QStringLiteral("95"));   // fewer than three digits: nothing with a customer
    ClearCurrentCstRec();
    CoinOutChange(QStringLiteral("12,345"));
    EXPECT_EQ(coin.paid, (std::vector<int16_t>{340, 300, 340}));

    // A failing dispenser call is told in plain words, its description logged, and goes no further.
    coin.failWith = 8002;
    CoinOutChange(QStringLiteral("500"));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("coin dispenser failed"));
}

ZEVPOS_DB_TEST(CoinOutTest);

// The serial dispenser speaks its line protocol and retries nothing itself.
TEST(SerialCoinDispenser, LineProtocol)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok()) << pty.error.toStdString();
    PortMap ports;
    ports.setSerial(8, pty.a);
    platform::SerialCoinDispenser d(1000);
    d.setPorts(ports);
    EXPECT_EQ(d.CoinOut(100), -1) << "not opened";

    // The dispenser's bridge: answers OPEN and the first pay-out, then stays silent.
    QByteArray heard;
    std::thread bridge([&] {
        heard += pty.readPeer(5);
        pty.writePeer("0\r");
        heard += pty.readPeer(8);
        pty.writePeer("-2\r");
        heard += pty.readPeer(7);
    });
    EXPECT_EQ(d.CoinOpen(8), 0);
    EXPECT_EQ(d.CoinOut(340), -2);
    EXPECT_EQ(d.CoinOut(50), -1) << "no answer in time";
    bridge.join();
    EXPECT_EQ(heard, QByteArray("OPEN\rOUT 340\rOUT 50\r"));

    EnvVar missing("ZEVPOS_PORT_9", QStringLiteral("/nonexistent/tty"));
    platform::SerialCoinDispenser none(100);
    EXPECT_EQ(none.CoinOpen(9), -1);
    EXPECT_EQ(none.CoinOut(10), -1);
}

} // namespace
