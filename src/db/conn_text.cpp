/*
 * Reads and writes connection texts, hides the password in them and turns a server code into an
 * address. One scanner cuts a text into parts and records where each value stands; parsing uses
 * the values, while masking and server resolution use the positions to edit the original text in
 * place. The writer braces values so that the scanner reads them back unchanged. The resolving
 * functions share one replaceable lookup object, so a real lookup must be installed before them,
 * or codes come back as written.
 */
#include "db/conn_text.h"

#include "core/paths.h"
#include "core/text_width.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace {

class NoLookup : public ServerCodeLookup {
public:
    QString lookup(const QString&, int16_t) override { return {}; }
};

NoLookup gNoLookup;
// Never null, so it is dereferenced without a test.
ServerCodeLookup* gLookup = &gNoLookup;

// ASCII digits only. Empty text is false, so an empty server never causes a lookup.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

namespace {

// One key=value part of a connection text, with where its value stands in the text.
struct ConnItem {
    QString key;          // lower case, blanks trimmed
    // Unescaped, so it can be shorter than its span: "{a}}b}" holds "a}b" but covers six
    // positions.
    QString value;
    // For a braced value the span includes both braces, so replacing it leaves no stray brace.
    qsizetype valueBegin;
    qsizetype valueEnd;
    qsizetype end;        // the ";" that ends the part, or the text's length
};

// A value in braces from open (the "{"): its text and the position after the closing brace, or
// nothing when the braces do not close before the part ends.
std::optional<std::pair<QString, qsizetype>> BracedValue(const QString& text, qsizetype open)
{
    QString value;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] != u'}') {
            value += text[i];
            continue;
        }
        // A doubled brace is tested before a closing one; otherwise "{a}}b}" would end after "a".
        if (i + 1 < text.size() && text[i + 1] == u'}') {
            value += u'}';
            ++i;
            continue;
        }
        qsizetype after = i + 1;
        qsizetype j = after;
        while (j < text.size() && text[j] == u' ')
            ++j;
        if (j == text.size() || text[j] == u';')
            return std::make_pair(value, after);
        return std::nullopt;   // more after the closing brace: not a braced value
    }
    return std::nullopt;
}

// Parts come in text order and duplicates are kept. A brace that opens but does not close properly
// is read as plain text up to the next ";".
std::vector<ConnItem> ConnItems(const QString& text)
{
    std::vector<ConnItem> items;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype semi = text.indexOf(u';', pos);
        if (semi < 0)
            semi = text.size();
        const qsizetype eq = text.indexOf(u'=', pos);
        if (eq < 0 || eq > semi) {   // a part without "=" says nothing
            pos = semi + 1;
            continue;
        }
        ConnItem item;
        item.key = TrimBlanks(text.mid(pos, eq - pos)).toLower();
        qsizetype v = eq + 1;
        while (v < semi && text[v] == u' ')
            ++v;
        if (v < text.size() && text[v] == u'{') {
            if (auto braced = BracedValue(text, v)) {
                item.value = braced->first;
                item.valueBegin = v;
                item.valueEnd = braced->second;
                // Searched again from the closing brace, because the first ";" may lie inside the
                // value: in "pwd={a;b};uid=x" the end moves from 6 to 9.
                semi = text.indexOf(u';', braced->second);
                if (semi < 0)
                    semi = text.size();
                item.end = semi;
                items.push_back(item);
                pos = semi + 1;
                continue;
            }
        }
        // Stops at v, so an all-blank value becomes an empty span.
        qsizetype e = semi;
        while (e > v && text[e - 1] == u' ')
            --e;
        item.value = text.mid(v, e - v);
        item.valueBegin = v;
        item.valueEnd = e;
        item.end = semi;
        items.push_back(item);
        pos = semi + 1;
    }
    return items;
}

bool NeedsBraces(const QString& value)
{
    if (value.isEmpty())
        return false;
    if (value.front() == u' ' || value.back() == u' ')
        return true;
    for (QChar c : value)
        if (c == u';' || c == u'=' || c == u'{' || c == u'}')
            return true;
    return false;
}

// Takes a copy because replace() edits in place. "a}b" becomes "{a}}b}".
QString Braced(QString value)
{
    return u'{' + value.replace(u'}', QStringLiteral("}}")) + u'}';
}

QString ValueText(const QString& value)
{
    return NeedsBraces(value) ? Braced(value) : value;
}

} // namespace

bool IsSQLite(const ConnParts& parts)
{
    return parts.driver.compare(QString::fromUtf16(kDriverSQLite), Qt::CaseInsensitive) == 0;
}

QString SqliteFilePath(const QString& database)
{
    if (database == u":memory:" || !QFileInfo(database).isRelative())
        return database;
    return QDir(DataDir()).filePath(database);
}

// Unknown keys are ignored and a repeated key keeps its last value. Only the driver loses blanks
// inside its braces.
ConnParts ParseConnText(const QString& text)
{
    ConnParts p;
    for (const ConnItem& item : ConnItems(text)) {
        if (item.key == u"server")
            p.server = item.value;
        else if (item.key == u"driver")
            p.driver = TrimBlanks(item.value);
        else if (item.key == u"uid")
            p.uid = item.value;
        else if (item.key == u"pwd")
            p.pwd = item.value;
        else if (item.key == u"database")
            p.database = item.value;
    }
    return p;
}

// The server goes first because ResolveConnServer resolves the first part.
QString MakeConnText(const ConnParts& p)
{
    // The driver is always in braces, as ODBC writes it; an empty one stays empty.
    const QString driver = p.driver.isEmpty() ? QString() : Braced(p.driver);
    return QStringLiteral("server=") + ValueText(p.server) + QStringLiteral(";driver=") + driver
           + QStringLiteral(";uid=") + ValueText(p.uid) + QStringLiteral(";pwd=") + ValueText(p.pwd)
           + QStringLiteral(";database=") + ValueText(p.database);
}

QString MaskConnPassword(const QString& connText)
{
    QString out = connText;
    const std::vector<ConnItem> items = ConnItems(connText);
    // From the end, so the positions of the earlier parts stay right.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->key == u"pwd" && it->valueEnd > it->valueBegin && !it->value.isEmpty())
            out.replace(it->valueBegin, it->valueEnd - it->valueBegin, QStringLiteral("****"));
    return out;
}

// The object is borrowed, not owned: it must outlive its use here or be replaced first.
void SetServerCodeLookup(ServerCodeLookup* lookup)
{
    gLookup = lookup ? lookup : &gNoLookup;
}

ServerCodeLookup& serverCodeLookup()
{
    return *gLookup;
}

// "12345678,5433" looks up "12345678" and appends ",5433" to the address. A shorter all-digit
// value is looked up too.
QString ResolveServerName(const QString& server, int16_t choice)
{
    const QString t = TrimBlanks(server);
    const QString head = TrimBlanks(t.left(8));
    const QString tail = TrimBlanks(t.mid(8));
    if (allDigits(head)) {
        const QString address = gLookup->lookup(head, choice);
        if (!address.isEmpty())
            return address + tail;
    }
    return t;
}

QString ResolveConnServer(const QString& connText)
{
    qsizetype semi = connText.indexOf(u';');
    if (semi < 0)
        return connText;
    // The first part ends at its own ";", not at one inside a braced value.
    const std::vector<ConnItem> items = ConnItems(connText);
    // A first part without "=" yields no item, so the front item then starts beyond semi and must
    // not move it. Equality covers an empty value, as in "server=;".
    if (!items.empty() && items.front().valueBegin <= semi)
        semi = items.front().end;
    const QString first = connText.left(semi);
    // Cuts after the seven characters of "server=" without checking the key. A braced value keeps
    // its "{", so it is never taken for a code.
    return first.left(7) + ResolveServerName(first.mid(7), 0) + connText.mid(semi);
}
