#pragma once
// A small store on the test's database: MainConn and PosConn both on it, the tables a test names
// created from the table catalogue, rows inserted by column name with every other NOT NULL column
// 0 or "". Work date 15 July 2021, the walk-in account, keyboard type 0.
#include "support/db_fixture.h"

#include <initializer_list>
#include <utility>

class StoreTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates tables from the catalogue: base names, or "Base:Name" for a month table.
    void createTables(std::initializer_list<const char*> tables);
    // Inserts one row into table (named after the catalogue table base).
    void insert(const QString& table, std::initializer_list<std::pair<const char*, SqlValue>> values,
                const char* base = nullptr);
    int count(const QString& sql);
};
