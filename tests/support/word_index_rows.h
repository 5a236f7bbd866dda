#pragma once
// The goods word index as text, a line each: its triggers and (PostgreSQL) trigram indexes by name,
// then its rows sorted (SQLite's FTS table and the gram table; PostgreSQL's gram table), and the
// fill mark while there. Whatever
// wrote the goods, the index must equal what a fresh fill from the goods there now gives.
#include "db/connection.h"
#include "db/word_index.h"

#include <QStringList>
#include <string>

inline std::string GoodsWordIndexRows(Connection& conn)
{
    const bool lite = conn.engine() == DbEngine::SQLite;
    QStringList out;
    auto read = [&](const QString& label, const QString& sql) {
        QStringList rows;
        for (Recordset rs = conn.query(sql); !rs.eof(); rs.moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << (rs.isNull(i) ? QStringLiteral("<null>") : rs.getText(i));
            rows << label + u' ' + fields.join(u'|');
        }
        rows.sort();
        out << rows;
    };
    if (lite) {
        read(u"trigger"_qs, u"SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'GdsCode'"_qs);
        read(u"words"_qs, u"SELECT rowid, "_qs + GoodsWordColumns().join(u", "_qs) + u" FROM "_qs + kGoodsWordTable);
    } else {
        read(u"trigger"_qs, u"SELECT tgname FROM pg_trigger WHERE tgrelid = 'gdscode'::regclass AND NOT tgisinternal"_qs);
        read(u"index"_qs, u"SELECT indexname FROM pg_indexes WHERE tablename = 'gdscode' AND indexdef LIKE '%gin_trgm_ops%'"_qs);
    }
    read(u"gram"_qs, u"SELECT GgrGram, GgrKey FROM "_qs + kGoodsGramTable);
    if (GoodsWordIndexFillPending(conn))
        read(u"mark"_qs, u"SELECT GgfKey FROM "_qs + kGoodsGramFillTable);
    return out.join(u'\n').toStdString();
}

// What the index holds once filled afresh from the goods rows (the fill is rolled back).
inline std::string FreshGoodsWordIndexRows(Connection& conn)
{
    TransScope trans(conn);
    FillGoodsWordIndex(conn);
    return GoodsWordIndexRows(conn);
}
