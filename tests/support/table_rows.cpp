/*
 * Writes catalogue rows from a few named values and turns a whole database into text lines, so a
 * test can compare its contents before and after an action. InsertRow takes columns and types from
 * the base table's catalogue entry but writes to the table named. AllRows makes one line per row,
 * and RowsAdded subtracts one such list from another.
 */
#include "support/table_rows.h"

#include "db/schema.h"
#include "db/table_catalogue.h"

#include <QStringList>
#include <algorithm>

namespace testrows {

void InsertRow(Connection& conn, const QString& table, const QString& baseName, const Values& values)
{
    const db::TableDef* def = db::FindTableDef(baseName);
    if (!def)
        throw PosError(0, QStringLiteral("no table ") + baseName);
    QStringList cols, marks;
    SqlArgs args;
    // The loop follows the catalogue's columns, so a given name that matches none of them is left
    // out without an error.
    for (const db::ColumnDef& c : def->columns) {
        const QString name = QLatin1String(c.name);
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const auto& kv) { return kv.first.compare(name, Qt::CaseInsensitive) == 0; });
        const bool text = c.type == db::SqlType::Char || c.type == db::SqlType::Text;
        if (it != values.end()) {
            cols << name;
            marks << QStringLiteral("?");
            // Columns other than Char and Text take a whole number, so a null QVariant goes in as
            // 0, not NULL.
            args.push_back(text ? SqlValue(it->second.toString()) : SqlValue(it->second.toLongLong()));
        } else if (c.notNull) {
            cols << name;
            marks << QStringLiteral("?");
            args.push_back(text ? SqlValue(QStringLiteral("")) : SqlValue(0));   // empty, not NULL
        }
    }
    conn.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(u',')
                     + QStringLiteral(") VALUES (") + marks.join(u',') + QStringLiteral(")"),
                 args);
}

QStringList AllRows(Connection& conn, const QStringList& leaveOut)
{
    QStringList tables = SchemaTableNames(conn).values();
    tables.sort(Qt::CaseInsensitive);
    QStringList out;
    for (const QString& table : tables) {
        QStringList rows;
        for (Recordset rs = conn.query(QStringLiteral("SELECT * FROM ") + table); !rs.eof(); rs.moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                if (!leaveOut.contains(rs.fieldName(i), Qt::CaseInsensitive))
                    fields << rs.fieldName(i).toLower() + u'=' + rs.getText(i).trimmed();
            rows << table.toLower() + QStringLiteral(": ") + fields.join(QStringLiteral(", "));
        }
        // A SELECT without ORDER BY promises no row order; sorting makes two listings comparable.
        rows.sort();
        out << rows;
    }
    return out;
}

QStringList RowsAdded(const QStringList& before, const QStringList& after)
{
    // Each match uses up one line of the copy, so repeats count: before {a} and after {a, a} give
    // one added a.
    QStringList left = before;
    QStringList added;
    for (const QString& line : after)
        if (!left.removeOne(line))
            added << line;
    return added;
}

} // namespace testrows
