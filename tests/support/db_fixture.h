#pragma once
// A database test runs once per engine: SQLite always, PostgreSQL when ZEVPOS_TEST_PG holds a
// connection text to a cluster. Each test gets a database of its own (a fresh SQLite file, or a
// fresh PostgreSQL database with citext, dropped afterwards) and an open connection to it.
//
//   class MyTest : public DbTest {};
//   TEST_P(MyTest, Something) { conn().execute(...); }
//   ZEVPOS_DB_TEST(MyTest);
#include "db/connection.h"
#include "platform/services.h"
#include "support/scripted_services.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The engines every database test is instantiated on (PostgreSQL skips without ZEVPOS_TEST_PG).
std::vector<DbEngine> TestEngines();
std::string TestEngineName(const ::testing::TestParamInfo<DbEngine>& info);

class DbTest : public ::testing::TestWithParam<DbEngine> {
protected:
    void SetUp() override;
    void TearDown() override;

    DbEngine engine() const { return GetParam(); }
    bool isSqlite() const { return engine() == DbEngine::SQLite; }
    bool isPostgres() const { return engine() == DbEngine::PostgreSQL; }
    const Dialect& dialect() const { return Dialect::of(engine()); }

    // The open connection to this test's database, and the text that opens it.
    Connection& conn() { return conn_; }
    const QString& connText() const { return connText_; }

    // A second database of this test's own (another SQLite file, another PostgreSQL database),
    // created empty; dropped with the test. Returns its connection text.
    QString makeDatabase();

    // Scripted message boxes, input boxes, clock and program end for the test's life.
    platform::ScriptedServices services;

private:
    QString createDatabase();
    Connection conn_;
    Connection pgAdmin_;   // the cluster's own database, for CREATE/DROP DATABASE
    QString connText_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::vector<QString> pgDatabases_;
    int files_ = 0;
};

// Instantiates a DbTest subclass on every engine; test names end in /SQLite or /PostgreSQL.
#define ZEVPOS_DB_TEST(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Db, Fixture, ::testing::ValuesIn(TestEngines()), TestEngineName)
