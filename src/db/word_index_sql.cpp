#include "db/word_index_sql.h"

#include "db/word_index.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <string>
#include <unordered_map>

namespace word_index_sql {

namespace {

// The list's name order, beside the trigram indexes of the columns.
const QString kOrderPart = QStringLiteral("NameOrder");

} // namespace

QString ColumnList(const QString& prefix)
{
    QStringList out;
    for (const QString& c : GoodsWordColumns())
        out << prefix + c;
    return out.join(QStringLiteral(", "));
}

QString SqliteNameOrderIndex()
{
    return QStringLiteral("IX_GdsCode_WNameOrder");
}

// The statements of SQLite's index: the FTS table, its rows from the goods table as they are,
// and the triggers that keep it so. The key goes as an integer: FTS5 refuses any other rowid.
QStringList SqliteStatements(bool filled)
{
    const QString cols = ColumnList();
    const QString insertNew = QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (CAST(new.GcdKey AS INTEGER), %3);")
                                  .arg(kGoodsWordTable, cols, ColumnList(QStringLiteral("new.")));
    const QString deleteOld = QStringLiteral("DELETE FROM %1 WHERE rowid = CAST(old.GcdKey AS INTEGER);").arg(kGoodsWordTable);
    QStringList out{QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, tokenize = 'trigram')").arg(kGoodsWordTable, cols)};
    if (filled)
        out << QStringLiteral("DELETE FROM %1").arg(kGoodsWordTable)
            << QStringLiteral("INSERT INTO %1(rowid, %2) SELECT CAST(GcdKey AS INTEGER), %2 FROM GdsCode").arg(kGoodsWordTable, cols);
    return out + QStringList{
        // The list's name order with the key, along which a short word's first page is read.
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON GdsCode (GcdName, GcdKyg, GcdNo, GcdKey)").arg(SqliteNameOrderIndex()),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS GdsCodeWordsAdd AFTER INSERT ON GdsCode BEGIN %1 END").arg(insertNew),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS GdsCodeWordsDrop AFTER DELETE ON GdsCode BEGIN %1 END").arg(deleteOld),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS GdsCodeWordsChange AFTER UPDATE OF GcdKey, %1 ON GdsCode BEGIN %2 %3 END")
            .arg(cols, deleteOld, insertNew),
    };
}

// The gram table: every one- and two-character piece of each covered column, lower-cased, with
// its goods key, so that a word too short for a trigram is still found without reading the goods.
// SQLite's triggers cannot count, so the positions come from a small table of numbers; the
// catalogue's columns are far shorter than it.
constexpr int kGramPositions = 4096;

QStringList LowerValues(const QString& row)
{
    QStringList values;
    for (const QString& c : GoodsWordColumns())
        values << QStringLiteral("lower(%1%2)").arg(row, c);
    return values;
}

// SQLite's grams must come out alike whoever writes the goods: the program gives its own links a
// lower() that folds every letter, while any other client of the file (the sqlite3 shell, a
// back-office tool) has the engine's own, which folds ASCII only. The two agree on a text of ASCII,
// Hangul and the signs below U+00C0, nearly every goods text, which is lowered whole; any other is
// folded a character at a time: ASCII by arithmetic, the rest through the fold table that the
// program fills from its own lower-casing.
QString FoldedChar(const QString& text, const QString& pos)
{
    const QString c = QStringLiteral("substr(%1, %2, 1)").arg(text, pos);
    return QStringLiteral("CASE WHEN %1 BETWEEN 'A' AND 'Z' THEN char(unicode(%1) + 32) WHEN %1 < '%2' OR %1 BETWEEN '%3' AND '%4' "
                          "THEN %1 ELSE coalesce((SELECT GgfFold FROM %5 WHERE GgfChar = %1), %1) END")
        .arg(c, QString(QChar(0xC0)), QString(QChar(0xAC00)), QString(QChar(0xD7A3)), kGoodsGramFoldTable);
}

// The distinct grams (g) of source's texts (v) with their keys (k): from each position the folded
// character and the next; a character folded to two gives the piece from its second one too.
QString SqliteGramSelect(const QString& source)
{
    // A character outside the texts both lower()s fold alike.
    const QString other = QStringLiteral("v GLOB '*[^%1-%2%3-%4]*'")
                              .arg(QString(QChar(0x01)), QString(QChar(0xBF)), QString(QChar(0xAC00)), QString(QChar(0xD7A3)));
    return QStringLiteral("SELECT substr(w, GgpPos, 2) AS g, k FROM (SELECT lower(v) AS w, k FROM (%1) WHERE NOT %2) CROSS JOIN %3 ON GgpPos <= "
                          "length(w) UNION SELECT substr(a || b, o, 2), k FROM (SELECT %4 AS a, %5 AS b, k FROM (SELECT v, k FROM (%1) "
                          "WHERE %2) CROSS JOIN %3 ON GgpPos <= length(v)) JOIN (SELECT 1 AS o UNION ALL SELECT 2) ON o <= length(a)")
        .arg(source, other, kGoodsGramPosTable, FoldedChar(QStringLiteral("v"), QStringLiteral("GgpPos")),
             FoldedChar(QStringLiteral("v"), QStringLiteral("GgpPos + 1")));
}

QString FoldOf(char32_t u)
{
    // Two strings for each of the 1.1 million code points took seconds in a sanitized build; a
    // character folds only by a simple mapping or, as U+0130 does, by being an upper or title
    // case letter.
    if (u >= 0xD800 && u <= 0xDFFF)
        return {};
    if (QChar::toLower(u) == u && QChar::category(u) != QChar::Letter_Uppercase && QChar::category(u) != QChar::Letter_Titlecase)
        return {};
    const QString c = QString::fromUcs4(&u, 1);
    const QString folded = c.toLower();
    return folded == c ? QString() : folded;
}

namespace {

// One character of a text as SQLite's text functions step over it: its code point and its bytes.
struct TextChar {
    char32_t u;
    const unsigned char* at;
    int bytes;
};

// The characters of a text up to its first NUL (where SQLite's text functions stop); false where
// the bytes are not well-formed UTF-8.
bool DecodeUtf8(std::string_view text, std::vector<TextChar>& out)
{
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end && *p) {
        const unsigned char b = *p;
        int n = 1;
        char32_t u = b, least = 0;
        if (b >= 0x80) {
            // The lead byte's count of bytes, its bits of the code point, the least point that
            // count may carry (a longer form is malformed).
            if ((b & 0xE0) == 0xC0) {
                n = 2;
                u = b & 0x1F;
                least = 0x80;
            } else if ((b & 0xF0) == 0xE0) {
                n = 3;
                u = b & 0x0F;
                least = 0x800;
            } else if ((b & 0xF8) == 0xF0) {
                n = 4;
                u = b & 0x07;
                least = 0x10000;
            } else {
                return false;
            }
            if (end - p < n)
                return false;
            for (int i = 1; i < n; ++i) {
                if ((p[i] & 0xC0) != 0x80)
                    return false;
                u = (u << 6) | (p[i] & 0x3F);
            }
            if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
                return false;
        }
        out.push_back({u, p, n});
        p += n;
    }
    return true;
}

// A gram's bytes packed from the top byte down.
struct GramPacker {
    PackedGram gram = 0;
    int shift = 56;
    void byte(unsigned char b)
    {
        gram |= PackedGram(b) << shift;
        shift -= 8;
    }
    void add(char32_t u)
    {
        if (u < 0x80) {
            byte(u);
        } else if (u < 0x800) {
            byte(0xC0 | (u >> 6));
            byte(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            byte(0xE0 | (u >> 12));
            byte(0x80 | ((u >> 6) & 0x3F));
            byte(0x80 | (u & 0x3F));
        } else {
            byte(0xF0 | (u >> 18));
            byte(0x80 | ((u >> 12) & 0x3F));
            byte(0x80 | ((u >> 6) & 0x3F));
            byte(0x80 | (u & 0x3F));
        }
    }
};

bool FoldedAlikeByBothLowers(char32_t u)
{
    return (u >= 0x01 && u <= 0xBF) || (u >= 0xAC00 && u <= 0xD7A3);
}

// One character as FoldedChar folds it (the fold table's answers kept: most texts never ask it).
const std::u32string& FoldedCharOf(char32_t u)
{
    thread_local std::u32string plain(1, U' ');
    thread_local std::unordered_map<char32_t, std::u32string> folds;
    if (u >= U'A' && u <= U'Z') {
        plain[0] = u + 32;
        return plain;
    }
    if (u < 0xC0 || (u >= 0xAC00 && u <= 0xD7A3)) {
        plain[0] = u;
        return plain;
    }
    auto found = folds.find(u);
    if (found == folds.end()) {
        const QString folded = FoldOf(u);
        found = folds.emplace(u, folded.isEmpty() ? std::u32string(1, u) : folded.toStdU32String()).first;
    }
    return found->second;
}

} // namespace

bool AddPackedGrams(std::string_view utf8, std::vector<PackedGram>& grams)
{
    thread_local std::vector<TextChar> v;
    if (!DecodeUtf8(utf8, v))
        return false;
    const std::size_t positions = std::min<std::size_t>(v.size(), kGramPositions);
    const bool alike = std::all_of(v.begin(), v.end(), [](const TextChar& c) { return FoldedAlikeByBothLowers(c.u); });
    if (alike) {
        // lower() folds these one for one: ASCII letters only.
        for (std::size_t p = 0; p < positions; ++p) {
            GramPacker gram;
            for (std::size_t i = p; i < std::min(p + 2, v.size()); ++i)
                for (int b = 0; b < v[i].bytes; ++b)
                    gram.byte(v[i].at[b] >= 'A' && v[i].at[b] <= 'Z' ? v[i].at[b] + 32 : v[i].at[b]);
            grams.push_back(gram.gram);
        }
        return true;
    }
    std::u32string ab;
    for (std::size_t p = 0; p < positions; ++p) {
        const std::u32string& a = FoldedCharOf(v[p].u);
        // The pieces from the folded character's first and second characters.
        const std::size_t first = std::min<std::size_t>(a.size(), 2);
        ab = a;
        if (p + 1 < v.size())
            ab += FoldedCharOf(v[p + 1].u);
        for (std::size_t o = 0; o < first; ++o) {
            GramPacker gram;
            for (std::size_t i = o; i < std::min(o + 2, ab.size()); ++i)
                gram.add(ab[i]);
            grams.push_back(gram.gram);
        }
    }
    return true;
}

int UnpackGram(PackedGram gram, char* out)
{
    int n = 0;
    for (int shift = 56; shift >= 0 && ((gram >> shift) & 0xFF) != 0; shift -= 8)
        out[n++] = char((gram >> shift) & 0xFF);
    return n;
}

void AddGrams(const QString& value, std::vector<QByteArray>& grams)
{
    // A QString's UTF-8 is always well formed.
    thread_local std::vector<PackedGram> packed;
    packed.clear();
    const QByteArray utf8 = value.toUtf8();
    AddPackedGrams(std::string_view(utf8.constData(), std::size_t(utf8.size())), packed);
    char bytes[8];
    for (const PackedGram g : packed)
        grams.emplace_back(bytes, UnpackGram(g, bytes));
}

// Every character whose lower case, as the program's lower() gives it, differs, with that case
// (made once: it walks every code point).
QString SqliteFoldRows()
{
    static const QString statement = [] {
        QStringList rows;
        for (char32_t u = 0; u <= 0x10FFFF; ++u) {
            const QString folded = FoldOf(u);
            if (!folded.isEmpty())
                rows << QStringLiteral("('%1', '%2')").arg(QString::fromUcs4(&u, 1), folded);
        }
        return QStringLiteral("INSERT INTO %1 (GgfChar, GgfFold) VALUES %2").arg(kGoodsGramFoldTable, rows.join(u','));
    }();
    return statement;
}

QString GramRows(const QString& row, const QString& key, bool sqlite)
{
    const QStringList values = LowerValues(row);
    if (sqlite) {
        QStringList selects;
        for (const QString& c : GoodsWordColumns())
            selects << QStringLiteral("SELECT %1%2 AS v, %3 AS k").arg(row, c, key);
        return SqliteGramSelect(selects.join(QStringLiteral(" UNION ALL ")));
    }
    return QStringLiteral("SELECT DISTINCT substr(v, p, 2), %1 FROM unnest(ARRAY[%2]) v, generate_series(1, length(v)) p")
        .arg(key, values.join(QStringLiteral(", ")));
}

QString SqliteGramFillSql()
{
    QStringList fill;
    for (const QString& c : GoodsWordColumns())
        fill << QStringLiteral("SELECT %1 AS v, CAST(GcdKey AS INTEGER) AS k FROM GdsCode").arg(c);
    // In key order, so the table is written front to back; its second index made after.
    return QStringLiteral("INSERT INTO %1 (GgrGram, GgrKey) SELECT g, k FROM (%2) ORDER BY g, k")
        .arg(kGoodsGramTable, SqliteGramSelect(fill.join(QStringLiteral(" UNION ALL "))));
}

QString GoodsTextsSql(const QString& where)
{
    // Each column as the gram statements read it (lower() and substr() take a number's text; a
    // blob, which they read by its bytes, as it is).
    QStringList columns;
    for (const QString& c : GoodsWordColumns())
        columns << QStringLiteral("CASE WHEN typeof(%1) = 'blob' THEN %1 ELSE CAST(%1 AS TEXT) END").arg(c);
    return QStringLiteral("SELECT CAST(GcdKey AS INTEGER), %1 FROM GdsCode%2")
        .arg(columns.join(QStringLiteral(", ")), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

QString SqliteOneTextGramsSql()
{
    return QStringLiteral("SELECT g FROM (%1)").arg(SqliteGramSelect(QStringLiteral("SELECT ?1 AS v, 0 AS k")));
}

QStringList AllSqliteGramStatements()
{
    const QString key = QStringLiteral("CAST(%1GcdKey AS INTEGER)");
    const QString insertNew = QStringLiteral("INSERT OR IGNORE INTO %1 (GgrGram, GgrKey) %2;")
                                  .arg(kGoodsGramTable, GramRows(QStringLiteral("new."), key.arg(u"new."), true));
    const QString deleteOld = QStringLiteral("DELETE FROM %1 WHERE GgrKey = %2;").arg(kGoodsGramTable, key.arg(u"old."));
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (GgpPos INTEGER PRIMARY KEY)").arg(kGoodsGramPosTable),
        QStringLiteral("WITH RECURSIVE s(p) AS (SELECT 1 UNION ALL SELECT p + 1 FROM s WHERE p < %1) "
                       "INSERT OR IGNORE INTO %2 (GgpPos) SELECT p FROM s")
            .arg(kGramPositions)
            .arg(kGoodsGramPosTable),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (GgfChar TEXT NOT NULL PRIMARY KEY, GgfFold TEXT NOT NULL) WITHOUT ROWID")
            .arg(kGoodsGramFoldTable),
        QStringLiteral("DELETE FROM %1").arg(kGoodsGramFoldTable),
        SqliteFoldRows(),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (GgrGram TEXT NOT NULL, GgrKey INTEGER NOT NULL, "
                       "PRIMARY KEY (GgrGram, GgrKey)) WITHOUT ROWID")
            .arg(kGoodsGramTable),
        QStringLiteral("DELETE FROM %1").arg(kGoodsGramTable),
        SqliteGramFillSql(),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_Key ON %1 (GgrKey)").arg(kGoodsGramTable),
        // A store of an earlier release keeps triggers that folded with lower().
        QStringLiteral("DROP TRIGGER IF EXISTS GdsCodeGramsAdd"),
        QStringLiteral("DROP TRIGGER IF EXISTS GdsCodeGramsDrop"),
        QStringLiteral("DROP TRIGGER IF EXISTS GdsCodeGramsChange"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS GdsCodeGramsAdd AFTER INSERT ON GdsCode BEGIN %1 END").arg(insertNew),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS GdsCodeGramsDrop AFTER DELETE ON GdsCode BEGIN %1 END").arg(deleteOld),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS GdsCodeGramsChange AFTER UPDATE OF GcdKey, %1 ON GdsCode BEGIN %2 %3 END")
            .arg(ColumnList(), deleteOld, insertNew),
    };
}

// filled false leaves the gram table empty (made, not emptied and filled).
QStringList SqliteGramStatements(bool filled)
{
    QStringList out = AllSqliteGramStatements();
    if (!filled)
        out.remove(6, 2);
    return out;
}

// PostgreSQL: the same table, kept by one trigger function. The grams compare byte by byte ("C"),
// so that all the grams starting with one character are one range of the key.
QStringList AllPgGramStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (GgrGram text COLLATE \"C\" NOT NULL, GgrKey numeric(10,0) NOT NULL, "
                       "PRIMARY KEY (GgrGram, GgrKey))")
            .arg(kGoodsGramTable),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_Key ON %1 (GgrKey)").arg(kGoodsGramTable),
        QStringLiteral("CREATE OR REPLACE FUNCTION GdsCodeGramsKeep() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                       "IF TG_OP <> 'INSERT' THEN DELETE FROM %1 WHERE GgrKey = OLD.GcdKey; END IF; "
                       "IF TG_OP <> 'DELETE' THEN INSERT INTO %1 (GgrGram, GgrKey) %2 ON CONFLICT DO NOTHING; END IF; "
                       "RETURN NULL; END $f$")
            .arg(kGoodsGramTable, GramRows(QStringLiteral("NEW."), QStringLiteral("NEW.GcdKey"), false)),
        QStringLiteral("CREATE OR REPLACE TRIGGER GdsCodeGramsKeep AFTER INSERT OR DELETE OR UPDATE OF GcdKey, %1 ON GdsCode "
                       "FOR EACH ROW EXECUTE FUNCTION GdsCodeGramsKeep()")
            .arg(ColumnList()),
        QStringLiteral("DELETE FROM %1").arg(kGoodsGramTable),
        QStringLiteral("INSERT INTO %1 (GgrGram, GgrKey) SELECT DISTINCT substr(v, p, 2) COLLATE \"C\", GcdKey FROM GdsCode, "
                       "unnest(ARRAY[%2]) v, generate_series(1, length(v)) p ORDER BY 1, 2")
            .arg(kGoodsGramTable, LowerValues(QString()).join(QStringLiteral(", "))),
    };
}

// filled false leaves the gram table empty: the table, its key index, the trigger function and
// the trigger.
QStringList PgGramStatements(bool filled)
{
    const QStringList all = AllPgGramStatements();
    return filled ? all : all.mid(0, 4);
}

QString PgIndexName(const QString& column)
{
    return QStringLiteral("IX_GdsCode_W%1").arg(column);
}

// PostgreSQL's indexes of the lookup beside the gram table: a trigram index on each covered column,
// and the list's name order, along which a short word's first page is read (its goods are too many
// to sort each time).
QStringList PgIndexParts()
{
    return GoodsWordColumns() + QStringList{kOrderPart};
}

QString PgIndexBody(const QString& part)
{
    return part == kOrderPart ? QStringLiteral("(GcdName NULLS FIRST, GcdKyg NULLS FIRST, GcdNo)")
                              : QStringLiteral("USING gin (lower(%1) gin_trgm_ops)").arg(part);
}

namespace {

// SQLite's batch: the goods after the mark up to the batch's end.
QString BatchRange()
{
    return QStringLiteral("GcdKey > (SELECT GgfKey FROM %1) AND GcdKey <= (SELECT GgfUpto FROM %1)").arg(kGoodsGramFillTable);
}

} // namespace

QString SqliteBatchGramsSql()
{
    return QStringLiteral("INSERT OR IGNORE INTO %1 (GgrGram, GgrKey) SELECT g, k FROM zevpos_batch_grams").arg(kGoodsGramTable);
}

QString SqliteBatchGoodsSql()
{
    return GoodsTextsSql(BatchRange());
}

// The gram rows of the goods after the mark up to the batch's end, on each engine (PostgreSQL's
// range from the values from and to name).
QString BatchFillSql(DbEngine engine, const QString& from, const QString& to)
{
    if (engine == DbEngine::PostgreSQL)
        // The batch's goods share-locked, so a goods written meanwhile is read as written; the
        // grams in the key's order, each page of the gram table's key taken once. A goods whose
        // grams its trigger wrote meanwhile keeps them (a goods' grams are written whole): the
        // batch locks its goods in an earlier statement, so this one sees every write it waited
        // for. A plain insert: checking each gram for a conflict cost three to four times the insert.
        return QStringLiteral("INSERT INTO %1 (GgrGram, GgrKey) SELECT DISTINCT substr(v, p, 2) COLLATE \"C\", GcdKey FROM "
                              "(SELECT * FROM GdsCode WHERE GcdKey > %3 AND GcdKey <= %4 FOR SHARE) g, "
                              "unnest(ARRAY[%2]) v, generate_series(1, length(v)) p "
                              "WHERE NOT EXISTS (SELECT 1 FROM %1 w WHERE w.GgrKey = g.GcdKey) ORDER BY 1, 2")
            .arg(kGoodsGramTable, LowerValues(QString()).join(QStringLiteral(", ")), from, to);
    const QString range = BatchRange();
    QStringList source;
    for (const QString& c : GoodsWordColumns())
        source << QStringLiteral("SELECT %1 AS v, CAST(GcdKey AS INTEGER) AS k FROM GdsCode WHERE %2").arg(c, range);
    return QStringLiteral("INSERT OR IGNORE INTO %1 (GgrGram, GgrKey) SELECT g, k FROM (%2)")
        .arg(kGoodsGramTable, SqliteGramSelect(source.join(QStringLiteral(" UNION ALL "))));
}

// SQLite's FTS rows of the batch's goods that the triggers have not written already (FTS5 takes
// a rowid twice).
QString BatchWordsSql()
{
    const QString cols = ColumnList();
    return QStringLiteral("INSERT INTO %1(rowid, %2) SELECT CAST(GcdKey AS INTEGER), %2 FROM GdsCode WHERE GcdKey > (SELECT GgfKey FROM %3) "
                          "AND GcdKey <= (SELECT GgfUpto FROM %3) AND NOT EXISTS (SELECT 1 FROM %1 WHERE %1.rowid = CAST(GdsCode.GcdKey AS INTEGER))")
        .arg(kGoodsWordTable, cols, kGoodsGramFillTable);
}

// SQLite's step beside the caller, one transaction on a connection of its own: the batch's end
// (none when no goods are left), its FTS rows and grams, the mark moved past it. Its outcome is
// seen in the mark, as PostgreSQL's.
QList<QByteArray> SqliteStepSql(int goods)
{
    return {QStringLiteral("UPDATE %1 SET GgfUpto = (SELECT max(GcdKey) FROM (SELECT GcdKey FROM GdsCode WHERE GcdKey > "
                           "(SELECT GgfKey FROM %1) ORDER BY GcdKey LIMIT %2))")
                .arg(kGoodsGramFillTable)
                .arg(goods)
                .toUtf8(),
            BatchWordsSql().toUtf8(), SqliteBatchGramsSql().toUtf8(),
            QStringLiteral("UPDATE %1 SET GgfKey = GgfUpto WHERE GgfUpto IS NOT NULL").arg(kGoodsGramFillTable).toUtf8()};
}

// The statements building one trigram index, each alone outside any transaction, to run under
// the build lock. An index left invalid (a concurrent build cut short) is made again; one another
// terminal made meanwhile is kept.
QStringList TrigramIndexStatements(const QString& column, bool invalidThere)
{
    QStringList out{QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")};
    if (invalidThere)
        out << QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS ") + PgIndexName(column);
    return out << QStringLiteral("CREATE INDEX CONCURRENTLY IF NOT EXISTS %1 ON GdsCode %2").arg(PgIndexName(column), PgIndexBody(column));
}

// The lock is never waited for inside a statement: a concurrent build waits for every snapshot
// open on the server, the waiting statement's too, and the two would deadlock. Fails when another
// link holds it.
QString TakeTrigramBuildLockSql()
{
    // Divided at run time (a constant 1 / 0 fails when the statement is planned).
    return QStringLiteral("SELECT 1 / pg_try_advisory_lock(%1)::int").arg(kTrigramBuildLock);
}

QString ReleaseTrigramBuildLockSql()
{
    return QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kTrigramBuildLock);
}

// PostgreSQL's step beside the caller: the batch of FillBatch as a function of the connection's
// own session (planned once there, not at every step), each step one transaction calling it, its
// outcome seen in the mark (moved: filled; not moved: nothing left, or a lock held elsewhere). Its
// COMMIT does not wait for the disk: a crash loses a step whole with its mark's move, which is then
// done again, and the mark's drop at the end waits for the disk and so for every step before it.
QByteArray StepFunctionSql()
{
    return QStringLiteral(
               "CREATE FUNCTION pg_temp.zevpos_gram_step(goods integer) RETURNS void LANGUAGE plpgsql AS $step$ "
               "DECLARE from_key numeric; to_key numeric; goods_all bigint; goods_free bigint; BEGIN "
               "SELECT GgfKey INTO from_key FROM %1 FOR UPDATE SKIP LOCKED; "
               "IF NOT FOUND THEN RETURN; END IF; "
               "SELECT max(GcdKey) INTO to_key FROM (SELECT GcdKey FROM GdsCode WHERE GcdKey > from_key ORDER BY GcdKey LIMIT goods) b; "
               "IF to_key IS NULL THEN RETURN; END IF; "
               // A goods another terminal is writing now: the batch waits for the next step rather
               // than holding that terminal's cashier.
               "SELECT count(*) INTO goods_all FROM GdsCode WHERE GcdKey > from_key AND GcdKey <= to_key; "
               "SELECT count(*) INTO goods_free FROM (SELECT 1 FROM GdsCode WHERE GcdKey > from_key AND GcdKey <= to_key FOR SHARE SKIP LOCKED) g; "
               "IF goods_free < goods_all THEN RETURN; END IF; "
               "%2; "
               "UPDATE %1 SET GgfKey = to_key; "
               "END $step$")
        .arg(kGoodsGramFillTable, BatchFillSql(DbEngine::PostgreSQL, QStringLiteral("from_key"), QStringLiteral("to_key")))
        .toUtf8();
}

QList<QByteArray> StepBesideSql(int goods)
{
    return {"BEGIN", "SET LOCAL synchronous_commit = off",
            QStringLiteral("SET LOCAL lock_timeout = %1").arg(kGoodsWordStepLockWaitMs).toUtf8(),
            QStringLiteral("SELECT pg_temp.zevpos_gram_step(%1)").arg(goods).toUtf8(), "COMMIT"};
}

// The statements building the trigram indexes left (invalid: those there but invalid), one after
// another under the build lock, on a connection of their own.
QList<QByteArray> BuildBesideSql(const QStringList& left, const QStringList& invalid)
{
    QList<QByteArray> sql{TakeTrigramBuildLockSql().toUtf8()};
    for (const QString& column : left)
        for (const QString& s : TrigramIndexStatements(column, invalid.contains(column)))
            sql << s.toUtf8();
    return sql << ReleaseTrigramBuildLockSql().toUtf8();
}

} // namespace word_index_sql
