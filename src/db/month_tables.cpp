/*
 * Builds the names of monthly tables such as PanChit2107, and tests for or creates those tables on
 * the main and local connections. The macros stamp out the public Exists and Create pairs, which
 * all pass through two small helpers, so each name is spelled by MonthTableName. EnsureMonthTables
 * walks the whole set with one shared SchemaTableSet, while EnsureMainPosLogsTable handles a
 * single table and remembers which link and month it has settled. Both write to that same memory,
 * so a full run spares the later single check.
 */
#include "db/month_tables.h"

#include "core/text_width.h"
#include "db/connection.h"
#include "db/schema.h"

#include <QPair>
#include <QSet>

int16_t MonthCode(int year, int month)
{
    // Evaluated left to right: 2021 and 7 give 21, then 2100, then 2107. The largest, 9912, fits
    // int16_t. The century is lost and the month is not range-checked.
    return int16_t(year % 100 * 100 + month);
}

QString MonthSuffix(int16_t monthCode)
{
    // Without this test code 0 would come out as "0000" instead of no suffix.
    if (monthCode == 0)
        return QString();
    // The padding matters for years ending 00 to 09: January 2005 is 501, "0000501", then "0501".
    return (QStringLiteral("0000") + QString::number(monthCode)).right(4);
}

QString MonthTableName(const QString& prefix, const QString& baseName, int16_t monthCode)
{
    return TrimBlanks(prefix) + baseName + MonthSuffix(monthCode);
}

namespace {

int16_t Exists(Connection& conn, const QString& prefix, const QString& base, int16_t monthCode)
{
    return SchemaTableExists(conn, MonthTableName(prefix, base, monthCode));
}

void Create(Connection& conn, const QString& prefix, const QString& base, int16_t monthCode)
{
    // The base name picks the catalogue's definition; the full name is the table made from it.
    CreateCatalogueTable(conn, base, MonthTableName(prefix, base, monthCode));
}

}  // namespace

// One token gives both the function names and the table name: PanChit makes ExistsPanChitTable and
// CreatePanChitTable. A table added to the list below also needs its declarations in the header,
// and a place in EnsureMonthTables if that run is to create it.
#define ZEVPOS_BOTH(base)                                                                     \
    int16_t Exists##base##Table(const QString& prefix, int16_t monthCode, int16_t selector)   \
    {                                                                                         \
        return Exists(SchemaConn(selector), prefix, QStringLiteral(#base), monthCode);        \
    }                                                                                         \
    void Create##base##Table(const QString& prefix, int16_t monthCode, int16_t selector)      \
    {                                                                                         \
        Create(SchemaConn(selector), prefix, QStringLiteral(#base), monthCode);               \
    }
ZEVPOS_BOTH(PanChit)
ZEVPOS_BOTH(PanList)
ZEVPOS_BOTH(PanGods)
ZEVPOS_BOTH(PanCard)
ZEVPOS_BOTH(PanMoney)
ZEVPOS_BOTH(DlvChit)
ZEVPOS_BOTH(PosLogs)
#undef ZEVPOS_BOTH

#define ZEVPOS_ONE(fn, base, conn)                                                            \
    int16_t Exists##fn##Table(const QString& prefix, int16_t monthCode)                       \
    {                                                                                         \
        return Exists(conn, prefix, QStringLiteral(#base), monthCode);                        \
    }                                                                                         \
    void Create##fn##Table(const QString& prefix, int16_t monthCode)                          \
    {                                                                                         \
        Create(conn, prefix, QStringLiteral(#base), monthCode);                               \
    }
ZEVPOS_ONE(PanChitT, PanChitT, PosConn)
ZEVPOS_ONE(PanListT, PanListT, PosConn)
ZEVPOS_ONE(PanGodsT, PanGodsT, PosConn)
ZEVPOS_ONE(PanCardT, PanCardT, PosConn)
ZEVPOS_ONE(TrsMastLocal, TrsMast, PosConn)
ZEVPOS_ONE(TrsMast, TrsMast, MainConn)
#undef ZEVPOS_ONE

void CreateWatGodsSpeedTable()
{
    // No month in the name, so the catalogue name and the table name are the same.
    CreateCatalogueTable(MainConn, QStringLiteral("WatGodsSpeed"), QStringLiteral("WatGodsSpeed"));
}

void CreateWatGodsTSpeedTable()
{
    CreateCatalogueTable(PosConn, QStringLiteral("WatGodsTSpeed"), QStringLiteral("WatGodsTSpeed"));
}

void CreatePanChitOnOffTable(int16_t kind)
{
    const QString name = kind == 1 ? QStringLiteral("PanChitOn") : QStringLiteral("PanChitOff");
    CreateCatalogueTable(PosConn, name, name);
}

void CreatePanListOnOffTable(int16_t kind)
{
    const QString name = kind == 1 ? QStringLiteral("PanListOn") : QStringLiteral("PanListOff");
    CreateCatalogueTable(PosConn, name, name);
}

namespace {

QSet<QPair<quint64, int16_t>>& KnownPosLogs()
{
    // Lives as long as the program and is never emptied. The link id is part of the key, so a link
    // with a new id is asked again.
    static QSet<QPair<quint64, int16_t>> known;
    return known;
}

} // namespace

void EnsureMainPosLogsTable(int16_t monthCode)
{
    const QPair<quint64, int16_t> key(MainConn.linkId(), monthCode);
    if (KnownPosLogs().contains(key))
        return;
    // Selector 0 is MainConn, the same connection whose link id is in the key.
    if (!ExistsPosLogsTable(QString(), monthCode, 0))
        CreatePosLogsTable(QString(), monthCode, 0);
    // Reached only when the test and any creation went through; an error thrown above leaves the
    // month unrecorded, and the next call tries again.
    KnownPosLogs().insert(key);
}

void EnsureMonthTables(int16_t monthCode)
{
    if (monthCode == 0)
        return;

    // One catalogue read per connection instead of a test per table: this runs at every login.
    SchemaTableSet tables;
    // The name passed in must be the one create() makes, since the test looks only at the name.
    // created() then records the new table in the set, which was read before it existed.
    auto ensure = [&](Connection& conn, const QString& name, const std::function<void()>& create) {
        if (tables.has(conn, name))
            return;
        create();
        tables.created(conn, name);
    };
    // A month table of an older store gets the indexes its creation now makes.
    auto ensureIndexed = [&](Connection& conn, const QString& base, const QString& name,
                             const std::function<void()>& create) {
        if (tables.has(conn, name)) {
            EnsureCatalogueIndexes(conn, tables, base, name);
            return;
        }
        create();
        tables.created(conn, name);
    };

    // These six names carry no month, so once they exist later months find them and create
    // nothing.
    ensure(MainConn, QStringLiteral("WatGodsSpeed"), &CreateWatGodsSpeedTable);
    ensure(PosConn, QStringLiteral("WatGodsTSpeed"), &CreateWatGodsTSpeedTable);
    ensure(PosConn, QStringLiteral("PanChitOn"), [] { CreatePanChitOnOffTable(1); });
    ensure(PosConn, QStringLiteral("PanListOn"), [] { CreatePanListOnOffTable(1); });
    ensure(PosConn, QStringLiteral("PanChitOff"), [] { CreatePanChitOnOffTable(2); });
    ensure(PosConn, QStringLiteral("PanListOff"), [] { CreatePanListOnOffTable(2); });

    // The same seven bases as the ZEVPOS_BOTH list, kept by hand: a base missing here is not
    // created by this run.
    static const char16_t* const both[] = {u"PanChit", u"PanList", u"PanGods", u"PanCard",
                                           u"PanMoney", u"DlvChit", u"PosLogs"};
    const QString none;
    // Selector 0 then 1, so each base is checked on MainConn and again on PosConn.
    for (int16_t selector : {int16_t(0), int16_t(1)}) {
        Connection& conn = SchemaConn(selector);
        for (const char16_t* base : both) {
            const QString baseName = QString::fromUtf16(base);
            ensure(conn, MonthTableName(none, baseName, monthCode), [&] { Create(conn, none, baseName, monthCode); });
        }
    }
    // Comes after the loop because only then is PosLogs known to exist on MainConn;
    // EnsureMainPosLogsTable now returns at once for this link and month.
    KnownPosLogs().insert({MainConn.linkId(), monthCode});

    struct One {
        Connection& conn;
        const char16_t* base;
    };
    // TrsMast is listed twice because each connection has its own copy.
    const One rest[] = {
        {PosConn, u"PanChitT"}, {PosConn, u"PanListT"}, {PosConn, u"PanGodsT"},
        {PosConn, u"PanCardT"}, {MainConn, u"TrsMast"},  {PosConn, u"TrsMast"},
    };
    for (const One& one : rest) {
        const QString baseName = QString::fromUtf16(one.base);
        // Only these six tables get the index pass when they already exist; those in the loop
        // above are left as found.
        ensureIndexed(one.conn, baseName, MonthTableName(none, baseName, monthCode),
                      [&] { Create(one.conn, none, baseName, monthCode); });
    }
}
