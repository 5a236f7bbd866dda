#include "print/receipt_output.h"

#include "devices/printer_port.h"

ReceiptSinkFlags PrinterReceiptFlags()
{
    ReceiptSinkFlags f;
    f.failureTitle = QStringLiteral("프린트실패(Print_Velda)");
    return f;
}

ReceiptSinkFlags StoredFileReceiptFlags()
{
    ReceiptSinkFlags f;
    f.slipBannersEndLine = true;
    f.lineEndBeforeNormal = true;
    f.chitNoObeysJunPrnNone = true;
    f.spacedGiftLabels = true;
    f.fileCustomerBlock = true;
    f.membershipBlock = true;
    f.cardReplyLines = true;
    f.cashReceiptLines = true;
    f.feedEndsLine = false;
    f.failureTitle = QStringLiteral("프린트실패(Print_File)");
    return f;
}

void PrinterReceiptOutput::line(const QString& text)
{
    AppendPrinterLine(pending_, text);
    flush();
}

void PrinterReceiptOutput::openText(const QString& text)
{
    AppendPrinterBytes(pending_, text);
}

void PrinterReceiptOutput::control(const QByteArray& bytes)
{
    pending_ += bytes;
    if (bytes == ReceiptPrinterCommands::Cut)
        flush();
}

void PrinterReceiptOutput::flush()
{
    if (pending_.isEmpty())
        return;
    // The room stays for the next line; what failed to go out is dropped all the same.
    struct Drop {
        QByteArray& b;
        ~Drop() { b.resize(0); }
    } drop{pending_};
    job_.command(pending_);
}
