/*
 * Composes a slip's receipt in memory as marked-up lines and hands the finished bytes over in one
 * step. PrintReceiptFile prepares the call, takes the path from PanChitRec, composes and writes,
 * in that order, because the reload may only just have filled PanChitRec. The pieces of the
 * receipt all go through put(), whose line counter is shared with the test fault. Looking up a
 * file for a reprint uses the same path rule as writing it.
 */
#include "print/receipt_file.h"

#include "core/file_write.h"
#include "core/paths.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "db/connection.h"
#include "devices/printer_port.h"
#include "print/receipt_print.h"
#include "screen/screen_state.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

int g_failAtLine = 0;
int g_linesWritten = 0;

const QByteArray kOpenEnd("||||");
const QByteArray kGroupMark("****");

} // namespace

// The mode has to be a single digit, since nothing separates it from the number: 1 and 37 give
// "137.txt", and so would 13 and 7.
QString ReceiptFilePath(const QString& chitDate, int16_t onLineMode, int32_t chitNo)
{
    return QDir(DataDir()).filePath(QStringLiteral("ZevBackup/Print/%1/%2%3.txt").arg(chitDate).arg(onLineMode).arg(chitNo));
}

QString FindReceiptFile(const QString& chitDate, int32_t chitNo)
{
    const int16_t current = PosOnLineMode == 1 ? 1 : 2;
    // 3 - current swaps 1 and 2, so the other digit is tried only when the current one has no
    // file.
    for (const int16_t digit : {current, int16_t(3 - current)}) {
        const QString path = ReceiptFilePath(chitDate, digit, chitNo);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QByteArray ReceiptFileLine(const QString& text)
{
    return PrinterBytes(text) + kPrinterLineEnd;
}

QByteArray ReceiptFileOpenText(const QString& text)
{
    return PrinterBytes(text) + kOpenEnd + kPrinterLineEnd;
}

// The cast to uchar keeps bytes from 0x80 up positive where char is signed: the bytes 0A B0 become
// "****A****B0||||".
QByteArray ReceiptFileControl(const QByteArray& bytes)
{
    QByteArray out;
    for (const char b : bytes)
        out += kGroupMark + QByteArray::number(uchar(b), 16).toUpper();
    return out + kOpenEnd + kPrinterLineEnd;
}

void StoredFileReceiptOutput::line(const QString& text)
{
    put(ReceiptFileLine(text));
}

void StoredFileReceiptOutput::openText(const QString& text)
{
    put(ReceiptFileOpenText(text));
}

void StoredFileReceiptOutput::control(const QByteArray& bytes)
{
    put(ReceiptFileControl(bytes));
}

// The count goes up before the test, so the nth line is counted from 1 and the failing line is not
// written. A short write is an error too.
void StoredFileReceiptOutput::put(const QByteArray& bytes)
{
    ++g_linesWritten;
    if (g_failAtLine != 0 && g_linesWritten == g_failAtLine)
        throw FileError(FileFailure{ENOSPC, QStringLiteral("write"), file_.objectName()});
    if (file_.write(bytes) != bytes.size())
        throw PosError(75, file_.errorString(), PosError::Device);
}

ReceiptExtras CurrentReceiptExtras()
{
    ReceiptExtras x;
    x.memberName = OneMoaMember.OneMoaPersonName;
    x.memberPoints = OneMoaMember.OneMoaUsingPoint;
    x.cashReceiptId = CashReceiptPrintInfo.IdNo;
    x.cashReceiptApproval = CashReceiptPrintInfo.ApprovalNo;
    return x;
}

ReceiptFileOutcome PrintReceiptFile(const QString& chitDate, int32_t chitNo, int16_t kind, int16_t loadFlag)
{
    const QString title = StoredFileReceiptFlags().failureTitle;
    DbReceiptSource src;
    ReceiptCall call;
    call.chitDate = chitDate;
    call.chitNo = chitNo;
    call.kind = kind;
    // Counting starts afresh, so a fault set for line n means line n of this file.
    g_linesWritten = 0;
    try {
        // Records without a slip (cleared, or a reload that found none) have nothing to store.
        if (!PrepareReceiptCall(src, call, loadFlag) || PanChitRec.PctDate.size() != 8 || PanChitRec.PctChtNo <= 0)
            return ReceiptFileOutcome::NoSlip;
        // The slip in the records names the file, also when the arguments name another.
        const QString path = ReceiptFilePath(PanChitRec.PctDate, PosOnLineMode == 1 ? 1 : 2, PanChitRec.PctChtNo);
        // Made whole in memory, then put in place only when whole and on disk: a failure (a full
        // disk among them) leaves the previous file as it was, and no empty one.
        QByteArray bytes;
        // A buffer has no file name, so its object name carries the path for the error that put()
        // raises.
        QBuffer buffer(&bytes);
        buffer.setObjectName(path);
        buffer.open(QIODevice::WriteOnly);
        StoredFileReceiptOutput out(buffer);
        ComposeReceipt(out, src, call, CurrentReceiptExtras());
        // Thrown so that a failed write ends in the same handler as a failed reload or
        // composition.
        if (const FileFailure f = WriteFileWhole(path, bytes))
            throw FileError(f);
    } catch (const std::exception& e) {
        ShowReceiptFailure(e, title, true);
        return ReceiptFileOutcome::Failed;
    }
    return ReceiptFileOutcome::Written;
}

void SetReceiptFileWriteFault(int nthLine)
{
    g_failAtLine = nthLine;
}
