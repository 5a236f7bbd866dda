/*
 * Brings a PostgreSQL server and its files to a cold start and times a download day in a newly
 * started process. Parent and child are the same executable: the parent hands its inputs over in
 * environment variables and starts the program again, and the child recognises them, downloads and
 * prints its figures. The parent picks these up by line prefix (SPAN, ANSWER, DAY), so the
 * printing and the parsing must change together. Counting and dropping cached pages share one walk
 * over the files, which the server's restart uses once the server is up again.
 */
#include "cold_day.h"

#include "core/paths.h"
#include "core/settings.h"
#include "db/server_answer.h"
#include "exchange/master_download.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <map>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A path that is neither a file nor a folder is skipped without an error. Nothing removes
// duplicates, so a file reached by two of the paths is listed, and later counted, twice.
QStringList FilesUnder(const QStringList& paths)
{
    QStringList files;
    for (const QString& p : paths) {
        const QFileInfo info(p);
        if (info.isFile()) {
            files << info.absoluteFilePath();
            continue;
        }
        if (!info.isDir())
            continue;
        QDirIterator it(p, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

// The bytes of fd's file in the page cache.
qint64 ResidentBytes(int fd, off_t size)
{
    // mmap refuses a length of 0, so an empty file is answered here.
    if (size <= 0)
        return 0;
    void* map = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return 0;
    const long page = ::sysconf(_SC_PAGESIZE);
    // One byte per page, the last partial page included: with pages of 4096, a file of 10000 bytes
    // gets (10000 + 4095) / 4096 = 3 entries. Whole pages are summed, so that file fully cached
    // counts as 12288 bytes, more than its size.
    std::vector<unsigned char> in(std::size_t((size + page - 1) / page));
    qint64 resident = 0;
    // Only the lowest bit of each entry tells whether the page is resident. If mincore fails, the
    // sum stays 0.
    if (::mincore(map, std::size_t(size), in.data()) == 0)
        for (unsigned char c : in)
            resident += (c & 1) ? page : 0;
    ::munmap(map, std::size_t(size));
    return resident;
}

// Counts each file before dropping it, so the result is what was cached on entry, with evict or
// without. A file that can't be opened or examined adds nothing and doesn't stop the walk.
qint64 EachFile(const QStringList& paths, bool evict)
{
    qint64 cached = 0;
    for (const QString& f : FilesUnder(paths)) {
        const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            cached += ResidentBytes(fd, st.st_size);
            // The advice's length of 0 means up to the end of the file.
            if (evict) {
                // Dirty pages stay in the cache: written first.
                ::fdatasync(fd);
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            }
        }
        ::close(fd);
    }
    return cached;
}

// The major version picks the folder: 150004 / 10000 = 15 gives /usr/lib/postgresql/15/bin/. If
// the program isn't there, the bare name is returned and left to the PATH.
QString PgBinary(const QString& name, int serverVersionNum)
{
    const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(serverVersionNum / 10000) + name;
    return QFileInfo::exists(bin) ? bin : name;
}

} // namespace

qint64 EvictFromPageCache(const QStringList& paths)
{
    return EachFile(paths, true);
}

qint64 CachedBytes(const QStringList& paths)
{
    return EachFile(paths, false);
}

QString RestartServerCold(Connection& admin, const QString& adminText)
{
    QString data;
    int version = 0;
    try {
        // A link opened before may have gone with an earlier restart.
        admin.close();
        admin.open(adminText, ShareMode::Separate);
        // Both answers are needed for the pg_ctl call, so they are asked while the server still
        // runs.
        data = admin.query(QStringLiteral("SHOW data_directory")).getText(0);
        version = admin.query(QStringLiteral("SHOW server_version_num")).getInt(0);
    } catch (const PosError& e) {
        return e.description();
    }
    admin.close();
    // With -w pg_ctl returns only when the server is up again or has failed, so its exit code can
    // be tested below. The log goes beside the data folder: for /srv/pg/main it is
    // /srv/pg/restart.log.
    QStringList args{PgBinary(QStringLiteral("pg_ctl"), version), QStringLiteral("-D"), data, QStringLiteral("-l"),
                     QDir(data).filePath(QStringLiteral("../restart.log")), QStringLiteral("-m"), QStringLiteral("fast"),
                     QStringLiteral("-w"), QStringLiteral("restart")};
    QString program = args.takeFirst();
    // pg_ctl refuses to run as root. The "--" ends runuser's own options, so that -D and the rest
    // reach pg_ctl.
    if (::geteuid() == 0) {
        args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("the server's restart failed: ") + QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    // Dropped after the restart, because stopping and starting the server reads and writes these
    // files and would fill the cache again.
    EvictFromPageCache({data});
    return QString();
}

DayOutcome RunDownloadDay(const QString& mainText, const QString& localText, const QString& dataDir, bool direct)
{
    DayOutcome out;
    QProcess p;
    // The variables are added to a copy of the present environment, so the child keeps the PATH
    // and the other settings it inherits.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEVPOS_BENCH_DAY_MAIN"), mainText);
    env.insert(QStringLiteral("ZEVPOS_BENCH_DAY_LOCAL"), localText);
    env.insert(QStringLiteral("ZEVPOS_BENCH_DAY_DATA"), dataDir);
    env.insert(QStringLiteral("ZEVPOS_BENCH_DAY_DIRECT"), direct ? QStringLiteral("1") : QStringLiteral("0"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), {});
    if (!p.waitForFinished(3600 * 1000)) {
        // The second wait lets the killed child end before p is destroyed.
        p.kill();
        p.waitForFinished();
        out.error = QStringLiteral("the day did not end within an hour");
        return out;
    }
    out.wallS = double(t.nsecsElapsed()) / 1e9;
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out.error = QStringLiteral("the day's process failed: ") + printed.right(2000) + errors.right(2000);
        return out;
    }
    // "goods_deleted=3" becomes values["goods_deleted"] = 3. The names are those of the child's
    // DAY format, and a new figure there needs no change here.
    static const QRegularExpression pair(QStringLiteral("(\\w+)=([-0-9.e]+)"));
    for (const QString& line : printed.split(u'\n'))
        if (line.startsWith(u"SPAN "))
            out.spans << line;
        else if (line.startsWith(u"ANSWER "))
            out.longestAnswerSql = line.mid(7);
        else if (line.startsWith(u"DAY "))
            for (auto m = pair.globalMatch(line); m.hasNext();) {
                const auto one = m.next();
                out.values[one.captured(1)] = one.captured(2).toDouble();
            }
    // A child that exits with 0 but prints no DAY line counts as failed too.
    if (out.values.empty())
        out.error = QStringLiteral("the day's process printed no figures: ") + printed.right(2000) + errors.right(2000);
    return out;
}

// False leaves exitCode untouched, and the caller goes on as the ordinary program. True means the
// day was taken on, even if it failed.
bool RunDownloadDayChild(int& exitCode)
{
    const QString mainText = qEnvironmentVariable("ZEVPOS_BENCH_DAY_MAIN");
    if (mainText.isEmpty())
        return false;
    exitCode = 0;
    SetDataDir(qEnvironmentVariable("ZEVPOS_BENCH_DAY_DATA"));
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = qEnvironmentVariable("ZEVPOS_BENCH_DAY_LOCAL");
    PosOnLineMode = 1;
    // The road the download took, from the statements it sent.
    int localReads = 0, versionReads = 0, byKeyReads = 0, wholeReads = 0, goodsDeleted = 0, goodsInserted = 0;
    // Where the time went: each statement with the time to the next one's start (its own run and
    // the work after it), summed by statement, the costliest printed.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<qint64, QString>> spans;
    QString lastSql;
    qint64 lastAt = 0;
    // Closes the previous statement's span: with statements sent at 10 ms and 25 ms, the first
    // gets 15 ms. On the first call lastSql is empty, so only the start is noted. Statements alike
    // in their first 140 characters are later summed as one.
    auto endSpan = [&] {
        const qint64 at = clock.nsecsElapsed();
        if (!lastSql.isEmpty())
            spans.emplace_back(at - lastAt, lastSql.simplified().left(140));
        lastAt = at;
    };
    SetStatementHook([&](const QString& sql) {
        endSpan();
        lastSql = sql;
        // This exact spelling has to be tested before the comparison that ignores case below,
        // which would otherwise count it as a whole read.
        if (sql == u"SELECT * FROM GdsCode")
            ++localReads;
        else if (sql.contains(u"xmin::text"))
            ++versionReads;
        else if (sql.startsWith(u"SELECT * FROM (") && sql.contains(u"GdsCode"))
            ++byKeyReads;
        else if (sql.trimmed().compare(u"Select * From GdsCode", Qt::CaseInsensitive) == 0)
            ++wholeReads;
        else if (sql.startsWith(u"DELETE FROM GdsCode WHERE GcdKey = ?"))
            ++goodsDeleted;
        else if (sql.startsWith(u"INSERT INTO GdsCode ("))
            ++goodsInserted;
    });
    QElapsedTimer t;
    t.start();
    try {
        MainConn.open(mainText, ShareMode::Separate);
        PosConn.open(PosSettings.gsSetPosDB, ShareMode::Separate);
    } catch (const PosError& e) {
        std::fprintf(stderr, "day: %s\n", e.description().toUtf8().constData());
        exitCode = 1;
        return true;
    }
    const double openS = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    // Reset after the links are open, so that opening them is not among the answers measured.
    ResetLongestServerAnswer();
    const MasterDownloadResult r = qEnvironmentVariableIntValue("ZEVPOS_BENCH_DAY_DIRECT") == 1 ? ReceiveCodeTables() : DownloadMasterTables();
    const double downloadS = double(t.nsecsElapsed()) / 1e9;
    // No further statement comes to close the last span, so it is closed here.
    endSpan();
    SetStatementHook({});
    // Each statement's spans together (a statement run once a goods is many short spans).
    std::map<QString, std::pair<qint64, int>> byStatement;
    // Three spans of 2 ms for one statement become a single entry of 6 ms, printed with "x3"
    // before it.
    for (const auto& [ns, sql] : spans) {
        auto& sum = byStatement[sql];
        sum.first += ns;
        ++sum.second;
    }
    std::vector<std::pair<qint64, QString>> summed;
    for (const auto& [sql, sum] : byStatement)
        summed.emplace_back(sum.first, QStringLiteral("x%1 ").arg(sum.second) + sql);
    std::sort(summed.begin(), summed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < std::min<std::size_t>(summed.size(), 16); ++i)
        std::printf("SPAN %.1f ms %s\n", double(summed[i].first) / 1e6, summed[i].second.toUtf8().constData());
    // The figures are still printed after a failure, but the exit code makes the parent report an
    // error instead of reading them.
    if (!r.Failed.isEmpty()) {
        std::fprintf(stderr, "day: %s\n", r.Failed.join(u'\n').toUtf8().constData());
        exitCode = 1;
    }
    const LongestAnswer longest = LongestServerAnswer();
    std::printf("ANSWER %s\n", longest.sql.simplified().left(160).toUtf8().constData());
    std::printf("DAY open_s=%.6f download_s=%.6f local_goods_reads=%d version_reads=%d by_key_reads=%d whole_reads=%d "
                "goods_deleted=%d goods_inserted=%d longest_answer_ms=%lld\n",
                openS, downloadS, localReads, versionReads, byKeyReads, wholeReads, goodsDeleted, goodsInserted,
                static_cast<long long>(longest.ms));
    std::fflush(stdout);
    MainConn.close();
    PosConn.close();
    return true;
}
