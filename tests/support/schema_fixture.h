#pragma once
// Schema tests: the tables a connection holds, the statements the schema routines run, and
// MainConn and PosConn on two databases or on one.
#include "support/db_fixture.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The connection's table names, in lower case.
QSet<QString> LowerTables(Connection& conn);

// Records the statements the schema routines run while it lives.
struct StatementLog {
    StatementLog();
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;
    int creates() const;

    QStringList statements;
};

class SchemaDbTest : public DbTest {
protected:
    // PosConn on this test's database; MainConn on another one, or on the same one (offline).
    void openSeparate();
    void openShared();
};
