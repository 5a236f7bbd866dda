/*
 * Turns a run of typed jamo keys into Hangul syllables by looking key sequences up in a table.
 * HanGeulLines generates the table's lines, each a syllable followed by its keys; WriteHanGeulFile
 * stores them in code page 949 and LoadHangulTable reads such a file back. ComposeHangulText cuts
 * the keys into stretches, and ComposeSyllable finds the longest match in each. A table must be
 * loaded first, or the keys come back unchanged.
 */
#include "core/hangul_compose.h"

#include "core/file_write.h"

#include "core/cp949.h"

#include <QFile>

namespace {

const QString kConsonants = QStringLiteral("ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ");
const QString kVowels = QStringLiteral("ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅛㅜㅠㅡㅣ");

// Key jamo of the Unicode syllable parts: 19 initials, 21 medials, 28 finals (0 = none).
const char16_t* const kInitials[] = {u"ㄱ", u"ㄲ", u"ㄴ", u"ㄷ", u"ㄸ", u"ㄹ", u"ㅁ", u"ㅂ", u"ㅃ", u"ㅅ",
                                     u"ㅆ", u"ㅇ", u"ㅈ", u"ㅉ", u"ㅊ", u"ㅋ", u"ㅌ", u"ㅍ", u"ㅎ"};
// Compound vowels are spelled as the keys typed for them, ㅘ as ㅗㅏ, since kVowels has no key for
// them. The order must stay that of Unicode, because HanGeulLines indexes by it.
const char16_t* const kMedials[] = {u"ㅏ", u"ㅐ", u"ㅑ", u"ㅒ", u"ㅓ", u"ㅔ", u"ㅕ", u"ㅖ", u"ㅗ", u"ㅗㅏ", u"ㅗㅐ",
                                    u"ㅗㅣ", u"ㅛ", u"ㅜ", u"ㅜㅓ", u"ㅜㅔ", u"ㅜㅣ", u"ㅠ", u"ㅡ", u"ㅡㅣ", u"ㅣ"};
const char16_t* const kFinals[] = {u"",   u"ㄱ",   u"ㄲ",   u"ㄱㅅ", u"ㄴ",   u"ㄴㅈ", u"ㄴㅎ", u"ㄷ", u"ㄹ", u"ㄹㄱ",
                                   u"ㄹㅁ", u"ㄹㅂ", u"ㄹㅅ", u"ㄹㅌ", u"ㄹㅍ", u"ㄹㅎ", u"ㅁ",   u"ㅂ", u"ㅂㅅ", u"ㅅ",
                                   u"ㅆ",   u"ㅇ",   u"ㅈ",   u"ㅊ",   u"ㅋ",   u"ㅌ",   u"ㅍ",   u"ㅎ"};

} // namespace

QChar JamoClass(QChar c)
{
    if (kConsonants.contains(c))
        return u'0';
    if (kVowels.contains(c))
        return u'1';
    return u' ';
}

void HangulTable::loadLines(const QStringList& lines)
{
    entries_.clear();
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // The first character is the syllable and the rest its keys, with or without commas:
        // "가,ㄱ,ㅏ" and "가ㄱㅏ" give the same entry.
        QString seq = line.mid(1);
        seq.remove(u',');
        entries_.push_back({line.left(1), seq.trimmed()});
        if (int(entries_.size()) >= kMaxEntries)
            break;
    }
}

void HangulTable::LoadHangulTable(const QString& path)
{
    // Cleared before opening, so a file that cannot be read leaves an empty table and not the
    // previous one.
    entries_.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    f.close();
    QString text = FromCp949(bytes);
    text.remove(u'\r');
    loadLines(text.split(u'\n'));
}

QString HangulTable::LookupSyllable(const QString& seq) const
{
    for (const HanEntry& e : entries_)
        if (e.JamoSeq == seq)
            return e.Syllable;
    return QString();
}

// start and end count from 1 and both are included; end = start - 1 is an empty stretch and gives
// "".
QString HangulTable::ComposeSyllable(const QString& rawKeys, int start, int end) const
{
    const int n = end - start + 1;
    if (n <= 0)
        return QString();
    const QString seg = rawKeys.mid(start - 1, n);
    if (n == 1)
        return seg;
    // Five keys are the longest syllable: one initial, two for the medial, two for the final. Keys
    // after the match stay as typed: ㅎㅏㄴㄱ has no entry of four, so it gives 한 and ㄱ.
    for (int k = std::min(n, 5); k >= 2; --k) {
        const QString s = LookupSyllable(seg.left(k));
        if (!s.isEmpty())
            return s + seg.mid(k);
    }
    return seg;
}

QString HangulTable::ComposeHangulText(const QString& rawKeys) const
{
    if (rawKeys.isEmpty())
        return QString();
    if (entries_.empty())
        return rawKeys;   // nothing to compose with: the typed keys as they are
    const int len = int(rawKeys.size());
    if (len == 1)
        return rawKeys;
    QString classes;
    classes.reserve(len);
    for (QChar c : rawKeys)
        classes += JamoClass(c);
    QString result;
    int a = 1;
    // A consonant followed by a vowel starts a new syllable. ㅎㅏㄴㄱㅡㄹ has classes 010010: the cut at
    // j=1 adds nothing, the one at j=4 composes keys 1 to 3 into 한, and the call after the loop
    // makes 글 of keys 4 to 6.
    for (int j = 1; j <= len - 1; ++j)
        if (classes[j - 1] == u'0' && classes[j] == u'1') {
            result += ComposeSyllable(rawKeys, a, j - 1);
            a = j;
        }
    result += ComposeSyllable(rawKeys, a, len);
    return result;
}

QStringList HanGeulLines()
{
    // The KS X 1001 syllables are the Hangul rows B0..C8 of code page 949, columns A1..FE.
    QByteArray bytes;
    for (int lead = 0xB0; lead <= 0xC8; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            bytes += char(lead);
            bytes += char(trail);
        }
    const QString syllables = FromCp949(bytes);
    QStringList lines;
    lines.reserve(int(syllables.size()));
    for (QChar s : syllables) {
        const int code = s.unicode() - 0xAC00;
        if (code < 0 || code >= 11172)
            continue;
        // Each initial spans 588 codes, 21 medials of 28 finals. For 한 (U+D55C) code is 10588, so
        // l=18, v=0, t=4, and the line is 한ㅎㅏㄴ.
        const int l = code / 588, v = (code % 588) / 28, t = code % 28;
        lines << QString(s) + QString::fromUtf16(kInitials[l]) + QString::fromUtf16(kMedials[v])
                     + QString::fromUtf16(kFinals[t]);
    }
    return lines;
}

QString WriteHanGeulFile(const QString& path)
{
    QByteArray out;
    for (const QString& line : HanGeulLines()) {
        AppendCp949(out, line);
        out += "\r\n";
    }
    const FileFailure f = WriteFileWhole(path, out);
    return f ? f.cause() : QString();
}
