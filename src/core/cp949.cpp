#include "core/cp949.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace {

// iconv descriptors are not thread-safe; the program is single-threaded but tests and tools
// may not be, so each conversion takes the lock.
struct Converter {
    iconv_t toCp = iconv_open("CP949", "UTF-16LE");
    iconv_t fromCp = iconv_open("UTF-16LE", "CP949");
    std::mutex lock;
};

Converter& conv()
{
    static Converter c;
    return c;
}

// Converts one UTF-16 code point (one or two units); false when not representable.
bool encodeOne(iconv_t cd, const char16_t* units, size_t count, QByteArray& out)
{
    char buf[8];
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units));
    size_t inLeft = count * 2;
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &o, &oLeft) == size_t(-1))
        return false;
    out.append(buf, int(o - buf));
    return true;
}

} // namespace

QByteArray ToCp949(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    Converter& c = conv();
    std::lock_guard g(c.lock);
    const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char16_t ch = u[i];
        if (ch < 0x80) {
            out.append(char(ch));
            ++i;
            continue;
        }
        size_t len = (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) ? 2 : 1;
        if (!encodeOne(c.toCp, u + i, len, out))
            out.append(kCp949Unmappable);
        i += qsizetype(len);
    }
    return out;
}

QString FromCp949(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    Converter& c = conv();
    std::lock_guard g(c.lock);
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
        iconv(c.fromCp, nullptr, nullptr, nullptr, nullptr);
        if (iconv(c.fromCp, &in, &inLeft, &o, &oLeft) == size_t(-1)) {
            out.append(QChar(0xFFFD));
            ++i;
            continue;
        }
        out.append(QString::fromUtf16(buf, (reinterpret_cast<char16_t*>(o) - buf)));
        i += 2;
    }
    return out;
}

int Cp949Width(const QString& text)
{
    int w = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (ch.unicode() < 0x80)
            ++w;
        else if (ch.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            continue; // a pair counts once, as the one "?" it becomes; a lone half is its own "?"
        else
            w += IsDoubleByte(ch) ? 2 : 1;
    }
    return w;
}

bool IsDoubleByte(QChar ch)
{
    if (ch.unicode() < 0x80)
        return false;
    if (ch.isSurrogate())
        return false;
    Converter& c = conv();
    std::lock_guard g(c.lock);
    QByteArray out;
    char16_t u = ch.unicode();
    return encodeOne(c.toCp, &u, 1, out) && out.size() == 2;
}
