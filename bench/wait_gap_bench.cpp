// The waits a cashier sits through, timed as the window lives them.
// FillStepGap: the goods' word index filled in the sales screen's idle steps, on the terminal's
// SQLite file and on a PostgreSQL main: the event loop's longest still time (goal 100 ms) and the
// whole fill beside the same index filled in one statement (goal 1.5).
// WaitPaintGap: each long wait with its window shown on an X display in a process of its own, the
// longest time a part of it uncovered by another window stayed unpainted (goal 250 ms) and its
// counts stood still (goal 1 s), the wait's time beside the engine's own read of the same rows.
// LoginToIndexReady: the login key to the sales screen painted with its goods' index whole,
// beside the engine's own copy of the same rows (and the index filled from them in one statement).
// Each checks what it read and wrote and fails otherwise; load: the machine's load average.
#include "bench_db.h"
#include "bench_end.h"
#include "master_store.h"
#include "native_bare.h"
#include "painted.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/cst_server.h"
#include "db/word_index.h"
#include "platform/grid.h"
#include "exchange/cst_download.h"
#include "exchange/purge_months.h"
#include "exchange/screen_exchange.h"
#include "sale/frm_log.h"
#include "sale/frm_main.h"
#include "sale/frm_msg_cst.h"
#include "sale/login_links.h"
#include "sale/login_sequence.h"
#include "sale/word_index_fill.h"
#include "support/isolated_dirs.h"
#include "support/scripted_services.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWaitGoods = 50000;
constexpr int kWaitCustomers = 150000;
// A large store's purge: 13 months of this many slips a month.
constexpr int kPurgeSlips = 30000;

bool AskedByName(int size)
{
    return benchmark::GetBenchmarkFilter().find(std::to_string(size)) != std::string::npos;
}

// Runs the event loop until done() or boundMs; false when the bound passed first. asleep: the loop
// sleeps between events as the application's own does (one spinning for events took its whole
// processor, and on a loaded machine the system then left it unscheduled for hundreds of ms: gaps
// the sales screen never has); something must then wake it within the bound (a timer).
bool LoopUntil(const std::function<bool()>& done, qint64 boundMs, bool asleep = false)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs)
            return false;
        if (asleep)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int64_t CountOf(Connection& conn, const QString& sql)
{
    return conn.query(sql).getInt64(0);
}

// ---- FillStepGap ----

// A catalogue of grocery goods on one engine, its word index left to fill.
struct FillStore : BenchDb {
    int goods;
    FillStore(DbEngine engine, int goodsCount)
        : BenchDb(engine, QStringLiteral("zfill_%1_%2").arg(QCoreApplication::applicationPid()).arg(goodsCount), u"fill.db"_qs),
          goods(goodsCount)
    {
        if (text.isEmpty())
            return;
        Connection c;
        c.open(text, ShareMode::Separate);
        CreateCatalogueTable(c, u"GdsCode"_qs, u"GdsCode"_qs, false);
        c.execute(FillSql(u"GdsCode"_qs, u"GdsCode"_qs, goods, GroceryGoods(engine), engine));
        if (engine == DbEngine::PostgreSQL)
            c.execute(u"ANALYZE GdsCode"_qs);
    }
};

// The index emptied with its fill mark, as a download that could not fill it leaves it.
void LeaveFillMark(Connection& c)
{
    TransScope t(c);
    SuspendGoodsWordIndex(c);
    ResetGoodsWordIndex(c);
    t.commit();
}

// Args: engine (0 the terminal's SQLite file, 1 a PostgreSQL main), goods. Past 200,000 only by name.
void BM_FillStepGap(benchmark::State& state)
{
    const DbEngine engine = state.range(0) == 0 ? DbEngine::SQLite : DbEngine::PostgreSQL;
    const int goods = int(state.range(1));
    if (goods > 200000 && !AskedByName(goods))
        return state.SkipWithError("takes many minutes: run it by name");
    FillStore* store = SharedStore<FillStore>(engine, goods);
    if (!store)
        return state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
    Connection c;
    c.open(store->text, ShareMode::Separate);
    double stepsNs = 0, oneNs = 0;
    qint64 longest = 0;
    int over = 0;
    int64_t gramsSteps = 0, gramsOne = 0;
    for (auto _ : state) {
        LeaveFillMark(c);
        LoopGaps gaps(100);
        QElapsedTimer t;
        gaps.start();
        t.start();
        StartGoodsWordIndexFill(c, {});
        // LoopGaps' 1 ms beat wakes the loop at least that often.
        const bool ended = LoopUntil([&] { return !GoodsWordIndexFillRunning(c); }, 3600 * 1000, true);
        stepsNs += double(t.nsecsElapsed());
        gaps.stop();
        longest = std::max(longest, gaps.longestMs());
        over += gaps.over();
        if (!ended || !GoodsWordIndexWhole(c))
            return state.SkipWithError("the steps did not leave the index whole");
        gramsSteps = CountOf(c, u"SELECT count(*) FROM GdsCodeGrams"_qs);
        if (engine == DbEngine::SQLite && CountOf(c, u"SELECT count(*) FROM GdsCodeWords"_qs) != goods)
            return state.SkipWithError("the steps left goods out of the word table");
        // The same index in one statement.
        LeaveFillMark(c);
        t.restart();
        FillGoodsWordIndex(c);
        oneNs += double(t.nsecsElapsed());
        if (!GoodsWordIndexWhole(c))
            return state.SkipWithError("the one-statement fill did not leave the index whole");
        gramsOne = CountOf(c, u"SELECT count(*) FROM GdsCodeGrams"_qs);
        if (gramsOne != gramsSteps)
            return state.SkipWithError("the steps and the one-statement fill wrote different grams");
    }
    const double n = double(state.iterations());
    state.counters["goods"] = goods;
    state.counters["grams"] = double(gramsSteps);
    state.counters["longest_gap_ms"] = double(longest);
    state.counters["gaps_over_100ms"] = over;
    state.counters["steps_s"] = stepsNs / n / 1e9;
    state.counters["one_statement_s"] = oneNs / n / 1e9;
    state.counters["ratio_to_one_statement"] = oneNs > 0 ? stepsNs / oneNs : 0;
    state.counters["goal_gap_ms"] = 100;
    state.counters["goal_ratio"] = 1.5;
    state.counters["load"] = BenchLoadAverage();
}
BENCHMARK(BM_FillStepGap)
    ->Args({0, 50000})
    ->Args({1, 50000})
    ->Args({0, 200000})
    ->Args({1, 200000})
    ->Args({0, 1000000})
    ->Args({1, 1000000})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// ---- WaitPaintGap ----

// What the sales screen needs to stand alone in a benchmark.
void SalesScreenState()
{
    WorkDate = {2021, 7, 15};
    LoginUser.LogID = QStringLiteral("demo");
    PosSettings.giSetPosNo = 3;
    PosSettings.giSetJulsa = 10;
}

enum Wait { LoginDownload, CodeReceiveDirect, CodeReceiveDumps, Purge, CustomerDownload };
// A wait's argument past this: the same wait into a PostgreSQL terminal.
constexpr int kPgTerminal = 10;

std::string WaitName(int w)
{
    static const char* names[] = {"login's download (dumps)", "CC, direct road", "CC, dumps road", "purge at the first activation",
                                  "customer download"};
    return w >= kPgTerminal ? std::string(names[w - kPgTerminal]) + ", PostgreSQL terminal" : names[w];
}

// The purge's work on SQLite's C library: the same base rows deleted and month tables dropped.
double BarePurgeNs(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "DELETE FROM PanChitT WHERE (PctYear<2021) OR (PctYear=2021 AND PctMon<=5)", nullptr, nullptr, nullptr);
    for (int i = 0; i < 12; ++i) {
        const QString sfx = MonthSuffix(MonthCode(2020 + (5 + i) / 12, (5 + i) % 12 + 1));
        for (const char* base : {"PanChit", "PanGods", "PanList", "PosLogs", "PanMoney"})
            sqlite3_exec(db, (QStringLiteral("DROP TABLE ") + QLatin1String(base) + sfx).toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    const double ns = double(t.nsecsElapsed());
    sqlite3_close(db);
    return ns;
}

// The wait's window in the child that runs it: how to run the wait and know its end, the part
// that shows its counts and a part that stays as it is (covered and uncovered by the watch).
struct WaitWindow {
    std::unique_ptr<QWidget> window;
    std::function<void()> run;
    std::function<bool()> done = [] { return true; };
    std::function<QRect()> counts;
    std::function<QRect()> still;
};

// A part of the window by its place in it.
QRect PartOf(QWidget* window, QWidget* part)
{
    return QRect(part->mapTo(window, QPoint(0, 0)), part->size());
}

// The sales screen's wait panel without its bar: the lines the purge and "CC" count on.
QRect PanelLines(frmMain* w)
{
    const QRect p = w->PanDeltFme->geometry();
    return QRect(p.x() + 6, p.y() + 16, p.width() - 12, p.height() / 2);
}

// The wait's window made and shown as the program shows it (the code receive and customer windows
// show themselves when their wait begins), on links the child opens to the stores the parent made.
WaitWindow MakeWaitWindow(int wait, const QString& mainText, const QString& localText)
{
    WaitWindow ww;
    PosConn.open(localText);
    MainConn = PosConn;
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = localText;
    PosOnLineMode = 1;
    switch (wait) {
    case LoginDownload: {
        auto* w = new frmLog;
        ww.window.reset(w);
        w->show();
        ww.run = [] { loginLinks().DownloadMasterData(); };
        ww.counts = [w] { return PartOf(w, w->SendMsgLbl); };
        ww.still = [w] { return PartOf(w, w->txtID); };
        break;
    }
    case CodeReceiveDirect: {
        auto* w = new frmMsgReceive;
        ww.window.reset(w);
        ww.run = [w] { w->show(); };
        ww.done = [w] { return w->result() == QDialog::Accepted; };
        ww.counts = [w] { return PartOf(w, w->MsgTextLbl); };
        ww.still = [w] { return PartOf(w, w->Label1); };
        break;
    }
    case CodeReceiveDumps:
    case Purge: {
        SalesScreenState();
        SalesScreenActivated = 1;
        auto* w = new frmMain;
        ww.window.reset(w);
        w->Form_Load();
        w->show();
        if (wait == Purge) {
            // Shown first; its first activation, the purge's, is what is timed.
            ww.run = [w] {
                SalesScreenActivated = 0;
                w->Form_Activate();
            };
        } else {
            ww.run = [] { screenExchange().DownloadMasterData(); };
        }
        ww.counts = [w] { return PanelLines(w); };
        ww.still = [w] {
            const QRect g = PartOf(w, w->vaSpread1);
            return QRect(g.right() - 220, g.bottom() - 140, 200, 120);
        };
        break;
    }
    case CustomerDownload: {
        CstServerConn.open(mainText, ShareMode::Separate);
        CstServerSettings.SupTrsNo = 12;
        CstServerState = 2;
        PosSettings.giSetCstAll = 0;
        auto* w = new frmMsgRecvCst;
        ww.window.reset(w);
        ww.run = [w] { w->show(); };
        ww.done = [w] { return w->result() == QDialog::Accepted; };
        ww.counts = [w] { return PartOf(w, w->MsgTextLbl); };
        ww.still = [w] { return PartOf(w, w->Label1); };
        break;
    }
    }
    return ww;
}

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// An X display for the waits' windows: DISPLAY, or an Xvfb of our own at 1024x768 (stopped at exit).
QString WaitDisplay(QString& error)
{
    static QProcess xvfb;
    static QString name = qEnvironmentVariable("DISPLAY");
    if (!name.isEmpty() || xvfb.state() != QProcess::NotRunning)
        return name;
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24")});
    QDeadlineTimer deadline(20000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && xvfb.state() != QProcess::NotRunning) {
        xvfb.waitForReadyRead(100);
        out += xvfb.readAllStandardOutput();
    }
    if (!out.contains('\n')) {
        error = QStringLiteral("Xvfb did not start (bash scripts/deps.sh --test)");
        return QString();
    }
    name = u':' + QString::fromLatin1(out.trimmed());
    static const struct Stop {
        ~Stop()
        {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        }
    } stop;
    return name;
}

// A line from a process that starts with prefix, within ms; empty when none came.
QString LineFrom(QProcess& p, const char* prefix, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (line.startsWith(QLatin1String(prefix)))
                return line;
        }
        if (p.state() == QProcess::NotRunning && !p.canReadLine())
            return QString();
        p.waitForReadyRead(100);
    }
    return QString();
}

// What the watch saw of one wait.
struct Watched {
    int uncovered = 0;
    qint64 unpaintedMs = 0;
    qint64 countsStillMs = 0;
    qint64 waitNs = 0;
    QString error;
};

// Runs the wait in a child on the X display (a new process, as the store's program is), watched
// from the screen by zevpos_wait_watch: parts of its window uncovered and timed until repainted,
// its counts looked at.
Watched WatchWaitInChild(int arg, const QString& mainText, const QString& localText)
{
    Watched w;
    const QString display = WaitDisplay(w.error);
    if (display.isEmpty())
        return w;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("ZEVPOS_BENCH_WAIT_CHILD"), QString::number(arg));
    env.insert(QStringLiteral("ZEVPOS_BENCH_WAIT_MAIN"), mainText);
    env.insert(QStringLiteral("ZEVPOS_BENCH_WAIT_LOCAL"), localText);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {});
    const QStringList window = LineFrom(child, "WINDOW ", 120000).split(u' ');
    if (window.size() != 4) {
        w.error = QStringLiteral("the wait's window did not come");
        child.kill();
        child.waitForFinished(5000);
        return w;
    }
    QProcess watch;
    QProcessEnvironment watchEnv = QProcessEnvironment::systemEnvironment();
    watchEnv.insert(QStringLiteral("DISPLAY"), display);
    watch.setProcessEnvironment(watchEnv);
    watch.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../zevpos_wait_watch")),
                {window[1], window[2], window[3], QStringLiteral("--bound"), QStringLiteral("600000")});
    if (LineFrom(watch, "watching", 20000).isEmpty()) {
        w.error = QStringLiteral("zevpos_wait_watch did not start");
        child.kill();
        child.waitForFinished(5000);
        return w;
    }
    child.write("go\n");
    const QStringList done = LineFrom(child, "DONE ", 900000).split(u' ');
    watch.closeWriteChannel();
    const QStringList seen = LineFrom(watch, "uncovered ", 60000).split(u' ');
    watch.waitForFinished(5000);
    child.waitForFinished(60000);
    if (done.size() != 3 || done[1] == u"-1") {
        w.error = QStringLiteral("the wait did not end");
        return w;
    }
    if (done[2] != u"0") {
        w.error = QStringLiteral("the wait put up a box");
        return w;
    }
    if (seen.size() < 8) {
        w.error = QStringLiteral("the watch saw nothing");
        return w;
    }
    w.waitNs = done[1].toLongLong();
    w.uncovered = seen[1].toInt();
    w.unpaintedMs = seen[3].toLongLong();
    w.countsStillMs = seen[5].toLongLong();
    return w;
}

} // namespace

// The child: the wait's window shown on the X display, its id and parts told ("WINDOW id still
// counts"), the wait run on "go", its time and boxes told ("DONE ns boxes").
bool RunWaitPaintChild(int& exitCode)
{
    const QString arg = qEnvironmentVariable("ZEVPOS_BENCH_WAIT_CHILD");
    if (arg.isEmpty())
        return false;
    exitCode = 0;
    platform::ScriptedServices services;
    IsolatedDirs dirs;
    const int wait = arg.toInt() % kPgTerminal;
    WaitWindow ww = MakeWaitWindow(wait, qEnvironmentVariable("ZEVPOS_BENCH_WAIT_MAIN"), qEnvironmentVariable("ZEVPOS_BENCH_WAIT_LOCAL"));
    QWidget* window = ww.window.get();
    window->winId();
    // A window shown before the wait is painted first, as the program's is.
    LoopUntil([&] { return !window->isVisible() || (window->windowHandle() && window->windowHandle()->isExposed()); }, 10000);
    LoopUntil([] { return false; }, 200);
    std::printf("WINDOW %llu %s %s\n", static_cast<unsigned long long>(window->winId()), qPrintable(RectText(ww.still())),
                qPrintable(RectText(ww.counts())));
    std::fflush(stdout);
    char go[16] = {};
    if (!std::fgets(go, sizeof go, stdin))
        return true;
    QElapsedTimer t;
    t.start();
    ww.run();
    const bool ended = LoopUntil(ww.done, 600 * 1000);
    const qint64 ns = t.nsecsElapsed();
    // The last of it painted before the watch ends.
    LoopUntil([] { return false; }, 100);
    std::printf("DONE %lld %d\n", ended ? static_cast<long long>(ns) : -1LL, int(services.msg.boxes.size()));
    std::fflush(stdout);
    ww.window.reset();
    CstServerConn.close();
    ClearDbState();
    return true;
}

namespace {

// Args: the wait (Wait), plus kPgTerminal for the same into a PostgreSQL terminal. The downloads
// from a PostgreSQL main of 50,000 goods and 150,000 customers into a terminal whose goods are new
// to it (the worst of a morning: the index filled inside the download); the purge of 12 of 13
// months of 30,000 slips; the customers from the customer server (the same PostgreSQL database).
// Each day's wait runs in a new process with its window on an X display (DISPLAY, else an Xvfb of
// its own at 1024x768), watched from the screen as the cashier sees it: a part of the window
// covered by another window and uncovered every second, the time until the program has painted
// it again; the part that shows the counts looked at every 50 ms.
void BM_WaitPaintGap(benchmark::State& state)
{
    const bool pgTerminal = state.range(0) >= kPgTerminal;
    const int wait = int(state.range(0)) % kPgTerminal;
    platform::ScriptedServices services;
    IsolatedDirs dirs;
    QTemporaryDir purgeDir;
    const QString purgeTemplate = wait == Purge ? PurgeTemplate(kPurgeSlips) : QString();
    MasterStore* store = wait == Purge ? nullptr : Masters(state, kWaitGoods, kWaitCustomers);
    if (wait != Purge && !store)
        return;
    // A terminal whose own database is on PostgreSQL, beside the store's main on the same cluster.
    std::optional<BenchDb> terminal;
    if (pgTerminal) {
        ClearDbState();
        terminal.emplace(DbEngine::PostgreSQL, QStringLiteral("zterm_%1").arg(QCoreApplication::applicationPid()), QString());
        PosConn.open(terminal->text);
        MainConn = PosConn;
        CreateTables();
        CreateCatalogueTable(PosConn, u"TrsMast"_qs, MasterTables(MonthCode(platform::Today().year(), platform::Today().month())).last());
    }
    const QString storeLocal = terminal ? terminal->text : store ? store->localText : QString();
    double waitNs = 0, bareNs = 0;
    qint64 unpainted = 0, still = 0;
    int uncovered = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        QString localText = storeLocal;
        std::function<int64_t()> count;
        const char* const tables[] = {"GdsCode", "BarCode", "CstCode"};
        if (store) {
            if (!PosConn.isOpen()) {
                PosConn.open(localText);
                MainConn = PosConn;
            }
            // Goods new to the terminal.
            PosConn.execute(u"DROP TABLE IF EXISTS GdsCode"_qs);
            CreateCatalogueTable(PosConn, u"GdsCode"_qs, u"GdsCode"_qs);
            if (wait == CustomerDownload)
                for (const char* t : {"CstCodeTs", "ZevRegistryTs"})
                    if (!TableExists(PosConn, QLatin1String(t)))
                        CreateCatalogueTable(PosConn, QLatin1String(t), QLatin1String(t));
            count = [] { return CountOf(PosConn, u"SELECT (SELECT count(*) FROM GdsCode) + (SELECT count(*) FROM BarCode) + "
                                                  "(SELECT count(*) FROM CstCode)"_qs); };
            if (wait == CustomerDownload)
                count = [] { return CountOf(PosConn, u"SELECT count(*) FROM CstCodeTs"_qs); };
        } else {
            const QString file = purgeDir.filePath(u"run.db"_qs);
            QFile::remove(file);
            QFile::copy(purgeTemplate, file);
            ConnParts l;
            l.driver = QStringLiteral("SQLite");
            l.database = file;
            localText = MakeConnText(l);
            count = [] { return CountOf(PosConn, u"SELECT count(*) FROM PanChitT"_qs); };
        }
        // The child opens its own links to the same databases.
        ClearDbState();
        const Watched seen = WatchWaitInChild(int(state.range(0)), store ? store->mainText : QString(), localText);
        if (!seen.error.isEmpty())
            return state.SkipWithError(seen.error.toStdString().c_str());
        waitNs += double(seen.waitNs);
        unpainted = std::max(unpainted, seen.unpaintedMs);
        still = std::max(still, seen.countsStillMs);
        uncovered += seen.uncovered;
        PosConn.open(localText);
        MainConn = PosConn;
        rows = count();
        if (wait == Purge) {
            if (rows != kPurgeSlips)
                return state.SkipWithError("the purge did not leave the last month's slips alone");
            ClearDbState();
            const QString file = purgeDir.filePath(u"bare.db"_qs);
            QFile::remove(file);
            QFile::copy(purgeTemplate, file);
            bareNs += BarePurgeNs(file);
            continue;
        }
        QElapsedTimer t;
        t.start();
        const long long read = wait == CustomerDownload ? BareRead(*store, tables + 2, 1) : BareRead(*store, tables, 3);
        bareNs += double(t.nsecsElapsed());
        const int64_t want = wait == CustomerDownload ? kWaitCustomers : store->goods + store->goods * 12 / 100 + kWaitCustomers;
        if (rows != want || read != want)
            return state.SkipWithError(QStringLiteral("the wait took %1 rows, the bare read %2, of the main's %3").arg(rows).arg(read).arg(want).toStdString().c_str());
    }
    ClearDbState();
    const double n = double(state.iterations());
    state.SetLabel(WaitName(int(state.range(0))));
    state.counters["rows"] = double(rows);
    state.counters["longest_unpainted_ms"] = double(unpainted);
    state.counters["uncovered"] = double(uncovered) / n;
    state.counters["counts_still_ms"] = double(still);
    state.counters["wait_s"] = waitNs / n / 1e9;
    state.counters["bare_s"] = bareNs / n / 1e9;
    state.counters["ratio_to_bare"] = bareNs > 0 ? waitNs / bareNs : 0;
    state.counters["goal_unpainted_ms"] = 250;
    state.counters["goal_still_ms"] = 1000;
    state.counters["load"] = BenchLoadAverage();
}
BENCHMARK(BM_WaitPaintGap)
    ->DenseRange(LoginDownload, CustomerDownload)
    ->Arg(kPgTerminal + LoginDownload)
    ->Arg(kPgTerminal + CodeReceiveDirect)
    ->Arg(kPgTerminal + CodeReceiveDumps)
    ->Arg(kPgTerminal + CustomerDownload)
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

// ---- LoginToIndexReady ----

// The login reaches the main and the terminal as a store's does; only the clock's web page is
// left out (no network here).
class NoWebLinks : public LoginLinks {
public:
    explicit NoWebLinks(LoginLinks& real) : real_(real) {}
    void SyncClockFromWeb() override {}
    void UploadOfflineSales() override { real_.UploadOfflineSales(); }
    bool DownloadMasterData() override { return real_.DownloadMasterData(); }
    bool ShowMsgReceive() override { return real_.ShowMsgReceive(); }
    void ShowDbSettings(QWidget* parent) override { real_.ShowDbSettings(parent); }
    void ShowSetup(QWidget* parent) override { real_.ShowSetup(parent); }
    void ShowRemoteSupport(QWidget* parent) override { real_.ShowRemoteSupport(parent); }
    void ShowSalesScreen() override { real_.ShowSalesScreen(); }

private:
    LoginLinks& real_;
};

void ResetLogin()
{
    UnloadMainScreen();
    ClearPosSettings();
    ClearLoginUser();
    ClearWorkDate();
    ClearLoginState();
    ClearDbState();
    ReleaseSingleInstance();
    SalesScreenActivated = 0;
}

// The cashier and the store's settings on the main.
void LoginRows(Connection& main)
{
    for (const char* t : {"LogOn", "PsnCode", "ZevRegistry"})
        main.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    main.execute(u"INSERT INTO PsnCode (PcdKey, PcdNo, PcdName) VALUES (7, 101, '김하나')"_qs);
    main.execute(u"INSERT INTO LogOn (LogID, LogPwd, LogPsnKey) VALUES ('demo', '1234', 7)"_qs);
    main.execute(u"INSERT INTO ZevRegistry (RegKey, RegInt) VALUES ('ZevMultiTable', 1), ('ZevMainVersion', 200)"_qs);
}

// Args: the main's engine (0 SQLite, a one-terminal store; 1 PostgreSQL), goods. A new terminal's
// first login of the day: its file empty, the download then fills the goods' index in one
// statement; the sales screen is ready when it has painted and the terminal's index (and the
// main's, online) is whole. Beside: the goods and barcodes copied by the engines' own libraries
// (bare_copy_s), and the index filled from them in one statement (bare_fill_s).
void BM_LoginToIndexReady(benchmark::State& state)
{
    const bool pg = state.range(0) == 1;
    const int goods = int(state.range(1));
    if (goods > kWaitGoods && !AskedByName(goods))
        return state.SkipWithError("takes minutes: run it by name");
    platform::ScriptedServices services;
    IsolatedDirs dirs;
    std::unique_ptr<SqliteMasterStore> liteStore;
    MasterStore* pgStore = nullptr;
    if (pg) {
        if (!(pgStore = Masters(state, goods)))
            return;
    } else {
        liteStore = std::make_unique<SqliteMasterStore>(goods);
    }
    const QString mainText = pg ? pgStore->mainText : liteStore->mainText;
    const QString localFile = pg ? pgStore->localFile : liteStore->localFile;
    const QString localText = pg ? pgStore->localText : liteStore->localText;
    ClearDbState();
    {
        Connection main;
        main.open(mainText, ShareMode::Separate);
        LoginRows(main);
        // The main's own index is whole before the day begins.
        if (!GoodsWordIndexWhole(main))
            FillGoodsWordIndex(main);
    }
    NoWebLinks links(loginLinks());
    SetLoginLinks(&links);
    const char* const tables[] = {"GdsCode", "BarCode"};
    double loginNs = 0, copyNs = 0, fillNs = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        ResetLogin();
        QFile::remove(localFile);
        QFile::remove(localFile + u"-wal"_qs);
        QFile::remove(localFile + u"-shm"_qs);
        PosSettings.gsSetMainDB = mainText;
        PosSettings.gsSetPosDB = localText;
        PosSettings.giSetPosNo = 3;
        SaveSettings();
        ClearPosSettings();
        frmLog w;
        w.Form_Load();
        w.show();
        LoopUntil([] { return false; }, 100);
        w.txtID->setText(u"demo"_qs);
        w.txtPwd->setText(u"1234"_qs);
        std::unique_ptr<WindowPaintGaps> paints;
        QElapsedTimer t, asked;
        t.start();
        w.cmdOK_Click();
        auto ready = [&] {
            if (!paints) {
                // The sales screen, once shown: its paints counted from then on.
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (qobject_cast<frmMain*>(top) && top->isVisible()) {
                        paints = std::make_unique<WindowPaintGaps>(top);
                        paints->start();
                    }
                return false;
            }
            // Asked at most every 20 ms: the asking must not slow what it waits for.
            if (paints->paints() == 0 || (asked.isValid() && asked.elapsed() < 20))
                return false;
            asked.start();
            return GoodsWordIndexWhole(PosConn) && (MainConn.sharesWith(PosConn) || GoodsWordIndexWhole(MainConn));
        };
        const bool reached = LoopUntil(ready, 1800 * 1000);
        loginNs += double(t.nsecsElapsed());
        if (!reached || !w.loggedIn())
            return state.SkipWithError("the login did not reach a sales screen with its index whole");
        for (const platform::MsgCall& box : services.msg.boxes)
            return state.SkipWithError(("a box: " + box.text.toStdString()).c_str());
        rows = CountOf(PosConn, u"SELECT (SELECT count(*) FROM GdsCode) + (SELECT count(*) FROM BarCode)"_qs);
        paints.reset();
        ResetLogin();
        // The engines' own copy of the same rows into the same tables, made without the index.
        {
            Connection local;
            local.open(localText, ShareMode::Separate);
            for (const char* table : tables) {
                local.execute(QStringLiteral("DROP TABLE ") + QLatin1String(table));
                CreateCatalogueTable(local, QLatin1String(table), QLatin1String(table), false);
            }
        }
        t.restart();
        const long long copied = pg ? BareCopy(*pgStore, tables, 2) : BareSqliteCopy(*liteStore, tables, 2);
        copyNs += double(t.nsecsElapsed());
        if (copied != rows || rows != goods + goods * 12 / 100)
            return state.SkipWithError("the login or the bare copy did not take the main's goods and barcodes");
        Connection local;
        local.open(localText, ShareMode::Separate);
        t.restart();
        FillGoodsWordIndex(local);
        fillNs += double(t.nsecsElapsed());
    }
    ResetLogin();
    SetLoginLinks(nullptr);
    const double n = double(state.iterations());
    state.counters["goods"] = goods;
    state.counters["rows"] = double(rows);
    state.counters["login_s"] = loginNs / n / 1e9;
    state.counters["bare_copy_s"] = copyNs / n / 1e9;
    state.counters["bare_fill_s"] = fillNs / n / 1e9;
    state.counters["ratio_to_copy"] = copyNs > 0 ? loginNs / copyNs : 0;
    state.counters["ratio_to_copy_and_fill"] = copyNs > 0 ? loginNs / (copyNs + fillNs) : 0;
    state.counters["load"] = BenchLoadAverage();
}
BENCHMARK(BM_LoginToIndexReady)
    ->Args({0, kWaitGoods})
    ->Args({1, kWaitGoods})
    ->Args({1, 1000000})
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

} // namespace
