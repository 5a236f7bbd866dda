/*
 * Lets schema tests compare table names regardless of case, record the schema routines' statements
 * and choose between two databases and one.
 */
#include "support/schema_fixture.h"

#include "db/dialect.h"
#include "db/schema.h"

using namespace Qt::StringLiterals;

QSet<QString> LowerTables(Connection& conn)
{
    QSet<QString> out;
    for (const QString& t : TableNames(conn))
        out.insert(t.toLower());
    return out;
}

StatementLog::StatementLog()
{
    // The observer holds this object, so the destructor has to take it out.
    SetSchemaStatementObserver([this](const QString& s) { statements << s; });
}

StatementLog::~StatementLog()
{
    SetSchemaStatementObserver({});
}

int StatementLog::creates() const
{
    // The match is case-sensitive.
    return int(statements.filter(u"CREATE TABLE"_s).size());
}

void SchemaDbTest::openSeparate()
{
    PosConn.open(connText());
    MainConn.open(makeDatabase());
}

void SchemaDbTest::openShared()
{
    PosConn.open(connText());
    MainConn.open(connText());
}
