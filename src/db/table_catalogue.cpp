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
    const bool pg = engine == DbEngine::PostgreSQL;
    switch (column.type) {
    case SqlType::Int:
        // On SQLite "INTEGER" alone would turn a one-column integer key into the rowid, which
        // fills in a missing key instead of refusing it; "INT" has the same integer affinity.
        return pg ? QStringLiteral("INTEGER") : QStringLiteral("INT");
    case SqlType::Decimal:
        return QStringLiteral("NUMERIC(%1,%2)").arg(column.width).arg(column.scale);
    case SqlType::Money:
        return pg ? QStringLiteral("NUMERIC(19,4)") : QStringLiteral("NUMERIC");
    case SqlType::SmallMoney:
        return pg ? QStringLiteral("NUMERIC(10,4)") : QStringLiteral("NUMERIC");
    case SqlType::Bit:
        return pg ? QStringLiteral("SMALLINT") : QStringLiteral("INT");
    case SqlType::Char:
    case SqlType::Text:
        // The width of a char column is not enforced here: the writers cut text to the column's
        // byte width (code page 949), which neither engine can count.
        if (!column.caseBlind)
            return QStringLiteral("TEXT");
        return pg ? QStringLiteral("citext") : QStringLiteral("TEXT COLLATE NOCASE");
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
        bool nullable = false;
        for (const char* n : table.unique) {
            const ColumnDef* c = FindColumnDef(table, QString::fromLatin1(n));
            nullable = nullable || (c && !c->notNull);
        }
        if (engine == DbEngine::PostgreSQL) {
            parts << QStringLiteral("CONSTRAINT IX_%1 UNIQUE%2 (%3)")
                         .arg(tableName, nullable ? QStringLiteral(" NULLS NOT DISTINCT") : QString(),
                              NameList(table.unique));
        } else if (!nullable) {
            parts << QStringLiteral("CONSTRAINT IX_%1 UNIQUE (%2)").arg(tableName, NameList(table.unique));
        } else {
            // A NULL becomes an empty blob, which equals no number or text but itself.
            QStringList terms;
            for (const char* n : table.unique) {
                const ColumnDef* c = FindColumnDef(table, QString::fromLatin1(n));
                QString term = QLatin1StringView(n);
                if (c && !c->notNull)
                    term = QStringLiteral("ifnull(%1, x'')").arg(term);
                if (c && c->caseBlind)
                    term += QStringLiteral(" COLLATE NOCASE");
                terms << term;
            }
            uniqueIndex = QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS IX_%1 ON %1 (%2)")
                              .arg(tableName, terms.join(QLatin1Char(',')));
        }
    }
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(tableName, parts.join(QStringLiteral(", ")))};
    if (!uniqueIndex.isEmpty())
        statements << uniqueIndex;
    // Lookup indexes that no key gives: a scan by a goods barcode would otherwise read the whole
    // goods table at every sale line, and the coupon and bundle links the scan joins by goods (and
    // the coupon test by coupon) both link tables.
    static const struct { const char* table; const char* column; } lookupIndexes[] = {
        {"GdsCode", "GcdBarcode"},
        {"CmsCode", "CmsNo2"},
        {"CmsCode", "CmsNo"},
        {"BssCode", "BssNo2"},
    };
    for (const auto& ix : lookupIndexes) {
        if (QString::fromLatin1(table.name).compare(QLatin1StringView(ix.table), Qt::CaseInsensitive) == 0)
            statements << QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_%2 ON %1 (%2)")
                              .arg(tableName, QLatin1StringView(ix.column));
    }
    return statements;
}

}  // namespace db
