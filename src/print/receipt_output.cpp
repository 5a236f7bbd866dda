/*
 * Sets the layout flags of the two sinks and gathers the printer's bytes until a cut or a flush
 * passes them to the job. line() also marks where the last whole line ends, so that sending after
 * a failure can stop there.
 */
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

PrinterReceiptOutput::~PrinterReceiptOutput()
{
    try {
        sendComposedLines();
    } catch (...) {
        // Unwinding from the failure that stopped the receipt: that one is reported.
    }
}

void PrinterReceiptOutput::line(const QString& text)
{
    AppendPrinterLine(pending_, text);
    wholeLines_ = pending_.size();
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
    send(pending_.size());
}

void PrinterReceiptOutput::sendComposedLines()
{
    send(wholeLines_);
}

// Sends the first bytes of pending_ but empties all of it, also when command() throws; otherwise
// the sink's destructor would send the same lines again. After a partial send, an open text or
// command behind the last whole line is gone.
void PrinterReceiptOutput::send(qsizetype bytes)
{
    if (bytes == 0)
        return;
    // Whatever fails to go out is dropped all the same; the room stays for the next copy.
    struct Drop {
        QByteArray& b;
        qsizetype& whole;
        ~Drop()
        {
            b.resize(0);
            whole = 0;
        }
    } drop{pending_, wholeLines_};
    job_.command(bytes == pending_.size() ? pending_ : pending_.first(bytes));
}
