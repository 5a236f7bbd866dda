// A wait's watch on the terminal's SQLite file: a statement whose one step of the engine runs long
// (an index's sort, a table dropped whole, a large COMMIT) gets no look at the clock inside that
// step, so the window could not paint through it. Under the watch each statement runs apart and
// the window paints meanwhile. The held steps below wait for a paint; they count what they saw
// and where they ran, never time.
#include "support/db_fixture.h"
#include "support/typed_ahead.h"
#include "support/wait_for.h"

#include "db/table_copy.h"
#include "platform/event_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <sqlite3.h>

class PaintWatchTest : public DbTest {};

namespace {

// The window's paints, counted on the loop and waited for from a step on another thread.
struct PaintCount {
    std::mutex m;
    std::condition_variable changed;
    int n = 0;

    void add()
    {
        {
            std::lock_guard lock(m);
            ++n;
        }
        changed.notify_all();
    }
    int get()
    {
        std::lock_guard lock(m);
        return n;
    }
    // True when the count passed before within ms.
    bool waitPast(int before, int ms)
    {
        std::unique_lock lock(m);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return n != before; });
    }
};

// One step of the engine held until the window has painted, or a bound has passed (where the
// window cannot paint before the step ends). Records whether it saw a paint and where it ran.
struct HeldStep {
    PaintCount& paints;
    QThread* loop;
    QWidget* window;
    std::atomic<int> held{0};
    std::atomic<int> sawPaint{0};
    std::atomic<int> onLoop{0};
    std::atomic<bool> armed{false};

    static constexpr int kBoundMs = 3000;

    void hold()
    {
        if (!armed.exchange(false))
            return;
        ++held;
        onLoop += QThread::currentThread() == loop;
        const int before = paints.get();
        // Asked from inside the step, as a window moved over it would.
        QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest));
        sawPaint += paints.waitPast(before, kBoundMs);
    }
};

void HeldFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    static_cast<HeldStep*>(sqlite3_user_data(ctx))->hold();
    sqlite3_result_int(ctx, 7);
}

int HeldOrder(void* step, int n1, const void* a, int n2, const void* b)
{
    static_cast<HeldStep*>(step)->hold();
    const int c = std::memcmp(a, b, std::size_t(std::min(n1, n2)));
    return c ? c : n1 - n2;
}

int HeldCommit(void* step)
{
    static_cast<HeldStep*>(step)->hold();
    return 0;   // the commit goes on
}

sqlite3* WatchedHandle(Connection& conn)
{
    return *static_cast<sqlite3* const*>(conn.database().driver()->handle().constData());
}

} // namespace

// Each road a statement takes to the file (execute() with and without values, a transaction's
// COMMIT), with the long step inside a sort, an expression and the commit: under the watch the
// window paints while the step holds, the statement runs off the event loop, and it writes what
// it writes without the watch.
TEST_P(PaintWatchTest, AStepThatRunsLongInsideAStatementLetsTheWindowPaint)
{
    if (!isSqlite())
        GTEST_SKIP() << "the watch is on a terminal's SQLite file";
    PosConn.open(connText());
    sqlite3* db = WatchedHandle(PosConn);
    PaintCount paints;
    QLabel label;
    HeldStep step{paints, QCoreApplication::instance()->thread(), &label};
    ASSERT_EQ(sqlite3_create_function_v2(db, "zev_held", 0, SQLITE_UTF8, &step, &HeldFunction, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_create_collation_v2(db, "zev_held", SQLITE_UTF8, &step, &HeldOrder, nullptr), SQLITE_OK);
    PosConn.execute(u"CREATE TABLE Held (k INTEGER PRIMARY KEY, x TEXT)"_qs);
    PosConn.execute(u"INSERT INTO Held (k, x) VALUES (1, 'b'), (2, 'a'), (3, 'c')"_qs);

    struct Counter : QObject {
        PaintCount& paints;
        explicit Counter(PaintCount& p) : paints(p) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // The window marked for a whole paint; the request itself then paints it.
            if (e->type() == QEvent::UpdateRequest)
                static_cast<QWidget*>(o)->update();
            if (e->type() == QEvent::Paint)
                paints.add();
            return false;
        }
    } counter(paints);
    label.installEventFilter(&counter);
    label.show();
    ASSERT_TRUE(WaitFor([&] { return paints.get() > 0; }));

    struct Case {
        const char* name;
        std::function<void()> run;
        const char* after;   // the rows it leaves, as "k:x" in key order
    };
    const Case cases[] = {
        {"an index's sort", [] { PosConn.execute(u"CREATE INDEX HeldX ON Held (x COLLATE zev_held)"_qs); }, "1:b 2:a 3:c"},
        {"one expression", [] { PosConn.execute(u"UPDATE Held SET x = x || zev_held() WHERE k = 2"_qs); }, "1:b 2:a7 3:c"},
        {"values bound", [] { PosConn.execute(u"INSERT INTO Held (k, x) VALUES (?, zev_held())"_qs, {SqlValue(4)}); }, "1:b 2:a7 3:c 4:7"},
        {"the commit",
         [&] {
             PosConn.beginTrans();
             PosConn.execute(u"DELETE FROM Held WHERE k = 4"_qs);
             sqlite3_commit_hook(db, &HeldCommit, &step);
             PosConn.commitTrans();
             sqlite3_commit_hook(db, nullptr, nullptr);
         },
         "1:b 2:a7 3:c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        step.held = step.sawPaint = step.onLoop = 0;
        {
            const PaintsThroughStatements watch(PosConn);
            step.armed = true;
            c.run();
        }
        EXPECT_EQ(step.held, 1);
        EXPECT_EQ(step.onLoop, 0);
        EXPECT_EQ(step.sawPaint, 1);
        QStringList rows;
        for (Recordset rs = PosConn.query(u"SELECT k, x FROM Held ORDER BY k"_qs); !rs.eof(); rs.moveNext())
            rows << rs.getText(0) + u':' + rs.getText(1);
        EXPECT_EQ(rows.join(u' '), QString::fromLatin1(c.after));
    }
    label.removeEventFilter(&counter);
}

// A statement that fails under the watch fails as it does without it (the same number, text and
// kind), leaves the rows as they were and the link usable.
TEST_P(PaintWatchTest, AStatementThatFailsUnderTheWatchFailsAsWithoutIt)
{
    if (!isSqlite())
        GTEST_SKIP() << "the watch is on a terminal's SQLite file";
    PosConn.open(connText());
    PosConn.execute(u"CREATE TABLE Held (k INTEGER PRIMARY KEY, x TEXT NOT NULL)"_qs);
    PosConn.execute(u"INSERT INTO Held (k, x) VALUES (1, 'a')"_qs);
    const QString failing[] = {u"INSERT INTO Held (k, x) VALUES (1, 'b')"_qs, u"INSERT INTO Held (k, x) VALUES (2, NULL)"_qs,
                               u"INSERT INTO Nowhere (k) VALUES (1)"_qs, u"INSERT INTO Held (k, x) VALUES (2, 'b'); SELECT 1"_qs};
    for (const QString& sql : failing) {
        SCOPED_TRACE(sql.toStdString());
        auto failure = [&](bool watched) -> std::optional<PosError> {
            std::optional<PaintsThroughStatements> watch;
            if (watched)
                watch.emplace(PosConn);
            try {
                PosConn.execute(sql);
            } catch (const PosError& e) {
                return e;
            }
            return std::nullopt;
        };
        const std::optional<PosError> plain = failure(false);
        const std::optional<PosError> watched = failure(true);
        ASSERT_TRUE(plain && watched);
        EXPECT_EQ(watched->number(), plain->number());
        EXPECT_EQ(watched->description(), plain->description());
        EXPECT_EQ(watched->kind(), plain->kind());
        EXPECT_EQ(PosConn.query(u"SELECT count(*) FROM Held"_qs).getInt64(0), 1);
    }
}

// What the window system sends inside a wait: a part of the window uncovered while a statement
// holds is exposed (and so repainted) before the statement ends, the clock marked to run in waits
// ticks, while a key typed then, a timer due then and an ordinary timer's tick wait for the end
// (a cashier's key must not start another command inside the download, nor a timer's handler
// reach the link). The statement holds in one step run apart on the terminal's SQLite file, and
// for a lock another link holds on a PostgreSQL terminal; each hold ends once the expose was seen,
// or at a bound of 3 s where it cannot be.
TEST_P(PaintWatchTest, WhatTheWindowSystemSendsGoesThroughAWaitButTheCashiersKeysWaitForItsEnd)
{
    PosConn.open(connText());
    QLabel label(u"GdsCode 1200/50000"_qs);
    label.resize(200, 40);
    label.show();
    ASSERT_TRUE(WaitFor([&] { return label.windowHandle() && label.windowHandle()->isExposed(); }));

    struct Seen : QObject {
        bool inside = false;
        std::mutex m;
        std::condition_variable changed;
        int exposesInside = 0, keysInside = 0, keysAfter = 0;
        std::function<void()> onExpose;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Expose && inside) {
                {
                    std::lock_guard lock(m);
                    ++exposesInside;
                }
                changed.notify_all();
                if (onExpose)
                    std::exchange(onExpose, nullptr)();
            }
            if (e->type() == QEvent::KeyPress)
                ++(inside ? keysInside : keysAfter);
            return false;
        }
        bool exposedWithin(int ms)
        {
            std::unique_lock lock(m);
            return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return exposesInside > 0; });
        }
    } seen;
    label.windowHandle()->installEventFilter(&seen);

    int timerTicksInside = 0, clockTicksInside = 0, heldTicksInside = 0;
    QTimer timer;   // an ordinary timer (the idle index fill's, a window's blink)
    QObject::connect(&timer, &QTimer::timeout, [&] { timerTicksInside += seen.inside; });
    platform::PosTimer clock, held;
    clock.setRunsInWaits(true);
    QObject::connect(&clock, &platform::PosTimer::Timer, [&] { clockTicksInside += seen.inside; });
    QObject::connect(&held, &platform::PosTimer::Timer, [&] { heldTicksInside += seen.inside; });
    for (platform::PosTimer* t : {&clock, &held}) {
        t->setInterval(1);
        t->setEnabled(true);
    }
    timer.start(1);

    // The hold: on SQLite a function that waits in its step for the expose; on PostgreSQL a lock
    // that the expose's handling gives up.
    QString holding;
    Connection holder;
    if (isSqlite()) {
        PosConn.execute(u"CREATE TABLE Held (k INTEGER PRIMARY KEY, x INTEGER)"_qs);
        PosConn.execute(u"INSERT INTO Held (k, x) VALUES (1, 0)"_qs);
        struct Wait {
            static void Fn(sqlite3_context* ctx, int, sqlite3_value**)
            {
                // The clock's ticks are seen on the loop meanwhile: the step holds a little past
                // the expose for them, never past the bound.
                auto* s = static_cast<Seen*>(sqlite3_user_data(ctx));
                s->exposedWithin(3000);
                sqlite3_result_int(ctx, 1);
            }
        };
        ASSERT_EQ(sqlite3_create_function_v2(WatchedHandle(PosConn), "zev_until_exposed", 0, SQLITE_UTF8, &seen, &Wait::Fn,
                                             nullptr, nullptr, nullptr),
                  SQLITE_OK);
        holding = u"UPDATE Held SET x = zev_until_exposed() WHERE k = 1"_qs;
    } else {
        holder.open(connText(), ShareMode::Separate);
        holder.query(u"SELECT pg_advisory_lock(4242)"_qs);
        PosConn.execute(u"SET lock_timeout = 3000"_qs);
        seen.onExpose = [&] { holder.query(u"SELECT pg_advisory_unlock(4242)"_qs); };
        holding = u"SELECT pg_advisory_lock(4242)"_qs;
    }
    SetStatementHook([&](const QString& sql) {
        if (sql != holding)
            return;
        // Queued as the window system queues them, just before the statement goes out.
        seen.inside = true;
        ExposeFromWindowSystem(label.windowHandle(), QRect(10, 5, 60, 20));
        TypeAhead(&label, Qt::Key_F5);
    });
    bool failed = false;
    {
        const PaintsThroughStatements watch(PosConn);
        try {
            PosConn.execute(holding);
        } catch (const PosError&) {
            failed = true;   // the bound passed with the lock still held
        }
        seen.inside = false;
    }
    SetStatementHook({});
    EXPECT_FALSE(failed);
    EXPECT_GE(seen.exposesInside, 1);
    EXPECT_EQ(seen.keysInside, 0);
    EXPECT_EQ(timerTicksInside, 0);
    EXPECT_EQ(heldTicksInside, 0);
    EXPECT_GE(clockTicksInside, 1);
    // The key typed in the wait reaches the window once it has ended: held, not lost.
    EXPECT_TRUE(WaitFor([&] { return seen.keysAfter == 1; }));
    if (!isSqlite()) {
        PosConn.execute(u"SELECT pg_advisory_unlock_all()"_qs);
        holder.close();
    }
    label.windowHandle()->removeEventFilter(&seen);
}

ZEVPOS_DB_TEST(PaintWatchTest);
