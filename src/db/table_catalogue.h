#pragma once
// Every table of the main and the local database, defined once: columns in their binding order
// (the order inserts bind them in), types, keys. The DDL of either engine is
// rendered from here; code that cuts text to a column's width reads the width from here too.
#include "db/dialect.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>
#include <vector>

namespace db {

// The column types of the original server, kept so widths and precisions stay known.
enum class SqlType {
    Int,         // int
    Decimal,     // decimal(width, scale): record keys and typed numbers
    Money,       // money: four decimals
    SmallMoney,  // smallmoney: four decimals, up to 214,748.3647
    Bit,         // bit: 0 or 1
    Char,        // char(width): width in code page 949 bytes
    Text,        // text: unbounded
};

struct ColumnDef {
    const char* name;
    SqlType type;
    int width;        // bytes of a Char column, precision of a Decimal, else 0
    int scale;        // scale of a Decimal, else 0
    bool notNull;
    bool caseBlind;   // text compared without regard to letter case (every text column)
};

struct TableDef {
    const char* name;  // base name, without a month suffix
    std::span<const ColumnDef> columns;
    std::span<const char* const> primaryKey;  // empty: no primary key
    std::span<const char* const> unique;      // empty: no unique constraint
};

// All defined tables: the 67 base tables in creation order, TemData, the staging tables and the
// tables that exist only per month.
std::span<const TableDef> AllTableDefs();
// The base tables in the order the schema builder tests and creates them.
std::span<const char* const> BaseTableOrder();

// Case-blind lookup by base name; nullptr when the name is not defined.
const TableDef* FindTableDef(QStringView baseName);
// Case-blind column lookup; nullptr when the table has no such column.
const ColumnDef* FindColumnDef(const TableDef& table, QStringView column);
// Width in bytes of a char column, 0 when the column is not char or not defined.
int CharColumnWidth(QStringView baseName, QStringView column);

// The column's type as written in DDL on the engine.
QString ColumnTypeSql(const ColumnDef& column, DbEngine engine);
// The statements that create the table under tableName (its base name or a month table's name
// built from it): "CREATE TABLE IF NOT EXISTS" with the columns and the keys inline, and on SQLite
// a unique index where a unique constraint has a nullable column (the original server treats two
// NULLs as equal there, SQLite would not). Run them as one step.
QStringList CreateTableStatements(const TableDef& table, const QString& tableName, DbEngine engine);

// The indexes beside the keys that the table under tableName gets (its creation makes them; a
// store made before an index was added gets it at the next schema check).
struct SecondaryIndex {
    QString name;
    QString sql;   // CREATE INDEX IF NOT EXISTS
};
std::vector<SecondaryIndex> SecondaryIndexes(const TableDef& table, const QString& tableName);

}  // namespace db
