#pragma once
// ReprintReceiptFile: a stored receipt file (receipt_file.h) sent to the receipt printer, its
// markup turned back into printer bytes, optionally behind the reprint banner, with the slip's
// identification number also printed as a barcode when the terminal is set to. And the cashier's
// explicit reprints of a slip, which fall back to rebuilding the receipt from the database.
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class PrinterSink;

// What the reader takes from the settings: the barcode switch ("giSetPrintBarcode" as the sales
// screen holds it) and the printer model ("giSetPrint" 5 prints CODE128, any other CODE93).
struct ReprintOptions {
    bool barcode = false;
    int16_t printerModel = 0;
};
ReprintOptions CurrentReprintOptions();

// The printer bytes of one file line (without its CR LF). Control groups that are not one or two
// hexadecimal digits are skipped and logged; `source` names the file in the log.
QByteArray StoredReceiptLineBytes(const QByteArray& fileLine, const ReprintOptions& options,
                                  const QString& source = QString());

// The port (or sink) is opened first, then the file; both are closed at the end and on every
// failure. A port or file that cannot be opened, or a failed write, throws PosError.
void ReprintReceiptFileTo(PrinterSink& sink, const QString& path, int16_t banner, const ReprintOptions& options);
// On the port of "gsSetPrnPort" with the current options.
void ReprintReceiptFile(const QString& path, int16_t banner);

// An explicit reprint of a written slip by the cashier, which never throws. With fromFile, the
// slip's stored file (either online/offline digit) with the reprint banner, else the receipt
// rebuilt from the database with the kind; without it, always rebuilt. A slip that is in neither
// place says "영수증을 찾을수없습니다."; a failure is shown under "프린트실패(Print_File)" (the
// stored file) or by the printed receipt's own message.
void ReprintChit(const QString& chitDate, int32_t chitNo, int16_t kind, bool fromFile);
// The same with the stored file named by the caller ("" rebuilds the receipt).
void ReprintChitFrom(const QString& file, const QString& chitDate, int32_t chitNo, int16_t kind);

// Keeps the customer and held-slip records of the sales screen (CurrentCstRec, WatChitRec,
// WatGodsRec) from its making to its end, where they are put back: a reprint from the screen
// reloads a slip into them.
class ScreenRecordsKept {
public:
    ScreenRecordsKept() : cst_(CurrentCstRec), watChit_(WatChitRec), watGods_(WatGodsRec) {}
    ~ScreenRecordsKept()
    {
        CurrentCstRec = cst_;
        WatChitRec = watChit_;
        WatGodsRec = watGods_;
    }
    ScreenRecordsKept(const ScreenRecordsKept&) = delete;
    ScreenRecordsKept& operator=(const ScreenRecordsKept&) = delete;

private:
    CstCodeRow cst_;
    WatChitRow watChit_;
    WatGodsLines watGods_;
};

// The message of a reprint that finds nothing.
inline constexpr char16_t kReceiptNotFound[] = u"영수증을 찾을수없습니다.";
