// The changed goods' index rows of a renewal on the terminal's SQLite file, written together after
// the goods: of each goods whose words changed only the grams it lost and gained.
#include "db/word_index.h"

#include "core/pos_error.h"
#include "db/word_index_sql.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using word_index_sql::AllSqliteGramStatements;
using word_index_sql::ColumnList;
using word_index_sql::SqliteStatements;

} // namespace

namespace {

// The same value as the engine keeps it: null, or the same type and value.
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.metaType() == b.metaType() && a == b;
}

// A goods' grams as the gram table keeps them: distinct, in byte order.
std::vector<QByteArray> GramsOf(const Recordset& rs, int from)
{
    std::vector<QByteArray> grams;
    for (int i = from; i < from + int(GoodsWordColumns().size()); ++i)
        if (!rs.isNull(i))
            word_index_sql::AddGrams(rs.value(i).toString(), grams);
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

// While it stands, conn's SQLite page cache holds kib KiB; the link's own size back after.
class CacheScope {
public:
    CacheScope(Connection& conn, int kib) : conn_(conn), was_(conn.query(QStringLiteral("PRAGMA cache_size")).getInt(0))
    {
        conn.execute(QStringLiteral("PRAGMA cache_size = %1").arg(-kib));
    }
    ~CacheScope()
    {
        try {
            conn_.execute(QStringLiteral("PRAGMA cache_size = %1").arg(was_));
        } catch (const PosError&) {
            // Only a link that has just failed refuses it; the setting is this link's alone.
        }
    }
    CacheScope(const CacheScope&) = delete;
    CacheScope& operator=(const CacheScope&) = delete;

private:
    Connection& conn_;
    int was_;
};

} // namespace

void RewriteGoodsWordRows(Connection& conn, const QString& keysTable)
{
    // The changed goods' index rows land on pages all over the gram table and its key index: in
    // the link's usual cache they were written out and read back in the middle of the writes.
    const CacheScope cache(conn, kGoodsWordStepCacheKib);
    const int n = int(GoodsWordColumns().size());
    // Each key's goods as written and its FTS row as it was (the words written before), with the
    // words of both as the engine reads them as text (a number stored as one), whose grams the
    // index keeps: a whole index holds a goods' grams as its FTS row's words make them. A goods
    // whose words are the same (its price changed) keeps its index rows as they are.
    QStringList texts;
    for (const QString& row : {QStringLiteral("g."), QStringLiteral("w.")})
        for (const QString& c : GoodsWordColumns())
            texts << QStringLiteral("CAST(%1%2 AS TEXT)").arg(row, c);
    Recordset rs = conn.query(QStringLiteral("SELECT k.k, g.GcdKey IS NOT NULL, w.rowid IS NOT NULL, %1, %2, %3 FROM %4 k LEFT JOIN GdsCode g ON "
                                             "g.GcdKey = k.k LEFT JOIN %5 w ON w.rowid = k.k ORDER BY k.k")
                                  .arg(ColumnList(QStringLiteral("g.")), ColumnList(QStringLiteral("w.")), texts.join(QStringLiteral(", ")),
                                       keysTable, kGoodsWordTable));
    const QString changed = QStringLiteral("temp.GdsCodeRewrittenKeys");
    conn.execute(QStringLiteral("DROP TABLE IF EXISTS ") + changed);
    conn.execute(QStringLiteral("CREATE TABLE %1 (k INTEGER PRIMARY KEY)").arg(changed));
    const QString note = QStringLiteral("INSERT INTO %1 (k) VALUES (?)").arg(changed);
    // A renamed goods keeps most of its grams: only those it lost are deleted, only new ones
    // written, each in the gram table's order.
    std::vector<std::pair<QByteArray, qint64>> lost, gained;
    for (; !rs.eof(); rs.moveNext()) {
        const bool goods = rs.getInt64(1) != 0, words = rs.getInt64(2) != 0;
        bool same = goods == words;
        for (int i = 0; same && goods && i < n; ++i)
            same = SameValue(rs.value(3 + i), rs.value(3 + n + i));
        if (same)
            continue;
        const qint64 key = rs.getInt64(0);
        conn.executeKept(note, {SqlValue(static_cast<long long>(key))});
        const std::vector<QByteArray> had = words ? GramsOf(rs, 3 + 3 * n) : std::vector<QByteArray>{};
        const std::vector<QByteArray> has = goods ? GramsOf(rs, 3 + 2 * n) : std::vector<QByteArray>{};
        std::vector<QByteArray> diff;
        std::set_difference(had.begin(), had.end(), has.begin(), has.end(), std::back_inserter(diff));
        for (QByteArray& g : diff)
            lost.emplace_back(std::move(g), key);
        diff.clear();
        std::set_difference(has.begin(), has.end(), had.begin(), had.end(), std::back_inserter(diff));
        for (QByteArray& g : diff)
            gained.emplace_back(std::move(g), key);
    }
    // The FTS rows in two statements: FTS5 writes its pending rows out at each statement inside a
    // transaction, which row by row cost several times as much.
    conn.execute(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT k FROM %2)").arg(kGoodsWordTable, changed));
    conn.execute(QStringLiteral("INSERT INTO %1(rowid, %2) SELECT CAST(GcdKey AS INTEGER), %3 FROM %4 c CROSS JOIN GdsCode ON GdsCode.GcdKey = c.k")
                     .arg(kGoodsWordTable, ColumnList(), ColumnList(QStringLiteral("GdsCode.")), changed));
    conn.execute(QStringLiteral("DROP TABLE ") + changed);
    std::sort(lost.begin(), lost.end());
    std::sort(gained.begin(), gained.end());
    const QString dropGram = QStringLiteral("DELETE FROM %1 WHERE GgrGram = ? AND GgrKey = ?").arg(kGoodsGramTable);
    const QString addGram = QStringLiteral("INSERT OR IGNORE INTO %1 (GgrGram, GgrKey) VALUES (?, ?)").arg(kGoodsGramTable);
    for (const auto& [gram, key] : lost)
        conn.executeKept(dropGram, {SqlValue::ofUtf8(gram), SqlValue(static_cast<long long>(key))});
    for (const auto& [gram, key] : gained)
        conn.executeKept(addGram, {SqlValue::ofUtf8(gram), SqlValue(static_cast<long long>(key))});
    for (const QString& sql : SqliteStatements(false) + AllSqliteGramStatements())
        if (sql.startsWith(QStringLiteral("CREATE TRIGGER")))
            conn.execute(sql);
}
