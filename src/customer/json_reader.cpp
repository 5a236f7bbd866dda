#include "customer/json_reader.h"

#include <algorithm>
#include <optional>

namespace {

struct ReaderState {
    QString errors;
    int depth = 0;
    bool stop = false;      // nesting too deep: every open reader ends at once
    bool badLiteral = false; // a boolean or null that is neither: its object or array ends there
    qsizetype steps = 0;
    qsizetype lines = 0;     // every line the reading had, listed or not
};
ReaderState g_json;
std::optional<JsonTreeBuilder> g_tree;

// Lines listed whole. A malformed reply can have a line for every few characters (12 MB of them
// for a reply of 1 MB, which the one caller that shows them puts in a message box): past these
// only their count is kept, and given at the end of the text.
constexpr qsizetype kListedLines = 100;

// The reading's tree; a single reader called on its own starts one.
JsonTreeBuilder& Tree(const QString& text)
{
    if (!g_tree)
        g_tree.emplace(text.size());
    return *g_tree;
}

// The tree's builder lives as long as one reading: the tree it made is then the caller's alone.
// The lines past those listed are counted in one last line.
class TreeScope {
public:
    explicit TreeScope(const QString& text) { g_tree.emplace(text.size()); }
    ~TreeScope()
    {
        g_tree.reset();
        if (g_json.lines > kListedLines)
            g_json.errors += QStringLiteral("Further errors not listed: %1\r\n").arg(g_json.lines - kListedLines);
    }
    TreeScope(const TreeScope&) = delete;
    TreeScope& operator=(const TreeScope&) = delete;
};

// The descriptions of the two failures that end an object or an array.
const QString kTypeMismatch = QStringLiteral("Type mismatch");
const QString kDuplicateKey = QStringLiteral("This key is already associated with an element of this collection");

// An error line in pieces, straight onto the error text: building each line first would cost
// several copies apiece.
void AddLine(std::initializer_list<QStringView> pieces)
{
    if (++g_json.lines > kListedLines)
        return;
    // Put together on the stack and added in one piece (a long key is added piece by piece).
    char16_t line[160];
    qsizetype n = 0;
    for (QStringView p : pieces)
        n += p.size();
    if (n + 2 > qsizetype(std::size(line))) {
        for (QStringView p : pieces)
            g_json.errors += p;
        g_json.errors += u"\r\n";
        return;
    }
    n = 0;
    for (QStringView p : pieces) {
        std::copy_n(p.utf16(), p.size(), line + n);
        n += p.size();
    }
    line[n++] = u'\r';
    line[n++] = u'\n';
    g_json.errors += QStringView(line, n);
}

bool Within(const QString& text, qsizetype pos)
{
    return pos >= 1 && pos <= text.size();
}

QChar At(const QString& text, qsizetype pos)
{
    return Within(text, pos) ? text[pos - 1] : QChar();
}

// The excerpt an error line quotes. Never the whole rest: one line per fault of a long malformed
// reply would copy the reply over and over.
constexpr qsizetype kExcerpt = 20;

QStringView From(const QString& text, qsizetype pos)
{
    return pos < 1 ? QStringView() : QStringView(text).mid(pos - 1, kExcerpt);
}

QStringView Word(const QString& text, qsizetype pos, qsizetype n)
{
    return pos < 1 ? QStringView() : QStringView(text).mid(pos - 1, n);
}

// A position's decimal digits, without a text made for it.
class Pos {
public:
    explicit Pos(qsizetype pos)
    {
        unsigned long long v = pos < 0 ? 0ULL - (unsigned long long)pos : (unsigned long long)pos;
        do {
            digits_[--start_] = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (pos < 0)
            digits_[--start_] = u'-';
    }
    operator QStringView() const { return QStringView(digits_ + start_, qsizetype(sizeof digits_ / sizeof *digits_) - start_); }

private:
    char16_t digits_[24];
    int start_ = 24;
};

// The head of a line that names a position and quotes the text there.
void AddAtLine(QStringView what, const QString& text, qsizetype pos)
{
    AddLine({what, u" at position ", Pos(pos), u" : ", From(text, pos)});
}

bool IsNumberChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

bool KeyMark(QChar c)
{
    return c == u'"' || c == u'\'' || c == u':' || c == u'\r' || c == u'\n' || c == u'\t' || c == u' ';
}

int HexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Counts an open object or array; past the bound the whole reading stops with one line.
class DepthScope {
public:
    DepthScope(const QString& text, qsizetype pos)
    {
        ++g_json.depth;
        if (g_json.depth > kJsonMaxDepth && !g_json.stop) {
            AddAtLine(u"Nested too deeply", text, pos);
            g_json.stop = true;
        }
    }
    ~DepthScope() { --g_json.depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

// A reader that consumed nothing would be asked again at the same place for ever.
void NothingRead(const QString& text, qsizetype pos)
{
    AddAtLine(u"Nothing read", text, pos);
}

// A misspelt true, false or null is not stored, and its object or array ends there with that one
// line: reading on from the unread word would only add lines about the same fault.
bool EndsAtBadLiteral()
{
    if (!g_json.badLiteral)
        return false;
    g_json.badLiteral = false;
    return true;
}

} // namespace

const QString& JsonParseErrors()
{
    return g_json.errors;
}

qsizetype JsonParseSteps()
{
    return g_json.steps;
}

std::optional<JsonValue> JsonParse(const QString& text)
{
    g_json = ReaderState();
    const TreeScope tree(text);
    qsizetype pos = 1;
    JsonSkipSpace(text, pos);
    const QChar c = At(text, pos);
    if (c == u'{')
        return JsonParseObject(text, pos);
    if (c == u'[')
        return JsonParseArray(text, pos);
    g_json.errors = QStringLiteral("Invalid JSON");
    return std::nullopt;
}

void JsonSkipSpace(const QString& text, qsizetype& pos)
{
    bool mark = false, inComment = false, inBlock = false;
    if (pos < 1)
        pos = 1;
    // Most calls stand on a character that is neither space nor a comment's.
    if (pos <= text.size()) {
        const char16_t c = text.constData()[pos - 1].unicode();
        if (c != u'\r' && c != u'\n' && c != u'\t' && c != u' ' && c != u'(' && c != u')' && c != u'/' && c != u'*')
            return;
    }
    while (Within(text, pos)) {
        const QChar c = text[pos - 1];
        if (c == u'\r' || c == u'\n') {
            if (!inBlock)
                mark = inComment = false;
        } else if (c == u'\t' || c == u' ' || c == u'(' || c == u')') {
        } else if (c == u'/' && inBlock) {
            if (mark)
                mark = inComment = inBlock = false;
        } else if (c == u'/') {
            if (mark) {
                mark = false;
                inComment = true;
            } else {
                mark = true;
                inComment = inBlock = false;
            }
        } else if (c == u'*') {
            if (mark) {
                mark = false;
                inComment = inBlock = true;
            } else {
                mark = true;
            }
        } else if (!inComment) {
            return;
        }
        ++pos;
    }
}

JsonValue JsonParseValue(const QString& text, qsizetype& pos)
{
    ++g_json.steps;
    JsonSkipSpace(text, pos);
    const QChar c = At(text, pos);
    if (c == u'{')
        return JsonParseObject(text, pos);
    if (c == u'[')
        return JsonParseArray(text, pos);
    if (c == u'"' || c == u'\'')
        return Tree(text).text(JsonParseString(text, pos));
    if (c == u't' || c == u'f')
        return JsonParseBoolean(text, pos);
    if (c == u'n')
        return JsonParseNull(text, pos);
    return JsonParseNumber(text, pos);
}

JsonValue JsonParseObject(const QString& text, qsizetype& pos)
{
    JsonTreeBuilder& tree = Tree(text);
    JsonTreeBuilder::Open o = tree.open();
    const auto obj = [&] { return tree.close(o, JsonValue::Kind::Object); };
    JsonSkipSpace(text, pos);
    if (At(text, pos) != u'{') {
        AddAtLine(u"Invalid Object", text, pos);
        return obj();
    }
    const DepthScope depth(text, pos);
    if (g_json.stop)
        return obj();
    ++pos;
    for (;;) {
        JsonSkipSpace(text, pos);
        if (At(text, pos) == u'}') {
            ++pos;
            return obj();
        }
        if (At(text, pos) == u',') {
            ++pos;
            JsonSkipSpace(text, pos);
        }
        if (pos > text.size()) {
            AddLine({u"Missing '}': ", QStringView(text).right(20)});
            return obj();
        }
        const qsizetype start = pos;
        const QString key = JsonParseKey(text, pos);
        JsonValue value;
        try {
            value = JsonParseValue(text, pos);
        } catch (const JsonConversionError& e) {
            AddLine({e.description, u": ", key});
            return obj();
        }
        if (EndsAtBadLiteral())
            return obj();
        if (!tree.addMember(o, key, value)) {
            AddLine({kDuplicateKey, u": ", key});
            return obj();
        }
        if (g_json.stop)
            return obj();
        if (pos == start) {
            NothingRead(text, pos);
            return obj();
        }
    }
}

JsonValue JsonParseArray(const QString& text, qsizetype& pos)
{
    JsonTreeBuilder& tree = Tree(text);
    const JsonTreeBuilder::Open o = tree.open();
    const auto arr = [&] { return tree.close(o, JsonValue::Kind::Array); };
    JsonSkipSpace(text, pos);
    if (At(text, pos) != u'[') {
        AddAtLine(u"Invalid Array", text, pos);
        return arr();
    }
    const DepthScope depth(text, pos);
    if (g_json.stop)
        return arr();
    ++pos;
    for (;;) {
        JsonSkipSpace(text, pos);
        if (At(text, pos) == u']') {
            ++pos;
            return arr();
        }
        if (At(text, pos) == u',') {
            ++pos;
            JsonSkipSpace(text, pos);
        }
        if (pos > text.size()) {
            AddLine({u"Missing ']': ", QStringView(text).right(20)});
            return arr();
        }
        const qsizetype start = pos;
        JsonValue value;
        try {
            value = JsonParseValue(text, pos);
        } catch (const JsonConversionError& e) {
            AddLine({e.description, u": ", From(text, pos)});
            return arr();
        }
        if (EndsAtBadLiteral())
            return arr();
        tree.addElement(o, value);
        if (g_json.stop)
            return arr();
        if (pos == start) {
            NothingRead(text, pos);
            return arr();
        }
    }
}

QString JsonParseString(const QString& text, qsizetype& pos)
{
    JsonSkipSpace(text, pos);
    if (!Within(text, pos))
        return {};
    const QChar quote = text[pos - 1];
    ++pos;
    // Plain characters are taken in runs: a buffer made for each string, or a copy per character,
    // would cost more than the reading (a reply holds thousands of short strings).
    QString sb;
    while (Within(text, pos)) {
        qsizetype run = pos;
        for (const QChar* c = text.constData() + run - 1; run <= text.size() && *c != u'\\' && *c != quote; ++c)
            ++run;
        if (run > pos) {
            sb.append(QStringView(text).mid(pos - 1, run - pos));
            pos = run;
            continue;
        }
        const QChar c = text[pos - 1];
        if (c == u'\\') {
            ++pos;
            if (!Within(text, pos))
                break;
            const QChar e = text[pos - 1];
            switch (e.unicode()) {
            case u'"': case u'\\': case u'/': case u'\'':
                sb.append(e);
                ++pos;
                break;
            case u'b': sb.append(u'\b'); ++pos; break;
            case u'f': sb.append(u'\f'); ++pos; break;
            case u'n': sb.append(u'\n'); ++pos; break;
            case u'r': sb.append(u'\r'); ++pos; break;
            case u't': sb.append(u'\t'); ++pos; break;
            case u'u': {
                ++pos;
                int value = 0;
                for (qsizetype k = 0; k < 4 && Within(text, pos + k); ++k) {
                    const int d = HexDigit(text[pos + k - 1]);
                    if (d < 0)
                        break;
                    value = value * 16 + d;
                }
                sb.append(QChar(char16_t(value)));
                pos += 4;
                break;
            }
            default:
                break;   // the character after the backslash is read as it stands
            }
        } else {
            ++pos;   // the closing quote
            return sb;
        }
    }
    return sb;
}

JsonValue JsonParseNumber(const QString& text, qsizetype& pos)
{
    JsonSkipSpace(text, pos);
    const qsizetype start = pos;
    while (Within(text, pos) && IsNumberChar(text[pos - 1]))
        ++pos;
    if (!Within(text, pos))
        return {};   // cut off by the end of the text
    const std::optional<JsonNumber> n = JsonNumber::fromText(QStringView(text).mid(start - 1, pos - start));
    if (!n)
        throw JsonConversionError{kTypeMismatch};
    return Tree(text).number(*n);
}

JsonValue JsonParseBoolean(const QString& text, qsizetype& pos)
{
    JsonSkipSpace(text, pos);
    if (Word(text, pos, 4) == u"true") {
        pos += 4;
        return JsonValue::boolean(true);
    }
    if (Word(text, pos, 5) == u"false") {
        pos += 5;
        return JsonValue::boolean(false);
    }
    AddAtLine(u"Invalid Boolean", text, pos);
    g_json.badLiteral = true;
    return JsonValue::boolean(false);
}

JsonValue JsonParseNull(const QString& text, qsizetype& pos)
{
    JsonSkipSpace(text, pos);
    if (Word(text, pos, 4) == u"null") {
        pos += 4;
        return JsonValue::null();
    }
    AddAtLine(u"Invalid null value", text, pos);
    g_json.badLiteral = true;
    return {};
}

QString JsonParseKey(const QString& text, qsizetype& pos)
{
    ++g_json.steps;
    JsonSkipSpace(text, pos);
    QString key;
    bool inDouble = false, inSingle = false;
    while (Within(text, pos)) {
        // Characters that are neither quotes, ":" nor blanks go into the key as a run.
        qsizetype run = pos;
        while (run <= text.size() && !KeyMark(text.constData()[run - 1]))
            ++run;
        if (run > pos) {
            key += QStringView(text).mid(pos - 1, run - pos);
            pos = run;
            continue;
        }
        const QChar c = text[pos - 1];
        if (c == u'"' || c == u'\'') {
            bool& flag = c == u'"' ? inDouble : inSingle;
            ++pos;
            flag = !flag;
            if (flag)
                continue;
            JsonSkipSpace(text, pos);
            if (At(text, pos) == u':')
                continue;
            AddLine({u"Invalid Key at position ", Pos(pos), u" : ", key});
            return key;
        }
        ++pos;
        if (c == u':') {
            if (!inDouble && !inSingle)
                return key;
            key += c;
        } else if (c != u'\r' && c != u'\n' && c != u'\t' && c != u' ') {
            key += c;
        }
    }
    return key;
}
