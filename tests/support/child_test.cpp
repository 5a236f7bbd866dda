/*
 * Runs one test in a child process and hands its streams and end status back. StartChildTest sends
 * the test's name, environment and pipe ends over a socket to a server, which is this same program
 * started once; ServeChildTests receives them there, forks, and lets the child return to run that
 * test. The server reaps its children and reports each end, which ForkServer stores by pid until
 * the ForkedChild asks. Where the server cannot be used, a plain QProcess does the work behind the
 * same interface.
 */
#include "support/child_test.h"

#include "core/paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A process that finds this variable set acts as the server.
const char kServerFdVar[] = "ZEVPOS_FORK_SERVER_FD";
// The server's end of the link, in the server.
constexpr int kServerFd = 3;
// Also the size of the server's receive buffer; a request that does not stay below it goes to a
// QProcess instead.
constexpr size_t kMaxRequest = 1 << 20;

// What the server answers: a child started (pid, or -errno), or a child ended (its wait status).
struct Reply {
    int32_t kind;
    int32_t pid;
    // The raw status from waitpid, to be read with the WIFEXITED family; 0 in a kStarted reply.
    int32_t status;
};
enum : int32_t { kStarted = 1, kEnded = 2 };

// ---- The test process's side ----

class ForkServer {
public:
    // The server of this process, started at the first call; null where it cannot run.
    static ForkServer* get()
    {
        // The result is remembered even when it is null, so a failed start is not tried again.
        static ForkServer* server = [] {
            if (qEnvironmentVariableIntValue("ZEVPOS_TEST_NO_FORK_SERVER") == 1)
                return static_cast<ForkServer*>(nullptr);
            auto* s = new ForkServer;
            if (!s->spawn()) {
                delete s;
                return static_cast<ForkServer*>(nullptr);
            }
            return s;
        }();
        return server;
    }

    int fd() const { return sock_; }

    // Asks for a child with these standard streams; its pid, or -errno.
    pid_t start(const QByteArray& request, const int fds[3])
    {
        iovec iov{const_cast<char*>(request.constData()), size_t(request.size())};
        alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        // The descriptors travel as SCM_RIGHTS data: the kernel gives the server copies of its
        // own, and the caller still has to close these.
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(3 * sizeof(int));
        std::memcpy(CMSG_DATA(c), fds, 3 * sizeof(int));
        ssize_t sent;
        do
            sent = ::sendmsg(sock_, &msg, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        if (sent < 0)
            return -errno;
        // Ends of earlier children may come before the answer; receive stores them and the loop
        // reads on. Only one request is open at a time, so the next kStarted belongs to this one.
        for (;;) {
            Reply r{};
            if (!receive(&r, -1))
                return -EPIPE;
            if (r.kind == kStarted)
                return r.pid;
        }
    }

    // Takes the server's answers that came within msecs (0: only those waiting); false once the
    // server is gone.
    bool pump(int msecs)
    {
        Reply r{};
        bool any = false;
        // Only the first wait may take msecs; after one answer the rest are taken without waiting.
        while (receive(&r, any ? 0 : msecs))
            any = true;
        return alive_;
    }

    // The wait status of a child that ended.
    bool ended(pid_t pid, int* status) const
    {
        const auto it = ended_.find(pid);
        if (it == ended_.end())
            return false;
        *status = it->second;
        return true;
    }
    // The system can reuse a pid, and a status left here would make a later child look ended at
    // once.
    void forget(pid_t pid) { ended_.erase(pid); }
    bool alive() const { return alive_; }

private:
    bool spawn()
    {
        int pair[2];
        // SOCK_SEQPACKET keeps each request and reply a message of its own, so neither side has to
        // find its borders.
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], kServerFd);
        QByteArray var = QByteArray(kServerFdVar) + '=' + QByteArray::number(kServerFd);
        std::vector<char*> env;
        // An inherited setting of the variable is left out, so the new one is the only one.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, kServerFdVar, sizeof kServerFdVar - 1) != 0)
                env.push_back(*e);
        env.push_back(var.data());
        env.push_back(nullptr);
        const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
        // Excludes every test; a forked child puts its own test in place of this filter.
        QByteArray filter("--gtest_filter=-*");
        char* argv[] = {const_cast<char*>(program.constData()), filter.data(), nullptr};
        pid_t pid = 0;
        const int rc = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, env.data());
        // The server has its own copy of pair[1]. Ours is closed so that the server's exit shows
        // here as the end of the link.
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        if (rc != 0) {
            ::close(pair[0]);
            return false;
        }
        sock_ = pair[0];
        pid_ = pid;
        return true;
    }

    bool receive(Reply* r, int msecs)
    {
        if (!alive_)
            return false;
        pollfd p{sock_, POLLIN, 0};
        int n;
        do
            n = ::poll(&p, 1, msecs);
        while (n < 0 && errno == EINTR);
        // A timeout leaves alive_ as it is; only a failed read below ends the link.
        if (n <= 0)
            return false;
        ssize_t got;
        do
            got = ::recv(sock_, r, sizeof *r, 0);
        while (got < 0 && errno == EINTR);
        // An end of file, an error or a short message marks the server as gone for good.
        if (got != ssize_t(sizeof *r)) {
            alive_ = false;
            return false;
        }
        // Stored whoever is reading, so waiting for one child never loses another's end.
        if (r->kind == kEnded)
            ended_[r->pid] = r->status;
        return true;
    }

    int sock_ = -1;
    pid_t pid_ = 0;
    bool alive_ = true;
    std::map<pid_t, int> ended_;
};

// Reads what is there without waiting; false at its end.
bool Drain(int& fd, QByteArray& into)
{
    if (fd < 0)
        return false;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing more for now, but the pipe is still open. This relies on the descriptor being
        // non-blocking.
        if (n < 0 && errno == EAGAIN)
            return true;
        ::close(fd);
        // The caller's own variable is changed, so a closed pipe is neither polled nor closed
        // again.
        fd = -1;
        return false;
    }
}

// A child that the server forked. It is not a child of this process, so waitpid cannot be used on
// it and its end is learnt from the server's reply. The object owns the three pipe ends but not
// the server.
class ForkedChild : public ChildProcess {
public:
    ForkedChild(ForkServer* server, pid_t pid, int in, int out, int err)
        : server_(server), pid_(pid), in_(in), out_(out), err_(err)
    {
    }
    ~ForkedChild() override
    {
        // The end is waited for before forget, so that its reply is taken in first and does not
        // stay in the map.
        if (!finished_) {
            ::kill(pid_, SIGKILL);
            waitForFinished(30000);
        }
        server_->forget(pid_);
        for (int fd : {in_, out_, err_})
            if (fd >= 0)
                ::close(fd);
    }

    bool waitForFinished(int msecs) override
    {
        const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msecs));
        // One poll returns at any event, be it output or another child's end, hence the loop. The
        // deadline is looked at after the poll, so msecs 0 still takes what is there.
        while (!poll(deadline)) {
            if (deadline.hasExpired() || !server_->alive())
                return finished_;
        }
        return true;
    }
    bool waitForReadyRead(int msecs) override
    {
        const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msecs));
        // Only output that arrives during this call counts, not what was already buffered.
        const qsizetype had = out_buf_.size();
        for (;;) {
            const bool done = poll(deadline);
            // Tested before done, so the last output of a child that has just ended is still
            // reported.
            if (out_buf_.size() > had)
                return true;
            if (done || deadline.hasExpired() || !server_->alive())
                return false;
        }
    }
    QProcess::ProcessState state() override
    {
        poll(QDeadlineTimer(0));
        return finished_ ? QProcess::NotRunning : QProcess::Running;
    }
    QProcess::ExitStatus exitStatus() const override
    {
        // A child that is still running also reads as NormalExit, so wait for the end first.
        return finished_ && WIFSIGNALED(status_) ? QProcess::CrashExit : QProcess::NormalExit;
    }
    // 0 also stands for a child still running or ended by a signal; exitStatus tells the latter
    // apart.
    int exitCode() const override { return finished_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : 0; }
    qint64 bytesAvailable() override
    {
        Drain(out_, out_buf_);
        return out_buf_.size();
    }
    QByteArray readAllStandardOutput() override
    {
        Drain(out_, out_buf_);
        return std::exchange(out_buf_, {});
    }
    QByteArray readAllStandardError() override
    {
        Drain(err_, err_buf_);
        return std::exchange(err_buf_, {});
    }
    qint64 write(const QByteArray& data) override
    {
        qint64 done = 0;
        // The input pipe is blocking, so a large text waits here until the child reads. After
        // closeWriteChannel nothing is written and 0 is returned.
        while (in_ >= 0 && done < data.size()) {
            const ssize_t n = ::write(in_, data.constData() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // A failure after part of the data reports the bytes already written, and -1 only when
            // there were none.
            if (n <= 0)
                return done > 0 ? done : -1;
            done += n;
        }
        return done;
    }
    void closeWriteChannel() override
    {
        if (in_ >= 0)
            ::close(in_);
        in_ = -1;
    }
    void kill() override
    {
        // Only sends the signal; finished_ turns true in a later poll. An ended child's pid may
        // already belong to another process, hence the test.
        if (!finished_)
            ::kill(pid_, SIGKILL);
    }

private:
    // One wait for the child's streams or its end, within the deadline; true once it has ended.
    // Its output is read as it comes, so a child that prints much never blocks on a full pipe.
    bool poll(const QDeadlineTimer& deadline)
    {
        if (finished_)
            return true;
        // ::poll skips negative descriptors, so streams already closed need no special case.
        pollfd p[3] = {{server_->fd(), POLLIN, 0}, {out_, POLLIN, 0}, {err_, POLLIN, 0}};
        const qint64 left = deadline.remainingTime();
        // An endless deadline gives -1, which ::poll takes as no limit. Others are cut to
        // 1,000,000 ms to fit an int, and the callers' loops wait again.
        const int n = ::poll(p, 3, left < 0 ? -1 : int(qMin<qint64>(left, 1000 * 1000)));
        if (n < 0 && errno != EINTR)
            return finished_;
        Drain(out_, out_buf_);
        Drain(err_, err_buf_);
        server_->pump(0);
        // The end is looked up after the first reads, and the child may have written between the
        // two, so both pipes are read once more.
        if (server_->ended(pid_, &status_)) {
            finished_ = true;
            // What it wrote before it ended is in the pipes.
            Drain(out_, out_buf_);
            Drain(err_, err_buf_);
        }
        return finished_;
    }

    ForkServer* server_;
    pid_t pid_;
    int in_, out_, err_;
    QByteArray out_buf_, err_buf_;
    bool finished_ = false;
    int status_ = 0;
};

// A child started as a new process of its own.
class SpawnedChild : public ChildProcess {
public:
    // Takes over a process that has already been started.
    explicit SpawnedChild(std::unique_ptr<QProcess> p) : p_(std::move(p)) {}
    bool waitForFinished(int msecs) override { return p_->waitForFinished(msecs); }
    bool waitForReadyRead(int msecs) override { return p_->waitForReadyRead(msecs); }
    QProcess::ProcessState state() override { return p_->state(); }
    QProcess::ExitStatus exitStatus() const override { return p_->exitStatus(); }
    int exitCode() const override { return p_->exitCode(); }
    qint64 bytesAvailable() override { return p_->bytesAvailable(); }
    QByteArray readAllStandardOutput() override { return p_->readAllStandardOutput(); }
    QByteArray readAllStandardError() override { return p_->readAllStandardError(); }
    qint64 write(const QByteArray& data) override
    {
        const qint64 n = p_->write(data);
        // QProcess only queues the data; waiting sends it without a running event loop.
        p_->waitForBytesWritten(30000);
        return n;
    }
    void closeWriteChannel() override { p_->closeWriteChannel(); }
    void kill() override { p_->kill(); }

private:
    std::unique_ptr<QProcess> p_;
};

// ---- The fork server's side ----

// A forked child shares the open files of its server. The event dispatcher's wake-up counters are
// such files: a sibling would read the other's wake-ups. Each gets a counter of its own, set once,
// so a wake-up the server had pending is not lost either (a spare one costs one turn of the loop).
void OwnWakeUpCounters()
{
    DIR* d = ::opendir("/proc/self/fd");
    if (!d)
        return;
    std::vector<int> fds;
    while (const dirent* e = ::readdir(d)) {
        const int fd = std::atoi(e->d_name);
        // The standard streams and the directory being read are left alone.
        if (fd <= 2 || fd == ::dirfd(d))
            continue;
        char link[64];
        const ssize_t n = ::readlink((std::string("/proc/self/fd/") + e->d_name).c_str(), link, sizeof link - 1);
        // readlink adds no terminating zero, so the text is compared by its returned length.
        if (n > 0 && std::string_view(link, size_t(n)) == "anon_inode:[eventfd]")
            fds.push_back(fd);
    }
    ::closedir(d);
    // Replaced in a second pass, so the directory does not change while it is being listed.
    for (const int fd : fds) {
        // The new counter takes the old descriptor's number, which the dispatcher goes on using,
        // so its non-blocking and close-on-exec flags are carried over too.
        const int fl = ::fcntl(fd, F_GETFL);
        const int fdfl = ::fcntl(fd, F_GETFD);
        const int fresh = ::eventfd(1, (fl & O_NONBLOCK) ? EFD_NONBLOCK : 0);
        if (fresh < 0)
            continue;
        ::dup3(fresh, fd, (fdfl & FD_CLOEXEC) ? O_CLOEXEC : 0);
        ::close(fresh);
    }
}

} // namespace

// To be called in the new process after the fork, before it runs an event loop or makes temporary
// names. The low 16 bits of the pid limit the skip to 65535 numbers.
void OwnForkedProcessState()
{
    OwnWakeUpCounters();
    // Temporary names come from Qt's global generator, which cannot be seeded again: each forked
    // process moves its copy on by its own number.
    QRandomGenerator::global()->discard(quint64(::getpid()) & 0xffff);
}

namespace {

void Answer(int sock, int32_t kind, int32_t pid, int32_t status)
{
    const Reply r{kind, pid, status};
    // With MSG_NOSIGNAL a vanished test process gives an error instead of a SIGPIPE. The loop then
    // ends, and the server notices at its next receive.
    while (::send(sock, &r, sizeof r, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

} // namespace

std::unique_ptr<ChildProcess> StartChildTest(const QString& test, const ChildVars& vars)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The given variables override inherited ones of the same name.
    for (const auto& [name, value] : vars)
        env.insert(name, value);
    if (ForkServer* server = ForkServer::get(); server && server->alive()) {
        // The test's name, then the child's whole environment.
        QByteArray request = test.toUtf8() + '\0';
        // Each piece ends in a zero byte: test "A.B" with X=1 is sent as "A.B", 0, "X=1", 0.
        for (const QString& entry : env.toStringList())
            request += entry.toLocal8Bit() + '\0';
        int in[2], out[2], err[2];
        if (request.size() < qsizetype(kMaxRequest) && ::pipe2(in, O_CLOEXEC) == 0) {
            // The output pipes are non-blocking because Drain reads until nothing is left; the
            // input pipe is not.
            if (::pipe2(out, O_CLOEXEC | O_NONBLOCK) == 0) {
                if (::pipe2(err, O_CLOEXEC | O_NONBLOCK) == 0) {
                    const int theirs[3] = {in[0], out[1], err[1]};
                    const pid_t pid = server->start(request, theirs);
                    // Closed whether or not the start worked. A write end kept open here would
                    // stop the output pipes from ever reporting their end.
                    for (const int fd : theirs)
                        ::close(fd);
                    // On failure the branches below close what was opened, and control goes on to
                    // the QProcess.
                    if (pid > 0)
                        return std::make_unique<ForkedChild>(server, pid, in[1], out[0], err[0]);
                    ::close(err[0]);
                } else {
                    ::close(out[1]);
                }
                ::close(out[0]);
            } else {
                ::close(in[0]);
            }
            ::close(in[1]);
        }
    }
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    return std::make_unique<SpawnedChild>(std::move(p));
}

bool RunChildTest(const QString& test, const ChildVars& vars, QString* out)
{
    const auto p = StartChildTest(test, vars);
    // A timeout is recorded as a failure but does not return; the child is then ended when p is
    // destroyed.
    EXPECT_TRUE(p->waitForFinished(120000));
    if (out)
        *out = QString::fromUtf8(p->readAllStandardOutput());
    // True only for an end by signal. A test that merely fails exits with a code and gives false.
    return p->exitStatus() == QProcess::CrashExit;
}

bool ServeChildTests()
{
    const QByteArray fdText = qgetenv(kServerFdVar);
    // False tells an ordinary process to carry on. True is returned only in a forked child, and
    // the server itself never returns.
    if (fdText.isEmpty())
        return false;
    const int sock = fdText.toInt();
    // The server goes with its test process.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    sigset_t chld, old;
    sigemptyset(&chld);
    // SIGCHLD is blocked so that it arrives through the signalfd and one poll can wait for
    // requests and ended children alike. The old mask is kept for the children.
    sigaddset(&chld, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &chld, &old);
    const int sfd = ::signalfd(-1, &chld, SFD_CLOEXEC | SFD_NONBLOCK);
    // Kept for the process's life (a forked child returns from here and must not see them freed).
    static auto& dirs = *new std::map<pid_t, QString>;
    static auto& buf = *new std::vector<char>(kMaxRequest);
    for (;;) {
        pollfd p[2] = {{sock, POLLIN, 0}, {sfd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0)
            continue;
        if (p[1].revents) {
            signalfd_siginfo si;
            // Pending signals of one kind merge, so one may stand for several children. The
            // records are only emptied out, and waitpid is asked until it has no more.
            while (::read(sfd, &si, sizeof si) > 0) {
            }
            int status = 0;
            pid_t pid;
            while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
                // A child's folders go with it, killed or not.
                if (const auto it = dirs.find(pid); it != dirs.end()) {
                    QDir(it->second).removeRecursively();
                    dirs.erase(it);
                }
                Answer(sock, kEnded, pid, status);
            }
        }
        if (!p[0].revents)
            continue;
        iovec iov{buf.data(), buf.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        // The received descriptors are close-on-exec, so they do not leak into programs started
        // later.
        const ssize_t n = ::recvmsg(sock, &msg, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        // _exit leaves without running exit handlers or static destructors.
        if (n <= 0)
            ::_exit(0);   // the test process is gone
        // A -1 that remains shows that the descriptors did not arrive.
        int fds[3] = {-1, -1, -1};
        if (const cmsghdr* c = CMSG_FIRSTHDR(&msg); c && c->cmsg_type == SCM_RIGHTS
                                                     && c->cmsg_len == CMSG_LEN(3 * sizeof(int)))
            std::memcpy(fds, CMSG_DATA(c), sizeof fds);
        // The test's name, then the environment.
        std::vector<std::string> parts;
        // Splits at the zero bytes; parts[0] is the test's name and the others are NAME=value
        // entries.
        for (const char *s = buf.data(), *end = buf.data() + n; s < end; s += std::strlen(s) + 1)
            parts.emplace_back(s, ::strnlen(s, size_t(end - s)));
        if (parts.empty() || fds[2] < 0) {
            for (const int fd : fds)
                if (fd >= 0)
                    ::close(fd);
            // A negative pid makes the test process fall back to a QProcess.
            Answer(sock, kStarted, -EINVAL, 0);
            continue;
        }
        QString tmp = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
        // The child's own TMPDIR takes precedence over the server's; 7 is the length of "TMPDIR=".
        for (const std::string& e : parts)
            if (e.rfind("TMPDIR=", 0) == 0)
                tmp = QString::fromLocal8Bit(e.c_str() + 7);
        QByteArray dirTemplate = (tmp + QStringLiteral("/zevpos-child-XXXXXX")).toLocal8Bit();
        // mkdtemp fills in the name in place, so dir points into dirTemplate. When it is null the
        // child keeps its configured folders.
        const char* dir = ::mkdtemp(dirTemplate.data());
        // Text still buffered at the fork would be printed by both processes.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(sock);
            ::close(sfd);
            ::signal(SIGCHLD, SIG_DFL);
            ::sigprocmask(SIG_SETMASK, &old, nullptr);
            ::prctl(PR_SET_PDEATHSIG, 0);
            for (int i = 0; i < 3; ++i) {
                ::dup2(fds[i], i);
                ::close(fds[i]);
            }
            ::clearenv();
            // putenv keeps the pointer it is given, so every entry needs a copy that is not freed.
            for (size_t i = 1; i < parts.size(); ++i)
                ::putenv(::strdup(parts[i].c_str()));
            OwnForkedProcessState();
            if (dir) {
                SetConfigDir(QString::fromLocal8Bit(dir) + QStringLiteral("/config"));
                SetDataDir(QString::fromLocal8Bit(dir) + QStringLiteral("/data"));
            }
            // Replaces the filter that excluded everything, so the caller's normal test run
            // executes just this test.
            GTEST_FLAG_SET(filter, parts[0]);
            return true;
        }
        // The child has its own copies. If the server kept these, the test process would never see
        // the end of the output.
        for (const int fd : fds)
            ::close(fd);
        if (pid > 0 && dir)
            dirs[pid] = QString::fromLocal8Bit(dir);
        else if (dir)
            ::rmdir(dir);
        // Sent before the loop can reap the child, so kStarted comes ahead of kEnded for the same
        // pid even when the child ends at once.
        Answer(sock, kStarted, pid > 0 ? pid : -errno, 0);
    }
}
