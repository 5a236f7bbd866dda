#pragma once
// The receipt printer port. A receipt, a slip or the drawer kick holds it for one job: opened at
// the start, closed at the end and on every failure. The port setting "gsSetPrnPort" names it: a
// name whose first three characters are exactly "COM" is a serial port at 9600 baud, no parity,
// 8 data bits, 1 stop bit ("COM3"); any other name ("LPT1", "com3", a path) is a device or file
// reached through the port map. Text goes out in code page 949, where the won sign is 0x5C.
#include "core/port_map.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

// The printer commands of receipts and delivery slips.
struct ReceiptPrinterCommands {
    static inline const QByteArray DoubleWidth{"\x1b\x21\x20", 3};   // ESC ! 32
    static inline const QByteArray Normal{"\x1b\x21\x00", 3};        // ESC ! 0
    static inline const QByteArray Feed3{"\x1b\x64\x03", 3};         // ESC d 3
    static inline const QByteArray Cut{"\x1b\x69", 2};               // ESC i
};

inline const QByteArray kPrinterLineEnd("\r\n");

// The name the port opens under: "COM3" -> "COM3:9600,N,8,1", any other name and ":".
QString PrinterPortSpec(const QString& prnPort);

// A text as the printer takes it: code page 949, the won sign (U+20A9, which the code page lacks)
// as its "\" byte 0x5C.
QByteArray PrinterBytes(const QString& text);
// The same written on at the end of out.
void AppendPrinterBytes(QByteArray& out, const QString& text);
// The same followed by the line end.
void AppendPrinterLine(QByteArray& out, const QString& text);

// Where a job's bytes go. open() and write() throw PosError; close() never fails and may be
// called on a closed sink.
class PrinterSink {
public:
    virtual ~PrinterSink() = default;
    virtual void open() = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// A device opened for one job: a serial port, a printer device or a file.
class DevicePrinterSink : public PrinterSink {
public:
    ~DevicePrinterSink() override;
    void write(const QByteArray& bytes) override;   // PosError 68 when the device refuses
    void close() override;
    bool isOpen() const override { return device_ != nullptr; }
    // What the sink has open (for messages and tests); empty and null when closed.
    QString deviceName() const { return deviceName_; }
    const QIODevice* device() const { return device_.get(); }

protected:
    // made: the file did not exist before this job opened it.
    void adopt(std::unique_ptr<QIODevice> device, const QString& name, bool made = false);

private:
    std::unique_ptr<QIODevice> device_;
    QString deviceName_;
    // A regular file's length when the job began (-1: a device), and whether the job made it: a
    // job that fails is taken back, so the file never ends in half a receipt nor stays empty.
    qint64 jobStart_ = -1;
    bool made_ = false;
};

// The port of the setting "gsSetPrnPort": a serial "COMn" through the port map at 9600 8N1,
// any other name the device or file it leads to. PosError 8002 for a serial port whose device
// is missing, 68 for any other port that cannot be opened.
class PortPrinterSink : public DevicePrinterSink {
public:
    PortPrinterSink(const QString& prnPort, const PortMap& ports) : prnPort_(prnPort), ports_(ports) {}
    void open() override;

private:
    QString prnPort_;
    PortMap ports_;
};

// A virtual printer: every job appended to a file (created when missing). A job that fails is taken
// back out of the file (FileError with the cause).
class FilePrinterSink : public DevicePrinterSink {
public:
    explicit FilePrinterSink(const QString& path) : path_(path) {}
    void open() override;

private:
    QString path_;
};

// Keeps every job's bytes in memory. For tests, the open or the N-th write (1-based) can be
// made to fail as a device would.
class CapturePrinterSink : public PrinterSink {
public:
    void open() override;
    void write(const QByteArray& bytes) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

    QByteArray bytes;        // everything written, across jobs
    int opens = 0;
    int writes = 0;          // writes attempted, the failed one included
    bool failOpen = false;
    int failAtWrite = 0;     // 0: never

private:
    bool open_ = false;
};

// One print job on a sink: opens it, writes lines, texts and commands, and closes it when the
// job ends or goes out of scope, also when a write threw.
class PrinterJob {
public:
    explicit PrinterJob(PrinterSink& sink);   // throws what the sink's open throws
    ~PrinterJob();
    PrinterJob(const PrinterJob&) = delete;
    PrinterJob& operator=(const PrinterJob&) = delete;

    void line(const QString& text);           // the text, then CR LF
    void text(const QString& text);           // the text without a line end
    void command(const QByteArray& bytes);    // printer command bytes as they are
    void lineEnd();
    // Closes the port now; later writes throw.
    void end();

private:
    void put(const QByteArray& bytes);
    PrinterSink& sink_;
};
