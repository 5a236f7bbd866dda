#include "customer/json_reader.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls these on every heap block taken and given back.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
#endif

namespace {

// A compact picture of a tree: {k:v,...} [v,...] 'text' number true false null ~(empty).
QString Dump(const JsonValue& v)
{
    switch (v.kind()) {
    case JsonValue::Kind::Empty: return QStringLiteral("~");
    case JsonValue::Kind::Null: return QStringLiteral("null");
    case JsonValue::Kind::Boolean: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Kind::Number: return v.toNumber().text();
    case JsonValue::Kind::Text: return u'\'' + *v.scalarText() + u'\'';
    case JsonValue::Kind::Array: {
        QStringList parts;
        for (int i = 1; i <= v.Count(); ++i)
            parts << Dump(v.Item(i));
        return u'[' + parts.join(u',') + u']';
    }
    case JsonValue::Kind::Object: {
        QStringList parts;
        for (const JsonEntry& e : v.Entries())
            parts << e.first + u':' + Dump(e.second);
        return u'{' + parts.join(u',') + u'}';
    }
    }
    return {};
}

QString Parsed(const QString& text)
{
    const std::optional<JsonValue> root = JsonParse(text);
    return root ? Dump(*root) : QStringLiteral("(none)");
}

const QString kDup = QStringLiteral("This key is already associated with an element of this collection");

TEST(JsonReader, RulesAndEdgeCases)
{
    struct Case { QString text; QString tree; QString errors; };
    const QString crlf = QStringLiteral("\r\n");
    const Case cases[] = {
        {QString(), QStringLiteral("(none)"), QStringLiteral("Invalid JSON")},
        {QStringLiteral("   "), QStringLiteral("(none)"), QStringLiteral("Invalid JSON")},
        {QStringLiteral("12"), QStringLiteral("(none)"), QStringLiteral("Invalid JSON")},
        {QStringLiteral("[]"), QStringLiteral("[]"), QString()},
        {QStringLiteral("{}"), QStringLiteral("{}"), QString()},
        {QStringLiteral("{a:1 b:'x'}"), QStringLiteral("{a:1,b:'x'}"), QString()},
        {QStringLiteral("{'first name':1,'A':1,'a':2}"), QStringLiteral("{firstname:1,A:1,a:2}"), QString()},
        {QStringLiteral("{'a':1,'a':2}"), QStringLiteral("{a:1}"), kDup + QStringLiteral(": a") + crlf},
        {QStringLiteral("[1,2,]"), QStringLiteral("[1,2]"), QStringLiteral("Type mismatch: ]") + crlf},
        {QStringLiteral("[1,2,] and more text here"), QStringLiteral("[1,2]"),
         QStringLiteral("Type mismatch: ] and more text here") + crlf},
        {QStringLiteral("[12"), QStringLiteral("[~]"), QStringLiteral("Missing ']': [12") + crlf},
        {QStringLiteral("// note\n[1]"), QStringLiteral("[1]"), QString()},
        {QStringLiteral("/* c */[1]"), QStringLiteral("[1]"), QString()},
        {QStringLiteral("([1])"), QStringLiteral("[1]"), QString()},
        {QStringLiteral("['\\u00e9','\\uD55C','\\q','\\/','a\\'b',\"it's\"]"),
         QStringLiteral("['é','한','q','/','a'b','it's']"), QString()},
        {QStringLiteral("['\\u4"), QStringLiteral("['\u0004']"), QStringLiteral("Missing ']': ['\\u4") + crlf},
        {QStringLiteral("['runs to the end"), QStringLiteral("['runs to the end']"),
         QStringLiteral("Missing ']': ['runs to the end") + crlf},
        // A misspelt literal is not stored and ends its object or array with one line.
        {QStringLiteral("{'a':tru}"), QStringLiteral("{}"), QStringLiteral("Invalid Boolean at position 6 : tru}") + crlf},
        {QStringLiteral("[1,nul]"), QStringLiteral("[1]"), QStringLiteral("Invalid null value at position 4 : nul]") + crlf},
        {QStringLiteral("[tru]"), QStringLiteral("[]"), QStringLiteral("Invalid Boolean at position 2 : tru]") + crlf},
        {QStringLiteral("{a:[1,fals],b:2}"), QStringLiteral("{a:[1],fals],b:2}"),
         QStringLiteral("Invalid Boolean at position 7 : fals],b:2}") + crlf},
        // The quoted excerpt is 20 characters however long the rest of the text.
        {QStringLiteral("[nulx,") + QString(50, u'1') + u']', QStringLiteral("[]"),
         QStringLiteral("Invalid null value at position 2 : nulx,") + QString(15, u'1') + crlf},
        {QStringLiteral("[true,false,null]"), QStringLiteral("[true,false,null]"), QString()},
        {QStringLiteral("[-0, 1.50, 2e3, -1.5E-2, .5, +7]"), QStringLiteral("[0,1.5,2000,-0.015,0.5,7]"), QString()},
        {QStringLiteral("[79228162514264337593543950335, 0.0000000000000000000000000001]"),
         QStringLiteral("[79228162514264337593543950335,0.0000000000000000000000000001]"), QString()},
        {QStringLiteral("[79228162514264337593543950336]"), QStringLiteral("[]"),
         QStringLiteral("Type mismatch: ]") + crlf},
        {QStringLiteral("[1.2.3]"), QStringLiteral("[]"), QStringLiteral("Type mismatch: ]") + crlf},
        {QStringLiteral("{a:-}"), QStringLiteral("{}"), QStringLiteral("Type mismatch: a") + crlf},
        {QStringLiteral("{'a' x:1}"), QStringLiteral("{}"),
         QStringLiteral("Invalid Key at position 6 : a") + crlf + QStringLiteral("Type mismatch: a") + crlf},
        {QStringLiteral("[{'resultcode':'0'}] trailing [garbage"), QStringLiteral("[{resultcode:'0'}]"), QString()},
        {QStringLiteral("{\"a\":{\"b\":[1,{\"c\":null}]}}"), QStringLiteral("{a:{b:[1,{c:null}]}}"), QString()},
        {QStringLiteral("[1 2 3]"), QStringLiteral("[1,2,3]"), QString()},
        // A cut value that reads nothing ends its array with one line instead of asking again.
        {QStringLiteral("[nul"), QStringLiteral("[]"), QStringLiteral("Invalid null value at position 2 : nul") + crlf},
        {QStringLiteral("[tru, 1]"), QStringLiteral("[]"), QStringLiteral("Invalid Boolean at position 2 : tru, 1]") + crlf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parsed(c.text), c.tree) << c.text.toStdString();
        EXPECT_EQ(JsonParseErrors(), c.errors) << c.text.toStdString();
    }
    // Each JsonParse starts a fresh error text.
    JsonParse(QStringLiteral("[1,]"));
    JsonParse(QStringLiteral("[]"));
    EXPECT_TRUE(JsonParseErrors().isEmpty());
}

TEST(JsonReader, ObjectKeysAndAccess)
{
    const std::optional<JsonValue> root = JsonParse(QStringLiteral("{z:1, a:'x', m:[1,2]}"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Keys(), (QStringList{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")}));
    EXPECT_TRUE(root->Exists(QStringLiteral("a")));
    EXPECT_FALSE(root->Exists(QStringLiteral("A")));
    EXPECT_TRUE(root->Item(QStringLiteral("nope")).isEmpty());
    const JsonValue m = root->Item(QStringLiteral("m"));
    EXPECT_EQ(m.Count(), 2);
    EXPECT_TRUE(m.Item(0).isEmpty());
    EXPECT_TRUE(m.Item(3).isEmpty());
    EXPECT_EQ(Dump(m.Item(2)), QStringLiteral("2"));
    JsonValue copy = m;   // containers are shared
    copy.Add(JsonValue::null());
    EXPECT_EQ(m.Count(), 3);
    // Added past what was read, and from values made elsewhere, which live as long as the tree.
    for (int i = 0; i < 40; ++i)
        copy.Add(JsonValue::text(QStringLiteral("t%1").arg(i)));
    JsonValue inner = JsonValue::object();
    JsonValue tree = *root;
    EXPECT_TRUE(tree.Add(QStringLiteral("n"), inner));
    EXPECT_FALSE(tree.Add(QStringLiteral("n"), JsonValue::null()));
    inner.Add(QStringLiteral("k"), JsonValue::number(*JsonNumber::fromText(u"12.50")));
    inner = JsonValue();
    QStringList added;
    for (int i = 0; i < 40; ++i)
        added << QStringLiteral("'t%1'").arg(i);
    EXPECT_EQ(Dump(*root), QStringLiteral("{z:1,a:'x',m:[1,2,null,") + added.join(u',') + QStringLiteral("],n:{k:12.5}}"));
}

TEST(JsonReader, NestingIsBounded)
{
    for (const int depth : {kJsonMaxDepth, kJsonMaxDepth + 1, 100000}) {
        const QString text = QString(depth, u'[') + QString(depth, u']');
        const std::optional<JsonValue> root = JsonParse(text);
        ASSERT_TRUE(root);
        if (depth <= kJsonMaxDepth) {
            EXPECT_TRUE(JsonParseErrors().isEmpty());
        } else {
            EXPECT_EQ(JsonParseErrors().count(QStringLiteral("\r\n")), 1) << depth;
            EXPECT_TRUE(JsonParseErrors().startsWith(QStringLiteral("Nested too deeply at position ")));
        }
    }
    const QString objects = QString(5000, u'{').replace(QStringLiteral("{"), QStringLiteral("{a:"));
    JsonParse(objects);
    EXPECT_EQ(JsonParseErrors().count(QStringLiteral("Nested too deeply")), 1);
}

// Malformed replies of growing size: the error text and the readers entered stay within a small
// multiple of the text's length, so a long malformed reply costs no more than reading it once.
TEST(JsonReader, MalformedTextIsReadInLinearWork)
{
    struct Shape {
        const char* name;
        QString head, unit, tail;
    };
    const Shape shapes[] = {
        {"bare keys with misspelt literals", QStringLiteral("{"), QStringLiteral("k%1:tx "), QStringLiteral("}")},
        {"a line at every member", QStringLiteral("{"), QStringLiteral("k%1:[tx] "), QStringLiteral("}")},
        {"misspelt nulls in an array", QStringLiteral("["), QStringLiteral("nul,"), QStringLiteral("]")},
        {"misspelt literals in nested arrays", QStringLiteral("{a:"), QStringLiteral("[tru "), QString()},
        {"objects that end early", QStringLiteral("["), QStringLiteral("{a:fal},"), QStringLiteral("]")},
        {"keys that never meet a colon", QStringLiteral("{"), QStringLiteral("'k' x "), QStringLiteral("}")},
        {"numbers that do not convert", QStringLiteral("["), QStringLiteral("[1.2.3],"), QStringLiteral("]")},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        for (const qsizetype size : {qsizetype(1) << 10, qsizetype(1) << 14, qsizetype(1) << 18}) {
            QString text = s.head;
            for (int i = 0; text.size() < size; ++i)
                text += s.unit.contains(u"%1") ? s.unit.arg(i) : s.unit;
            text += s.tail;
            JsonParse(text);
            // Asserted: a quadratic reader would take hours over the largest text.
            ASSERT_LE(JsonParseErrors().size(), 8 * text.size()) << size;
            ASSERT_LE(JsonParseSteps(), 2 * text.size() + 2) << size;
            for (const QStringView line : QStringView(JsonParseErrors()).split(u"\r\n"))
                ASSERT_LE(line.size(), 80) << line.toString().toStdString();
        }
    }
}

// A reply with a misspelt literal at every member: the first hundred lines whole, then one line
// with the count of the rest (a megabyte of such text made 12 MB of lines for a message box).
TEST(JsonReader, ErrorTextListsAHundredLinesAndCountsTheRest)
{
    // A line for each member, and one for the closing brace that the last key took in.
    for (const int members : {99, 100, 250}) {
        SCOPED_TRACE(members);
        QString text = QStringLiteral("{");
        std::vector<qsizetype> at;   // where each misspelt literal stands
        for (int i = 0; i < members; ++i) {
            text += QStringLiteral("k%1:[").arg(i);
            at.push_back(text.size() + 1);
            text += QStringLiteral("tx] ");
        }
        text += u'}';
        QStringList lines;
        for (const qsizetype pos : at)
            lines << QStringLiteral("Invalid Boolean at position %1 : ").arg(pos) + text.mid(pos - 1, 20);
        lines << QStringLiteral("Missing '}': ") + text.right(20);
        QString expected;
        for (const QString& line : lines.mid(0, 100))
            expected += line + QStringLiteral("\r\n");
        if (lines.size() > 100)
            expected += QStringLiteral("Further errors not listed: %1\r\n").arg(lines.size() - 100);
        ASSERT_TRUE(JsonParse(text));
        EXPECT_EQ(JsonParseErrors(), expected);
    }
    // The count starts again with every reading.
    JsonParse(QStringLiteral("[tru]"));
    EXPECT_EQ(JsonParseErrors(), QStringLiteral("Invalid Boolean at position 2 : tru]\r\n"));
}

// An object past the few keys it searches one by one: every key found, a repeated key refused.
TEST(JsonReader, ManyKeysAreFoundAndARepeatedOneRefused)
{
    QString text = QStringLiteral("{");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("k%1:%1,").arg(i);
    const std::optional<JsonValue> root = JsonParse(text + QStringLiteral("k5:1, k40:40}"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Count(), 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(root->Exists(QStringLiteral("k%1").arg(i))) << i;
        EXPECT_EQ(root->Item(QStringLiteral("k%1").arg(i)).toNumber().text(), QString::number(i)) << i;
    }
    EXPECT_FALSE(root->Exists(QStringLiteral("k40")));
    EXPECT_EQ(JsonParseErrors(), kDup + QStringLiteral(": k5\r\n"));

    // The same through Add, looked up between adds.
    JsonValue made = JsonValue::object();
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(made.Add(QStringLiteral("k%1").arg(i), JsonValue::boolean(i % 2 == 0))) << i;
        EXPECT_TRUE(made.Exists(QStringLiteral("k%1").arg(i))) << i;
        EXPECT_FALSE(made.Add(QStringLiteral("k%1").arg(i / 2), JsonValue::null())) << i;
    }
    EXPECT_EQ(made.Count(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(made.Item(QStringLiteral("k%1").arg(i)).toBool(), i % 2 == 0) << i;
    EXPECT_FALSE(made.Exists(QStringLiteral("k100")));
}

// A megabyte of misspelt literals, each ending only its own array so that every member adds an
// error line (12 MB of them, which the sanitizers' allocator makes slow), and a megabyte of valid
// replies: each read within a bound generous enough for the sanitizers on a loaded machine. A
// reader that copies the rest of the text per line takes hours, one that builds a buffer per
// string seconds. The benchmark beside it gives the speed.
QString JsonMegabyteOf(const QString& head, const QString& unit, const QString& tail)
{
    QString text = head;
    for (int i = 0; text.size() < (qsizetype(1) << 20); ++i)
        text += unit.arg(i);
    return text + tail;
}

QString JsonMalformedMegabyte()
{
    return JsonMegabyteOf(QStringLiteral("{"), QStringLiteral("k%1:[tx] "), QStringLiteral("}"));
}

QString JsonValidMegabyte()
{
    return JsonMegabyteOf(QStringLiteral("["), QStringLiteral("{\"k%1\":true,\"s\":\"text %1\"},"), QStringLiteral("{}]"));
}

TEST(JsonReader, AMegabyteIsReadWithinItsBound)
{
    const struct {
        QString text;
        qint64 boundMs;
    } texts[] = {
        {JsonMalformedMegabyte(), 5000},
        {JsonValidMegabyte(), 2000},
    };
    for (const auto& [text, boundMs] : texts) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<JsonValue> root = JsonParse(text);
        const qint64 ms = clock.elapsed();
        ASSERT_TRUE(root);
        EXPECT_GT(root->Count(), 30000);
        EXPECT_LT(ms, boundMs) << text.left(20).toStdString();
    }
}

#if defined(__SANITIZE_ADDRESS__)
std::atomic<bool> g_jsonBlocksCounting{false};
std::atomic<long> g_jsonBlocksHeld{0};

void JsonBlockTaken(const volatile void*, std::size_t)
{
    if (g_jsonBlocksCounting.load(std::memory_order_relaxed))
        g_jsonBlocksHeld.fetch_add(1, std::memory_order_relaxed);
}

void JsonBlockGivenBack(const volatile void*)
{
    if (g_jsonBlocksCounting.load(std::memory_order_relaxed))
        g_jsonBlocksHeld.fetch_sub(1, std::memory_order_relaxed);
}
#endif

// The tree of a megabyte (tens of thousands of entries) is held in a few large blocks: a heap
// block for every entry, key and container made the reading touch fresh memory all the way
// (page faults of 8-50 µs each on a busy terminal) and took four times the reading itself.
TEST(JsonReader, AMegabyteTreeIsHeldInAFewBlocks)
{
#if defined(__SANITIZE_ADDRESS__)
    static const int installed = __sanitizer_install_malloc_and_free_hooks(JsonBlockTaken, JsonBlockGivenBack);
    ASSERT_NE(installed, 0);
    for (const QString& text : {JsonMalformedMegabyte(), JsonValidMegabyte()}) {
        JsonParse(QStringLiteral("[]"));   // the error text of the reading before is given back
        g_jsonBlocksHeld = 0;
        g_jsonBlocksCounting = true;
        std::optional<JsonValue> root = JsonParse(text);
        g_jsonBlocksCounting = false;
        ASSERT_TRUE(root);
        EXPECT_GT(root->Count(), 30000);
        EXPECT_LE(g_jsonBlocksHeld.load(), 64) << text.left(20).toStdString();
    }
#else
    GTEST_SKIP() << "counts heap blocks through the address sanitizer's hooks";
#endif
}

// Every prefix of real replies, and random mutations of them, read to an end without a crash
// (the sanitizers watch every read) and leave a well-formed error text.
TEST(JsonReader, HostileTextNeverCrashes)
{
    const QStringList replies = {
        QStringLiteral("[{\"clientcode\":\"C01\",\"clientgbn\":\"1\",\"personcode\":\"1234567890123\",\"personname\":\"홍길동\","
                       "\"persontel\":\"010-1234-5678\",\"usingpoint\":\"1,500\",\"happoint\":2500,\"resultcode\":\"0\","
                       "\"resultmsg\":\"\"}]"),
        QStringLiteral("[{\"resultcode\":0,\"returnmsg\":\"\\uC131\\uACF5\"},{'resultcode':'9','returnmsg':'fail \\\"x\\\"'}]"),
        QStringLiteral("/* c */ ( [ {a:1 b:[true false null] c:{d:'e'}} ] ) // end"),
    };
    auto check = [](const QString& text) {
        const std::optional<JsonValue> root = JsonParse(text);
        const QString& errors = JsonParseErrors();
        if (!root)
            return errors == u"Invalid JSON";
        return errors.isEmpty() || errors.endsWith(QStringLiteral("\r\n"));
    };
    for (const QString& r : replies)
        for (qsizetype n = 0; n <= r.size(); ++n)
            ASSERT_TRUE(check(r.left(n))) << r.left(n).toStdString();

    const QString alphabet = QStringLiteral("{}[]()'\",:/*\\\r\n tfnu0123456789.-+eE한");
    QRandomGenerator rng(20261213);
    for (int round = 0; round < 4000; ++round) {
        QString t = replies[int(rng.bounded(replies.size()))];
        const int edits = 1 + int(rng.bounded(8));
        for (int k = 0; k < edits; ++k) {
            const auto at = qsizetype(rng.bounded(int(t.size()) + 1));
            const QChar c = alphabet[int(rng.bounded(alphabet.size()))];
            switch (rng.bounded(3)) {
            case 0: t.insert(at, c); break;
            case 1: if (at < t.size()) t.remove(at, 1); break;
            default: if (at < t.size()) t[at] = c; break;
            }
        }
        ASSERT_TRUE(check(t)) << t.toStdString();
    }
}

} // namespace
