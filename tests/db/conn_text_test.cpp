/*
 * Checks how connection texts are read, written, masked and given a real server address, and how a
 * failed step is worded. The address tests put a stub in place of the server code lookup, which
 * answers from a map and records what it was asked. The reader and the writer are tested first
 * against fixed texts and then against each other, because a value holding a separator must come
 * back unchanged. All the tests work on text alone and need no database.
 */
#include "db/conn_text.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// A code without an entry gets a null string, which stands for a lookup that found nothing. The
// second argument is ignored.
class StubLookup : public ServerCodeLookup {
public:
    std::map<QString, QString> answers;
    std::vector<QString> asked;
    QString lookup(const QString& code, int16_t) override
    {
        // Recorded before the search, so codes without an answer are listed too and the order of
        // the calls can be checked.
        asked.push_back(code);
        auto it = answers.find(code);
        return it == answers.end() ? QString() : it->second;
    }
};

// Registers its own stub for the life of one test. The destructor body runs before the member is
// destroyed, so the lookup never keeps a pointer to a dead stub, even when a test leaves early.
struct LookupGuard {
    StubLookup stub;
    LookupGuard() { SetServerCodeLookup(&stub); }
    ~LookupGuard() { SetServerCodeLookup(nullptr); }
};

TEST(ConnText, ResolveConnServer)
{
    LookupGuard g;
    g.stub.answers[QStringLiteral("12345678")] = QStringLiteral("10.1.2.3");
    // The input and the text expected back. Only the server's value may change: a port after the
    // comma stays, and so does every later part, character for character.
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"no semicolon 12345678", u"no semicolon 12345678"},
        {u"server=12345678;driver={PostgreSQL};uid=u;pwd=p;database=d",
         u"server=10.1.2.3;driver={PostgreSQL};uid=u;pwd=p;database=d"},
        {u"server=12345678,5433;driver={PostgreSQL};uid=u;pwd=p;database=d",
         u"server=10.1.2.3,5433;driver={PostgreSQL};uid=u;pwd=p;database=d"},
        // The page knows nothing of this code: the value stays.
        {u"server=87654321;driver={PostgreSQL};uid=u;pwd=p;database=d",
         u"server=87654321;driver={PostgreSQL};uid=u;pwd=p;database=d"},
        {u"server=store-db;driver={PostgreSQL};uid=u;pwd=p;database=d",
         u"server=store-db;driver={PostgreSQL};uid=u;pwd=p;database=d"},
        {u"server=192.168.0.10;driver={PostgreSQL};uid=u;pwd=p;database=d",
         u"server=192.168.0.10;driver={PostgreSQL};uid=u;pwd=p;database=d"},
        // Braced values further on are kept as written; a braced server is no code.
        {u"server=12345678;driver={PostgreSQL};uid=u;pwd={a;b=c};database=d",
         u"server=10.1.2.3;driver={PostgreSQL};uid=u;pwd={a;b=c};database=d"},
        {u"server={1234;5678};driver={PostgreSQL};uid=u;pwd=p;database=d",
         u"server={1234;5678};driver={PostgreSQL};uid=u;pwd=p;database=d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveConnServer(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
    // Names with letters and dotted addresses are never sent to the page.
    EXPECT_EQ(g.stub.asked, (std::vector<QString>{QStringLiteral("12345678"), QStringLiteral("12345678"),
                                                  QStringLiteral("87654321"), QStringLiteral("12345678")}));
}

TEST(ConnText, ResolveServerName)
{
    LookupGuard g;
    g.stub.answers[QStringLiteral("1234")] = QStringLiteral("host4");
    // The blanks are cut off before the lookup, as the stub knows only the bare code. A name that
    // is no code also comes back trimmed.
    EXPECT_EQ(ResolveServerName(QStringLiteral("  1234  "), 1), QStringLiteral("host4"));
    EXPECT_EQ(ResolveServerName(QStringLiteral(" (local) "), 1), QStringLiteral("(local)"));
    EXPECT_EQ(ResolveServerName(QString(), 1), QString());
}

TEST(ConnText, ParseReadsEachPartByItsKey)
{
    // The expected parts are in the order server, driver, uid, pwd, database, whatever the order
    // in the text. A part that the text lacks is expected empty.
    struct Case {
        const char* name;
        const char16_t* text;
        ConnParts expected;
    };
    // A plain value ends at the next semicolon and may hold further equals signs. A braced value
    // ends at a single closing brace, and a doubled one stands for one character: {x}}y{}}} reads
    // as x}y{}. Braces count only when they enclose the whole value; otherwise they are ordinary
    // characters, so {ab and {a}b stay as written.
    const Case cases[] = {
        {"sqlite", u"server=;driver={SQLite};uid=;pwd=;database=/var/pos/local.db",
         {"", "SQLite", "", "", "/var/pos/local.db"}},
        {"postgres", u"server=10.0.0.5:5432;driver={PostgreSQL};uid=pos;pwd=secret;database=store",
         {"10.0.0.5:5432", "PostgreSQL", "pos", "secret", "store"}},
        {"case-blind keys, blanks", u"SERVER=h:5432; Driver= {PostgreSQL} ;UID= u ;PWD=p;Database=d",
         {"h:5432", "PostgreSQL", "u", "p", "d"}},
        {"any order", u"database=d;pwd=p;uid=u;driver={SQLite};server=s", {"s", "SQLite", "u", "p", "d"}},
        {"older driver", u"server=POS1;driver={SQL Server};uid=sa;pwd=1;database=ZevPos",
         {"POS1", "SQL Server", "sa", "1", "ZevPos"}},
        {"plain value holding =", u"server=h;driver={PostgreSQL};uid=u;pwd=ab=cd;database=d",
         {"h", "PostgreSQL", "u", "ab=cd", "d"}},
        {"braced value", u"server=h;driver={PostgreSQL};uid=u;pwd={a;b=c};database=d",
         {"h", "PostgreSQL", "u", "a;b=c", "d"}},
        {"doubled closing brace", u"pwd={x}}y{}}};database=d", {"", "", "", "x}y{}", "d"}},
        {"braces keep blanks", u"uid={ sa };pwd={ };database=d", {"", "", " sa ", " ", "d"}},
        {"unclosed brace is plain", u"pwd={ab;database=d", {"", "", "", "{ab", "d"}},
        {"text after the brace is plain", u"pwd={a}b;database=d", {"", "", "", "{a}b", "d"}},
        {"only blanks are trimmed", u"uid= \tu\n ;database=d", {"", "", "\tu\n", "", "d"}},
        {"fewer parts", u"server=host;driver={PostgreSQL}", {"host", "PostgreSQL", "", "", ""}},
        {"part without =", u"server=host;pos;pwd=x;database=d", {"host", "", "", "x", "d"}},
        {"empty", u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseConnText(QString::fromUtf16(c.text)), c.expected) << c.name;
}

// Values an engineer may type: each survives the writer and the reader in every part.
TEST(ConnText, AnyValueSurvivesMakeAndParse)
{
    // Each value has something the format could misread: a separator, a brace, a blank at either
    // end, quotes, a tab or nothing at all.
    const QString values[] = {
        QStringLiteral("ab=cd"), QStringLiteral("a;b=c"), QStringLiteral("{x}"), QStringLiteral("}{"),
        QStringLiteral("}}"), QStringLiteral("{"), QStringLiteral(" lead"), QStringLiteral("trail "),
        QStringLiteral(" 비밀 번호 "), QStringLiteral("it's \"q\""), QStringLiteral("=;{}"),
        QStringLiteral("\tt\t"), QStringLiteral("plain"), QString(),
    };
    for (const QString& v : values) {
        // Each value is tried in one part at a time while the others keep simple values. The
        // driver is left out of the round.
        for (QString ConnParts::*field : {&ConnParts::server, &ConnParts::uid, &ConnParts::pwd, &ConnParts::database}) {
            ConnParts p{QStringLiteral("h"), QStringLiteral("PostgreSQL"), QStringLiteral("u"), QStringLiteral("p"),
                        QStringLiteral("d")};
            p.*field = v;
            const QString text = MakeConnText(p);
            // Comparing the whole struct also shows a value that spilled into its neighbour, for
            // example when an unbraced a;b=c is cut at its semicolon.
            EXPECT_EQ(ParseConnText(text), p) << text.toStdString();
        }
    }
    // Plain values are written as they always were.
    EXPECT_EQ(MakeConnText({"h:5433", "PostgreSQL", "u", "p", "d"}),
              QStringLiteral("server=h:5433;driver={PostgreSQL};uid=u;pwd=p;database=d"));
    // Empty parts keep their key and get no braces, not even the driver, which is braced in the
    // texts above and below.
    EXPECT_EQ(MakeConnText({}), QStringLiteral("server=;driver=;uid=;pwd=;database="));
    // The semicolon forces braces around a;b} and its own closing brace is doubled, which gives
    // {a;b}}} with the last one closing the value.
    EXPECT_EQ(MakeConnText({"", "SQLite", "", "a;b}", "/d/pos 1.db"}),
              QStringLiteral("server=;driver={SQLite};uid=;pwd={a;b}}};database=/d/pos 1.db"));
}

TEST(ConnText, PasswordsAreMasked)
{
    // Only the value is replaced. The key keeps its case and the blanks around the value stay,
    // while an empty password gets no stars, so a log still shows that none was set. In the braced
    // case the mask must run to the real closing brace: stopping at the first semicolon would
    // leave e}}c=r} readable.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"server=10.0.0.5;driver={PostgreSQL};uid=pos;pwd=s3cr'et;database=store",
         u"server=10.0.0.5;driver={PostgreSQL};uid=pos;pwd=****;database=store"},
        {u"server=a;driver={PostgreSQL};uid=u;PWD=x", u"server=a;driver={PostgreSQL};uid=u;PWD=****"},
        {u"server=a;pwd={s;e}}c=r};database=d", u"server=a;pwd=****;database=d"},
        {u"server=a;pwd= ab=cd ;database=d", u"server=a;pwd= **** ;database=d"},
        {u"driver={SQLite};pwd=;database=/d/pos.db", u"driver={SQLite};pwd=;database=/d/pos.db"},
        {u"", u""},
    };
    for (auto [in, want] : cases)
        EXPECT_EQ(MaskConnPassword(QString::fromUtf16(in)), QString::fromUtf16(want)) << QString::fromUtf16(in).toStdString();
}

} // namespace

#include "db/step_error.h"

namespace {

// The text is the step, the error number and the description, joined by colons in square brackets.
// A step number goes in round brackets after the step's name, and a step without one is given as a
// bare name.
TEST(StepError, NamesTheStepNumberAndDescription)
{
    EXPECT_EQ(StepErrorText(StepName(QStringLiteral("gsPanGodsInsSql"), 12), PosError(19, QStringLiteral("UNIQUE"))),
              QStringLiteral("[gsPanGodsInsSql(12):19:UNIQUE]"));
    // This form takes the number and the description directly, for a failure that is not held in a
    // PosError. A negative number keeps its sign.
    EXPECT_EQ(StepErrorText(QStringLiteral("BeginTrans"), -2147467259, QStringLiteral("x")),
              QStringLiteral("[BeginTrans:-2147467259:x]"));
}

} // namespace
