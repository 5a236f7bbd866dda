// The points rules and the grade bonus table as the store's settings hold them, and the grade
// add-on's day counter in CstCode, on both engines.
#include "support/store_fixture.h"
#include "support/table_rows.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "db/schema.h"
#include "slips/customer_points.h"
#include "slips/goods_customer_records.h"
#include "slips/grade_bonus.h"
#include "slips/sale_records.h"
#include "support/test_values.h"

#include <QSqlQuery>

namespace {

class PointsDbTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"ZevRegistry", "ZevRegistryTs", "CstCode"});
        PosOnLineMode = 1;
        CstServerState = 0;
    }

    void setInt(const char* key, int value, const char* table = "ZevRegistry")
    {
        insert(QString::fromLatin1(table), {{"RegKey", QString::fromLatin1(key)}, {"RegInt", value}});
    }
    void setChar(const char* key, const char* value)
    {
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QString::fromLatin1(key)}, {"RegChar", QString::fromLatin1(value)}});
    }
    QVariant counter(Connection& on, int key)
    {
        return on.query(QStringLiteral("SELECT CcdSss2 FROM CstCode WHERE CcdKey=?"), {key}).value(0);
    }
    // A member of grade 3 whose bonus is 5 add-on points, at most twice a day.
    void member(int key)
    {
        insert(QStringLiteral("CstCode"), {{"CcdKey", key}, {"CcdNo", key}, {"CcdDegree", 3}});
        CurrentCstRec.CcdKey = C(key);
        CurrentCstRec.CcdDegree = 3;
        GradeBonusTable[3] = {1, 0, 5, 2};
    }
};

TEST_P(PointsDbTest, RulesReadFromTheRegistry)
{
    // Every key its own value, so a misspelt key shows.
    const char* ints[] = {"PosCstJumsu", "PosCstJumsu2", "PosCstJumsuPoint", "PosCstCard", "PosBnsSangpumJa",
                          "PosBnsSangpumTa", "PosBnsOisangNot", "PosBnsOisangCard", "PosBnsMoneyCard", "PosCstJumSel",
                          "PosCstJumMul", "PosCstPanPrt"};
    int v = 100;
    for (const char* key : ints)
        setInt(key, ++v);
    for (int i = 1; i <= 3; ++i) {
        setInt(QStringLiteral("PosCstJumGumD%1").arg(i).toLatin1().constData(), 50000 + i);
        setInt(QStringLiteral("PosCstJumMulD%1").arg(i).toLatin1().constData(), 10 + i);
        setChar(QStringLiteral("PosCstJumTime%1").arg(i).toLatin1().constData(), QStringLiteral("0%1001%159").arg(i).toLatin1().constData());
        setInt(QStringLiteral("PosCstJumMul%1").arg(i).toLatin1().constData(), 20 + i);
        for (int j = 1; j <= 3; ++j) {
            setInt(QStringLiteral("PosCstJumGumT%1%2").arg(i).arg(j).toLatin1().constData(), 60000 + i * 10 + j);
            setInt(QStringLiteral("PosCstJumMulT%1%2").arg(i).arg(j).toLatin1().constData(), 30 + i * 10 + j);
        }
    }
    setChar("PosCstJumDate", "2021070120210731");
    setChar("PosCstJumYoil", "0100000");
    setChar("PosBnsMoneyPoint", "1.5");
    ZevSetCstIrt = 2;

    const PointsRules r = ReadPointsRules();
    const int16_t got[] = {r.PosCstJumsu, r.PosCstJumsu2, r.PosCstJumsuPoint, r.PosCstCard, r.PosBnsSangpumJa,
                           r.PosBnsSangpumTa, r.PosBnsOisangNot, r.PosBnsOisangCard, r.PosBnsMoneyCard, r.PosCstJumSel,
                           r.PosCstJumMul, r.PosCstPanPrt};
    v = 100;
    for (std::size_t k = 0; k < std::size(ints); ++k)
        EXPECT_EQ(got[k], ++v) << ints[k];
    for (std::size_t i = 0; i < 3; ++i) {
        const int n = int(i) + 1;
        EXPECT_EQ(r.DayThresholds[i].Amount, C(50000 + n));
        EXPECT_EQ(r.DayThresholds[i].Multiplier, C(10 + n));
        EXPECT_EQ(r.TimeWindows[i].Time, QStringLiteral("0%1001%159").arg(n));
        EXPECT_EQ(r.TimeWindows[i].Multiplier, 20 + n);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(r.TimeWindows[i].Thresholds[j].Amount, C(60000 + n * 10 + int(j) + 1));
            EXPECT_EQ(r.TimeWindows[i].Thresholds[j].Multiplier, C(30 + n * 10 + int(j) + 1));
        }
    }
    EXPECT_EQ(r.PosCstJumDate, QStringLiteral("2021070120210731"));
    EXPECT_EQ(r.PosCstJumYoil, QStringLiteral("0100000"));
    EXPECT_EQ(r.PosBnsMoneyPoint, QStringLiteral("1.5"));
    EXPECT_EQ(r.RoundingMode, 2);

    // A 16-bit setting out of range fails the sale's accrual; a threshold is money and may be large.
    conn().execute(QStringLiteral("UPDATE ZevRegistry SET RegInt=70000 WHERE RegKey='PosCstJumGumD1'"));
    EXPECT_NO_THROW(ReadPointsRules());
    conn().execute(QStringLiteral("UPDATE ZevRegistry SET RegInt=40000 WHERE RegKey='PosCstJumsu'"));
    EXPECT_THROW(ReadPointsRules(), PosError);
}

// The rules of a sale are the registry's as the commit finds it, in one statement, whatever the
// sale's snapshot of the registry took at its first line.
TEST_P(PointsDbTest, RulesAreReadAfreshInOneStatementWhileASaleKeepsItsSnapshot)
{
    setInt("PosCstJumsu", 1000);
    setInt("PosCstCard", 1);
    setChar("PosCstJumDate", "2021070120210731");
    KeepRegistrySnapshot();
    EXPECT_EQ(GetRegInt(QStringLiteral("PosCstJumsu")), 1000);

    // The back office changes the rules while the sale is on the screen (another program: its
    // statements pass this program's connection layer by).
    Connection office;
    office.open(connText(), ShareMode::Separate);
    for (const char* sql : {"UPDATE ZevRegistry SET RegInt=500 WHERE RegKey='PosCstJumsu'",
                            "DELETE FROM ZevRegistry WHERE RegKey='PosCstCard'",
                            "UPDATE ZevRegistry SET RegChar='2021080120210831' WHERE RegKey='PosCstJumDate'",
                            "INSERT INTO ZevRegistry (RegKey, RegInt) VALUES ('PosCstJumMulT23', 4)"})
        ASSERT_TRUE(QSqlQuery(office.database()).exec(QString::fromLatin1(sql))) << sql;

    int statements = 0;
    SetStatementHook([&](const QString&) { ++statements; });
    const PointsRules r = ReadPointsRules();
    SetStatementHook({});
    EXPECT_EQ(statements, 1);
    EXPECT_EQ(r.PosCstJumsu, 500);
    EXPECT_EQ(r.PosCstCard, 0);
    EXPECT_EQ(r.PosCstJumDate, QStringLiteral("2021080120210831"));
    EXPECT_EQ(r.TimeWindows[1].Thresholds[2].Multiplier, C(4));
    // The sale's other settings stay as its snapshot took them.
    EXPECT_EQ(GetRegInt(QStringLiteral("PosCstJumsu")), 1000);
    DropRegistrySnapshot();
}

TEST_P(PointsDbTest, GradeTableFromTheCustomersHome)
{
    setInt("PosCstPointUpSelt00", 1);
    setInt("PosCstPointUpMulti00", 10);
    setInt("PosCstPointUpAdd00", 5);
    setInt("PosCstPointUpCnt00", 2);
    setInt("PosCstPointUpSelt01", 0);        // off: its other values are not taken
    setInt("PosCstPointUpMulti01", 50);
    setInt("PosCstPointUpSelt04", 1);
    setInt("PosCstPointUpMulti04", 70000);   // beyond 16 bits
    setInt("PosCstPointUpAdd04", 3);
    setInt("PosCstPointUpSelt00", 1, "ZevRegistryTs");
    setInt("PosCstPointUpAdd00", 9, "ZevRegistryTs");

    GradeBonusTable[1] = {1, 1, 1, 1};
    LoadGradeBonusTable();
    EXPECT_EQ(GradeBonusTable[0].Selt, 1);
    EXPECT_EQ(GradeBonusTable[0].Multi, 10);
    EXPECT_EQ(GradeBonusTable[0].Add, 5);
    EXPECT_EQ(GradeBonusTable[0].Cnt, 2);
    EXPECT_EQ(GradeBonusTable[1].Selt + GradeBonusTable[1].Multi + GradeBonusTable[1].Add + GradeBonusTable[1].Cnt, 0);
    EXPECT_EQ(GradeBonusTable[4].Multi, 0);
    EXPECT_EQ(GradeBonusTable[4].Add, 3);

    CstServerState = 1;   // the local copy of the server's settings
    LoadGradeBonusTable();
    EXPECT_EQ(GradeBonusTable[0].Add, 9);
    EXPECT_EQ(GradeBonusTable[4].Selt, 0);

    CstServerState = 3;   // no such home: the table stays
    LoadGradeBonusTable();
    EXPECT_EQ(GradeBonusTable[0].Add, 9);
}

TEST_P(PointsDbTest, AddOnCountedPerCustomerAndDay)
{
    member(501);
    insert(QStringLiteral("CstCode"), {{"CcdKey", 502}, {"CcdNo", 502}, {"CcdSss2", 71502}});
    const Currency r = PointRoundingAddFor(0);
    EXPECT_EQ(UpgradeCustomerGrade(C(10), r), C(15));
    EXPECT_EQ(counter(conn(), 501).toInt(), 71501);
    EXPECT_EQ(UpgradeCustomerGrade(C(10), r), C(15));
    EXPECT_EQ(counter(conn(), 501).toInt(), 71502);
    EXPECT_EQ(UpgradeCustomerGrade(C(10), r), C(10));   // the day's two grants are used up
    EXPECT_EQ(PanListRec.PclGum10, C(0));
    EXPECT_EQ(counter(conn(), 501).toInt(), 71503);
    EXPECT_EQ(counter(conn(), 502).toInt(), 71502);     // another customer's count is his own

    WorkDate.Day = 16;
    EXPECT_EQ(UpgradeCustomerGrade(C(-10), r), C(-5));  // a return on a new day: granted, counted
    EXPECT_EQ(counter(conn(), 501).toInt(), 71601);

    CurrentCstRec.CcdKey = C(999);                      // no row: counted as the first, nothing stored
    EXPECT_EQ(UpgradeCustomerGrade(C(10), r), C(15));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CstCode")), 2);
}

TEST_P(PointsDbTest, CounterRefusesAnOpenTransaction)
{
    member(501);
    int sent = 0;
    SetStatementHook([&](const QString& sql) {
        if (sql.contains(QStringLiteral("CcdSss2"), Qt::CaseInsensitive))
            ++sent;
    });
    MainConn.beginTrans();
    try {
        UpgradeCustomerGrade(C(10), Currency());
        ADD_FAILURE() << "counted inside the sale's transaction";
    } catch (const PosError& e) {
        EXPECT_EQ(e.number(), kErrDbTransaction);
    }
    MainConn.rollbackTrans();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(UpgradeCustomerGrade(C(10), Currency()), C(15));
    EXPECT_EQ(sent, 2);
    SetStatementHook({});
    EXPECT_EQ(counter(conn(), 501).toInt(), 71501);
}

TEST_P(PointsDbTest, CounterOnTheCustomerServer)
{
    member(501);
    CstServerConn.open(makeDatabase(), ShareMode::Separate);
    CreateCatalogueTable(CstServerConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"));
    testrows::InsertRow(CstServerConn, QStringLiteral("CstCode"), {{QStringLiteral("CcdKey"), 501}, {QStringLiteral("CcdSss2"), 71502}});
    CstServerState = 2;
    PosOnLineMode = 2;   // the server's count holds offline too
    EXPECT_EQ(UpgradeCustomerGrade(C(10), Currency()), C(10));
    EXPECT_EQ(counter(CstServerConn, 501).toInt(), 71503);
    EXPECT_TRUE(counter(conn(), 501).isNull());

    CstServerConn.beginTrans();
    EXPECT_THROW(BumpGradeCounterTs(2), PosError);
    CstServerConn.rollbackTrans();
    CstServerConn.close();
}

ZEVPOS_DB_TEST(PointsDbTest);

} // namespace
