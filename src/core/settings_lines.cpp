/*
 * Looks for a line in a settings file that the store would lose or change when it reads the file
 * and writes it back. A first pass over the raw bytes rejects unusable lines and collects the
 * keys; a second compares each typed value with what QSettings reads for it. SettingsValueText
 * supplies the store's own escaped form, so values it wrote itself pass. The bytes and the
 * QSettings object must come from the same file, or the comparison means nothing.
 */
#include "core/settings_lines.h"

#include <QHash>
#include <QSettings>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace {

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// What the store reads for a key: a hand-typed list ("9600,N,8,1") as the one text it is.
QString StoreReading(const QSettings& s, const QString& key)
{
    const QVariant v = s.value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

// A ";" outside double quotes: the rest of the line is a comment to the reader.
bool UnquotedSemicolon(const QString& value)
{
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // An escaped character is stepped over with its backslash, so the inner quote in "a\";b"
        // does not close the quoting and the semicolon still counts as quoted.
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (c == u';' && !quoted)
            return true;
    }
    return false;
}

} // namespace

QByteArray SettingsValueText(const QString& value)
{
    // A leading "@" marks a typed value in the store, so a plain text that starts with one gets it
    // doubled: @home becomes @@home.
    QString str = value;
    if (str.contains(QChar(u'\0')))
        str = QStringLiteral("@String(") + str + u')';
    else if (str.startsWith(u'@'))
        str.prepend(u'@');
    const bool useCodec = !(str.startsWith(QLatin1String("@ByteArray(")) || str.startsWith(QLatin1String("@Variant(")));
    QByteArray result;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // Kept outside the loop because it remembers a high surrogate until the low half arrives on
    // the next pass; a new encoder for each unit would break characters beyond 16 bits.
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar qch : str) {
        const char16_t ch = qch.unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        // After \0 or \x a hex digit would be read as part of the escape, so it is escaped too:
        // character 1 followed by "a" becomes \x1\x61. The flag stays set for the character after
        // it.
        if (escapeNextIfDigit && IsHexDigit(ch)) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case u'\0': result += "\\0"; escapeNextIfDigit = true; break;
        case u'\a': result += "\\a"; break;
        case u'\b': result += "\\b"; break;
        case u'\f': result += "\\f"; break;
        case u'\n': result += "\\n"; break;
        case u'\r': result += "\\r"; break;
        case u'\t': result += "\\t"; break;
        case u'\v': result += "\\v"; break;
        case u'"': result += "\\\""; break;
        case u'\\': result += "\\\\"; break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !useCodec)) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (useCodec) {
                result += QByteArray(toUtf8(QStringView(&qch, 1)));
            } else {
                result += char(ch);
            }
        }
    }
    // Unquoted, a semicolon would cut the value, a comma would split it and outer spaces would be
    // trimmed. The emptiness test must come before front() and back(), which need at least one
    // byte.
    if (needsQuotes || (!result.isEmpty() && (result.front() == ' ' || result.back() == ' '))) {
        result.prepend('"');
        result.append('"');
    }
    return result;
}

SettingsLineProblem FindSettingsLineProblem(const QByteArray& bytes, const QSettings& s)
{
    struct Entry {
        int line;
        QString stored;
        QString value;
    };
    // Values are compared after the whole file has passed the line checks, so a bad line further
    // down is reported before a misread value above it.
    std::vector<Entry> entries;
    QHash<QString, int> firstLine;
    QString section;
    int n = 0;
    // The lines as they are: each must be one the store writes back.
    for (QByteArray raw : bytes.split('\n')) {
        ++n;
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Stateless and new for each line, so a sequence cut off at the line's end counts as an
        // error here instead of waiting for more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8(raw);
        if (utf8.hasError())
            return {n, QStringLiteral("글자로 읽을 수 없는 바이트가 있습니다 (다른 문자 코드로 저장된 줄)")};
        const QString t = text.trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(u'[')) {
            if (!t.endsWith(u']'))
                return {n, QStringLiteral("절 이름 줄이 ']'로 끝나지 않습니다")};
            section = t.mid(1, t.size() - 2);
            continue;
        }
        if (t.startsWith(u';') || t.startsWith(u'#'))
            return {n, QStringLiteral("설명 줄은 설정을 저장할 때 지워집니다")};
        // The first "=" divides the line, so a=b=c has the value b=c.
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0)
            return {n, QStringLiteral("'='가 없어 설정으로 읽히지 않는 줄입니다")};
        const QString key = text.left(eq).trimmed();
        if (key.isEmpty() || key.contains(u'%') || key.contains(u'\\') || key.contains(u'/') || key.contains(u'"'))
            return {n, QStringLiteral("키 이름을 적힌 대로 읽을 수 없습니다")};
        // QSettings keeps keys without a section and those under [General] at the top level, so
        // the same name in both places counts as a duplicate. Other keys get a prefix, as in
        // ZevPosSet/giSetPosNo.
        const bool general = section.isEmpty() || section.compare(u"General", Qt::CaseInsensitive) == 0;
        const QString stored = general ? key : section + u'/' + key;
        if (firstLine.contains(stored))
            return {n, QStringLiteral("같은 키가 %1번째 줄에도 있어 그 값이 지워집니다").arg(firstLine.value(stored))};
        firstLine.insert(stored, n);
        entries.push_back({n, stored, text.mid(eq + 1).trimmed()});
    }
    // Each value as the store reads it.
    for (const Entry& e : entries) {
        const QString read = StoreReading(s, e.stored);
        const QString& value = e.value;
        // Read as typed, written as the store writes it, or plainly quoted.
        if (value == read || value.toUtf8() == SettingsValueText(read))
            continue;
        // Accepts quotes the store would not add itself: a quoted "LPT1" reads as LPT1, which the
        // store writes bare.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"') && value.mid(1, value.size() - 2) == read
            && !read.contains(u'"') && !read.contains(u'\\'))
            continue;
        // The value is already known to be misread; these tests, from specific to general, just
        // choose the message.
        if (UnquotedSemicolon(value))
            return {e.line, QStringLiteral("따옴표 밖의 ';' 뒤가 잘려 읽힙니다 (값 전체를 큰따옴표로 묶으십시오)")};
        if (value.contains(u'\\'))
            return {e.line, QStringLiteral("역슬래시(\\)가 적힌 대로 읽히지 않습니다")};
        return {e.line, QStringLiteral("값이 적힌 대로 읽히지 않습니다")};
    }
    return {};
}
