// Terminals logging in at the same moment against one store: several processes make the same
// tables on the same databases at once, and none of them fails.
#include "db/month_tables.h"
#include "db/schema.h"
#include "support/schema_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class SchemaRaceTest : public SchemaDbTest {};

TEST_P(SchemaRaceTest, TerminalsMakingTheSameTablesAtOnceAllSucceed)
{
    if (!isPostgres())
        GTEST_SKIP() << "one SQLite file takes one writer at a time";
    const QString peer = QCoreApplication::applicationDirPath() + u"/../zevpos_schema_peer"_s;
    ASSERT_TRUE(QFile::exists(peer)) << peer.toStdString();

    // Every terminal's local database is shared too, so that each base table is raced for.
    const QString mainText = makeDatabase();
    const QString localText = makeDatabase();
    constexpr int kTerminals = 4;
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int t = 0; t < kTerminals; ++t) {
        auto& p = peers.emplace_back(std::make_unique<QProcess>());
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(peer, {u"--main"_s, mainText, u"--local"_s, localText, u"--month"_s, u"2107"_s});
    }
    // All connected before any starts, so that they create at the same moment.
    for (auto& p : peers) {
        QByteArray out;
        while (!out.contains("ready\n") && p->waitForReadyRead(60000))
            out += p->readAll();
        ASSERT_TRUE(out.contains("ready\n")) << out.toStdString();
    }
    for (auto& p : peers) {
        p->write("go\n");
        p->waitForBytesWritten(5000);
    }
    for (auto& p : peers) {
        ASSERT_TRUE(p->waitForFinished(180000));
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(u"OK"_s)) << out.toStdString();
    }

    // The same tables as one terminal alone makes.
    PosConn.open(connText());
    MainConn.open(makeDatabase());
    CreateTables();
    EnsureMonthTables(2107);
    Connection raced[2];
    raced[0].open(mainText, ShareMode::Separate);
    raced[1].open(localText, ShareMode::Separate);
    EXPECT_EQ(LowerTables(raced[0]), LowerTables(MainConn));
    EXPECT_EQ(LowerTables(raced[1]), LowerTables(PosConn));
    EXPECT_TRUE(LowerTables(raced[0]).contains(u"temdata"_s));
    EXPECT_TRUE(LowerTables(raced[0]).contains(u"panchit2107"_s));
    EXPECT_EQ(raced[1].query(u"SELECT COUNT(*) FROM SetupCode"_s).getInt(0),
              PosConn.query(u"SELECT COUNT(*) FROM SetupCode"_s).getInt(0));
}

ZEVPOS_DB_TEST(SchemaRaceTest);

} // namespace
