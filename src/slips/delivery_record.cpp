/*
 * Builds the record of one delivery slip in the shared DlvChitRec and stores it in the DlvChit
 * table of the sale's month. WriteDeliveryChit has FillDeliveryChitRecord fill the record, checks
 * that the sale is not there yet and inserts it. CurrentCstRec must already hold the customer, and
 * LoginUser and PosSettings the cashier and terminal, because the fill copies from them. When the
 * write reports false, RecordedDeliveryChitPosNo finds the terminal that holds the sale and
 * DeliveryChitTakenText words the message.
 */
#include "slips/delivery_record.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "platform/services.h"
#include "slips/goods_customer_records.h"
#include "slips/slip_reader.h"
#include "slips/slip_values.h"

DlvChitRow DlvChitRec;

void ClearDlvChitRec() { DlvChitRec = DlvChitRow{}; }
void ReadDlvChitRec(const Recordset& row) { slips::ReadRow(row, DlvChitRec); }

namespace {

// The column list of the insert, in the record's field order.
QString ColumnList()
{
    // The names come from walking the record's own field list, and the insert pairs them with the
    // values of slips::RowArgs by position, so the two must keep one order.
    QStringList names;
    DlvChitRow::each(DlvChitRec, [&](const char* name, const auto&) { names << QLatin1String(name); });
    return names.join(QStringLiteral(", "));
}

} // namespace

void FillDeliveryChitRecord(const QString& saleDate, int32_t chtNo, Currency total)
{
    // Checked before the record is cleared, so a rejected date leaves the previous DlvChitRec
    // untouched. The slicing below relies on it: "20240315" gives year 2024, month 3, day 15.
    if (saleDate.size() != 8 || !IsAllDigits(saleDate))
        throw PosError(kErrInvalidCall, QStringLiteral("Invalid sale date (%1)").arg(saleDate));
    const CstCodeRow& c = CurrentCstRec;
    ClearDlvChitRec();
    DlvChitRow& r = DlvChitRec;
    r.DlvYear = int16_t(saleDate.left(4).toInt());
    r.DlvMon = int16_t(saleDate.mid(4, 2).toInt());
    r.DlvDay = int16_t(saleDate.mid(6, 2).toInt());
    r.DlvDate = saleDate;
    r.DlvNo = chtNo;
    r.DlvPosNo = PosSettings.giSetPosNo;
    r.DlvPsnKey = LoginUser.LogPsnKey;
    r.DlvBdlKey = c.CcdNo;
    r.DlvCstKey = c.CcdKey;
    r.DlvHab = total;
    QString name = c.CcdName;
    if (!c.CcdEMail.isEmpty())
        name += u'[' + c.CcdEMail + u']';
    // The cut falls on the joined text, so a long name loses the end of its bracketed part first.
    // Trimming comes after the cut, which can itself leave a blank at the end.
    r.DlvName = TrimBlanks(CutWidth(name, 30));
    // The customer's texts fit their own columns; cut all the same, as the writers cut texts.
    r.DlvTele = CutWidth(c.CcdBarcode, 20);
    r.DlvPost = CutWidth(TrimBlanks(c.CcdPost), 6);
    r.DlvJuso = CutWidth(TrimBlanks(c.CcdJuso), 50);
    // One reading of the clock serves both fields, so date and time belong together even at
    // midnight. They tell when the record was filled, which may be another day than the sale date.
    const QDateTime now = platform::Now();
    r.DlvWrtDate = now.toString(QStringLiteral("yyyyMMdd"));
    r.DlvWrtTime = now.toString(QStringLiteral("HHmmss"));
    r.DlvSss5 = c.CcdDegree;
}

bool WriteDeliveryChit(const QString& saleDate, int32_t chtNo, Currency total)
{
    FillDeliveryChitRecord(saleDate, chtNo, total);
    const DlvChitRow& r = DlvChitRec;
    // The table of the sale's month, not of the work date or of today.
    const QString table = MonthTableName(QString(), QStringLiteral("DlvChit"), MonthCode(r.DlvYear, r.DlvMon));
    Recordset rs;
    // The terminal is left out of the condition, so a row written by a different terminal counts
    // as found too.
    const int32_t found = RsOpen(MainConn, rs,
                                 QStringLiteral(" SELECT DlvNo FROM ") + table
                                     + QStringLiteral(" WHERE DlvYear=? AND DlvMon=? AND DlvDay=? AND DlvNo=? "),
                                 {r.DlvYear, r.DlvMon, r.DlvDay, r.DlvNo});
    RsClose(rs);
    if (found > 0)
        return false;
    const SqlArgs args = slips::RowArgs(r);
    try {
        // The table and column names are put into the text, while the values go in as bound
        // arguments, one placeholder for each.
        MainConn.execute(QStringLiteral(" INSERT INTO ") + table + QStringLiteral(" ( ") + ColumnList()
                             + QStringLiteral(" ) VALUES ( ") + slips::Placeholders(args.size()) + QStringLiteral(" ) "),
                         args);
    } catch (const PosError& e) {
        // Another terminal recorded the same sale between the check and the insert.
        if (e.kind() == PosError::UniqueViolation)
            return false;
        throw;
    }
    return true;
}

std::optional<int32_t> RecordedDeliveryChitPosNo(const QString& saleDate, int32_t chtNo)
{
    if (saleDate.size() != 8 || !IsAllDigits(saleDate))
        throw PosError(kErrInvalidCall, QStringLiteral("Invalid sale date (%1)").arg(saleDate));
    // The month is taken from the sale date itself, so this looks in the same table
    // WriteDeliveryChit chose: "20240315" leads to the table of month 3 of 2024.
    const QString table = MonthTableName(QString(), QStringLiteral("DlvChit"),
                                         MonthCode(saleDate.left(4).toInt(), saleDate.mid(4, 2).toInt()));
    Recordset rs;
    const int32_t found = RsOpen(MainConn, rs,
                                 QStringLiteral(" SELECT DlvPosNo FROM ") + table
                                     + QStringLiteral(" WHERE DlvYear=? AND DlvMon=? AND DlvDay=? AND DlvNo=? "),
                                 {saleDate.left(4).toInt(), saleDate.mid(4, 2).toInt(), saleDate.mid(6, 2).toInt(), chtNo});
    // The column may be read only when a row came back.
    if (found == 0)
        return std::nullopt;
    return rs.getInt(0);
}

QString DeliveryChitTakenText(int32_t posNo)
{
    return QStringLiteral("같은 날짜, 같은 번호의 배달전표가 %1번 계산대에서 이미 기록되어 있습니다.\r\n"
                          "배달전표는 인쇄되었지만 이 계산대의 배달 기록은 남지 않았습니다.")
        .arg(posNo);
}
