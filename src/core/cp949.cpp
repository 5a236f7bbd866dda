#include "core/cp949.h"

#include "core/cp949_table.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>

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

Converters* OpenForThread()
{
    thread_local Converters c;
    return &c;
}

// A plain pointer per thread: no initialisation guard on every conversion.
thread_local Converters* threadConverters = nullptr;

Converters& conv()
{
    if (!threadConverters)
        threadConverters = OpenForThread();
    return *threadConverters;
}

} // namespace

namespace {

// Writes the code page 949 form of n units at u into o (room for 2n bytes); returns its end. The
// won sign, which the code page lacks, becomes wonSign.
char* Encode(const char16_t* u, qsizetype n, char* o, char wonSign = kCp949Unmappable)
{
    // ASCII is itself in code page 949: a leading run needs no converter, and an ASCII text (most
    // receipt and report lines) none at all.
    qsizetype ascii = 0;
    // Four units at a time while all four are ASCII (a receipt's lines are mostly ASCII).
    for (uint64_t w; ascii + 4 <= n; ascii += 4, o += 4) {
        std::memcpy(&w, u + ascii, sizeof w);
        if (w & 0xFF80FF80FF80FF80ULL)
            break;
        for (int k = 0; k < 4; ++k)
            o[k] = char(u[ascii + k]);
    }
    while (ascii < n && u[ascii] < 0x80)
        *o++ = char(u[ascii++]);
    if (ascii == n)
        return o;
    u += ascii;
    n -= ascii;
    iconv_t cd = conv().toCp;
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(u));
    size_t inLeft = size_t(n) * 2;
    size_t oLeft = size_t(n) * 2;
    // One call for the whole text; it stops only at a character the code page lacks (nothing
    // beyond 16 bits is in it) or a lone surrogate half, which becomes one "?".
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &o, &oLeft) == size_t(-1)) {
        const qsizetype i = (reinterpret_cast<const char16_t*>(in) - u);
        const qsizetype len = QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1]) ? 2 : 1;
        *o++ = u[i] == 0x20A9 ? wonSign : kCp949Unmappable;
        --oLeft;
        in += len * 2;
        inLeft -= size_t(len) * 2;
    }
    return o;
}

const char16_t* Units(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.constData());
}

} // namespace

// Two bytes per unit at most: a pair becomes one "?".
QByteArray ToCp949(const QString& text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char* const begin = out.data();
    out.truncate(Encode(Units(text), text.size(), begin) - begin);
    return out;
}

char* WriteCp949(QStringView text, char* o, char wonSign)
{
    return Encode(text.utf16(), text.size(), o, wonSign);
}

void AppendCp949(QByteArray& out, const QString& text)
{
    const qsizetype had = out.size();
    out.resize(had + text.size() * 2);
    char* const begin = out.data();
    out.truncate(Encode(Units(text), text.size(), begin + had) - begin);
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
    const char16_t* u = Units(text);
    const qsizetype n = text.size();
    int w = 0;
    for (qsizetype i = 0; i < n; ++i)
        w += Cp949Columns(u, i);
    return w;
}

bool IsDoubleByte(QChar ch)
{
    return Cp949DoubleByteUnit(ch.unicode());
}
