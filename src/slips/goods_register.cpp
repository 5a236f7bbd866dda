/*
 * Registers goods typed in at the terminal and mirrors them into its local copy. RegisterNewGoods
 * checks the text widths, opens a transaction on MainConn, looks for the barcode, picks a key and
 * a number, writes the goods row and its barcode and name rows, and commits. Only after that does
 * CopyGoodsToTerminal read the rows back from main and replace those on PosConn in a second
 * transaction. The order matters: the lock on the barcode table comes before the search, and the
 * copy comes after the commit, so that a failed copy cannot undo a registration.
 */
#include "slips/goods_register.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/table_catalogue.h"
#include "slips/barcode_rows.h"

#include <QDebug>

Currency PurchaseWithTax(Currency meip, int16_t tax)
{
    if (tax == 1)
        return meip;
    // Half a won is added before the rounding, so fractions tend upward: 1005 gives 1105.5 + 0.5 =
    // 1106, and 1001 gives 1101.1 + 0.5 = 1101.6, which becomes 1102.
    return (meip * Currency::fromDouble(1.1) + Currency::fromDouble(0.5)).roundHalfEven();
}

Currency ChooseGoodsKey(Connection& conn, const QDateTime& now)
{
    const QDate d = now.date();
    // The last four digits stay free for the clock: 5 March 2024 gives 2403050000, and at 14:07
    // the first key tried is 2403051407.
    const int64_t day = int64_t(d.year() % 100) * 100000000 + int64_t(d.month()) * 1000000 + int64_t(d.day()) * 10000;
    for (int n = now.time().hour() * 100 + now.time().minute();; ++n) {
        // The remainder keeps the counter within its four digits: after 9999 comes 0000 of the
        // same day, so the count never carries into the date digits.
        const Currency key = Currency::fromInt(day + n % 10000);
        if (conn.query(QStringLiteral("SELECT GcdKey FROM GdsCode WHERE GcdKey=?"), {key}).recordCount() == 0)
            return key;
        // Once the counter is 10000 past its start, each suffix of the day has been tried, and the
        // loop ends with an error instead of running forever.
        if (n - now.time().hour() * 100 - now.time().minute() >= 10000)
            throw PosError(kErrDbFail, QStringLiteral("오늘 쓸 수 있는 상품키가 없습니다."));
    }
}

Currency NewGoodsNumber(int item)
{
    return Currency::fromInt(int64_t(kNewGoodsClass) * 10000000 + int64_t(kNewGoodsClass) * 10000 + item);
}

int NextFreeGcdNo(Connection& conn, int start)
{
    const Recordset rs = conn.query(
        QStringLiteral("SELECT GcdNo FROM GdsCode WHERE GcdNo BETWEEN ? AND ? ORDER BY GcdNo"),
        {NewGoodsNumber(start), NewGoodsNumber(kMaxGoodsItem)});
    // Rows come in ascending order, so start moves along with them while they match, and the first
    // row that differs shows a gap. With start 1 and items 1, 2 and 4 taken, the walk stops at 4
    // and returns 3. With no rows, start itself is free.
    Recordset walk = rs;
    for (walk.moveFirst(); !walk.eof(); walk.moveNext()) {
        const int64_t no = walk.getMoney(0).toInt64HalfEven();
        if (no % 10000 != start)
            break;
        ++start;
    }
    return start;
}

namespace {

void CheckWidth(const QString& text, const char16_t* table, const char16_t* column, const QString& what)
{
    // A width of 0 or less means there is no limit to check against, and the text passes.
    // Otherwise bytes are compared, not characters: a Hangul syllable takes two bytes in code page
    // 949.
    const int width = db::CharColumnWidth(table, column);
    if (width > 0 && Cp949Width(text) > width)
        throw PosError(kErrDbFail, QStringLiteral("%1이(가) 너무 깁니다 (최대 %2바이트).").arg(what).arg(width));
}

} // namespace

void CheckNewGoods(const NewGoodsInput& in)
{
    // The barcode goes into two tables, so it has to fit both columns.
    CheckWidth(in.barcode, u"BarCode", u"BarBarCode", QStringLiteral("바코드"));
    CheckWidth(in.barcode, u"GdsCode", u"GcdBarCode", QStringLiteral("바코드"));
    CheckWidth(in.name, u"GdsCode", u"GcdName", QStringLiteral("상품명"));
    CheckWidth(in.kyg, u"GdsCode", u"GcdKyg", QStringLiteral("규격"));
}

NewGoodsRegistered RegisterNewGoods(const NewGoodsInput& in, const QDateTime& now, int& item)
{
    CheckNewGoods(in);
    TransScope trans(MainConn);
    if (!in.barcode.isEmpty()) {
        // The lock is taken before the search, so that two terminals cannot both find the barcode
        // absent and both insert it. A dialect that returns an empty statement needs none here.
        if (const QString lock = MainConn.dialect().lockForWritersSql(QStringLiteral("BarCode")); !lock.isEmpty())
            MainConn.execute(lock);
        const Recordset held = MainConn.query(QStringLiteral("SELECT GcdKey FROM GdsCode WHERE GcdBarCode=? "
                                                             "UNION SELECT BarGdsKey FROM BarCode WHERE BarBarCode=?"),
                                              {in.barcode, in.barcode});
        if (!held.eof())
            return {CurNz(held.value(0)), true};   // rolled back: nothing was written
    }
    const Currency key = ChooseGoodsKey(MainConn, now);
    // item is the caller's variable, so the number found stays with the caller even if a later
    // step throws. Values below 1 start the search at 1.
    item = NextFreeGcdNo(MainConn, item < 1 ? 1 : item);
    if (item > kMaxGoodsItem)
        throw PosError(kErrDbFail, QStringLiteral("상품코드 099-099에 남은 번호가 없습니다. 본부에서 등록하십시오."));
    // The column names cross the input's names: in.danga, the sale price, goes into GcdMech, while
    // GcdDanga receives the purchase price with tax.
    MainConn.execute(QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdBarCode, GcdName, GcdKyg, GcdMeip, GcdDanga, "
                                    "GcdMech, GcdBoxSu, GcdTax) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                     {key, NewGoodsNumber(item), in.barcode, in.name, in.kyg, in.meip, PurchaseWithTax(in.meip, in.tax),
                      in.danga, in.boxSu, int(in.tax)});
    InsertBarCode(in.barcode, 0, key);
    InsertGdsName(in.name, in.kyg, Currency(), Currency(), Currency(), Currency(), key);
    try {
        trans.commit();
    } catch (const PosError& e) {
        if (e.kind() != PosError::CommitInDoubt)
            throw;
        // Taken for unregistered, the goods saved again would be there twice: look for them, by
        // what they are and not by the key and number alone, which another terminal registering
        // in the same minute takes once this transaction has ended unwritten.
        const std::optional<bool> stored = SettleCommitInDoubt(MainConn, [&](Connection& c) {
            return c.query(QStringLiteral("SELECT count(*) FROM GdsCode WHERE GcdKey=? AND GcdNo=? AND GcdBarCode=? "
                                          "AND GcdName=? AND GcdKyg=? AND GcdMeip=? AND GcdMech=?"),
                           {key, NewGoodsNumber(item), in.barcode, in.name, in.kyg, in.meip, in.danga})
                       .getInt(0)
                   > 0;
        });
        // No answer and a clear no both pass the caught exception on. Only a row that was found
        // lets the registration continue as if the commit had been answered.
        if (!stored || !*stored)
            throw;
    }
    // The closing reads the terminal's copy of the goods: it names them and counts them today.
    try {
        // Main holds the goods by now, so an error here is only logged; passed on, it would make a
        // finished registration look failed.
        CopyGoodsToTerminal(key);
    } catch (const PosError& e) {
        qWarning().noquote() << "new goods: the terminal's copy waits for the next copy-down:" << e.description();
    }
    return {key, false};
}

namespace {

// The rows of rs into table on PosConn, column by column as main labels them.
void InsertAsRead(const Recordset& source, const QString& table)
{
    // Moving through the rows changes the recordset's position, so a copy is walked and the
    // caller's stays as it was.
    Recordset rs = source;
    if (rs.eof())
        return;
    QStringList names;
    QStringList marks;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        names << rs.fieldName(i);
        marks << QStringLiteral("?");
    }
    // Names and marks are built from the same field order as the values below, so each value meets
    // its own column whatever order the two databases keep.
    const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',')
        + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        SqlArgs args;
        for (int i = 0; i < rs.fieldCount(); ++i)
            args.push_back(SqlValue::ofRead(rs.value(i)));
        PosConn.execute(sql, args);
    }
}

} // namespace

void CopyGoodsToTerminal(Currency key)
{
    if (!MainConn.isOpen() || !PosConn.isOpen() || MainConn.sharesWith(PosConn))
        return;
    const Recordset goods = MainConn.query(QStringLiteral("SELECT * FROM GdsCode WHERE GcdKey=?"), {key});
    // This return comes before any delete, so a key that main does not know leaves the terminal's
    // rows alone.
    if (goods.eof())
        return;
    const Recordset barcodes = MainConn.query(QStringLiteral("SELECT * FROM BarCode WHERE BarGdsKey=?"), {key});
    const Recordset names = MainConn.query(QStringLiteral("SELECT * FROM GdsName WHERE GnaGdsKey=?"), {key});
    TransScope trans(PosConn);
    // Old rows go first in all three tables, which lets the copy be repeated for the same key and
    // also drops barcodes or names that main no longer has.
    PosConn.execute(QStringLiteral("DELETE FROM GdsCode WHERE GcdKey=?"), {key});
    PosConn.execute(QStringLiteral("DELETE FROM BarCode WHERE BarGdsKey=?"), {key});
    PosConn.execute(QStringLiteral("DELETE FROM GdsName WHERE GnaGdsKey=?"), {key});
    InsertAsRead(goods, QStringLiteral("GdsCode"));
    InsertAsRead(barcodes, QStringLiteral("BarCode"));
    InsertAsRead(names, QStringLiteral("GdsName"));
    trans.commit();
}
