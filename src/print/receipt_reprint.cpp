// unity: alone
#include "print/receipt_reprint.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "devices/printer_port.h"
#include "platform/services.h"
#include "print/receipt_composer.h"
#include "print/receipt_file.h"
#include "print/receipt_output.h"
#include "print/receipt_print.h"
#include "screen/screen_state.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// A stored line that ends in this mark is sent without a line end. The characters of both marks
// cannot be the second byte of a code page 949 Hangul character, so a search of the raw bytes
// never hits inside one.
const QByteArray kOpenEnd("||||");
const QByteArray kGroupMark("****");
// Both the length BarcodeNumber demands and the count byte BarcodeBytes sends; the printer reads
// exactly that many bytes as barcode data, so the two must stay equal.
constexpr int kBarcodeLength = 14;

// One control group: one or two hexadecimal digits.
std::optional<char> GroupByte(const QByteArray& group)
{
    if (group.isEmpty() || group.size() > 2)
        return std::nullopt;
    bool ok = false;
    const uint v = group.toUInt(&ok, 16);
    // toUInt alone would also take a sign or a blank, such as "+5"; the digit test keeps such
    // groups out.
    if (!ok || !std::all_of(group.begin(), group.end(), [](char c) { return std::isxdigit(uchar(c)); }))
        return std::nullopt;
    return char(v);
}

// GS h 60, GS w 2, GS H 0, then GS k m 14 with the number and a line end.
QByteArray BarcodeBytes(const QByteArray& number, int16_t printerModel)
{
    // The length is given because the command holds a zero byte (GS H 0): read as a plain C string
    // it would end after 8 bytes.
    QByteArray out("\x1d\x68\x3c\x1d\x77\x02\x1d\x48\x00\x1d\x6b", 11);
    out += char(printerModel == 5 ? 0x49 : 0x48);
    out += char(kBarcodeLength);
    return out + number + kPrinterLineEnd;
}

// The identification number after "식별번호:", trimmed of blanks, when it can be a barcode:
// exactly 14 single-byte characters.
std::optional<QByteArray> BarcodeNumber(const QByteArray& line)
{
    static const QByteArray label = ToCp949(QStringLiteral("식별번호:"));
    if (!line.startsWith(label))
        return std::nullopt;
    QByteArray rest = line.mid(label.size());
    while (rest.startsWith(' '))
        rest.remove(0, 1);
    while (rest.endsWith(' '))
        rest.chop(1);
    if (rest.size() != kBarcodeLength || std::any_of(rest.begin(), rest.end(), [](char c) { return uchar(c) >= 0x80; }))
        return std::nullopt;
    return rest;
}

} // namespace

ReprintOptions CurrentReprintOptions()
{
    return {PrintBarcodeOption == 1, PosSettings.giSetPrint};
}

QByteArray StoredReceiptLineBytes(const QByteArray& fileLine, const ReprintOptions& options, const QString& source)
{
    // A closed line goes out as it stands with its line end put back; a barcode follows the
    // readable number instead of replacing it.
    if (!fileLine.endsWith(kOpenEnd)) {
        QByteArray out = fileLine + kPrinterLineEnd;
        if (options.barcode)
            if (const std::optional<QByteArray> number = BarcodeNumber(fileLine))
                out += BarcodeBytes(*number, options.printerModel);
        return out;
    }
    QByteArray rest = fileLine;
    rest.replace(kOpenEnd, QByteArray());
    // Open text without groups: no line end is sent, so the next stored line continues on the same
    // paper line.
    if (!rest.contains(kGroupMark))
        return rest;
    // A control line: the text before the first group is not sent.
    QByteArray out;
    qsizetype at = rest.indexOf(kGroupMark) + kGroupMark.size();
    // "****1B****40" gives the two bytes 1B and 40. A mark at the very end leaves at equal to the
    // size; the <= lets that through as an empty group, which is logged and skipped.
    while (at <= rest.size()) {
        const qsizetype next = rest.indexOf(kGroupMark, at);
        const QByteArray group = rest.mid(at, next < 0 ? -1 : next - at);
        if (const std::optional<char> b = GroupByte(group))
            out += *b;
        else
            qWarning().noquote() << "stored receipt" << source << "skips the control group" << QString::fromLatin1(group)
                                 << "in" << QString::fromLatin1(fileLine);
        if (next < 0)
            break;
        at = next + kGroupMark.size();
    }
    return out;
}

void ReprintReceiptFileTo(PrinterSink& sink, const QString& path, int16_t banner, const ReprintOptions& options)
{
    PrinterJob job(sink);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PosError(53, file.errorString() + QStringLiteral(" (") + path + u')');
    const QByteArray content = file.readAll();
    // readAll returns what it got even when reading fails, so without this check a cut-off receipt
    // would print as if it were complete.
    if (file.error() != QFileDevice::NoError)
        throw PosError(57, file.errorString() + QStringLiteral(" (") + path + u')');
    file.close();
    if (banner != 0)
        job.line(QStringLiteral("[재 발 행 영 수 증]"));
    // Lines end in CR LF; the last line end closes the last line and opens no other.
    qsizetype at = 0;
    while (at < content.size()) {
        const qsizetype end = content.indexOf(kPrinterLineEnd, at);
        const QByteArray line = content.mid(at, end < 0 ? -1 : end - at);
        at = end < 0 ? content.size() : end + kPrinterLineEnd.size();
        const QByteArray out = StoredReceiptLineBytes(line, options, path);
        // Nothing is left of a line that is only the open mark or whose control groups were all
        // skipped. An empty stored line is different: it comes back as a bare line end and prints
        // as a blank line.
        if (!out.isEmpty())
            job.command(out);
    }
    job.end();
}

void ReprintReceiptFile(const QString& path, int16_t banner)
{
    PortPrinterSink sink(PosSettings.gsSetPrnPort, PortMapFromSettings());
    ReprintReceiptFileTo(sink, path, banner, CurrentReprintOptions());
}

void ReprintChit(const QString& chitDate, int32_t chitNo, int16_t kind, bool fromFile)
{
    ReprintChitFrom(fromFile ? FindReceiptFile(chitDate, chitNo) : QString(), chitDate, chitNo, kind);
}

void ReprintChitFrom(const QString& file, const QString& chitDate, int32_t chitNo, int16_t kind)
{
    if (!file.isEmpty()) {
        try {
            ReprintReceiptFile(file, 1);
        } catch (const PosError& e) {
            ShowReceiptFailure(e, StoredFileReceiptFlags().failureTitle);
        }
        // A stored file that fails is not followed by a rebuilt receipt: part of it may already be
        // on paper.
        return;
    }
    try {
        // Only NoSlip needs words here: for Failed, PrintReceipt has already told the cashier.
        if (PrintReceipt(chitDate, chitNo, kind, 1) == ReceiptOutcome::NoSlip)
            platform::MsgBox(QString::fromUtf16(kReceiptNotFound), platform::vbExclamation);
    } catch (const PosError& e) {
        ShowReceiptFailure(e, PrinterReceiptFlags().failureTitle);
    }
}
