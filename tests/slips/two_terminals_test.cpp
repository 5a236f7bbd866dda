// Several terminals, one process each, writing sales of one date into one main database at the
// same time: every sale is written exactly once, none fails for a number another took, and on a
// SQLite main file none fails for the lock (each waits its turn at BEGIN).
#include "support/db_fixture.h"
#include "support/table_rows.h"

#include "db/conn_text.h"
#include "db/month_tables.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <set>
#include <vector>

namespace {

class TwoTerminalsTest : public DbTest {
protected:
    void runTerminals(const std::vector<int>& posNos, int sales);
};

TEST_P(TwoTerminalsTest, EverySaleIsWrittenExactlyOnce)
{
    // Two terminals, and the eight a SQLite main file is meant for. Terminals whose numbers share
    // their last digit build the same clock number in the same minute.
    struct Case {
        std::vector<int> posNos;
        int sales;
    } cases[] = {
        {{3, 13}, 40},
        {{3, 13, 23, 33, 4, 14, 24, 34}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posNos.size());
        runTerminals(c.posNos, c.sales);
    }
}

void TwoTerminalsTest::runTerminals(const std::vector<int>& posNos, const int kSales)
{
    const int terminals = int(posNos.size());
    const QString peer = QCoreApplication::applicationDirPath() + QStringLiteral("/../zevpos_sale_peer");
    ASSERT_TRUE(QFile::exists(peer)) << peer.toStdString();

    // Sequential numbers (both read the same maximum) and clock numbers (POS 3 and 13 share
    // their last digit, so both build the same number in the same minute).
    for (int seq : {1, 0}) {
        SCOPED_TRACE(seq);
        const QString mainText = makeDatabase();
        QTemporaryDir dir;
        {
            ConnParts local;
            local.driver = QStringLiteral("SQLite");
            local.database = dir.filePath(QStringLiteral("setup.sqlite"));
            MainConn.open(mainText, ShareMode::Separate);
            PosConn.open(MakeConnText(local), ShareMode::Separate);
            CreateTables();
            for (const char* t : {"ZevRegistry", "CstCode", "PsnCode", "TrsCode", "WatChit", "WatGods"})
                CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
            EnsureMonthTables(2107);
            testrows::InsertRow(MainConn, QStringLiteral("ZevRegistry"),
                                {{QStringLiteral("regKey"), QStringLiteral("PosChitNoSeq")}, {QStringLiteral("regInt"), seq}});
            MainConn.close();
            PosConn.close();
        }
        std::vector<QProcess> procs(terminals);
        for (int t = 0; t < terminals; ++t) {
            procs[t].setProgram(peer);
            procs[t].setArguments({QStringLiteral("--main"), mainText, QStringLiteral("--local"),
                                   dir.filePath(QStringLiteral("pos%1.sqlite").arg(posNos[t])), QStringLiteral("--pos"),
                                   QString::number(posNos[t]), QStringLiteral("--count"), QString::number(kSales)});
            procs[t].setProcessChannelMode(QProcess::MergedChannels);
        }
        for (QProcess& p : procs)
            p.start();
        for (int t = 0; t < terminals; ++t) {
            ASSERT_TRUE(procs[t].waitForFinished(240000));
            const QString out = QString::fromUtf8(procs[t].readAll());
            EXPECT_EQ(procs[t].exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(procs[t].exitCode(), 0) << out.toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral("FAIL"))) << out.toStdString();
        }

        Connection check;
        check.open(mainText, ShareMode::Separate);
        Recordset rs = check.query(QStringLiteral("SELECT PctSss5, PctChk, PctChtNo FROM PanChit2107 ORDER BY PctChtNo"));
        EXPECT_EQ(rs.recordCount(), terminals * kSales);
        std::set<std::pair<int, int>> sales;
        std::set<int> numbers;
        for (; !rs.eof(); rs.moveNext()) {
            sales.insert({rs.getInt(0), rs.getInt(1)});
            numbers.insert(rs.getInt(2));
        }
        EXPECT_EQ(sales.size(), size_t(terminals * kSales));
        EXPECT_EQ(numbers.size(), size_t(terminals * kSales));
        // Each sale's three lines carry its own number.
        EXPECT_EQ(check.query(QStringLiteral("SELECT COUNT(*) FROM PanGods2107 g JOIN PanChit2107 c"
                                             " ON c.PctDate=g.PcgDate AND c.PctChtNo=g.PcgChtNo")).getInt(0),
                  3 * terminals * kSales);
        check.close();
    }
}

ZEVPOS_DB_TEST(TwoTerminalsTest);

} // namespace
