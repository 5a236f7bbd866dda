// Ending every running copy of an outside program by its file: copies of it end, whether run as
// the file itself or as an interpreter's script; a process of another file with the same name
// and this test's own process are left alone.
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A process of this test, killed at the end whatever happened.
struct OwnProcess {
    std::unique_ptr<QProcess> p = std::make_unique<QProcess>();
    OwnProcess(const QString& program, const QStringList& args) { p->start(program, args); }
    ~OwnProcess()
    {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
};

TEST(ProgramStop, EndsEveryCopyOfThatFileAndNothingElse)
{
    QTemporaryDir dir(QStringLiteral("/dev/shm/zevpos-stop-XXXXXX"));
    QTemporaryDir other(QStringLiteral("/dev/shm/zevpos-stop-XXXXXX"));
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    const QString tts = dir.filePath(QStringLiteral("tts.exe"));
    const QString namesake = other.filePath(QStringLiteral("tts.exe"));
    for (const QString& copy : {tts, namesake}) {
        ASSERT_TRUE(QFile::copy(sleep, copy));
        QFile(copy).setPermissions(QFile::permissions(sleep));
    }
    std::vector<std::unique_ptr<OwnProcess>> ours;
    ours.push_back(std::make_unique<OwnProcess>(tts, QStringList{QStringLiteral("300")}));
    ours.push_back(std::make_unique<OwnProcess>(tts, QStringList{QStringLiteral("301")}));
    // A script waits on its standard input, which stays open: no child of its own is left behind.
    const QString script = dir.filePath(QStringLiteral("speech.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("read line\n");
    }
    ours.push_back(std::make_unique<OwnProcess>(QStringLiteral("/bin/sh"), QStringList{script}));
    OwnProcess bystander(namesake, {QStringLiteral("300")});
    for (auto& o : ours)
        ASSERT_TRUE(o->p->waitForStarted(10000));
    ASSERT_TRUE(bystander.p->waitForStarted(10000));

    EXPECT_EQ(platform::program().stopPrograms(tts), 2);
    EXPECT_EQ(platform::program().stopPrograms(script), 1);
    for (auto& o : ours) {
        EXPECT_TRUE(o->p->waitForFinished(10000));
        EXPECT_EQ(o->p->exitStatus(), QProcess::CrashExit);   // ended by the signal
    }
    EXPECT_EQ(bystander.p->state(), QProcess::Running);
    EXPECT_EQ(platform::program().stopPrograms(tts), 0);
    EXPECT_EQ(platform::program().stopPrograms(dir.filePath(QStringLiteral("missing.exe"))), 0);
}

} // namespace
