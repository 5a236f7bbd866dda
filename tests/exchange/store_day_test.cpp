// A store's day on three terminals through a server outage: each terminal a process of its own
// (tools/zevpos_sale_peer in its command mode) with its own settings and data folders and SQLite
// file, reaching the main database through its own relay; in the first day terminal 4 is the real
// program driven through its windows (day_gui_terminal.h). Terminals 3 and 13 share the last digit
// of their number. Morning logins with the day's master download (the day's goods on every
// terminal, the download once a day), online sales (the morning's by card through the networks'
// simulator), the server lost, offline sales in cash and, on terminal 3, a cash drop, an interim
// closing and a closing, the server back, one terminal uploading while the others sell (one still
// offline) with its upload cut once, every closing with its report printed to a file. The store's
// customers are kept on a customer server (another database of the cluster, reached through the
// same relays): every second sale is a member's, posted there online and staged offline. Then the
// books: every sale and every closing on the main database once, the member's sales on the
// customer server once and the member's totals raised by each once.
// PostgreSQL only (the relays cut network links).
#include "support/test_paths.h"
#include "exchange/upload_fixture.h"

#include "support/table_rows.h"
#include "support/tcp_relay.h"

#include "core/cp949.h"
#include "core/values.h"
#include "core/scrambler.h"
#include "db/conn_text.h"
#include "db/cst_server.h"
#include "exchange/master_download.h"
#include "exchange/server_tables.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

// The day's clock: each terminal's line goes to the test's output with the second it came, so a
// slow step shows where a long run spent its time.
QElapsedTimer& DayClock()
{
    static QElapsedTimer clock;
    return clock;
}

// One terminal: its relay, its folders and its process, driven one command at a time.
class DayTerminal {
public:
    DayTerminal(int pos, int psn, const QString& mainText, const QString& cstText, const QString& dir)
        : pos(pos), psn(psn), dir_(dir), cstDb_(ParseConnText(cstText).database)
    {
        const auto [host, port] = ConnServer(mainText);
        relay = std::make_unique<TcpRelay>(host, port);
        relayed_ = RelayedConnText(mainText, *relay);
        QDir(dir).mkpath(u"config"_s);
        QDir(dir).mkpath(u"data"_s);
    }
    virtual ~DayTerminal()
    {
        // Killed by its own process handle, never by name.
        if (proc_ && proc_->state() != QProcess::NotRunning) {
            proc_->kill();
            proc_->waitForFinished(10000);
        }
    }
    virtual QString local() const { return dir_ + u"/pos.sqlite"_s; }
    // The printer port as a file: the closing reports.
    virtual QString printer() const { return dir_ + u"/data/report.prn"_s; }
    // The real program (day_gui_terminal.h): it pays by card as its script chooses and tells no
    // download of its own.
    virtual bool gui() const { return false; }

    // Starts (or starts again) the terminal's process, its sales indexed from first on.
    virtual bool start(const QString& date, int first)
    {
        proc_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ZEVPOS_CONFIG_DIR"_s, dir_ + u"/config"_s);
        env.insert(u"ZEVPOS_DATA_DIR"_s, dir_ + u"/data"_s);
        proc_->setProcessEnvironment(env);
        proc_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_->start(QCoreApplication::applicationDirPath() + u"/../zevpos_sale_peer"_s,
                     {u"--main"_s, relayed_, u"--local"_s, local(), u"--pos"_s, QString::number(pos), u"--psn"_s,
                      QString::number(psn), u"--date"_s, date, u"--from"_s, QString::number(first), u"--cst-db"_s, cstDb_,
                      u"--cst-port"_s, QString::number(relay->port()), u"--printer"_s, printer(), u"--commands"_s});
        return proc_->waitForStarted(30000);
    }
    virtual void send(const QString& line)
    {
        proc_->write((line + u'\n').toUtf8());
        proc_->waitForBytesWritten(10000);
    }
    // Reads lines until one starts with any of the prefixes; false when the process ends first or
    // the bound passes.
    bool waitLine(const QStringList& prefixes, QString* found = nullptr)
    {
        QDeadlineTimer deadline(boundMs);
        for (;;) {
            while (proc_->canReadLine()) {
                const QString line = QString::fromUtf8(proc_->readLine()).trimmed();
                lines << line;
                std::fprintf(stderr, "[%7.1f s] %d: %s\n", double(DayClock().elapsed()) / 1000.0, pos, qPrintable(line));
                for (const QString& p : prefixes)
                    if (line.startsWith(p)) {
                        if (found)
                            *found = line;
                        return true;
                    }
            }
            if (deadline.hasExpired() || proc_->state() == QProcess::NotRunning)
                return false;
            proc_->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        }
    }
    // A command to its end: true for "DONE command".
    bool finish(const QString& command, QString* found = nullptr)
    {
        const QString word = command.section(u' ', 0, 0);
        QString line;
        if (!waitLine({u"DONE "_s + word, u"FAIL "_s + word}, &line))
            return false;
        if (found)
            *found = line;
        return line.startsWith(u"DONE"_s);
    }
    bool run(const QString& command)
    {
        send(command);
        return finish(command);
    }
    void kill()
    {
        proc_->kill();
        proc_->waitForFinished(10000);
    }
    // After "quit": true once the process has ended by itself.
    bool ended() { return proc_->waitForFinished(60000) && proc_->exitStatus() == QProcess::NormalExit; }
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& l : lines)
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QString output() const { return lines.join(u'\n'); }

    const int pos, psn;
    int boundMs = 240000;   // for one command's answer
    std::unique_ptr<TcpRelay> relay;
    QStringList lines;
    std::vector<QString> closings;   // the total of each closing, as the closing computed it
    int interimDetails = -1;         // the slips of the interim closing, when one was saved
    int cardSales = 0;               // sales paid by card (online only: offline no card is approved)
    QString saleStamp = u"PctChk"_s;   // what tells the terminal's sales apart on main

protected:
    QString dir_, cstDb_, relayed_;
    std::unique_ptr<QProcess> proc_;
};

#include "exchange/day_gui_terminal.h"   // after DayTerminal

enum class UploadFault { CutMidway, CutAtLastSlipCommit, KilledMidway };

class StoreDayTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!isPostgres())
            GTEST_SKIP() << "the relays cut network links";
        // The day waits on its terminals, their relays and the real program step by step: on a
        // machine busy with builds each of them waits for the processor at every step. Where it
        // may (as root), the day and all it starts go ahead of that batch work, further than the
        // end-to-end runs (nice -5): it is three terminals and the real program at once, and took
        // a sixth less time so beside a build. Elsewhere it runs as before.
        setpriority(PRIO_PROCESS, 0, -10);
        const QDate today = QDate::currentDate();
        date = today.toString(u"yyyyMMdd"_s);
        sfx = MonthSuffix(MonthCode(today.year(), today.month()));
    }
    void TearDown() override
    {
        MainConn.close();
        PosConn.close();
        CstServerConn.close();
        DbTest::TearDown();
    }

    // The main database as the store's server holds it in the morning.
    QString makeMain()
    {
        const QString mainText = makeDatabase();
        MainConn.open(mainText, ShareMode::Separate);
        PosConn.open(u"server=;driver={SQLite};uid=;pwd=;database="_s + dirs.filePath(u"setup.sqlite"_s), ShareMode::Separate);
        CreateTables();
        for (const char* t : {"ZevRegistry", "CstCode", "PsnCode", "TrsCode", "WatChit", "WatGods", "ComCode"})
            if (!SchemaTableExists(MainConn, QLatin1String(t)))
                CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        const QDate today = QDate::currentDate();
        EnsureMonthTables(int16_t(today.year() % 100 * 100 + today.month()));
        // The masters of the morning's download, the day's goods and prices among them.
        for (const QString& t : MasterTables(MonthCode(today.year(), today.month())))
            if (!SchemaTableExists(MainConn, t))
                CreateCatalogueTable(MainConn, t.startsWith(u"TrsMast"_s) ? u"TrsMast"_s : t, t);
        for (int key : kNewGoods)
            testrows::InsertRow(MainConn, u"GdsCode"_s,
                                {{u"GcdKey"_s, key}, {u"GcdNo"_s, key}, {u"GcdName"_s, QStringLiteral("오늘'상품%1").arg(key)},
                                 {u"GcdSalega"_s, key * 10}});
        MainConn.close();
        PosConn.close();
        // The customer server with the member: 10 visits, 1000 won of sales; his card, which the
        // customer search hands to the sale.
        cstText = makeDatabase();
        CstServerConn.open(cstText, ShareMode::Separate);
        // ComCode: the link's probe reads it.
        for (const char* t : {"CstCode", "ZevRegistry", "ComCode"})
            CreateCatalogueTable(CstServerConn, QLatin1String(t), QLatin1String(t));
        EnsureServerTables(int16_t(today.year() % 100 * 100 + today.month()));
        testrows::InsertRow(CstServerConn, u"CstCode"_s,
                            {{u"CcdKey"_s, kMember}, {u"CcdNo"_s, 1005}, {u"CcdName"_s, u"단골'손님"_s},
                             {u"CcdBarcode"_s, u"2900000010055"_s}, {u"CcdSss1"_s, 12},
                             {u"CcdTcnt"_s, 10}, {u"CcdTvelda"_s, 1000}, {u"CcdCnt"_s, 10}, {u"CcdVelda"_s, 1000}});
        CstServerConn.close();
        return mainText;
    }
    static constexpr int kMember = 5;
    static constexpr int kNewGoods[] = {901, 902, 903};
    static constexpr int kDrop = 500;   // terminal 3's cash drop, taken offline

    // The day with sales per phase on each terminal; the upload of terminal 3 meets fault.
    void runDay(int perPhase, UploadFault fault);
    void checkBooks(std::vector<std::unique_ptr<DayTerminal>>& terminals, const QString& mainText);

    IsolatedDirs dirs;
    QString date, sfx, cstText;
    int days_ = 0;
};

void StoreDayTest::runDay(const int k, const UploadFault fault)
{
    DayClock().start();
    const QString mainText = makeMain();
    std::fprintf(stderr, "[%7.1f s] the main database and the customer server made\n", double(DayClock().elapsed()) / 1000.0);
    ++days_;   // each day on terminals of its own
    std::vector<std::unique_ptr<DayTerminal>> t;
    const std::pair<int, int> who[] = {{3, 31}, {13, 32}, {4, 33}};
    for (const auto& [pos, psn] : who) {
        const QString dir = dirs.filePath(QStringLiteral("day%1/pos%2").arg(days_).arg(pos));
        // Terminal 4, which sells on offline while another uploads, is the real program in the
        // small day whose upload is cut midway.
        if (pos == 4 && fault == UploadFault::CutMidway && k <= 10 && DayGuiTerminal::Available())
            t.push_back(std::make_unique<DayGuiTerminal>(pos, psn, mainText, cstText, dir));
        else
            t.push_back(std::make_unique<DayTerminal>(pos, psn, mainText, cstText, dir));
        ASSERT_TRUE(t.back()->relay->started()) << t.back()->relay->error().toStdString();
        // An upload of the offline part of the day: a few seconds a slip at most, sanitized.
        t.back()->boundMs = std::max(240000, k * 3 * 3000);
        ASSERT_TRUE(t.back()->start(date, 1));
    }
    DayTerminal &a = *t[0], &b = *t[1], &c = *t[2];
    auto all = [&](const QString& command) {
        for (auto& x : t)
            x->send(command);
        for (auto& x : t)
            ASSERT_TRUE(x->finish(command)) << x->pos << ": " << x->output().toStdString();
    };
    auto close = [&](DayTerminal& x) {
        x.send(u"close"_s);
        QString line;
        ASSERT_TRUE(x.waitLine({u"CLOSED"_s, u"FAIL close"_s}, &line) && line.startsWith(u"CLOSED"_s)) << x.output().toStdString();
        x.closings.push_back(line.section(u' ', 2, 2));
        ASSERT_TRUE(x.finish(u"close"_s));
    };

    // Morning: every terminal logs in online and sells by card.
    all(u"login"_s);
    all(QStringLiteral("sell %1 member %2 card").arg(k).arg(kMember));
    for (auto& x : t)
        x->cardSales += x->gui() ? 0 : k;
    for (auto& x : t)
        EXPECT_EQ(x->count(u"OFFLINE"_s), 0) << x->pos;

    // The server is lost: every link reset, none made again.
    for (auto& x : t) {
        ASSERT_TRUE(x->relay->refuse());
        ASSERT_TRUE(x->relay->resetAll());
    }
    all(QStringLiteral("sell %1 member %2").arg(k).arg(kMember));
    // Terminal 3's cashier takes a cash drop and an interim closing offline, then closes and
    // sells on.
    ASSERT_TRUE(a.run(QStringLiteral("drop %1").arg(kDrop))) << a.output().toStdString();
    {
        a.send(u"interim"_s);
        QString line;
        ASSERT_TRUE(a.waitLine({u"INTERIM"_s, u"FAIL interim"_s}, &line) && line.startsWith(u"INTERIM"_s)) << a.output().toStdString();
        ASSERT_TRUE(a.finish(u"interim"_s));
        a.interimDetails = line.section(u' ', 2, 2).toInt();
        EXPECT_EQ(a.interimDetails, 2 * k);   // the morning's sales and the offline ones
    }
    ASSERT_NO_FATAL_FAILURE(close(a));
    ASSERT_TRUE(a.run(QStringLiteral("sell %1 member %2").arg(k).arg(kMember))) << a.output().toStdString();
    for (auto& x : t) {
        EXPECT_EQ(x->count(u"OFFLINE"_s), 1) << x->pos << ": " << x->output().toStdString();
        EXPECT_EQ(x->count(u"MSG 오프라인으로 전환합니다 !"_s), 1) << x->pos;
        EXPECT_EQ(x->count(u"MSG 통합고객 오프라인으로 전환합니다 !"_s), 1) << x->pos;
    }

    // The server is back. Terminal 13 logs in again and sells; terminal 4 sells on offline while
    // terminal 3 uploads, its upload cut once.
    for (auto& x : t)
        ASSERT_TRUE(x->relay->pass());
    ASSERT_TRUE(b.run(u"login"_s)) << b.output().toStdString();
    b.send(QStringLiteral("sell %1 member %2 card").arg(k).arg(kMember));
    b.cardSales += b.gui() ? 0 : k;
    c.send(QStringLiteral("sell %1 member %2").arg(k).arg(kMember));
    const int offlineSlipsOfA = 2 * k;
    const int holdAt = fault == UploadFault::CutAtLastSlipCommit ? offlineSlipsOfA : std::max(1, offlineSlipsOfA / 2);
    a.send(QStringLiteral("login hold %1").arg(holdAt));
    ASSERT_TRUE(a.waitLine({u"HELD"_s})) << a.output().toStdString();
    if (fault == UploadFault::KilledMidway) {
        a.kill();
        ASSERT_TRUE(a.start(date, 1000));
    } else {
        ASSERT_TRUE(a.relay->resetAll());
        a.send(u"go"_s);
        EXPECT_FALSE(a.finish(u"login"_s)) << "the upload was not cut: " << a.output().toStdString();
    }
    ASSERT_TRUE(a.run(u"login"_s)) << a.output().toStdString();
    ASSERT_TRUE(b.finish(u"sell"_s)) << b.output().toStdString();
    ASSERT_TRUE(c.finish(u"sell"_s)) << c.output().toStdString();
    EXPECT_EQ(c.count(u"OFFLINE"_s), 1);
    ASSERT_TRUE(c.run(u"login"_s)) << c.output().toStdString();

    // Evening: every cashier closes.
    for (auto& x : t)
        ASSERT_NO_FATAL_FAILURE(close(*x));
    // The terminals quit, then their relays end, side by side: each is a sanitized program whose
    // leak check at its exit takes a while on a busy machine.
    for (auto& x : t)
        x->send(u"quit"_s);
    for (auto& x : t)
        EXPECT_TRUE(x->ended()) << x->pos;
    for (auto& x : t)
        x->relay->end();
    std::fprintf(stderr, "[%7.1f s] every terminal quit\n", double(DayClock().elapsed()) / 1000.0);
    checkBooks(t, mainText);
    std::fprintf(stderr, "[%7.1f s] the books checked\n", double(DayClock().elapsed()) / 1000.0);
}

void StoreDayTest::checkBooks(std::vector<std::unique_ptr<DayTerminal>>& terminals, const QString& mainText)
{
    MainConn.open(mainText, ShareMode::Separate);
    CstServerConn.open(cstText, ShareMode::Separate);
    auto one = [](Connection& conn, const QString& sql, const SqlArgs& args = {}) {
        return conn.query(sql, args).getMoney(0).toString().toStdString();
    };
    for (auto& x : terminals) {
        SCOPED_TRACE(x->pos);
        PosConn.open(u"server=;driver={SQLite};uid=;pwd=;database="_s + x->local(), ShareMode::Separate);
        const SqlArgs pos{x->pos};
        // Slips, lines and tenders on main as the terminal's own copies hold them.
        EXPECT_EQ(one(MainConn, u"SELECT count(*) FROM PanChit"_s + sfx + u" WHERE PctPosNo=?"_s, pos),
                  one(PosConn, u"SELECT count(*) FROM PanChitT"_s + sfx));
        EXPECT_EQ(one(MainConn, u"SELECT sum(PctHab) FROM PanChit"_s + sfx + u" WHERE PctPosNo=?"_s, pos),
                  one(PosConn, u"SELECT sum(PctHab) FROM PanChitT"_s + sfx));
        EXPECT_EQ(one(MainConn, u"SELECT count(*) FROM PanGods"_s + sfx + u" g JOIN PanChit"_s + sfx
                                    + u" c ON c.PctDate=g.PcgDate AND c.PctChtNo=g.PcgChtNo WHERE c.PctPosNo=?"_s,
                      pos),
                  one(PosConn, u"SELECT count(*) FROM PanGodsT"_s + sfx));
        EXPECT_EQ(one(MainConn, u"SELECT sum(g.PcgGum) FROM PanGods"_s + sfx + u" g JOIN PanChit"_s + sfx
                                    + u" c ON c.PctDate=g.PcgDate AND c.PctChtNo=g.PcgChtNo WHERE c.PctPosNo=?"_s,
                      pos),
                  one(PosConn, u"SELECT sum(PcgGum) FROM PanGodsT"_s + sfx));
        EXPECT_EQ(one(MainConn, u"SELECT count(*) FROM PanList"_s + sfx + u" WHERE PclPosNo=?"_s, pos),
                  one(PosConn, u"SELECT count(*) FROM PanListT"_s + sfx));
        EXPECT_EQ(one(MainConn, u"SELECT sum(PclGum01) FROM PanList"_s + sfx + u" WHERE PclPosNo=?"_s, pos),
                  one(PosConn, u"SELECT sum(PclGum01) FROM PanListT"_s + sfx));
        // Card tenders: the card slips, their amounts and the card shares of their lines.
        if (!x->gui()) {
            EXPECT_EQ(one(PosConn, u"SELECT count(*) FROM PanChitT"_s + sfx + u" WHERE PctCard<>0 AND PctCmitNo<>''"_s),
                      std::to_string(x->cardSales));
        }
        for (const char* what : {"count(*)", "sum(PctCard)"})
            EXPECT_EQ(one(MainConn, u"SELECT "_s + QLatin1String(what) + u" FROM PanChit"_s + sfx + u" WHERE PctPosNo=? AND PctCard<>0"_s, pos),
                      one(PosConn, u"SELECT "_s + QLatin1String(what) + u" FROM PanChitT"_s + sfx + u" WHERE PctCard<>0"_s))
                << what;
        EXPECT_EQ(one(MainConn, u"SELECT sum(g.PcgCardgum) FROM PanGods"_s + sfx + u" g JOIN PanChit"_s + sfx
                                    + u" c ON c.PctDate=g.PcgDate AND c.PctChtNo=g.PcgChtNo WHERE c.PctPosNo=?"_s,
                      pos),
                  one(PosConn, u"SELECT sum(PcgCardgum) FROM PanGodsT"_s + sfx));
        // Every sale once, as the terminal wrote it (its stamp: a headless one's index in PctChk).
        EXPECT_EQ(one(MainConn, u"SELECT count(DISTINCT "_s + x->saleStamp + u") FROM PanChit"_s + sfx + u" WHERE PctPosNo=?"_s, pos),
                  one(MainConn, u"SELECT count(*) FROM PanChit"_s + sfx + u" WHERE PctPosNo=?"_s, pos));
        // Nothing left unsent or staged.
        for (const QString& sql : {u"SELECT count(*) FROM PanChit"_s + sfx + u" WHERE PctJunsong=0"_s,
                                   u"SELECT count(*) FROM PanGods"_s + sfx + u" WHERE PcgJunsong=0"_s,
                                   u"SELECT count(*) FROM PosLogs"_s + sfx + u" WHERE PlgSss1=0"_s,
                                   u"SELECT count(*) FROM TemData"_s, u"SELECT count(*) FROM PanChitOff"_s,
                                   u"SELECT count(*) FROM PanListOff"_s})
            EXPECT_EQ(one(PosConn, sql), "0") << sql.toStdString();
        // An audit row of every sale once.
        EXPECT_EQ(one(MainConn, u"SELECT count(*) FROM PosLogs"_s + sfx + u" WHERE PlgPosNo=? AND PlgSel=9"_s, pos),
                  one(PosConn, u"SELECT count(*) FROM PanChitT"_s + sfx));
        // Each closing once, with the totals the closing computed.
        Recordset rs = MainConn.query(u"SELECT TemHab FROM TemData WHERE TemPosNo=? ORDER BY TemWrtTime, TemChtNo"_s, pos);
        std::vector<QString> summaries;
        for (; !rs.eof(); rs.moveNext())
            summaries.push_back(rs.getMoney(0).toString());
        EXPECT_EQ(summaries, x->closings);
        // The member's sales on the customer server as on main.
        for (const char* what : {"count(*)", "sum(PctHab)"})
            EXPECT_EQ(one(CstServerConn, u"SELECT "_s + QLatin1String(what) + u" FROM PanChitT"_s + sfx + u" WHERE PctPosNo=?"_s, pos),
                      one(MainConn, u"SELECT "_s + QLatin1String(what) + u" FROM PanChit"_s + sfx + u" WHERE PctPosNo=? AND PctCstKey=?"_s,
                          {x->pos, kMember}))
                << what;
        for (const char* t : {"PanChitOn", "PanListOn"})
            EXPECT_EQ(one(PosConn, u"SELECT count(*) FROM "_s + QLatin1String(t)), "0") << t;
        // The morning's download, once a day: the day's goods and prices on the terminal.
        // (The real terminal tells no download: its goods show it.)
        const QStringList downloads = x->lines.filter(QRegularExpression(u"^DOWNLOAD "_s));
        if (!x->gui()) {
            EXPECT_EQ(downloads.size(), 1) << x->output().toStdString();
            EXPECT_EQ(downloads.value(0).section(u' ', 2, 2), u"0"_s) << "tables kept old rows: " << x->output().toStdString();
        }
        EXPECT_EQ(one(PosConn, u"SELECT count(*) FROM GdsCode WHERE GcdKey IN (901, 902, 903) AND GcdName LIKE '오늘''상품%'"_s), "3");
        EXPECT_EQ(one(PosConn, u"SELECT sum(GcdSalega) FROM GdsCode WHERE GcdKey IN (901, 902, 903)"_s), "27060");
        // The cash drops in the closings on main as the terminal's float log holds them.
        EXPECT_EQ(one(MainConn, u"SELECT sum(TemMnyDpsGum) FROM TemData WHERE TemPosNo=?"_s, pos),
                  one(PosConn, u"SELECT sum(IntMidGum) FROM InitGumLog WHERE IntPsnKey=? AND IntGuBun=0 AND IntGuBun1<>3"_s, {x->psn}));
        // The interim closing stays on the terminal; each slip it names is on main once.
        if (x->interimDetails >= 0) {
            EXPECT_EQ(one(PosConn, u"SELECT count(*) FROM TemChit WHERE TemPsnKey=?"_s, {x->psn}), "1");
            Recordset details = PosConn.query(u"SELECT c.PctChk FROM TemDetail d JOIN PanChitT"_s + sfx
                                              + u" c ON c.PctDate=d.TmdPctDate AND c.PctChtNo=d.TmdPctChtNo WHERE d.TmdPsnKey=?"_s,
                                              {x->psn});
            EXPECT_EQ(details.recordCount(), x->interimDetails);
            for (; !details.eof(); details.moveNext())
                EXPECT_EQ(one(MainConn, u"SELECT count(*) FROM PanChit"_s + sfx + u" WHERE PctPosNo=? AND PctChk=?"_s,
                              {x->pos, details.getMoney(0)}),
                          "1");
        }
        // No audit row twice on main. A doubled upload stores a row again under the next
        // sequence, so rows alike but for it are counted: as many as the terminal holds of the row
        // (it keeps the rows it wrote offline), one when it wrote the row online. (The real program
        // writes rows alike in one second on different grid rows: the row is part of what is alike.)
        const QString alike = u"PlgDate, PlgChtNo, PlgTime, PlgNo, PlgPosNo, PlgPsnKey, PlgSel, PlgText1, PlgText2, PlgText3"_s;
        for (Recordset rs = MainConn.query(u"SELECT "_s + alike + u", count(*) FROM PosLogs"_s + sfx + u" WHERE PlgPosNo=? GROUP BY "_s
                                               + alike + u" HAVING count(*) > 1"_s,
                                           {x->pos});
             !rs.eof(); rs.moveNext()) {
            SqlArgs args;
            QStringList where, row;
            for (const QString& c : alike.split(u", "_s)) {
                const bool text = c.startsWith(u"PlgText"_s) || c == u"PlgDate"_s || c == u"PlgTime"_s;
                where << (text ? u"COALESCE("_s + c + u", '')=?"_s : c + u"=?"_s);
                row << rs.getText(c);
                if (text)
                    args.push_back(rs.getText(c));
                else
                    args.push_back(rs.getMoney(c));
            }
            const int local = PosConn.query(u"SELECT count(*) FROM PosLogs"_s + sfx + u" WHERE "_s + where.join(u" AND "_s), args).getInt(0);
            EXPECT_LE(rs.getInt(10), std::max(1, local)) << row.join(u" | "_s).toStdString();
        }
        if (const auto* gui = dynamic_cast<const DayGuiTerminal*>(x.get()))
            gui->checkPrinted(PosConn.query(u"SELECT count(*) FROM PanChitT"_s + sfx).getInt(0));
        // Each closing's report in the printer file, with the total the closing computed.
        QFile printed(x->printer());
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << x->printer().toStdString();
        const QString report = FromCp949(printed.readAll());
        EXPECT_EQ(report.count(u"판매합계 : "_s), int(x->closings.size()));
        for (const QString& total : x->closings)
            EXPECT_TRUE(report.contains(QRegularExpression(u"판매합계 : +"_s + QRegularExpression::escape(FmtMoney(CurNz(total), 0)) + u"(?![0-9,])"_s)))
                << total.toStdString();
        if (x->pos == 3) {
            EXPECT_TRUE(report.contains(QRegularExpression(u"중간출금 : +"_s + FmtMoney(Currency::fromInt(kDrop), 0) + u"(?![0-9,])"_s)));
        }
        PosConn.close();
    }
    // The member's totals raised by each sale once.
    EXPECT_NE(one(CstServerConn, u"SELECT count(*) FROM PanChitT"_s + sfx), "0");
    EXPECT_EQ(one(CstServerConn, u"SELECT CcdTcnt - 10 FROM CstCode WHERE CcdKey=?"_s, {kMember}),
              one(CstServerConn, u"SELECT count(*) FROM PanChitT"_s + sfx));
    // Each sale raises the amount by its points base as its tender list carries it (the real
    // program's is what earns points; a headless terminal's is the whole sale).
    EXPECT_EQ(one(CstServerConn, u"SELECT CcdTvelda - 1000 FROM CstCode WHERE CcdKey=?"_s, {kMember}),
              one(CstServerConn, u"SELECT sum(PclGum01) FROM PanListT"_s + sfx));
    EXPECT_EQ(one(CstServerConn, u"SELECT count(*) FROM PanListT"_s + sfx), one(CstServerConn, u"SELECT count(*) FROM PanChitT"_s + sfx));
    EXPECT_EQ(one(CstServerConn, u"SELECT count(*) FROM (SELECT PctDate, PctPosNo, PctChtNo FROM PanChitT"_s + sfx
                                     + u" GROUP BY PctDate, PctPosNo, PctChtNo HAVING count(*) > 1) x"_s),
              "0");
    CstServerConn.close();
    // No natural key twice on main: a slip by its number, or by its terminal, cashier and stamp.
    EXPECT_EQ(one(MainConn, u"SELECT count(*) FROM (SELECT PctDate, PctChtNo FROM PanChit"_s + sfx
                                + u" GROUP BY PctDate, PctChtNo HAVING count(*) > 1) x"_s),
              "0");
    for (auto& x : terminals)
        EXPECT_EQ(one(MainConn, u"SELECT count(*) FROM (SELECT "_s + x->saleStamp + u" FROM PanChit"_s + sfx + u" WHERE PctPosNo=? GROUP BY "_s
                                    + x->saleStamp + u" HAVING count(*) > 1) x"_s,
                      {x->pos}),
                  "0")
            << x->pos;
    MainConn.close();
}

// Every sale and closing on the books once, whatever cuts the upload; each cut is a day of its own,
// so the three spread over the cores.
TEST_P(StoreDayTest, EverySaleAndClosingOnTheBooksOnceWhenTheUploadIsCutMidway)
{
    runDay(4, UploadFault::CutMidway);
}

TEST_P(StoreDayTest, EverySaleAndClosingOnTheBooksOnceWhenTheUploadIsCutAtItsLastSlipsCommit)
{
    runDay(4, UploadFault::CutAtLastSlipCommit);
}

TEST_P(StoreDayTest, EverySaleAndClosingOnTheBooksOnceWhenTheUploaderIsKilledMidway)
{
    runDay(4, UploadFault::KilledMidway);
}

// The full day (600 slips a terminal), under the load label only: its wall time and rows a second.
TEST_P(StoreDayTest, FullDayUnderLoad)
{
    const int slips = qEnvironmentVariableIntValue("ZEVPOS_STORE_DAY_SLIPS");
    if (slips <= 0)
        GTEST_SKIP() << "run by the load label (ZEVPOS_STORE_DAY_SLIPS)";
    QElapsedTimer wall;
    wall.start();
    // Each terminal sells in three phases of the day.
    const int perPhase = slips / 3;
    runDay(perPhase, UploadFault::CutMidway);
    const double seconds = double(wall.elapsed()) / 1000.0;
    const int rows = perPhase * 9;
    std::printf("store day: %d slips, %.1f s wall, %.1f slips a second\n", rows, seconds, rows / seconds);
}

ZEVPOS_DB_TEST(StoreDayTest);

} // namespace
