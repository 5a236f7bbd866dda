#pragma once
// The stores of the download benchmarks and of the waits timed beside them: a PostgreSQL main
// with a grocery's goods (or a one-terminal store's SQLite main) and the terminal's SQLite file,
// the engines' own copies and reads of the same rows, and a terminal holding 13 months of sales
// for the purge.
#include "bench_db.h"
#include "bench_end.h"

#include "core/paths.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "exchange/master_download.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Peak resident memory of the process so far, in MiB.
inline double PeakRssMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// INSERT ... SELECT of n rows into table: the given columns from expressions of g (1..n), every
// other column 0 or ''.
inline QString FillSql(const QString& table, const QString& base, int n, const std::map<QString, QString>& given, DbEngine engine)
{
    const db::TableDef* def = db::FindTableDef(base);
    QStringList names, values;
    for (const db::ColumnDef& c : def->columns) {
        const QString name = QLatin1String(c.name);
        names << name;
        auto it = given.find(name);
        values << (it != given.end() ? it->second
                                     : (c.type == db::SqlType::Char || c.type == db::SqlType::Text) ? u"''"_qs : u"0"_qs);
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM ").arg(table, names.join(u','), values.join(u','));
    if (engine == DbEngine::PostgreSQL)
        return insert + QStringLiteral("generate_series(1,%1) g").arg(n);
    return QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) ").arg(n) + insert
           + u"s"_qs;
}

// A grocery's names: maker, kind and goods from small lists, a size; two of them a barcode each.
inline const char* kGroceryName =
    "(ARRAY['고을','청정원','풀무원','오뚜기','CJ','동원','농협','해태','롯데','유기농'])[1 + g % 10] || ' ' || "
    "(ARRAY['가정용','국산','유기농','프리미엄','실속','대용량','저염','순한'])[1 + g / 10 % 8] || ' ' || "
    "(ARRAY['김치','두부','된장','고추장','식용유','라면','우유','햇반','참치','김','만두','어묵'])[1 + g / 80 % 12] || ' ' || "
    "(100 + g % 900) || 'g'";
// The same names on SQLite, which has no arrays.
inline const char* kGroceryNameSqlite =
    "json_extract('[\"고을\",\"청정원\",\"풀무원\",\"오뚜기\",\"CJ\",\"동원\",\"농협\",\"해태\",\"롯데\",\"유기농\"]', '$[' || (g % 10) || ']') || ' ' || "
    "json_extract('[\"가정용\",\"국산\",\"유기농\",\"프리미엄\",\"실속\",\"대용량\",\"저염\",\"순한\"]', '$[' || (g / 10 % 8) || ']') || ' ' || "
    "json_extract('[\"김치\",\"두부\",\"된장\",\"고추장\",\"식용유\",\"라면\",\"우유\",\"햇반\",\"참치\",\"김\",\"만두\",\"어묵\"]', "
    "'$[' || (g / 80 % 12) || ']') || ' ' || (100 + g % 900) || 'g'";

// The goods columns a grocery's catalogue fills, from g (1..n).
inline std::map<QString, QString> GroceryGoods(DbEngine engine)
{
    return {{u"GcdKey"_qs, u"g"_qs},
            {u"GcdNo"_qs, u"1000000000 + g"_qs},
            {u"GcdName"_qs, QLatin1String(engine == DbEngine::PostgreSQL ? kGroceryName : kGroceryNameSqlite)},
            {u"GcdKyg"_qs, u"'1EA'"_qs},
            {u"GcdBarcode"_qs, u"'88' || (10000000000 + g)"_qs},
            {u"GcdBoxBarcode"_qs, u"CASE WHEN g % 10 = 0 THEN '188' || (10000000000 + g) ELSE '' END"_qs},
            {u"GcdDanga"_qs, u"1000 + g % 5000"_qs}};
}

// The terminal's SQLite file made and opened as the download's target, online on mainText; its
// connection text.
inline QString OpenMasterTerminal(const QString& localFile, const QString& mainText, const QString& trsMastTable)
{
    ConnParts l;
    l.driver = QStringLiteral("SQLite");
    l.database = localFile;
    const QString localText = MakeConnText(l);
    PosConn.open(localText);
    MainConn = PosConn;
    CreateTables();
    CreateCatalogueTable(PosConn, u"TrsMast"_qs, trsMastTable);
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = localText;
    PosOnLineMode = 1;
    return localText;
}

struct MasterStore {
    QTemporaryDir dir;
    Connection admin;
    Connection main;
    QString pgName;
    QString mainText;
    QString localFile = dir.filePath(QStringLiteral("pos.db"));
    QString localText;
    int goods;
    int customers;

    // customers: the main's customers of this store (none by default).
    explicit MasterStore(int goodsCount, int customerCount = 0) : goods(goodsCount), customers(customerCount)
    {
        SetDataDir(dir.filePath(QStringLiteral("data")));
        admin.open(BenchPgText(), ShareMode::Separate);
        pgName = QStringLiteral("zmst_%1_%2").arg(QCoreApplication::applicationPid()).arg(goods);
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
        admin.execute(QStringLiteral("CREATE DATABASE ") + pgName);
        ConnParts p = ParseConnText(BenchPgText());
        p.database = pgName;
        mainText = MakeConnText(p);
        main.open(mainText, ShareMode::Separate);
        main.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        const QStringList tables = MasterTables(MonthCode(platform::Today().year(), platform::Today().month()));
        for (const QString& t : tables)
            CreateCatalogueTable(main, t == tables.last() ? u"TrsMast"_qs : t, t, false);
        CreateCatalogueTable(main, u"CstCode"_qs, u"CstCode"_qs);
        main.execute(FillSql(u"GdsCode"_qs, u"GdsCode"_qs, goods, GroceryGoods(DbEngine::PostgreSQL), DbEngine::PostgreSQL));
        main.execute(FillSql(u"BarCode"_qs, u"BarCode"_qs, goods * 12 / 100,
                             {{u"BarBarcode"_qs, u"'99' || (10000000000 + g)"_qs}, {u"BarGdsKey"_qs, u"g * 8"_qs}}, DbEngine::PostgreSQL));
        main.execute(FillSql(u"CstCode"_qs, u"CstCode"_qs, customers,
                             {{u"ccdKey"_qs, u"g"_qs}, {u"ccdNo"_qs, u"g"_qs}, {u"ccdName"_qs, u"'고객 ' || g"_qs},
                              {u"ccdBarcode"_qs, u"'2' || (100000000000 + g)"_qs}, {u"ccdHp"_qs, u"'010-' || g"_qs},
                              {u"ccdJuso"_qs, u"'서울시 ' || (g % 25) || '구'"_qs}, {u"ccdSss1"_qs, u"12"_qs}},
                             DbEngine::PostgreSQL));
        main.execute(QStringLiteral("ANALYZE"));
        localText = OpenMasterTerminal(localFile, mainText, tables.last());
    }
    ~MasterStore()
    {
        ClearDbState();
        main.close();
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
    }
};

inline MasterStore* Masters(benchmark::State& state, int goods, int customers = 0)
{
    static std::map<int, std::unique_ptr<MasterStore>> stores;
    if (BenchPgText().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return nullptr;
    }
    // One store at a time: a million goods fill the disk of a small machine.
    for (auto it = stores.begin(); it != stores.end();)
        it = it->first == goods ? std::next(it) : stores.erase(it);
    auto& s = stores[goods];
    if (s && s->customers != customers)
        s.reset();
    if (!s) {
        ClearDbState();
        s = std::make_unique<MasterStore>(goods, customers);
        AtBenchEnd([] { stores.clear(); });
    }
    return s.get();
}

// COPY's text form back to the fields' text: \N is NULL, backslash escapes undone.
inline void CopyFields(const char* line, int size, std::vector<std::string>& fields, std::vector<bool>& nulls)
{
    fields.clear();
    nulls.clear();
    std::string f;
    bool escaped = false;
    for (int i = 0; i <= size; ++i) {
        const char c = i < size ? line[i] : '\t';
        if (escaped) {
            f += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'N' ? '\x01' : c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '\t' || c == '\n') {
            if (c == '\n' && i < size)
                continue;
            nulls.push_back(f == "\x01");
            fields.push_back(f);
            f.clear();
            if (c == '\n')
                break;
        } else {
            f += c;
        }
    }
}

// The bare copy: each table read by libpq's COPY out of the main database and inserted by
// SQLite's C library, its text bound as read, one prepared insert and one transaction per table,
// into the table made again from the catalogue without the word index. Returns the rows copied.
inline long long BareCopy(const MasterStore& store, const char* const* tables, int count)
{
    const ConnParts p = ParseConnText(store.mainText);
    const QByteArray info = QStringLiteral("host='%1' port='%2' user='%3' password='%4' dbname='%5'")
                                .arg(p.server.section(u':', 0, 0), p.server.section(u':', 1, 1), p.uid, p.pwd, p.database)
                                .toUtf8();
    PGconn* pg = PQconnectdb(info.constData());
    sqlite3* lite = nullptr;
    sqlite3_open(store.localFile.toUtf8().constData(), &lite);
    sqlite3_exec(lite, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    long long rows = 0;
    std::vector<std::string> fields;
    std::vector<bool> nulls;
    for (int t = 0; t < count; ++t) {
        const std::string table = tables[t];
        sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
        PQclear(PQexec(pg, ("COPY " + table + " TO STDOUT").c_str()));
        sqlite3_stmt* ins = nullptr;
        char* line = nullptr;
        int size;
        while ((size = PQgetCopyData(pg, &line, 0)) > 0) {
            CopyFields(line, size, fields, nulls);
            PQfreemem(line);
            if (!ins) {
                std::string sql = "INSERT INTO " + table + " VALUES (?";
                for (std::size_t i = 1; i < fields.size(); ++i)
                    sql += ",?";
                sqlite3_prepare_v2(lite, (sql + ")").c_str(), -1, &ins, nullptr);
            }
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (nulls[i])
                    sqlite3_bind_null(ins, int(i + 1));
                else
                    sqlite3_bind_text(ins, int(i + 1), fields[i].data(), int(fields[i].size()), SQLITE_STATIC);
            }
            if (sqlite3_step(ins) == SQLITE_DONE)
                ++rows;
            else if (rows == 0)
                std::fprintf(stderr, "bare insert into %s: %s\n", table.c_str(), sqlite3_errmsg(lite));
            sqlite3_reset(ins);
        }
        PQclear(PQgetResult(pg));
        sqlite3_finalize(ins);
        sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(lite);
    PQfinish(pg);
    return rows;
}

// The processor time of the whole process so far, in nanoseconds.
inline double ProcessCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// A one-terminal store: the main database a SQLite file of its own beside the terminal's.
struct SqliteMasterStore {
    QTemporaryDir dir;
    QString mainFile = dir.filePath(QStringLiteral("main.db"));
    QString localFile = dir.filePath(QStringLiteral("pos.db"));
    QString mainText;
    QString localText;

    explicit SqliteMasterStore(int goods)
    {
        SetDataDir(dir.filePath(QStringLiteral("data")));
        ConnParts m;
        m.driver = QStringLiteral("SQLite");
        m.database = mainFile;
        mainText = MakeConnText(m);
        Connection main;
        main.open(mainText, ShareMode::Separate);
        const QStringList tables = MasterTables(MonthCode(platform::Today().year(), platform::Today().month()));
        for (const QString& t : tables)
            CreateCatalogueTable(main, t == tables.last() ? u"TrsMast"_qs : t, t, false);
        CreateCatalogueTable(main, u"CstCode"_qs, u"CstCode"_qs);
        main.execute(FillSql(u"GdsCode"_qs, u"GdsCode"_qs, goods,
                             {{u"GcdKey"_qs, u"g"_qs}, {u"GcdNo"_qs, u"1000000000 + g"_qs},
                              {u"GcdName"_qs, u"'청정원 가정용 김치 ' || (100 + g % 900) || 'g'"_qs}, {u"GcdKyg"_qs, u"'1EA'"_qs},
                              {u"GcdBarcode"_qs, u"'88' || (10000000000 + g)"_qs},
                              {u"GcdBoxBarcode"_qs, u"CASE WHEN g % 10 = 0 THEN '188' || (10000000000 + g) ELSE '' END"_qs},
                              {u"GcdDanga"_qs, u"1000 + g % 5000"_qs}},
                             DbEngine::SQLite));
        main.execute(FillSql(u"BarCode"_qs, u"BarCode"_qs, goods * 12 / 100,
                             {{u"BarBarcode"_qs, u"'99' || (10000000000 + g)"_qs}, {u"BarGdsKey"_qs, u"g * 8"_qs}}, DbEngine::SQLite));
        main.close();
        localText = OpenMasterTerminal(localFile, mainText, tables.last());
    }
    ~SqliteMasterStore() { ClearDbState(); }
};

// The bare copy from a SQLite main: each table read by SQLite's C library and inserted into the
// terminal's file by it, each value bound as read, one prepared insert and one transaction per
// table. Returns the rows copied.
inline long long BareSqliteCopy(const SqliteMasterStore& store, const char* const* tables, int count)
{
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(store.mainFile.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(store.localFile.toUtf8().constData(), &to);
    sqlite3_exec(to, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    long long rows = 0;
    for (int t = 0; t < count; ++t) {
        const std::string table = tables[t];
        sqlite3_stmt* sel = nullptr;
        sqlite3_prepare_v2(from, ("SELECT * FROM " + table).c_str(), -1, &sel, nullptr);
        const int n = sqlite3_column_count(sel);
        std::string sql = "INSERT INTO " + table + " VALUES (?";
        for (int i = 1; i < n; ++i)
            sql += ",?";
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(to, (sql + ")").c_str(), -1, &ins, nullptr);
        sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);
        while (sqlite3_step(sel) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
            if (sqlite3_step(ins) == SQLITE_DONE)
                ++rows;
            sqlite3_reset(ins);
        }
        sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(ins);
        sqlite3_finalize(sel);
    }
    sqlite3_close(to);
    sqlite3_close(from);
    return rows;
}

// The engine's own read of the main's rows: each table by libpq's COPY out, its lines counted.
inline long long BareRead(const MasterStore& store, const char* const* tables, int count)
{
    const ConnParts p = ParseConnText(store.mainText);
    const QByteArray info = QStringLiteral("host='%1' port='%2' user='%3' password='%4' dbname='%5'")
                                .arg(p.server.section(u':', 0, 0), p.server.section(u':', 1, 1), p.uid, p.pwd, p.database)
                                .toUtf8();
    PGconn* pg = PQconnectdb(info.constData());
    long long rows = 0;
    for (int t = 0; t < count; ++t) {
        PQclear(PQexec(pg, (std::string("COPY ") + tables[t] + " TO STDOUT").c_str()));
        char* line = nullptr;
        while (PQgetCopyData(pg, &line, 0) > 0) {
            PQfreemem(line);
            ++rows;
        }
        PQclear(PQgetResult(pg));
    }
    PQfinish(pg);
    return rows;
}

inline constexpr int kSlipsPerMonth = 3000;

// A local database with 13 months of sales (June 2020 to June 2021), slipsPerMonth slips a month:
// month tables and rows of the base tables, every slip sent. Built once into a template file that
// each run copies.
inline QString PurgeTemplate(int slipsPerMonth = kSlipsPerMonth)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    QString& file = files[slipsPerMonth];
    if (!file.isEmpty())
        return file;
    file = dir.filePath(QStringLiteral("purge%1.db").arg(slipsPerMonth));
    ConnParts l;
    l.driver = QStringLiteral("SQLite");
    l.database = file;
    PosConn.open(MakeConnText(l));
    MainConn = PosConn;
    CreateTables();
    PosConn.execute(u"INSERT INTO ZevRegistry (RegKey, RegInt) VALUES ('PosVeldaDelYear', 2021), ('PosVeldaDelMon', 5)"_qs);
    PosConn.beginTrans();
    for (int i = 0; i < 13; ++i) {
        const int y = 2020 + (5 + i) / 12;
        const int m = (5 + i) % 12 + 1;
        const QString sfx = MonthSuffix(MonthCode(y, m));
        const QString ym = QString::number(y), mm = QString::number(m);
        for (const char* base : {"PanChit", "PanGods", "PanList", "PosLogs", "PanMoney"})
            CreateCatalogueTable(PosConn, QLatin1String(base), QLatin1String(base) + sfx);
        PosConn.execute(FillSql(u"PanChit"_qs + sfx, u"PanChit"_qs, slipsPerMonth,
                                {{u"PctYear"_qs, ym}, {u"PctMon"_qs, mm}, {u"PctDay"_qs, u"1 + g % 28"_qs},
                                 {u"PctChtNo"_qs, u"g"_qs}, {u"PctJunsong"_qs, u"1"_qs}},
                                DbEngine::SQLite));
        PosConn.execute(FillSql(u"PanGods"_qs + sfx, u"PanGods"_qs, slipsPerMonth * 3,
                                {{u"PcgYear"_qs, ym}, {u"PcgMon"_qs, mm}, {u"PcgDay"_qs, u"1 + g % 28"_qs},
                                 {u"PcgChtNo"_qs, u"g / 3"_qs}, {u"PcgSeqNo"_qs, u"g % 3"_qs}, {u"PcgJunsong"_qs, u"1"_qs}},
                                DbEngine::SQLite));
        PosConn.execute(FillSql(u"PanList"_qs + sfx, u"PanList"_qs, slipsPerMonth,
                                {{u"PclYear"_qs, ym}, {u"PclMon"_qs, mm}, {u"PclDay"_qs, u"1 + g % 28"_qs}, {u"PclChtNo"_qs, u"g"_qs}},
                                DbEngine::SQLite));
        PosConn.execute(FillSql(u"PanChitT"_qs, u"PanChitT"_qs, slipsPerMonth,
                                {{u"PctYear"_qs, ym}, {u"PctMon"_qs, mm}, {u"PctDay"_qs, u"1 + g % 28"_qs},
                                 {u"PctChtNo"_qs, u"g"_qs}},
                                DbEngine::SQLite));
    }
    PosConn.commitTrans();
    CreateWatGodsTSpeedTable();
    ClearDbState();
    return file;
}
