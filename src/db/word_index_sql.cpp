#include "db/word_index_sql.h"

#include "db/word_index.h"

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

// Every character whose lower case, as the program's lower() gives it, differs, with that case
// (made once: it walks every code point).
QString SqliteFoldRows()
{
    static const QString statement = [] {
        QStringList rows;
        for (char32_t u = 0; u <= 0x10FFFF; ++u) {
            // Two strings for each of the 1.1 million code points took seconds in a sanitized
            // build; a character folds only by a simple mapping or, as U+0130 does, by being an
            // upper or title case letter.
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            if (QChar::toLower(u) == u && QChar::category(u) != QChar::Letter_Uppercase
                && QChar::category(u) != QChar::Letter_Titlecase)
                continue;
            const QString c = QString::fromUcs4(&u, 1);
            const QString folded = c.toLower();
            if (folded != c)
                rows << QStringLiteral("('%1', '%2')").arg(c, folded);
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

QStringList AllSqliteGramStatements()
{
    const QString key = QStringLiteral("CAST(%1GcdKey AS INTEGER)");
    const QString insertNew = QStringLiteral("INSERT OR IGNORE INTO %1 (GgrGram, GgrKey) %2;")
                                  .arg(kGoodsGramTable, GramRows(QStringLiteral("new."), key.arg(u"new."), true));
    const QString deleteOld = QStringLiteral("DELETE FROM %1 WHERE GgrKey = %2;").arg(kGoodsGramTable, key.arg(u"old."));
    QStringList fill;
    for (const QString& c : GoodsWordColumns())
        fill << QStringLiteral("SELECT %1 AS v, CAST(GcdKey AS INTEGER) AS k FROM GdsCode").arg(c);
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
        // In key order, so the table is written front to back; its second index made after.
        QStringLiteral("INSERT INTO %1 (GgrGram, GgrKey) SELECT g, k FROM (%2) ORDER BY g, k")
            .arg(kGoodsGramTable, SqliteGramSelect(fill.join(QStringLiteral(" UNION ALL ")))),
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


} // namespace word_index_sql
