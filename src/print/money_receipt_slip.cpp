/*
 * Builds the cash-receipt slip and sends it to a printer. The port version opens a sink from the
 * settings and passes it on; the sink version reads the store heading, wraps the sink in a job and
 * an output, has the slip composed into that output and flushes it. Composing needs only the
 * output, the heading and the slip, so it touches neither database nor port.
 */
#include "print/money_receipt_slip.h"

#include "core/pos_error.h"
#include "core/settings_store.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "db/connection.h"
#include "devices/printer_port.h"
#include "print/receipt_print.h"
#include "print/receipt_text.h"
#include "van/cash_receipt_requests.h"

namespace {

// The fixed labels take 12 columns, so label and value together fill the 40-column line: 12 + 28.
constexpr int kValueWidth = 28;

QString Detail(const char16_t* label, const QString& value)
{
    return QString::fromUtf16(label) + RightChars(value, kValueWidth);
}

} // namespace

void ComposeMoneyReceipt(ReceiptOutput& out, const StoreHeading& s, const MoneyReceiptSlip& slip)
{
    out.control(ReceiptPrinterCommands::DoubleWidth);
    out.line(MidByte(slip.business ? QStringLiteral("[사업자용현금영수증]") : QStringLiteral("[소비자용현금영수증]"), 1, 20));
    out.line(QString());
    out.line(MidByte(s.PrtName, 1, 20));
    out.control(ReceiptPrinterCommands::Normal);
    out.line(LeftChars(QStringLiteral("Date: ") + AtFormat(slip.date, QStringLiteral("@@@@.@@.@@")), 20)
             + RightChars(QStringLiteral("Tel: ") + s.Tel, 20));
    out.line(LeftBytes(s.Addr, 40));
    out.line(LeftChars(DigitPattern(s.SaupNo, QStringLiteral("###-##-#####")), 20) + LeftBytes(s.Psn, 20));
    out.line(LeftBytes(s.Uptae, 20) + LeftBytes(s.Jongmok, 14));
    out.line(kReceiptDashes);
    // The network name may hold double-width Hangul, so it is cut by columns, unlike the values
    // that go through Detail.
    out.line(QStringLiteral("밴사제출  : ") + RightBytes(slip.vanName, kValueWidth));
    out.line(Detail(u"단말기번호: ", slip.terminalNo));
    out.line(Detail(u"회원번호  : ", MaskedIdNo(slip.memberNo)));
    out.line(Detail(u"거래일시  : ", slip.approvalDate));
    out.line(Detail(u"승인번호  : ", slip.approvalNo));
    out.line(Detail(u"승인금액  : ", PlainNum(slip.amount)));
    out.line(kReceiptDashes);
    out.line(QString());
    out.control(ReceiptPrinterCommands::Feed3);
    out.line(QString());
    out.control(ReceiptPrinterCommands::Cut);
}

void PrintMoneyReceiptTo(PrinterSink& sink, const MoneyReceiptSlip& slip)
{
    DbReceiptSource src;
    const std::optional<StoreHeading> store = src.store();
    // The store is checked before the job exists, so a missing row throws before a single line is
    // composed.
    if (!store)
        throw PosError(kErrDbNoCurrentRow, QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                                          "deleted (ComCode)"));
    PrinterJob job(sink);
    PrinterReceiptOutput out(job);
    ComposeMoneyReceipt(out, *store, slip);
    out.flush();
}

void PrintMoneyReceiptOnPort(const MoneyReceiptSlip& slip)
{
    PortPrinterSink sink(PosSettings.gsSetPrnPort, PortMapFromSettings());
    PrintMoneyReceiptTo(sink, slip);
}
