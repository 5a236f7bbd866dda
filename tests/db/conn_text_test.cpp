#include "db/conn_text.h"

#include <gtest/gtest.h>
#include <map>

namespace {

class StubLookup : public ServerCodeLookup {
public:
    std::map<QString, QString> answers;
    std::vector<QString> asked;
    QString lookup(const QString& code, int16_t) override
    {
        asked.push_back(code);
        auto it = answers.find(code);
        return it == answers.end() ? QString() : it->second;
    }
};

struct LookupGuard {
    StubLookup stub;
    LookupGuard() { SetServerCodeLookup(&stub); }
    ~LookupGuard() { SetServerCodeLookup(nullptr); }
};

TEST(ConnText, ResolveConnServer)
{
    LookupGuard g;
    g.stub.answers[QStringLiteral("12345678")] = QStringLiteral("10.1.2.3");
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveConnServer(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
    // Names with letters and dotted addresses are never sent to the page.
    EXPECT_EQ(g.stub.asked, (std::vector<QString>{QStringLiteral("12345678"), QStringLiteral("12345678"),
                                                  QStringLiteral("87654321")}));
}

TEST(ConnText, ResolveServerName)
{
    LookupGuard g;
    g.stub.answers[QStringLiteral("1234")] = QStringLiteral("host4");
    EXPECT_EQ(ResolveServerName(QStringLiteral("  1234  "), 1), QStringLiteral("host4"));
    EXPECT_EQ(ResolveServerName(QStringLiteral(" (local) "), 1), QStringLiteral("(local)"));
    EXPECT_EQ(ResolveServerName(QString(), 1), QString());
}

TEST(ConnText, ParseIsCaseBlindAndStripsBraces)
{
    ConnParts p = ParseConnText(QStringLiteral("SERVER=h:5432; Driver={PostgreSQL} ;UID=u;PWD=p;Database=d"));
    EXPECT_EQ(p.server, QStringLiteral("h:5432"));
    EXPECT_EQ(p.driver, QStringLiteral("PostgreSQL"));
    EXPECT_EQ(p.uid, QStringLiteral("u"));
    EXPECT_EQ(p.pwd, QStringLiteral("p"));
    EXPECT_EQ(p.database, QStringLiteral("d"));
    EXPECT_EQ(ParseConnText(MakeConnText(p)).database, QStringLiteral("d"));
}

} // namespace

#include "db/step_error.h"

namespace {

TEST(StepError, NamesTheStepNumberAndDescription)
{
    EXPECT_EQ(StepErrorText(StepName(QStringLiteral("gsPanGodsInsSql"), 12), PosError(19, QStringLiteral("UNIQUE"))),
              QStringLiteral("[gsPanGodsInsSql(12):19:UNIQUE]"));
    EXPECT_EQ(StepErrorText(QStringLiteral("BeginTrans"), -2147467259, QStringLiteral("x")),
              QStringLiteral("[BeginTrans:-2147467259:x]"));
}

} // namespace
