#include "core/text_width.h"

#include "core/cp949.h"
#include "core/pos_error.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void InvalidCall()
{
    throw PosError(kErrInvalidCall, QStringLiteral("Invalid procedure call or argument"));
}

// Columns of the character starting at text[i] and how many UTF-16 units it spans.
int CharWidth(const QString& text, qsizetype i, qsizetype& units)
{
    const QChar c = text[i];
    units = 1;
    if (c.unicode() < 0x80)
        return 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return 1; // becomes one "?"
    }
    return IsDoubleByte(c) ? 2 : 1;
}

// Bytes [from, from + count) of the code page 949 form, turned back into text. A character the
// range holds only half of becomes one blank, and so does every NUL.
QString CutBytes(const QString& text, qint64 from, qint64 count)
{
    const QByteArray bytes = ToCp949(text);
    const qint64 size = bytes.size();
    from = qBound<qint64>(0, from, size);
    const qint64 end = qBound<qint64>(from, from + qMax<qint64>(count, 0), size);
    QByteArray out;
    out.reserve(end - from);
    // The codec only ever writes a byte of 0x81 or more as the lead of a two-byte character.
    for (qint64 pos = 0; pos < end;) {
        const qint64 len = (uchar(bytes[pos]) >= 0x81 && pos + 1 < size) ? 2 : 1;
        if (pos + len > from) {
            if (pos >= from && pos + len <= end)
                out.append(bytes.constData() + pos, len);
            else
                out.append(' ');
        }
        pos += len;
    }
    QString result = FromCp949(out);
    result.replace(QChar(0), QChar(u' '));
    return result;
}

// A count given as any value: nothing when it is not a number, else rounded half to even.
std::optional<qint64> NumberOf(const QVariant& value)
{
    double d = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        d = value.toDouble();
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        d = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    if (!std::isfinite(d))
        return std::nullopt;
    d = std::nearbyint(d);
    constexpr double limit = double(std::numeric_limits<int>::max());
    return qint64(qBound(-limit, d, limit));
}

bool IsBlankOnly(const QString& text)
{
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

} // namespace

QString TrimBlanks(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

QString CutWidth(const QString& text, int n)
{
    qint64 width = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype units = 1;
        const int w = CharWidth(text, i, units);
        if (width + w > n)
            break;
        width += w;
        i += units;
    }
    return text.left(i);
}

QString PadWidth(const QString& text, int n)
{
    QString out = CutWidth(text, n);
    const int missing = n - Cp949Width(out);
    if (missing > 0)
        out.append(QString(missing, QChar(u' ')));
    return out;
}

QString LeftAnsi(const QString& text, int n)
{
    if (n < 0)
        InvalidCall();
    if (text.isEmpty())
        return {};
    return CutBytes(text, 0, n);
}

QString MidAnsi(const QString& text, int start, std::optional<int> length)
{
    if (start < 1 || (length && *length < 0))
        InvalidCall();
    if (text.isEmpty())
        return {};
    return CutBytes(text, start - 1, length ? *length : std::numeric_limits<int>::max());
}

int LenAnsi(const QString& text)
{
    const int width = Cp949Width(text);
    if (width > std::numeric_limits<qint16>::max())
        throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
    return width;
}

QString StripBlanks(const QString& text)
{
    QString out = text;
    out.remove(QChar(u' '));
    return out;
}

namespace {

// The byte count of LeftByte and RightByte: none for a text of blanks only or a count that is not
// a number; a negative count is an invalid call.
std::optional<qint64> ByteCount(const QString& text, const QVariant& count)
{
    if (IsBlankOnly(text))
        return std::nullopt;
    const std::optional<qint64> n = NumberOf(count);
    if (n && *n < 0)
        InvalidCall();
    return n;
}

} // namespace

QString LeftByte(const QString& text, const QVariant& count)
{
    const std::optional<qint64> n = ByteCount(text, count);
    return n ? CutBytes(text, 0, *n) : QString();
}

QString RightByte(const QString& text, const QVariant& count)
{
    const std::optional<qint64> n = ByteCount(text, count);
    if (!n)
        return {};
    const qint64 size = Cp949Width(text);
    return CutBytes(text, size - qMin(*n, size), *n);
}

QString MidByte(const QString& text, int start, const QVariant& length)
{
    if (IsBlankOnly(text))
        return {};
    if (start < 1)
        InvalidCall();
    const std::optional<qint64> n = NumberOf(length);
    if (n && *n < 0)
        InvalidCall();
    return CutBytes(text, start - 1, n ? *n : std::numeric_limits<qint64>::max() / 2);
}

int LenByte(const QString& text)
{
    return IsBlankOnly(text) ? 0 : Cp949Width(text);
}
