// A morning's download of a catalogue that changed little reads of the terminal's file, which the
// disk holds cold (the program started afresh), only what it must: the login's bar takes the goods'
// count from what yesterday's download kept, not from an index of the goods read whole; and the
// pages of the goods it writes again, scattered over the goods table, its indexes and the word
// index's tables, are read ahead several at once, so that the thread that writes finds them read
// instead of waiting for each in turn.
#include "support/db_fixture.h"
#include "support/isolated_dirs.h"
#include "support/word_index_rows.h"

#include "core/paths.h"
#include "core/services.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "db/word_index.h"
#include "exchange/goods_renew.h"
#include "exchange/master_download.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The bytes this thread has had the disk read for it so far (the kernel's own count; a page found in
// the system's cache counts nothing).
qint64 ThreadDiskReadBytes()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("read_bytes:"))
            return line.mid(11).trimmed().toLongLong();
    return -1;
}

// The file's pages out of the system's cache (written first); the share of its bytes left cached
// after, which a memory file system keeps whole.
double EvictFromCache(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    struct stat st {};
    double left = 1;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        void* map = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> in(std::size_t((st.st_size + page - 1) / page));
            if (::mincore(map, std::size_t(st.st_size), in.data()) == 0)
                left = double(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) / double(in.size());
            ::munmap(map, std::size_t(st.st_size));
        }
    }
    ::close(fd);
    return left;
}

// n goods on the main in one statement (either engine): key g, a grocery's name and barcode, every
// other NOT NULL column 0 or ''.
void FillMainGoods(Connection& main, int n)
{
    QStringList names, values;
    for (const db::ColumnDef& c : db::FindTableDef(u"GdsCode"_qs)->columns) {
        const QString name = QLatin1String(c.name);
        names << name;
        if (name == u"GcdKey" || name == u"GcdNo")
            values << u"g"_qs;
        else if (name == u"GcdName")
            values << u"(CASE g % 4 WHEN 0 THEN '고을' WHEN 1 THEN '청정원' WHEN 2 THEN '풀무원' ELSE '오뚜기' END) || ' 두부 ' || (100 + g % 900) || 'g'"_qs;
        else if (name == u"GcdBarcode")
            values << u"'88' || (10000000000 + g)"_qs;
        else
            values << (c.type == db::SqlType::Char || c.type == db::SqlType::Text ? u"''"_qs : u"0"_qs);
    }
    main.execute(QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < %3) INSERT INTO GdsCode (%1) SELECT %2 FROM s")
                     .arg(names.join(u','), values.join(u','), QString::number(n)));
}

class DownloadColdReadsTest : public DbTest {
protected:
    IsolatedDirs dirs;
};

TEST_P(DownloadColdReadsTest, TheGoodsARenewalWritesAreReadAheadOfItsWritesOnAColdFile)
{
    if (isSqlite())
        GTEST_SKIP() << "the goods to write are known before they are read only from a PostgreSQL main's row versions";
    // The terminal's file on the disk, where the system's cache can let it go (the tests' own
    // folder may be memory).
    QTemporaryDir disk(QDir(QStringLiteral("/var/tmp")).filePath(QStringLiteral("zevpos-cold-XXXXXX")));
    ASSERT_TRUE(disk.isValid());
    const QString mainText = makeDatabase();
    MainConn.open(mainText, ShareMode::Separate);
    CreateCatalogueTable(MainConn, u"GdsCode"_qs, u"GdsCode"_qs);
    constexpr int kGoods = 6000;
    FillMainGoods(MainConn, kGoods);
    ConnParts l;
    l.driver = u"SQLite"_qs;
    l.database = disk.filePath(u"terminal.db"_qs);
    const QString localText = MakeConnText(l);
    PosConn.open(localText);
    CreateCatalogueTable(PosConn, u"GdsCode"_qs, u"GdsCode"_qs);
    EnsureGoodsWordIndex(PosConn);
    const QString select = u" Select * From GdsCode"_qs;
    auto renew = [&] {
        const GoodsReplaceScope plainFree(PosConn);
        TransScope trans(PosConn);
        const GoodsRenewal r = RenewGoodsTable(MainConn, select, PosConn);
        trans.commit();
        return r;
    };
    // Yesterday: a catalogue new to the terminal, its versions kept.
    ASSERT_TRUE(renew().replaced);
    // Today one goods in fifty changed on the main (renamed, or its price), one gone, one given a
    // new key.
    MainConn.execute(u"UPDATE GdsCode SET GcdName = GcdName || ' 특가' WHERE GcdKey % 100 = 7"_qs);
    MainConn.execute(u"UPDATE GdsCode SET GcdDanga = 990 WHERE GcdKey % 100 = 57"_qs);
    MainConn.execute(u"DELETE FROM GdsCode WHERE GcdKey = 4321"_qs);
    MainConn.execute(u"UPDATE GdsCode SET GcdKey = 9001, GcdNo = 9001 WHERE GcdKey = 1234"_qs);
    const int rewritten = kGoods / 50;
    // A new process's morning: the link made again, the file cold.
    PosConn.close();
    if (EvictFromCache(l.database) > 0.1)
        GTEST_SKIP() << "this folder's files stay in memory: no cold disk to read from";
    PosConn.open(localText);
    const qint64 before = ThreadDiskReadBytes();
    ASSERT_GE(before, 0) << "no count of this thread's disk reads here";
    const GoodsRenewal r = renew();
    const qint64 read = ThreadDiskReadBytes() - before;
    EXPECT_FALSE(r.replaced);
    EXPECT_EQ(r.written, 2 * rewritten + 3);
    // Read one at a time by the writer, each goods written again cost a page of the goods table
    // alone, and more of its indexes and word tables.
    EXPECT_LT(read, qint64(rewritten) * 4096) << "the writer read " << read / 4096 << " pages itself for " << rewritten << " goods";
    // The goods and their index as a whole download would leave them.
    EXPECT_EQ(PosConn.query(u"SELECT count(*) FROM GdsCode"_qs).getInt64(0), kGoods - 1);
    EXPECT_EQ(PosConn.query(u"SELECT count(*) FROM GdsCode WHERE GcdName LIKE '% 특가'"_qs).getInt64(0), kGoods / 100);
    EXPECT_TRUE(GoodsWordIndexWhole(PosConn));
    EXPECT_EQ(GoodsWordIndexRows(PosConn), FreshGoodsWordIndexRows(PosConn));
}

// The login's bar shares itself out by each table's rows as the terminal holds them: the goods'
// count comes from what the last download kept (their forms), not from counting the goods, which
// reads a whole index of their table (seconds on a cold disk at a large store); the rows so far are
// still told against it.
TEST_P(DownloadColdReadsTest, TheLoginsBarTakesTheGoodsCountFromWhatTheLastDownloadKept)
{
    const QString mainText = makeDatabase();
    MainConn.open(mainText, ShareMode::Separate);
    const QStringList tables = MasterTables(MonthCode(platform::Today().year(), platform::Today().month()));
    for (const QString& t : tables)
        CreateCatalogueTable(MainConn, t == tables.last() ? u"TrsMast"_qs : t, t);
    CreateCatalogueTable(MainConn, u"CstCode"_qs, u"CstCode"_qs);
    constexpr int kGoods = 4500;
    FillMainGoods(MainConn, kGoods);
    ConnParts l;
    l.driver = u"SQLite"_qs;
    l.database = dirs.filePath(u"terminal.db"_qs);
    PosConn.open(MakeConnText(l));
    CreateTables();
    CreateTrsMastLocalTable(QString(), MonthCode(platform::Today().year(), platform::Today().month()));
    PosSettings.gsSetPosDB = MakeConnText(l);
    PosSettings.gsSetMainDB = mainText;
    PosOnLineMode = 1;
    // The first day, and a day that compared (from a SQLite main the forms are kept from then on).
    for (int day = 0; day < 2; ++day)
        ASSERT_EQ(DownloadMasterTables().Failed, QStringList());
    MainConn.execute(u"UPDATE GdsCode SET GcdName = GcdName || ' 특가' WHERE GcdKey % 100 = 7"_qs);
    QStringList counted;
    SetStatementHook([&](const QString& sql) {
        if (sql.simplified().startsWith(u"Select count(*) From GdsCode"_qs, Qt::CaseInsensitive))
            counted << sql;
    });
    QStringList shown;
    const MasterDownloadResult r = DownloadMasterTables([&](const QString& text, int) { shown << text; });
    SetStatementHook({});
    EXPECT_EQ(r.Failed, QStringList());
    EXPECT_EQ(counted, QStringList());
    for (const char* told : {"GdsCode 2000/4500", "GdsCode 4000/4500"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(told))) << told << " not in " << shown.join(u',').toStdString();
    EXPECT_EQ(PosConn.query(u"SELECT count(*) FROM GdsCode WHERE GcdName LIKE '% 특가'"_qs).getInt64(0), kGoods / 100);
}

} // namespace

ZEVPOS_DB_TEST(DownloadColdReadsTest);
