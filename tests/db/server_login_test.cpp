// Logging in to the store server: a refused password and a server nobody answers are reported
// in the connection failure message, with the reason the server or the client gave.
#include "support/db_fixture.h"

#include "core/pos_error.h"
#include "core/sql_text.h"
#include "db/conn_text.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QUuid>
#include <optional>

namespace {

QString Unique()
{
    return QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid())
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

class ServerLoginTest : public DbTest {
protected:
    void TearDown() override
    {
        MainConn.close();
        if (!role_.isEmpty())
            conn().execute(QStringLiteral("DROP ROLE IF EXISTS ") + role_);
        DbTest::TearDown();
    }

    // A login role of this test's own that the cluster asks for its password (the test cluster
    // asks it of members of zevpos_password and trusts everybody else).
    bool makePasswordRole(QString* role, QString* password)
    {
        if (conn().query(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = 'zevpos_password'")).getInt(0) == 0)
            return false;
        role_ = QStringLiteral("zt_pw_") + Unique();
        *role = role_;
        *password = QUuid::createUuid().toString(QUuid::Id128);
        conn().execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE zevpos_password").arg(role_, SqlQuote(*password)));
        return true;
    }

private:
    QString role_;
};

TEST_P(ServerLoginTest, PasswordIsCheckedByTheServer)
{
    if (!isPostgres())
        GTEST_SKIP() << "a server login only";
    QString role, password;
    if (!makePasswordRole(&role, &password))
        GTEST_SKIP() << "the cluster trusts every login (scripts/start-pg sets up one that does not)";

    struct Case {
        QString pwd;
        int16_t status;
        QString reason;   // in the message, after "오류내용 : "
    } cases[] = {
        {password, 0, QString()},
        {password + QStringLiteral("x"), 1, QStringLiteral("password authentication failed for user \"%1\"").arg(role)},
        {QString(), 1, QStringLiteral("no password supplied")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pwd.toStdString());
        services.msg.boxes.clear();
        ConnParts p = ParseConnText(connText());
        p.uid = role;
        p.pwd = c.pwd;
        std::optional<PosError> failed;
        EXPECT_EQ(DBConnect(MainConn, 0, MakeConnText(p), &failed), c.status);
        EXPECT_EQ(MainConn.isOpen(), c.status == 0);
        // The storage layer shows nothing: the failure goes back to the window that asked.
        EXPECT_TRUE(services.msg.boxes.empty());
        if (c.status == 0) {
            EXPECT_FALSE(failed.has_value());
            EXPECT_EQ(MainConn.query(QStringLiteral("SELECT current_user")).getText(0), role);
            continue;
        }
        ASSERT_TRUE(failed.has_value());
        EXPECT_TRUE(failed->description().contains(c.reason)) << failed->description().toStdString();
    }
}

TEST_P(ServerLoginTest, ServerThatDoesNotAnswerFailsWithTheReason)
{
    if (!isPostgres())
        GTEST_SKIP() << "a server login only";
    // A port that was just free: nobody listens there.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    ConnParts p = ParseConnText(connText());
    p.server = QStringLiteral("127.0.0.1:%1").arg(port);
    std::optional<PosError> failed;
    EXPECT_EQ(DBConnect(MainConn, 0, MakeConnText(p), &failed), 1);
    EXPECT_FALSE(MainConn.isOpen());
    EXPECT_TRUE(services.msg.boxes.empty());
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->description().contains(QStringLiteral("port %1 failed: Connection refused").arg(port)))
        << failed->description().toStdString();
}

ZEVPOS_DB_TEST(ServerLoginTest);

} // namespace
