// The customer points ledger on both engines: the conversions of the adjustment window, the row
// and first-gap numbers, totals changed by the amounts added inside the ledger's transaction, the
// customer server's table with its store number, and every statement and COMMIT of a posting
// failed in turn.
#include "core/pos_error.h"
#include "customer/points_ledger.h"
#include "exchange/server_tables.h"
#include "support/store_fixture.h"
#include "support/test_values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(PointsConversion, RoundingModesAndRates)
{
    // The first rate multiplies before the division: 333 at 3 points per 1000 is 0.999, which mode
    // 2 cuts to 0, while 1000 gives exactly 3. Mode 0 is not a plain ceiling, since 2050 gives 2
    // and 2150 gives 3. In mode 1 a negative half goes away from zero, so -2500 is -3.
    struct Case { const char* amount; int16_t mode; int32_t perPoint; const char* points; };
    const Case toPoints[] = {
        {"2500", 0, 1, "3"}, {"2500", 1, 1, "3"}, {"2500", 2, 1, "2"}, {"2050", 0, 1, "2"}, {"2150", 0, 1, "3"},
        {"500", 2, 1, "0"},  {"-2500", 1, 1, "-3"}, {"333", 2, 3, "0"}, {"1000", 2, 3, "3"}, {"0", 0, 1, "0"},
    };
    for (const Case& c : toPoints)
        EXPECT_EQ(AmountToPoints(C(c.amount), 1000, c.perPoint, PointsAddend(c.mode)), C(c.points))
            << c.amount << " mode " << c.mode << " per " << c.perPoint;
    // The way back divides by the rate and cuts at two decimals instead of rounding: 2 points at 3
    // per 1000 are 666.66, not 666.67.
    struct Back { const char* points; int32_t perPoint; const char* amount; };
    for (const Back b : {Back{"5", 1, "5000"}, {"-5", 1, "-5000"}, {"1", 3, "333.33"}, {"2", 3, "666.66"}, {"0", 1, "0"}})
        EXPECT_EQ(PointsToAmount(C(b.points), 1000, b.perPoint), C(b.amount)) << b.points << "/" << b.perPoint;
    // A mode that is not in use gives the default amount as its addend and raises no error.
    EXPECT_EQ(PointsAddend(7), Currency());
}

// Each test starts with customer 55 and an empty ledger, so the expected numbers below can be
// worked out from the seeded totals: 125000 and 345, then 900000 and 900.
class PointsLedger : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be asked for here
        // before the tables are created.
        if (IsSkipped())
            return;
        createTables({"CstCode", "CstWnjg"});
        insert(QStringLiteral("CstCode"), {{"CcdKey", 55}, {"CcdNo", 55}, {"CcdName", QStringLiteral("홍길동")},
                                           {"CcdVelda", 125000}, {"CcdJumsu", 345}, {"CcdTvelda", 900000},
                                           {"CcdTjumsu", 900}});
    }
    // The running pair copies the amount and points, so one posting moves both pairs of totals by
    // the same step. The apostrophe in the person's name would break a statement that pasted the
    // text in unquoted.
    LedgerPosting posting(const char* amount, const char* points)
    {
        LedgerPosting p;
        p.cstKey = Currency::fromInt(55);
        p.amount = C(amount);
        p.points = C(points);
        p.date = QStringLiteral("20210715");
        p.time = QStringLiteral("101500");
        p.goods = QStringLiteral("점수금액추가");
        p.person = QStringLiteral("o'kim(김계산)");
        p.memo = QStringLiteral("POS[3]");
        p.kind = 3;
        p.runningAmount = p.amount;
        p.runningPoints = p.points;
        return p;
    }
    // "velda/jumsu/tvelda/tjumsu/lpdate" of the customer.
    QString totals()
    {
        const Recordset r = conn().query(
            QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdTvelda, CcdTjumsu, CcdLpdate FROM CstCode WHERE CcdKey=55"));
        return QStringList{r.getMoney(0).toString(), r.getMoney(1).toString(), r.getMoney(2).toString(),
                           r.getMoney(3).toString(), r.getText(4).trimmed()}
            .join(u'/');
    }
    // Gives one text per row in the order of the ledger numbers, as number:before+change=after for
    // the amount, the same for the points, then the kind and the person. A position in the list is
    // therefore a rank, not a ledger number.
    QStringList ledger(const QString& table = QStringLiteral("CstWnjg"))
    {
        QStringList out;
        Recordset r = conn().query(QStringLiteral("SELECT CwjChtNo, CwjYVelda, CwjVelda, CwjNVelda, CwjYJumsu, CwjJumsu, "
                                                  "CwjNJumsu, CwjSss1, CwjPsn FROM ")
                                   + table + QStringLiteral(" ORDER BY CwjChtNo"));
        for (; !r.eof(); r.moveNext())
            out << QStringLiteral("%1:%2+%3=%4,%5+%6=%7,k%8,%9")
                       .arg(r.getInt(0)).arg(r.getMoney(1).toString(), r.getMoney(2).toString(), r.getMoney(3).toString(),
                            r.getMoney(4).toString(), r.getMoney(5).toString(), r.getMoney(6).toString())
                       .arg(r.getInt(7)).arg(r.getText(8).trimmed());
        return out;
    }
};

TEST_P(PointsLedger, RowAndTotalsTogetherAtTheFirstFreeNumber)
{
    // Numbers 1 and 3 are taken on the 15th, which leaves 2 as the first gap.
    for (int n : {1, 3})
        insert(QStringLiteral("CstWnjg"), {{"CwjKey", 55}, {"CwjYear", 2021}, {"CwjMon", 7}, {"CwjDay", 15},
                                           {"CwjDate", QStringLiteral("20210715")}, {"CwjChtNo", n}});
    EXPECT_EQ(FirstFreeLedgerNo(conn(), QStringLiteral("CstWnjg"), Currency::fromInt(55), QStringLiteral("20210715")), 2);
    // Numbering starts again for each day, so the rows of the 15th do not count on the 16th.
    EXPECT_EQ(FirstFreeLedgerNo(conn(), QStringLiteral("CstWnjg"), Currency::fromInt(55), QStringLiteral("20210716")), 1);

    // A negative posting subtracts everywhere: 125000-2500=122500 and 345-3=342, and in the
    // running totals 900000-2500=897500 and 900-3=897.
    const LedgerResult r = PostLedger(conn(), posting("-2500", "-3"));
    ASSERT_TRUE(r.written);
    EXPECT_EQ(r.chtNo, 2);
    EXPECT_EQ(r.afterAmount, C("122500"));
    EXPECT_EQ(r.afterPoints, C("342"));
    // Index 1 is the new row, because number 2 sorts between the seeded 1 and 3.
    EXPECT_EQ(ledger().value(1), QStringLiteral("2:125000+-2500=122500,345+-3=342,k3,o'kim(김계산)"));
    EXPECT_EQ(totals(), QStringLiteral("122500/342/897500/897/20210715"));
    // With 1, 2 and 3 taken there is no gap left, so the next number follows the highest.
    EXPECT_EQ(PostLedger(conn(), posting("1000", "1")).chtNo, 4);

    // A customer that is gone: nothing is written.
    LedgerPosting gone = posting("1000", "1");
    gone.cstKey = Currency::fromInt(99);
    const LedgerResult missing = PostLedger(conn(), gone);
    EXPECT_FALSE(missing.written);
    EXPECT_TRUE(missing.customerMissing);
    // The four rows are the two seeded ones and the two postings that succeeded; the missing
    // customer added none.
    EXPECT_EQ(ledger().size(), 4);
}

TEST_P(PointsLedger, OtherPostingsInBetweenAreKeptAndATakenNumberIsTakenAgain)
{
    // Another terminal adds 100 points after this posting read the customer, and takes the
    // ledger number this one chose: both increments stay, the row goes under the next number.
    bool raced = false;
    // The hook throws in place of the first INSERT only. The flag is set before the throw so that
    // the second attempt gets through.
    SetStatementHook([&](const QString& sql) {
        if (raced || !sql.startsWith(QStringLiteral("INSERT INTO CstWnjg")))
            return;
        raced = true;
        throw PosError(-1, QStringLiteral("duplicate key"), PosError::UniqueViolation);
    });
    const LedgerResult r = PostLedger(conn(), posting("5000", "5"));
    SetStatementHook({});
    ASSERT_TRUE(raced);
    ASSERT_TRUE(r.written);
    // The rival's row is only pretended, so a single row shows that the failed attempt left
    // nothing behind.
    EXPECT_EQ(ledger().size(), 1);

    bool other = false;
    SetStatementHook([&](const QString& sql) {
        if (other || !sql.startsWith(QStringLiteral("UPDATE CstCode")))
            return;
        // Set before the nested UPDATE, which starts with the same words and would otherwise enter
        // this branch again without end.
        other = true;
        conn().execute(QStringLiteral("UPDATE CstCode SET CcdJumsu=CcdJumsu+100 WHERE CcdKey=55"));
    });
    PostLedger(conn(), posting("1000", "1"));
    SetStatementHook({});
    // The points are 345+5+100+1=451. Had the posting written back a total worked out from its
    // earlier read, the 100 added in between would be lost. The running points are 900+5+1=906,
    // since the other change touched CcdJumsu alone.
    EXPECT_EQ(totals(), QStringLiteral("131000/451/906000/906/20210715"));

    // Two collisions in a row are not retried for ever: the failure reaches the caller.
    SetStatementHook([&](const QString& sql) {
        if (sql.startsWith(QStringLiteral("INSERT INTO CstWnjg")))
            throw PosError(-1, QStringLiteral("duplicate key"), PosError::UniqueViolation);
    });
    EXPECT_THROW(PostLedger(conn(), posting("1000", "1")), PosError);
    SetStatementHook({});
    EXPECT_EQ(ledger().size(), 2);
    EXPECT_EQ(totals(), QStringLiteral("131000/451/906000/906/20210715"));
}

TEST_P(PointsLedger, EachStatementAndCommitFailedInTurn)
{
    // Round nth fails the nth statement of a fresh posting. The loop ends with the first round in
    // which no statement is left to fail, so a statement added to the posting later is covered
    // without a change here.
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        // Read again in each round and before the hook is set, so these queries are not counted as
        // statements of the posting.
        const QString before = totals();
        const qsizetype rows = ledger().size();
        int seen = 0;
        bool failed = false;
        SetStatementHook([&](const QString& sql) {
            // A ROLLBACK is neither counted nor failed, because the check after a failure depends
            // on it undoing the work.
            if (sql.startsWith(QStringLiteral("ROLLBACK")))
                return;
            if (++seen == nth) {
                failed = true;
                throw PosError(-1, QStringLiteral("장애"));
            }
        });
        bool threw = false;
        try {
            PostLedger(conn(), posting("1000", "1"));
        } catch (const PosError&) {
            threw = true;
        }
        // The hook has to go before the checks, whose own queries would otherwise be counted and
        // could be failed.
        SetStatementHook({});
        // An error that was swallowed and an error that nobody caused both break this equality.
        EXPECT_EQ(threw, failed);
        if (threw) {
            EXPECT_EQ(totals(), before);
            EXPECT_EQ(ledger().size(), rows);
        } else {
            EXPECT_NE(totals(), before);
            EXPECT_EQ(ledger().size(), rows + 1);
        }
        if (!failed)
            break;
        // Stops the loop if every round keeps failing, for example when a posting repeats its
        // statements without limit.
        ASSERT_LT(nth, 30);
    }
}

// The posting's COMMIT is made and its answer lost: the look finds the row, the posting counts as
// written, and what waited for that COMMIT (work a caller hung on its transaction) ends as after a
// COMMIT, once; a look that cannot tell leaves the posting in doubt and that work waiting.
TEST_P(PointsLedger, ACommitWhoseAnswerIsLostIsJudgedAndSettlesWhatWaitedForIt)
{
    for (const bool lookFails : {false, true}) {
        SCOPED_TRACE(lookFails ? "the look cannot tell" : "the look finds the row");
        std::vector<bool> ends;
        bool lost = false;
        // The INSERT is the moment to hang the callback on, since the posting's transaction is
        // open by then. The second condition waits for the lost COMMIT, so the posting's own reads
        // of CstWnjg before it still work.
        SetStatementHook([&](const QString& sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO CstWnjg")))
                conn().atTransEnd([&](Connection&, bool committed) { ends.push_back(committed); });
            if (lost && lookFails && (sql.contains(QStringLiteral("FROM CstWnjg")) || sql.contains(u"txid_status")))
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        });
        // The COMMIT really runs, through a plain query on the database handle, and only then is
        // the lost connection thrown. The server has the row while the caller sees a failure. The
        // flag lets a later COMMIT pass untouched.
        SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
            if (lost || sql != u"COMMIT")
                return;
            lost = true;
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            throw PosError(-1, QStringLiteral("응답 끊김"), PosError::ConnectionLost);
        });
        const LedgerResult r = PostLedger(conn(), posting("1000", "1"));
        // Both hooks hold references to variables of this round and must be cleared before those
        // go out of scope.
        SetStatementHook({});
        SetControlHook({});
        ASSERT_TRUE(lost);
        EXPECT_EQ(r.written, !lookFails);
        EXPECT_EQ(r.inDoubt, lookFails);
        // The vector also catches a callback that runs twice or ends with false, which a plain
        // flag would miss.
        EXPECT_EQ(ends, lookFails ? std::vector<bool>{} : std::vector<bool>{true});
    }
    // Both rounds stored their row, even the one reported as in doubt: doubt says what is known,
    // not what happened.
    EXPECT_EQ(ledger().size(), 2);
}

TEST_P(PointsLedger, TheCustomerServersTableCarriesTheStoreNumber)
{
    for (const QString& sql : CstWnjgTStatements(QStringLiteral("CstWnjgT"), engine()))
        conn().execute(sql);
    // Store 8 already holds number 1 of the day, so a count kept per store would give store 12
    // number 1 as well.
    conn().execute(QStringLiteral("INSERT INTO CstWnjgT (CwjKey, CwjYear, CwjMon, CwjDay, CwjDate, CwjComNo, CwjChtNo, CwjWrtDate, CwjWrtTime) "
                                  "VALUES (55, 2021, 7, 15, '20210715', 8, 1, '20210715', '090000')"));
    LedgerPosting p = posting("1000", "1");
    p.table = QStringLiteral("CstWnjgT");
    p.comNo = 12;
    const LedgerResult r = PostLedger(conn(), p);
    EXPECT_EQ(r.chtNo, 2);   // the numbers of the day are counted over every store
    const Recordset row = conn().query(QStringLiteral("SELECT CwjComNo FROM CstWnjgT WHERE CwjChtNo=2"));
    EXPECT_EQ(row.getInt(0), 12);
}

ZEVPOS_DB_TEST(PointsLedger);

} // namespace
