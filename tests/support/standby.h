#pragma once
// The tests that need a PostgreSQL cluster naming a synchronous standby that never connects: a
// COMMIT made to wait for it, its link cut while it waits. The test command's cluster always names
// one (scripts/start-pg) and the command says so (ZEVPOS_TEST_PG_STANDBY): a cluster without it
// there is a fault of the run and fails the test. On a cluster of one's own the test skips, and
// its own ctest entry shows it skipped.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QtGlobal>
#include <gtest/gtest.h>

inline bool StandbyNamed(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SHOW synchronous_standby_names")) && q.next()
           && !q.value(0).toString().trimmed().isEmpty();
}

// In a test's body: ends the test, skipped or failed, unless db's cluster names a standby.
#define ZEVPOS_NEED_STANDBY(db)                                                                                \
    do {                                                                                                       \
        if (!StandbyNamed(db)) {                                                                               \
            if (!qEnvironmentVariableIsEmpty("ZEVPOS_TEST_PG_STANDBY"))                                        \
                FAIL() << "the test command's cluster names no synchronous standby (synchronous_standby_names)"; \
            GTEST_SKIP() << "needs a PostgreSQL cluster that names a synchronous standby "                      \
                            "(synchronous_standby_names, as scripts/start-pg sets it)";                         \
        }                                                                                                      \
    } while (0)
