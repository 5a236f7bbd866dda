#pragma once
// Serial and printer ports. A port number (COM3 = 3) or a port name ("COM3", "LPT1") leads to a
// device path through the PortMap the caller hands over; any other name is taken as a path.
//
// CommPort stands in for the windows' serial port control: port number, settings text
// "9600,N,8,1", receive threshold, input buffer size, handshaking, open and close, input count,
// input, output, and the receive event. Opening a port whose device is missing or unusable
// raises error 8002 (invalid port number) with the device in its description.
#include "core/port_map.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include <QIODevice>
class QSerialPort;

namespace platform {

constexpr long kErrInvalidPortNumber = 8002;
constexpr long kErrPortAlreadyOpen = 8005;
constexpr long kErrPortNotOpen = 8012;
constexpr long kErrInvalidProperty = 380;
constexpr long kErrDeviceUnavailable = 68;

// Parsed "baud,parity,data,stop"; throws PosError 380 for text it cannot read.
struct LineSettings {
    int baud = 9600;
    char parity = 'N';   // N E O M S
    int dataBits = 8;
    int stopBits = 1;    // 1 or 2 (1.5 is taken as 2)
    static LineSettings parse(const QString& text);
};

enum Handshaking : int { comNone = 0, comXOnXOff = 1, comRTS = 2, comRTSXOnXOff = 3 };

class CommPort : public QObject {
    Q_OBJECT
public:
    explicit CommPort(QObject* parent = nullptr);
    ~CommPort() override;

    // Where port numbers lead, from the caller's settings; used when the port opens. The
    // default ports until set.
    void setPorts(const PortMap& ports) { ports_ = ports; }
    int commPort() const { return portNo_; }
    void setCommPort(int n);                 // refused while open (8005)
    QString settings() const { return settings_; }
    void setSettings(const QString& text);   // "9600,N,8,1"; applied at once when open
    int rThreshold() const { return rThreshold_; }
    void setRThreshold(int n) { rThreshold_ = n; }
    int inBufferSize() const { return inBufferSize_; }
    void setInBufferSize(int n) { inBufferSize_ = n; }
    int handshaking() const { return handshaking_; }
    void setHandshaking(int h) { handshaking_ = h; }

    bool portOpen() const;
    void setPortOpen(bool open);             // throws PosError (8002 missing device, 8005, ...)

    int inBufferCount();                     // bytes waiting
    QByteArray input();                      // every waiting byte
    // Blocks until bytes are waiting or the bound ran out; true when some are.
    bool waitForInput(int timeoutMs);
    void output(const QByteArray& bytes);    // throws 8012 when closed, 68 when the write fails
    void output(const QString& text);        // sent as code page 949

    // What the port was opened on (for messages and tests).
    QString devicePath() const { return device_; }

signals:
    // Bytes arrived and the receive threshold is above 0. Held while a modal window is open or
    // while a handler of this event still runs, and raised once things are clear.
    void OnComm();

private:
    void readIncoming();
    void deliver();

    PortMap ports_;
    std::unique_ptr<QSerialPort> port_;
    QByteArray buffer_;
    QString settings_ = QStringLiteral("9600,N,8,1");
    QString device_;
    QTimer retry_;
    int portNo_ = 1;
    int rThreshold_ = 0;
    int inBufferSize_ = 1024;
    int handshaking_ = comNone;
    bool inHandler_ = false;
};

// The receipt printer port, opened for output as the old "Open <name> For Output" did: a name
// with line settings ("COM2:9600,N,8,1") opens the serial device with those settings, any other
// name ("LPT1:", "com3:") opens its device as a file. Throws PosError 68 (8002 for a serial
// port) when the device cannot be opened.
std::unique_ptr<QIODevice> OpenPortForOutput(const QString& portText, const PortMap& ports);
// Writes all bytes and closes; throws PosError 68 when the write fails.
void WriteAllAndClose(QIODevice& device, const QByteArray& bytes);

} // namespace platform
