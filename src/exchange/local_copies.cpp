#include "exchange/local_copies.h"

#include "core/daily_log.h"
#include "core/pos_error.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/cst_server.h"
#include "db/dialect.h"
#include "db/table_catalogue.h"
#include "exchange/sales_in_doubt.h"
#include "exchange/screen_exchange.h"
#include "slips/cst_sale_queue.h"
#include "slips/cst_server_records.h"
#include "slips/goods_register.h"
#include "slips/open_sales.h"
#include "slips/sale_id.h"
#include "slips/sale_records.h"
#include "slips/text_date_routines.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <array>
#include <optional>

namespace {

using db::ColumnDef;
using db::SqlType;

struct Month {
    int16_t year;
    int16_t month;
};

// The month before, the month itself and the one after.
std::array<Month, 3> OpenMonths(int year, int month)
{
    std::array<Month, 3> months{};
    for (int i = 0; i < 3; ++i) {
        int y = year;
        int m = month - 1 + i;
        if (m < 1) {
            m += 12;
            --y;
        } else if (m > 12) {
            m -= 12;
            ++y;
        }
        months[std::size_t(i)] = {int16_t(y), int16_t(m)};
    }
    return months;
}

// A slip's tables on main, header first (the terminal's copies add "T"): the column prefix, the
// column that orders a slip's rows, the sent mark the copy sets, and whether the month may lack
// the table on either side.
struct SlipTable {
    const char* base;
    const char* prefix;
    const char* order;
    const char* sent;
    bool optional;
};
constexpr SlipTable kSlipTables[] = {
    {"PanChit", "Pct", nullptr, "PctJunsong", false},
    {"PanList", "Pcl", "PclSel", nullptr, false},
    {"PanGods", "Pcg", "PcgSeqNo", "PcgJunsong", false},
    {"PanCard", "Pcd", "PcdSeqNo", nullptr, true},
};

QString MainTable(const SlipTable& t, const QString& sfx) { return QLatin1String(t.base) + sfx; }
QString CopyTable(const SlipTable& t, const QString& sfx) { return QString::fromLatin1(t.base) + u'T' + sfx; }
QString Col(const SlipTable& t, const char* name) { return QLatin1String(t.prefix) + QLatin1String(name); }

// Whether the month holds the table on main and on the terminal.
bool OnBoth(const SlipTable& t, const QString& sfx)
{
    return !t.optional || (SchemaTableExists(MainConn, MainTable(t, sfx)) && SchemaTableExists(PosConn, CopyTable(t, sfx)));
}

// The value of column c of the current row, typed by the catalogue; NULL stays NULL.
SqlValue ValueOf(const Recordset& rs, const ColumnDef& c)
{
    const QString name = QString::fromLatin1(c.name);
    if (!rs.hasField(name) || rs.isNull(name))
        return SqlValue(nullptr);
    switch (c.type) {
    case SqlType::Int:
    case SqlType::Bit:
        return SqlValue(static_cast<long long>(rs.getInt64(name)));
    case SqlType::Decimal:
    case SqlType::Money:
    case SqlType::SmallMoney:
        return SqlValue(rs.getMoney(name));
    case SqlType::Char:
    case SqlType::Text:
        return SqlValue(rs.getText(name));
    }
    return SqlValue(nullptr);
}

// Every row of rs into table (base name baseName) on PosConn, the columns as the catalogue has
// them; the columns in sent become 1.
void InsertRows(const Recordset& source, const QString& baseName, const QString& table, const QStringList& sent)
{
    const db::TableDef* def = db::FindTableDef(baseName);
    if (!def)
        throw PosError(0, QStringLiteral("no table definition: ") + baseName);
    QStringList names;
    QStringList marks;
    for (const ColumnDef& c : def->columns) {
        names << QString::fromLatin1(c.name);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',')
        + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
    Recordset rs = source;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        SqlArgs args;
        for (const ColumnDef& c : def->columns)
            args.push_back(sent.contains(QString::fromLatin1(c.name), Qt::CaseInsensitive) ? SqlValue(1) : ValueOf(rs, c));
        PosConn.execute(sql, args);
    }
}

QString Key(const QString& date, int32_t no)
{
    return date + u'/' + QString::number(no);
}

QString Stamp(const Recordset& rs)
{
    return rs.getText(QStringLiteral("PctDate")) + u'/' + rs.getText(QStringLiteral("PctWrtdate")).trimmed() + u'/'
        + rs.getText(QStringLiteral("PctWrttime")).trimmed() + u'/' + rs.getMoney(QStringLiteral("PctHab")).toString();
}

// The member's sale's queue row for the customer server, from the slip's header and tender list
// as main holds them: it went with the lost copy. A sale the server already holds is not counted
// again when the queue is sent.
void QueueForServer(const Recordset& header, const Recordset& list)
{
    const PanChitRow chit = PanChitRec;
    const PanListRow tenders = PanListRec;
    const PanChitTsRec chitTs = PanChitTsLive;
    const PanListTsRec listTs = PanListTsLive;
    const auto restore = [&] {
        PanChitRec = chit;
        PanListRec = tenders;
        PanChitTsLive = chitTs;
        PanListTsLive = listTs;
    };
    try {
        ClearPanChitRec();
        ClearPanListRec();
        ReadPanChitRec(header);
        gtMovePanChitTs();
        PutChitRow(PosConn, QStringLiteral("PanChitOn"), PanChitTsLive, true);
        if (!list.eof()) {
            ReadPanListRec(list);
            gtMovePanListTs();
            PutListRow(PosConn, QStringLiteral("PanListOn"), PanListTsLive, true);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// One slip of the main month's header rs (current row) with its rows, in one transaction; queued
// for the customer server too when queue is set and the slip names a customer.
void CopySlip(const Recordset& header, const QString& sfx, bool queue, const QString& saleId)
{
    const QString date = header.getText(QStringLiteral("PctDate"));
    const int32_t no = header.getInt(QStringLiteral("PctChtNo"));
    const int32_t posNo = header.getInt(QStringLiteral("PctPosNo"));
    const SqlArgs key{date, no};
    TransScope trans(PosConn);
    Recordset one;
    Recordset list;
    for (const SlipTable& t : kSlipTables) {
        if (!OnBoth(t, sfx))
            continue;
        const Recordset rows = MainConn.query(QStringLiteral("SELECT * FROM ") + MainTable(t, sfx) + QStringLiteral(" WHERE ")
                                                  + Col(t, "Date") + QStringLiteral("=? AND ") + Col(t, "ChtNo") + QStringLiteral("=?")
                                                  + (t.order ? QStringLiteral(" ORDER BY ") + QLatin1String(t.order) : QString()),
                                              key);
        InsertRows(rows, QString::fromLatin1(t.base) + u'T', CopyTable(t, sfx),
                   t.sent ? QStringList{QLatin1String(t.sent)} : QStringList());
        if (&t == &kSlipTables[0])
            one = rows;
        else if (&t == &kSlipTables[1])
            list = rows;
    }
    if (queue && !one.eof() && !one.getMoney(QStringLiteral("PctCstKey")).isZero())
        QueueForServer(one, list);
    if (SchemaTableExists(MainConn, QStringLiteral("PanMoney") + sfx) && SchemaTableExists(PosConn, QStringLiteral("PanMoney") + sfx)) {
        const Recordset money = MainConn.query(QStringLiteral("SELECT * FROM PanMoney") + sfx
                                                   + QStringLiteral(" WHERE PmoDate=? AND PmoChtNo=? AND PmoPosNo=? "
                                                                    "ORDER BY PmoNo"),
                                               {date, no, posNo});
        for (Recordset m = money; !m.eof(); m.moveNext()) {
            const SqlArgs moneyKey{m.getText(QStringLiteral("PmoDate")), m.getInt(QStringLiteral("PmoNo"))};
            if (PosConn.query(QStringLiteral("SELECT count(*) FROM PanMoney") + sfx
                                  + QStringLiteral(" WHERE PmoDate=? AND PmoNo=?"),
                              moneyKey)
                    .getInt(0)
                > 0)
                continue;
            InsertRows(MainConn.query(QStringLiteral("SELECT * FROM PanMoney") + sfx
                                          + QStringLiteral(" WHERE PmoDate=? AND PmoNo=?"),
                                      moneyKey),
                       QStringLiteral("PanMoney"), QStringLiteral("PanMoney") + sfx, {QStringLiteral("PmoJunsong")});
        }
    }
    // The copy keeps the sale's id: a copy alike in stamp and total is another sale's.
    RecordSaleId(PosConn, saleId, SaleSlipKind::Copy,
                 {sfx, date, no, posNo, header.getText(QStringLiteral("PctWrtdate")), header.getText(QStringLiteral("PctWrttime"))});
    trans.commit();
}

// The goods the lines of the terminal's slips not yet closed name and its GdsCode lacks (registered
// at a terminal since the last download), copied down from main; returns how many.
int RestoreMissingGoods(const Month& m)
{
    const QString sfx = MakeMonthSuffix(CalcYymm(m.year, m.month));
    if (!SchemaTableExists(PosConn, QStringLiteral("PanGodsT") + sfx) || !SchemaTableExists(PosConn, QStringLiteral("PanChitT") + sfx))
        return 0;
    int copied = 0;
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT DISTINCT B.PcgGdsKey FROM PanChitT") + sfx
                                      + QStringLiteral(" C JOIN PanGodsT") + sfx
                                      + QStringLiteral(" B ON B.PcgDate=C.PctDate AND B.PcgChtNo=C.PctChtNo "
                                                       "LEFT JOIN GdsCode G ON B.PcgGdsKey=G.GcdKey "
                                                       "WHERE C.PctSss3=0 AND G.GcdKey IS NULL AND B.PcgGdsKey<>0"));
         !rs.eof(); rs.moveNext()) {
        const Currency key = rs.getMoney(0);
        if (MainConn.query(QStringLiteral("SELECT count(*) FROM GdsCode WHERE GcdKey=?"), {key}).getInt(0) == 0)
            continue;
        CopyGoodsToTerminal(key);
        ++copied;
    }
    return copied;
}

// ---- What a slip's rows hold, in a few numbers ----
//
// A copy is compared with main's slip by a fingerprint computed where the rows are, one row per
// slip and table: the rows' count and a mixed sum over every column (numbers exactly, as whole
// ten-thousandths; a row's trimmed texts together by a number made from their bytes), so that
// the login reads a handful of numbers per slip and never the rows themselves. The marks only the
// terminal keeps (sent, and the closing's on the header and the tender list) take no part.

bool TerminalsMark(const db::TableDef& def, const ColumnDef& c)
{
    const QLatin1String name(c.name);
    const QLatin1String table(def.name);
    return name.endsWith(QLatin1String("Junsong"), Qt::CaseInsensitive)
        || (table.startsWith(QLatin1String("PanChit"), Qt::CaseInsensitive) && name == QLatin1String("PctSss3"))
        || (table.startsWith(QLatin1String("PanList"), Qt::CaseInsensitive) && name == QLatin1String("PclSss1"));
}

// One row's weighted sum over its columns, each column's value kept within 31 bits first so that
// nothing overflows on either engine.
QString RowSum(const Dialect& dialect, const db::TableDef& def, const QString& alias)
{
    QStringList terms;
    QStringList texts;
    int weight = 0;
    for (const ColumnDef& c : def.columns) {
        ++weight;
        if (TerminalsMark(def, c))
            continue;
        const QString col = alias + u'.' + QLatin1String(c.name);
        QString value;
        switch (c.type) {
        case SqlType::Int:
        case SqlType::Bit:
            value = QStringLiteral("CAST(COALESCE(%1,0) AS BIGINT)").arg(col);
            break;
        case SqlType::Decimal:
            value = QStringLiteral("CAST(ROUND(COALESCE(%1,0)*%2) AS BIGINT)").arg(col).arg(c.scale > 0 ? 10000 : 1);
            break;
        case SqlType::Money:
        case SqlType::SmallMoney:
            value = QStringLiteral("CAST(ROUND(COALESCE(%1,0)*10000) AS BIGINT)").arg(col);
            break;
        case SqlType::Char:
        case SqlType::Text:
            // Each text apart, so that one moved to the next column still shows.
            texts << QStringLiteral("trim(COALESCE(%1,''))").arg(col);
            continue;
        }
        terms << QStringLiteral("(%1 % 2147483647)*%2").arg(value).arg(weight);
    }
    if (!texts.isEmpty())
        terms << QStringLiteral("CAST(%1 AS BIGINT)*%2").arg(dialect.textPrint(texts.join(QStringLiteral("||'|'||")))).arg(weight + 1);
    return u'(' + terms.join(u'+') + u')';
}

// The count and the mixed sum of rows per slip (d, n) of the query from, which names its rows X;
// a row's sum enters times a factor of its own, so that values moved between rows still show.
QString SlipSumsSql(const Dialect& dialect, const db::TableDef& def, const QString& date, const QString& number,
                    const QString& from)
{
    return QStringLiteral("SELECT d, n, count(*), SUM((r % 1000000007)*(98 + r % 97)) FROM (SELECT X.%1 AS d, X.%2 AS n, ")
               .arg(date, number)
        + RowSum(dialect, def, QStringLiteral("X")) + QStringLiteral(" AS r FROM ") + from + QStringLiteral(") Q GROUP BY d, n");
}

// Per slip "date/number": the fingerprints of its rows, table after table.
using Prints = QHash<QString, QString>;

void AddSums(Prints& prints, const Recordset& result, const QString& tag)
{
    for (Recordset rs = result; !rs.eof(); rs.moveNext())
        prints[Key(rs.getText(0), rs.getInt(1))] += tag + QString::number(rs.getInt64(2)) + u':'
            + QString::number(rs.getInt64(3)) + u' ';
}

// Fingerprints of the terminal's slips on main (onMain) or of its copies, over the tables the
// month holds on both. Money rows are compared apart (CopyMoneyRows): a sale online writes its
// cash receipt on main only.
Prints SlipPrints(bool onMain, int16_t posNo, const QString& sfx)
{
    Connection& conn = onMain ? MainConn : PosConn;
    const QString chit = onMain ? MainTable(kSlipTables[0], sfx) : CopyTable(kSlipTables[0], sfx);
    const QString own = onMain ? QStringLiteral(" WHERE C.PctPosNo=?") : QString();
    const SqlArgs args = onMain ? SqlArgs{posNo} : SqlArgs{};
    const Dialect& dialect = Dialect::of(conn.engine());
    Prints prints;
    for (const SlipTable& part : kSlipTables) {
        if (!OnBoth(part, sfx))
            continue;
        const QString base = QLatin1String(part.base) + (onMain ? QString() : QStringLiteral("T"));
        const QString table = base + sfx;
        const db::TableDef* def = db::FindTableDef(base);
        if (!def)
            throw PosError(0, QStringLiteral("no table definition: ") + base);
        const QString p = QLatin1String(part.prefix);
        // Children by the header's key, whose leading columns the tables' keys share.
        const QString from = &part == &kSlipTables[0]
            ? table + QStringLiteral(" X") + QString(own).replace(QStringLiteral("C."), QStringLiteral("X."))
            : chit + QStringLiteral(" C JOIN ") + table + QStringLiteral(" X ON X.%1Year=C.PctYear AND X.%1Mon=C.PctMon "
                                                                         "AND X.%1Day=C.PctDay AND X.%1Date=C.PctDate "
                                                                         "AND X.%1ChtNo=C.PctChtNo")
                                                         .arg(p)
                  + own;
        AddSums(prints,
                conn.query(SlipSumsSql(dialect, *def, p + QStringLiteral("Date"), p + QStringLiteral("ChtNo"), from), args),
                QString::fromLatin1(part.base).right(4));
    }
    return prints;
}

// Main's money rows (cash receipts) of the slips `slips` ("date/number") that the terminal lacks
// or holds otherwise, copied down marked as sent, each in a transaction of its own; returns how
// many. A number the terminal holds by a receipt of its own (not sent) stays its own.
int CopyMoneyRows(int16_t posNo, const QString& sfx, const QSet<QString>& slips)
{
    const QString money = QStringLiteral("PanMoney") + sfx;
    if (slips.isEmpty() || !SchemaTableExists(MainConn, money) || !SchemaTableExists(PosConn, money))
        return 0;
    const db::TableDef& def = *db::FindTableDef(u"PanMoney");
    const auto rows = [&](Connection& conn, const QString& where, const SqlArgs& args) {
        return conn.query(QStringLiteral("SELECT X.PmoDate, X.PmoNo, X.PmoChtNo, X.PmoJunsong, ")
                              + RowSum(Dialect::of(conn.engine()), def, QStringLiteral("X")) + QStringLiteral(" FROM ") + money
                              + QStringLiteral(" X") + where,
                          args);
    };
    QHash<QString, std::pair<bool, qint64>> held;   // by "date/PmoNo": sent, and the row's sum
    for (Recordset rs = rows(PosConn, QString(), {}); !rs.eof(); rs.moveNext())
        held.insert(Key(rs.getText(0), rs.getInt(1)), {rs.getInt(3) == 1, rs.getInt64(4)});
    int copied = 0;
    for (Recordset rs = rows(MainConn, QStringLiteral(" WHERE X.PmoPosNo=?"), {posNo}); !rs.eof(); rs.moveNext()) {
        if (!slips.contains(Key(rs.getText(0), rs.getInt(2))))
            continue;
        const auto here = held.constFind(Key(rs.getText(0), rs.getInt(1)));
        if (here != held.cend() && (!here->first || here->second == rs.getInt64(4)))
            continue;
        const SqlArgs key{rs.getText(0), rs.getInt(1)};
        TransScope trans(PosConn);
        if (here != held.cend())
            PosConn.execute(QStringLiteral("DELETE FROM ") + money + QStringLiteral(" WHERE PmoDate=? AND PmoNo=? AND PmoJunsong=1"), key);
        InsertRows(MainConn.query(QStringLiteral("SELECT * FROM ") + money + QStringLiteral(" WHERE PmoDate=? AND PmoNo=?"), key),
                   QStringLiteral("PanMoney"), money, {QStringLiteral("PmoJunsong")});
        trans.commit();
        ++copied;
    }
    return copied;
}

// The copy of slip date/no (a slip main rewrote under its number) put in main's place, in one
// transaction: its rows and its money rows marked as sent go, main's come. A copy of the same
// write keeps the closing's marks; a rewritten slip is queued for the customer server like a
// missing one (its queue row went with the copy's transaction).
void ReplaceSlip(const Recordset& header, const QString& sfx, bool sameWrite, bool queue, const QString& saleId)
{
    const QString date = header.getText(QStringLiteral("PctDate"));
    const int32_t no = header.getInt(QStringLiteral("PctChtNo"));
    const int16_t posNo = int16_t(header.getInt(QStringLiteral("PctPosNo")));
    const SqlArgs key{date, no};
    TransScope trans(PosConn);
    // The closing's marks of the copy, put back on main's rows of the same write.
    std::vector<std::pair<QString, SqlArgs>> marks;
    if (sameWrite) {
        for (Recordset rs = PosConn.query(QStringLiteral("SELECT PctSss3 FROM PanChitT") + sfx
                                              + QStringLiteral(" WHERE PctDate=? AND PctChtNo=?"),
                                          key);
             !rs.eof(); rs.moveNext())
            marks.push_back({QStringLiteral("UPDATE PanChitT") + sfx + QStringLiteral(" SET PctSss3=? WHERE PctDate=? AND PctChtNo=?"),
                             {ValueOf(rs, *db::FindColumnDef(*db::FindTableDef(u"PanChitT"), u"PctSss3")), date, no}});
        for (Recordset rs = PosConn.query(QStringLiteral("SELECT PclSel, PclSss1 FROM PanListT") + sfx
                                              + QStringLiteral(" WHERE PclDate=? AND PclChtNo=?"),
                                          key);
             !rs.eof(); rs.moveNext())
            marks.push_back({QStringLiteral("UPDATE PanListT") + sfx
                                 + QStringLiteral(" SET PclSss1=? WHERE PclDate=? AND PclChtNo=? AND PclSel=?"),
                             {ValueOf(rs, *db::FindColumnDef(*db::FindTableDef(u"PanListT"), u"PclSss1")), date, no,
                              rs.getInt(0)}});
    }
    for (const SlipTable& t : kSlipTables) {
        const QString table = CopyTable(t, sfx);
        if (SchemaTableExists(PosConn, table))
            PosConn.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + Col(t, "Date")
                                + QStringLiteral("=? AND ") + Col(t, "ChtNo") + QStringLiteral("=?"),
                            key);
    }
    if (SchemaTableExists(MainConn, QStringLiteral("PanMoney") + sfx) && SchemaTableExists(PosConn, QStringLiteral("PanMoney") + sfx))
        PosConn.execute(QStringLiteral("DELETE FROM PanMoney") + sfx
                            + QStringLiteral(" WHERE PmoDate=? AND PmoChtNo=? AND PmoPosNo=? AND PmoJunsong=1"),
                        {date, no, posNo});
    CopySlip(header, sfx, queue && !sameWrite, saleId);
    for (const auto& [sql, args] : marks)
        PosConn.execute(sql, args);
    trans.commit();
}

struct MonthRestored {
    int copied = 0;
    int replaced = 0;
    int money = 0;   // money rows copied to slips otherwise alike
};

MonthRestored RestoreMonth(int16_t posNo, const Month& m, bool queue)
{
    MonthRestored out;
    const QString sfx = MakeMonthSuffix(CalcYymm(m.year, m.month));
    if (!SchemaTableExists(MainConn, QStringLiteral("PanChit") + sfx)
        || !SchemaTableExists(PosConn, QStringLiteral("PanChitT") + sfx))
        return out;
    // The copies by number (with their write stamp and whether they were written or copied online,
    // so marked as sent), and by stamp.
    QHash<QString, std::pair<QString, bool>> copies;
    QHash<QString, QString> copyByStamp;
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT PctDate, PctChtNo, PctWrtdate, PctWrttime, PctHab, PctJunsong "
                                                     "FROM PanChitT")
                                      + sfx);
         !rs.eof(); rs.moveNext()) {
        const QString key = Key(rs.getText(QStringLiteral("PctDate")), rs.getInt(QStringLiteral("PctChtNo")));
        copies.insert(key, {Stamp(rs), rs.getInt(QStringLiteral("PctJunsong")) == 1});
        copyByStamp.insert(Stamp(rs), key);
    }
    const Recordset slips = MainConn.query(QStringLiteral("SELECT PctDate, PctChtNo, PctPosNo, PctWrtdate, PctWrttime, PctHab "
                                                          "FROM PanChit")
                                               + sfx + QStringLiteral(" WHERE PctPosNo=? ORDER BY PctDate, PctChtNo"),
                                           {posNo});
    QHash<QString, QString> mainByStamp;
    for (Recordset rs = slips; !rs.eof(); rs.moveNext())
        mainByStamp.insert(Stamp(rs), Key(rs.getText(QStringLiteral("PctDate")), rs.getInt(QStringLiteral("PctChtNo"))));
    // The sales' ids on both sides: a slip with one has its copy when a copy has the same id, not
    // when a copy is alike in stamp and total (another file's sale of the same second).
    QHash<QString, QString> mainIds;       // by slip: its sale's id
    QHash<QString, QString> mainById;      // by id: the slip
    QHash<QString, QString> copyIds;       // by copy: its sale's id
    QHash<QString, QString> copyById;      // by id: the copy
    for (Recordset rs = MainConn.query(QStringLiteral("SELECT SidDate, SidChtNo, SidId FROM SaleId WHERE SidCopy=0 AND SidMonth=? "
                                                      "AND SidPosNo=?"),
                                       {sfx, posNo});
         !rs.eof(); rs.moveNext()) {
        const QString key = Key(rs.getText(0).trimmed(), rs.getInt(1));
        mainIds.insert(key, rs.getText(2).trimmed());
        mainById.insert(rs.getText(2).trimmed(), key);
    }
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT SidDate, SidChtNo, SidId FROM SaleId WHERE SidCopy=1 AND SidMonth=?"), {sfx});
         !rs.eof(); rs.moveNext()) {
        const QString key = Key(rs.getText(0).trimmed(), rs.getInt(1));
        copyIds.insert(key, rs.getText(2).trimmed());
        copyById.insert(rs.getText(2).trimmed(), key);
    }
    // Where main's slip key (its id saleId, its stamp) has its copy, and where the copy under key
    // (its stamp) has its slip on main: by the sale's id where the sale has one, else by the
    // stamp. Two sales of one second and one total (a new file's, or a fixed clock's) are two.
    const auto copyOf = [&](const QString& key, const QString& saleId, const QString& stamp) {
        return saleId.isEmpty() ? copyByStamp.value(stamp, key) : copyById.value(saleId, key);
    };
    const auto slipOf = [&](const QString& key, const QString& stamp) {
        const QString id = copyIds.value(key);
        return id.isEmpty() ? mainByStamp.value(stamp, key) : mainById.value(id, key);
    };
    std::optional<Prints> mainPrints;
    std::optional<Prints> copyPrints;
    QSet<QString> alike;   // copies of main's slips that hold what main holds
    for (Recordset rs = slips; !rs.eof(); rs.moveNext()) {
        const QString key = Key(rs.getText(QStringLiteral("PctDate")), rs.getInt(QStringLiteral("PctChtNo")));
        const QString stamp = Stamp(rs);
        const auto copy = copies.constFind(key);
        const QString saleId = mainIds.value(key);
        if (copy == copies.cend()) {
            if (saleId.isEmpty() ? copyByStamp.contains(stamp) : copyById.contains(saleId))
                continue;   // its copy was renumbered
            CopySlip(rs, sfx, queue, saleId);
            ++out.copied;
            continue;
        }
        // A copy under the same number. Left as it is: one the terminal wrote offline (main may
        // not hold it yet), one that is main's slip of another number (renumbered), and one whose
        // number main's slip holds while main's slip has its copy elsewhere.
        const auto& [copyStamp, sent] = *copy;
        if (!sent || (copyStamp != stamp && (slipOf(key, copyStamp) != key || copyOf(key, saleId, stamp) != key)))
            continue;
        if (!mainPrints) {
            mainPrints = SlipPrints(true, posNo, sfx);
            copyPrints = SlipPrints(false, posNo, sfx);
        }
        if (copyStamp == stamp && mainPrints->value(key) == copyPrints->value(key)) {
            alike.insert(key);
            continue;
        }
        ReplaceSlip(rs, sfx, copyStamp == stamp, queue, saleId);
        ++out.replaced;
    }
    out.money = CopyMoneyRows(posNo, sfx, alike);
    return out;
}

} // namespace

LocalCopiesRestored RestoreLocalCopies(int16_t posNo, int year, int month)
{
    LocalCopiesRestored out;
    if (PosOnLineMode != 1 || !MainConn.isOpen() || !PosConn.isOpen() || MainConn.sharesWith(PosConn))
        return out;
    // A sale kept in doubt is asked for on main first (and sent up when main lacks it): its copy is
    // then marked sent like the others. What it could not settle waits for the next time, and the
    // caller tells it.
    const SalesInDoubtSettled doubts = SettleSalesInDoubt();
    out.InDoubt = doubts.Noted - doubts.OnMain - doubts.Sent;
    try {
        // A member's sale whose copy was lost lost its queue row for the customer server too.
        const bool queue = CstServerState != 0 || ReadCstServerSettings() != 0;
        for (const Month& m : OpenMonths(year, month)) {
            const MonthRestored r = RestoreMonth(posNo, m, queue);
            out.Copied += r.copied;
            out.Replaced += r.replaced;
        }
        // A recalled hold whose sale reached main only goes now, as it would have with the copy.
        SettleOpenSales();
        // Goods registered at a terminal and sold here are named and counted by the closing; a
        // copy that fails leaves them to the next run (or download) and stops nothing.
        try {
            for (const Month& m : OpenMonths(year, month))
                RestoreMissingGoods(m);
        } catch (const PosError& e) {
            const QString failed = WriteLog(kLogCodeLocalCopies, QStringLiteral("상품 복사 실패: ") + e.description());
            if (!failed.isEmpty())
                qWarning().noquote() << "daily log:" << failed;
        }
    } catch (const PosError& e) {
        out.Error = e.description();
    }
    if (out.Copied > 0 || out.Replaced > 0 || !out.Error.isEmpty()) {
        QString text = QStringLiteral("단말기 전표 복사 %1건").arg(out.Copied);
        if (out.Replaced > 0)
            text += QStringLiteral(", 교체 %1건").arg(out.Replaced);
        if (!out.Error.isEmpty())
            text += QStringLiteral(" 실패: ") + out.Error;
        const QString failed = WriteLog(kLogCodeLocalCopies, text);
        if (!failed.isEmpty())
            qWarning().noquote() << "daily log:" << failed;
    }
    qInfo().noquote() << "local copies restored:" << out.Copied << "replaced:" << out.Replaced << out.Error;
    return out;
}
