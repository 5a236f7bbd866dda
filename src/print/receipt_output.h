#pragma once
// Where a composed receipt goes. The composer lays the receipt out once, as a stream of three
// kinds of pieces: a text with its line end, an open text (the printed line goes on), and printer
// control bytes. A sink renders the pieces: the printer sink as bytes on the port, the stored
// receipt file as marked-up lines. The few places where the two outputs differ are flags of the
// sink, which the composer asks; there is no second copy of the layout.
#include <QByteArray>
#include <QString>

#include <utility>

class PrinterJob;

struct ReceiptSinkFlags {
    // "[외상판매]" and "[사내소비]" end their own line (the printer runs them into the next one).
    bool slipBannersEndLine = false;
    // A double-width text at the end of a line (offline banner, collected amount, sale total) ends
    // its line before the return to normal characters (the printer ends it after).
    bool lineEndBeforeNormal = false;
    // The business-type line shows the chit number only while "giSetJunPrnNone" is 0.
    bool chitNoObeysJunPrnNone = false;
    // Gift certificates as "자 사 상품권 : " / "타 사 상품권 : " with 25-column amounts.
    bool spacedGiftLabels = false;
    // The customer block is left out only on the first copy of a sale with a card amount and a
    // card number, and its first lines take the points slip's labels and widths.
    bool fileCustomerBlock = false;
    // The membership member's name and points after the customer block.
    bool membershipBlock = false;
    // The card network's two message lines inside the card block.
    bool cardReplyLines = false;
    // The cash receipt's masked identity number and approval number before the identification number.
    bool cashReceiptLines = false;
    // The feed before the cut ends with a line end.
    bool feedEndsLine = true;
    // Title of the failure message.
    QString failureTitle;
};

// The printed receipt's flags, and those of the stored receipt file.
ReceiptSinkFlags PrinterReceiptFlags();
ReceiptSinkFlags StoredFileReceiptFlags();

class ReceiptOutput {
public:
    explicit ReceiptOutput(ReceiptSinkFlags flags) : flags_(std::move(flags)) {}
    virtual ~ReceiptOutput() = default;
    const ReceiptSinkFlags& flags() const { return flags_; }

    virtual void line(const QString& text) = 0;           // the text, then a line end
    virtual void openText(const QString& text) = 0;       // the text; the line goes on
    virtual void control(const QByteArray& bytes) = 0;    // one printer command
    // Everything given so far has reached the destination (a failure throws PosError).
    virtual void flush() {}

private:
    ReceiptSinkFlags flags_;
};

// The printer port of an open job: code page 949, CR LF line ends, commands as they are. A copy's
// bytes go out in one write at its cut (a write per line costs a system call each on a real port).
// When composing fails, sendComposedLines() sends what was composed up to the last whole line, as
// a line by line printer would have printed it; destroyed with such lines unsent, it sends them.
class PrinterReceiptOutput : public ReceiptOutput {
public:
    explicit PrinterReceiptOutput(PrinterJob& job) : ReceiptOutput(PrinterReceiptFlags()), job_(job) {}
    ~PrinterReceiptOutput() override;
    void line(const QString& text) override;
    void openText(const QString& text) override;
    void control(const QByteArray& bytes) override;
    void flush() override;
    void sendComposedLines();

private:
    void send(qsizetype bytes);
    PrinterJob& job_;
    QByteArray pending_;
    qsizetype wholeLines_ = 0;   // bytes of pending_ up to the end of its last whole line
};
