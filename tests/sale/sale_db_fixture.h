#pragma once
// The sales screen over the databases a sale is written to: online, the store's main database
// (SQLite or PostgreSQL, by the test's engine) on MainConn and the terminal's own SQLite file on
// PosConn; offline (the "Offline/" instantiation), one SQLite file that both share. Work date and
// clock 15 July 2021 10:30, terminal 3, cashier key 7, the walk-in account.
#include "support/db_fixture.h"
#include "support/isolated_dirs.h"

#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <utility>

class frmMain;

namespace saletest {

// Fails the nth statement (1-based) whose text contains needle (or, exact, is needle), once, while
// it lives.
class FailStatement {
public:
    FailStatement(const QString& needle, int nth, long number, const QString& description, bool exact = false,
                  PosError::Kind kind = PosError::Other);
    ~FailStatement();

private:
    QString needle_;
    int nth_;
    int seen_ = 0;
};

int Count(Connection& conn, const QString& sql);
void SetRegInt(const QString& key, int value);

// One grid row's cells by column.
using Cells = std::initializer_list<std::pair<int, const char*>>;
void SetRow(frmMain& w, int row, Cells cells);
// Every cell of rows 1..150, row by row (a grid's picture for comparisons).
QStringList GridPicture(frmMain& w);

class SaleDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    bool offline() const { return offline_; }
    // The loaded and shown sales screen.
    frmMain& screen() { return *w_; }

private:
    void OpenDatabases();
    bool offline_ = false;
    QTemporaryDir localDir_;
    IsolatedDirs dirs_;
    std::unique_ptr<frmMain> w_;
};

} // namespace saletest

// Instantiates a SaleDbTest subclass online on every engine and offline on one SQLite file.
#define ZEVPOS_SALE_DB_TEST(Fixture)                                                               \
    INSTANTIATE_TEST_SUITE_P(Db, Fixture, ::testing::ValuesIn(TestEngines()), TestEngineName);     \
    INSTANTIATE_TEST_SUITE_P(Offline, Fixture, ::testing::Values(DbEngine::SQLite), TestEngineName)
