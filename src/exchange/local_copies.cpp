#include "exchange/local_copies.h"

#include "core/daily_log.h"
#include "core/pos_error.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/cst_server.h"
#include "db/table_catalogue.h"
#include "exchange/screen_exchange.h"
#include "slips/cst_sale_queue.h"
#include "slips/cst_server_records.h"
#include "slips/goods_register.h"
#include "slips/open_sales.h"
#include "slips/sale_records.h"
#include "slips/text_date_routines.h"

#include <QDebug>
#include <QSet>
#include <array>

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
void CopySlip(const Recordset& header, const QString& sfx, bool queue)
{
    const QString date = header.getText(QStringLiteral("PctDate"));
    const int32_t no = header.getInt(QStringLiteral("PctChtNo"));
    const int32_t posNo = header.getInt(QStringLiteral("PctPosNo"));
    const SqlArgs key{date, no};
    TransScope trans(PosConn);
    Recordset one = MainConn.query(QStringLiteral("SELECT * FROM PanChit") + sfx
                                       + QStringLiteral(" WHERE PctDate=? AND PctChtNo=?"),
                                   key);
    InsertRows(one, QStringLiteral("PanChitT"), QStringLiteral("PanChitT") + sfx, {QStringLiteral("PctJunsong")});
    const Recordset list = MainConn.query(QStringLiteral("SELECT * FROM PanList") + sfx
                                              + QStringLiteral(" WHERE PclDate=? AND PclChtNo=? ORDER BY PclSel"),
                                          key);
    InsertRows(list, QStringLiteral("PanListT"), QStringLiteral("PanListT") + sfx, {});
    if (queue && !one.eof() && !one.getMoney(QStringLiteral("PctCstKey")).isZero())
        QueueForServer(one, list);
    InsertRows(MainConn.query(QStringLiteral("SELECT * FROM PanGods") + sfx
                                  + QStringLiteral(" WHERE PcgDate=? AND PcgChtNo=? ORDER BY PcgSeqNo"),
                              key),
               QStringLiteral("PanGodsT"), QStringLiteral("PanGodsT") + sfx, {QStringLiteral("PcgJunsong")});
    if (SchemaTableExists(MainConn, QStringLiteral("PanCard") + sfx) && SchemaTableExists(PosConn, QStringLiteral("PanCardT") + sfx))
        InsertRows(MainConn.query(QStringLiteral("SELECT * FROM PanCard") + sfx
                                      + QStringLiteral(" WHERE PcdDate=? AND PcdChtNo=? ORDER BY PcdSeqNo"),
                                  key),
                   QStringLiteral("PanCardT"), QStringLiteral("PanCardT") + sfx, {});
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

int RestoreMonth(int16_t posNo, const Month& m, bool queue)
{
    const QString sfx = MakeMonthSuffix(CalcYymm(m.year, m.month));
    if (!SchemaTableExists(MainConn, QStringLiteral("PanChit") + sfx)
        || !SchemaTableExists(PosConn, QStringLiteral("PanChitT") + sfx))
        return 0;
    QSet<QString> numbers;
    QSet<QString> stamps;
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT PctDate, PctChtNo, PctWrtdate, PctWrttime, PctHab FROM PanChitT")
                                      + sfx);
         !rs.eof(); rs.moveNext()) {
        numbers.insert(Key(rs.getText(QStringLiteral("PctDate")), rs.getInt(QStringLiteral("PctChtNo"))));
        stamps.insert(Stamp(rs));
    }
    int copied = 0;
    for (Recordset rs = MainConn.query(QStringLiteral("SELECT PctDate, PctChtNo, PctPosNo, PctWrtdate, PctWrttime, PctHab "
                                                      "FROM PanChit")
                                           + sfx + QStringLiteral(" WHERE PctPosNo=? ORDER BY PctDate, PctChtNo"),
                                       {posNo});
         !rs.eof(); rs.moveNext()) {
        if (numbers.contains(Key(rs.getText(QStringLiteral("PctDate")), rs.getInt(QStringLiteral("PctChtNo"))))
            || stamps.contains(Stamp(rs)))
            continue;
        CopySlip(rs, sfx, queue);
        ++copied;
    }
    return copied;
}

} // namespace

LocalCopiesRestored RestoreLocalCopies(int16_t posNo, int year, int month)
{
    LocalCopiesRestored out;
    if (PosOnLineMode != 1 || !MainConn.isOpen() || !PosConn.isOpen() || MainConn.sharesWith(PosConn))
        return out;
    try {
        // A member's sale whose copy was lost lost its queue row for the customer server too.
        const bool queue = CstServerState != 0 || ReadCstServerSettings() != 0;
        for (const Month& m : OpenMonths(year, month))
            out.Copied += RestoreMonth(posNo, m, queue);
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
    if (out.Copied > 0 || !out.Error.isEmpty()) {
        QString text = QStringLiteral("단말기 전표 복사 %1건").arg(out.Copied);
        if (!out.Error.isEmpty())
            text += QStringLiteral(" 실패: ") + out.Error;
        const QString failed = WriteLog(kLogCodeLocalCopies, text);
        if (!failed.isEmpty())
            qWarning().noquote() << "daily log:" << failed;
    }
    qInfo().noquote() << "local copies restored:" << out.Copied << out.Error;
    return out;
}
