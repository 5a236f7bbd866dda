#include "db/word_index.h"

#include "core/pos_error.h"

#include <QSet>

namespace {

QString ColumnList(const QString& prefix = QString())
{
    QStringList out;
    for (const QString& c : GoodsWordColumns())
        out << prefix + c;
    return out.join(QStringLiteral(", "));
}

// The statements of SQLite's index: the FTS table, its rows from the goods table as they are,
// and the triggers that keep it so. The key goes as an integer: FTS5 refuses any other rowid.
QStringList SqliteStatements()
{
    const QString cols = ColumnList();
    const QString insertNew = QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (CAST(new.GcdKey AS INTEGER), %3);")
                                  .arg(kGoodsWordTable, cols, ColumnList(QStringLiteral("new.")));
    const QString deleteOld = QStringLiteral("DELETE FROM %1 WHERE rowid = CAST(old.GcdKey AS INTEGER);").arg(kGoodsWordTable);
    return {
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, tokenize = 'trigram')").arg(kGoodsWordTable, cols),
        QStringLiteral("DELETE FROM %1").arg(kGoodsWordTable),
        QStringLiteral("INSERT INTO %1(rowid, %2) SELECT CAST(GcdKey AS INTEGER), %2 FROM GdsCode").arg(kGoodsWordTable, cols),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS GdsCodeWordsAdd AFTER INSERT ON GdsCode BEGIN %1 END").arg(insertNew),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS GdsCodeWordsDrop AFTER DELETE ON GdsCode BEGIN %1 END").arg(deleteOld),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS GdsCodeWordsChange AFTER UPDATE OF GcdKey, %1 ON GdsCode BEGIN %2 %3 END")
            .arg(cols, deleteOld, insertNew),
    };
}

QString PgIndexName(const QString& column)
{
    return QStringLiteral("IX_GdsCode_W%1").arg(column);
}

} // namespace

bool IsGoodsWordIndexTable(const QString& tableName)
{
    return tableName.compare(u"GdsCode", Qt::CaseInsensitive) == 0;
}

const QStringList& GoodsWordColumns()
{
    static const QStringList columns{u"GcdName"_qs,        u"GcdKyg"_qs,         u"GcdBarcode"_qs, u"GcdBoxBarcode"_qs,
                                     u"GcdMboxBarcode"_qs, u"GcdBboxBarcode"_qs, u"GcdCompNo"_qs};
    return columns;
}

QStringList GoodsWordIndexNames(DbEngine engine)
{
    if (engine == DbEngine::SQLite)
        return {kGoodsWordTable.toLower()};
    QStringList names;
    for (const QString& c : GoodsWordColumns())
        names << PgIndexName(c).toLower();
    return names;
}

void EnsureGoodsWordIndex(Connection& conn)
{
    QStringList statements;
    if (conn.engine() == DbEngine::SQLite) {
        statements = SqliteStatements();
    } else {
        statements << QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm");
        for (const QString& c : GoodsWordColumns())
            statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON GdsCode USING gin (lower(%2) gin_trgm_ops)")
                              .arg(PgIndexName(c), c);
    }
    // All or nothing: a half-made SQLite index would hide goods from the lookup. Without the
    // engine's trigram support the lookup reads the table, as it did before the index.
    const bool own = conn.transDepth() == 0;
    try {
        if (own)
            conn.beginTrans();
        const std::optional<PosError> failed = RunUnderSavepoint(conn, [&] {
            for (const QString& sql : statements)
                conn.execute(sql);
        });
        if (own) {
            if (failed)
                conn.rollbackTrans();
            else
                conn.commitTrans();
        }
    } catch (const PosError&) {
        if (own && conn.transDepth() > 0) {
            try {
                conn.rollbackTrans();
            } catch (const PosError&) {
            }
        }
    }
}

bool GoodsWordTableReady(Connection& conn)
{
    if (conn.engine() != DbEngine::SQLite)
        return false;
    return conn.query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {kGoodsWordTable})
               .getInt64(0)
        > 0;
}

QString GoodsWordPhrase(const QStringList& columns, const QString& text)
{
    if (text.toUcs4().size() < 3)
        return QString();
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("{%1} : \"%2\"").arg(columns.join(u' '), quoted);
}
