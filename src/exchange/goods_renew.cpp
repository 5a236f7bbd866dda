#include "exchange/goods_renew.h"

#include "core/xxh64.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/sqlite_read_ahead.h"
#include "db/table_catalogue.h"
#include "db/table_copy.h"
#include "db/word_index.h"

#include <QtEndian>
#include <QSet>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

const QString kGoods = QStringLiteral("GdsCode");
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

// The rows of the goods table in one form whichever engine read them and however the value came
// (the main's text, a SQLite number): what the terminal's table holds once the value is written
// there. Two rows are the same when their forms are.
enum class Affinity { AsIs, Text, Numeric };

// The column's affinity on the terminal's SQLite file, from its declared type (SQLite's own rules);
// PostgreSQL keeps a value as sent.
Affinity AffinityOf(DbEngine engine, const QString& declared)
{
    if (engine != DbEngine::SQLite)
        return Affinity::AsIs;
    const QString t = declared.toUpper();
    if (t.contains(u"INT"))
        return Affinity::Numeric;
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
        return Affinity::Text;
    if (t.isEmpty() || t.contains(u"BLOB"))
        return Affinity::AsIs;
    return Affinity::Numeric;
}

// A text SQLite takes as a number in a numeric column: spaces around, a sign, digits with one
// point, an exponent. Returns its value as SQLite stores it: a whole number that fits as an
// integer, else a real.
std::optional<std::variant<qint64, double>> NumberOf(QByteArrayView text)
{
    qsizetype i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1])))
        --n;
    const qsizetype start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    int digits = 0;
    bool whole = true;
    for (; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        ++digits;
    if (i < n && text[i] == '.') {
        whole = false;
        for (++i; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        whole = false;
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        int exp = 0;
        for (; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            ++exp;
        if (exp == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // Most of a catalogue's numbers are short whole ones: read in place.
    if (whole && digits <= 18) {
        qsizetype j = start;
        const bool negative = text[j] == '-';
        if (text[j] == '+' || text[j] == '-')
            ++j;
        qint64 v = 0;
        for (; j < n; ++j)
            v = v * 10 + (text[j] - '0');
        return negative ? -v : v;
    }
    const std::string s(text.data() + start, std::size_t(n - start));
    if (whole) {
        errno = 0;
        const long long v = std::strtoll(s.c_str(), nullptr, 10);
        if (errno == 0)
            return qint64(v);
    }
    const double d = std::strtod(s.c_str(), nullptr);
    if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return qint64(d);
    return d;
}

class RowForm {
public:
    // False when the value's stored form cannot be told here: the row is then taken as changed.
    bool add(const SqlValue& v, Affinity a)
    {
        if (const QByteArray* utf8 = v.utf8()) {
            if (a == Affinity::Numeric)
                if (const auto number = NumberOf(*utf8))
                    return addNumber(*number);
            addText(*utf8);
            return true;
        }
        const QVariant& q = v.variant();
        if (q.isNull()) {
            buf_ += 'N';
            return true;
        }
        switch (q.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            if (a == Affinity::Text)
                addText(QByteArray::number(q.toLongLong()));
            else
                addNumber(qint64(q.toLongLong()));
            return true;
        case QMetaType::Double:
            if (a == Affinity::Text)
                return false;
            return addNumber(q.toDouble());
        case QMetaType::QString: {
            const QByteArray utf8 = q.toString().toUtf8();
            if (a == Affinity::Numeric)
                if (const auto number = NumberOf(utf8))
                    return addNumber(*number);
            addText(utf8);
            return true;
        }
        default:
            return false;
        }
    }
    // Kept on disk and compared by the next process: a fixed algorithm.
    quint64 hash() const { return Xxh64(buf_); }
    void clear() { buf_.resize(0); }

private:
    bool addNumber(const std::variant<qint64, double>& number)
    {
        if (std::holds_alternative<double>(number)) {
            const double d = std::get<double>(number);
            if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
                return addNumber(qint64(d));
            buf_ += 'R';
            buf_.append(reinterpret_cast<const char*>(&d), sizeof d);
            return true;
        }
        const qint64 i = std::get<qint64>(number);
        buf_ += 'I';
        buf_.append(reinterpret_cast<const char*>(&i), sizeof i);
        return true;
    }
    void addText(QByteArrayView text)
    {
        const qint64 size = text.size();
        buf_ += 'T';
        buf_.append(reinterpret_cast<const char*>(&size), sizeof size);
        buf_.append(text);
    }
    QByteArray buf_;
};

// A goods key as a whole number, or nothing.
std::optional<qint64> WholeKey(const SqlValue& v)
{
    std::optional<std::variant<qint64, double>> number;
    if (const QByteArray* utf8 = v.utf8())
        number = NumberOf(*utf8);
    else if (v.variant().typeId() == QMetaType::LongLong || v.variant().typeId() == QMetaType::Int)
        number = qint64(v.variant().toLongLong());
    if (!number || !std::holds_alternative<qint64>(*number))
        return std::nullopt;
    return std::get<qint64>(*number);
}

struct LocalGoods {
    qint64 key;
    quint64 form;
};

// The terminal's goods, each by its key with the hash of its row's form, in key order; nothing
// when a key is not a whole number (the goods are then replaced).
std::optional<std::vector<LocalGoods>> ReadLocalForms(Connection& to, const std::vector<Affinity>& affinity, int keyAt)
{
    std::vector<LocalGoods> goods;
    bool keysWhole = true;
    RowForm form;
    to.queryEach(QStringLiteral("SELECT * FROM ") + kGoods, {}, [](const QStringList&) {}, [&](const SqlArgs& row, QByteArrayView) {
        form.clear();
        bool known = true;
        for (std::size_t i = 0; i < row.size(); ++i)
            known = form.add(row[i], affinity[i]) && known;
        const std::optional<qint64> key = WholeKey(row[std::size_t(keyAt)]);
        if (!key) {
            keysWhole = false;
            return;
        }
        // A row whose form cannot be told never matches (0 is no row's hash in practice; the
        // main's row is then written).
        goods.push_back({*key, known ? form.hash() | 1 : 0});
    });
    if (!keysWhole)
        return std::nullopt;
    std::sort(goods.begin(), goods.end(), [](const LocalGoods& a, const LocalGoods& b) { return a.key < b.key; });
    return goods;
}

// The forms of the goods as the last renewal left them, kept on the terminal's SQLite file
// beside the goods (key and form, 16 bytes a goods, in key order), so that the next renewal need
// not read the goods again. Any write to the goods by anyone else drops them (the triggers), and
// the goods table made again takes the triggers with it: the forms are read only while both are
// there, else the goods themselves are read as before.
const QString kForms = QStringLiteral("GdsCodeForms");
// What a kept form is the hash of: the main's row as COPY sent its line (a PostgreSQL main), its
// values in the terminal's form (RowForm), or the version of the main's row (MainVersions). The
// first 16 bytes say which. The tag names the digest's algorithm too: forms of another (the first
// tag's were seeded per process) are not read, and the goods are then read once.
enum class FormKind : char { Line = 'L', Values = 'V', Version = 'R' };
constexpr char kFormsTag[] = "GdsCodeForms/2/";
const char* const kFormTriggers[] = {"GdsCodeFormsIn", "GdsCodeFormsUp", "GdsCodeFormsOut"};
// Fewer goods are read again in a few milliseconds: nothing is kept for them.
std::size_t g_formsFloor = 2000;

struct KeptForms {
    FormKind kind;
    std::vector<LocalGoods> goods;
};

// The kept row's column (what), while the triggers that drop it stand.
std::optional<Recordset> KeptFormsRow(Connection& to, const QString& what)
{
    if (to.engine() != DbEngine::SQLite || !TableExists(to, kForms))
        return std::nullopt;
    Recordset rs = to.query(QStringLiteral("SELECT %1 FROM %2 WHERE (SELECT count(*) FROM sqlite_master WHERE type = 'trigger' "
                                           "AND tbl_name = '%3' AND name IN ('%4', '%5', '%6')) = 3")
                                .arg(what, kForms, kGoods, QLatin1String(kFormTriggers[0]), QLatin1String(kFormTriggers[1]),
                                     QLatin1String(kFormTriggers[2])));
    if (rs.eof())
        return std::nullopt;
    return rs;
}

std::optional<KeptForms> ReadKeptForms(Connection& to)
{
    const std::optional<Recordset> rs = KeptFormsRow(to, QStringLiteral("GcfForms"));
    if (!rs)
        return std::nullopt;
    const QByteArray kept = rs->value(0).toByteArray();
    if (kept.size() < 32 || kept.size() % 16 != 0 || !kept.startsWith(kFormsTag)
        || (kept[15] != char(FormKind::Line) && kept[15] != char(FormKind::Values) && kept[15] != char(FormKind::Version)))
        return std::nullopt;
    KeptForms forms{FormKind(kept[15]), std::vector<LocalGoods>(std::size_t(kept.size() / 16 - 1))};
    std::vector<LocalGoods>& goods = forms.goods;
    for (std::size_t i = 0; i < goods.size(); ++i) {
        goods[i].key = qFromLittleEndian<qint64>(kept.constData() + (i + 1) * 16);
        goods[i].form = (qFromLittleEndian<quint64>(kept.constData() + (i + 1) * 16 + 8));
        if (i > 0 && goods[i].key <= goods[i - 1].key)
            return std::nullopt;
    }
    return forms;
}

// The main's goods as now written, kept for the next renewal (inside the renewal's transaction).
void KeepForms(Connection& to, FormKind kind, std::vector<LocalGoods> goods, bool keptBefore)
{
    if (to.engine() != DbEngine::SQLite || (!keptBefore && goods.size() < g_formsFloor))
        return;
    if (!keptBefore) {
        to.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (GcfForms BLOB)").arg(kForms));
        for (const char* t : kFormTriggers)
            to.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN DELETE FROM %4; END")
                           .arg(QLatin1String(t), QLatin1String(t == kFormTriggers[0] ? "INSERT" : t == kFormTriggers[1] ? "UPDATE" : "DELETE"),
                                kGoods, kForms));
    }
    std::sort(goods.begin(), goods.end(), [](const LocalGoods& a, const LocalGoods& b) { return a.key < b.key; });
    // A key twice cannot be told apart by key: nothing kept, the goods read the next time.
    const bool unique = std::adjacent_find(goods.begin(), goods.end(), [](const LocalGoods& a, const LocalGoods& b) { return a.key == b.key; })
                        == goods.end();
    to.execute(QStringLiteral("DELETE FROM ") + kForms);
    if (!unique || goods.empty())
        return;
    QByteArray kept(qsizetype((goods.size() + 1) * 16), Qt::Uninitialized);
    std::copy_n(kFormsTag, 15, kept.data());
    kept[15] = char(kind);
    for (std::size_t i = 0; i < goods.size(); ++i) {
        qToLittleEndian<qint64>(goods[i].key, kept.data() + (i + 1) * 16);
        qToLittleEndian<quint64>(goods[i].form, kept.data() + (i + 1) * 16 + 8);
    }
    to.execute(QStringLiteral("INSERT INTO %1 (GcfForms) VALUES (?)").arg(kForms), {SqlValue::ofRead(kept)});
}

// A PostgreSQL main tells each goods row's version (the transaction that wrote it and its place
// in the table): a key and a version a goods read, whole only the goods whose version changed. A
// row's content changes only by a new version, so a version the terminal copied yesterday is the
// row it holds; the form mixes in the table's file and columns, so a table rewritten, or a column
// added, dropped or changed, has every goods read whole once. Only where each column's value is
// its stored text or number (a date's text follows the session's settings): else the rows are
// compared whole. Reading the versions costs about a fifth of reading the rows.
struct MainVersions {
    std::vector<LocalGoods> goods;   // in key order
    QString keyColumn;               // quoted, as the main names it
};

std::optional<MainVersions> ReadMainVersions(Connection& from, const QString& selectSql, const EachRowFn& onRow)
{
    // Only the whole table: the versions are of the rows the select gives.
    if (from.engine() != DbEngine::PostgreSQL || selectSql.simplified().compare(QStringLiteral("Select * From ") + kGoods, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QByteArray shape;
    QString keyColumn;
    bool plain = true;
    for (Recordset rs = from.query(QStringLiteral("SELECT c.relkind, c.relfilenode, a.attname, format_type(a.atttypid, a.atttypmod), "
                                                  "format_type(a.atttypid, NULL) IN ('numeric', 'smallint', 'integer', 'bigint', 'text', "
                                                  "'character varying', 'character', 'citext') FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                                                  "WHERE c.oid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                                   {SqlValue(kGoods)});
         !rs.eof(); rs.moveNext()) {
        plain = plain && rs.getText(0) == u"r" && rs.value(4).toBool();
        shape += (rs.getText(1) + u' ' + rs.getText(2) + u' ' + rs.getText(3) + u'\n').toUtf8();
        if (rs.getText(2).compare(u"GcdKey", Qt::CaseInsensitive) == 0) {
            QString name = rs.getText(2);
            keyColumn = u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
        }
    }
    if (!plain || keyColumn.isEmpty())
        return std::nullopt;
    const quint64 seed = Xxh64(shape);
    MainVersions v{{}, keyColumn};
    bool keysWhole = true;
    QByteArray version;
    from.queryEach(QStringLiteral("SELECT s.%1, s.xmin::text, s.ctid::text FROM %2 s").arg(keyColumn, kGoods), {}, [](const QStringList&) {},
                   [&](const SqlArgs& row, QByteArrayView line) {
                       if (onRow)
                           onRow(row, line);
                       const std::optional<qint64> key = WholeKey(row[0]);
                       keysWhole = keysWhole && key;
                       // One buffer for every row: a million goods' versions are read each morning.
                       version.resize(0);
                       for (const SqlValue* part : {&row[1], &row[2]}) {
                           if (part->utf8())
                               version += *part->utf8();
                           else
                               version += part->variant().toString().toUtf8();
                           version += ' ';
                       }
                       if (key)
                           v.goods.push_back({*key, Xxh64(version, seed) | 1});
                   });
    std::sort(v.goods.begin(), v.goods.end(), [](const LocalGoods& a, const LocalGoods& b) { return a.key < b.key; });
    // A key twice cannot be told apart by key: the rows are then compared whole.
    if (!keysWhole
        || std::adjacent_find(v.goods.begin(), v.goods.end(), [](const LocalGoods& a, const LocalGoods& b) { return a.key == b.key; }) != v.goods.end())
        return std::nullopt;
    return v;
}

// The goods of keys (in key order) as the select gives them, a thousand keys a statement.
void ReadGoodsByKey(Connection& from, const QString& selectSql, const QString& keyColumn, const std::vector<qint64>& keys,
                    const std::function<void(const QStringList&)>& onColumns, const EachRowFn& onRow)
{
    constexpr std::size_t kKeysAStatement = 1000;
    for (std::size_t at = 0; at < keys.size(); at += kKeysAStatement) {
        QStringList list;
        for (std::size_t i = at; i < std::min(keys.size(), at + kKeysAStatement); ++i)
            list << QString::number(keys[i]);
        from.queryEach(QStringLiteral("SELECT * FROM (%1) s WHERE s.%2 IN (%3)").arg(selectSql, keyColumn, list.join(u',')), {}, onColumns, onRow);
    }
}

// The statements that read a goods' pages by its key (one "?") as its renewal will touch them: its
// row, its entry in each index of the goods table, its FTS row and sizes and its grams by key
// (their deletes read them back). A statement whose table is missing is left out by the reader.
QStringList GoodsPagesStatements(Connection& to)
{
    QStringList entries;
    for (Recordset rs = to.query(QStringLiteral("SELECT name FROM pragma_index_list(?)"), {SqlValue(kGoods)}); !rs.eof(); rs.moveNext()) {
        const QString index = rs.getText(0);
        const Recordset first = to.query(QStringLiteral("SELECT name FROM pragma_index_info(?) WHERE seqno = 0"), {SqlValue(index)});
        if (first.eof() || first.isNull(0))
            continue;
        auto quoted = [](QString name) { return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
        entries << QStringLiteral("(SELECT count(*) FROM %1 x INDEXED BY %2 WHERE x.%3 = g.%3)").arg(kGoods, quoted(index), quoted(first.getText(0)));
    }
    return {QStringLiteral("SELECT %1 FROM %2 g WHERE g.GcdKey = ?").arg(entries.isEmpty() ? QStringLiteral("1") : entries.join(u','), kGoods),
            QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(kGoodsWordTable),
            QStringLiteral("SELECT sz FROM %1_docsize WHERE id = ?").arg(kGoodsWordTable),
            QStringLiteral("SELECT count(*) FROM %1 WHERE GgrKey = ?").arg(kGoodsGramTable)};
}

} // namespace

std::optional<int64_t> KeptGoodsCount(Connection& to)
{
    // The length alone leaves the row's pages beyond its first unread.
    const std::optional<Recordset> rs = KeptFormsRow(to, QStringLiteral("length(GcfForms)"));
    if (!rs || rs->isNull(0))
        return std::nullopt;
    const int64_t bytes = rs->getInt64(0);
    if (bytes < 32 || bytes % 16 != 0)
        return std::nullopt;
    return bytes / 16 - 1;
}

void SetGoodsFormsFloor(std::size_t goods)
{
    g_formsFloor = goods;
}

GoodsRenewal RenewGoodsTable(Connection& from, const QString& selectSql, Connection& to,
                             const std::function<void(const QStringList&)>& onColumns, const EachRowFn& onRow)
{
    TransScope trans(to);
    // The main's versions kept after a renewal that read the rows whole, for the next one to compare
    // by (read here in the same snapshot, once: the first day and the day after a change of road).
    auto keepVersions = [&](bool keptBefore, int64_t rows) {
        if (to.engine() != DbEngine::SQLite || (!keptBefore && std::size_t(rows) < g_formsFloor))
            return false;
        std::optional<MainVersions> d = ReadMainVersions(from, selectSql, {});
        if (!d)
            return false;
        KeepForms(to, FormKind::Version, std::move(d->goods), keptBefore);
        return true;
    };
    if (!CatalogueShape(to) || !GoodsWordIndexWhole(to)) {
        GoodsRenewal r = Replace(from, selectSql, to, onColumns, onRow);
        keepVersions(false, r.rows);
        trans.commit();
        return r;
    }
    // The terminal's columns as its engine keeps them, its goods' forms by key.
    QStringList columns;
    std::vector<Affinity> affinity;
    if (to.engine() == DbEngine::SQLite) {
        for (Recordset rs = to.query(QStringLiteral("PRAGMA table_info(") + kGoods + u')'); !rs.eof(); rs.moveNext()) {
            columns << rs.getText(QStringLiteral("name"));
            affinity.push_back(AffinityOf(DbEngine::SQLite, rs.getText(QStringLiteral("type"))));
        }
    } else {
        columns = TableColumnNames(to, kGoods);
        affinity.assign(std::size_t(columns.size()), Affinity::AsIs);
    }
    const int keyAt = int(std::find_if(columns.begin(), columns.end(), [](const QString& c) { return c.compare(u"GcdKey", Qt::CaseInsensitive) == 0; })
                          - columns.begin());
    std::optional<std::vector<LocalGoods>> local;
    bool keptBefore = false;
    // Kept forms of the main's lines: this renewal's rows are compared by their lines.
    bool byLine = false;
    // Kept versions and the main's of today: the goods to write are known before a row is read.
    std::optional<MainVersions> versions;
    if (keyAt < columns.size()) {
        std::optional<KeptForms> kept = ReadKeptForms(to);
        keptBefore = kept.has_value();
        if (kept && kept->kind == FormKind::Version) {
            versions = ReadMainVersions(from, selectSql, onRow);
            // A main that no longer gives them: the terminal's goods are read instead.
            if (!versions)
                kept.reset();
        }
        if (kept) {
            byLine = kept->kind == FormKind::Line;
            local = std::move(kept->goods);
        } else {
            local = ReadLocalForms(to, affinity, keyAt);
        }
    }
    if (!local || local->empty()) {
        GoodsRenewal r = Replace(from, selectSql, to, onColumns, onRow);
        keepVersions(keptBefore, r.rows);
        trans.commit();
        return r;
    }
    // The main's goods as they come, each beside the terminal's of its key: the same form is left
    // alone, another is deleted and put in again as the main has it, a new one put in; the
    // terminal's goods the main no longer has are deleted after. The index rows are written for
    // those goods only.
    GoodsRenewal r;
    std::vector<bool> seen(local->size(), false);
    auto localOf = [&](qint64 key) {
        const auto it = std::lower_bound(local->begin(), local->end(), key, [](const LocalGoods& g, qint64 v) { return g.key < v; });
        return it != local->end() && it->key == key ? std::optional<std::size_t>(std::size_t(it - local->begin())) : std::nullopt;
    };
    // By versions: the keys whose rows differ or are new, in key order.
    std::vector<qint64> wanted;
    std::size_t gone = local->size();
    if (versions) {
        r.rows = int64_t(versions->goods.size());
        for (const LocalGoods& g : versions->goods) {
            const std::optional<std::size_t> at = localOf(g.key);
            if (at) {
                seen[*at] = true;
                --gone;
                if ((*local)[*at].form == g.form)
                    continue;
            }
            wanted.push_back(g.key);
        }
        std::sort(wanted.begin(), wanted.end());
    }
    std::vector<int> at;   // the main's column i is the terminal's at[i]
    QString insert;
    const QString drop = QStringLiteral("DELETE FROM %1 WHERE GcdKey = ?").arg(kGoods);
    RowForm form;
    std::vector<const SqlValue*> byLocal(std::size_t(columns.size()), nullptr);
    // The main's goods with their forms, kept for the next renewal; none once a key is not whole.
    std::vector<LocalGoods> mainForms, mainLines;
    if (!versions) {
        mainLines.reserve(local->size());
        if (!byLine)
            mainForms.reserve(local->size());
    }
    bool keysWhole = true, allLines = true;
    // On the terminal's SQLite file the index's triggers go off at the first write and the
    // written goods' index rows are made again together at the end: through the triggers each
    // goods cost a millisecond and rewrote every gram of its name.
    const bool together = to.engine() == DbEngine::SQLite;
    std::vector<qint64> touched;
    bool suspended = false;
    // The pages of the goods to write, read ahead several at once (a changed few by key only).
    std::optional<SqliteReadAhead> ahead;
    auto written = [&](int64_t rows, std::optional<qint64> key) {
        if (together && !suspended) {
            SuspendGoodsWordIndex(to);
            suspended = true;
        }
        r.written += rows;
        if (key)
            touched.push_back(*key);
        // Too many for the triggers (or a goods whose key is not whole): the index is made
        // afresh from the goods at the end.
        if (!r.replaced && (r.written * kWrittenShareForReplace > int64_t(local->size()) || !key)) {
            r.replaced = true;
            if (!suspended)
                SuspendGoodsWordIndex(to);
            suspended = true;
        }
    };
    bool described = false;
    const auto columnsOf = [&](const QStringList& names) {
        const QStringList ordered = MatchColumnsByName(kGoods, names, columns);
        at.clear();
        for (const QString& c : ordered)
            at.push_back(int(columns.indexOf(c)));
        insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)").arg(kGoods, ordered.join(u','), QStringLiteral(",?").repeated(ordered.size() - 1));
        if (onColumns && !described)
            onColumns(names);
        described = true;
    };
    const auto eachRow = [&](const SqlArgs& row, QByteArrayView line) {
        for (std::size_t i = 0; i < row.size(); ++i)
            byLocal[std::size_t(at[i])] = &row[i];
        const std::optional<qint64> key = WholeKey(*byLocal[std::size_t(keyAt)]);
        if (versions) {
            // Only the wanted come, unless too many were for a statement each.
            if (!key || !std::binary_search(wanted.begin(), wanted.end(), *key))
                return;
            if (localOf(*key)) {
                if (ahead)
                    ahead->reached(*key);
                written(1, key);
                to.executeKept(drop, {SqlValue(static_cast<long long>(*key))});
            }
            written(1, key);
            to.executeKept(insert, row);
            return;
        }
        if (onRow)
            onRow(row, line);
        ++r.rows;
        allLines = allLines && !line.isEmpty();
        const quint64 lineForm = line.isEmpty() ? 0 : Xxh64(line) | 1;
        quint64 valueForm = 0;
        if (!byLine) {
            form.clear();
            bool known = true;
            for (std::size_t i = 0; i < byLocal.size(); ++i)
                known = form.add(*byLocal[i], affinity[i]) && known;
            valueForm = known ? form.hash() | 1 : 0;
        }
        const quint64 mine = byLine ? lineForm : valueForm;
        keysWhole = keysWhole && key;
        if (key) {
            const qint64 want = *key;
            mainLines.push_back({want, lineForm});
            if (!byLine)
                mainForms.push_back({want, valueForm});
            if (const std::optional<std::size_t> had = localOf(want)) {
                seen[*had] = true;
                if (mine != 0 && (*local)[*had].form == mine)
                    return;
                written(1, want);
                to.executeKept(drop, {SqlValue(static_cast<long long>(want))});
            }
        }
        written(1, key);
        to.executeKept(insert, row);
    };
    // Past a twentieth of the goods, one read of them all costs less than a statement for each
    // thousand keys.
    if (!versions || (wanted.size() + gone) * kWrittenShareForReplace > local->size()) {
        from.queryEach(selectSql, {}, columnsOf, eachRow);
    } else {
        // The pages of the goods to write read ahead while the server answers.
        std::vector<qint64> keys;
        for (const qint64 k : wanted)
            if (localOf(k))
                keys.push_back(k);
        for (std::size_t i = 0; i < local->size(); ++i)
            if (!seen[i])
                keys.push_back((*local)[i].key);
        if (together && !keys.empty())
            ahead.emplace(to, GoodsPagesStatements(to), std::move(keys));
        ReadGoodsByKey(from, selectSql, versions->keyColumn, wanted, columnsOf, eachRow);
    }
    for (std::size_t i = 0; i < local->size(); ++i)
        if (!seen[i]) {
            if (ahead)
                ahead->reached((*local)[i].key);
            written(1, (*local)[i].key);
            to.executeKept(drop, {SqlValue(static_cast<long long>((*local)[i].key))});
        }
    if (r.replaced) {
        if (RunUnderSavepoint(to, [&] { FillGoodsWordIndex(to); }))
            ResetGoodsWordIndex(to);
    } else if (suspended) {
        const QString keys = QStringLiteral("GdsCodeRenewedKeys");
        to.execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + keys);
        to.execute(QStringLiteral("CREATE TEMP TABLE %1 (k INTEGER PRIMARY KEY)").arg(keys));
        const QString add = QStringLiteral("INSERT OR IGNORE INTO %1 (k) VALUES (?)").arg(keys);
        for (const qint64 k : touched)
            to.executeKept(add, {SqlValue(static_cast<long long>(k))});
        RewriteGoodsWordRows(to, keys);
        to.execute(QStringLiteral("DROP TABLE temp.") + keys);
    }
    ahead.reset();
    if (versions) {
        // Nothing written: the kept versions are today's.
        if (r.written > 0)
            KeepForms(to, FormKind::Version, std::move(versions->goods), keptBefore);
    } else if (!keysWhole || !keepVersions(keptBefore, r.rows)) {
        // Lines when every row came as one; else the values' forms where they were made.
        const FormKind kind = allLines ? FormKind::Line : FormKind::Values;
        std::vector<LocalGoods> keep = !keysWhole ? std::vector<LocalGoods>{} : allLines ? std::move(mainLines) : !byLine ? std::move(mainForms) : std::vector<LocalGoods>{};
        KeepForms(to, kind, std::move(keep), keptBefore);
    }
    trans.commit();
    return r;
}
