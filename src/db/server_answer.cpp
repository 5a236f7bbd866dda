#include "db/server_answer.h"

#include "db/connection_link.h"

#include <QDebug>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <list>
#include <mutex>
#include <pthread.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::atomic<int> gAnswerMs{0};

using Clock = std::chrono::steady_clock;

} // namespace

struct ServerAnswerWatch::Slot {
    int socket = -1;
    Clock::time_point deadline;
    bool fired = false;
    QElapsedTimer since;
    QString sql;
};

namespace {

// One thread for the process shuts the sockets whose answer is late. It looks every few hundred
// milliseconds instead of being woken at each statement: a watch costs a lock, not a system call.
struct Watchdog {
    std::mutex m;
    std::list<ServerAnswerWatch::Slot> watched;
    std::condition_variable look;
    std::thread* thread = nullptr;
    bool stopping = false;
    LongestAnswer longest;

    // Under the lock.
    void ensureRunning()
    {
        if (thread)
            return;
        try {
            stopping = false;
            thread = new std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: the round trips wait as the driver does; the next watch tries again.
        }
    }

    void run()
    {
        std::unique_lock lock(m);
        while (!stopping) {
            const int tick = std::clamp(AnswerWaitMs() / 8, 10, 500);
            look.wait_for(lock, std::chrono::milliseconds(tick));
            const Clock::time_point now = Clock::now();
            for (ServerAnswerWatch::Slot& s : watched) {
                if (s.fired || now < s.deadline)
                    continue;
                // The call waiting on it sees the link end; nothing else uses the socket any more.
                ::shutdown(s.socket, SHUT_RDWR);
                s.fired = true;
            }
        }
    }

    void stop()
    {
        std::thread* t = nullptr;
        {
            std::lock_guard lock(m);
            stopping = true;
            t = std::exchange(thread, nullptr);
        }
        look.notify_all();
        if (t) {
            t->join();
            delete t;
        }
    }
};

Watchdog* gDog = nullptr;
// The thread of the process a fork copied: it does not run in the copy, and is never ended there.
std::thread* gForkedAway = nullptr;

// This thread's watches, the innermost last.
thread_local std::vector<ServerAnswerWatch::Slot*> tWatches;

// A fork copies the lock as it stands and not the thread: the copy starts one of its own.
void BeforeFork()
{
    gDog->m.lock();
}
void AfterForkParent()
{
    gDog->m.unlock();
}
void AfterForkChild()
{
    gDog->watched.clear();
    if (gDog->thread)
        gForkedAway = std::exchange(gDog->thread, nullptr);
    gDog->m.unlock();
}

Watchdog& Dog()
{
    static Watchdog* dog = [] {
        // Never destroyed: its thread may outlive the process's static objects.
        gDog = new Watchdog;
        pthread_atfork(BeforeFork, AfterForkParent, AfterForkChild);
        return gDog;
    }();
    return *dog;
}

using SocketFn = int (*)(const void*);
SocketFn PqSocket()
{
    static const SocketFn fn = [] {
        void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        return lib ? reinterpret_cast<SocketFn>(dlsym(lib, "PQsocket")) : nullptr;
    }();
    return fn;
}

// A quarter of the bound, or ZEVPOS_SLOW_ANSWER_MS (to measure the store's slowest).
qint64 SlowAnswerMs()
{
    static const int set = qEnvironmentVariableIntValue("ZEVPOS_SLOW_ANSWER_MS");
    return set > 0 ? set : AnswerWaitMs() / 4;
}

} // namespace

int ServerAnswerMs()
{
    const int ms = gAnswerMs.load(std::memory_order_relaxed);
    return ms > 0 ? ms : kServerAnswerMs;
}

int AnswerWaitMs()
{
    const int ms = ServerAnswerMs();
    return ms + std::min(kAnswerTravelMs, ms / 4);
}

void SetServerAnswerWait(int ms)
{
    gAnswerMs = std::max(ms, 0);
}

int ServerSocket(const QSqlDatabase& db)
{
    const void* h = pgHandle(db);
    const SocketFn fn = h ? PqSocket() : nullptr;
    return fn ? fn(h) : -1;
}

ServerAnswerWatch::ServerAnswerWatch(int socket, const QString& sql)
{
    if (socket < 0)
        return;
    Watchdog& d = Dog();
    std::lock_guard lock(d.m);
    d.ensureRunning();
    Slot& s = d.watched.emplace_back();
    s.socket = socket;
    s.deadline = Clock::now() + std::chrono::milliseconds(AnswerWaitMs());
    s.since.start();
    s.sql = sql;
    slot_ = &s;
    tWatches.push_back(slot_);
}

ServerAnswerWatch::~ServerAnswerWatch()
{
    if (!slot_)
        return;
    if (!tWatches.empty() && tWatches.back() == slot_)
        tWatches.pop_back();
    Watchdog& d = Dog();
    std::lock_guard lock(d.m);
    const qint64 ms = slot_->since.elapsed();
    if (ms > d.longest.ms) {
        d.longest.ms = ms;
        d.longest.sql = slot_->sql;
    }
    // A round trip that took a good part of its bound is logged: the bound must stay above the
    // store's slowest with room.
    if (ms >= SlowAnswerMs())
        qWarning().noquote() << "slow answer:" << ms << "ms of" << AnswerWaitMs() << "ms:" << slot_->sql.simplified().left(200);
    d.watched.remove_if([this](const Slot& s) { return &s == slot_; });
}

bool ServerAnswerWatch::expired() const
{
    if (!slot_)
        return false;
    std::lock_guard lock(Dog().m);
    return slot_->fired;
}

void StopServerAnswerWatch()
{
    if (gDog)
        gDog->stop();
}

bool AnswerLate()
{
    if (tWatches.empty())
        return false;
    std::lock_guard lock(Dog().m);
    return tWatches.back()->fired;
}

LongestAnswer LongestServerAnswer()
{
    std::lock_guard lock(Dog().m);
    return Dog().longest;
}

void ResetLongestServerAnswer()
{
    std::lock_guard lock(Dog().m);
    Dog().longest = {};
}
