// The terminal's copies of its own slips: a sale the main database committed while the terminal
// was killed before its own COMMIT is copied down at the next online login, with its rows and
// marked as sent; slips of other terminals and numbers the terminal already holds are left; a
// failed copy is reported and leaves nothing half copied.
#include "payment/commit_fixture.h"

#include "core/scrambler.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/schema.h"
#include "exchange/local_copies.h"
#include "payment/frm_cash.h"
#include "sale/frm_main.h"
#include "sale/login_links.h"
#include "sale/login_run.h"
#include "support/kill_child.h"
#include "support/table_rows.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

using namespace committest;
using saletest::FailStatement;
using saletest::SetRegInt;

namespace {

class QuietLinks : public LoginLinks {
public:
    void SyncClockFromWeb() override {}
    void UploadOfflineSales() override {}
    void DownloadMasterData() override {}
    void ShowMsgReceive() override {}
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
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107"})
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

// At the login the customer server is not linked yet: the store's settings tell whether a member's
// slip copied down must be queued for it.
TEST_P(LocalCopies, MemberSlipCopiedDownIsQueuedWhenTheSettingsNameACustomerServer)
{
    if (offline())
        GTEST_SKIP() << "offline one transaction writes the sale and its queue row";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "a server named" : "no server");
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107"})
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

ZEVPOS_SALE_DB_TEST(LocalCopies);

} // namespace
