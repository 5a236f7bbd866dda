// The test peer that plays a terminal through a store's day, started while the main database is
// away: it logs in on its own file, as the program's offline login does, and sells there.
#include "db/connection.h"
#include "db/conn_text.h"
#include "support/wait_for.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SalePeer, StartedWhileMainIsAwayItLogsInOfflineAndSells)
{
    const QString peer = QCoreApplication::applicationDirPath() + QStringLiteral("/../zevpos_sale_peer");
    ASSERT_TRUE(QFile::exists(peer)) << peer.toStdString();
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("config"));
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    const QString local = dir.filePath(QStringLiteral("pos.sqlite"));
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEVPOS_CONFIG_DIR"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("ZEVPOS_DATA_DIR"), dir.filePath(QStringLiteral("data")));
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Nothing listens on port 1: the main database is away from the start.
    proc.start(peer, {QStringLiteral("--main"), QStringLiteral("server=127.0.0.1:1;driver={PostgreSQL};uid=x;pwd=y;database=z"),
                      QStringLiteral("--local"), local, QStringLiteral("--pos"), QStringLiteral("5"), QStringLiteral("--psn"),
                      QStringLiteral("7"), QStringLiteral("--commands")});
    ASSERT_TRUE(proc.waitForStarted(30000));
    proc.write("login\nsell 2\nquit\n");
    ASSERT_TRUE(proc.waitForFinished(120000));
    const QString out = QString::fromUtf8(proc.readAllStandardOutput());
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("OFFLINE"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DONE login"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DONE sell"))) << out.toStdString();
    // The two sales are on the terminal's file, waiting for the upload.
    ConnParts parts;
    parts.driver = QStringLiteral("SQLite");
    parts.database = local;
    Connection file;
    file.open(MakeConnText(parts), ShareMode::Separate);
    EXPECT_EQ(file.query(QStringLiteral("SELECT count(*) FROM PanChit2107")).getInt(0), 2);
}

} // namespace
