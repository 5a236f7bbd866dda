/*
 * Moves bytes to and from serial devices and writes to printer ports. Received bytes pass from
 * QSerialPort into buffer_, either on the port's signal or when a caller polls, and input()
 * empties it. The receive event goes by way of deliver(), which raises OnComm or, when it may not
 * yet, arms a timer and tries again. Port number and port map have to be set before opening, as
 * they are read only then. The two functions at the end serve a single print: one opens the
 * device, the other writes and closes it.
 */
#include "devices/comm_port.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "platform/event_gate.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSerialPort>

namespace platform {
namespace {

// Bounds each single wait, not the whole write: a slow device that keeps taking bytes may need
// longer in total.
constexpr int kWriteWaitMs = 3000;

void applySettings(QSerialPort& p, const LineSettings& s, int handshaking)
{
    bool ok = p.setBaudRate(s.baud);
    ok = ok && p.setDataBits(QSerialPort::DataBits(s.dataBits));
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (s.parity) {
    case 'E': parity = QSerialPort::EvenParity; break;
    case 'O': parity = QSerialPort::OddParity; break;
    case 'M': parity = QSerialPort::MarkParity; break;
    case 'S': parity = QSerialPort::SpaceParity; break;
    default: break;
    }
    ok = ok && p.setParity(parity);
    ok = ok && p.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    // QSerialPort holds one flow control at a time, so comRTSXOnXOff runs with the RTS lines
    // alone.
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (handshaking == comXOnXOff)
        flow = QSerialPort::SoftwareControl;
    else if (handshaking == comRTS || handshaking == comRTSXOnXOff)
        flow = QSerialPort::HardwareControl;
    ok = ok && p.setFlowControl(flow);
    // A pty or a device that refuses a line setting still carries bytes; only a hard error counts.
    (void)ok;
}

void openSerial(QSerialPort& p, const QString& device, const QString& portLabel)
{
    // Checked apart from open() so that the message can tell a missing device from one that
    // refuses to open; the error number is the same.
    if (!QFileInfo::exists(device))
        throw PosError(kErrInvalidPortNumber,
                       QStringLiteral("Invalid port number (%1: device %2 not found)").arg(portLabel, device),
                       PosError::Device);
    p.setPortName(device);
    if (!p.open(QIODevice::ReadWrite))
        throw PosError(kErrInvalidPortNumber,
                       QStringLiteral("Invalid port number (%1: %2: %3)").arg(portLabel, device, p.errorString()),
                       PosError::Device);
}

} // namespace

LineSettings LineSettings::parse(const QString& text)
{
    const QStringList parts = text.split(u',');
    auto bad = [&] {
        return PosError(kErrInvalidProperty, QStringLiteral("Invalid property value (settings \"%1\")").arg(text));
    };
    if (parts.size() != 4)
        throw bad();
    LineSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        throw bad();
    const QString par = parts[1].trimmed().toUpper();
    // The length test is needed beside contains(), which would also accept an empty text or a run
    // such as "NE".
    if (par.size() != 1 || !QStringLiteral("NEOMS").contains(par))
        throw bad();
    s.parity = char(par[0].unicode());
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        throw bad();
    // For example "9600,e,7,1.5" gives 9600 baud, parity 'E', 7 data bits and stopBits 2.
    const QString stop = parts[3].trimmed();
    if (stop == u"1")
        s.stopBits = 1;
    else if (stop == u"2" || stop == u"1.5")
        s.stopBits = 2;
    else
        throw bad();
    return s;
}

CommPort::CommPort(QObject* parent) : QObject(parent)
{
    // Single shot, because deliver() arms it again itself for as long as the event has to be held
    // back.
    retry_.setSingleShot(true);
    retry_.setInterval(20);
    connect(&retry_, &QTimer::timeout, this, &CommPort::deliver);
}

CommPort::~CommPort() = default;

void CommPort::setCommPort(int n)
{
    if (portOpen())
        throw PosError(kErrPortAlreadyOpen, QStringLiteral("Port already open"), PosError::Device);
    if (n < 1 || n > 255)
        throw PosError(kErrInvalidPortNumber, QStringLiteral("Invalid port number (%1)").arg(n), PosError::Device);
    portNo_ = n;
}

void CommPort::setSettings(const QString& text)
{
    // Parsed before it is stored: text that cannot be read throws and leaves the earlier settings
    // in force.
    const LineSettings s = LineSettings::parse(text);
    settings_ = text;
    if (portOpen())
        applySettings(*port_, s, handshaking_);
}

bool CommPort::portOpen() const
{
    return port_ && port_->isOpen();
}

void CommPort::setPortOpen(bool open)
{
    if (!open) {
        // A held event must not fire for a closed port, and unread bytes are dropped with it.
        retry_.stop();
        if (port_)
            port_->close();
        port_.reset();
        buffer_.clear();
        return;
    }
    if (portOpen())
        throw PosError(kErrPortAlreadyOpen, QStringLiteral("Port already open"), PosError::Device);
    const LineSettings s = LineSettings::parse(settings_);
    // Built in a local and moved to port_ only once it is open, so a throw on the way leaves this
    // object closed.
    auto p = std::make_unique<QSerialPort>();
    device_ = ports_.serialPath(portNo_);
    openSerial(*p, device_, QStringLiteral("COM%1").arg(portNo_));
    applySettings(*p, s, handshaking_);
    // Zero means no limit on Qt's side; readIncoming applies inBufferSize_ to buffer_ instead.
    p->setReadBufferSize(0);
    connect(p.get(), &QSerialPort::readyRead, this, &CommPort::readIncoming);
    port_ = std::move(p);
    buffer_.clear();
}

void CommPort::readIncoming()
{
    if (!port_)
        return;
    // With the limit at 1024, 1000 bytes held and 30 arriving, the oldest 6 are dropped.
    buffer_ += port_->readAll();
    // The control's input buffer keeps its newest bytes when it overflows.
    if (inBufferSize_ > 0 && buffer_.size() > inBufferSize_)
        buffer_ = buffer_.right(inBufferSize_);
    // Raised from the event loop, not from inside the port's own signal: a handler that lets
    // events through must still see the bytes that arrive meanwhile.
    if (rThreshold_ > 0 && buffer_.size() >= rThreshold_ && !retry_.isActive())
        QMetaObject::invokeMethod(this, &CommPort::deliver, Qt::QueuedConnection);
}

void CommPort::deliver()
{
    // Things may have changed since the call was queued or the timer armed: an earlier handler may
    // have read everything, or the port may be closed. Several queued calls thus shrink to one
    // event when the first handler empties the buffer.
    if (rThreshold_ <= 0 || buffer_.isEmpty() || !portOpen())
        return;
    if (inHandler_ || ModalWindowOpen()) {
        if (!retry_.isActive())
            retry_.start();
        return;
    }
    inHandler_ = true;
    // Clears the flag on leaving the scope, also when a handler throws; left set, it would hold
    // back later events for good.
    struct Reset { bool& f; ~Reset() { f = false; } } reset{inHandler_};
    emit OnComm();
}

int CommPort::inBufferCount()
{
    // Fetches what Qt already holds but has not yet passed on through readIncoming, so a caller
    // that polls sees it too.
    if (port_ && port_->bytesAvailable() > 0)
        buffer_ += port_->readAll();
    return int(buffer_.size());
}

QByteArray CommPort::input()
{
    // Called for its effect of filling buffer_, not for the count.
    inBufferCount();
    QByteArray out;
    out.swap(buffer_);
    return out;
}

bool CommPort::waitForInput(int timeoutMs)
{
    if (inBufferCount() > 0)
        return true;
    if (!port_)
        return false;
    // The wait may itself emit readyRead, and readIncoming then moves the bytes into buffer_. The
    // answer is therefore taken from the count afterwards, not from the wait's own result.
    port_->waitForReadyRead(timeoutMs);
    return inBufferCount() > 0;
}

void CommPort::output(const QByteArray& bytes)
{
    if (!portOpen())
        throw PosError(kErrPortNotOpen, QStringLiteral("Port not open"), PosError::Device);
    qint64 done = port_->write(bytes);
    if (done != bytes.size())
        throw PosError(kErrDeviceUnavailable,
                       QStringLiteral("Device unavailable (%1: %2)").arg(device_, port_->errorString()),
                       PosError::Device);
    // What the device takes at once goes now; only the rest is waited for.
    port_->flush();
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(kWriteWaitMs))
            throw PosError(kErrDeviceUnavailable,
                           QStringLiteral("Device unavailable (%1: write timed out)").arg(device_),
                           PosError::Device);
    }
}

void CommPort::output(const QString& text)
{
    output(ToCp949(text));
}

std::unique_ptr<QIODevice> OpenPortForOutput(const QString& portText, const PortMap& ports)
{
    // "COM2:9600,N,8,1" splits into the name "COM2" and its settings; "LPT1:" leaves no settings
    // and goes on to be opened as a file.
    const int colon = portText.indexOf(u':');
    const QString name = colon < 0 ? portText : portText.left(colon);
    const QString line = colon < 0 ? QString() : portText.mid(colon + 1);
    if (!line.isEmpty()) {
        auto [kind, n] = SplitPortName(name);
        if (kind != u"COM")
            throw PosError(kErrDeviceUnavailable, QStringLiteral("Device unavailable (%1)").arg(portText), PosError::Device);
        const LineSettings s = LineSettings::parse(line);
        auto p = std::make_unique<QSerialPort>();
        openSerial(*p, ports.serialPath(n), name);
        applySettings(*p, s, comNone);
        return p;
    }
    const QString path = ports.devicePath(name);
    auto f = std::make_unique<QFile>(path);
    if (path.isEmpty() || !f->open(QIODevice::WriteOnly))
        throw PosError(kErrDeviceUnavailable,
                       QStringLiteral("Device unavailable (%1: %2)").arg(portText, path.isEmpty() ? portText : f->errorString()),
                       PosError::Device);
    return f;
}

void WriteAllAndClose(QIODevice& d, const QByteArray& bytes)
{
    const bool ok = d.write(bytes) == bytes.size();
    bool flushed = ok;
    // A successful write() may only have filled a buffer, so the bytes are pushed out here, while
    // a failure can still be reported.
    if (auto* sp = qobject_cast<QSerialPort*>(&d)) {
        while (flushed && sp->bytesToWrite() > 0)
            flushed = sp->waitForBytesWritten(kWriteWaitMs);
    } else if (auto* f = qobject_cast<QFileDevice*>(&d)) {
        flushed = flushed && f->flush();
    }
    // Read before close(), which resets the device's error text. The throw comes after it, so the
    // device ends closed on failure as well.
    const QString err = d.errorString();
    d.close();
    if (!ok || !flushed)
        throw PosError(kErrDeviceUnavailable, QStringLiteral("Device unavailable (%1)").arg(err), PosError::Device);
}

} // namespace platform
