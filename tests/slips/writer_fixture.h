#pragma once
// The databases a slip writer works on: online, the store's main database (SQLite or PostgreSQL,
// by the test's engine) on MainConn and the terminal's own SQLite file on PosConn; offline (the
// "Offline/" instantiation), one SQLite file that MainConn and PosConn share. Every table the
// writers touch exists; the work date is 15 July 2021 and the clock reads 10:30 of that day.
#include "support/db_fixture.h"
#include "support/process_state.h"
#include "support/table_rows.h"

#include "db/connection.h"

#include <QTemporaryDir>
#include <functional>
#include <map>

namespace writertest {

using testrows::InsertRow;
using testrows::Values;
int Count(Connection& conn, const QString& sql);
void SetRegInt(const QString& key, int value);

// Fails the statement whose text contains `needle`, the nth such one (1-based), once.
class FailStatement {
public:
    FailStatement(const QString& needle, int nth = 1, long number = 2627, const QString& description = QStringLiteral("injected failure"));
    ~FailStatement();
    int seen() const { return seen_; }

private:
    QString needle_;
    int nth_;
    int seen_ = 0;
};

// Counts the statements whose text contains `needle`.
class CountStatements {
public:
    explicit CountStatements(const QString& needle);
    ~CountStatements();
    int count() const { return count_; }

private:
    QString needle_;
    int count_ = 0;
};

class WriterTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    bool offline() const { return offline_; }
    // Opens the local SQLite database and the tables; called by SetUp.
    void OpenDatabases();
    QString localText_;

private:
    bool offline_ = false;
    QTemporaryDir localDir_;
};

// A sale as the tender window leaves it: header and tender list dated 15 July 2021 on POS 3.
void FillSale(const QString& date = QStringLiteral("20210715"));

} // namespace writertest

// Instantiates a WriterTest subclass online on every engine and offline on one SQLite file.
#define ZEVPOS_WRITER_TEST(Fixture)                                                                \
    INSTANTIATE_TEST_SUITE_P(Db, Fixture, ::testing::ValuesIn(TestEngines()), TestEngineName);     \
    INSTANTIATE_TEST_SUITE_P(Offline, Fixture, ::testing::Values(DbEngine::SQLite), TestEngineName)
