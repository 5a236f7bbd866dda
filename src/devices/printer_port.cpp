#include "devices/printer_port.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "devices/comm_port.h"

#include <QFile>
#include <QSerialPort>

#include <algorithm>

namespace {

// A serial line at 9600 baud moves about 960 bytes a second; a receipt copy is one write, which
// the port takes in pieces as the line drains, each well within the wait.
constexpr int kSerialWriteWaitMs = 5000;

PosError DeviceError(const QString& name, const QString& why)
{
    return PosError(platform::kErrDeviceUnavailable, QStringLiteral("Device unavailable (%1: %2)").arg(name, why),
                    PosError::Device);
}

} // namespace

QString PrinterPortSpec(const QString& prnPort)
{
    if (prnPort.left(3) == u"COM")
        return prnPort + QStringLiteral(":9600,N,8,1");
    return prnPort + u':';
}

QByteArray PrinterBytes(const QString& text)
{
    QByteArray out;
    AppendPrinterBytes(out, text);
    return out;
}

namespace {

// The text's bytes, then extra, written on at the end of out with one resize.
void AppendWithEnd(QByteArray& out, const QString& text, QByteArrayView extra)
{
    const qsizetype had = out.size();
    out.resize(had + text.size() * 2 + extra.size());
    char* const start = out.data();
    char* o = WriteCp949(text, start + had, '\\');
    o = std::copy(extra.begin(), extra.end(), o);
    out.truncate(o - start);
}

} // namespace

void AppendPrinterBytes(QByteArray& out, const QString& text)
{
    AppendWithEnd(out, text, {});
}

void AppendPrinterLine(QByteArray& out, const QString& text)
{
    AppendWithEnd(out, text, kPrinterLineEnd);
}

DevicePrinterSink::~DevicePrinterSink()
{
    close();
}

void DevicePrinterSink::adopt(std::unique_ptr<QIODevice> device, const QString& name)
{
    device_ = std::move(device);
    deviceName_ = name;
}

void DevicePrinterSink::write(const QByteArray& bytes)
{
    if (!device_)
        throw PosError(platform::kErrPortNotOpen, QStringLiteral("Port not open"), PosError::Device);
    if (device_->write(bytes) != bytes.size())
        throw DeviceError(deviceName_, device_->errorString());
    if (auto* serial = qobject_cast<QSerialPort*>(device_.get())) {
        while (serial->bytesToWrite() > 0)
            if (!serial->waitForBytesWritten(kSerialWriteWaitMs))
                throw DeviceError(deviceName_, QStringLiteral("write timed out"));
    } else if (auto* file = qobject_cast<QFileDevice*>(device_.get())) {
        // A full disk or a printer device that went away shows here, at the line that failed.
        if (!file->flush())
            throw DeviceError(deviceName_, file->errorString());
    }
}

void DevicePrinterSink::close()
{
    if (!device_)
        return;
    device_->close();
    device_.reset();
    deviceName_.clear();
}

void PortPrinterSink::open()
{
    close();
    if (prnPort_.left(3) == u"COM") {
        adopt(platform::OpenPortForOutput(PrinterPortSpec(prnPort_), ports_), prnPort_);
        return;
    }
    const QString path = ports_.devicePath(prnPort_);
    auto file = std::make_unique<QFile>(path);
    // Append: a device does not mind, and a file used as the printer keeps every job.
    if (path.isEmpty() || !file->open(QIODevice::WriteOnly | QIODevice::Append))
        throw DeviceError(prnPort_, path.isEmpty() ? QStringLiteral("no device") : file->errorString());
    adopt(std::move(file), path);
}

void FilePrinterSink::open()
{
    close();
    auto file = std::make_unique<QFile>(path_);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        throw DeviceError(path_, file->errorString());
    adopt(std::move(file), path_);
}

void CapturePrinterSink::open()
{
    ++opens;
    if (failOpen)
        throw DeviceError(QStringLiteral("capture"), QStringLiteral("open refused"));
    open_ = true;
}

void CapturePrinterSink::write(const QByteArray& b)
{
    if (!open_)
        throw PosError(platform::kErrPortNotOpen, QStringLiteral("Port not open"), PosError::Device);
    ++writes;
    if (failAtWrite > 0 && writes == failAtWrite)
        throw DeviceError(QStringLiteral("capture"), QStringLiteral("write refused"));
    bytes += b;
}

PrinterJob::PrinterJob(PrinterSink& sink) : sink_(sink)
{
    sink_.open();
}

PrinterJob::~PrinterJob()
{
    sink_.close();
}

void PrinterJob::put(const QByteArray& bytes)
{
    try {
        sink_.write(bytes);
    } catch (...) {
        // The job is over at the first failure: nothing more reaches the port.
        sink_.close();
        throw;
    }
}

void PrinterJob::line(const QString& text)
{
    put(PrinterBytes(text) + kPrinterLineEnd);
}

void PrinterJob::text(const QString& text)
{
    put(PrinterBytes(text));
}

void PrinterJob::command(const QByteArray& bytes)
{
    put(bytes);
}

void PrinterJob::lineEnd()
{
    put(kPrinterLineEnd);
}

void PrinterJob::end()
{
    sink_.close();
}
