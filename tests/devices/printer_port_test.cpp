// The receipt printer port: which names are serial ports, where the others lead, the bytes of a
// job in code page 949, and the port closed after every job, failures included.
#include "core/cp949.h"
#include "core/pos_error.h"
#include "devices/comm_port.h"
#include "devices/printer_port.h"
#include "core/file_write.h"
#include "support/full_disk.h"
#include "support/pty_pair.h"
#include "support/read_all.h"
#include "support/test_values.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One short job: Hangul with an extended syllable, the won sign, a command, a line without end.
void SmallJob(PrinterJob& job)
{
    job.command(ReceiptPrinterCommands::DoubleWidth);
    job.line(QStringLiteral("똠 \u20A91,000"));
    job.command(ReceiptPrinterCommands::Normal);
    job.text(QStringLiteral("판매"));
    job.lineEnd();
    job.command(ReceiptPrinterCommands::Feed3);
    job.lineEnd();
    job.command(ReceiptPrinterCommands::Cut);
}
const QByteArray kSmallJobBytes = QByteArray("\x1b\x21\x20", 3) + QByteArray("\x8c\x63 \x5c" "1,000\r\n") +
                                  QByteArray("\x1b\x21\x00", 3) + QByteArray("\xc6\xc7\xb8\xc5\r\n") +
                                  QByteArray("\x1b\x64\x03\r\n") + QByteArray("\x1b\x69");

TEST(PrinterPort, PortSpecAndBytes)
{
    const std::pair<const char*, const char*> portTexts[] = {
        {"COM3", "COM3:9600,N,8,1"}, {"LPT1", "LPT1:"}, {"com3", "com3:"}, {"Com2", "Com2:"},
        {"/tmp/printer.prn", "/tmp/printer.prn:"},
    };
    for (const auto& [name, text] : portTexts)
        EXPECT_EQ(PrinterPortSpec(QString::fromLatin1(name)), QString::fromLatin1(text)) << name;

    EXPECT_EQ(PrinterBytes(QStringLiteral("똠")), QByteArray("\x8c\x63"));
    EXPECT_EQ(PrinterBytes(QStringLiteral("\u20A9\\")), QByteArray("\x5c\x5c"));
    EXPECT_EQ(ReceiptPrinterCommands::DoubleWidth, QByteArray("\x1b\x21\x20", 3));
    EXPECT_EQ(ReceiptPrinterCommands::Normal, QByteArray("\x1b\x21\x00", 3));
    EXPECT_EQ(ReceiptPrinterCommands::Feed3, QByteArray("\x1b\x64\x03", 3));
    EXPECT_EQ(ReceiptPrinterCommands::Cut, QByteArray("\x1b\x69", 2));

    CapturePrinterSink capture;
    {
        PrinterJob job(capture);
        SmallJob(job);
        EXPECT_TRUE(capture.isOpen());
    }
    EXPECT_FALSE(capture.isOpen());
    EXPECT_EQ(capture.bytes, kSmallJobBytes);
}

// Every kind of port name, each job read back where it went.
TEST(PrinterPort, NamesLeadToSerialPortsDevicesAndFiles)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok()) << pty.error.toStdString();
    QTemporaryDir dir;
    const QString com3File = dir.filePath(QStringLiteral("com3.dev"));
    const QString lptFile = dir.filePath(QStringLiteral("lp0"));
    const QString pathFile = dir.filePath(QStringLiteral("receipts.prn"));

    struct Case {
        const char* name;
        QString port;
        QString serialDevice;   // where COM3 leads in this case
        QString readFrom;       // the file the bytes land in; empty: the pty's far end
        bool serial;
    };
    const Case cases[] = {
        {"COM3 is a serial port through the port map", QStringLiteral("COM3"), pty.a, QString(), true},
        {"com3 in lower case is the device opened as a file", QStringLiteral("com3"), com3File, com3File, false},
        {"LPT1 is a device or file", QStringLiteral("LPT1"), pty.a, lptFile, false},
        {"a path is a file", pathFile, pty.a, pathFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortMap ports;
        ports.setSerial(3, c.serialDevice);
        ports.setPrinter(1, lptFile);
        PortPrinterSink sink(c.port, ports);
        {
            PrinterJob job(sink);
            const auto* serial = qobject_cast<const QSerialPort*>(sink.device());
            ASSERT_EQ(serial != nullptr, c.serial);
            if (serial) {
                EXPECT_EQ(serial->baudRate(), 9600);
                EXPECT_EQ(serial->dataBits(), QSerialPort::Data8);
                EXPECT_EQ(serial->parity(), QSerialPort::NoParity);
                EXPECT_EQ(serial->stopBits(), QSerialPort::OneStop);
            }
            SmallJob(job);
        }
        EXPECT_FALSE(sink.isOpen());
        EXPECT_EQ(sink.device(), nullptr);
        if (c.readFrom.isEmpty())
            EXPECT_EQ(pty.readPeer(int(kSmallJobBytes.size())), kSmallJobBytes);
        else
            EXPECT_EQ(ReadAll(c.readFrom), kSmallJobBytes);
    }

    // A file used as the printer keeps every job.
    PortPrinterSink again(pathFile, PortMap());
    {
        PrinterJob job(again);
        job.line(QStringLiteral("2"));
    }
    EXPECT_EQ(ReadAll(pathFile), kSmallJobBytes + "2\r\n");
    FilePrinterSink virtualPrinter(pathFile);
    {
        PrinterJob job(virtualPrinter);
        job.command(ReceiptPrinterCommands::Cut);
    }
    EXPECT_EQ(ReadAll(pathFile), kSmallJobBytes + "2\r\n\x1b\x69");
}

TEST(PrinterPort, PortClosedAfterAFailureMidJob)
{
    // The third write fails: the job stops there and the port is closed at once.
    CapturePrinterSink capture;
    capture.failAtWrite = 3;
    {
        PrinterJob job(capture);
        job.line(QStringLiteral("첫줄"));
        job.line(QStringLiteral("둘째줄"));
        EXPECT_EQ(ErrorNumber([&] { job.line(QStringLiteral("셋째줄")); }), platform::kErrDeviceUnavailable);
        EXPECT_FALSE(capture.isOpen());
        EXPECT_EQ(ErrorNumber([&] { job.command(ReceiptPrinterCommands::Cut); }), platform::kErrPortNotOpen);
    }
    EXPECT_EQ(capture.bytes, ToCp949(QStringLiteral("첫줄\r\n둘째줄\r\n")));

    // A real device that refuses writes: a full disk.
    FilePrinterSink full(QStringLiteral("/dev/full"));
    {
        PrinterJob job(full);
        EXPECT_EQ(ErrorNumber([&] { job.line(QStringLiteral("영수증")); }), platform::kErrDeviceUnavailable);
        EXPECT_FALSE(full.isOpen());
    }

    // A port that cannot be opened leaves nothing open.
    PortMap ports;
    ports.setSerial(9, QStringLiteral("/nonexistent/ttyX"));
    ports.setPrinter(2, QStringLiteral("/nonexistent/lp1"));
    for (const auto& [name, number] : {std::pair{"COM9", platform::kErrInvalidPortNumber},
                                       std::pair{"LPT2", platform::kErrDeviceUnavailable}}) {
        PortPrinterSink sink(QString::fromLatin1(name), ports);
        EXPECT_EQ(ErrorNumber([&] { PrinterJob job(sink); }), number) << name;
        EXPECT_FALSE(sink.isOpen()) << name;
    }
    capture.failOpen = true;
    EXPECT_EQ(ErrorNumber([&] { PrinterJob job(capture); }), platform::kErrDeviceUnavailable);
    EXPECT_FALSE(capture.isOpen());
}

// A file used as the printer on a disk that is full for real: the earlier jobs stay, the job that
// failed is taken back whole (never half a receipt, never an empty file made by the job), and the
// failure names the disk with the system's own error number.
TEST(PrinterPort, AFileAsThePrinterKeepsWholeJobsOnAFullDisk)
{
    FullDisk full;
    full.put(QStringLiteral("receipts.prn"), kSmallJobBytes);
    const QString kept = QDir(full.path()).filePath(QStringLiteral("receipts.prn"));
    const QString fresh = QDir(full.path()).filePath(QStringLiteral("new.prn"));
    PortMap ports;
    ports.setPrinter(1, fresh);
    PortPrinterSink lpt(QStringLiteral("LPT1"), ports);
    FilePrinterSink file(kept);
    const QByteArray before = ReadAll(kept);
    for (PrinterSink* sink : {static_cast<PrinterSink*>(&file), static_cast<PrinterSink*>(&lpt)}) {
        FullDisk::Scope limit(full);
        PrinterJob job(*sink);
        try {
            for (int n = 0; n < 2000; ++n)
                job.line(QStringLiteral("영수증 %1번째 줄").arg(n));
            ADD_FAILURE() << "the full disk took every line";
        } catch (const FileError& e) {
            EXPECT_EQ(e.number(), platform::kErrDeviceUnavailable);
            EXPECT_EQ(e.failure().error, full.error());
            EXPECT_TRUE(e.failure().cause().contains(full.causeWords())) << e.failure().cause().toStdString();
        }
        EXPECT_FALSE(sink->isOpen());
    }
    EXPECT_EQ(ReadAll(kept), before);
    EXPECT_FALSE(QFile::exists(fresh));
}

} // namespace
