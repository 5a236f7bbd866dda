#pragma once
// The short spellings of values the tests write in their tables of cases. Defined once here: a
// test program compiles several of its files as one, where two files' own copies would clash.
#include "core/cp949.h"
#include "core/currency.h"
#include "core/pos_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

// Readable failure output for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(", ")).toStdString(); }

// Money from its decimal text ("1234.5678") or from a whole number of won.
inline Currency C(const char* decimal) { return *Currency::fromDecimalText(QString::fromLatin1(decimal)); }
inline Currency C(int whole) { return Currency::fromInt(whole); }
inline Currency C(long whole) { return Currency::fromInt(whole); }
inline Currency C(long long whole) { return Currency::fromInt(whole); }
inline Currency N(long long whole) { return Currency::fromInt(whole); }
// Text from UTF-8 source text, and its code page 949 bytes.
inline QString S(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
inline QByteArray B(const char* utf8) { return ToCp949(QString::fromUtf8(utf8)); }

// The number of the PosError f throws; 0 when it throws none.
inline long ErrorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const PosError& e) {
        return e.number();
    }
    return 0;
}
