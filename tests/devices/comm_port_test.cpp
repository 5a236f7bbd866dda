/*
 * Drives serial ports, a timer and output ports opened by name against pseudo-terminals and
 * temporary files. A PortMap ties a port number to a device path, the port opens that path, and
 * the test talks to it from the far end of the pair. Received bytes and ticks arrive through the
 * event loop, so the tests wait on conditions instead of checking at once. An open ModalScope
 * affects the two differently: a receive event is held until the scope ends, a timer tick is lost.
 */
#include "core/pos_error.h"
#include "devices/comm_port.h"
#include "platform/event_gate.h"
#include "support/pty_pair.h"

#include <QFile>
#include <QTemporaryDir>
#include "support/wait_for.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Yields the number of the PosError that f throws, or 0 when f returns normally. Another exception
// type passes through to the test. The description is written only on a throw, so otherwise the
// caller's string keeps its value.
long errorNumber(const std::function<void()>& f, QString* description = nullptr)
{
    try {
        f();
    } catch (const PosError& e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

// Where ports lead is tested with the port map (tests/core/port_map_test.cpp).
TEST(CommPort, LineSettingsText)
{
    const LineSettings s = LineSettings::parse(QStringLiteral("19200,e,7,2"));
    EXPECT_EQ(s.baud, 19200);
    EXPECT_EQ(s.parity, 'E');
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.stopBits, 2);
    // Each text breaks one rule: empty, three fields missing, unknown parity X, a baud that is no
    // number, 9 data bits, 3 stop bits.
    for (const char* bad : {"", "9600", "9600,X,8,1", "fast,N,8,1", "9600,N,9,1", "9600,N,8,3"})
        EXPECT_EQ(errorNumber([&] { LineSettings::parse(QString::fromLatin1(bad)); }), kErrInvalidProperty) << bad;
}

TEST(CommPort, MissingDeviceIsError8002)
{
    PortMap ports;
    ports.setSerial(9, QStringLiteral("/nonexistent/ttyX"));
    CommPort port;
    port.setPorts(ports);
    port.setCommPort(9);
    QString desc;
    EXPECT_EQ(errorNumber([&] { port.setPortOpen(true); }, &desc), kErrInvalidPortNumber);
    EXPECT_TRUE(desc.contains(u"/nonexistent/ttyX")) << desc.toStdString();
    EXPECT_FALSE(port.portOpen());
    EXPECT_EQ(errorNumber([&] { port.output(QByteArray("x")); }), kErrPortNotOpen);
    EXPECT_EQ(errorNumber([&] { port.setCommPort(0); }), kErrInvalidPortNumber);
}

TEST(CommPort, BytesBothWaysAndReceiveEvents)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok()) << pty.error.toStdString();
    PortMap ports;
    ports.setSerial(4, pty.a);
    CommPort port;
    port.setPorts(ports);
    port.setCommPort(4);
    port.setSettings(QStringLiteral("9600,N,8,1"));
    port.setRThreshold(1);
    port.setPortOpen(true);
    ASSERT_TRUE(port.portOpen());
    EXPECT_EQ(errorNumber([&] { port.setPortOpen(true); }), kErrPortAlreadyOpen);

    // Every byte value goes out; text goes out as code page 949.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    port.output(all);
    port.output(QStringLiteral("합계"));
    // 256 single bytes plus two Hangul syllables of two bytes each make 260.
    EXPECT_EQ(pty.readPeer(260), all + QByteArray("\xc7\xd5\xb0\xe8"));

    QByteArray got;
    int events = 0;
    QObject::connect(&port, &CommPort::OnComm, &port, [&] {
        ++events;
        got += port.input();
    });
    ASSERT_TRUE(pty.writePeer("8801234\r"));
    ASSERT_TRUE(WaitFor([&] { return got == QByteArray("8801234\r"); }));
    // The text may arrive in pieces, so the number of events is open; only the joined bytes are
    // exact.
    EXPECT_GE(events, 1);

    // While a modal window is open the event is held; it comes once the window has closed.
    events = 0;
    {
        ModalScope modal;
        ASSERT_TRUE(pty.writePeer("42\r"));
        // Waiting for all three bytes shows that they have arrived, so zero events below means
        // held, not late.
        ASSERT_TRUE(WaitFor([&] { return port.inBufferCount() == 3; }));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(events, 0);
    }
    ASSERT_TRUE(WaitFor([&] { return events == 1; }));
    EXPECT_TRUE(got.endsWith("42\r"));

    // A handler that lets events through (as a message box does) is not entered again.
    int depth = 0, maxDepth = 0;
    // The first handler must go, or it would empty the buffer before the new one reads it.
    QObject::disconnect(&port, &CommPort::OnComm, nullptr, nullptr);
    QObject::connect(&port, &CommPort::OnComm, &port, [&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        const QByteArray in = port.input();
        got += in;
        if (in.startsWith('A')) {
            // The input above has already taken A, so the count of 1 is B alone. The wait runs the
            // event loop inside the handler: a nested event would raise depth to 2. B is read by a
            // further event after the return, giving AB.
            pty.writePeer("B");
            EXPECT_TRUE(WaitFor([&] { return port.inBufferCount() == 1; }));
        }
        --depth;
    });
    got.clear();
    ASSERT_TRUE(pty.writePeer("A"));
    ASSERT_TRUE(WaitFor([&] { return got == QByteArray("AB"); }));
    EXPECT_EQ(maxDepth, 1);

    port.setPortOpen(false);
    EXPECT_FALSE(port.portOpen());
}

TEST(PosTimer, TicksAreDroppedWhileAModalWindowIsOpen)
{
    PosTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &PosTimer::Timer, &timer, [&] { ++ticks; });
    timer.setInterval(1);
    timer.setEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return ticks > 0; }));
    {
        ModalScope modal;
        const int before = ticks;
        // A witness timer of the same interval proves that ticks were due.
        QTimer witness;
        int due = 0;
        QObject::connect(&witness, &QTimer::timeout, [&] { ++due; });
        witness.start(1);
        ASSERT_TRUE(WaitFor([&] { return due >= 5; }));
        EXPECT_EQ(ticks, before);
    }
    const int after = ticks;
    ASSERT_TRUE(WaitFor([&] { return ticks > after; }));
    timer.setEnabled(false);
}

TEST(PrinterPort, OpensFilesAndSerialDevicesByName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lpt1.prn"));
    PortMap ports;
    ports.setPrinter(1, file);
    {
        auto dev = OpenPortForOutput(QStringLiteral("LPT1:"), ports);
        // The length is given because the third byte is zero, where a QByteArray made from the
        // bare literal would end.
        WriteAllAndClose(*dev, QByteArray("\x1bp\x00@P", 5));
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x1bp\x00@P", 5));

    PtyPair pty;
    ASSERT_TRUE(pty.ok()) << pty.error.toStdString();
    ports.setSerial(2, pty.a);
    {
        auto dev = OpenPortForOutput(QStringLiteral("COM2:9600,N,8,1"), ports);
        WriteAllAndClose(*dev, QByteArray("\x1bi", 2));
    }
    EXPECT_EQ(pty.readPeer(2), QByteArray("\x1bi", 2));

    ports.setPrinter(2, dir.filePath(QStringLiteral("missing/dir/lpt2")));
    QString desc;
    // A printer port that fails to open gives kErrDeviceUnavailable, a serial one
    // kErrInvalidPortNumber; number 0 follows the same split.
    EXPECT_EQ(errorNumber([&] { OpenPortForOutput(QStringLiteral("LPT2:"), ports); }, &desc), kErrDeviceUnavailable);
    EXPECT_TRUE(desc.contains(u"LPT2")) << desc.toStdString();
    ports.setSerial(5, dir.filePath(QStringLiteral("nothing")));
    EXPECT_EQ(errorNumber([&] { OpenPortForOutput(QStringLiteral("COM5:9600,N,8,1"), ports); }), kErrInvalidPortNumber);
    // A port number that leads nowhere.
    EXPECT_EQ(errorNumber([&] { OpenPortForOutput(QStringLiteral("COM0:9600,N,8,1"), ports); }), kErrInvalidPortNumber);
    EXPECT_EQ(errorNumber([&] { OpenPortForOutput(QStringLiteral("LPT0:"), ports); }), kErrDeviceUnavailable);
}

} // namespace
