/*
 * Turns dates, money and typed codes into the texts that statements, month tables and barcodes
 * need, and computes a receipt's check number. CalcYymm reads FormatYymm's text back as a number,
 * the form MakeMonthSuffix takes. The routines work on their arguments alone, except that
 * GetCstBarcode queries the connection chosen by CstServerState and the one-argument
 * ChitBarcodeCheck reads a store setting.
 */
#include "slips/text_date_routines.h"

#include "core/money_ops.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "db/month_tables.h"

#include <cstdlib>

namespace {

// The last n characters of n zeros followed by the number's digits.
QString LastDigits(long long v, int n)
{
    // The zeros pad short numbers and right() cuts long ones: 7 to two digits gives "07", 12345 to
    // four gives "2345".
    const QString s = QString(n, QLatin1Char('0')) + QString::number(v);
    return s.right(n);
}

} // namespace

QString FormatDateText(int16_t year, int16_t month, int16_t day, int16_t mode, int16_t blank)
{
    const int y = std::abs(int(year));
    const int m = std::abs(int(month));
    const int d = std::abs(int(day));
    // One zero part is enough to blank the whole date; without blank 1 it is written as zeros,
    // such as "20210600".
    if (blank == 1 && (y == 0 || m == 0 || d == 0))
        return {};
    QString sep;
    switch (mode) {
    case 0: break;
    case 1: sep = QStringLiteral("."); break;
    case 2: sep = QStringLiteral("-"); break;
    default: return {};
    }
    return LastDigits(y, 4) + sep + LastDigits(m, 2) + sep + LastDigits(d, 2);
}

QString KeepDigits(const QString& text, int16_t dotFlag)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || (dotFlag == 1 && c == u'.'))
            out.append(c);
    }
    return out;
}

QString FormatYymm(int16_t year, int16_t month)
{
    // Right-hand characters of "00" + the number, as text: a negative number keeps its sign.
    auto two = [](int16_t v) { return (QStringLiteral("00") + QString::number(v)).right(2); };
    return two(year) + two(month);
}

int16_t CalcYymm(int16_t year, int16_t month)
{
    // Leading zeros vanish in the number, so "0001" becomes 1 and the suffix has to be padded
    // again.
    return ToInt16(ReadLeadingNumber(FormatYymm(year, month)));
}

QString MakeMonthSuffix(int16_t yymm)
{
    // No month below 1: the base table.
    return yymm < 0 ? QString() : MonthSuffix(yymm);
}

QString CurToText(Currency value, int16_t blank)
{
    if (value == Currency() && blank == 1)
        return {};
    return value.toString();
}

void ExpandDashedBarcode(QString& code, int16_t split)
{
    // The first dash must follow exactly two characters; otherwise the code is left untouched.
    if (code.isEmpty() || code.indexOf(u'-') != 2)
        return;
    const QString prefix = code.left(2);
    const QString rest = code.mid(3);
    // An empty middle part, as in "20-" or "20--5", also leaves the code as typed.
    if (rest.isEmpty() || rest.startsWith(u'-'))
        return;
    // Without a second dash the tail is empty and becomes all zeros.
    const qsizetype dash = rest.indexOf(u'-');
    const QString middle = dash >= 0 ? rest.left(dash) : rest;
    const QString tail = dash >= 0 ? rest.mid(dash + 1) : QString();
    auto digitsOf = [](const QString& t, int width) {
        // The number of the leading digits, written again to a fixed width (its last digits).
        qsizetype n = 0;
        while (n < t.size() && t.at(n) >= u'0' && t.at(n) <= u'9')
            ++n;
        QString digits = t.left(n);
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        return (QString(width, QLatin1Char('0')) + digits).right(width);
    };
    // Either split adds up to twelve characters with the prefix. "20-1234-5" gives 20 01234 00005
    // with split 0 and 20 1234 000005 otherwise; the check digit is then appended.
    const int midWidth = split != 0 ? 4 : 5;
    const int tailWidth = split != 0 ? 6 : 5;
    const QString twelve = prefix + digitsOf(middle, midWidth) + digitsOf(tail, tailWidth);
    code = twelve + EanCheckDigit(twelve);
}

QString GetCstBarcode(Currency customerKey)
{
    QString sql;
    Connection* conn = nullptr;
    // The state picks table and connection together, since the customer table is named CstCodeTs
    // on PosConn. An unknown state returns "" without a query.
    switch (CstServerState) {
    case 0:
        sql = QStringLiteral(" Select CcdBarcode From CstCode Where CcdKey=");
        conn = &MainConn;
        break;
    case 1:
        sql = QStringLiteral(" Select CcdBarcode From CstCodeTs Where CcdKey=");
        conn = &PosConn;
        break;
    case 2:
        sql = QStringLiteral(" Select CcdBarcode From CstCode Where CcdKey=");
        conn = &CstServerConn;
        break;
    default:
        return {};
    }
    // Blank 0 keeps a zero key as "0", so the condition never ends without a value.
    sql += CurToText(customerKey, 0) + QStringLiteral(" ");
    Recordset rs;
    QString barcode;
    if (RsOpen(*conn, rs, sql) > 0)
        barcode = StrNz(rs.value(QStringLiteral("CcdBarcode")));
    RsClose(rs);
    return barcode;
}

int16_t ChitBarcodeCheck(Currency amount, int32_t chitBar1M)
{
    const QString text = CurToText(amount, 0);
    long long sum = 0;
    int weight = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        // Weights run 1 to 9 from the rightmost character and start again at 1. For 12500 the sum
        // is 0*1 + 0*2 + 5*3 + 2*4 + 1*5 = 28. A sign or point adds nothing but still uses up a
        // weight.
        weight = weight % 9 + 1;
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            sum += (c.unicode() - u'0') * weight;
    }
    // With the setting at 1 the weighted sum is discarded for a step value. The steps must stay in
    // descending order because the first one reached wins: 35000 gives 30, and less than 10000
    // gives 0.
    if (chitBar1M == 1) {
        const Currency steps[] = {Currency::fromInt(50000), Currency::fromInt(40000), Currency::fromInt(30000),
                                  Currency::fromInt(20000), Currency::fromInt(10000)};
        const int values[] = {50, 40, 30, 20, 10};
        sum = 0;
        for (int i = 0; i < 5; ++i) {
            if (amount >= steps[i]) {
                sum = values[i];
                break;
            }
        }
    }
    return int16_t(sum % 100);
}

int16_t ChitBarcodeCheck(Currency amount)
{
    return ChitBarcodeCheck(amount, GetRegInt(QStringLiteral("PosChitBar1M")));
}

void EmptyHook() {}
