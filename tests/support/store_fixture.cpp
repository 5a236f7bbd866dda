/*
 * Gives each test a store whose main and terminal connections come from the one test database,
 * with work date, sale and settings held in process globals. SetUp fills the globals once the base
 * fixture is up, and TearDown clears them before the base fixture is torn down. Tables must be
 * created before rows go into them.
 */
#include "support/store_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/schema.h"
#include "db/table_catalogue.h"

#include <QStringList>

void StoreTest::SetUp()
{
    DbTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it is looked for here before
    // conn() is used.
    if (IsSkipped())
        return;
    MainConn = conn();
    PosConn = conn();
    WorkDate = {2021, 7, 15};
    SaleTrs = {Currency::fromInt(1), Currency::fromInt(kWalkInAccountNo), QStringLiteral("일반")};
    PosSettings.giSetKey = 0;
}

void StoreTest::TearDown()
{
    ClearWorkDate();
    ClearSaleTrs();
    ClearLoginUser();
    ClearPosSettings();
    DbTest::TearDown();
}

void StoreTest::createTables(std::initializer_list<const char*> tables)
{
    for (const char* t : tables) {
        // Without a colon the split gives one part, which is then both the catalogue name and the
        // name to create.
        const QStringList parts = QString::fromLatin1(t).split(u':');
        CreateCatalogueTable(conn(), parts.front(), parts.back());
    }
}

void StoreTest::insert(const QString& table, std::initializer_list<std::pair<const char*, SqlValue>> values,
                       const char* base)
{
    const db::TableDef* def = db::FindTableDef(base ? QString::fromLatin1(base) : table);
    // A failed ASSERT leaves only this function, before any row is written; the calling test runs
    // on.
    ASSERT_NE(def, nullptr) << table.toStdString();
    QStringList cols;
    SqlArgs args;
    for (const auto& [name, value] : values) {
        ASSERT_NE(db::FindColumnDef(*def, QString::fromLatin1(name)), nullptr) << table.toStdString() << "." << name;
        cols << QLatin1String(name);
        args.push_back(value);
    }
    for (const db::ColumnDef& c : def->columns) {
        if (!c.notNull || cols.contains(QLatin1String(c.name), Qt::CaseInsensitive))
            continue;
        cols << QLatin1String(c.name);
        const bool text = c.type == db::SqlType::Char || c.type == db::SqlType::Text;
        args.push_back(text ? SqlValue(QString()) : SqlValue(0));
    }
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    conn().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u',')), args);
}

int StoreTest::count(const QString& sql)
{
    return conn().query(sql).getInt(0);
}
