#include "core/cp949.h"

#include "core/cp949_table.h"

#include <iconv.h>

namespace {

// One pair of converters per thread: a converter may not be shared between threads, and opening
// one costs more than converting a receipt line.
struct Converters {
    iconv_t toCp = iconv_open("CP949", "UTF-16LE");
    iconv_t fromCp = iconv_open("UTF-16LE", "CP949");
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters()
    {
        iconv_close(toCp);
        iconv_close(fromCp);
    }
};

Converters& conv()
{
    thread_local Converters c;
    return c;
}

} // namespace

QByteArray ToCp949(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
    // Two bytes per unit at most: a pair becomes one "?".
    QByteArray out(n * 2, Qt::Uninitialized);
    iconv_t cd = conv().toCp;
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(u));
    size_t inLeft = size_t(n) * 2;
    char* o = out.data();
    size_t oLeft = size_t(out.size());
    // One call for the whole text; it stops only at a character the code page lacks (nothing
    // beyond 16 bits is in it) or a lone surrogate half, which becomes one "?".
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &o, &oLeft) == size_t(-1)) {
        const qsizetype i = (reinterpret_cast<const char16_t*>(in) - u);
        const qsizetype len = QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1]) ? 2 : 1;
        *o++ = kCp949Unmappable;
        --oLeft;
        in += len * 2;
        inLeft -= size_t(len) * 2;
    }
    out.truncate(o - out.constData());
    return out;
}

QString FromCp949(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    iconv_t cd = conv().fromCp;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (b[i] < 0x80) {
            out.append(QChar(b[i]));
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            out.append(QChar(0xFFFD));
            ++i;
            continue;
        }
        char16_t buf[4];
        char* in = const_cast<char*>(reinterpret_cast<const char*>(b + i));
        size_t inLeft = 2;
        char* o = reinterpret_cast<char*>(buf);
        size_t oLeft = sizeof buf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &o, &oLeft) == size_t(-1)) {
            out.append(QChar(0xFFFD));
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const QChar*>(buf), reinterpret_cast<char16_t*>(o) - buf);
        i += 2;
    }
    return out;
}

int Cp949Width(const QString& text)
{
    const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    int w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x80)
            ++w;
        else if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(u[i - 1]))
            continue; // a pair counts once, as the one "?" it becomes; a lone half is its own "?"
        else
            w += Cp949DoubleByteUnit(c) ? 2 : 1;
    }
    return w;
}

bool IsDoubleByte(QChar ch)
{
    return Cp949DoubleByteUnit(ch.unicode());
}
