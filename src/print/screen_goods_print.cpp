/*
 * Lays out a printed copy of a goods list and sends it to a ReceiptOutput in paper order: optional
 * store heading, goods, tax split, total, messages, identification number, optional barcode and
 * cut. The goods loop also sums the tax-free amounts, which the split after it needs. Width
 * commands stay in force until the next one, so double-width text is followed by a switch back to
 * normal. Separate helpers turn the typed answer into a number of copies and build the
 * identification number.
 */
#include "print/screen_goods_print.h"

#include "core/text_width.h"
#include "core/values.h"
#include "devices/printer_port.h"
#include "print/receipt_output.h"
#include "print/receipt_text.h"

#include <cmath>
#include <limits>

namespace {

using Cmd = ReceiptPrinterCommands;

// The store name centred in 20 double-width columns.
QString CentredName(const QString& name)
{
    QString text = name.trimmed();
    // A blank name would never grow past the width: it is the empty heading.
    if (text.isEmpty())
        return QString(20, u' ');
    // Adds a blank on both sides until the text passes 20 bytes, then cuts: "ABCD" grows to 22
    // bytes and keeps 9 blanks before it and 7 behind.
    while (LenAnsi(text) <= 20)
        text = u' ' + text + u' ';
    return LeftBytes(text, 20);
}

void StoreLines(ReceiptOutput& out, const StoreHeading& raw, const ScreenPrintCopy& c)
{
    StoreHeading s = raw;
    // RightChars keeps the last characters, so blanks left behind the phone number would push it
    // away from the right edge.
    for (QString* f : {&s.PrtName, &s.Tel, &s.Addr, &s.SaupNo, &s.Psn, &s.Uptae, &s.Jongmok})
        *f = f->trimmed();
    out.control(Cmd::DoubleWidth);
    out.line(CentredName(s.PrtName));
    out.control(Cmd::Normal);
    out.line(QStringLiteral("[화 면 상 품 인 쇄]"));
    out.line(LeftChars(QStringLiteral("Date: ") + AtFormat(c.date, QStringLiteral("@@@@.@@.@@")), 20)
             + RightChars(QStringLiteral("Tel: ") + s.Tel, 20));
    out.line(LeftBytes(s.Addr, 40));
    out.line(LeftChars(DigitPattern(s.SaupNo, QStringLiteral("###-##-#####")), 20) + LeftBytes(s.Psn, 20));
    out.line(LeftBytes(s.Uptae, 20) + LeftBytes(s.Jongmok, 14) + RightChars(QString::number(c.posNo), 6));
}

QByteArray Gs(char letter, char n) { return QByteArray("\x1d", 1) + letter + n; }

} // namespace

// The tax is what remains, so the three parts add up to the total. Total 6000 with 1000 tax free:
// 5000 / 1.1 + 0.5 is 4545.95, supply 4546, tax 454.
ScreenVatSplit ScreenPrintVatSplit(Currency total, Currency taxFree)
{
    // In floating point on purpose: stored lists and the sales screen's totals split this way.
    const double supply = std::nearbyint((total - taxFree).toDouble() / 1.1 + 0.5);
    const Currency s = Currency::fromDouble(supply);
    return {s, total - s - taxFree};
}

std::optional<int16_t> ScreenPrintCopies(const std::optional<QString>& answer)
{
    if (!answer)
        return std::nullopt;
    const std::optional<Currency> n = Currency::fromDecimalText(answer->trimmed());
    if (!n)
        return std::nullopt;
    // Rounding comes before the range checks: "2.5" gives 2 copies, while "9.5" becomes 10 and so
    // falls back to 1.
    const Currency whole = n->roundHalfEven();
    if (whole < Currency::fromInt(std::numeric_limits<int16_t>::min())
        || whole > Currency::fromInt(std::numeric_limits<int16_t>::max()))
        return std::nullopt;
    if (whole < Currency::fromInt(1) || whole > Currency::fromInt(9))
        return int16_t(1);
    return int16_t(whole.toInt64HalfEven());
}

QString ScreenPrintIdNo(const QString& date, const QString& time, int32_t posNo)
{
    // Date "20210715" and register 12 give "210715", the time as passed, then "2".
    return date.right(6) + time + QString::number(posNo).right(1);
}

void ComposeScreenGoodsCopy(ReceiptOutput& out, const ScreenPrintCopy& c)
{
    if (c.store)
        StoreLines(out, *c.store, c);
    out.line(kReceiptDashes);
    Currency taxFree;
    for (const ScreenPrintGoods& g : c.goods) {
        if (g.taxFree)
            taxFree += g.amount;
        // Row 12, tax free and without points, starts with " 12*@".
        out.line(RightChars(QString::number(g.row) + (g.taxFree ? u'*' : u':'), 4) + (g.noPoints ? u'@' : u' ')
                 + LeftBytes(g.name, 34));
        out.line(LeftChars(g.code, 13) + AmountField(g.qty, 5) + AmountField(g.price, 10) + AmountField(g.amount, 12));
    }
    out.line(kReceiptDashes);
    // The split starts from the caption printed as the total below, not from a sum of the goods,
    // so both show the same total.
    const ScreenVatSplit vat = ScreenPrintVatSplit(ParseAmount(QString(c.habCaption).remove(u',')), taxFree);
    out.line(QStringLiteral("[공급가") + NumField(PlainNum(vat.supply), 8) + QStringLiteral("세액")
             + NumField(PlainNum(vat.vat), 8) + QStringLiteral("면세") + NumField(PlainNum(taxFree), 8) + u']');
    // One paper line in pieces: 5 and 11 double-width columns and 8 normal ones fill the 40; the
    // empty line after them ends it.
    out.control(Cmd::DoubleWidth);
    out.openText(QStringLiteral("총액:"));
    out.control(Cmd::Normal);
    out.openText(NumField(c.suCaption, 8));
    out.control(Cmd::DoubleWidth);
    out.openText(NumField(c.habCaption, 11));
    out.control(Cmd::Normal);
    out.line(QString());
    out.line(kReceiptDashes);
    out.line(QStringLiteral("상품명 앞 *표시는 면세제품임."));
    out.line(QStringLiteral("상품명 앞 @표시는 고객점수제외 제품임."));
    out.line(QStringLiteral("계 산 원:") + LastDigits(c.cashierNo.roundHalfEven().toInt64HalfEven(), 5) + u'('
             + LeftBytes(c.cashierName, 24) + u')');
    out.line(kReceiptDashes);
    for (const QString& m : c.messages)
        if (!m.isEmpty())
            out.line(m);
    out.line(QString());
    out.line(QStringLiteral("식별번호: ") + c.idNo);
    if (c.barcode) {
        out.control(Gs('h', 60));
        out.control(Gs('w', 2));
        out.control(Gs('H', 0));
        // The count byte must be the last thing sent before the number: the printer takes the next
        // line's characters as barcode data, not as text.
        out.control(Gs('k', c.printerKind == 5 ? 73 : 72) + char(c.idNo.size()));
        out.line(c.idNo);
    }
    out.line(QString());
    out.control(Cmd::Feed3);
    out.line(QString());
    out.control(Cmd::Cut);
}
