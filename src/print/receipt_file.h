#pragma once
// The stored receipt file: every receipt of a committed sale or a credit collection is first
// written as a file, one per slip, under ZevBackup/Print/<yyyymmdd>/ in the data folder, named by
// the online/offline digit at the time of writing ("1" online, "2" offline) and the slip number
// ("137.txt"). The file holds the receipt as the printer takes it, in code page 949 with CR LF
// after every line, each line of one of three kinds:
//   text line       any text not ending in "||||": printed with a line end;
//   open text line  text followed by "||||": printed without a line end;
//   control line    "****" and one byte in upper-case hexadecimal without leading zeros, per
//                   byte, then "||||" ("****1B****21****0||||").
#include "print/receipt_composer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

// ZevBackup/Print/<date>/<online digit><number>.txt in the data folder.
QString ReceiptFilePath(const QString& chitDate, int16_t onLineMode, int32_t chitNo);

// The stored file of a slip for a reprint: under the current online/offline digit, else under the
// other one (a receipt written offline reprints online and the other way round); "" when neither
// exists.
QString FindReceiptFile(const QString& chitDate, int32_t chitNo);

// One receipt piece as file lines, CR LF included.
QByteArray ReceiptFileLine(const QString& text);
QByteArray ReceiptFileOpenText(const QString& text);
QByteArray ReceiptFileControl(const QByteArray& bytes);

// The stored file's renderer: the pieces of the composer as marked-up lines on a device opened
// for writing. A failed write throws PosError.
class StoredFileReceiptOutput : public ReceiptOutput {
public:
    explicit StoredFileReceiptOutput(QIODevice& file) : ReceiptOutput(StoredFileReceiptFlags()), file_(file) {}
    void line(const QString& text) override;
    void openText(const QString& text) override;
    void control(const QByteArray& bytes) override;

private:
    void put(const QByteArray& bytes);
    QIODevice& file_;
};

enum class ReceiptFileOutcome { Written, NoSlip, Failed };

// The extras only the file shows, as the sale left them: the membership member last read and the
// cash receipt issued for the sale.
ReceiptExtras CurrentReceiptExtras();

// PrintReceiptFile: the receipt that PrintReceipt would print for these arguments, written as the
// slip's stored file (folder and name from PanChitRec, after the reload of the load flag). The
// file is written whole or not at all: a failure at any step (folder, reload, a database read,
// a write) leaves the previous file of that name, if any, as it was and shows the error's
// description under "프린트실패(Print_File)". A slip that the load flag does not find, or
// records that hold no slip, write nothing and say nothing.
ReceiptFileOutcome PrintReceiptFile(const QString& chitDate, int32_t chitNo, int16_t kind, int16_t loadFlag);

// Test seam: the nth line written to a receipt file fails as a full disk would (0: never).
void SetReceiptFileWriteFault(int nthLine);
