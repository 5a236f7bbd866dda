// Scanned sales on both set-ups: the scans' audit rows (written beside the screen) are all stored,
// in line order and numbered before the sale's own row, when the sale is committed, held or
// cleared; a lookup that finds the main connection gone takes the terminal offline and finds the
// goods there; the store settings a sale reads stay as they were at its first line.
#include "payment/commit_fixture.h"

#include "core/session.h"
#include "db/connection.h"
#include "db/schema.h"
#include "payment/frm_cash.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/holds.h"
#include "sale/sale_clear.h"
#include "sale/sale_fill.h"
#include "sale/sale_grid.h"
#include "sale/scanner_input.h"
#include "screen/screen_state.h"
#include "slips/audit_queue.h"
#include "slips/audit_records.h"
#include "slips/tender_values.h"
#include "support/table_rows.h"
#include "ui/grid_routines.h"

#include <QLabel>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace committest;

namespace {

constexpr int kScanned = 5;

class ScanAudit : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The goods on both databases: online the lookup reads the main one, offline the local.
        for (Connection* c : {&MainConn, &PosConn}) {
            for (const char* t : {"GdsCode", "CmsCode", "BssCode", "BsnCode", "SleDate"})
                if (!SchemaTableExists(*c, QLatin1String(t)))
                    CreateCatalogueTable(*c, QLatin1String(t), QLatin1String(t));
            if (c != &MainConn && MainConn.sharesWith(PosConn))
                break;
            for (int i = 1; i <= kScanned; ++i)
                testrows::InsertRow(*c, QStringLiteral("GdsCode"),
                                    {{QStringLiteral("GcdKey"), 300 + i}, {QStringLiteral("GcdNo"), 300 + i},
                                     {QStringLiteral("GcdBarcode"), barcode(i)}, {QStringLiteral("GcdName"), QStringLiteral("상품")},
                                     {QStringLiteral("GcdMech"), 1000 * i}});
        }
        ClearSale(screen());
    }
    void TearDown() override
    {
        SetStatementHook({});
        backOffice_.close();   // before the store's database goes
        CommitTest::TearDown();
    }
    enum class Ending { Commit, Hold, Clear };
    void endSale(Ending e)
    {
        switch (e) {
        case Ending::Commit: {
            BuildSaleRecords(screen());
            frmCash& w = open();
            w.SelectTender(kTenderCash);
            w.CommitSaleNow();
            EXPECT_EQ(SalePaidFlag, 1);
            tender.reset();
            break;
        }
        case Ending::Hold:
            HoldFromGrid(screen(), 1);
            break;
        case Ending::Clear:
            ClearSale(screen());
            break;
        }
    }
    static QString barcode(int i) { return QStringLiteral("88012345%1").arg(10000 + i); }
    void scan(int i) { HandOverScanCode(screen(), barcode(i)); }
    // "row:kind:seq:text1" of the stored line, hold and sale rows, as they stand now (the
    // account the screen sets back after a sale has rows of its own).
    QStringList stored()
    {
        QStringList out;
        for (Recordset r = MainConn.query(QStringLiteral("SELECT PlgNo, PlgSel, PlgSeq, PlgText1 FROM PosLogs2107 "
                                                         "WHERE PlgSel IN (1, 4, 9) ORDER BY PlgNo, PlgSeq"));
             !r.eof(); r.moveNext())
            out << QStringLiteral("%1:%2:%3:%4").arg(r.getInt(0)).arg(r.getInt(1)).arg(r.getInt(2)).arg(r.getText(3));
        return out;
    }    // Another program writing straight into the store's tables, on a connection of its own.
    void backOfficeRuns(const QString& sql)
    {
        if (!backOffice_.isOpen())
            backOffice_.open(MainConn.connText(), ShareMode::Separate);
        ASSERT_TRUE(QSqlQuery(backOffice_.database()).exec(sql)) << sql.toStdString();
    }
    Connection backOffice_;
};

TEST_P(ScanAudit, ScannedRowsAreStoredInOrderWhenTheSaleEnds)
{
    struct Case {
        const char* name;
        Ending end;
        QString ownRow;   // the row the ending writes itself (after the line-1 row), if any
    };
    const Case cases[] = {
        {"committed", Ending::Commit, QStringLiteral("1:9:2:15000,15000")},
        {"held", Ending::Hold, QStringLiteral("1:4:2:")},
        {"cleared", Ending::Clear, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitForQueuedPosLogs();
        MainConn.execute(QStringLiteral("DELETE FROM PosLogs2107"));
        for (int i = 1; i <= kScanned; ++i)
            scan(i);
        ASSERT_EQ(GridGet(*screen().vaSpread1, kScanned, ColGoodsKey), QString::number(300 + kScanned));
        endSale(c.end);
        EXPECT_EQ(GridHasLines(*screen().vaSpread1), 0);
        QStringList expected;
        for (int i = 1; i <= kScanned; ++i) {
            expected << QStringLiteral("%1:1:1:%2,1,%3,%3").arg(i).arg(300 + i).arg(1000 * i);
            if (i == 1 && !c.ownRow.isEmpty())
                expected << c.ownRow;
        }
        QStringList got = stored();
        // The hold's own row lists the goods; only its place and number matter here.
        if (got.size() > 1 && got[1].startsWith(QStringLiteral("1:4:")))
            got[1] = got[1].section(u':', 0, 2) + u':';
        EXPECT_EQ(got.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }
}

TEST_P(ScanAudit, ALookupThatLosesTheServerTakesTheTerminalOffline)
{
    if (offline())
        GTEST_SKIP() << "online only";
    // A link that answered a moment ago is not probed before the lookup.
    int probes = 0;
    SetStatementHook([&](const QString& sql) { probes += sql.contains(QStringLiteral("ComCode")) ? 1 : 0; });
    scan(1);
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(GridGet(*screen().vaSpread1, 1, ColGoodsKey), QStringLiteral("301"));

    // The server goes away: the lookup fails, the probe it stands for fails, the terminal goes
    // offline and the goods is found in the local database.
    int lookups = 0;
    SetStatementHook([&](const QString& sql) {
        const bool lookup = sql.contains(QStringLiteral("FROM GdsCode A"));
        if ((lookup && ++lookups == 1) || (sql.contains(QStringLiteral("ComCode")) && PosOnLineMode == 1))
            throw PosError(57, QStringLiteral("server closed the connection"), PosError::ConnectionLost);
    });
    scan(2);
    SetStatementHook({});
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("오프라인으로 전환합니다 !"));
    EXPECT_EQ(PosOnLineMode, 2);
    EXPECT_EQ(screen().lblLine->text(), QStringLiteral("오프라인"));
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(GridGet(*screen().vaSpread1, 2, ColGoodsKey), QStringLiteral("302"));
    EXPECT_EQ(GridGet(*screen().vaSpread1, 2, ColAmount), QStringLiteral("2000"));
}

TEST_P(ScanAudit, ASaleKeepsTheSettingsOfItsFirstLine)
{
    // "PosGdsDanga" 1 locks the price of a priced line. The back office sets it during a sale
    // (another program, straight into the table): the sale goes on as it began, the next one
    // follows the setting.
    const auto priceLocked = [&](int row) {
        platform::SpreadGrid& g = *screen().vaSpread1;
        g.setRow(row);
        g.setCol(ColPrice);
        return g.lock();
    };
    scan(1);
    EXPECT_FALSE(priceLocked(1));
    backOfficeRuns(QStringLiteral("INSERT INTO ZevRegistry (RegKey, RegInt) VALUES ('PosGdsDanga', 1)"));
    scan(2);
    EXPECT_FALSE(priceLocked(2));
    ClearSale(screen());
    scan(3);
    EXPECT_TRUE(priceLocked(1));
}

TEST_P(ScanAudit, EachScanPricesWithTheSalePeriodAsItStandsThen)
{
    // The back office changes the sale period between scans (another program, straight into the
    // table). The lookup reads the period in its own statement, and each line is priced with the
    // period of its own moment; an emptied table leaves the period read last in force.
    backOfficeRuns(QStringLiteral("UPDATE GdsCode SET GcdMech2=GcdMech-100"));
    backOfficeRuns(QStringLiteral("INSERT INTO SleDate (SldNo, SldSaleSel, SldStDate, SldEdDate) VALUES (1, 1, '20210701', '20210731')"));
    struct Case {
        const char* change;   // run by the back office before the scan
        const char* amount;   // of the scanned line (goods i: 1000 * i, price B 100 less)
        const char16_t* caption;
    };
    const Case cases[] = {
        {"UPDATE SleDate SET SldSaleSel=1", "900", u"2021.07.01~2021.07.31(세일중임)"},
        {"UPDATE SleDate SET SldSaleSel=9", "2000", u"2021.07.01~2021.07.31"},
        {"UPDATE SleDate SET SldSaleSel=1, SldStDate='20210716'", "3000", u"2021.07.16~2021.07.31"},
        {"UPDATE SleDate SET SldStDate='20210715', SldEdDate='20210715'", "3900", u"2021.07.15~2021.07.15(세일중임)"},
        {"DELETE FROM SleDate", "4900", u"2021.07.15~2021.07.15(세일중임)"},
    };
    int line = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        backOfficeRuns(QString::fromLatin1(c.change));
        QStringList periodReads;
        SetStatementHook([&](const QString& sql) {
            if (sql.contains(QStringLiteral("SleDate"), Qt::CaseInsensitive))
                periodReads << sql;
        });
        scan(++line);
        SetStatementHook({});
        EXPECT_EQ(GridGet(*screen().vaSpread1, line, ColAmount), QString::fromLatin1(c.amount));
        EXPECT_EQ(screen().lblSaleDate->text(), QString::fromUtf16(c.caption));
        ASSERT_EQ(periodReads.size(), 1);
        EXPECT_TRUE(periodReads[0].contains(QStringLiteral("FROM GdsCode A"))) << "the lookup itself reads the period";
    }
}

TEST_P(ScanAudit, EachScanAppliesTheBundleRuleAsItStandsThen)
{
    // Goods 1 and 2 are in bundle 5; the back office changes the rule between scans. The lookup
    // reads the rule of its goods in its own statement, and each scan applies the rule of its own
    // moment to the lines of the bundle.
    backOfficeRuns(QStringLiteral("INSERT INTO BssCode (BssNo, BssNo2) VALUES (5, 301)"));
    backOfficeRuns(QStringLiteral("INSERT INTO BssCode (BssNo, BssNo2) VALUES (5, 302)"));
    backOfficeRuns(QStringLiteral("INSERT INTO BsnCode (bsnNo, bsnSu, bsnMech, bsnSaleSel) VALUES (5, 2, 1500, 0)"));
    struct Case {
        const char* change;   // run by the back office before the scan
        int goods;
        const char* amounts;  // of the lines after the scan
    };
    const Case cases[] = {
        {"UPDATE BsnCode SET bsnSu=2", 1, "1000"},
        {"UPDATE BsnCode SET bsnMech=1800", 1, "900,900"},
        {"UPDATE BsnCode SET bsnSaleSel=9", 2, "900,900,2000"},
        {"DELETE FROM BsnCode", 2, "900,900,2000,2000"},
        {"INSERT INTO BsnCode (bsnNo, bsnSu, bsnMech, bsnSaleSel) VALUES (5, 4, 5000, 0)", 1, "1200,1200,1200,1200,1200"},
    };
    int line = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        backOfficeRuns(QString::fromLatin1(c.change));
        QStringList ruleReads;
        SetStatementHook([&](const QString& sql) {
            if (sql.contains(QStringLiteral("BsnCode"), Qt::CaseInsensitive))
                ruleReads << sql;
        });
        HandOverScanCode(screen(), barcode(c.goods));
        SetStatementHook({});
        ++line;
        QStringList amounts;
        for (int row = 1; row <= line; ++row)
            amounts << GridGet(*screen().vaSpread1, row, ColAmount);
        EXPECT_EQ(amounts.join(u',').toStdString(), c.amounts);
        ASSERT_EQ(ruleReads.size(), 1);
        EXPECT_TRUE(ruleReads[0].contains(QStringLiteral("FROM GdsCode A"))) << "the lookup itself reads the rule";
    }
}

ZEVPOS_SALE_DB_TEST(ScanAudit);

} // namespace
