#include "customer/receipt_points.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "customer/points_ledger.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/dialect.h"
#include "db/month_tables.h"
#include "platform/services.h"
#include "slips/credit_repayment.h"
#include "slips/text_date_routines.h"

std::optional<ReceiptBarcode> ParseReceiptBarcode(const QString& digits)
{
    if (digits.size() != 14)
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    ReceiptBarcode b;
    b.year = int16_t(2000 + digits.mid(0, 2).toInt());
    b.month = int16_t(digits.mid(2, 2).toInt());
    b.day = int16_t(digits.mid(4, 2).toInt());
    b.chtNo = digits.mid(6, 6).toInt();
    b.check = int16_t(digits.mid(12, 2).toInt());
    return b;
}

bool ReceiptTableExists(const QString& prefix, int16_t yymm)
{
    // Code 0 would ask after the unsuffixed table, which every store has.
    return yymm > 0 && ExistsPanChitTable(prefix, yymm, 0) != 0;
}

PointsReceiptRec LoadReceiptForPoints(int16_t year, int16_t month, int16_t day, int32_t chtNo, Connection& customerConn)
{
    PointsReceiptRec r{year, month, day, chtNo, {}, {}, {}, 0, {}, false};
    if (year == 0 || month == 0 || day == 0 || chtNo == 0)
        return r;
    // The check and the read name one table: a month past December would give a code of another
    // month or 0 (month 100 of 2000), and 0 names the unsuffixed table.
    const int16_t code = month >= 1 && month <= 12 ? MonthCode(year, month) : int16_t(0);
    if (!ReceiptTableExists(QString(), code)) {
        r.noMonthTable = true;
        return r;
    }
    const Recordset rs = MainConn.query(QStringLiteral("SELECT PctHab, PctChk, PctCstKey FROM ")
                                            + MonthTableName(QString(), QStringLiteral("PanChit"), code)
                                            + QStringLiteral(" WHERE PctYear=? AND PctMon=? AND PctDay=? AND PctChtNo=?"),
                                        {year, month, day, chtNo});
    if (rs.eof())
        return r;
    r.amount = CurNz(rs.value(0));
    r.points = CurNz(rs.value(1));
    r.cstKey = CurNz(rs.value(2));
    if (!r.cstKey.isZero()) {
        const Recordset c = customerConn.query(QStringLiteral("SELECT CcdNo, CcdName FROM CstCode WHERE CcdKey=?"), {r.cstKey});
        if (!c.eof()) {
            r.cstNo = ToInt32(CurNz(c.value(0)));
            r.cstName = StrNz(c.value(1));
        }
    }
    return r;
}

PointsCustomerRec LoadCustomerForPoints(Connection& conn, int mode, int32_t number, const QString& text,
                                        const PointsReceiptRec& receipt)
{
    PointsCustomerRec c;
    QString where;
    SqlArgs args;
    if (mode == 0) {
        if (number == 0)
            return c;
        where = QStringLiteral("CcdNo=?");
        args = {number};
    } else if (mode == 1) {
        if (text.isEmpty())
            return c;
        where = QStringLiteral("CcdBarcode=?");
        args = {text};
    } else {
        where = QStringLiteral("CcdNo=? OR CcdBarcode=?");
        args = {ParseLongText(text), text};
    }
    const Recordset rs = conn.query(QStringLiteral("SELECT * FROM CstCode WHERE ") + where + QStringLiteral(" ORDER BY CcdKey"), args);
    if (rs.eof())
        return c;
    c.key = CurNz(rs.value(QStringLiteral("CcdKey")));
    c.number = ToInt32(CurNz(rs.value(QStringLiteral("CcdNo"))));
    c.barcode = StrNz(rs.value(QStringLiteral("CcdBarcode")));
    c.name = StrNz(rs.value(QStringLiteral("CcdName")));
    c.tel = StrNz(rs.value(QStringLiteral("CcdTel")));
    c.hp = StrNz(rs.value(QStringLiteral("CcdHp")));
    c.juso = StrNz(rs.value(QStringLiteral("CcdJuso")));
    c.company = StrNz(rs.value(QStringLiteral("CcdEMail")));
    c.prevAmount = CurNz(rs.value(QStringLiteral("CcdVelda")));
    c.prevPoints = CurNz(rs.value(QStringLiteral("CcdJumsu")));
    c.addAmount = receipt.amount;
    c.addPoints = receipt.points;
    c.newAmount = c.prevAmount + c.addAmount;
    c.newPoints = c.prevPoints + c.addPoints;
    return c;
}

QString ReceiptPostingRefusal(const PointsReceiptRec& r, const PointsCustomerRec& c, int16_t workYear, int16_t workMonth)
{
    if (r.chtNo == 0)
        return QStringLiteral("* 판매 전표가 없습니다 ..... !");
    if (r.points.isZero())
        return QStringLiteral("* 판매 포인트가 없습니다 ..... !");
    if (!r.cstKey.isZero())
        return QStringLiteral("* 이미 등록한 전표입니다 ..... !");
    if (c.key.isZero() || c.number == 0)
        return QStringLiteral("* 고객을 선택 하십시오 ..... !");
    const int16_t y = workMonth == 1 ? int16_t(workYear - 1) : workYear;
    const int16_t m = workMonth == 1 ? int16_t(12) : int16_t(workMonth - 1);
    if (FormatDateText(r.year, r.month, r.day, 0, 0) < FormatDateText(y, m, 1, 0, 0))
        return QStringLiteral("* 기일경과 (당월,전월만 해당됨) ..... !");
    return {};
}

ReceiptPosting PostReceiptPoints(const PointsReceiptRec& r, const PointsCustomerRec& c, bool server)
{
    const QDateTime now = platform::Now();
    const QString yymm = FormatYymm(r.year, r.month);
    LedgerPosting p;
    p.cstKey = c.key;
    p.amount = r.amount;
    p.points = r.points;
    p.date = now.toString(QStringLiteral("yyyyMMdd"));
    p.time = now.toString(QStringLiteral("HHmmss"));
    p.goods = CutWidth(QStringLiteral("고객점수추가(영수증)"), 30);
    p.person = LedgerCashierText();
    p.memo = CutWidth(QStringLiteral("Pos[%1]").arg(PosSettings.giSetPosNo), 30);
    p.kind = 1;
    // The running totals count sales, not returns.
    p.runningAmount = r.amount > Currency() ? r.amount : Currency();
    p.runningPoints = r.points > Currency() ? r.points : Currency();
    p.setLastDate = false;
    Connection& customers = server ? CstServerConn : MainConn;
    if (server) {
        p.table = QStringLiteral("CstWnjgT") + yymm;
        p.comNo = CstServerSettings.SupTrsNo;
    }
    TransScope main(MainConn);
    std::optional<TransScope> other;
    if (server)
        other.emplace(CstServerConn);
    // The receipt as loaded may have been taken by another terminal since: only a receipt still
    // unattached is taken, and then by this posting alone.
    const int taken = MainConn.execute(QStringLiteral("UPDATE PanChit") + yymm
                                           + QStringLiteral(" SET PctCstKey=? WHERE PctYear=? AND PctMon=? AND PctDay=? "
                                                            "AND PctChtNo=? AND COALESCE(PctCstKey,0)=0"),
                                       {c.key, r.year, r.month, r.day, r.chtNo});
    if (taken == 0)
        return ReceiptPosting::AlreadyRegistered;   // both roll back
    if (!PostLedger(customers, p).written)
        return ReceiptPosting::CustomerGone;   // both roll back
    main.commit();
    if (other)
        other->commit();
    return ReceiptPosting::Posted;
}
