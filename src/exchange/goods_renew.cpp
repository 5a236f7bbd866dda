#include "exchange/goods_renew.h"

#include "db/dialect.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "db/table_copy.h"
#include "db/word_index.h"

#include <QHashFunctions>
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
    std::size_t hash() const { return qHashBits(buf_.constData(), std::size_t(buf_.size()), 0x5eed); }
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
    std::size_t form;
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
    if (keyAt < columns.size())
        local = ReadLocalForms(to, affinity, keyAt);
    if (!local || local->empty()) {
        GoodsRenewal r = Replace(from, selectSql, to, onColumns, onRow);
        trans.commit();
        return r;
    }
    // The main's goods as they come, each beside the terminal's of its key: the same form is left
    // alone, another is deleted and put in again as the main has it, a new one put in; the
    // terminal's goods the main no longer has are deleted after. The index's triggers write the
    // rows of those goods only.
    GoodsRenewal r;
    std::vector<bool> seen(local->size(), false);
    std::vector<int> at;   // the main's column i is the terminal's at[i]
    QString insert;
    const QString drop = QStringLiteral("DELETE FROM %1 WHERE GcdKey = ?").arg(kGoods);
    RowForm form;
    std::vector<const SqlValue*> byLocal(std::size_t(columns.size()), nullptr);
    auto written = [&](int64_t rows) {
        r.written += rows;
        // Too many for the triggers: the index is made afresh from the goods at the end.
        if (!r.replaced && r.written * kWrittenShareForReplace > int64_t(local->size())) {
            r.replaced = true;
            SuspendGoodsWordIndex(to);
        }
    };
    from.queryEach(
        selectSql, {},
        [&](const QStringList& names) {
            const QStringList ordered = MatchColumnsByName(kGoods, names, columns);
            at.clear();
            for (const QString& c : ordered)
                at.push_back(int(columns.indexOf(c)));
            insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)").arg(kGoods, ordered.join(u','), QStringLiteral(",?").repeated(ordered.size() - 1));
            if (onColumns)
                onColumns(names);
        },
        [&](const SqlArgs& row, QByteArrayView line) {
            if (onRow)
                onRow(row, line);
            ++r.rows;
            form.clear();
            bool known = true;
            for (std::size_t i = 0; i < row.size(); ++i)
                byLocal[std::size_t(at[i])] = &row[i];
            for (std::size_t i = 0; i < byLocal.size(); ++i)
                known = form.add(*byLocal[i], affinity[i]) && known;
            if (const std::optional<qint64> key = WholeKey(*byLocal[std::size_t(keyAt)])) {
                const qint64 want = *key;
                const auto it = std::lower_bound(local->begin(), local->end(), want, [](const LocalGoods& g, qint64 v) { return g.key < v; });
                if (it != local->end() && it->key == want) {
                    seen[std::size_t(it - local->begin())] = true;
                    if (known && it->form != 0 && it->form == (form.hash() | 1))
                        return;
                    to.executeKept(drop, {SqlValue(static_cast<long long>(want))});
                    written(1);
                }
            }
            to.executeKept(insert, row);
            written(1);
        });
    for (std::size_t i = 0; i < local->size(); ++i)
        if (!seen[i]) {
            to.executeKept(drop, {SqlValue(static_cast<long long>((*local)[i].key))});
            written(1);
        }
    if (r.replaced && RunUnderSavepoint(to, [&] { FillGoodsWordIndex(to); }))
        ResetGoodsWordIndex(to);
    trans.commit();
    return r;
}
