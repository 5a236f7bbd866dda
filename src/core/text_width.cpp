#include "core/text_width.h"

#include "core/cp949.h"
#include "core/cp949_table.h"
#include "core/pos_error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void InvalidCall()
{
    throw PosError(kErrInvalidCall, QStringLiteral("Invalid procedure call or argument"));
}

const char16_t* Units(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.constData());
}

// Columns of the character starting at u[i] and how many UTF-16 units it spans: a surrogate
// pair is one "?".
inline int CharWidth(const char16_t* u, qsizetype n, qsizetype i, qsizetype& units)
{
    units = 1 + qsizetype(QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1]));
    return 1 + int(Cp949DoubleByteUnit(u[i]));
}

// How many leading units fit in n columns (a double-byte character that would only half fit is
// left out whole), and their width.
qsizetype FitWidth(const QString& text, qint64 n, qint64& width)
{
    const char16_t* u = Units(text);
    const qsizetype size = text.size();
    width = 0;
    qsizetype i = 0;
    while (i < size) {
        qsizetype units = 1;
        const int w = CharWidth(u, size, i, units);
        if (width + w > n)
            break;
        width += w;
        i += units;
    }
    return i;
}

// Bytes [from, from + count) of the code page 949 form, turned back into text: each character
// as the codec gives it back (one the code page lacks is "?"). A character the range holds only
// half of becomes one blank, and so does every NUL.
QString CutBytes(const QString& text, qint64 from, qint64 count)
{
    const char16_t* u = Units(text);
    const qsizetype size = text.size();
    from = qMax<qint64>(from, 0);
    const qint64 end = from + qMax<qint64>(count, 0);
    // One unit out per character; each takes a byte of the range but the one begun before it.
    QString out(qsizetype(qMin<qint64>(size, end - from + 1)), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const start = o;
    qint64 pos = 0;
    for (qsizetype i = 0; i < size && pos < end;) {
        qsizetype units = 1;
        const int len = CharWidth(u, size, i, units);
        if (pos + len > from) {
            const char16_t c = u[i];
            const char16_t back = (c < 0x80 || len == 2) ? c : u'?';
            *o++ = (pos < from || pos + len > end || back == 0) ? u' ' : back;
        }
        pos += len;
        i += units;
    }
    out.truncate(o - start);
    return out;
}

// A count given as any value: nothing when it is not a number, else rounded half to even.
std::optional<qint64> NumberOf(const QVariant& value)
{
    double d = 0;
    // The usual count, an int, without the conversions.
    if (value.typeId() == QMetaType::Int)
        return qint64(*static_cast<const int*>(value.constData()));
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
    return text.left(FitWidth(text, n, width));
}

QString PadWidth(const QString& text, int n)
{
    qint64 width = 0;
    const qsizetype fit = FitWidth(text, n, width);
    const qint64 missing = n - width;
    if (missing <= 0)
        return text.left(fit);
    QString out(fit + qsizetype(missing), Qt::Uninitialized);
    QChar* o = out.data();
    std::copy_n(text.constData(), fit, o);
    std::fill_n(o + fit, missing, QChar(u' '));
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

void AppendLeftBytePadded(QString& out, QStringView text, int width)
{
    if (width < 0) {   // nothing for a text of blanks only, else the invalid call; out stays
        WriteLeftBytePadded(nullptr, text, width);
        return;
    }
    const qsizetype had = out.size();
    out.resize(had + width);   // every unit out is at least one column
    char16_t* const start = reinterpret_cast<char16_t*>(out.data()) + had;
    out.truncate(had + (WriteLeftBytePadded(start, text, width) - start));
}

char16_t* WriteLeftBytePadded(char16_t* o, QStringView text, int width)
{
    const char16_t* u = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && u[i] == u' ')
        ++i;
    if (i == size)
        return o;
    if (width < 0)
        InvalidCall();
    // As CutBytes from byte 0: one unit out per character, the blanks after the text to width.
    qint64 pos = 0;
    for (i = 0; i < size && pos < width;) {
        const char16_t c = u[i];
        if (c < 0x80) {   // one column, itself (a NUL is a blank)
            *o++ = c == 0 ? u' ' : c;
            ++pos;
            ++i;
            continue;
        }
        qsizetype units = 1;
        const int len = CharWidth(u, size, i, units);
        const char16_t back = (c < 0x80 || len == 2) ? c : u'?';
        *o++ = (pos + len > width || back == 0) ? u' ' : back;
        pos += len;
        i += units;
    }
    for (; pos < width; ++pos)
        *o++ = u' ';
    return o;
}

int LenByte(const QString& text)
{
    const char16_t* u = Units(text);
    const qsizetype size = text.size();
    int width = 0;
    bool blankOnly = true;
    for (qsizetype i = 0; i < size; ++i) {
        width += Cp949Columns(u, i);
        blankOnly &= u[i] == u' ';
    }
    return blankOnly ? 0 : width;
}
