#include "db/table_catalogue.h"

#include <QStringList>

namespace db {

const TableDef* FindTableDef(QStringView baseName)
{
    for (const TableDef& t : AllTableDefs()) {
        if (baseName.compare(QLatin1StringView(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const ColumnDef* FindColumnDef(const TableDef& table, QStringView column)
{
    for (const ColumnDef& c : table.columns) {
        if (column.compare(QLatin1StringView(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

int CharColumnWidth(QStringView baseName, QStringView column)
{
    const TableDef* t = FindTableDef(baseName);
    const ColumnDef* c = t ? FindColumnDef(*t, column) : nullptr;
    return c && c->type == SqlType::Char ? c->width : 0;
}

QString ColumnTypeSql(const ColumnDef& column, DbEngine engine)
{
    const Dialect& d = Dialect::of(engine);
    switch (column.type) {
    case SqlType::Int: return d.columnType(ColType::Int32);
    case SqlType::Decimal: return d.decimalType(column.width, column.scale);
    case SqlType::Money: return d.columnType(ColType::Money);
    case SqlType::SmallMoney: return d.columnType(ColType::SmallMoney);
    case SqlType::Bit: return d.columnType(ColType::Int16);
    case SqlType::Char:
    case SqlType::Text:
        // The width of a char column is not enforced here: the writers cut text to the column's
        // byte width (code page 949), which neither engine can count.
        return d.columnType(column.caseBlind ? ColType::Text : ColType::ExactText);
    }
    return QString();
}

namespace {

QString NameList(std::span<const char* const> names)
{
    QStringList out;
    for (const char* n : names)
        out << QLatin1StringView(n);
    return out.join(QLatin1Char(','));
}

}  // namespace

QStringList CreateTableStatements(const TableDef& table, const QString& tableName, DbEngine engine)
{
    QStringList parts;
    for (const ColumnDef& c : table.columns) {
        QString def = QLatin1StringView(c.name) + QLatin1Char(' ') + ColumnTypeSql(c, engine);
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        parts << def;
    }
    if (!table.primaryKey.empty())
        parts << QStringLiteral("CONSTRAINT PK_%1 PRIMARY KEY (%2)").arg(tableName, NameList(table.primaryKey));

    QString uniqueIndex;
    if (!table.unique.empty()) {
        std::vector<UniqueColumn> columns;
        for (const char* n : table.unique) {
            const ColumnDef* c = FindColumnDef(table, QString::fromLatin1(n));
            columns.push_back({QString::fromLatin1(n), c && !c->notNull, c && c->caseBlind});
        }
        const UniqueKeySql key = Dialect::of(engine).uniqueKeySql(tableName, columns);
        if (!key.constraint.isEmpty())
            parts << key.constraint;
        uniqueIndex = key.index;
    }
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(tableName, parts.join(QStringLiteral(", ")))};
    if (!uniqueIndex.isEmpty())
        statements << uniqueIndex;
    for (const SecondaryIndex& ix : SecondaryIndexes(table, tableName))
        statements << ix.sql;
    return statements;
}

std::vector<SecondaryIndex> SecondaryIndexes(const TableDef& table, const QString& tableName)
{
    // Lookup indexes that no key gives: a scan by a goods barcode would otherwise read the whole
    // goods table at every sale line, and the coupon and bundle links the scan joins by goods (and
    // the coupon test by coupon) both link tables. A shift's closing reads its cashier's open
    // slips and joins their lines and tenders by date and number, where the month tables' keys
    // lead with the year, month and day: without these it reads the whole month. The customer
    // picker lists a store's customers in one of its orders a page at a time, after the order's
    // value and key of the row before: without these every page sorts every customer. A
    // registration asks main for its person among every terminal's registrations.
    static const struct {
        const char* table;
        const char* suffix;
        const char* columns;
    } lookupIndexes[] = {
        {"GdsCode", "GcdBarcode", "GcdBarcode"},
        {"CmsCode", "CmsNo2", "CmsNo2"},
        {"CmsCode", "CmsNo", "CmsNo"},
        {"BssCode", "BssNo2", "BssNo2"},
        {"PanChitT", "Psn", "PctPsnKey, PctSss3"},
        {"PanGodsT", "Cht", "PcgDate, PcgChtNo"},
        {"PanListT", "Cht", "PclDate, PclChtNo"},
        {"CstCode", "Barcode", "CcdBarcode, CcdKey"},
        {"CstCode", "Name", "CcdName, CcdKey"},
        {"CstCode", "Tel", "CcdTel, CcdKey"},
        {"CstCode", "HP", "CcdHP, CcdKey"},
        {"CstCodeTs", "Barcode", "CcdBarcode, CcdKey"},
        {"CstCodeTs", "Name", "CcdName, CcdKey"},
        {"CstCodeTs", "Tel", "CcdTel, CcdKey"},
        {"CstCodeTs", "HP", "CcdHP, CcdKey"},
        {"SaleId", "Slip", "SidCopy, SidDate, SidChtNo"},
        {"MemberReg", "Person", "MrgPerson"},
    };
    std::vector<SecondaryIndex> out;
    for (const auto& ix : lookupIndexes) {
        if (QString::fromLatin1(table.name).compare(QLatin1StringView(ix.table), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = QStringLiteral("IX_%1_%2").arg(tableName, QLatin1StringView(ix.suffix));
        out.push_back({name, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                 .arg(name, tableName, QLatin1StringView(ix.columns))});
    }
    return out;
}

}  // namespace db
