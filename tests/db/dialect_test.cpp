// What the dialect gives each engine, against the real engine: integer keys that refuse a missing
// value, and server databases created under exactly the name asked for.
#include "support/db_fixture.h"

#include "db/conn_text.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

class DialectTest : public DbTest {};

// A one-column integer key of any width must refuse a row that leaves it out (on SQLite an
// "INTEGER" key would be the rowid and quietly number the row).
TEST_P(DialectTest, IntegerKeyRefusesAMissingValue)
{
    const ColType types[] = {ColType::Int16, ColType::Int32, ColType::Int64};
    int n = 0;
    for (ColType t : types) {
        const QString table = QStringLiteral("K%1").arg(++n);
        conn().execute(QStringLiteral("CREATE TABLE %1 (KeyNo %2 NOT NULL PRIMARY KEY, KeyText %3)")
                           .arg(table, dialect().columnType(t), dialect().columnType(ColType::Text)));
        EXPECT_THROW(conn().execute(QStringLiteral("INSERT INTO %1 (KeyText) VALUES (?)").arg(table), {QStringLiteral("x")}),
                     PosError)
            << n;
        conn().execute(QStringLiteral("INSERT INTO %1 (KeyNo, KeyText) VALUES (?, ?)").arg(table), {7, QStringLiteral("y")});
        EXPECT_EQ(conn().query(QStringLiteral("SELECT KeyNo FROM ") + table).getInt(0), 7) << n;
    }
}

// Names keep their letter case and every character; a quote in one cannot end the statement.
TEST_P(DialectTest, ServerDatabaseIsCreatedUnderExactlyItsName)
{
    if (isSqlite()) {
        EXPECT_THROW(CreateServerDatabase(conn(), QStringLiteral("zt_any")), PosError);
        return;
    }
    Connection admin;
    admin.open(qEnvironmentVariable("ZEVPOS_TEST_PG"), ShareMode::Separate);
    const QString tag = QStringLiteral("zt_%1_%2_").arg(QCoreApplication::applicationPid())
                            .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString names[] = {tag + QStringLiteral("Mixed"), tag + QStringLiteral("q\"x"),
                             tag + QStringLiteral("\"; DROP DATABASE postgres; --")};
    struct DropAll {
        Connection& admin;
        const QString (&names)[3];
        ~DropAll()
        {
            for (const QString& name : names) {
                try {
                    admin.execute(admin.dialect().dropDatabaseSql(name));
                } catch (const PosError& e) {
                    ADD_FAILURE() << e.description().toStdString();
                }
            }
        }
    } dropAll{admin, names};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(ServerDatabaseExists(admin, name));
        const QString text = CreateServerDatabase(admin, name);
        EXPECT_TRUE(ServerDatabaseExists(admin, name));
        EXPECT_EQ(ServerDatabaseExists(admin, name.toLower()), name == name.toLower());
        {
            // Opened by the name as written, and ready for case-blind text.
            Connection made;
            made.open(text, ShareMode::Separate);
            EXPECT_EQ(ParseConnText(made.connText()).database, name);
            made.execute(QStringLiteral("CREATE TABLE T (Name %1)").arg(dialect().columnType(ColType::Text)));
            made.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QStringLiteral("Kim")});
            EXPECT_EQ(made.query(QStringLiteral("SELECT COUNT(*) FROM T WHERE Name = ?"), {QStringLiteral("KIM")}).getInt(0), 1);
        }
        admin.execute(admin.dialect().dropDatabaseSql(name));
        EXPECT_FALSE(ServerDatabaseExists(admin, name));
    }
    EXPECT_TRUE(ServerDatabaseExists(admin, QStringLiteral("postgres")));
}

}  // namespace

ZEVPOS_DB_TEST(DialectTest);
