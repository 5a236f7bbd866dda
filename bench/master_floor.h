#pragma once
// What the download benchmarks set the download beside, on the engines' own client libraries: the
// floor of a changed-little morning (libpq's COPY of the main's keys and row versions, then of the
// changed goods by their keys, and of the barcodes), SQLite's own FTS5 trigram table and
// PostgreSQL's own pg_trgm indexes over the word index's columns, and the check that the
// terminal's goods are the main's.
#include "master_store.h"

#include "db/word_index.h"

#include <QElapsedTimer>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <vector>

inline std::string ColumnListOfWords()
{
    return GoodsWordColumns().join(QStringLiteral(", ")).toStdString();
}

inline PGconn* BarePgLink(const QString& connText)
{
    const ConnParts p = ParseConnText(connText);
    const QByteArray info = QStringLiteral("host='%1' port='%2' user='%3' password='%4' dbname='%5'")
                                .arg(p.server.section(u':', 0, 0), p.server.section(u':', 1, 1), p.uid, p.pwd, p.database)
                                .toUtf8();
    return PQconnectdb(info.constData());
}

// One COPY ... TO STDOUT read whole; its lines, or -1.
inline long long CopyOut(PGconn* pg, const std::string& sql, std::vector<std::string>* lines = nullptr)
{
    PGresult* r = PQexec(pg, sql.c_str());
    const bool copying = PQresultStatus(r) == PGRES_COPY_OUT;
    PQclear(r);
    if (!copying)
        return -1;
    long long n = 0;
    char* line = nullptr;
    int size;
    while ((size = PQgetCopyData(pg, &line, 0)) > 0) {
        if (lines)
            lines->emplace_back(line, std::size_t(size > 0 && line[size - 1] == '\n' ? size - 1 : size));
        PQfreemem(line);
        ++n;
    }
    PQclear(PQgetResult(pg));
    return n;
}

// The floor of a changed-little morning, each part timed: the link, the keys with their row
// versions, the changed goods whole by their keys, the barcodes whole; and what the download must
// read of the terminal's own file to compare them, the keys and versions yesterday's download kept
// there (GdsCodeForms), by SQLite's C library.
struct ChangedLittleFloor {
    double linkS = 0, versionsS = 0, changedS = 0, barcodesS = 0, keptS = 0;
    long long versions = 0, changed = 0, barcodes = 0, keptBytes = 0;
    double seconds() const { return linkS + versionsS + changedS + barcodesS + keptS; }
};

inline ChangedLittleFloor ChangedLittleFloorRead(const QString& mainText, const QString& localFile, const std::vector<long long>& changedKeys)
{
    ChangedLittleFloor f;
    QElapsedTimer t;
    t.start();
    sqlite3* lite = nullptr;
    if (sqlite3_open_v2(localFile.toUtf8().constData(), &lite, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(lite, "SELECT GcfForms FROM GdsCodeForms", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            f.keptBytes = sqlite3_column_bytes(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(lite);
    f.keptS = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    PGconn* pg = BarePgLink(mainText);
    f.linkS = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    f.versions = CopyOut(pg, "COPY (SELECT GcdKey, xmin::text, ctid::text FROM GdsCode) TO STDOUT");
    f.versionsS = double(t.nsecsElapsed()) / 1e9;
    std::string keys;
    for (long long k : changedKeys) {
        if (!keys.empty())
            keys += ',';
        keys += std::to_string(k);
    }
    t.restart();
    f.changed = keys.empty() ? 0 : CopyOut(pg, "COPY (SELECT * FROM GdsCode WHERE GcdKey IN (" + keys + ")) TO STDOUT");
    f.changedS = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    f.barcodes = CopyOut(pg, "COPY BarCode TO STDOUT");
    f.barcodesS = double(t.nsecsElapsed()) / 1e9;
    PQfinish(pg);
    return f;
}

// The terminal's goods and barcodes against the main's, every goods' key, number, name, unit,
// barcodes and price compared: empty when alike, else the first difference.
inline QString TerminalGoodsAsMain(const QString& mainText, const QString& localFile)
{
    PGconn* pg = BarePgLink(mainText);
    std::vector<std::string> mainRows;
    CopyOut(pg,
            "COPY (SELECT GcdKey, GcdNo, GcdName, GcdKyg, GcdBarcode, GcdBoxBarcode, round(GcdDanga * 10000)::bigint FROM GdsCode "
            "ORDER BY GcdKey) TO STDOUT",
            &mainRows);
    std::vector<std::string> mainBarcodes;
    CopyOut(pg, "COPY (SELECT BarBarcode, BarGdsKey FROM BarCode ORDER BY BarBarcode) TO STDOUT", &mainBarcodes);
    PQfinish(pg);
    sqlite3* lite = nullptr;
    sqlite3_open_v2(localFile.toUtf8().constData(), &lite, SQLITE_OPEN_READONLY, nullptr);
    auto compare = [&](const char* sql, const std::vector<std::string>& want, const char* what) -> QString {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(lite, sql, -1, &st, nullptr);
        std::size_t i = 0;
        QString difference;
        for (; sqlite3_step(st) == SQLITE_ROW; ++i) {
            std::string line;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c > 0)
                    line += '\t';
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                line += text ? text : "\\N";
            }
            if (i >= want.size() || want[i] != line) {
                difference = QStringLiteral("%1: the terminal holds %2 where the main holds %3")
                                 .arg(QLatin1String(what), QString::fromStdString(line),
                                      i < want.size() ? QString::fromStdString(want[i]) : QStringLiteral("nothing"));
                break;
            }
        }
        sqlite3_finalize(st);
        if (difference.isEmpty() && i != want.size())
            difference = QStringLiteral("%1: the terminal holds %2 rows, the main %3").arg(QLatin1String(what)).arg(i).arg(want.size());
        return difference;
    };
    QString difference = compare("SELECT GcdKey, GcdNo, GcdName, GcdKyg, GcdBarcode, GcdBoxBarcode, CAST(round(GcdDanga * 10000) AS INTEGER) "
                                 "FROM GdsCode ORDER BY GcdKey",
                                 mainRows, "goods");
    if (difference.isEmpty())
        difference = compare("SELECT BarBarcode, BarGdsKey FROM BarCode ORDER BY BarBarcode", mainBarcodes, "barcodes");
    sqlite3_close(lite);
    return difference;
}

// SQLite's own FTS5 trigram table over the word index's columns of the goods in file, built by
// SQLite's C library in one transaction (and dropped after); its seconds, or -1.
inline double Fts5TrigramBuild(const QString& file)
{
    sqlite3* lite = nullptr;
    sqlite3_open(file.toUtf8().constData(), &lite);
    sqlite3_exec(lite, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    const std::string cols = ColumnListOfWords();
    QElapsedTimer t;
    t.start();
    const std::string sql = "BEGIN; CREATE VIRTUAL TABLE BareGoodsWords USING fts5(" + cols + ", tokenize = 'trigram'); "
                            "INSERT INTO BareGoodsWords(rowid, " + cols + ") SELECT CAST(GcdKey AS INTEGER), " + cols + " FROM GdsCode; COMMIT";
    const bool ok = sqlite3_exec(lite, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    sqlite3_exec(lite, "DROP TABLE IF EXISTS BareGoodsWords", nullptr, nullptr, nullptr);
    sqlite3_close(lite);
    return ok ? seconds : -1;
}

// PostgreSQL's own pg_trgm indexes, one a column of the word index (on its lower case, as the
// lookup asks), built by libpq on the goods of the database connText names (and dropped after);
// their seconds, or -1.
inline double PgTrgmBuild(const QString& connText)
{
    PGconn* pg = BarePgLink(connText);
    PQclear(PQexec(pg, "CREATE EXTENSION IF NOT EXISTS pg_trgm"));
    QElapsedTimer t;
    t.start();
    bool ok = true;
    int n = 0;
    for (const QString& c : GoodsWordColumns()) {
        const std::string sql = "CREATE INDEX bare_trgm_" + std::to_string(n++) + " ON GdsCode USING gin (lower(" + c.toStdString() + ") gin_trgm_ops)";
        PGresult* r = PQexec(pg, sql.c_str());
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    for (int i = 0; i < n; ++i)
        PQclear(PQexec(pg, ("DROP INDEX IF EXISTS bare_trgm_" + std::to_string(i)).c_str()));
    PQfinish(pg);
    return ok ? seconds : -1;
}
