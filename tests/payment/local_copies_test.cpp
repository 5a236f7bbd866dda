// The terminal's copies of its own slips: a sale the main database committed while the terminal
// was killed before its own COMMIT is copied down at the next online login, with its rows and
// marked as sent; slips of other terminals and numbers the terminal already holds are left; a
// failed copy is reported and leaves nothing half copied.
#include "payment/commit_fixture.h"
#include "payment/onemoa_service.h"

#include "core/scrambler.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "exchange/local_copies.h"
#include "journal/journal_member.h"
#include "payment/frm_cash.h"
#include "sale/frm_main.h"
#include "sale/login_links.h"
#include "sale/login_run.h"
#include "slips/closing_totals.h"
#include "slips/sale_id.h"
#include "slips/tender_values.h"
#include "support/kill_child.h"
#include "support/table_rows.h"
#include "support/two_db_sweep.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace committest;
using saletest::FailStatement;
using saletest::SetRegInt;

namespace {

class QuietLinks : public LoginLinks {
public:
    void SyncClockFromWeb() override {}
    void UploadOfflineSales() override {}
    bool DownloadMasterData() override { return true; }
    bool ShowMsgReceive() override { return true; }
    void ShowDbSettings(QWidget*) override {}
    void ShowSetup(QWidget*) override {}
    void ShowRemoteSupport(QWidget*) override {}
    void ShowSalesScreen() override {}
};

class RecordingProgress : public LoginProgress {
public:
    std::optional<QString> AskAccessCode() override { return std::nullopt; }
    void WarnOldMainVersion() override {}
    void ReportAuditError(const QString&) override {}
    void ReportLocalCopyError(const QString& description) override { copyErrors << description; }
    QStringList copyErrors;
};

class LocalCopies : public CommitTest {
protected:
    // The cashier logs in online on the fixture's two databases.
    LoginOutcome login(RecordingProgress& progress)
    {
        if (!SchemaTableExists(MainConn, QStringLiteral("LogOn")))
            CreateCatalogueTable(MainConn, QStringLiteral("LogOn"), QStringLiteral("LogOn"));
        MainConn.execute(QStringLiteral("DELETE FROM LogOn"));
        MainConn.execute(QStringLiteral("INSERT INTO LogOn (LogID, LogPwd, LogPsnKey) VALUES (?, ?, ?)"),
                         {QStringLiteral("demo"), QStringLiteral("1234"), 7});
        SetRegInt(QStringLiteral("ZevMultiTable"), 1);
        SetRegInt(QStringLiteral("ZevMainVersion"), 200);
        PosSettings.gsSetMainDB = MainConn.connText();
        PosSettings.giSetCcNot = 1;   // no daily download
        PosOnLineMode = 1;
        QuietLinks links;
        return RunLoginSequence({QStringLiteral("demo"), QStringLiteral("1234")}, progress, links);
    }

    // A slip header on the main database (terminal posNo) with one goods line and one tender row.
    void mainSlip(int no, int posNo, int hab, const char* wrttime = "101500")
    {
        const QString date = QStringLiteral("20210715");
        testrows::InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                            {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                             {QStringLiteral("PctDate"), date}, {QStringLiteral("PctChtNo"), no},
                             {QStringLiteral("PctPosNo"), posNo}, {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctHab"), hab},
                             {QStringLiteral("PctMoney"), hab}, {QStringLiteral("PctWrtdate"), date},
                             {QStringLiteral("PctWrttime"), QString::fromLatin1(wrttime)}, {QStringLiteral("PctJunsong"), 1}});
        testrows::InsertRow(MainConn, QStringLiteral("PanList2107"), QStringLiteral("PanList"),
                            {{QStringLiteral("PclYear"), 2021}, {QStringLiteral("PclMon"), 7}, {QStringLiteral("PclDay"), 15},
                             {QStringLiteral("PclDate"), date}, {QStringLiteral("PclChtNo"), no},
                             {QStringLiteral("PclPosNo"), posNo}, {QStringLiteral("PclPsnKey"), 7}});
        testrows::InsertRow(MainConn, QStringLiteral("PanGods2107"), QStringLiteral("PanGods"),
                            {{QStringLiteral("PcgYear"), 2021}, {QStringLiteral("PcgMon"), 7}, {QStringLiteral("PcgDay"), 15},
                             {QStringLiteral("PcgDate"), date}, {QStringLiteral("PcgChtNo"), no}, {QStringLiteral("PcgSeqNo"), 1},
                             {QStringLiteral("PcgGdsKey"), 101}, {QStringLiteral("PcgSu"), 1}, {QStringLiteral("PcgGum"), hab}});
    }
    // Credit slip 77 of the day, 10,000 won on credit to customer 55, written online: on main and
    // as the terminal's copy, marked as sent.
    void creditSlip(int no = 77)
    {
        const QString d = QStringLiteral("20210715");
        for (const bool copy : {false, true}) {
            Connection& c = copy ? PosConn : MainConn;
            const QString t = copy ? QStringLiteral("T") : QString();
            testrows::InsertRow(c, QStringLiteral("PanChit") + t + QStringLiteral("2107"), QStringLiteral("PanChit") + t,
                                {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                                 {QStringLiteral("PctDate"), d}, {QStringLiteral("PctChtNo"), no}, {QStringLiteral("PctPosNo"), 3},
                                 {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctHab"), 10000},
                                 {QStringLiteral("PctOiSang"), 10000}, {QStringLiteral("PctCstKey"), 55},
                                 {QStringLiteral("PctWrtdate"), d}, {QStringLiteral("PctWrttime"), QStringLiteral("093000")},
                                 {QStringLiteral("PctJunsong"), 1}, {QStringLiteral("PctSss3"), 0}});
            testrows::InsertRow(c, QStringLiteral("PanList") + t + QStringLiteral("2107"), QStringLiteral("PanList") + t,
                                {{QStringLiteral("PclYear"), 2021}, {QStringLiteral("PclMon"), 7}, {QStringLiteral("PclDay"), 15},
                                 {QStringLiteral("PclDate"), d}, {QStringLiteral("PclChtNo"), no}, {QStringLiteral("PclPosNo"), 3},
                                 {QStringLiteral("PclPsnKey"), 7}, {QStringLiteral("PclGum01"), 10000},
                                 {QStringLiteral("PclGum02"), 10}, {QStringLiteral("PclGum03"), 50000},
                                 {QStringLiteral("PclGum04"), 500}, {QStringLiteral("PclSss1"), 0}});
            for (int line : {1, 2})
                testrows::InsertRow(c, QStringLiteral("PanGods") + t + QStringLiteral("2107"), QStringLiteral("PanGods") + t,
                                    {{QStringLiteral("PcgYear"), 2021}, {QStringLiteral("PcgMon"), 7}, {QStringLiteral("PcgDay"), 15},
                                     {QStringLiteral("PcgDate"), d}, {QStringLiteral("PcgChtNo"), no},
                                     {QStringLiteral("PcgSeqNo"), line}, {QStringLiteral("PcgGdsKey"), 100 + line},
                                     {QStringLiteral("PcgSu"), line}, {QStringLiteral("PcgGum"), line == 1 ? 6000 : 4000},
                                     {QStringLiteral("PcgJunsong"), 1}});
            // Numbers the writer leaves at 0, as a written slip has them: one statement a table,
            // since the sweeps arrange this slip for every run.
            for (const char* base : {"PanChit", "PanList", "PanGods"}) {
                const QString name = QString::fromLatin1(base) + t;
                const db::TableDef* def = db::FindTableDef(name);
                QStringList zeros;
                for (const db::ColumnDef& col : def->columns)
                    if (col.type != db::SqlType::Char && col.type != db::SqlType::Text)
                        zeros << QLatin1String(col.name) + QStringLiteral("=COALESCE(") + QLatin1String(col.name) + QStringLiteral(", 0)");
                c.execute(QStringLiteral("UPDATE ") + name + QStringLiteral("2107 SET ") + zeros.join(QStringLiteral(", "))
                              + QStringLiteral(" WHERE ") + QString::fromLatin1(def->columns[0].name).left(3)
                              + QStringLiteral("ChtNo=?"),
                          {no});
            }
        }
    }
    // Every row of slip no on main and on the terminal, each column as it reads (the sent marks,
    // which only the terminal keeps, left out): header, tender list, goods lines, card rows.
    QString slipRows(bool copy, int no, bool withNumber = true)
    {
        QStringList out;
        for (const char* base : {"PanChit", "PanList", "PanGods", "PanCard"}) {
            const QString name = QString::fromLatin1(base) + (copy ? QStringLiteral("T") : QString());
            const db::TableDef* def = db::FindTableDef(name);
            const QString p = QString::fromLatin1(def->columns[0].name).left(3);
            QString order = p + QStringLiteral("ChtNo");
            if (db::FindColumnDef(*def, p + QStringLiteral("SeqNo")))
                order += u',' + p + QStringLiteral("SeqNo");
            Connection& c = copy ? PosConn : MainConn;
            for (Recordset rs = c.query(QStringLiteral("SELECT * FROM ") + name + QStringLiteral("2107 WHERE ") + p
                                            + QStringLiteral("Date='20210715' AND ") + p + QStringLiteral("ChtNo=? ORDER BY ")
                                            + order,
                                        {no});
                 !rs.eof(); rs.moveNext()) {
                QStringList row;
                for (const db::ColumnDef& col : def->columns) {
                    const QString n = QString::fromLatin1(col.name);
                    if (n.endsWith(QStringLiteral("Junsong")) || (!withNumber && n.endsWith(QStringLiteral("ChtNo"))))
                        continue;
                    const bool text = col.type == db::SqlType::Char || col.type == db::SqlType::Text;
                    row << n + u'=' + (rs.isNull(n) ? QStringLiteral("-") : text ? rs.getText(n).trimmed() : rs.getMoney(n).toString());
                }
                out << QString::fromLatin1(base) + u':' + row.join(u' ');
            }
        }
        return out.join(u'\n');
    }
    QString localSlips()
    {
        QStringList out;
        for (Recordset rs = PosConn.query(QStringLiteral("SELECT PctChtNo, PctHab, PctJunsong FROM PanChitT2107 "
                                                         "ORDER BY PctChtNo"));
             !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1:%2:%3").arg(rs.getInt(0)).arg(rs.getMoney(1).toString()).arg(rs.getInt(2));
        return out.join(u' ');
    }
};

TEST_P(LocalCopies, SaleKilledBeforeTheTerminalsCommitIsCopiedDownAtTheNextOnlineLogin)
{
    if (offline())
        GTEST_SKIP() << "offline one transaction writes the sale and its copy";
    // This program's CommitKillChild.OneSale (a cash sale on these databases) killed at a
    // statement, or listing its statements with 0.
    KillRuns runs(QStringLiteral("CommitKillChild.OneSale"), QStringLiteral("ZEVPOS_COMMIT"), false);
    // The statements of one sale: the main database's COMMIT comes first, the terminal's last.
    QString listing;
    ASSERT_FALSE(runs.run(0, &listing));
    QList<int> commits;
    for (const QString& line : listing.split(u'\n'))
        if (line.startsWith(u"STMT ") && line.section(u' ', 2).trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0)
            commits << line.section(u' ', 1, 1).toInt();
    ASSERT_GE(commits.size(), 2) << listing.toStdString();
    const auto clear = [] {
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "NetCarry"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    };
    clear();

    // Killed at the terminal's COMMIT, the one that leaves the sale on the main database only.
    bool mainOnly = false;
    for (int n : commits) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(runs.run(n)) << "the child was not killed";
        mainOnly = mainGroup() == Sale() && localGroup() == None();
        if (mainOnly)
            break;
        clear();
    }
    ASSERT_TRUE(mainOnly);
    const Recordset sale = MainConn.query(QStringLiteral("SELECT PctChtNo, PctHab FROM PanChit2107"));
    const int32_t no = sale.getInt(0);

    // A copy that fails is reported and the login goes on; nothing of the slip is copied.
    {
        FailStatement fail(QStringLiteral("INSERT INTO PanGodsT2107"), 1, 3146, QStringLiteral("disk full"));
        RecordingProgress failing;
        ASSERT_EQ(int(login(failing).result), int(LoginResult::LoggedIn));
        ASSERT_EQ(failing.copyErrors.size(), 1);
        EXPECT_TRUE(failing.copyErrors[0].contains(QStringLiteral("disk full")));
        EXPECT_EQ(localGroup(), None());
    }

    RecordingProgress progress;
    ASSERT_EQ(int(login(progress).result), int(LoginResult::LoggedIn));
    EXPECT_TRUE(progress.copyErrors.isEmpty()) << progress.copyErrors.join(u'|').toStdString();
    EXPECT_EQ(localGroup(), Sale());
    EXPECT_EQ(localSlips(), QStringLiteral("%1:10000:1").arg(no));
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanGodsT2107 WHERE PcgJunsong=1 AND PcgChtNo=%1").arg(no)), 2);

    // The next login finds nothing missing.
    RecordingProgress again;
    ASSERT_EQ(int(login(again).result), int(LoginResult::LoggedIn));
    EXPECT_EQ(localGroup(), Sale());
    EXPECT_EQ(mainGroup(), Sale());
}

TEST_P(LocalCopies, OnlyTheTerminalsMissingSlipsAreCopiedWithTheirCardRowsAndMoneySlips)
{
    if (offline()) {
        // One database: the terminal's slips are the sales tables themselves; nothing to copy.
        mainSlip(11, 3, 1200);
        EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Copied, 0);
        EXPECT_EQ(localSlips(), QString());
        return;
    }
    mainSlip(11, 3, 1200);                 // missing here: copied
    mainSlip(12, 4, 3400);                 // another terminal's: left
    mainSlip(13, 3, 5600);                 // the number is taken here by a slip of this terminal
    mainSlip(14, 3, 7800, "101700");       // its copy was renumbered to 40: present
    for (auto [no, hab, time] : {std::tuple{13, 999, "090000"}, std::tuple{40, 7800, "101700"}})
        testrows::InsertRow(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("PanChitT"),
                            {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                             {QStringLiteral("PctDate"), QStringLiteral("20210715")}, {QStringLiteral("PctChtNo"), no},
                             {QStringLiteral("PctPosNo"), 3}, {QStringLiteral("PctHab"), hab},
                             {QStringLiteral("PctWrtdate"), QStringLiteral("20210715")},
                             {QStringLiteral("PctWrttime"), QString::fromLatin1(time)}});
    testrows::InsertRow(MainConn, QStringLiteral("PanCard2107"), QStringLiteral("PanCard"),
                        {{QStringLiteral("PcdYear"), 2021}, {QStringLiteral("PcdMon"), 7}, {QStringLiteral("PcdDay"), 15},
                         {QStringLiteral("PcdDate"), QStringLiteral("20210715")}, {QStringLiteral("PcdChtNo"), 11},
                         {QStringLiteral("PcdPosNo"), 3}, {QStringLiteral("PcdSeqNo"), 1}, {QStringLiteral("PcdCardGum"), 1200},
                         {QStringLiteral("PcdCardNo"), QStringLiteral("941085******7890")}});
    testrows::InsertRow(MainConn, QStringLiteral("PanMoney2107"), QStringLiteral("PanMoney"),
                        {{QStringLiteral("PmoYear"), 2021}, {QStringLiteral("PmoMon"), 7}, {QStringLiteral("PmoDay"), 15},
                         {QStringLiteral("PmoDate"), QStringLiteral("20210715")}, {QStringLiteral("PmoNo"), 5},
                         {QStringLiteral("PmoChtNo"), 11}, {QStringLiteral("PmoPosNo"), 3}, {QStringLiteral("PmoHab"), 1200},
                         {QStringLiteral("PmoCmitNo"), QStringLiteral("12345678")}});

    // A failing write copies nothing of the slip and is reported.
    {
        FailStatement fail(QStringLiteral("INSERT INTO PanGodsT2107"), 1, 3146, QStringLiteral("disk full"));
        const LocalCopiesRestored r = RestoreLocalCopies(3, 2021, 7);
        EXPECT_EQ(r.Copied, 0);
        EXPECT_TRUE(r.Error.contains(QStringLiteral("disk full"))) << r.Error.toStdString();
    }
    EXPECT_EQ(localSlips(), QStringLiteral("13:999:0 40:7800:0"));
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanListT2107")), 0);
    EXPECT_EQ(PosConn.transDepth(), 0);

    const LocalCopiesRestored r = RestoreLocalCopies(3, 2021, 7);
    EXPECT_EQ(r.Copied, 1);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(localSlips(), QStringLiteral("11:1200:1 13:999:0 40:7800:0"));
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanListT2107 WHERE PclChtNo=11")), 1);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanGodsT2107 WHERE PcgChtNo=11 AND PcgJunsong=1")), 1);
    const Recordset card = PosConn.query(QStringLiteral("SELECT PcdCardGum, PcdCardNo FROM PanCardT2107 WHERE PcdChtNo=11"));
    ASSERT_EQ(card.recordCount(), 1);
    EXPECT_EQ(card.getMoney(0), Currency::fromInt(1200));
    EXPECT_EQ(card.getText(1), QStringLiteral("941085******7890"));
    const Recordset money = PosConn.query(QStringLiteral("SELECT PmoNo, PmoHab, PmoCmitNo, PmoJunsong FROM PanMoney2107"));
    ASSERT_EQ(money.recordCount(), 1);
    EXPECT_EQ(money.getInt(0), 5);
    EXPECT_EQ(money.getMoney(1), Currency::fromInt(1200));
    EXPECT_EQ(money.getText(2), QStringLiteral("12345678"));
    EXPECT_EQ(money.getInt(3), 1);   // sent: the upload leaves it

    // Run again: nothing more.
    EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Copied, 0);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107")), 3);
}

// A copy under main's own number is put in main's place only when it is a copy main's slip holds
// otherwise, and never when it is the terminal's own: written offline (not marked as sent), or a
// slip main holds under another number. A replace is one transaction; the closing's marks of the
// same write stay; the money rows the terminal holds of its own are left.
TEST_P(LocalCopies, CopyThatMainHoldsOtherwiseIsReplacedWholeAndOnlyThat)
{
    if (offline())
        GTEST_SKIP() << "offline the terminal's slips are the sales tables themselves";
    for (int no : {21, 22, 23, 24, 25, 27})
        mainSlip(no, 3, no * 100, no == 25 ? "121212" : no == 24 ? "111111" : "101500");
    ASSERT_EQ(RestoreLocalCopies(3, 2021, 7).Copied, 6);
    // 21: a line changed on main; the terminal had closed it.
    MainConn.execute(QStringLiteral("UPDATE PanGods2107 SET PcgGum=2000 WHERE PcgChtNo=21"));
    PosConn.execute(QStringLiteral("UPDATE PanChitT2107 SET PctSss3=1 WHERE PctChtNo IN (21, 22)"));
    PosConn.execute(QStringLiteral("UPDATE PanListT2107 SET PclSss1=1 WHERE PclChtNo IN (21, 22)"));
    // 22: only the terminal's own marks differ. 23: written offline, main holds another sale.
    PosConn.execute(QStringLiteral("UPDATE PanChitT2107 SET PctJunsong=0 WHERE PctChtNo=23"));
    MainConn.execute(QStringLiteral("UPDATE PanGods2107 SET PcgGum=1 WHERE PcgChtNo=23"));
    // 24 and 25: the terminal holds main's 25 under 24 and main's 24 under 26.
    for (auto [from, to] : {std::pair{24, 26}, std::pair{25, 24}})
        for (const char* t : {"PanChitT2107:Pct", "PanListT2107:Pcl", "PanGodsT2107:Pcg"}) {
            const QString table = QString::fromLatin1(t).section(u':', 0, 0);
            const QString p = QString::fromLatin1(t).section(u':', 1, 1);
            PosConn.execute(QStringLiteral("UPDATE %1 SET %2ChtNo=? WHERE %2ChtNo=?").arg(table, p), {to, from});
        }
    // 27: main's money row of the slip, which the terminal lacks; the terminal's own money row of
    // the same number, not sent, stays.
    for (auto [conn, pmoNo, sent] : {std::tuple{&MainConn, 9, 1}, std::tuple{&PosConn, 10, 0}})
        testrows::InsertRow(*conn, QStringLiteral("PanMoney2107"), QStringLiteral("PanMoney"),
                            {{QStringLiteral("PmoYear"), 2021}, {QStringLiteral("PmoMon"), 7}, {QStringLiteral("PmoDay"), 15},
                             {QStringLiteral("PmoDate"), QStringLiteral("20210715")}, {QStringLiteral("PmoNo"), pmoNo},
                             {QStringLiteral("PmoChtNo"), 27}, {QStringLiteral("PmoPosNo"), 3}, {QStringLiteral("PmoHab"), 2700},
                             {QStringLiteral("PmoCmitNo"), QStringLiteral("12345678")}, {QStringLiteral("PmoJunsong"), sent}});
    const QString before21 = slipRows(true, 21);
    const auto lines = [&] {
        QStringList out;
        for (Recordset rs = PosConn.query(QStringLiteral("SELECT PcgChtNo, PcgGum FROM PanGodsT2107 ORDER BY PcgChtNo"));
             !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1:%2").arg(rs.getInt(0)).arg(rs.getMoney(1).toString());
        return out.join(u' ');
    };
    const QString kept = QStringLiteral("22:2200 23:2300 24:2500 26:2400 27:2700");

    // A replace that fails leaves the copy as it was, whole.
    {
        FailStatement fail(QStringLiteral("INSERT INTO PanGodsT2107"), 1, 3146, QStringLiteral("disk full"));
        const LocalCopiesRestored r = RestoreLocalCopies(3, 2021, 7);
        EXPECT_TRUE(r.Error.contains(QStringLiteral("disk full"))) << r.Error.toStdString();
        EXPECT_EQ(r.Replaced, 0);
    }
    EXPECT_EQ(PosConn.transDepth(), 0);
    EXPECT_EQ(slipRows(true, 21), before21);

    const LocalCopiesRestored r = RestoreLocalCopies(3, 2021, 7);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Copied, 0);
    EXPECT_EQ(r.Replaced, 1);   // 21; 27 gets main's money row alone
    EXPECT_EQ(lines(), QStringLiteral("21:2000 ") + kept);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107")), 6);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107 WHERE PctSss3=1 AND PctChtNo IN (21, 22)")), 2);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanListT2107 WHERE PclSss1=1 AND PclChtNo IN (21, 22)")), 2);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107 WHERE PctJunsong=0 AND PctChtNo=23")), 1);
    const Recordset money = PosConn.query(QStringLiteral("SELECT PmoNo, PmoJunsong FROM PanMoney2107 ORDER BY PmoNo"));
    ASSERT_EQ(money.recordCount(), 2);
    EXPECT_EQ(money.getInt(0), 9);
    EXPECT_EQ(money.getInt(1), 1);
    Recordset own = money;
    own.moveNext();
    EXPECT_EQ(own.getInt(0), 10);
    EXPECT_EQ(own.getInt(1), 0);

    // Nothing more to do: the copies hold what main holds.
    const LocalCopiesRestored again = RestoreLocalCopies(3, 2021, 7);
    EXPECT_EQ(again.Copied + again.Replaced, 0);
    EXPECT_EQ(lines(), QStringLiteral("21:2000 ") + kept);
}

// Main rewrote slip 31 (a credit slip repaid) into the same second and total as slip 32, whose
// copy the terminal holds: two sales, as their ids say, so the stale copy of 31 is put in main's
// place. A sale written before sales had ids keeps the older look: a copy alike in stamp and
// total is main's slip renumbered, and the copy under 31 is left.
TEST_P(LocalCopies, ACopyAlikeInStampAndTotalIsAnotherSaleWhenTheIdsSaySo)
{
    if (offline())
        GTEST_SKIP() << "offline the terminal's slips are the sales tables themselves";
    for (const bool ids : {true, false}) {
        SCOPED_TRACE(ids ? "sales with ids" : "sales written before ids");
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "SaleId"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107", "SaleId"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        const auto id = [&](int no, const QString& saleId, const char* time) {
            if (ids)
                RecordSaleId(MainConn, saleId, SaleSlipKind::Slip,
                             {QStringLiteral("2107"), QStringLiteral("20210715"), no, 3, QStringLiteral("20210715"), QLatin1String(time)});
        };
        mainSlip(31, 3, 3100, "093000");
        mainSlip(32, 3, 3100, "101500");
        id(31, QStringLiteral("sale-31"), "093000");
        id(32, QStringLiteral("sale-32"), "101500");
        ASSERT_EQ(RestoreLocalCopies(3, 2021, 7).Copied, 2);
        // The rewrite: main's 31 now of 10:15:00, a line changed, an id of its own.
        MainConn.execute(QStringLiteral("UPDATE PanChit2107 SET PctWrttime='101500' WHERE PctChtNo=31"));
        MainConn.execute(QStringLiteral("UPDATE PanGods2107 SET PcgGum=1000 WHERE PcgChtNo=31"));
        MainConn.execute(QStringLiteral("DELETE FROM SaleId WHERE SidChtNo=31"));
        id(31, QStringLiteral("sale-31-repaid"), "101500");

        const LocalCopiesRestored r = RestoreLocalCopies(3, 2021, 7);
        EXPECT_EQ(r.Error, QString());
        EXPECT_EQ(r.Copied, 0);
        EXPECT_EQ(r.Replaced, ids ? 1 : 0);
        EXPECT_EQ(slipRows(true, 31) == slipRows(false, 31), ids);
        EXPECT_EQ(slipRows(true, 32).toStdString(), slipRows(false, 32).toStdString());
        if (ids) {
            EXPECT_EQ(SaleIdOf(PosConn, SaleSlipKind::Copy, QStringLiteral("2107"), QStringLiteral("20210715"), 31).toStdString(),
                      "sale-31-repaid");
        }
        EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Replaced, 0) << "nothing more at the next login";
    }
}

// What differs is written, and only that: an online sale with a cash receipt (main's money row,
// which the sale never writes on the terminal) gets that row alone and is not rewritten; a receipt
// of the terminal's own under main's number stays and makes no rewrite at every login; a text of
// the same length that differs (the approval number) is seen and put right.
TEST_P(LocalCopies, OnlyWhatDiffersIsWrittenAndTextsAreComparedWhole)
{
    if (offline())
        GTEST_SKIP() << "offline the terminal's slips are the sales tables themselves";
    for (int no : {31, 32, 33})
        mainSlip(no, 3, no * 100);
    ASSERT_EQ(RestoreLocalCopies(3, 2021, 7).Copied, 3);
    const auto money = [](Connection& conn, int pmoNo, int chtNo, int hab, int sent) {
        testrows::InsertRow(conn, QStringLiteral("PanMoney2107"), QStringLiteral("PanMoney"),
                            {{QStringLiteral("PmoYear"), 2021}, {QStringLiteral("PmoMon"), 7}, {QStringLiteral("PmoDay"), 15},
                             {QStringLiteral("PmoDate"), QStringLiteral("20210715")}, {QStringLiteral("PmoNo"), pmoNo},
                             {QStringLiteral("PmoChtNo"), chtNo}, {QStringLiteral("PmoPosNo"), 3}, {QStringLiteral("PmoHab"), hab},
                             {QStringLiteral("PmoCmitNo"), QStringLiteral("12345678")},
                             {QStringLiteral("PmoCmitDate"), QStringLiteral("210715")}, {QStringLiteral("PmoJunsong"), sent}});
    };
    money(MainConn, 9, 31, 3100, 1);
    money(MainConn, 11, 32, 3200, 1);
    money(PosConn, 11, 32, 500, 0);   // the terminal's own receipt under main's number 11
    MainConn.execute(QStringLiteral("UPDATE PanChit2107 SET PctCmitNo='30010001' WHERE PctChtNo=33"));
    PosConn.execute(QStringLiteral("UPDATE PanChitT2107 SET PctCmitNo='99999999' WHERE PctChtNo=33"));
    const QString before31 = slipRows(true, 31);
    const QString before32 = slipRows(true, 32);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const LocalCopiesRestored r = RestoreLocalCopies(3, 2021, 7);
        EXPECT_EQ(r.Error, QString());
        EXPECT_EQ(r.Copied, 0);
        EXPECT_EQ(r.Replaced, run == 1 ? 1 : 0);   // 33, once
        EXPECT_EQ(slipRows(true, 31), before31);
        EXPECT_EQ(slipRows(true, 32), before32);
        EXPECT_EQ(slipRows(true, 33), slipRows(false, 33));
        QStringList rows;
        for (Recordset rs = PosConn.query(QStringLiteral("SELECT PmoNo, PmoChtNo, PmoHab, PmoJunsong FROM PanMoney2107 "
                                                         "ORDER BY PmoNo"));
             !rs.eof(); rs.moveNext())
            rows << QStringLiteral("%1:%2:%3:%4").arg(rs.getInt(0)).arg(rs.getInt(1)).arg(rs.getMoney(2).toString()).arg(rs.getInt(3));
        EXPECT_EQ(rows.join(u' '), QStringLiteral("9:31:3100:1 11:32:500:0"));
    }
}

// At the login the customer server is not linked yet: the store's settings tell whether a member's
// slip copied down must be queued for it.
TEST_P(LocalCopies, MemberSlipCopiedDownIsQueuedWhenTheSettingsNameACustomerServer)
{
    if (offline())
        GTEST_SKIP() << "offline one transaction writes the sale and its queue row";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "a server named" : "no server");
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "NetCarry"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107", "PanChitOn", "PanListOn"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        MainConn.execute(QStringLiteral("DELETE FROM ZevRegistry WHERE regKey LIKE 'PosServer%'"));
        SetRegInt(QStringLiteral("SupTrsNo"), named ? 7 : 0);
        if (named)
            for (const char* key : {"PosServerName", "PosServerDB", "PosServerID", "PosServerPass"})
                testrows::InsertRow(MainConn, QStringLiteral("ZevRegistry"),
                                    {{QStringLiteral("regKey"), QString::fromLatin1(key)},
                                     {QStringLiteral("regText"), EncodeText(QStringLiteral("cst"))}});
        CstServerState = 0;
        mainSlip(11, 3, 1200);
        mainSlip(12, 3, 3400);
        MainConn.execute(QStringLiteral("UPDATE PanChit2107 SET PctCstKey=55 WHERE PctChtNo=11"));
        EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Copied, 2);
        EXPECT_EQ(CstServerState, 0);
        const Recordset queued = PosConn.query(QStringLiteral("SELECT PctChtNo, PctCSTKey, PctComNo FROM PanChitOn"));
        ASSERT_EQ(queued.recordCount(), named ? 1 : 0);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanListOn")), named ? 1 : 0);
        if (named) {
            EXPECT_EQ(queued.getInt(0), 11);
            EXPECT_EQ(queued.getMoney(1), Currency::fromInt(55));
            EXPECT_EQ(queued.getInt(2), 7);
        }
    }
}

// A credit slip repaid online whose terminal COMMIT does not go through: main holds slip 77 repaid
// in cash, the terminal its old credit copy under the same number. The next login puts main's
// slip in its place, so the closing counts the 10,000 won as cash and not as credit.
TEST_P(LocalCopies, RepaymentWhoseTerminalCommitIsLostIsCountedAsCashAfterTheNextLogin)
{
    if (offline())
        GTEST_SKIP() << "offline the terminal is the main database: one transaction writes the repayment";
    const struct {
        const char* name;
        PosError::Kind kind;
    } cases[] = {{"the terminal's COMMIT lost with its link", PosError::ConnectionLost},
                 {"the terminal's COMMIT refused", PosError::Other}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PanCard2107", "CstWnjg", "NetCarry"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107", "PanCardT2107"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        creditSlip();
        services.msg.boxes.clear();
        FillSale(screen());
        CollectedCreditSlip = {1, 77};
        frmCash& w = open();
        w.txtPayGum->setText(QStringLiteral("10000"));
        const QString terminal = PosConn.database().connectionName();
        bool cut = false;
        SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
            if (!cut && sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0 && db.connectionName() == terminal) {
                cut = true;
                throw PosError(-1, QStringLiteral("응답 끊김"), c.kind);
            }
        });
        w.cmdSave_Click();
        SetControlHook({});
        ASSERT_TRUE(cut);
        ASSERT_EQ(SalePaidFlag, 1);
        // The fault as it stands: main repaid in cash, the terminal's copy still on credit.
        ASSERT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctChtNo=77 AND PctOiSang=0 "
                                                 "AND PctMoney=10000")),
                  1);
        ASSERT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107 WHERE PctChtNo=77 AND PctOiSang=10000")), 1);

        RecordingProgress progress;
        ASSERT_EQ(int(login(progress).result), int(LoginResult::LoggedIn));
        EXPECT_TRUE(progress.copyErrors.isEmpty()) << progress.copyErrors.join(u'|').toStdString();
        EXPECT_EQ(slipRows(true, 77), slipRows(false, 77));
        EXPECT_EQ(localGroup(), mainGroup());
        const SlipSums sums = QuerySlipSums(LoadClosingMonths(WorkDate), Currency::fromInt(7));
        EXPECT_EQ(sums.PctOiSang, Currency());
        EXPECT_EQ(sums.PctMoney, Currency::fromInt(10000));
        EXPECT_EQ(sums.PctHab, Currency::fromInt(10000));
    }
}

ZEVPOS_SALE_DB_TEST(LocalCopies);

// ---- The credit repayment under the one sweep of two-database writes ----

// The repayment of credit slip 77 in cash over a screen filled with its sale, its save as the
// tender window runs it.
void RingRepayment(frmMain& screen, int no = 77)
{
    FillSale(screen);
    CollectedCreditSlip = {1, no};
}

// Runs in a child process (the parent starts this program filtered to it): credit slip 77 repaid
// in cash on the parent's databases, SIGKILLed when the statement numbered ZEVPOS_REPAY_KILL_AT is
// about to go out; with 0 it lists its statements instead. ZEVPOS_REPAY_ONEMOA names the membership
// service's stand-in the reversal goes to.
TEST(RepaymentKillChild, OneRepayment)
{
    KillChildSession child(QStringLiteral("ZEVPOS_REPAY"));
    if (!child.started())
        GTEST_SKIP() << "run by CreditRepaymentFaults.TwoDatabaseSweep";
    child.openForSale();
    LoginUser.PcdName = QStringLiteral("김계산");
    frmMain screen;
    screen.Form_Load();
    screen.show();
    RingRepayment(screen);
    frmCash w(&screen);
    w.Form_Load();
    w.show();
    if (const QString host = child.var("ONEMOA"); !host.isEmpty())
        UseOneMoaService(host);
    w.SelectTender(kTenderCash);
    child.arm();
    w.CommitSaleNow();
    child.disarm();
    EXPECT_EQ(SalePaidFlag, 1);
}

class CreditRepaymentFaults : public LocalCopies {
protected:
    // Credit slip no repaid in cash as the tender window saves it, over a screen rung for it.
    void repayInCash(int no = 77)
    {
        RingRepayment(screen(), no);
        SalePaidFlag = 0;
        frmCash& w = open();
        w.SelectTender(kTenderCash);
        w.CommitSaleNow();
    }
    int repaid()
    {
        return count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctOiSang=0 AND PctMoney=10000"));
    }
    // The repayment under the sweep: after each fault and the next try (the next login's copies,
    // what the start does beside them, then the repayment rung again when main still holds the
    // slip on credit) the slip is repaid once: one slip on main, in cash, one ledger row, and the
    // terminal's copy holds what main's slip holds, so the closing counts the 10,000 won as cash.
    twodb::Path repaymentPath()
    {
        twodb::Path p;
        p.offline = offline();
        p.arrange = [this] {
            for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PanCard2107", "PosLogs2107", "CstWnjg", "NetCarry"})
                MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107", "PanCardT2107", "SaleOpen"})
                PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            services.msg.boxes.clear();
            creditSlip();
            RingRepayment(screen());
        };
        p.act = [this] {
            frmCash& w = open();
            w.SelectTender(kTenderCash);
            w.CommitSaleNow();
        };
        p.nextTry = [this](bool) {
            if (!offline()) {
                EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
            }
            if (atStart)
                atStart();
            // Not repaid: rung again (after a kill the screen was gone; else the window was left).
            if (repaid() == 0)
                repayInCash();
        };
        p.check = [this](const std::string&) {
            EXPECT_EQ(mainGroup(), Sale());
            EXPECT_EQ(repaid(), 1);
            // A ledger row that fails is shown and the repayment is written without it; never twice.
            EXPECT_LE(count(MainConn, QStringLiteral("SELECT count(*) FROM CstWnjg")), 1);
            EXPECT_EQ(localGroup(), Sale());
            // Online the slip keeps its number; offline the local writer may number its copy anew.
            const int mainNo = count(MainConn, QStringLiteral("SELECT max(PctChtNo) FROM PanChit2107"));
            const int copyNo = count(PosConn, QStringLiteral("SELECT max(PctChtNo) FROM PanChitT2107"));
            if (!offline()) {
                EXPECT_EQ(copyNo, 77);
            }
            EXPECT_EQ(slipRows(true, copyNo, false), slipRows(false, mainNo, false));
            const SlipSums sums = QuerySlipSums(LoadClosingMonths(WorkDate), Currency::fromInt(7));
            EXPECT_EQ(sums.PctOiSang, Currency());
            EXPECT_EQ(sums.PctMoney, Currency::fromInt(10000));
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM SaleOpen")), 0);
        };
        p.killChild = QStringLiteral("RepaymentKillChild.OneRepayment");
        p.killPrefix = QStringLiteral("ZEVPOS_REPAY");
        // The terminal's file restored from the copy taken before the repayment: the next start
        // puts main's rewritten slip back in its copy, repaid once. A new file with the terminal's
        // number repaying credit slip 78 (sold before, on main and in the file): each slip repaid
        // once, with a ledger row of its own, and the closing counts both in cash.
        p.identity.writer = "credit repayment";
        p.identity.again = [this] {
            creditSlip(78);
            if (slipMade)
                slipMade(78);
            repayInCash(78);
        };
        p.identity.check = [this, check = p.check](const std::string& run, int writes) {
            if (writes == 1) {
                check(run);
                return;
            }
            EXPECT_EQ(repaid(), 2);
            EXPECT_EQ(mainGroup(), (Group{2, 2, 4}));
            EXPECT_EQ(localGroup(), (Group{2, 2, 4}));
            EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM CstWnjg")), 2) << "ledger rows";
            for (const int no : {77, 78})
                EXPECT_EQ(slipRows(true, no).toStdString(), slipRows(false, no).toStdString()) << "slip " << no;
            const SlipSums sums = QuerySlipSums(LoadClosingMonths(WorkDate), Currency::fromInt(7));
            EXPECT_EQ(sums.PctOiSang, Currency());
            EXPECT_EQ(sums.PctMoney, Currency::fromInt(20000)) << sums.PctMoney.toString().toStdString() << " " << sums.PctOiSang.toString().toStdString();
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM SaleOpen")), 0);
        };
        return p;
    }
    // What the next start does after the login's copies, before the repayment is rung again.
    std::function<void()> atStart;
    // What a test adds to a credit slip once it is made (its number).
    std::function<void(int)> slipMade;
};

// A slip main holds repaid is not repaid again by a repayment rung for it once more (a list read
// before, a window left open, a file that never saw the first): the second is refused as a slip
// no longer on credit, and the customer's ledger, the service and the drawer's cash count the
// 10,000 won once.
TEST_P(CreditRepaymentFaults, ASlipAlreadyRepaidIsNotRepaidAgain)
{
    const twodb::Path p = repaymentPath();
    p.arrange();
    p.act();
    ASSERT_EQ(repaid(), 1);
    services.msg.boxes.clear();
    repayInCash();
    EXPECT_NE(SalePaidFlag, 1);
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("외상전표를 찾을수없습니다."))) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(repaid(), 1);
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM CstWnjg")), 1) << "ledger rows";
    const SlipSums sums = QuerySlipSums(LoadClosingMonths(WorkDate), Currency::fromInt(7));
    EXPECT_EQ(sums.PctMoney, Currency::fromInt(10000));
    EXPECT_EQ(sums.PctOiSang, Currency());
}

TEST_P(CreditRepaymentFaults, TwoDatabaseSweep)
{
    twodb::Path p = repaymentPath();
    p.arrange();
    p.act();
    ASSERT_EQ(repaid(), 1);
    ASSERT_EQ(mainGroup(), localGroup());
    twodb::Sweep(std::string("credit repayment") + (offline() ? " (offline)" : ""), p);
}

// The membership service's reversal of a repaid member's slip (the slip's 10,000 won and its two
// service goods taken back) under the sweep: noted before the repayment's commit and carried by it.
// After each fault and the next start (its settling of the service's notes) the service has the
// reversal exactly once, and never while main does not hold the repayment; a request whose answer
// never came is told to the cashier and never sent again; a second start sends nothing.
TEST_P(CreditRepaymentFaults, TwoDatabaseSweepOfTheMembershipReversal)
{
    OneMoaSweepService stand;
    ASSERT_TRUE(stand.begin());
    OneMoaOnItsThread& service = stand.service;
    struct Totals {
        int runs = 0, reversals = 0, lines = 0, told = 0, refused = 0, given = 0, carried = 0;
    } totals;
    const QString reversal = QStringLiteral("totalamount=-10000");
    const auto notes = [&](const char* states) {
        return count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=21 AND CopState IN (") + QLatin1String(states)
                                  + u')');
    };
    const auto start = [&] {
        if (journal::SettleMemberNotes() > 0)
            journal::TellUnknownMemberRequests();
    };
    // Each credit slip is a member's of the service, its two lines the service's goods.
    slipMade = [&](int no) {
        for (const bool copy : {false, true}) {
            Connection& c = copy ? PosConn : MainConn;
            const QString t = copy ? QStringLiteral("T2107") : QStringLiteral("2107");
            c.execute(QStringLiteral("UPDATE PanList") + t + QStringLiteral(" SET PclSss3=1234567, PclSss4=89 WHERE PclChtNo=?"), {no});
            c.execute(QStringLiteral("UPDATE PanGods") + t + QStringLiteral(" SET PcgSss1=1 WHERE PcgChtNo=?"), {no});
        }
    };
    twodb::Path p = repaymentPath();
    const auto arrange = p.arrange;
    p.arrange = [&, arrange] {
        for (const char* t : {"CardOpen", "NetCarry"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        service.forget();
        OneMoaMember = {};
        arrange();
        slipMade(77);
    };
    // A repayment main does not hold has sent no reversal, even after the start.
    atStart = [&] {
        start();
        if (repaid() == 0) {
            EXPECT_EQ(service.received("proc_pos_sells"), 0);
            EXPECT_EQ(service.received("proc_pos_sellslist"), 0);
        }
    };
    const auto check = p.check;
    // The reversal's requests of one step (its sale, its lines) the cashier was told of unanswered.
    const auto told = [&](const char* step) {
        return count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=21 AND CopState=26 AND CopText LIKE '")
                                  + QLatin1String(step) + QStringLiteral("%'"));
    };
    p.check = [&, check](const std::string& run) {
        check(run);
        ++totals.runs;
        // Each request at the service once, or (a stop while it was out) told to the cashier.
        const int sells = service.received("proc_pos_sells", reversal);
        const int lines = service.received("proc_pos_sellslist", QStringLiteral("qty=-"));
        EXPECT_EQ(service.received("proc_pos_sells"), sells);
        EXPECT_EQ(service.received("proc_pos_sellslist"), lines);
        EXPECT_LE(sells, 1);
        EXPECT_LE(lines, 2);
        EXPECT_GE(sells + told("DeleteChit"), 1);
        EXPECT_GE(lines + told("DeleteGods"), 2);
        totals.reversals += sells;
        totals.lines += lines;
        // Nothing left to send or to settle, nothing unknown left untold.
        EXPECT_EQ(notes("20, 21, 22, 25"), 0);
        totals.told += notes("26");
        totals.refused += notes("24");
        totals.given += notes("23");
        if (notes("26") > 0) {
            EXPECT_FALSE(boxTexts().filter(QStringLiteral("응답을 받지 못한 요청")).isEmpty()) << boxTexts().join(u'|').toStdString();
        }
        // The repayment carries its reversal's three requests.
        Connection& holder = offline() ? PosConn : MainConn;
        EXPECT_EQ(count(holder, QStringLiteral("SELECT count(*) FROM NetCarry")), 3);
        totals.carried += count(holder, QStringLiteral("SELECT count(*) FROM NetCarry"));
        // A second start sends nothing.
        start();
        EXPECT_EQ(service.received("proc_pos_sells"), sells);
        EXPECT_EQ(service.received("proc_pos_sellslist"), lines);
    };
    // After a new file's second repayment: each slip's reversal at the service once, its three
    // requests carried by its own slip under notes of their own.
    const auto identityCheck = p.identity.check;
    p.identity.check = [&, identityCheck](const std::string& run, int writes) {
        identityCheck(run, writes);
        EXPECT_EQ(service.received("proc_pos_sells", reversal), writes);
        EXPECT_EQ(service.received("proc_pos_sellslist", QStringLiteral("qty=-")), 2 * writes);
        EXPECT_EQ(notes("20, 21, 22, 25, 26"), 0);
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM NetCarry")), 3 * writes);
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(DISTINCT NcyNoteId) FROM NetCarry")), 3 * writes);
    };
    // Killed also while the requests are out: each note is moved before its request goes and
    // again when its answer comes.
    p.killThrough = QStringLiteral("UPDATE CardOpen SET CopState");
    p.killVars = {{QStringLiteral("ZEVPOS_REPAY_ONEMOA"), service.hostPort()}};
    p.network = OneMoaNetworkFaults(service);
    p.networkBack = [&] { OneMoaNetworkBack(service); };
    p.arrange();
    p.act();
    ASSERT_EQ(repaid(), 1);
    ASSERT_EQ(service.received("proc_pos_sells", reversal), 1);
    ASSERT_EQ(service.received("proc_pos_sellslist", QStringLiteral("qty=-")), 2);
    const std::string name = std::string("credit repayment: membership service reversal") + (offline() ? " (offline)" : "");
    twodb::Sweep(name, p);
    atStart = {};
    slipMade = {};
    SetCommitLinks(&links);
    // Every request the repayment carries is given, refused or told; a told one may never have
    // reached the service (a stop between its note and its send).
    std::printf("SWEEP %s: network over %d runs: requests carried by repaid slips %d: given %d, refused %d, told "
                "unanswered %d; at the service %d (sales %d, lines %d), never received %d\n",
                name.c_str(), totals.runs, totals.carried, totals.given, totals.refused, totals.told,
                totals.reversals + totals.lines, totals.reversals, totals.lines,
                totals.carried - totals.reversals - totals.lines);
    std::fflush(stdout);
}

ZEVPOS_SALE_DB_TEST(CreditRepaymentFaults);

} // namespace
