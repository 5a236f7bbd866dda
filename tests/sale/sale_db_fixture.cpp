/*
 * Puts the sales screen on top of freshly opened databases for each test and supplies helpers for
 * filling the grid, planting registry values and making a chosen SQL statement fail. SetUp fills
 * the global session values first, then opens the databases, and only then creates and loads the
 * screen, which works on those globals and connections. TearDown destroys the screen before the
 * base fixture is torn down.
 */
#include "sale_db_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "support/schema_template.h"
#include "support/table_rows.h"
#include "ui/grid_routines.h"

namespace saletest {

FailStatement::FailStatement(const QString& needle, int nth, long number, const QString& description, bool exact,
                             PosError::Kind kind)
    : needle_(needle), nth_(nth)
{
    // The hook reads needle_, nth_ and seen_ through this, so it must not outlive the object; the
    // destructor clears it.
    SetStatementHook([this, number, description, exact, kind](const QString& sql) {
        const bool match = exact ? sql.trimmed().compare(needle_, Qt::CaseInsensitive) == 0
                                 : sql.contains(needle_, Qt::CaseInsensitive);
        // seen_ goes up only on a match. With nth 2, the first match makes it 1 and passes, the
        // second throws, and the third makes it 3 and passes again.
        if (match && ++seen_ == nth_)
            throw PosError(number, description, kind);
    });
}

FailStatement::~FailStatement() { SetStatementHook({}); }

int Count(Connection& conn, const QString& sql)
{
    return conn.query(sql).getInt(0);
}

void SetRegInt(const QString& key, int value)
{
    // Deleting first leaves one row for the key when a test sets it repeatedly.
    MainConn.execute(QStringLiteral("DELETE FROM ZevRegistry WHERE regKey=?"), {key});
    testrows::InsertRow(MainConn, QStringLiteral("ZevRegistry"),
                        {{QStringLiteral("regKey"), key}, {QStringLiteral("regInt"), value}});
}

void SetRow(frmMain& w, int row, Cells cells)
{
    for (const auto& [col, text] : cells)
        GridSet(*w.vaSpread1, row, col, QString::fromUtf8(text));
}

QStringList GridPicture(frmMain& w)
{
    QStringList cells;
    // Cell (r, c) lands at index (r - 1) * maxCols + c - 1, so pictures compare cell by cell only
    // while the column count stays the same.
    for (int r = 1; r <= 150; ++r)
        for (int c = 1; c <= w.vaSpread1->maxCols(); ++c)
            cells << GridGet(*w.vaSpread1, r, c);
    return cells;
}

void SaleDbTest::SetUp()
{
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that call, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure())
        return;
    offline_ = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name())
                   .startsWith(u"Offline");
    PosSettings.giSetPosNo = 3;
    LoginUser.LogID = QStringLiteral("demo");
    LoginUser.LogPsnKey = Currency::fromInt(7);
    LoginUser.PcdName = QStringLiteral("김계산");
    LoginUser.PosNo = 3;
    WorkDate = {2021, 7, 15};
    try {
        OpenDatabases();
        w_ = std::make_unique<frmMain>();
        w_->Form_Load();
        w_->show();
    } catch (const PosError& e) {
        FAIL() << "cannot set up the sales screen: " << e.description().toStdString();
    }
    // Drops messages recorded while the screen loaded, so a test sees only its own.
    services.msg.boxes.clear();
}

void SaleDbTest::OpenDatabases()
{
    ConnParts p;
    p.driver = QStringLiteral("SQLite");
    p.database = localDir_.filePath(QStringLiteral("local.sqlite"));
    const QString kind = offline_ ? QStringLiteral("sale offline") : QStringLiteral("sale online");
    const bool copied = CopySchemaTemplate(kind, p.database);
    const QString local = MakeConnText(p);
    if (offline_) {
        MainConn.open(local);
        PosConn.open(local);
        PosOnLineMode = 2;
    } else {
        MainConn.open(connText(), ShareMode::Separate);
        PosConn.open(local, ShareMode::Separate);
        PosOnLineMode = 1;
    }
    PosSettings.gsSetPosDB = local;
    CreateTables();
    if (!offline_) {
        for (const char* t : {"GdsCode", "ZevRegistry", "CstCode", "PsnCode", "TrsCode", "ComCode", "WatChit", "WatGods", "SleDate"})
            CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
    }
    // 2107 is the year and month of the work date set in SetUp; the two must change together.
    EnsureMonthTables(2107);
    // Kept before the walk-in account is inserted, so that row does not enter the template and is
    // added afresh for each test.
    if (!copied)
        KeepSchemaTemplate(kind, PosConn);
    testrows::InsertRow(MainConn, QStringLiteral("TrsCode"),
                        {{QStringLiteral("TcdKey"), 1}, {QStringLiteral("TcdNo"), kWalkInAccountNo},
                         {QStringLiteral("TcdName"), QStringLiteral("일반고객")}});
}

void SaleDbTest::TearDown()
{
    w_.reset();
    // Clears a hook still set, so it cannot fail statements run during the base teardown.
    SetStatementHook({});
    DbTest::TearDown();
}

} // namespace saletest
