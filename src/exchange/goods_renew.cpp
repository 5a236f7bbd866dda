#include "exchange/goods_renew.h"

#include "db/dialect.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "db/table_copy.h"
#include "db/word_index.h"

#include <QSet>

namespace {

const QString kGoods = QStringLiteral("GdsCode");
// The main's goods as read, beside the terminal's; then the keys of the terminal's goods that
// differ from them (or are gone) and of the main's that differ (or are new).
const QString kLoad = QStringLiteral("GdsCodeLoad");
const QString kGone = QStringLiteral("GdsCodeGone");
const QString kCame = QStringLiteral("GdsCodeCame");

// Past this share of the goods written, a fresh fill of the index is quicker than its triggers
// (each goods' grams written row by row cost tens of times the ordered fill's).
constexpr int64_t kWrittenShareForReplace = 20;

// The terminal's goods table has the catalogue's columns (an older one is made again).
bool CatalogueShape(Connection& to)
{
    if (!TableExists(to, kGoods))
        return false;
    QSet<QString> have;
    for (const QString& c : TableColumnNames(to, kGoods))
        have.insert(c.toLower());
    QSet<QString> want;
    for (const db::ColumnDef& c : db::FindTableDef(kGoods)->columns)
        want.insert(QString::fromLatin1(c.name).toLower());
    return have == want;
}

// The goods replaced whole: the table made again, the main's rows in without the index, which is
// then filled in one statement. An engine that cannot fill it (PostgreSQL without pg_trgm) keeps
// the goods, the index left empty with its fill mark as before.
GoodsRenewal Replace(Connection& from, const QString& selectSql, Connection& to, const std::function<void(const QStringList&)>& onColumns,
                     const EachRowFn& onRow)
{
    GoodsRenewal r;
    r.replaced = true;
    if (TableExists(to, kGoods))
        to.execute(QStringLiteral("Drop Table ") + kGoods);
    CreateCatalogueTable(to, kGoods, kGoods, false);
    r.rows = r.written = InsertRowsStreamed(from, selectSql, {}, to, kGoods, onColumns, onRow);
    if (RunUnderSavepoint(to, [&] { FillGoodsWordIndex(to); }))
        ResetGoodsWordIndex(to);
    return r;
}

// Every column of a terminal's goods row (g) equal to the main's (s): exactly, case included.
QString SameRow(Connection& to)
{
    if (to.engine() == DbEngine::PostgreSQL)
        return QStringLiteral("ROW(g.*)::text = ROW(s.*)::text");
    QStringList same;
    for (const QString& c : TableColumnNames(to, kGoods))
        same << QStringLiteral("g.%1 IS s.%1 COLLATE BINARY").arg(c);
    return same.join(QStringLiteral(" AND "));
}

} // namespace

GoodsRenewal RenewGoodsTable(Connection& from, const QString& selectSql, Connection& to,
                             const std::function<void(const QStringList&)>& onColumns, const EachRowFn& onRow)
{
    TransScope trans(to);
    if (!CatalogueShape(to) || !GoodsWordIndexWhole(to)) {
        GoodsRenewal r = Replace(from, selectSql, to, onColumns, onRow);
        trans.commit();
        return r;
    }
    const bool lite = to.engine() == DbEngine::SQLite;
    // Temporary tables: never in the terminal's file, nor kept past the download.
    to.execute(lite ? QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2 WHERE 0").arg(kLoad, kGoods)
                    : QStringLiteral("CREATE TEMP TABLE %1 (LIKE %2) ON COMMIT DROP").arg(kLoad, kGoods));
    GoodsRenewal r;
    r.rows = InsertRowsStreamed(from, selectSql, {}, to, kLoad, onColumns, onRow);
    to.execute(QStringLiteral("CREATE INDEX IX_%1 ON %1 (GcdKey)").arg(kLoad));
    const QString same = SameRow(to);
    const QString temp = lite ? QStringLiteral("CREATE TEMP TABLE %1 AS ") : QStringLiteral("CREATE TEMP TABLE %1 ON COMMIT DROP AS ");
    to.execute(temp.arg(kGone) + QStringLiteral("SELECT GcdKey FROM %1 g WHERE NOT EXISTS (SELECT 1 FROM %2 s WHERE s.GcdKey = g.GcdKey AND %3)")
                                     .arg(kGoods, kLoad, same));
    to.execute(temp.arg(kCame) + QStringLiteral("SELECT GcdKey FROM %1 s WHERE NOT EXISTS (SELECT 1 FROM %2 g WHERE g.GcdKey = s.GcdKey AND %3)")
                                     .arg(kLoad, kGoods, same));
    r.written = to.query(QStringLiteral("SELECT (SELECT count(*) FROM %1) + (SELECT count(*) FROM %2)").arg(kGone, kCame)).getInt64(0);
    if (r.written * kWrittenShareForReplace > r.rows) {
        // Too many for the triggers: the goods put in whole from the main's rows read, the index
        // filled after them.
        r.replaced = true;
        SuspendGoodsWordIndex(to);
        to.execute((lite ? QStringLiteral("DELETE FROM ") : QStringLiteral("TRUNCATE ")) + kGoods);
        to.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(kGoods, kLoad));
        if (RunUnderSavepoint(to, [&] { FillGoodsWordIndex(to); }))
            ResetGoodsWordIndex(to);
    } else {
        // The changed goods deleted and put in again as the main has them; the index's triggers
        // write their rows.
        to.execute(QStringLiteral("DELETE FROM %1 WHERE GcdKey IN (SELECT GcdKey FROM %2)").arg(kGoods, kGone));
        to.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2 WHERE GcdKey IN (SELECT GcdKey FROM %3)").arg(kGoods, kLoad, kCame));
    }
    for (const QString& t : {kCame, kGone, kLoad})
        to.execute(QStringLiteral("DROP TABLE ") + t);
    trans.commit();
    return r;
}
