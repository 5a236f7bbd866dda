// The real program on a real X display: start-up of zevpos to its login window beside a bare Qt
// window program started just before it (goal: the medians' ratio at most 1.5 on a busy machine), and the resident memory of zevpos on the sales
// screen, empty and with a 150-line sale scanned through a serial scanner (a socat pty pair).
// The display is the one DISPLAY names, else an Xvfb started here; a window counts as there when
// the X server maps it.
#include "core/pos_error.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "demo_store.h"
#include "support/isolated_dirs.h"
#include "support/pty_pair.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

QString Tool(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../") + QLatin1String(name));
}

// An X display for the whole run: DISPLAY, or an Xvfb of our own (stopped at exit).
class Display {
public:
    static Display& get()
    {
        static Display d;
        return d;
    }
    QString name() const { return name_; }
    QString error;

private:
    Display()
    {
        name_ = qEnvironmentVariable("DISPLAY");
        if (!name_.isEmpty())
            return;
        // Nobody reads what the server logs: a full pipe would stop the server.
        xvfb_.setStandardErrorFile(QProcess::nullDevice());
        // -noreset: the server would reset (and refuse connections meanwhile) whenever its last
        // client left, as it does between two measured starts.
        xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("1280x1024x24")});
        QDeadlineTimer deadline(20000);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && xvfb_.state() != QProcess::NotRunning) {
            xvfb_.waitForReadyRead(100);
            out += xvfb_.readAllStandardOutput();
        }
        if (!out.contains('\n')) {
            error = QStringLiteral("Xvfb did not start (bash scripts/deps.sh --test)");
            return;
        }
        name_ = u':' + QString::fromLatin1(out.trimmed());
    }
    ~Display()
    {
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            xvfb_.waitForFinished(5000);
        }
    }
    QProcess xvfb_;
    QString name_;
};

// Watches the display for top-level windows being mapped, from its creation on.
class MapWatch {
public:
    explicit MapWatch(const QString& display)
    {
        conn_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        netWmName_ = atom("_NET_WM_NAME");
        xcb_flush(conn_);
    }
    ~MapWatch() { xcb_disconnect(conn_); }
    bool ok() const { return !xcb_connection_has_error(conn_); }

    // The first window mapped from now whose title starts with `title`; 0 when none came in time.
    xcb_window_t waitFor(const QString& title, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
                xcb_window_t mapped = 0;
                if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY)
                    mapped = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                std::free(e);
                if (mapped && titleOf(mapped).startsWith(title))
                    return mapped;
            }
            pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
            ::poll(&p, 1, int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
        }
        return 0;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    QString titleOf(xcb_window_t w)
    {
        auto* reply = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, w, netWmName_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        QString title;
        if (reply) {
            title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                      xcb_get_property_value_length(reply));
            std::free(reply);
        }
        return title;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
};

// A program started for one measurement and killed when the object goes away.
class Started {
public:
    Started(const QString& program, const QStringList& args, const QString& display,
            const std::vector<std::pair<QString, QString>>& env = {})
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), display);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const auto& [k, v] : env)
            e.insert(k, v);
        p_.setProcessEnvironment(e);
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.setStandardOutputFile(QProcess::nullDevice());
        p_.start(program, args);
        p_.waitForStarted(10000);
    }
    ~Started()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(10000);
        }
    }
    qint64 pid() const { return p_.processId(); }

private:
    QProcess p_;
};

// A demo store of the terminal's own in a temporary folder; the bench's settings folder is
// pointed at it while it lives.
struct DemoTerminal {
    IsolatedDirs dirs;
    QString error;
    QStringList args() const
    {
        return {QStringLiteral("--data-dir"), dirs.filePath(QStringLiteral("data")), QStringLiteral("--config-dir"),
                dirs.filePath(QStringLiteral("config"))};
    }
    DemoTerminal()
    {
        QProcess demo;
        demo.start(Tool("zevpos_demo"), args());
        if (!demo.waitForFinished(120000) || demo.exitCode() != 0)
            error = QStringLiteral("zevpos_demo failed: ") + QString::fromLocal8Bit(demo.readAllStandardError());
    }
};

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The time from the start of a program to the mapping of its window with that title.
std::optional<double> TimeToWindow(const QString& program, const QStringList& args, const QString& title)
{
    const QString display = Display::get().name();
    MapWatch watch(display);
    if (!watch.ok())
        return std::nullopt;
    QElapsedTimer t;
    t.start();
    Started p(program, args, display);
    if (!watch.waitFor(title, 60000))
        return std::nullopt;
    return Ms(t);
}

void BM_StartUpToLoginWindow(benchmark::State& state)
{
    if (!Display::get().error.isEmpty())
        return state.SkipWithError(Display::get().error.toLocal8Bit().constData());
    DemoTerminal terminal;
    if (!terminal.error.isEmpty())
        return state.SkipWithError(terminal.error.toLocal8Bit().constData());
    const QString bareTitle = QStringLiteral("bare window");
    std::vector<double> bares, poss;
    for (auto _ : state) {
        const std::optional<double> bare = TimeToWindow(Tool("zevpos_titled_window"), {bareTitle}, bareTitle);
        const std::optional<double> pos = TimeToWindow(Tool("zevpos"), terminal.args(), QStringLiteral("로그인"));
        if (!bare || !pos)
            return state.SkipWithError("no X connection, or a window did not appear within 60 s");
        state.SetIterationTime(*pos / 1000.0);
        bares.push_back(*bare);
        poss.push_back(*pos);
    }
    // Medians: one start delayed by another developer's build would sway a mean.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ratio = median(poss) / median(bares);
    state.counters["bare_ms"] = median(bares);
    state.counters["pos_ms"] = median(poss);
    state.counters["ratio"] = ratio;
    std::printf("start-up to the login window: %.0f ms, a bare Qt window: %.0f ms (medians), ratio %.2f (goal <= 1.5)\n",
                median(poss), median(bares), ratio);
}
BENCHMARK(BM_StartUpToLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// VmRSS of a process in MiB; -1 when it cannot be read.
double ResidentMiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression re(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    const auto m = re.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : -1;
}

bool RunTool(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), Display::get().name());
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

// Goods lines entered, by the audit rows the sales screen writes for each (kind 1).
int LinesEntered(const QString& mainDb)
{
    try {
        Connection c;
        c.open(QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=") + mainDb, ShareMode::Separate);
        const QDate today = QDate::currentDate();
        const QString table = QStringLiteral("PosLogs%1%2").arg(today.year() % 100, 2, 10, QLatin1Char('0'))
                                  .arg(today.month(), 2, 10, QLatin1Char('0'));
        return c.query(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE PlgSel=1")).getInt(0);
    } catch (const PosError&) {
        return -1;
    }
}

void BM_SalesScreenResidentMemory(benchmark::State& state)
{
    if (!Display::get().error.isEmpty())
        return state.SkipWithError(Display::get().error.toLocal8Bit().constData());
    const QString display = Display::get().name();
    for (auto _ : state) {
        DemoTerminal terminal;
        if (!terminal.error.isEmpty())
            return state.SkipWithError(terminal.error.toLocal8Bit().constData());
        PtyPair scanner;
        if (!scanner.ok())
            return state.SkipWithError(scanner.error.toLocal8Bit().constData());
        // Serial port 1 is the scanner, led to our pty.
        SaveSetting(QStringLiteral("gsSetScan"), QStringLiteral("9600,N,8,1"));
        SaveSetting(QStringLiteral("giSetScanPort"), QStringLiteral("1"));
        SaveSetting(QStringLiteral("gsPortDevCOM1"), scanner.a);

        MapWatch watch(display);
        Started pos(Tool("zevpos"), terminal.args(), display);
        const xcb_window_t login = watch.waitFor(QStringLiteral("로그인"), 60000);
        if (!login)
            return state.SkipWithError("no login window");
        const QString id = QString::number(login);
        const QString cashier = QString::fromUtf16(kDemoCashierId);
        const QString password = QString::fromUtf16(kDemoCashierPassword);
        if (!RunTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id})
            || !RunTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), cashier})
            || !RunTool({QStringLiteral("key"), QStringLiteral("Tab")})
            || !RunTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), password})
            || !RunTool({QStringLiteral("key"), QStringLiteral("Return")}))
            return state.SkipWithError("xdotool could not type the login");
        if (!watch.waitFor(QStringLiteral("POS 판매"), 60000))
            return state.SkipWithError("the sales screen did not open");
        const QString mainDb = terminal.dirs.filePath(QStringLiteral("data/main.db"));
        QDeadlineTimer settle(2000);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double empty = ResidentMiB(pos.pid());

        // Goods 1 to 150 as the scanner sends them, ten at a time.
        for (int n = 0; n < 150; n += 10) {
            QByteArray burst;
            for (int k = n + 1; k <= n + 10; ++k)
                burst += DemoGoodsBarcode(k).toLatin1() + '\r';
            scanner.writePeer(burst);
            QDeadlineTimer deadline(60000);
            while (LinesEntered(mainDb) < n + 10 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        const int lines = LinesEntered(mainDb);
        if (lines != 150)
            return state.SkipWithError(QStringLiteral("%1 of 150 lines entered").arg(lines).toLocal8Bit().constData());
        const double full = ResidentMiB(pos.pid());
        state.counters["rss_empty_MiB"] = empty;
        state.counters["rss_150_lines_MiB"] = full;
        std::printf("resident memory on the sales screen: %.1f MiB empty, %.1f MiB with a 150-line sale\n", empty, full);
    }
}
BENCHMARK(BM_SalesScreenResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
