/*
 * Builds a small shop database and points a terminal's settings at it. CreateDemoStore works in a
 * fixed order, databases or folders, then tables, then rows, because each step relies on the one
 * before. The build opens and closes the shared MainConn and PosConn, so nothing else may be using
 * them meanwhile. Rows go in only where the tests find none in their place, so a second run does
 * not overwrite. The settings functions work through the shared PosSettings record instead.
 */
#include "demo_store.h"

#include "core/cp949.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QString SqliteText(const QString& file)
{
    ConnParts p;
    p.driver = QString::fromUtf16(kDriverSQLite);
    p.database = file;
    return MakeConnText(p);
}

// A PostgreSQL store database is created on its server when it is not there yet.
void EnsureDatabase(const QString& text)
{
    const ConnParts parts = ParseConnText(text);
    if (IsSQLite(parts)) {
        // SQLite needs no create step, but it cannot make a missing folder. mkpath builds the
        // whole path and also succeeds when it is already there.
        const QString dir = QFileInfo(SqliteFilePath(parts.database)).absolutePath();
        if (!QDir().mkpath(dir))
            throw PosError(kErrDbConnText, QStringLiteral("Cannot make the folder %1").arg(dir));
        return;
    }
    try {
        // A successful trial open means there is nothing to create. Any PosError is taken as a
        // missing database; if the server itself is the trouble, the open below runs outside this
        // try and its error reaches the caller.
        Connection probe;
        probe.open(text, ShareMode::Separate);
        return;
    } catch (const PosError&) {
    }
    // A database cannot be created over a connection to itself, so the same server and login are
    // used with the standard maintenance database.
    ConnParts admin = parts;
    admin.database = QStringLiteral("postgres");
    Connection server;
    server.open(MakeConnText(admin), ShareMode::Separate);
    CreateServerDatabase(server, parts.database);
}

// Inserts one row given as column -> value pairs.
void Insert(Connection& conn, const QString& table, const std::vector<std::pair<QString, SqlValue>>& row)
{
    // Names, marks and arguments grow together, so the nth mark belongs to the nth column: two
    // pairs give (a,b) VALUES (?,?). Values are bound, but table and column names enter the text
    // as they are and must come from the code. The row needs at least one pair.
    QStringList names, marks;
    SqlArgs args;
    for (const auto& [name, value] : row) {
        names << name;
        marks << QStringLiteral("?");
        args.push_back(value);
    }
    conn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 args);
}

bool IsEmpty(Connection& conn, const QString& table)
{
    // The table must exist; callers that cannot be sure test TableExists first.
    return conn.query(QStringLiteral("SELECT COUNT(*) FROM ") + table).getInt64(0) == 0;
}

// Cuts text to a char column's byte width, as the writers do.
QString Fit(const QString& table, const QString& column, const QString& text)
{
    const int width = db::CharColumnWidth(table, column);
    QString out = text;
    // Hangul takes two bytes in code page 949, so the width is measured again after each dropped
    // character, and none is split. With a width of 5, "한솔 라면" (9 bytes) loses 면 (7) and then 라
    // (5). A width of 0 or less means no cut.
    while (width > 0 && Cp949Width(out) > width)
        out.chop(1);
    return out;
}

struct Goods {
    int key;
    QString name;
    QString size;
    QString barcode;
    int price;
    int cost;
    int tax;   // 0 taxable, 1 tax-exempt
};

// Steps through the products first, then the three sizes, then the makers. 30 products, 3 sizes
// and 11 makers give 990 combinations before name and size repeat; key and barcode still differ
// after that. Index 31 is product 1, size 1, maker 0: key 32, "한솔 우유", 900ml. The count must not
// be negative, since reserve takes an unsigned size.
std::vector<Goods> MakeGoods(int count)
{
    struct Line {
        const char16_t* word;
        const char16_t* sizes[3];
        int price;
        int tax;
    };
    static const Line lines[] = {
        {u"라면", {u"120g", u"5입", u"컵 65g"}, 1200, 0},      {u"우유", {u"200ml", u"900ml", u"1.8L"}, 1500, 1},
        {u"생수", {u"500ml", u"2L", u"2Lx6"}, 800, 0},         {u"콜라", {u"250ml", u"500ml", u"1.5L"}, 1300, 0},
        {u"사이다", {u"250ml", u"500ml", u"1.5L"}, 1300, 0},    {u"감자칩", {u"60g", u"110g", u"대용량"}, 1700, 0},
        {u"초코파이", {u"6입", u"12입", u"18입"}, 3200, 0},    {u"식빵", {u"400g", u"600g", u"통밀"}, 2800, 0},
        {u"계란", {u"10구", u"15구", u"30구"}, 3900, 1},       {u"두부", {u"300g", u"찌개용", u"부침용"}, 1600, 1},
        {u"김치", {u"500g", u"1kg", u"3kg"}, 5900, 0},         {u"햇반", {u"210g", u"3입", u"12입"}, 1500, 0},
        {u"참치캔", {u"100g", u"150g", u"4입"}, 2500, 0},       {u"커피", {u"캔 175ml", u"스틱 20입", u"원두 200g"}, 1000, 0},
        {u"녹차", {u"티백 25입", u"500ml", u"분말"}, 3000, 0},  {u"사과", {u"1개", u"1.5kg", u"3kg"}, 2000, 1},
        {u"바나나", {u"1송이", u"2송이", u"유기농"}, 3500, 1},   {u"양파", {u"1kg", u"3kg", u"망"}, 2500, 1},
        {u"당근", {u"1개", u"500g", u"1kg"}, 900, 1},           {u"삼겹살", {u"300g", u"600g", u"1kg"}, 8900, 1},
        {u"치즈", {u"슬라이스 10매", u"스트링", u"모짜렐라"}, 4200, 0}, {u"요구르트", {u"5입", u"10입", u"대용량"}, 2300, 0},
        {u"아이스크림", {u"바", u"콘", u"파인트"}, 1500, 0},    {u"휴지", {u"30롤", u"미용티슈", u"물티슈"}, 9900, 0},
        {u"세제", {u"1L", u"2.5L", u"리필"}, 6500, 0},          {u"칫솔", {u"1입", u"3입", u"어린이"}, 2000, 0},
        {u"치약", {u"120g", u"3입", u"미백"}, 3300, 0},         {u"샴푸", {u"500ml", u"1L", u"리필"}, 7800, 0},
        {u"건전지", {u"AA 4입", u"AAA 4입", u"9V"}, 4500, 0},   {u"떡볶이", {u"2인분", u"컵", u"밀키트"}, 3800, 0},
    };
    static const char16_t* makers[] = {u"한솔", u"대양", u"푸른들", u"새봄", u"다온", u"미래", u"해솔", u"가온",
                                       u"누리", u"온새미", u"별빛"};
    std::vector<Goods> goods;
    goods.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Line& line = lines[i % std::size(lines)];
        const int variant = (i / int(std::size(lines))) % 3;
        const char16_t* maker = makers[(i / (int(std::size(lines)) * 3)) % std::size(makers)];
        Goods g;
        g.key = i + 1;
        g.name = QString::fromUtf16(maker) + QLatin1Char(' ') + QString::fromUtf16(line.word);
        g.size = QString::fromUtf16(line.sizes[variant]);
        g.barcode = DemoGoodsBarcode(i + 1);
        // The size's position multiplies the base price and i % 5 adds 0 to 400. Index 31: 1500 *
        // 2 + 1 * 100 = 3100.
        g.price = line.price * (variant + 1) + (i % 5) * 100;
        // Seventy percent of the price in whole numbers, cut down to a multiple of 10: 3100 gives
        // 2170.
        g.cost = g.price * 7 / 10 / 10 * 10;
        g.tax = line.tax;
        goods.push_back(g);
    }
    return goods;
}

// BuildMain calls this for the main database and again for a separate local one, after their
// tables are made. The inserts share one transaction, and an exception on the way leaves before
// the commit at the end.
void LoadMasters(Connection& conn, int goodsCount)
{
    const QString today = platform::Today().toString(QStringLiteral("yyyyMMdd"));
    const QString now = platform::Now().toString(QStringLiteral("HHmmss"));
    TransScope trans(conn);

    if (IsEmpty(conn, QStringLiteral("ComCode"))) {
        Insert(conn, QStringLiteral("ComCode"),
               {{u"ComNo"_s, 1}, {u"ComName"_s, u"제브 데모마트"}, {u"ComPsn"_s, u"홍길동"},
                {u"ComSaupNo"_s, u"1234567890"}, {u"ComUptae"_s, u"소매"}, {u"ComJongmok"_s, u"식료품"},
                {u"ComAddr"_s, u"서울특별시 중구 세종대로 1"}, {u"ComTel"_s, u"02-123-4567"},
                {u"ComPrtName"_s, u"제브 데모마트"}});
    }
    if (IsEmpty(conn, QStringLiteral("PsnCode"))) {
        Insert(conn, QStringLiteral("PsnCode"),
               {{u"PcdKey"_s, 1}, {u"PcdNo"_s, 1}, {u"PcdName"_s, u"김하늘"}, {u"PcdMbtele"_s, u"010-1234-5678"},
                {u"PcdWrtdate"_s, today}, {u"PcdWrttime"_s, now}});
    }
    if (IsEmpty(conn, QStringLiteral("LogOn"))) {
        // LogPsnKey refers to the person with PcdKey 1 above. DemoStoreExists takes a row in this
        // table as the sign of a store.
        Insert(conn, QStringLiteral("LogOn"),
               {{u"LogID"_s, QString::fromUtf16(kDemoCashierId)},
                {u"LogPwd"_s, QString::fromUtf16(kDemoCashierPassword)},
                {u"LogPsnKey"_s, 1},
                {u"LogBigo"_s, u"데모 계산원"}});
    }
    if (IsEmpty(conn, QStringLiteral("TrsCode"))) {
        Insert(conn, QStringLiteral("TrsCode"),
               {{u"TcdKey"_s, 1}, {u"TcdIO"_s, 1}, {u"TcdNo"_s, 88000}, {u"TcdName"_s, u"일반고객"},
                {u"TcdVelda"_s, 0}, {u"TcdWrtdate"_s, today}, {u"TcdWrttime"_s, now}});
    }
    // Looked up by number, because the step above has already made sure that TrsCode is not empty.
    // LoadPartnerLedger writes its rows for the fixed key 2.
    if (conn.query(QStringLiteral("SELECT COUNT(*) FROM TrsCode WHERE TcdNo=?"), {kDemoPartnerNo}).getInt64(0) == 0) {
        // A restaurant that pays at the month's end, up to its limit (checked in the tender window).
        Insert(conn, QStringLiteral("TrsCode"),
               {{u"TcdKey"_s, 2}, {u"TcdIO"_s, 1}, {u"TcdNo"_s, kDemoPartnerNo}, {u"TcdName"_s, u"한빛식당"},
                {u"TcdPsn"_s, u"박민수"}, {u"TcdTele1"_s, u"02-765-4321"}, {u"TcdVelda"_s, Currency::fromInt(kDemoPartnerLimit)},
                {u"TcdSss5"_s, 1}, {u"TcdWrtdate"_s, today}, {u"TcdWrttime"_s, now}});
    }
    if (IsEmpty(conn, QStringLiteral("CstCode"))) {
        Insert(conn, QStringLiteral("CstCode"),
               {{u"CcdKey"_s, 1}, {u"CcdNo"_s, kDemoMemberNo}, {u"CcdName"_s, u"이서연"},
                {u"CcdBarcode"_s, QString::fromUtf16(kDemoMemberCard)}, {u"CcdHp"_s, u"010-2345-6789"},
                {u"CcdDegree"_s, 1}, {u"CcdIndate"_s, today}, {u"CcdSss5"_s, 0}, {u"CcdTcnt"_s, 0},
                {u"CcdTvelda"_s, Currency()}, {u"CcdTjumsu"_s, Currency()}, {u"CcdCnt"_s, 0},
                {u"CcdVelda"_s, Currency()}, {u"CcdJumsu"_s, Currency()}});
        // Customers without a card, found by name or by their phone numbers' last digits.
        struct Customer {
            int no;
            const char16_t* name;
            const char16_t* hp;
            const char16_t* tel;
        };
        static const Customer others[] = {{1002, u"김민준", u"010-3456-7801", u"02-555-0102"},
                                          {1003, u"박지우", u"010-4567-8902", u""}};
        // The member above has key 1, so these two get 2 and 3.
        int key = 2;
        for (const Customer& c : others)
            Insert(conn, QStringLiteral("CstCode"),
                   {{u"CcdKey"_s, key++}, {u"CcdNo"_s, c.no}, {u"CcdName"_s, QString::fromUtf16(c.name)},
                    {u"CcdBarcode"_s, QString()}, {u"CcdHp"_s, QString::fromUtf16(c.hp)},
                    {u"CcdTel"_s, QString::fromUtf16(c.tel)}, {u"CcdDegree"_s, 1}, {u"CcdIndate"_s, today},
                    {u"CcdSss5"_s, 0}, {u"CcdTcnt"_s, 0}, {u"CcdTvelda"_s, Currency()}, {u"CcdTjumsu"_s, Currency()},
                    {u"CcdCnt"_s, 0}, {u"CcdVelda"_s, Currency()}, {u"CcdJumsu"_s, Currency()}});
    }
    // Store settings: the multi-table layout, the receipt's heading line (under the store's name,
    // which the receipt prints itself) and closing lines, the partners' credit limit switched on,
    // and a member's card purchases earning points as cash ones do (a point per 1,000 won; without
    // a card rate a card sale earns none). The members keep points, so the receipt shows their
    // points account rather than the amount account, which this store never fills.
    struct Reg {
        const char16_t* key;
        // Goes into RegInt, and only when text is null; otherwise the row gets RegChar and this
        // value is ignored.
        int number;
        const char16_t* text;
    };
    static const Reg registry[] = {
        {u"ZevMultiTable", 1, nullptr},
        {u"ZevMainVersion", 200, nullptr},
        {u"PosPrnHead1", 0, u"신선한 동네 마트"},
        {u"PosPrnMsg1", 0, u"교환/환불은 영수증 지참 7일 이내"},
        {u"PosPrnMsg2", 0, u"이용해 주셔서 감사합니다"},
        {u"TrsMisuLimit", 1, nullptr},
        {u"PosCstJumsu2", 1000, nullptr},
        {u"PosCstPanPrt", 1, nullptr},
        // The membership-points service, served by its stand-in (OneMoaSim).
        {u"OneMoaClientCode", 0, u"DEMO01"},
    };
    for (const Reg& r : registry) {
        const QString key = QString::fromUtf16(r.key);
        // Tested key by key, so a value already set is kept while missing ones are added.
        if (conn.query(QStringLiteral("SELECT COUNT(*) FROM ZevRegistry WHERE RegKey=?"), {key}).getInt64(0) != 0)
            continue;
        if (r.text)
            Insert(conn, QStringLiteral("ZevRegistry"), {{u"RegKey"_s, key}, {u"RegChar"_s, r.text}});
        else
            Insert(conn, QStringLiteral("ZevRegistry"), {{u"RegKey"_s, key}, {u"RegInt"_s, r.number}});
    }
    // Goods of the store's own above the demo's numbers leave room for the demo's.
    if (conn.query(QStringLiteral("SELECT COUNT(*) FROM GdsCode WHERE GcdKey BETWEEN 1 AND ?"), {goodsCount}).getInt64(0) == 0) {
        // A single existing key from 1 to goodsCount skips the whole list: asking for 500 goods
        // where the first 300 are loaded adds none.
        for (const Goods& g : MakeGoods(goodsCount)) {
            const QString name = Fit(u"GdsCode"_s, u"GcdName"_s, g.name);
            const QString size = Fit(u"GdsCode"_s, u"GcdKyg"_s, g.size);
            const Currency cost = Currency::fromInt(g.cost);
            Insert(conn, QStringLiteral("GdsCode"),
                   {{u"GcdKey"_s, g.key}, {u"GcdNo"_s, g.key}, {u"GcdName"_s, name}, {u"GcdKyg"_s, size},
                    {u"GcdBarcode"_s, g.barcode}, {u"GcdBoxsu"_s, 1}, {u"GcdMeip"_s, cost},
                    {u"GcdDanga"_s, g.tax == 0 ? cost * Currency::fromRaw(11000) : cost},
                    {u"GcdTax"_s, g.tax}, {u"GcdMech"_s, Currency::fromInt(g.price)},
                    {u"GcdMech2"_s, Currency::fromInt(g.price)}, {u"GcdMech3"_s, Currency::fromInt(g.price)},
                    {u"GcdSel1"_s, 0}, {u"GcdMeipKey"_s, 1}, {u"GcdIndate"_s, today},
                    {u"GcdWrtdate"_s, today}, {u"GcdWrttime"_s, now}, {u"GcdSss5"_s, 1}});
            // Points back to the goods through GnaGdsKey. The joined text, "한솔 우유 900ml" for key
            // 32, is cut again because this column has its own width.
            Insert(conn, QStringLiteral("GdsName"),
                   {{u"GnaGdsName"_s, Fit(u"GdsName"_s, u"GnaGdsName"_s, (name + QLatin1Char(' ') + size).trimmed())},
                    {u"GnaGdsKey"_s, g.key},
                    {u"GnaMeipKey"_s, 1}});
        }
    }
    trans.commit();
}

// The partner's ledger of the month on the main database: what he owed when the month began
// (day 0) and a credit sale he half paid on the 1st, so its window (매출처 원장!!) has rows.
void LoadPartnerLedger(Connection& conn, const QDate& today)
{
    // For March 2025 this is TrsMast2503. A missing table is no error; the ledger is then left
    // out.
    const QString table = QStringLiteral("TrsMast") + today.toString(QStringLiteral("yyMM"));
    if (!TableExists(conn, table) || !IsEmpty(conn, table))
        return;
    const QString month = today.toString(QStringLiteral("yyyyMM"));
    TransScope trans(conn);
    // Day 0 gives a date text such as 20250300, which is no calendar date and sorts before the
    // 1st.
    Insert(conn, table,
           {{u"TmsYear"_s, today.year()}, {u"TmsMon"_s, today.month()}, {u"TmsTrsKey"_s, 2}, {u"TmsDay"_s, 0},
            {u"TmsDate"_s, month + u"00"_s}, {u"TmsMcMisu"_s, Currency::fromInt(120000)}});
    // TmsMcMisu is this sale's own remainder, 64000 less 30000, without the 120000 brought
    // forward.
    Insert(conn, table,
           {{u"TmsYear"_s, today.year()}, {u"TmsMon"_s, today.month()}, {u"TmsTrsKey"_s, 2}, {u"TmsDay"_s, 1},
            {u"TmsDate"_s, month + u"01"_s}, {u"TmsMech"_s, Currency::fromInt(64000)},
            {u"TmsMcSugum"_s, Currency::fromInt(30000)}, {u"TmsMcMisu"_s, Currency::fromInt(34000)}});
    trans.commit();
}

// The store's main database: every base table, TemData and the month's main tables.
void BuildMain(const QString& mainText, const QString& localText, int goodsCount)
{
    Connection& main = MainConn;
    // Both shared connections are opened before the table work, because CreateTables and
    // EnsureMonthTables are handed no connection.
    main.open(mainText);
    PosConn.open(localText);
    for (const db::TableDef& t : db::AllTableDefs()) {
        const QString name = QString::fromLatin1(t.name);
        const bool base = std::find_if(db::BaseTableOrder().begin(), db::BaseTableOrder().end(),
                                       [&](const char* n) { return name == QLatin1StringView(n); })
                          != db::BaseTableOrder().end();
        // Other catalogue tables are passed over here, and existing ones are left alone so that
        // the build can run again.
        if ((base || name == u"TemData") && !SchemaTableExists(main, name))
            CreateCatalogueTable(main, name, name);
    }
    CreateTables();
    const QDate today = platform::Today();
    // Year and month in one number: March 2025 is 25 * 100 + 3 = 2503. The largest, 9912, fits 16
    // bits.
    EnsureMonthTables(int16_t((today.year() % 100) * 100 + today.month()));
    LoadMasters(main, goodsCount);
    // Comes after the month's tables, which hold the ledger, and the masters, which hold its
    // partner.
    LoadPartnerLedger(main, today);
    // When both texts lead to one database, the masters are in it already.
    if (!PosConn.sharesWith(main))
        LoadMasters(PosConn, goodsCount);
}

}  // namespace

QString DefaultDemoMainText()
{
    return SqliteText(QDir(DataDir()).filePath(QStringLiteral("main.db")));
}

QString DefaultDemoLocalText()
{
    return SqliteText(QDir(DataDir()).filePath(QStringLiteral("pos.db")));
}

QString DemoGoodsBarcode(int goodsNo)
{
    // Goods 1 gives 880 and 001000013 with check digit 5: 8800010000135. The zero fill is needed
    // to reach twelve digits.
    const QString twelve = QStringLiteral("880%1").arg(1000000 + (goodsNo - 1) * 7 + 13, 9, 10, QLatin1Char('0'));
    return twelve + QString::number(Ean13CheckDigit(twelve));
}

int Ean13CheckDigit(const QString& twelveDigits)
{
    // Digits at odd indexes, counted from 0 at the left, weigh 3 and the others 1. For
    // kDemoMemberCard the sum is 2 + 27 + 1 + 3 = 33, so the check digit is 7. Input must be
    // digits, since digitValue gives -1 for other characters.
    int sum = 0;
    for (int i = 0; i < 12 && i < twelveDigits.size(); ++i)
        sum += twelveDigits[i].digitValue() * (i % 2 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum ends in 0.
    return (10 - sum % 10) % 10;
}

bool DemoStoreExists(const QString& mainText)
{
    const ConnParts parts = ParseConnText(mainText);
    // Opening a missing SQLite file would normally create it, and this test must leave nothing
    // behind.
    if (IsSQLite(parts) && !QFileInfo::exists(SqliteFilePath(parts.database)))
        return false;
    try {
        Connection conn;
        conn.open(mainText, ShareMode::Separate);
        if (!TableExists(conn, QStringLiteral("LogOn")))
            return false;
        return !IsEmpty(conn, QStringLiteral("LogOn"));
    } catch (const PosError&) {
        // A database that cannot be opened or read also counts as no store, so false does not
        // prove that it is missing.
        return false;
    }
}

void CreateDemoStore(const DemoStoreOptions& options)
{
    EnsureDatabase(options.mainText);
    EnsureDatabase(options.localText);
    // The shared connections are closed on both ways out, so a failed build does not leave them
    // open. EnsureDatabase stays outside the try because it uses connections of its own.
    try {
        BuildMain(options.mainText, options.localText, options.goodsCount);
    } catch (...) {
        MainConn.close();
        PosConn.close();
        throw;
    }
    MainConn.close();
    PosConn.close();
}

void WriteDemoConnSettings(const QString& mainText, const QString& localText, bool replace)
{
    // Has to come before the tests below, which look in PosSettings for stored texts. The two are
    // judged apart: with only the main one stored and replace false, just the local one is filled
    // in.
    PrepareLoginSettings();
    if (replace || PosSettings.gsSetMainDB.isEmpty())
        PosSettings.gsSetMainDB = mainText;
    if (replace || PosSettings.gsSetPosDB.isEmpty())
        PosSettings.gsSetPosDB = localText;
    SaveSettings();
}

QString DemoPrinterPath()
{
    return QDir(DataDir()).filePath(QString::fromUtf16(kDemoPrinterFile));
}

void WriteDemoDeviceSettings()
{
    // The printer file's folder: a port that cannot be opened would fail every receipt.
    if (!QDir().mkpath(DataDir()))
        throw PosError(75, QStringLiteral("Cannot make the folder %1").arg(DataDir()));
    PrepareLoginSettings();
    PosSettingsRec& s = PosSettings;
    s.giSetPrint = 2;   // an 80 mm thermal receipt printer on the printer port
    s.gsSetPrnPort = QStringLiteral("LPT1");
    s.giSetVan = 10;    // KIS: its agent takes the card and the signature itself
    s.giSetVanDan = 0;
    s.gsSetDanId = QStringLiteral("DEMO0001");
    s.gsSetServerIp = QStringLiteral("127.0.0.1");
    s.gsSetServerPort = QStringLiteral("9100");
    // No serial scanner: a port that is not there would be reported at every start.
    s.gsSetScan.clear();
    SaveSettings();
    // The key ends in the port name given to gsSetPrnPort above, so the two must change together.
    SaveSetting(QStringLiteral("gsPortDevLPT1"), DemoPrinterPath());
    SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
    // The membership service's stand-in runs inside the program (it knows the demo customer).
    SaveSetting(QStringLiteral("OneMoaSim"), QStringLiteral("1"));
}

QString StoredMainConnText()
{
    // Loads the store into PosSettings first, so the answer does not rest on an earlier load.
    LoadSettings();
    return PosSettings.gsSetMainDB;
}

QString StoredLocalConnText()
{
    LoadSettings();
    return PosSettings.gsSetPosDB;
}
