/*
 * Runs a child test up to a chosen point and forks it there once per run, so that its costly
 * set-up is done only once. KillRuns, in the parent, writes a statement number to the child's
 * stdin; ServeRuns() restores the folders, forks, waits and prints an end line with the wait
 * status. The forked run returns from ServeRuns() into the test, where arm() counts statements and
 * kills the process at the requested one. Stdout carries both the run's output and the markers, so
 * flushing matters throughout.
 */
#include "support/kill_child.h"

#include "core/paths.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "sale/frm_main.h"
#include "slips/audit_queue.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Both sides rely on these texts. A run killed at statement 5 ends with the line
// "@@ZEVPOS-RUN-ENDED 5 9@@", where 9 is the raw wait status for SIGKILL.
const char kReady[] = "@@ZEVPOS-RUNS-READY@@";
const char kEnded[] = "@@ZEVPOS-RUN-ENDED";

QString Var(const QString& prefix, const char* name)
{
    return qEnvironmentVariable(qPrintable(prefix + u'_' + QLatin1StringView(name)));
}

// The folders of the child as they were at the fork point, put back before each run.
class FolderCopy {
public:
    explicit FolderCopy(const QStringList& dirs)
    {
        for (const QString& d : dirs) {
            if (d.isEmpty() || dirs_.contains(d))
                continue;
            // The copy is named by the folder's index in dirs_, taken before the append: 0, then
            // 1. restore() finds it by the same index, so a skipped folder must not use up a
            // number.
            const QString kept = copy_.filePath(QString::number(dirs_.size()));
            dirs_ << d;
            copyTree(d, kept);
        }
    }
    void restore() const
    {
        for (int i = 0; i < dirs_.size(); ++i) {
            // Removing first drops files a run has added, and QFile::copy() does not overwrite an
            // existing file.
            QDir(dirs_[i]).removeRecursively();
            copyTree(copy_.filePath(QString::number(i)), dirs_[i]);
        }
    }

private:
    static void copyTree(const QString& from, const QString& to)
    {
        // The target is made even when the source is missing, so such a folder comes back empty.
        QDir().mkpath(to);
        if (!QFileInfo(from).isDir())
            return;
        QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Cuts the source folder off the path: from "/a/config", the entry "/a/config/x/y"
            // leaves "/x/y".
            const QString target = to + path.mid(from.size());
            if (it.fileInfo().isDir())
                QDir().mkpath(target);
            else
                QFile::copy(path, target);
        }
    }

    QTemporaryDir copy_;
    QStringList dirs_;
};

// The kernel lists one entry here for each thread of the process.
int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Serves the parent's runs: returns in each forked run with its statement; the serving process
// ends when the parent closes its input.
int ServeRuns()
{
    // Nothing may be under way on another thread, nor on a link, when the process forks.
    PrepareSettingsForFork();
    StopQueuedPosLogWriter();
    // Qt's own workers (an image scaled in slices, say) idle on for half a minute: ended here.
    QThreadPool::globalInstance()->waitForDone();
    ParkLinksForFork();
    // A thread that was ended may still be leaving the kernel's list for a moment.
    const QDeadlineTimer bound(5000);
    while (ThreadCount() != 1 && !bound.hasExpired())
        QThread::yieldCurrentThread();
    // fork() copies only the calling thread, so a lock held by another one would stay locked in
    // every run. The child therefore gives up with exit code 3 and names the threads left, rather
    // than fork in that state.
    if (const int threads = ThreadCount(); threads != 1) {
        std::fprintf(stderr, "the kill child has %d threads at its fork point:", threads);
        for (const QString& t : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(t));
            comm.open(QIODevice::ReadOnly);
            std::fprintf(stderr, " %s", comm.readAll().trimmed().constData());
        }
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
        ::_exit(3);
    }
    // Kept outside this frame: a forked run returns from it and must not remove the copy.
    static FolderCopy* folders = nullptr;
    folders = new FolderCopy({ConfigDir(), DataDir()});
    std::printf("%s\n", kReady);
    std::fflush(stdout);
    char line[64];
    for (;;) {
        // End of input means that the parent is done. Deleting the copy removes its temporary
        // folder, and _exit() leaves without going on into the test.
        if (!std::fgets(line, sizeof line, stdin)) {
            delete folders;
            ::_exit(0);
        }
        const int killAt = std::atoi(line);
        // The previous run may have changed the folders, so they are put back before each fork,
        // the first included.
        folders->restore();
        // Text still buffered at the fork would be printed by both processes.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        // Only the forked run leaves this function; it goes on with the test on links of its own.
        if (pid == 0) {
            OwnForkedProcessState();
            ReopenParkedLinks();
            return killAt;
        }
        int status = 0;
        if (pid < 0)
            status = 0xff00;   // reported as an exit with 255
        else
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        // The leading line break puts the marker at the start of a line even when the run died in
        // the middle of one.
        std::printf("\n%s %d %d@@\n", kEnded, killAt, status);
        std::fflush(stdout);
    }
}

bool InRuns(const QString& prefix)
{
    return Var(prefix, "RUNS") == u"1";
}

} // namespace

// Without a KILL_AT variable the number is 0, which kills nothing and lists the statements.
KillChildSession::KillChildSession(const QString& prefix)
    : prefix_(prefix),
      mainText_(Var(prefix, "MAIN")),
      offline_(Var(prefix, "OFFLINE") == u"1"),
      killAt_(Var(prefix, "KILL_AT").toInt())
{
}

KillChildSession::~KillChildSession()
{
    // The hook holds this pointer, so it must not outlive the session.
    if (armed_)
        SetStatementHook({});
}

QString KillChildSession::var(const char* name) const
{
    return Var(prefix_, name);
}

void KillChildSession::open()
{
    dirs_.emplace();
    services_.emplace();
    PosSettings.giSetPosNo = 3;
    LoginUser.LogPsnKey = Currency::fromInt(7);
    WorkDate = {2021, 7, 15};
    // Offline, main and the terminal are one file, and the two links open it in shared mode.
    const ShareMode share = offline_ ? ShareMode::Shared : ShareMode::Separate;
    MainConn.open(mainText_, share);
    PosConn.open(var("LOCAL"), share);
}

void KillChildSession::openForSale()
{
    LoginUser.LogID = QStringLiteral("demo");
    open();
    PosOnLineMode = offline_ ? 2 : 1;
    PosSettings.gsSetPosDB = var("LOCAL");
    // The sales screen's first activation (the purge, the version stamp, the points server) is
    // not the write under test, and the window system delivers it when it likes: before a run's
    // fork or inside the run, changing which statement a number names.
    SalesScreenActivated = 1;
}

void KillChildSession::serveRuns()
{
    if (served_)
        return;
    // Set before serving, so each forked run inherits it and the later call from arm() does not
    // serve again.
    served_ = true;
    if (InRuns(prefix_))
        killAt_ = ServeRuns();
}

void KillChildSession::arm()
{
    serveRuns();
    // Counting starts at the fork point, so a number names the same statement in the listing and
    // in a kill run. With killAt_ 3, two statements pass and the third call raises SIGKILL, which
    // runs no destructor and no rollback. As seen_ is at least 1 here, 0 never matches.
    seen_ = 0;
    armed_ = true;
    SetStatementHook([this](const QString& sql) {
        if (++seen_ == killAt_)
            std::raise(SIGKILL);
        if (killAt_ == 0)
            std::printf("STMT %d %s\n", seen_, sql.simplified().toUtf8().constData());
    });
}

void KillChildSession::disarm()
{
    SetStatementHook({});
    armed_ = false;
    std::fflush(stdout);
}

int ServeKillRuns(const QString& prefix)
{
    return InRuns(prefix) ? ServeRuns() : Var(prefix, "KILL_AT").toInt();
}

KillRuns::KillRuns(const QString& childTest, const QString& prefix, std::function<ChildVars()> vars)
    : test_(childTest), prefix_(prefix), vars_(std::move(vars))
{
}

KillRuns::~KillRuns()
{
    if (!p_)
        return;
    // The closed input ends the child's fgets() loop; a child still there after 30 seconds is
    // killed.
    p_->closeWriteChannel();
    if (!p_->waitForFinished(30000))
        p_->kill();
}

bool KillRuns::start()
{
    // The variables are read now, not in the constructor, so they describe what the parent has
    // arranged by the first run.
    ChildVars vars = vars_();
    vars.push_back({prefix_ + QStringLiteral("_RUNS"), QStringLiteral("1")});
    p_ = StartChildTest(test_, vars);
    QByteArray out;
    const QDeadlineTimer deadline(120000);
    while (!out.contains(kReady) && !deadline.hasExpired()) {
        if (p_->state() == QProcess::NotRunning && !p_->bytesAvailable())
            break;
        p_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += p_->readAllStandardOutput();
    }
    if (out.contains(kReady))
        return true;
    failed_ = true;
    ADD_FAILURE() << test_.toStdString() << " never came to its runs:\n"
                  << out.toStdString() << p_->readAllStandardError().toStdString();
    return false;
}

bool KillRuns::run(int killAt, QString* out)
{
    // One failure ends the series: later runs return false at once instead of waiting out the time
    // limit again.
    if (failed_ || (!p_ && !start()))
        return false;
    p_->write(QByteArray::number(killAt) + '\n');
    const QByteArray marker = QByteArray("\n") + kEnded + ' ' + QByteArray::number(killAt) + ' ';
    QByteArray got;
    const QDeadlineTimer deadline(120000);
    qsizetype at = -1;
    qsizetype end = -1;
    // A read can stop inside the end line, so the run counts as ended only when both the marker
    // and its closing "@@" have arrived.
    const auto ended = [&] {
        at = got.indexOf(marker);
        end = at < 0 ? -1 : got.indexOf("@@\n", at + marker.size());
        return end >= 0;
    };
    while (!ended() && !deadline.hasExpired()) {
        if (p_->state() == QProcess::NotRunning && !p_->bytesAvailable())
            break;
        p_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        got += p_->readAllStandardOutput();
    }
    if (end < 0) {
        failed_ = true;
        ADD_FAILURE() << test_.toStdString() << ": run " << killAt << " never ended:\n"
                      << got.toStdString() << p_->readAllStandardError().toStdString();
        return false;
    }
    // The text between marker and "@@" is the status: 9 gives true, while a normal exit (0) or a
    // failed fork (0xff00) gives false. Any signal counts, a crash included. out is left untouched
    // when the run never ended.
    const int status = got.mid(at + marker.size(), end - at - marker.size()).toInt();
    if (out)
        *out = QString::fromUtf8(got.left(at));
    return WIFSIGNALED(status);
}

// prefix, offline and extra are captured by value, since the function runs long after this
// constructor's arguments may be gone.
KillRuns::KillRuns(const QString& childTest, const QString& prefix, bool offline, const ChildVars& extra)
    : KillRuns(childTest, prefix, [prefix, offline, extra] {
          ChildVars vars{{prefix + QStringLiteral("_MAIN"), MainConn.connText()},
                         {prefix + QStringLiteral("_LOCAL"), PosSettings.gsSetPosDB},
                         {prefix + QStringLiteral("_OFFLINE"), offline ? QStringLiteral("1") : QStringLiteral("0")}};
          vars.insert(vars.end(), extra.begin(), extra.end());
          return vars;
      })
{
}
