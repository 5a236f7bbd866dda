// Every width and cut routine over a table of texts and every count that matters, compared with
// the results the routines gave when each character still went through the converter on its own
// (tests/core/golden/text_width_table.txt: one digest of all results per routine and text). A
// digest missing from the file fails and prints the line to add.
#include "support/test_paths.h"
#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/text_width.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString U(char16_t c)
{
    return QString(QChar(c));
}

// Hangul (also the extended syllables), Hanja, symbols, Jamo, kana, Latin-1, emoji, characters
// code page 949 cannot hold, lone surrogate halves, NUL, blanks and mixed lines.
const QString kTexts[] = {
    QString(),
    QStringLiteral("판매 ABC"),
    QStringLiteral("농심 신라면 120g 멀티팩 (5입) 똠양꿍"),
    QStringLiteral("똠쀍뷁햏"),
    QStringLiteral("漢字韓國"),
    QStringLiteral("①②※★♥＠￦¥°±×÷"),
    QStringLiteral("\u00e9\u00b7\u30fb\u2015\u2014\u00ad"),
    QStringLiteral("ㄱㅏㅎㆎ"),
    QStringLiteral("あいうアイウｱｲ"),
    QStringLiteral("АБВαβγ"),
    QStringLiteral("\u20a9\uffe6\u20ac"),
    QStringLiteral("\U0001F600"),
    QStringLiteral("a\U0001F600b가"),
    QStringLiteral("가") + U(0xD800),
    U(0xDC00) + QStringLiteral("a가"),
    U(0xD800) + U(0xD800) + U(0xDC00) + QStringLiteral("나"),
    QStringLiteral("a") + U(0) + QStringLiteral("가") + U(0),
    U(0xFEFF) + QStringLiteral("가") + U(0xFEFF),
    U(0x80) + U(0xA0) + U(0xFFFD) + U(0xFFFF) + U(0xE000) + U(0xF900),
    QStringLiteral("   "),
    QStringLiteral(" 가 "),
    QStringLiteral("a\t가\n나\r"),
    QStringLiteral("abcdefghij"),
    QStringLiteral("가a나b다c라d마e바f사g아h자i차j카k타l파m하n"),
};

// Every count from below zero to past the text's width.
QList<int> Counts(const QString& t)
{
    QList<int> n;
    const int w = int(ToCp949(t).size());
    for (int i = -1; i <= w + 2; ++i)
        n << i;
    return n;
}

QList<int> Starts(const QString& t)
{
    QList<int> n;
    const int w = int(ToCp949(t).size());
    for (int i = 1; i <= w + 2; ++i)
        n << i;
    return n;
}

// A result of a call, or the error it threw.
QByteArray Result(const std::function<QString()>& call)
{
    try {
        const QString r = call();
        return QByteArray(reinterpret_cast<const char*>(r.utf16()), r.size() * 2) + "|";
    } catch (const PosError& e) {
        return "error " + QByteArray::number(qint64(e.number())) + "|";
    }
}

QString Num(qint64 n)
{
    return QString::number(n);
}

// Each routine's results over a text, serialized.
QMap<QString, QByteArray> RoutineResults(const QString& t)
{
    QMap<QString, QByteArray> r;
    r[QStringLiteral("ToCp949")] = ToCp949(t);
    r[QStringLiteral("Cp949Width")] = QByteArray::number(Cp949Width(t));
    r[QStringLiteral("LenAnsi")] = Result([&] { return Num(LenAnsi(t)); });
    r[QStringLiteral("LenByte")] = QByteArray::number(LenByte(t));
    QByteArray& doubles = r[QStringLiteral("IsDoubleByte")];
    for (QChar c : t)
        doubles += IsDoubleByte(c) ? '2' : '1';
    for (int n : Counts(t)) {
        r[QStringLiteral("CutWidth")] += Result([&] { return CutWidth(t, n); });
        r[QStringLiteral("PadWidth")] += Result([&] { return PadWidth(t, n); });
        r[QStringLiteral("LeftAnsi")] += Result([&] { return LeftAnsi(t, n); });
        r[QStringLiteral("LeftByte")] += Result([&] { return LeftByte(t, n); });
        r[QStringLiteral("RightByte")] += Result([&] { return RightByte(t, n); });
    }
    for (int s : Starts(t)) {
        r[QStringLiteral("MidAnsi")] += Result([&] { return MidAnsi(t, s); });
        r[QStringLiteral("MidByte")] += Result([&] { return MidByte(t, s); });
        for (int n : Counts(t)) {
            r[QStringLiteral("MidAnsi")] += Result([&] { return MidAnsi(t, s, n); });
            r[QStringLiteral("MidByte")] += Result([&] { return MidByte(t, s, n); });
        }
    }
    r[QStringLiteral("RoundTrip")] = FromCp949(ToCp949(t)).toUtf8();
    return r;
}

QMap<QString, QString> GoldenDigests()
{
    QMap<QString, QString> golden;
    QFile f(TestSourceDir() + QStringLiteral("/tests/core/golden/text_width_table.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return golden;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3)
            golden[QString::fromLatin1(parts[0] + ' ' + parts[1])] = QString::fromLatin1(parts[2]);
    }
    return golden;
}

TEST(TextWidthTable, EveryRoutineGivesTheResultsItAlwaysGave)
{
    const QMap<QString, QString> golden = GoldenDigests();
    int text = 0;
    for (const QString& t : kTexts) {
        const QMap<QString, QByteArray> results = RoutineResults(t);
        for (auto it = results.begin(); it != results.end(); ++it) {
            const QString key = it.key() + u' ' + Num(text);
            const QString digest =
                QString::fromLatin1(QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex());
            EXPECT_EQ(golden.value(key), digest) << qPrintable(key + u' ' + digest) << " for \""
                                                 << qPrintable(t) << "\"";
        }
        ++text;
    }
}

} // namespace
