/*
 * Sets up the two databases an offline upload works between, fills the local one, runs the upload
 * and counts rows on either side. SetUp opens both connections and creates the tables, and the add
 * helpers then write rows through PosConn only. upload() runs UploadOfflineSales with a fresh
 * recorder, and onMain and onLocal read back what the run left. The connections, PosSettings and
 * PosOnLineMode are globals shared with the code under test, so they are set before any row is
 * written.
 */
#pragma once
// The offline upload's databases: the store's main database on the test's engine (MainConn) and
// the terminal's own SQLite file (PosConn), with rows written as an offline terminal leaves them.
// Clock 15 July 2021 10:30, terminal 3, cashier key 7.
#include "support/db_fixture.h"
#include "support/isolated_dirs.h"
#include "support/table_rows.h"

#include "core/settings.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "exchange/offline_upload.h"
#include "slips/sale_id.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace uploadtest {

// The upload's progress as the login window would show it.
struct RecordedProgress : UploadProgress {
    QStringList texts;
    QList<int> bars;
    // Counted rather than flagged, so a test can tell one call from two.
    int started = 0;
    int finished = 0;
    void Started() override { ++started; }
    void Text(const QString& t) override { texts << t; }
    void Bar(int b) override { bars << b; }
    QStringList counts;   // "done/total" before each row's bar
    void Count(int done, int total) override { counts << QStringLiteral("%1/%2").arg(done).arg(total); }
    void Finished() override { ++finished; }
};

// Pads to four, two and two digits without checking the day: Date(2021, 7, 3) gives 20210703.
inline QString Date(int y, int m, int d) { return QStringLiteral("%1%2%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')); }
inline QString Sfx(int y, int m) { return MonthSuffix(MonthCode(y, m)); }

// One offline slip as the sale writer leaves it.
struct OfflineSlip {
    // A slip outside June and July 2021 needs localMonth() for its month first, because SetUp
    // creates only those two.
    int year = 2021, month = 7, day = 15;
    int no = 143530;
    int hab = 10000;
    QString wrttime = QStringLiteral("143500");
    int lines = 2;
    int money = 0;          // money slips of the slip
    bool delivery = false;
    // A list of slots rather than a count, so a test can leave gaps or start above 1.
    QList<int> cardSlots;   // PcdSeqNo of each card row
    bool staged = false;    // PanChitOff / PanListOff rows
    int customer = 0;
    // Goes to the PanChit row and the SaleId record; the list, money, delivery and card rows carry
    // terminal 3 whatever is set here.
    int posNo = 3;
    // The apostrophe is deliberate test data: pasted unescaped into an SQL literal, it would end
    // the literal early.
    QString name = QStringLiteral("카드'사");
    QString id;             // the sale's own id (SaleId); empty: written before sales had ids
};

class UploadTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before any connection is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Must be filled before reopen(), which opens PosConn from it.
        localText = QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=") + dirs.filePath(QStringLiteral("local.db"));
        PosSettings.giSetPosNo = 3;
        PosSettings.gsSetMainDB = connText();
        PosSettings.gsSetPosDB = localText;
        reopen();
        for (const char* t : {"CstCode", "ZevRegistry", "TemData"})
            CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        for (const char* t : {"TemData", "PanChitOff", "PanListOff", "PanChitOn", "PanListOn"})
            CreateCatalogueTable(PosConn, QLatin1String(t), QLatin1String(t));
        // The sales' ids, on both (the login's schema check makes them).
        for (Connection* c : {&MainConn, &PosConn})
            CreateCatalogueTable(*c, QStringLiteral("SaleId"), QStringLiteral("SaleId"));
        testrows::InsertRow(MainConn, QStringLiteral("ZevRegistry"),
                            {{QStringLiteral("regKey"), QStringLiteral("PosMultiCardDanSelt")}, {QStringLiteral("regInt"), 1}});
        // An OfflineSlip has customer 0 by default, so it refers to this row only when a test sets
        // customer to 55. The counts and the amount start above zero, which lets a test tell
        // adding from overwriting.
        testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55}, {QStringLiteral("CcdCnt"), 10},
                             {QStringLiteral("CcdTcnt"), 10}, {QStringLiteral("CcdVelda"), 1000}});
        // Month tables are made on the local side only; a test that needs them on MainConn
        // beforehand has to create them itself.
        for (int m : {6, 7})
            localMonth(2021, m);
    }
    void TearDown() override
    {
        // The hook goes first, so one left by a test, perhaps a throwing one, cannot act on the
        // clean-up below. GoogleTest calls TearDown after a skipped SetUp too, so this must also
        // work when reopen() never ran.
        SetStatementHook({});
        MainConn.close();
        PosConn.close();
        DbTest::TearDown();
    }
    // Both connections anew, as the next login opens them.
    void reopen()
    {
        MainConn.open(connText(), ShareMode::Separate);
        PosConn.open(localText, ShareMode::Separate);
        // Set again at each reopening, so a mode left by an earlier step or test does not carry
        // over.
        PosOnLineMode = 1;
    }
    // The second argument names the catalogue's definition, the third the table to create: one
    // PanChit definition serves every month's table.
    void localMonth(int y, int m)
    {
        for (const char* base : {"PanChit", "PanList", "PanGods", "PanCard", "PanMoney", "DlvChit", "PosLogs"})
            CreateCatalogueTable(PosConn, QLatin1String(base), QLatin1String(base) + Sfx(y, m));
    }
    // Each call has its own recorder, so after a second upload the counts and texts cover that run
    // alone.
    RecordedProgress upload()
    {
        RecordedProgress p;
        UploadOfflineSales(p);
        return p;
    }

    // Writes one slip across all its local tables. The month's tables must exist; the optional
    // parts follow from the slip's fields.
    void addSlip(const OfflineSlip& s)
    {
        const QString sfx = Sfx(s.year, s.month);
        const QString date = Date(s.year, s.month, s.day);
        // Builds the four date columns for a table's prefix: key("Pct") gives PctYear, PctMon,
        // PctDay and PctDate.
        auto key = [&](const char* p) {
            const QString x = QLatin1String(p);
            return testrows::Values{{x + u"Year"_s, s.year}, {x + u"Mon"_s, s.month}, {x + u"Day"_s, s.day}, {x + u"Date"_s, date}};
        };
        auto with = [](testrows::Values v, const testrows::Values& more) {
            v.insert(more.begin(), more.end());
            return v;
        };
        testrows::InsertRow(PosConn, u"PanChit"_s + sfx, u"PanChit"_s,
                            with(key("Pct"), {{u"PctChtNo"_s, s.no}, {u"PctPosNo"_s, s.posNo}, {u"PctPsnKey"_s, 7},
                                              {u"PctHab"_s, s.hab}, {u"PctMoney"_s, s.hab}, {u"PctCstKey"_s, s.customer},
                                              {u"PctCdComName"_s, s.name}, {u"PctWrtdate"_s, date},
                                              {u"PctWrttime"_s, s.wrttime}, {u"PctJunsong"_s, 0}}));
        // Takes the same suffix, date, number, terminal and time as the PanChit row above; change
        // them together or the id no longer points at the slip.
        RecordSaleId(PosConn, s.id, SaleSlipKind::Slip, {sfx, date, s.no, s.posNo, date, s.wrttime});
        testrows::InsertRow(PosConn, u"PanList"_s + sfx, u"PanList"_s,
                            with(key("Pcl"), {{u"PclChtNo"_s, s.no}, {u"PclPosNo"_s, 3}, {u"PclPsnKey"_s, 7},
                                              {u"PclGum01"_s, s.hab}, {u"PclGum02"_s, 10}}));
        for (int i = 1; i <= s.lines; ++i)
            testrows::InsertRow(PosConn, u"PanGods"_s + sfx, u"PanGods"_s,
                                with(key("Pcg"), {{u"PcgChtNo"_s, s.no}, {u"PcgSeqNo"_s, i}, {u"PcgGdsKey"_s, 100 + i},
                                                  {u"PcgSu"_s, 1}, {u"PcgJunsong"_s, 0}, {u"PcgGum"_s, s.hab / s.lines}}));
        // PmoNo is the slip number's last five digits followed by the row: slip 143530 gives 43530
        // * 10 + 1 = 435301. Slips 100000 apart would share numbers. Each row carries the whole
        // slip total, not a share of it.
        for (int i = 1; i <= s.money; ++i)
            testrows::InsertRow(PosConn, u"PanMoney"_s + sfx, u"PanMoney"_s,
                                with(key("Pmo"), {{u"PmoNo"_s, s.no % 100000 * 10 + i}, {u"PmoChtNo"_s, s.no}, {u"PmoPosNo"_s, 3},
                                                  {u"PmoHab"_s, s.hab}, {u"PmoCmitNo"_s, QStringLiteral("A%1").arg(i)},
                                                  {u"PmoWrtDate"_s, date}, {u"PmoWrtTime"_s, s.wrttime}, {u"PmoJunsong"_s, 0}}));
        if (s.delivery)
            testrows::InsertRow(PosConn, u"DlvChit"_s + sfx, u"DlvChit"_s,
                                with(key("Dlv"), {{u"DlvNo"_s, s.no}, {u"DlvChtNo"_s, 1}, {u"DlvPosNo"_s, 3},
                                                  {u"DlvName"_s, s.name}, {u"DlvHab"_s, s.hab}, {u"DlvJunsong"_s, 0}}));
        // Each card row is a fixed 1000, independent of the slip's total.
        for (int slot : s.cardSlots)
            testrows::InsertRow(PosConn, u"PanCard"_s + sfx, u"PanCard"_s,
                                with(key("Pcd"), {{u"PcdChtNo"_s, s.no}, {u"PcdPosNo"_s, 3}, {u"PcdSeqNo"_s, slot},
                                                  {u"PcdCardGum"_s, 1000}, {u"PcdCardNo"_s, u"123456******1234"_s}}));
        // The staging tables have no month suffix, so slips of different months land in the same
        // two tables.
        if (s.staged) {
            testrows::InsertRow(PosConn, u"PanChitOff"_s,
                                with(key("Pct"), {{u"PctChtNo"_s, s.no}, {u"PctComNo"_s, 9}, {u"PctHab"_s, s.hab},
                                                  {u"PctPsnName"_s, s.name}}));
            testrows::InsertRow(PosConn, u"PanListOff"_s,
                                with(key("Pcl"), {{u"PclChtNo"_s, s.no}, {u"PclComNo"_s, 9}, {u"PclGum01"_s, s.hab}}));
        }
    }
    // Leaves out PmoChtNo, so the money row is tied to no slip.
    void addLooseMoney(int y, int m, int no, const char* wrttime)
    {
        testrows::InsertRow(PosConn, u"PanMoney"_s + Sfx(y, m), u"PanMoney"_s,
                            {{u"PmoYear"_s, y}, {u"PmoMon"_s, m}, {u"PmoDay"_s, 3}, {u"PmoDate"_s, Date(y, m, 3)},
                             {u"PmoNo"_s, no}, {u"PmoPosNo"_s, 3}, {u"PmoHab"_s, 500},
                             {u"PmoWrtTime"_s, QLatin1String(wrttime)}, {u"PmoJunsong"_s, 0}});
    }
    // The day argument changes PlgDay alone; PlgDate stays on the 4th.
    void addLog(int y, int m, int seq, const QString& text, int chtNo = 1, int sel = 6, int day = 4)
    {
        testrows::InsertRow(PosConn, u"PosLogs"_s + Sfx(y, m), u"PosLogs"_s,
                            {{u"PlgYear"_s, y}, {u"PlgMon"_s, m}, {u"PlgDay"_s, day}, {u"PlgDate"_s, Date(y, m, 4)},
                             {u"PlgChtNo"_s, chtNo}, {u"PlgTime"_s, u"101010"_s}, {u"PlgNo"_s, 1}, {u"PlgSeq"_s, seq},
                             {u"PlgPosNo"_s, 3}, {u"PlgPsnKey"_s, 7}, {u"PlgSel"_s, sel}, {u"PlgText1"_s, text}, {u"PlgSss1"_s, 0}});
    }
    // TemData has no month suffix, and its remark holds apostrophes for the same reason as the
    // slip's name.
    void addClosing(int no, const char* wrttime)
    {
        testrows::InsertRow(PosConn, u"TemData"_s,
                            {{u"TemYear"_s, 2021}, {u"TemMon"_s, 7}, {u"TemDay"_s, 14}, {u"TemDate"_s, u"20210714"_s},
                             {u"TemChtNo"_s, no}, {u"TemPosNo"_s, 3}, {u"TemPsnKey"_s, 7}, {u"TemHab"_s, 123456},
                             {u"TemBigo"_s, u"마감 'a'"_s}, {u"TemWrtDate"_s, u"20210714"_s},
                             {u"TemWrtTime"_s, QLatin1String(wrttime)}, {u"TemSss1"_s, 0}});
    }

    // Reads the first column of the result, so the statement should be a count or another single
    // number.
    int count(Connection& c, const QString& sql, const SqlArgs& args = {}) { return c.query(sql, args).getInt(0); }
    // Takes what follows FROM, so a WHERE clause may be added after the table name; onLocal below
    // takes a whole statement instead.
    int onMain(const QString& table) { return count(MainConn, u"SELECT count(*) FROM "_s + table); }
    int onLocal(const QString& sql) { return count(PosConn, sql); }

    IsolatedDirs dirs;
    QString localText;
};

} // namespace uploadtest
