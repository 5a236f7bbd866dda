#include "devices/printer_port.h"

#include "core/cp949.h"
#include "core/file_write.h"
#include "core/pos_error.h"
#include "devices/comm_port.h"

#include <QFile>
#include <QSerialPort>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A serial line at 9600 baud moves about 960 bytes a second; a receipt copy is one write, which
// the port takes in pieces as the line drains, each well within the wait.
constexpr int kSerialWriteWaitMs = 5000;

PosError DeviceError(const QString& name, const QString& why)
{
    return PosError(platform::kErrDeviceUnavailable, QStringLiteral("Device unavailable (%1: %2)").arg(name, why),
                    PosError::Device);
}

// A printer port or file that failed, with the system's own error number: the device's words for
// the log and the cause for the cashier.
FileError PortFileError(const QString& name, const QString& path, int error, const char* step)
{
    return FileError(platform::kErrDeviceUnavailable,
                     QStringLiteral("Device unavailable (%1: %2)").arg(name, QString::fromLocal8Bit(std::strerror(error))),
                     FileFailure{error, QString::fromLatin1(step), path});
}

// Opens a printer device or file for appending, with the error number of a failure at hand.
std::unique_ptr<QFile> OpenForJob(const QString& name, const QString& path, bool& made)
{
    const QByteArray file = QFile::encodeName(path);
    int fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    made = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        made = fd >= 0;
    }
    if (fd < 0)
        throw PortFileError(name, path, errno, "open");
    auto f = std::make_unique<QFile>(path);
    if (!f->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw PortFileError(name, path, EIO, "open");
    }
    return f;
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

void DevicePrinterSink::adopt(std::unique_ptr<QIODevice> device, const QString& name, bool made)
{
    device_ = std::move(device);
    deviceName_ = name;
    made_ = made;
    jobStart_ = -1;
    if (auto* file = qobject_cast<QFileDevice*>(device_.get())) {
        struct stat st {};
        if (::fstat(file->handle(), &st) == 0 && S_ISREG(st.st_mode))
            jobStart_ = st.st_size;
    }
}

void DevicePrinterSink::write(const QByteArray& bytes)
{
    if (!device_)
        throw PosError(platform::kErrPortNotOpen, QStringLiteral("Port not open"), PosError::Device);
    if (auto* file = qobject_cast<QFileDevice*>(device_.get()); file && !qobject_cast<QSerialPort*>(device_.get())) {
        // Straight to the device or file, so that a full disk or a printer device that went away
        // shows here, at the line that failed, with its own error number.
        if (const int e = WriteAllTo(file->handle(), bytes)) {
            const QString path = deviceName_;   // a file opened by its descriptor keeps no name
            // A file used as the printer keeps whole jobs only: the one that failed is taken back.
            if (made_)
                QFile::remove(path);
            else if (jobStart_ >= 0 && ::ftruncate(file->handle(), off_t(jobStart_)) != 0)
                qWarning("the failed job could not be taken back out of %s", QFile::encodeName(path).constData());
            throw PortFileError(deviceName_, path, e, "write");
        }
        return;
    }
    if (device_->write(bytes) != bytes.size())
        throw DeviceError(deviceName_, device_->errorString());
    if (auto* serial = qobject_cast<QSerialPort*>(device_.get())) {
        while (serial->bytesToWrite() > 0)
            if (!serial->waitForBytesWritten(kSerialWriteWaitMs))
                throw DeviceError(deviceName_, QStringLiteral("write timed out"));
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
    if (path.isEmpty())
        throw DeviceError(prnPort_, QStringLiteral("no device"));
    // Append: a device does not mind, and a file used as the printer keeps every job.
    bool made = false;
    auto file = OpenForJob(prnPort_, path, made);
    adopt(std::move(file), path, made);
}

void FilePrinterSink::open()
{
    close();
    bool made = false;
    auto file = OpenForJob(path_, path_, made);
    adopt(std::move(file), path_, made);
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
