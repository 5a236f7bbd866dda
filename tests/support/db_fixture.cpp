#include "support/db_fixture.h"

#include "db/conn_text.h"
#include "support/main_identity.h"

#include <QCoreApplication>
#include <QSet>
#include <QUuid>

namespace {

QString pgAdminText()
{
    return qEnvironmentVariable("ZEVPOS_TEST_PG");
}

// Every test database is a copy of one empty database that already has citext, shared by the test
// programs of the cluster: a file copy takes a tenth of the time of CREATE DATABASE's default
// (writing template1 through the log) followed by CREATE EXTENSION. Made once, under a lock, and
// renamed into place whole, so a copy never meets it half made or with someone connected.
const QString kPgTemplate = QStringLiteral("zt_template_citext");

QString pgCreateFromTemplate(Connection& admin, const QString& name)
{
    // Per cluster: a test of a replaced main makes its databases on a cluster of its own.
    static QSet<QString> ready;
    static bool fileCopy = false;
    if (!ready.contains(admin.connText())) {
        fileCopy = admin.query(QStringLiteral("SELECT current_setting('server_version_num')::int >= 150000")).getInt(0) != 0;
        admin.execute(QStringLiteral("SELECT pg_advisory_lock(7320417)"));
        try {
            if (!ServerDatabaseExists(admin, kPgTemplate)) {
                const QString making = QStringLiteral("zt_template_making_%1").arg(QCoreApplication::applicationPid());
                admin.execute(admin.dialect().dropDatabaseSql(making));
                CreateServerDatabase(admin, making);   // with citext; its connection closed again
                admin.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(making, kPgTemplate));
            }
        } catch (...) {
            admin.execute(QStringLiteral("SELECT pg_advisory_unlock(7320417)"));
            throw;
        }
        admin.execute(QStringLiteral("SELECT pg_advisory_unlock(7320417)"));
        ready.insert(admin.connText());
    }
    admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2%3")
                      .arg(name, kPgTemplate, fileCopy ? QStringLiteral(" STRATEGY FILE_COPY") : QString()));
    ConnParts parts = ParseConnText(admin.connText());
    parts.database = name;
    return MakeConnText(parts);
}

} // namespace

std::vector<DbEngine> TestEngines()
{
    // Both always, so that test discovery at build time (without ZEVPOS_TEST_PG) lists the
    // PostgreSQL cases too; they skip at run time when no cluster is given.
    return {DbEngine::SQLite, DbEngine::PostgreSQL};
}

std::string TestEngineName(const ::testing::TestParamInfo<DbEngine>& info)
{
    return EngineName(info.param).toStdString();
}

QString DbTest::createDatabase()
{
    if (isSqlite()) {
        if (!dir_)
            dir_ = std::make_unique<QTemporaryDir>();
        ConnParts p;
        p.driver = QStringLiteral("SQLite");
        p.database = dir_->filePath(QStringLiteral("db%1.sqlite").arg(++files_));
        return MakeConnText(p);
    }
    // Test programs run side by side: the name must be unique across processes.
    const QString name = QStringLiteral("zt_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    if (!pgAdmin_.isOpen())
        pgAdmin_.open(pgAdminText(), ShareMode::Separate);
    pgDatabases_.push_back(name);
    return pgCreateFromTemplate(pgAdmin_, name);
}

QString DbTest::makeDatabase()
{
    return createDatabase();
}

void DbTest::SetUp()
{
    ClearDbState();
    // A sweep that replaces main makes its databases on a cluster of its own.
    if (isPostgres() && !qEnvironmentVariableIsEmpty("ZEVPOS_SWEEP_MAIN_REPLACED") && !mainid::OwnMain())
        GTEST_FAIL() << "the cluster of the sweep's own main did not start";
    if (isPostgres() && pgAdminText().isEmpty())
        GTEST_SKIP() << "ZEVPOS_TEST_PG is not set";
    try {
        connText_ = createDatabase();
        conn_.open(connText_);
    } catch (const PosError& e) {
        FAIL() << "cannot set up the test database: " << e.description().toStdString();
    }
}

void DbTest::TearDown()
{
    conn_.close();
    ClearDbState();
    SetConnTextSource({});
    SetServerCodeLookup(nullptr);
    for (const QString& name : pgDatabases_) {
        try {
            try {
                pgAdmin_.execute(pgAdmin_.dialect().dropDatabaseSql(name));
            } catch (const PosError&) {
                // The server put in place of the cluster's (a test of a replaced main) lost the link,
                // whatever the driver calls it: tried once more on a new one.
                Connection fresh;
                fresh.open(pgAdminText(), ShareMode::Separate);
                pgAdmin_ = fresh;
                pgAdmin_.execute(pgAdmin_.dialect().dropDatabaseSql(name));
            }
        } catch (const PosError& e) {
            ADD_FAILURE() << "cannot drop " << name.toStdString() << ": " << e.description().toStdString();
        }
    }
    pgDatabases_.clear();
    pgAdmin_.close();
    dir_.reset();
}
