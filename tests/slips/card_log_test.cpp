// The card log: the filled record, numbering per calendar date and the stored text, on both engines.
#include "support/store_fixture.h"

#include "core/cp949.h"
#include "core/session.h"
#include "core/settings.h"
#include "db/schema.h"
#include "slips/card_log.h"

namespace {

class CardLogTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CardLog"});
        PosSettings.giSetPosNo = 3;
        PosSettings.gsSetDanId = QStringLiteral("DAN1234");
        PosSettings.giSetVan = 2;
        LoginUser.LogPsnKey = Currency::fromInt(15);
        WorkDate = {2021, 7, 10};   // the log keeps the calendar date, not this one
    }
    void TearDown() override
    {
        ClearCardLogRec();
        StoreTest::TearDown();
    }
    void log(const QString& text, int16_t kind)
    {
        FillCardLogRec(text, kind);
        WriteCardLog();
    }
    Recordset row(const QString& date, int no)
    {
        return conn().query(QStringLiteral("SELECT * FROM CardLog WHERE ClgDate=? AND ClgChtNo=?"), {date, no});
    }
};

TEST_P(CardLogTest, FillTakesTheStepAndTheTerminal)
{
    FillCardLogRec(QStringLiteral("  0200\u0000ABC\u0000  "), kClgCashReply);
    EXPECT_EQ(CardLogRec.ClgData, QStringLiteral("0200ABC"));
    EXPECT_EQ(CardLogRec.ClgDate, QStringLiteral("20210715"));
    EXPECT_EQ(CardLogRec.ClgTime, QStringLiteral("103000"));
    EXPECT_EQ(CardLogRec.ClgPosNo, 3);
    EXPECT_EQ(CardLogRec.ClgPsnKey, Currency::fromInt(15));
    EXPECT_EQ(CardLogRec.ClgChtNo, 0);
    EXPECT_EQ(CardLogRec.ClgGbn, 11);
    EXPECT_EQ(CardLogRec.ClgDanID, QStringLiteral("DAN1234"));
    EXPECT_EQ(CardLogRec.ClgVanGbn, 2);
    ClearCardLogRec();
    EXPECT_EQ(CardLogRec.ClgData, QString());
    EXPECT_EQ(CardLogRec.ClgPosNo, 0);
}

TEST_P(CardLogTest, NumbersRunPerDateAcrossKinds)
{
    log(QStringLiteral("request"), kClgCardRequest);
    EXPECT_EQ(CardLogRec.ClgChtNo, 1);
    log(QStringLiteral("reply"), kClgCardReply);
    log(QStringLiteral("cash request"), kClgCashRequest);
    EXPECT_EQ(CardLogRec.ClgChtNo, 3);

    // Past midnight the numbering starts again.
    services.clock.set(QDateTime(QDate(2021, 7, 16), QTime(0, 0, 5)));
    log(QStringLiteral("next day"), kClgCardOutcome);
    EXPECT_EQ(CardLogRec.ClgChtNo, 1);
    EXPECT_EQ(CardLogRec.ClgTime, QStringLiteral("000005"));

    Recordset r = row(QStringLiteral("20210715"), 2);
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.getText(QStringLiteral("ClgData")), QStringLiteral("reply"));
    EXPECT_EQ(r.getInt(QStringLiteral("ClgGbn")), 1);
    EXPECT_EQ(r.getInt(QStringLiteral("ClgPosNo")), 3);
    EXPECT_EQ(r.getMoney(QStringLiteral("ClgPsnKey")), Currency::fromInt(15));
    EXPECT_EQ(r.getText(QStringLiteral("ClgDanID")), QStringLiteral("DAN1234"));
    EXPECT_EQ(r.getInt(QStringLiteral("ClgVanGbn")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CardLog")), 4);
    EXPECT_EQ(row(QStringLiteral("20210716"), 1).getText(QStringLiteral("ClgData")), QStringLiteral("next day"));
}

// A reply with a quote, or longer than the column, used to make the insert fail and the step was
// missing from the log.
TEST_P(CardLogTest, QuotesAndOverlongTextsAreStillLogged)
{
    const QString quoted = QStringLiteral("가맹점 'O'Brien' 승인");
    log(quoted, kClgCardReply);
    EXPECT_EQ(row(QStringLiteral("20210715"), 1).getText(QStringLiteral("ClgData")), quoted);

    // 600 Hangul syllables are 1200 bytes; the column holds 1024.
    const QString longText = QString(600, QChar(0xAC00));
    log(longText, kClgCardReply);
    const QString stored = row(QStringLiteral("20210715"), 2).getText(QStringLiteral("ClgData"));
    EXPECT_EQ(Cp949Width(stored), 1024);
    EXPECT_EQ(stored, longText.left(512));
    EXPECT_EQ(CardLogRec.ClgData, longText);   // the record itself is not cut

    // An odd byte left over drops the whole double-byte character.
    const QString oddText = QStringLiteral("X") + longText;
    log(oddText, kClgCardReply);
    const QString oddStored = row(QStringLiteral("20210715"), 3).getText(QStringLiteral("ClgData"));
    EXPECT_EQ(Cp949Width(oddStored), 1023);
}

// The trace of a payment stays whatever becomes of the payment: offline the card log shares the
// sale's link, online its own link may hold the payment's transaction; either rolls back.
TEST_P(CardLogTest, RowsOutliveTheRollbackOfThePayment)
{
    struct Case {
        const char* what;
        bool ownLink;   // PosConn on a database of its own, in a transaction of its own
        bool inner;     // rolled back inside, so that the outer commit rolls back
    };
    const Case cases[] = {
        {"offline: one link for both roles", false, false},
        {"offline: the commit turns into a rollback", false, true},
        {"online: the card log's link rolls back", true, false},
    };
    const QString sale = QStringLiteral("CREATE TABLE Payment (PayKey %1)").arg(dialect().columnType(ColType::Int32));
    conn().execute(sale);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection& local = PosConn;
        if (c.ownLink) {
            PosConn.open(makeDatabase(), ShareMode::Separate);
            CreateCatalogueTable(PosConn, QStringLiteral("CardLog"), QStringLiteral("CardLog"));
        } else {
            PosConn = conn();
            conn().execute(QStringLiteral("DELETE FROM CardLog"));
        }
        MainConn.beginTrans();
        PosConn.beginTrans();
        MainConn.execute(QStringLiteral("INSERT INTO Payment (PayKey) VALUES (1)"));
        log(QStringLiteral("request"), kClgCardRequest);
        log(QStringLiteral("reply"), kClgCardReply);
        EXPECT_EQ(CardLogRec.ClgChtNo, 2);
        EXPECT_EQ(local.query(QStringLiteral("SELECT COUNT(*) FROM CardLog")).getInt(0), 2);   // at once
        if (c.inner) {
            PosConn.rollbackTrans();
            EXPECT_THROW(MainConn.commitTrans(), PosError);
        } else {
            MainConn.rollbackTrans();
            PosConn.rollbackTrans();
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Payment")), 0);
        Recordset rows = local.query(QStringLiteral("SELECT ClgChtNo, ClgData FROM CardLog ORDER BY ClgChtNo"));
        ASSERT_EQ(rows.recordCount(), 2);
        EXPECT_EQ(rows.getInt(0), 1);
        EXPECT_EQ(rows.getText(1), QStringLiteral("request"));
        rows.moveNext();
        EXPECT_EQ(rows.getInt(0), 2);
        EXPECT_EQ(rows.getText(1), QStringLiteral("reply"));
    }
}

ZEVPOS_DB_TEST(CardLogTest);

} // namespace
