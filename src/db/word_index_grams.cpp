#include "db/word_index_grams.h"

#include "db/native_statement.h"
#include "db/word_index.h"
#include "db/word_index_sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

namespace {

using word_index_sql::PackedGram;

// The distinct grams met, numbered in the order met (open addressing: a catalogue's grams are some
// hundred thousand, looked up about a hundred times a goods).
class GramNumbering {
public:
    GramNumbering() : slots_(std::size_t(1) << 16) {}

    quint32 number(PackedGram gram)
    {
        for (std::size_t i = home(gram);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.gram == gram)
                return s.number;
            if (s.gram == 0) {
                const auto n = quint32(grams.size());
                s = {gram, n};
                grams.push_back(gram);
                if (grams.size() * 2 > slots_.size())
                    grow();
                return n;
            }
        }
    }

    // The grams by their numbers.
    std::vector<PackedGram> grams;

private:
    struct Slot {
        PackedGram gram = 0;   // never a gram: a gram has at least one byte, none of them NUL
        quint32 number = 0;
    };
    std::size_t home(PackedGram gram) const { return std::size_t((gram * 0x9E3779B97F4A7C15ULL) >> shift_); }
    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        --shift_;
        for (const Slot& s : old)
            if (s.gram != 0) {
                std::size_t i = home(s.gram);
                while (slots_[i].gram != 0)
                    i = (i + 1) & (slots_.size() - 1);
                slots_[i] = s;
            }
    }
    std::vector<Slot> slots_;
    int shift_ = 48;
};

// Thrown out of the goods' read where a text is not well-formed UTF-8 (or a blob): the statement
// fills instead.
struct GramTextNotUtf8 {};

// Every goods in the table's stored order: its key and its distinct grams, sorted.
void EachGoodsGrams(Connection& conn, const std::function<void(qint64 key, const std::vector<PackedGram>& grams)>& each)
{
    std::vector<PackedGram> grams;
    conn.queryEach(word_index_sql::GoodsTextsSql(), {}, [](const QStringList&) {}, [&](const SqlArgs& row, QByteArrayView) {
        grams.clear();
        for (std::size_t i = 1; i < row.size(); ++i) {
            const QByteArray* text = row[i].utf8();
            if (!text) {
                if (row[i].variant().isNull())
                    continue;
                // A blob: the statement reads it by its bytes.
                throw GramTextNotUtf8{};
            }
            if (!word_index_sql::AddPackedGrams(std::string_view(text->constData(), std::size_t(text->size())), grams))
                throw GramTextNotUtf8{};
        }
        std::sort(grams.begin(), grams.end());
        grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
        each(row[0].variant().toLongLong(), grams);
    });
}

// The gram rows of a share of the grams, as the table reading them gives them out: each gram's
// goods (their places in keys) in key order, the grams in the table's order.
struct GramRowsShare {
    std::vector<PackedGram> grams;
    std::vector<std::size_t> ends;   // each gram's end in goods
    std::vector<quint32> goods;
    const std::vector<qint64>* keys = nullptr;
};

// A table of SQLite's that reads the share in memory (g, k), for one INSERT ... SELECT: the
// engine's machine then writes every row through one open cursor, never a statement a row.
struct GramRowsTable {
    sqlite3_vtab base;
    const GramRowsShare* share;
};

struct GramRowsCursor {
    sqlite3_vtab_cursor base;
    const GramRowsShare* share;
    std::size_t gram;
    std::size_t at;
};

int GramRowsConnect(sqlite3* db, void* share, int, const char* const*, sqlite3_vtab** out, char**)
{
    if (const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(g TEXT, k INTEGER)"); rc != SQLITE_OK)
        return rc;
    auto* t = static_cast<GramRowsTable*>(sqlite3_malloc(sizeof(GramRowsTable)));
    if (!t)
        return SQLITE_NOMEM;
    std::memset(t, 0, sizeof(GramRowsTable));
    t->share = static_cast<const GramRowsShare*>(share);
    *out = &t->base;
    return SQLITE_OK;
}

int GramRowsDisconnect(sqlite3_vtab* t)
{
    sqlite3_free(t);
    return SQLITE_OK;
}

int GramRowsBestIndex(sqlite3_vtab* t, sqlite3_index_info* info)
{
    const GramRowsShare* share = reinterpret_cast<GramRowsTable*>(t)->share;
    info->estimatedRows = sqlite3_int64(share->goods.size());
    info->estimatedCost = double(share->goods.size());
    return SQLITE_OK;
}

int GramRowsOpen(sqlite3_vtab* t, sqlite3_vtab_cursor** out)
{
    auto* c = new (std::nothrow) GramRowsCursor{};
    if (!c)
        return SQLITE_NOMEM;
    c->share = reinterpret_cast<GramRowsTable*>(t)->share;
    *out = &c->base;
    return SQLITE_OK;
}

int GramRowsClose(sqlite3_vtab_cursor* c)
{
    delete reinterpret_cast<GramRowsCursor*>(c);
    return SQLITE_OK;
}

void GramRowsSkipEnded(GramRowsCursor* c)
{
    while (c->gram < c->share->ends.size() && c->at >= c->share->ends[c->gram])
        ++c->gram;
}

int GramRowsFilter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    auto* c = reinterpret_cast<GramRowsCursor*>(cursor);
    c->gram = 0;
    c->at = 0;
    GramRowsSkipEnded(c);
    return SQLITE_OK;
}

int GramRowsNext(sqlite3_vtab_cursor* cursor)
{
    auto* c = reinterpret_cast<GramRowsCursor*>(cursor);
    ++c->at;
    GramRowsSkipEnded(c);
    return SQLITE_OK;
}

int GramRowsEof(sqlite3_vtab_cursor* cursor)
{
    const auto* c = reinterpret_cast<GramRowsCursor*>(cursor);
    return c->gram >= c->share->ends.size();
}

int GramRowsColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int column)
{
    const auto* c = reinterpret_cast<GramRowsCursor*>(cursor);
    if (column == 0) {
        char bytes[8];
        sqlite3_result_text(ctx, bytes, word_index_sql::UnpackGram(c->share->grams[c->gram], bytes), SQLITE_TRANSIENT);
    } else {
        sqlite3_result_int64(ctx, (*c->share->keys)[c->share->goods[c->at]]);
    }
    return SQLITE_OK;
}

int GramRowsRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<GramRowsCursor*>(cursor)->at);
    return SQLITE_OK;
}

const sqlite3_module& GramRowsModule()
{
    static const sqlite3_module module = [] {
        sqlite3_module m{};
        // No xCreate: a table of this name only, never made in a schema.
        m.xConnect = GramRowsConnect;
        m.xBestIndex = GramRowsBestIndex;
        m.xDisconnect = GramRowsDisconnect;
        m.xDestroy = GramRowsDisconnect;
        m.xOpen = GramRowsOpen;
        m.xClose = GramRowsClose;
        m.xFilter = GramRowsFilter;
        m.xNext = GramRowsNext;
        m.xEof = GramRowsEof;
        m.xColumn = GramRowsColumn;
        m.xRowid = GramRowsRowid;
        return m;
    }();
    return module;
}

constexpr const char* kGramRowsName = "zevpos_gram_rows";

// The table there on the link while it stands.
class GramRowsScope {
public:
    GramRowsScope(sqlite3* handle, const GramRowsShare* share)
        : handle_(handle),
          on_(sqlite3_create_module_v2(handle, kGramRowsName, &GramRowsModule(), const_cast<GramRowsShare*>(share), nullptr)
              == SQLITE_OK)
    {
    }
    ~GramRowsScope()
    {
        if (on_)
            sqlite3_create_module_v2(handle_, kGramRowsName, nullptr, nullptr, nullptr);
    }
    GramRowsScope(const GramRowsScope&) = delete;
    GramRowsScope& operator=(const GramRowsScope&) = delete;
    bool on() const { return on_; }

private:
    sqlite3* handle_;
    bool on_;
};

// Each gram's goods in key order, one goods a key (keys read out of order, or two goods of one
// integer key); ends moved with them.
void GramGoodsByKey(GramRowsShare& share, const std::vector<qint64>& keys)
{
    std::size_t from = 0, to = 0;
    for (std::size_t& end : share.ends) {
        const auto first = share.goods.begin() + std::ptrdiff_t(from);
        const auto last = share.goods.begin() + std::ptrdiff_t(end);
        std::sort(first, last, [&](quint32 a, quint32 b) { return keys[a] < keys[b]; });
        const auto kept = std::unique(first, last, [&](quint32 a, quint32 b) { return keys[a] == keys[b]; });
        from = end;
        to = to == std::size_t(first - share.goods.begin())
            ? std::size_t(kept - share.goods.begin())
            : std::size_t(std::move(first, kept, share.goods.begin() + std::ptrdiff_t(to)) - share.goods.begin());
        end = to;
    }
    share.goods.resize(to);
}

// ---- The fill batch's grams (zevpos_batch_grams), on every link of the program's own

// Goods whose grams are sorted together, so that the gram table is walked once for them: about ten
// milliseconds of work between the engine's looks at the clock (a step gives way to the link's
// write at one of them).
constexpr int kBatchGramsChunkGoods = 2048;

struct BatchGramsTable {
    sqlite3_vtab base;
    sqlite3* db;
};

struct BatchGramsCursor {
    sqlite3_vtab_cursor base;
    sqlite3* db = nullptr;
    sqlite3_stmt* goods = nullptr;
    sqlite3_stmt* oneText = nullptr;
    // The rows of the goods read last, in the gram table's order; then those of a text not UTF-8.
    std::vector<std::pair<PackedGram, qint64>> rows;
    std::vector<std::pair<QByteArray, qint64>> oddRows;
    std::vector<PackedGram> grams;
    std::size_t at = 0;
    bool read = false;   // every goods of the batch read
};

int BatchGramsConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**)
{
    if (const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(g TEXT, k INTEGER)"); rc != SQLITE_OK)
        return rc;
    auto* t = static_cast<BatchGramsTable*>(sqlite3_malloc(sizeof(BatchGramsTable)));
    if (!t)
        return SQLITE_NOMEM;
    std::memset(t, 0, sizeof(BatchGramsTable));
    t->db = db;
    *out = &t->base;
    return SQLITE_OK;
}

int BatchGramsBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}

int BatchGramsOpen(sqlite3_vtab* t, sqlite3_vtab_cursor** out)
{
    auto* c = new (std::nothrow) BatchGramsCursor{};
    if (!c)
        return SQLITE_NOMEM;
    c->db = reinterpret_cast<BatchGramsTable*>(t)->db;
    *out = &c->base;
    return SQLITE_OK;
}

int BatchGramsClose(sqlite3_vtab_cursor* cursor)
{
    auto* c = reinterpret_cast<BatchGramsCursor*>(cursor);
    sqlite3_finalize(c->goods);
    sqlite3_finalize(c->oneText);
    delete c;
    return SQLITE_OK;
}

int BatchGramsFailed(BatchGramsCursor* c, int rc)
{
    sqlite3_free(c->base.pVtab->zErrMsg);
    c->base.pVtab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(c->db));
    return rc;
}

int BatchGramsPrepare(BatchGramsCursor* c, sqlite3_stmt** s, const QString& sql)
{
    if (*s)
        return sqlite3_reset(*s);
    const QByteArray text = sql.toUtf8();
    return sqlite3_prepare_v2(c->db, text.constData(), int(text.size()), s, nullptr);
}

// A text the program cannot read as UTF-8, or a blob: its grams as the gram statement makes them.
int BatchGramsOfOddValue(BatchGramsCursor* c, int column, qint64 key)
{
    if (const int rc = BatchGramsPrepare(c, &c->oneText, word_index_sql::SqliteOneTextGramsSql()); rc != SQLITE_OK)
        return rc;
    sqlite3_bind_value(c->oneText, 1, sqlite3_column_value(c->goods, column));
    int rc;
    while ((rc = sqlite3_step(c->oneText)) == SQLITE_ROW)
        c->oddRows.emplace_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(c->oneText, 0)), sqlite3_column_bytes(c->oneText, 0)), key);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The rows of the next goods: at least one unless every goods is read.
int BatchGramsNextGoods(BatchGramsCursor* c)
{
    c->rows.clear();
    c->oddRows.clear();
    c->at = 0;
    for (int n = 0; !c->read && (n < kBatchGramsChunkGoods || (c->rows.empty() && c->oddRows.empty())); ++n) {
        const int rc = sqlite3_step(c->goods);
        if (rc == SQLITE_DONE) {
            c->read = true;
            break;
        }
        if (rc != SQLITE_ROW)
            return rc;
        const qint64 key = sqlite3_column_int64(c->goods, 0);
        c->grams.clear();
        for (int i = 1; i < sqlite3_column_count(c->goods); ++i) {
            const int type = sqlite3_column_type(c->goods, i);
            if (type == SQLITE_NULL)
                continue;
            const auto* text = type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(c->goods, i)) : nullptr;
            const std::string_view utf8(text ? text : "", text ? std::size_t(sqlite3_column_bytes(c->goods, i)) : 0);
            if (!text || !word_index_sql::AddPackedGrams(utf8, c->grams))
                if (const int odd = BatchGramsOfOddValue(c, i, key); odd != SQLITE_OK)
                    return odd;
        }
        std::sort(c->grams.begin(), c->grams.end());
        c->grams.erase(std::unique(c->grams.begin(), c->grams.end()), c->grams.end());
        for (const PackedGram g : c->grams)
            c->rows.emplace_back(g, key);
    }
    // Written in the table's order, each stretch of it once.
    std::sort(c->rows.begin(), c->rows.end());
    return SQLITE_OK;
}

int BatchGramsFilter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    auto* c = reinterpret_cast<BatchGramsCursor*>(cursor);
    c->read = false;
    if (const int rc = BatchGramsPrepare(c, &c->goods, word_index_sql::SqliteBatchGoodsSql()); rc != SQLITE_OK)
        return BatchGramsFailed(c, rc);
    if (const int rc = BatchGramsNextGoods(c); rc != SQLITE_OK)
        return BatchGramsFailed(c, rc);
    return SQLITE_OK;
}

int BatchGramsNext(sqlite3_vtab_cursor* cursor)
{
    auto* c = reinterpret_cast<BatchGramsCursor*>(cursor);
    if (++c->at < c->rows.size() + c->oddRows.size() || c->read)
        return SQLITE_OK;
    if (const int rc = BatchGramsNextGoods(c); rc != SQLITE_OK)
        return BatchGramsFailed(c, rc);
    return SQLITE_OK;
}

int BatchGramsEof(sqlite3_vtab_cursor* cursor)
{
    const auto* c = reinterpret_cast<BatchGramsCursor*>(cursor);
    return c->read && c->at >= c->rows.size() + c->oddRows.size();
}

int BatchGramsColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int column)
{
    const auto* c = reinterpret_cast<BatchGramsCursor*>(cursor);
    const bool packed = c->at < c->rows.size();
    if (column == 1) {
        sqlite3_result_int64(ctx, packed ? c->rows[c->at].second : c->oddRows[c->at - c->rows.size()].second);
    } else if (packed) {
        char bytes[8];
        sqlite3_result_text(ctx, bytes, word_index_sql::UnpackGram(c->rows[c->at].first, bytes), SQLITE_TRANSIENT);
    } else {
        const QByteArray& gram = c->oddRows[c->at - c->rows.size()].first;
        sqlite3_result_text(ctx, gram.constData(), int(gram.size()), SQLITE_TRANSIENT);
    }
    return SQLITE_OK;
}

int BatchGramsRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<BatchGramsCursor*>(cursor)->at);
    return SQLITE_OK;
}

const sqlite3_module& BatchGramsModule()
{
    static const sqlite3_module module = [] {
        sqlite3_module m{};
        m.xConnect = BatchGramsConnect;
        m.xBestIndex = BatchGramsBestIndex;
        m.xDisconnect = GramRowsDisconnect;
        m.xDestroy = GramRowsDisconnect;
        m.xOpen = BatchGramsOpen;
        m.xClose = BatchGramsClose;
        m.xFilter = BatchGramsFilter;
        m.xNext = BatchGramsNext;
        m.xEof = BatchGramsEof;
        m.xColumn = BatchGramsColumn;
        m.xRowid = BatchGramsRowid;
        return m;
    }();
    return module;
}

} // namespace

bool AddBatchGramsTable(sqlite3* handle)
{
    return sqlite3_create_module_v2(handle, "zevpos_batch_grams", &BatchGramsModule(), nullptr, nullptr) == SQLITE_OK;
}

bool FillGoodsGramsHere(Connection& conn, std::size_t rowsAtATime)
{
    sqlite3* handle = conn.engine() == DbEngine::SQLite ? SharedSqliteHandle(conn.database()) : nullptr;
    if (!handle)
        return false;
    GramRowsShare share;
    const GramRowsScope table(handle, &share);
    if (!table.on())
        return false;
    // The first read: each goods' key, each gram's goods counted, and while they are few enough
    // each goods' grams kept, so that no second read is needed.
    GramNumbering numbering;
    std::vector<qint64> keys;
    std::vector<quint32> counts;
    std::vector<quint32> kept;
    std::vector<std::size_t> keptEnds;
    bool keeping = true, ascending = true;
    try {
        EachGoodsGrams(conn, [&](qint64 key, const std::vector<PackedGram>& grams) {
            ascending = ascending && (keys.empty() || key > keys.back());
            keys.push_back(key);
            for (const PackedGram g : grams) {
                const quint32 n = numbering.number(g);
                if (n == counts.size())
                    counts.push_back(0);
                ++counts[n];
                if (keeping)
                    kept.push_back(n);
            }
            if (keeping && kept.size() > rowsAtATime) {
                keeping = false;
                std::vector<quint32>().swap(kept);
                std::vector<std::size_t>().swap(keptEnds);
            }
            if (keeping)
                keptEnds.push_back(kept.size());
        });
    } catch (const GramTextNotUtf8&) {
        return false;
    }
    // The grams in the table's order (BINARY: their bytes, which their numbers' order is).
    std::vector<quint32> order(numbering.grams.size());
    std::iota(order.begin(), order.end(), quint32(0));
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return numbering.grams[a] < numbering.grams[b]; });
    std::vector<quint32> rank(order.size());
    for (std::size_t r = 0; r < order.size(); ++r)
        rank[order[r]] = quint32(r);
    share.keys = &keys;
    const QString insert = QStringLiteral("INSERT INTO %1 (GgrGram, GgrKey) SELECT g, k FROM %2").arg(kGoodsGramTable, QLatin1String(kGramRowsName));
    // A share of the grams at a time, each written whole in the table's order.
    for (std::size_t from = 0; from < order.size();) {
        std::size_t to = from, rows = 0;
        while (to < order.size() && (to == from || rows + counts[order[to]] <= rowsAtATime))
            rows += counts[order[to++]];
        share.grams.resize(to - from);
        share.ends.resize(to - from);
        std::vector<std::size_t> next(to - from);
        for (std::size_t r = from, at = 0; r < to; ++r) {
            next[r - from] = at;
            at += counts[order[r]];
            share.ends[r - from] = at;
            share.grams[r - from] = numbering.grams[order[r]];
        }
        share.goods.assign(rows, 0);
        auto place = [&](quint32 goods, quint32 number) {
            const quint32 r = number < rank.size() ? rank[number] : quint32(to);
            if (r >= from && r < to && next[r - from] < share.ends[r - from])
                share.goods[next[r - from]++] = goods;
        };
        if (keeping) {
            for (std::size_t goods = 0, k = 0; goods < keptEnds.size(); ++goods)
                for (; k < keptEnds[goods]; ++k)
                    place(quint32(goods), kept[k]);
        } else {
            // Read again, in the same order (the caller's transaction holds the file).
            quint32 goods = 0;
            EachGoodsGrams(conn, [&](qint64, const std::vector<PackedGram>& grams) {
                for (const PackedGram g : grams)
                    place(goods, numbering.number(g));
                ++goods;
            });
        }
        if (!ascending)
            GramGoodsByKey(share, keys);
        conn.execute(insert);
        from = to;
    }
    return true;
}
