#include "db/month_tables.h"

#include "core/text_width.h"
#include "db/connection.h"
#include "db/schema.h"

#include <QPair>
#include <QSet>

int16_t MonthCode(int year, int month)
{
    return int16_t(year % 100 * 100 + month);
}

QString MonthSuffix(int16_t monthCode)
{
    if (monthCode == 0)
        return QString();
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
    CreateCatalogueTable(conn, base, MonthTableName(prefix, base, monthCode));
}

void EnsureStaging(Connection& conn, const QString& name, void (*create)())
{
    if (!SchemaTableExists(conn, name))
        create();
}

}  // namespace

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
    static QSet<QPair<quint64, int16_t>> known;
    return known;
}

} // namespace

void EnsureMainPosLogsTable(int16_t monthCode)
{
    const QPair<quint64, int16_t> key(MainConn.linkId(), monthCode);
    if (KnownPosLogs().contains(key))
        return;
    if (!ExistsPosLogsTable(QString(), monthCode, 0))
        CreatePosLogsTable(QString(), monthCode, 0);
    KnownPosLogs().insert(key);
}

void EnsureMonthTables(int16_t monthCode)
{
    if (monthCode == 0)
        return;

    EnsureStaging(MainConn, QStringLiteral("WatGodsSpeed"), &CreateWatGodsSpeedTable);
    EnsureStaging(PosConn, QStringLiteral("WatGodsTSpeed"), &CreateWatGodsTSpeedTable);
    EnsureStaging(PosConn, QStringLiteral("PanChitOn"), [] { CreatePanChitOnOffTable(1); });
    EnsureStaging(PosConn, QStringLiteral("PanListOn"), [] { CreatePanListOnOffTable(1); });
    EnsureStaging(PosConn, QStringLiteral("PanChitOff"), [] { CreatePanChitOnOffTable(2); });
    EnsureStaging(PosConn, QStringLiteral("PanListOff"), [] { CreatePanListOnOffTable(2); });

    struct Both {
        int16_t (*exists)(const QString&, int16_t, int16_t);
        void (*create)(const QString&, int16_t, int16_t);
    };
    static const Both both[] = {
        {&ExistsPanChitTable, &CreatePanChitTable},   {&ExistsPanListTable, &CreatePanListTable},
        {&ExistsPanGodsTable, &CreatePanGodsTable},   {&ExistsPanCardTable, &CreatePanCardTable},
        {&ExistsPanMoneyTable, &CreatePanMoneyTable}, {&ExistsDlvChitTable, &CreateDlvChitTable},
        {&ExistsPosLogsTable, &CreatePosLogsTable},
    };
    const QString none;
    for (int16_t selector : {int16_t(0), int16_t(1)}) {
        for (const auto& [exists, create] : both) {
            if (!exists(none, monthCode, selector))
                create(none, monthCode, selector);
        }
    }
    KnownPosLogs().insert({MainConn.linkId(), monthCode});

    struct One {
        int16_t (*exists)(const QString&, int16_t);
        void (*create)(const QString&, int16_t);
    };
    static const One rest[] = {
        {&ExistsPanChitTTable, &CreatePanChitTTable},       {&ExistsPanListTTable, &CreatePanListTTable},
        {&ExistsPanGodsTTable, &CreatePanGodsTTable},       {&ExistsPanCardTTable, &CreatePanCardTTable},
        {&ExistsTrsMastTable, &CreateTrsMastTable},         {&ExistsTrsMastLocalTable, &CreateTrsMastLocalTable},
    };
    for (const auto& [exists, create] : rest) {
        if (!exists(none, monthCode))
            create(none, monthCode);
    }
}
