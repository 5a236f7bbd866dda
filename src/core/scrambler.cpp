#include "core/scrambler.h"

#include "core/cp949.h"

#include <QList>

#include <cmath>
#include <optional>

namespace {

// The character's code page 949 code as the old runtime's signed 16-bit character code.
int AnsiCode(QChar ch)
{
    const QByteArray b = ToCp949(QString(ch));
    if (b.size() == 2)
        return (uchar(b[0]) << 8 | uchar(b[1])) - 65536;
    return b.isEmpty() ? int('?') : int(uchar(b[0]));
}

// The character a code names, or nothing when it names none.
std::optional<QChar> AnsiChar(long code)
{
    if (code >= 0 && code < 0x80)
        return QChar(char16_t(code));
    if (code < 0)
        code += 65536;
    if (code < 0x100 || code > 0xFFFF)
        return std::nullopt; // a lone lead byte, or beyond two bytes
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    if (uchar(bytes[0]) < 0x81)
        return std::nullopt;
    const QString s = FromCp949(QByteArray(bytes, 2));
    if (s.size() != 1 || s[0] == QChar(0xFFFD))
        return std::nullopt;
    return s[0];
}

int ScrambleDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
}

} // namespace

QString EncodeText(const QString& text)
{
    const qsizetype n = text.size();
    QString r;
    r.reserve(n * 6);
    for (QChar ch : text) {
        const int code = AnsiCode(ch);
        // Character block: sign digit, then the absolute code in five digits.
        const QString d = (code >= 0 ? u'1' : u'2') + QString::number(std::abs(code)).rightJustified(5, u'0');
        const QChar p[6] = {d[5], d[1], d[3], d[0], d[4], d[2]};
        for (int j = 1; j <= 6; ++j)
            r.append(QChar(u'0' + (ScrambleDigit(p[j - 1]) + j) % 10));
    }
    for (qsizetype k = 1; k <= r.size(); ++k)
        r[k - 1] = QChar(u'0' + (ScrambleDigit(r[k - 1]) + int(k % 10)) % 10);
    if (!r.isEmpty()) {
        const qsizetype shift = (2 * n) % r.size();
        r = r.mid(shift) + r.left(shift);
    }
    return r;
}

QString UnscramblableChars(const QString& text)
{
    QString lost;
    for (qsizetype i = 0; i < text.size();) {
        // A character beyond 16 bits is two units and lost as a whole.
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString ch = text.mid(i, len);
        if (DecodeText(EncodeText(ch)) != ch && !lost.contains(ch))
            lost += ch;
        i += len;
    }
    return lost;
}

QString ScrambleRefusal(const QString& text)
{
    const QString lost = UnscramblableChars(text);
    if (lost.isEmpty())
        return QString();
    return QStringLiteral("저장할 수 없는 문자가 들어 있습니다: %1\r\n이 문자를 빼고 다시 입력하세요.").arg(lost);
}

QString DecodeText(const QString& digits)
{
    const qsizetype len = digits.size();
    // Blocks: length / 6 rounded to the nearest whole number, halves to even.
    const qsizetype n = qsizetype(std::nearbyint(double(len) / 6.0));
    if (n <= 0)
        return {};

    // Every character becomes a digit first (a non-digit counts as 0); order does not matter
    // since the rotation only moves characters.
    QList<int> s(len);
    for (qsizetype k = 0; k < len; ++k)
        s[k] = ScrambleDigit(digits[k]);
    // Rotate right by two digits, n times.
    const qsizetype shift = (2 * n) % len;
    if (shift) {
        QList<int> rotated(len);
        for (qsizetype k = 0; k < len; ++k)
            rotated[(k + shift) % len] = s[k];
        s = rotated;
    }
    for (qsizetype k = 1; k <= len; ++k)
        s[k - 1] = ((s[k - 1] - int(k % 10)) % 10 + 10) % 10;

    QString out;
    out.reserve(n);
    for (qsizetype g = 0; g < n; ++g) {
        int p[6];
        for (int j = 1; j <= 6; ++j) {
            const qsizetype k = g * 6 + j - 1;
            const int e = k < len ? s[k] : 0; // digits missing from the last block count as 0
            p[j - 1] = ((e - j) % 10 + 10) % 10;
        }
        const int d[6] = {p[3], p[1], p[5], p[2], p[4], p[0]};
        long code = 0;
        for (int j = 1; j < 6; ++j)
            code = code * 10 + d[j];
        if (d[0] != 1)
            code = -code;
        const std::optional<QChar> ch = AnsiChar(code);
        if (!ch)
            return {};
        out.append(*ch);
    }
    return out;
}
