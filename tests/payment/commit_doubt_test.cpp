// unity: alone
// A sale whose COMMIT on main loses its answer and whose verdict cannot be had is kept in doubt on
// the terminal, never taken for stored: the next login asks main for it and sends it up when main
// lacks it, once. On PostgreSQL through a real network (a relay that resets, refuses or black-holes
// the links) and a server whose COMMIT waits for a standby that never answers.
#include "payment/commit_faults_fixture.h"

#include "db/conn_text.h"
#include "db/schema.h"
#include "exchange/local_copies.h"
#include "exchange/online_switch.h"
#include "support/standby.h"
#include "support/tcp_relay.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

using namespace committest;

namespace {

class CommitDoubt : public CommitFaults {
protected:
    void TearDown() override
    {
        SetStatementHook({});
        SetControlHook({});
        SetConnTextSource({});
        SetCommitWait(0);
        SetDoubtWait(kDoubtNoticeMs, kDoubtLimitMs);
        CommitFaults::TearDown();
    }
    int notes() { return count(PosConn, QStringLiteral("SELECT count(*) FROM SaleDoubt")); }
    // The copy's sent mark, as the next login's copies read it.
    int copySent() { return count(PosConn, QStringLiteral("SELECT min(PctJunsong) FROM PanChitT2107")); }
    // The cashier was told the server's answer is missing, and nothing is left to pay again.
    void expectKeptInDoubt()
    {
        EXPECT_EQ(SalePaidFlag, 1);
        EXPECT_EQ(GridHasLines(*screen().vaSpread1), 0);
        EXPECT_TRUE(boxTexts().join(u'|').contains(QStringLiteral("서버의 저장 여부를 확인하지 못했습니다. 판매는 포스에 저장되었습니다.")))
            << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(localGroup(), Sale());
        EXPECT_EQ(notes(), 1);
        EXPECT_EQ(copySent(), 0);
    }
    // The next login's copies: the sale on main once, its copy once and marked sent, no note left;
    // a login after it changes nothing.
    void expectSettledByTheNextLogin()
    {
        for (int login = 1; login <= 2; ++login) {
            SCOPED_TRACE(login);
            EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
            EXPECT_EQ(mainGroup(), Sale());
            EXPECT_EQ(localGroup(), Sale());
            EXPECT_EQ(notes(), 0);
            EXPECT_EQ(copySent(), 1);
        }
    }
    // The main database's text reached through a relay of this test.
    void mainThroughRelay()
    {
        const auto [host, port] = ConnServer(MainConn.connText());
        mainText = MainConn.connText();
        relay = std::make_unique<TcpRelay>(host, port);
        ASSERT_TRUE(relay->started()) << relay->error().toStdString();
        MainConn.open(RelayedConnText(mainText, *relay), ShareMode::Separate);
    }
    // Main's link as the terminal's next start opens it (the screen's probe after a sale may have
    // switched the terminal offline on the link given up).
    void reopenMain(const QString& text)
    {
        Connection fresh;
        fresh.open(text, ShareMode::Separate);
        MainConn = fresh;
        PosOnLineMode = 1;
    }
    int onServer(const QString& sql, const SqlArgs& args = {})
    {
        Connection direct;
        direct.open(mainText.isEmpty() ? MainConn.connText() : mainText, ShareMode::Separate);
        return direct.query(sql, args).getInt(0);
    }

    QString mainText;
    std::unique_ptr<TcpRelay> relay;
};

// Main's COMMIT loses its answer (made or never made) and every look after it fails, also on a new
// link: the sale is neither taken for stored (lost when it was not) nor for unstored (paid twice).
TEST_P(CommitDoubt, ASaleWhoseVerdictStaysUnknownIsKeptInDoubtAndSentUpOnceByTheNextLogin)
{
    if (offline())
        GTEST_SKIP() << "offline the one COMMIT is the terminal's own";
    mainText = MainConn.connText();
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "the COMMIT was made" : "the COMMIT never went");
        clearSales();
        PosConn.execute(QStringLiteral("DELETE FROM SaleDoubt"));
        services.msg.boxes.clear();
        FillSale(screen());
        SalePaidFlag = 0;
        frmCash& w = ready();
        bool lost = false;
        SetStatementHook([&](const QString& sql) {
            if (!lost && IsCommit(sql.trimmed())) {
                lost = true;
                if (made)
                    QSqlQuery(MainConn.database()).exec(QStringLiteral("COMMIT"));
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
            }
            if (lost && (sql.contains(QStringLiteral("count(*) FROM PanChit"), Qt::CaseInsensitive) || sql.contains(QStringLiteral("FROM SaleId WHERE SidId"), Qt::CaseInsensitive) || sql.contains(u"txid_status")))
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        });
        w.CommitSaleNow();
        SetStatementHook({});
        ASSERT_TRUE(lost);
        reopenMain(mainText);
        expectKeptInDoubt();
        EXPECT_EQ(mainGroup(), made ? Sale() : None());
        expectSettledByTheNextLogin();
    }
}

// For real: main's link is reset at its COMMIT and every new link refused while the verdict is
// asked. Once the links pass again, the next link to main (the closing's reset right after the
// sale) or the next login finds main without the sale and sends it up.
TEST_P(CommitDoubt, ALinkResetAtTheCommitWithNewLinksRefusedLosesNoSale)
{
    if (!isPostgres() || offline())
        GTEST_SKIP() << "a network link to main";
    mainThroughRelay();
    SetConnTextSource([this](int16_t flag) { return flag == 0 ? RelayedConnText(mainText, *relay) : PosSettings.gsSetPosDB; });
    for (const bool nextLink : {true, false}) {
        SCOPED_TRACE(nextLink ? "the next link" : "the next login");
        clearSales();
        ASSERT_TRUE(relay->pass());
        reopenMain(RelayedConnText(mainText, *relay));
        const Connection given = MainConn;
        const QString linkName = MainConn.database().connectionName();
        services.msg.boxes.clear();
        FillSale(screen());
        SalePaidFlag = 0;
        frmCash& w = ready();
        SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
            if (IsCommit(sql) && db.connectionName() == linkName) {
                relay->refuse();
                relay->resetAll();
            }
        });
        w.CommitSaleNow();
        SetControlHook({});
        expectKeptInDoubt();
        EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM PanChit2107")), 0);
        ASSERT_TRUE(relay->pass());
        if (nextLink) {
            // Still online on the link given up: it is opened anew.
            MainConn = given;
            PosOnLineMode = 1;
            EXPECT_TRUE(ReconnectOrGoOffline());
            EXPECT_FALSE(MainConn.sharesWith(given));
            EXPECT_EQ(mainGroup(), Sale());
            EXPECT_EQ(notes(), 0);
        } else {
            reopenMain(RelayedConnText(mainText, *relay));
        }
        expectSettledByTheNextLogin();
    }
}

// The COMMIT goes into a link that swallows it and never answers: the till is back once the bound
// has passed; the server process left idle in the transaction is ended and the verdict read (not
// stored): the sale stays on the screen, and paid again it is written once.
TEST_P(CommitDoubt, ACommitSwallowedByTheNetworkEndsWithinTheBoundAndTheSaleIsPaidOnce)
{
    if (!isPostgres() || offline())
        GTEST_SKIP() << "a network link to main";
    mainThroughRelay();
    const QString linkName = MainConn.database().connectionName();
    const qint64 pid = MainConn.query(QStringLiteral("SELECT pg_backend_pid()")).getInt64(0);
    SetCommitWait(1500);
    FillSale(screen());
    SalePaidFlag = 0;
    frmCash& w = ready();
    bool idleSeen = false;
    SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
        if (IsCommit(sql) && db.connectionName() == linkName) {
            relay->blackHole();
            relay->pass();   // new links reach the server; the swallowing one stays so
        }
    });
    // While the verdict is asked the server process still sits in the transaction, never told.
    SetStatementHook([&](const QString& sql) {
        if (sql.contains(u"txid_status") && !idleSeen)
            idleSeen = onServer(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=? AND state LIKE "
                                               "'idle in transaction%'"),
                                {pid})
                       == 1;
    });
    w.CommitSaleNow();
    SetControlHook({});
    SetStatementHook({});
    EXPECT_TRUE(idleSeen);
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=?"), {pid}), 0);
    EXPECT_EQ(SalePaidFlag, 0);
    EXPECT_TRUE(boxTexts().join(u'|').contains(QStringLiteral("판매를 저장하지 못했습니다"))) << boxTexts().join(u'|').toStdString();
    reopenMain(RelayedConnText(mainText, *relay));
    EXPECT_EQ(mainGroup(), None());
    EXPECT_EQ(localGroup(), None());
    EXPECT_EQ(notes(), 0);
    // Paid again on the next link.
    services.msg.boxes.clear();
    BuildSaleRecords(screen());
    commit();
    EXPECT_EQ(SalePaidFlag, 1);
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(localGroup(), Sale());
    expectSettledByTheNextLogin();
}

// The COMMIT waits for a synchronous standby that never answers: the till is back once the bound
// has passed and the sale is kept in doubt. Its server process, ended, leaves the COMMIT made: the
// next login finds the sale on main and does not send it again.
TEST_P(CommitDoubt, ACommitWaitingForItsStandbyIsKeptInDoubtAndFoundByTheNextLogin)
{
    if (!isPostgres() || offline())
        GTEST_SKIP() << "a server that waits for a standby";
    mainText = MainConn.connText();
    MainConn.open(mainText, ShareMode::Separate);
    ZEVPOS_NEED_STANDBY(MainConn.database());
    const QString linkName = MainConn.database().connectionName();
    const qint64 pid = MainConn.query(QStringLiteral("SELECT pg_backend_pid()")).getInt64(0);
    SetCommitWait(1000);
    SetDoubtWait(50, 500);
    FillSale(screen());
    SalePaidFlag = 0;
    frmCash& w = ready();
    SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
        if (IsCommit(sql) && db.connectionName() == linkName)
            QSqlQuery(db).exec(QStringLiteral("SET LOCAL synchronous_commit = on"));
    });
    w.CommitSaleNow();
    SetControlHook({});
    expectKeptInDoubt();
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=? AND wait_event='SyncRep'"), {pid}), 1);
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM PanChit2107")), 0);   // not visible while it waits
    {
        Connection admin;
        admin.open(mainText, ShareMode::Separate);
        admin.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        ASSERT_TRUE(WaitFor([&] { return onServer(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=?"), {pid}) == 0; },
                            30000));
    }
    reopenMain(mainText);
    expectSettledByTheNextLogin();
}

// The next login reaches another database with the same tables (a text that now names another
// database, a copy restored elsewhere): the verdict there is unknown, never "not stored"; nothing is
// sent there and the note stays until the login reaches the sale's own database again.
TEST_P(CommitDoubt, AVerdictAskedOfAnotherDatabaseIsUnknownAndSendsNothing)
{
    if (offline())
        GTEST_SKIP() << "offline the one COMMIT is the terminal's own";
    mainText = MainConn.connText();
    bool lost = false;
    SetStatementHook([&](const QString& sql) {
        if (!lost && IsCommit(sql.trimmed())) {
            lost = true;
            throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        }
        if (lost && (sql.contains(QStringLiteral("count(*) FROM PanChit"), Qt::CaseInsensitive) || sql.contains(QStringLiteral("FROM SaleId WHERE SidId"), Qt::CaseInsensitive) || sql.contains(u"txid_status")))
            throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
    });
    commit();
    SetStatementHook({});
    reopenMain(mainText);
    expectKeptInDoubt();
    const QString otherText = makeDatabase();
    reopenMain(otherText);
    for (const char* table : {"PanChit", "PanList", "PanGods", "PanCard", "PanMoney"})
        CreateCatalogueTable(MainConn, QLatin1String(table), QLatin1String(table) + QStringLiteral("2107"));
    // A main has its sales' ids beside them (made with its tables): the other one lacks this sale's.
    CreateCatalogueTable(MainConn, QStringLiteral("SaleId"), QStringLiteral("SaleId"));
    const LocalCopiesRestored elsewhere = RestoreLocalCopies(3, 2021, 7);
    EXPECT_EQ(elsewhere.Error, QString());
    EXPECT_EQ(elsewhere.Copied, 0);
    EXPECT_EQ(mainGroup(), None());
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(copySent(), 0);
    reopenMain(mainText);
    EXPECT_EQ(mainGroup(), None());
    expectSettledByTheNextLogin();
}

// The COMMIT never went and its answer is lost; meanwhile another writer stored a slip alike in
// date, number, terminal and write stamp (a spare PC given the terminal's number, a file restored
// from last night's copy). The rows decide the verdict, and this sale's rows are those carrying its
// own id: the lookalike is not taken for it, the sale stays on the screen and, paid again, is
// written once under a number of its own.
TEST_P(CommitDoubt, ASlipAlikeWrittenMeanwhileIsNotTakenForTheSaleInDoubt)
{
    if (offline())
        GTEST_SKIP() << "offline the one COMMIT is the terminal's own";
    mainText = MainConn.connText();
    FillSale(screen());
    SalePaidFlag = 0;
    frmCash& w = ready();
    bool lost = false;
    SetStatementHook([&](const QString& sql) {
        if (lost || !IsCommit(sql.trimmed()))
            return;
        lost = true;
        // The slip as this write holds it, then the write rolled back and the lookalike stored.
        QSqlQuery read(MainConn.database());
        if (!read.exec(QStringLiteral("SELECT * FROM PanChit2107")) || !read.next())
            throw PosError(-1, QStringLiteral("no slip in the write"));
        const QSqlRecord row = read.record();
        read.finish();
        QSqlQuery(MainConn.database()).exec(QStringLiteral("ROLLBACK"));
        QStringList names, marks;
        SqlArgs args;
        for (int i = 0; i < row.count(); ++i) {
            names << row.fieldName(i);
            marks << QStringLiteral("?");
            args.push_back(SqlValue::ofRead(row.value(i)));
        }
        Connection other;
        other.open(mainText, ShareMode::Separate);
        other.execute(QStringLiteral("INSERT INTO PanChit2107 (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), args);
        throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
    });
    w.CommitSaleNow();
    SetStatementHook({});
    ASSERT_TRUE(lost);
    EXPECT_EQ(SalePaidFlag, 0);
    EXPECT_TRUE(boxTexts().join(u'|').contains(QStringLiteral("판매를 저장하지 못했습니다"))) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(localGroup(), None());
    EXPECT_EQ(notes(), 0);
    reopenMain(mainText);
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM PanChit2107")), 1);
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM SaleId")), 0);
    // Paid again: a slip of its own beside the lookalike, its id on main.
    services.msg.boxes.clear();
    BuildSaleRecords(screen());
    commit();
    EXPECT_EQ(SalePaidFlag, 1);
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM PanChit2107")), 2);
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM SaleId WHERE SidCopy=0")), 1);
    EXPECT_EQ(localGroup(), Sale());
}

ZEVPOS_SALE_DB_TEST(CommitDoubt);

} // namespace
