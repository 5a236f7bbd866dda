/*
 * Builds the state a slip writer test starts from: process-wide records and settings are reset,
 * then the databases are opened, either two separate ones or one shared file. SetUp decides online
 * or offline first, because OpenDatabases depends on it. Two guard classes watch the SQL through
 * the statement hook, one to make a chosen statement fail and one to count; each clears the hook
 * when it goes.
 */
#include "writer_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/slip_write_state.h"
#include "support/schema_template.h"

namespace writertest {

// Reads the first column of the first row, so the SQL should be one that yields a number there,
// such as a COUNT.
int Count(Connection& conn, const QString& sql)
{
    return conn.query(sql).getInt(0);
}

void SetRegInt(const QString& key, int value)
{
    // Deleting first leaves one row for the key however often a test sets it.
    MainConn.execute(QStringLiteral("DELETE FROM ZevRegistry WHERE regKey=?"), {key});
    InsertRow(MainConn, QStringLiteral("ZevRegistry"), QStringLiteral("ZevRegistry"),
              {{QStringLiteral("regKey"), key}, {QStringLiteral("regInt"), value}});
}

FailStatement::FailStatement(const QString& needle, int nth, long number, const QString& description)
    : needle_(needle), nth_(nth)
{
    // The hook holds this object's address, so the object must stay in place while the hook is
    // set.
    SetStatementHook([this, number, description](const QString& sql) {
        // Only matching statements advance the counter, and the test is for equality: with nth 2
        // the first match passes, the second throws and the third passes again.
        if (sql.contains(needle_, Qt::CaseInsensitive) && ++seen_ == nth_)
            throw PosError(number, description);
    });
}

FailStatement::~FailStatement() { SetStatementHook({}); }

CountStatements::CountStatements(const QString& needle) : needle_(needle)
{
    SetStatementHook([this](const QString& sql) {
        if (sql.contains(needle_, Qt::CaseInsensitive))
            ++count_;
    });
}

CountStatements::~CountStatements() { SetStatementHook({}); }

void WriterTest::SetUp()
{
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The instantiation's prefix opens the suite name, so "Offline/..." selects the shared file.
    offline_ = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name())
                   .startsWith(u"Offline");
    ClearSaleRecords();
    ClearPosSettings();
    PosSettings.giSetPosNo = 3;
    WorkDate = {2021, 7, 15};
    CstServerState = 0;
    CstServerSettings = {};
    PresetChtNo = 0;
    PresetChtFlag = 0;
    SlipWriteErrText.clear();
    SlipWriteChtNo = 0;
    try {
        OpenDatabases();
    } catch (const PosError& e) {
        FAIL() << "cannot set up the writer databases: " << e.description().toStdString();
    }
}

void WriterTest::OpenDatabases()
{
    ConnParts p;
    p.driver = QStringLiteral("SQLite");
    p.database = localDir_.filePath(QStringLiteral("local.sqlite"));
    const QString kind = offline_ ? QStringLiteral("writer offline") : QStringLiteral("writer online");
    // The copy has to be in place before a connection opens the file.
    const bool copied = CopySchemaTemplate(kind, p.database);
    localText_ = MakeConnText(p);
    if (offline_) {
        MainConn.open(localText_);
        PosConn.open(localText_);
        PosOnLineMode = 2;
    } else {
        MainConn.open(connText(), ShareMode::Separate);
        PosConn.open(localText_, ShareMode::Separate);
        PosOnLineMode = 1;
    }
    // Runs on a copied file as well as on a new one.
    CreateTables();
    if (!offline_) {
        for (const char* t : {"ZevRegistry", "CstCode", "PsnCode", "TrsCode", "WatChit", "WatGods"})
            CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
    }
    EnsureMonthTables(2107);
    // Kept only now, so that the template also holds the month tables for 2107.
    if (!copied)
        KeepSchemaTemplate(kind, PosConn);
}

void WriterTest::TearDown()
{
    // Cleared before the base class tears down, so no leftover hook sees its statements.
    SetStatementHook({});
    ClearSaleRecords();
    DbTest::TearDown();
}

void FillSale(const QString& date)
{
    PanChitRow& c = PanChitRec;
    // The date must be eight digits: "20210715" is cut into 2021, 7 and 15.
    c.PctYear = int16_t(date.left(4).toInt());
    c.PctMon = int16_t(date.mid(4, 2).toInt());
    c.PctDay = int16_t(date.mid(6, 2).toInt());
    c.PctDate = date;
    c.PctPosNo = 3;
    c.PctPsnKey = Currency::fromInt(7);
    c.PctTrsKey = Currency::fromInt(88000);
    c.PctHab = Currency::fromInt(15000);
    // Net and tax add up to the total: 13636 + 1364 = 15000.
    c.PctGum = Currency::fromInt(13636);
    c.PctBuga = Currency::fromInt(1364);
    c.PctMoney = Currency::fromInt(20);
    c.PctWrtdate = date;
    c.PctWrttime = QStringLiteral("103000");
    PanListRow& l = PanListRec;
    l.PclYear = c.PctYear;
    l.PclMon = c.PctMon;
    l.PclDay = c.PctDay;
    l.PclDate = date;
    l.PclPosNo = 3;
    l.PclPsnKey = c.PctPsnKey;
}

} // namespace writertest
