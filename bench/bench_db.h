#pragma once
// The database a benchmark fills: a SQLite file in a folder of its own, or a database of its own
// on the PostgreSQL cluster that ZEVPOS_BENCH_PG (else ZEVPOS_TEST_PG) names, made case-blind and
// dropped again at the end. Every benchmark that builds a store starts from one.
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "bench_end.h"

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <utility>

inline QString BenchPgText()
{
    const QString text = qEnvironmentVariable("ZEVPOS_BENCH_PG");
    return text.isEmpty() ? qEnvironmentVariable("ZEVPOS_TEST_PG") : text;
}

struct BenchDb {
    QTemporaryDir dir;
    Connection admin;
    QString pgName;
    // The connection text; empty when PostgreSQL was asked for and no cluster is named.
    QString text;

    // pgDatabase names the PostgreSQL database (one left by an earlier run is dropped first),
    // sqliteFile the file in dir.
    BenchDb(DbEngine engine, const QString& pgDatabase, const QString& sqliteFile)
    {
        if (engine == DbEngine::SQLite) {
            ConnParts p;
            p.driver = QStringLiteral("SQLite");
            p.database = dir.filePath(sqliteFile);
            text = MakeConnText(p);
            return;
        }
        const QString adminText = BenchPgText();
        if (adminText.isEmpty())
            return;
        admin.open(adminText, ShareMode::Separate);
        pgName = pgDatabase;
        admin.execute(admin.dialect().dropDatabaseSql(pgName));
        text = CreateServerDatabase(admin, pgName);
    }
    ~BenchDb()
    {
        if (!pgName.isEmpty())
            admin.execute(admin.dialect().dropDatabaseSql(pgName));
    }
    BenchDb(const BenchDb&) = delete;
    BenchDb& operator=(const BenchDb&) = delete;
};

// The stores of one benchmark file (a type made from BenchDb taking the engine and a size), built
// on first use for each engine and size and dropped at the end of the run; nullptr when the
// engine has no database here.
template <class Store>
Store* SharedStore(DbEngine engine, int size)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Store>> stores;
    auto& s = stores[{int(engine), size}];
    if (!s) {
        if (stores.size() == 1)
            AtBenchEnd([] {
                ClearDbState();
                stores.clear();
            });
        s = std::make_unique<Store>(engine, size);
    }
    return s->text.isEmpty() ? nullptr : s.get();
}
