#include "exchange/resend_day.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "db/month_tables.h"
#include "slips/audit_records.h"
#include "slips/card_log.h"
#include "slips/customer_totals.h"
#include "slips/delivery_record.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/key_lookups.h"
#include "slips/money_slip.h"
#include "slips/record_fields.h"
#include "slips/sale_id.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/slip_mark.h"
#include "slips/slip_values.h"

#include <QHash>
#include <cmath>

using namespace slips;

namespace {

void ClearResendRecords()
{
    ClearPanChitRec();
    ClearPanGodsRec();
    ClearPanChitTRec();
    ClearPanGodsTRec();
    ClearWatChitRec();
    ClearWatGodsRec();
    ClearPanListRec();
    ClearPanListTRec();
    ClearPanCardRec();
    ClearDlvChitRec();
    ClearCurrentCstRec();
    ClearCardLogRec();
    ClearPosLogsRec();
    ClearPanMoneyRec();
}

// The slip's own customer as the main database holds it now, or none.
void LoadSlipCustomer(Currency key)
{
    ClearCurrentCstRec();
    if (key == Currency())
        return;
    const Recordset rs = MainConn.queryKept(QStringLiteral("Select * From CstCode Where CcdKey=?"), {BoundValue(key)});
    if (rs.recordCount() > 0)
        ReadCurrentCstRec(rs);
}

// Rows of the day's slips (lines or tender lists) read in one statement, ordered by slip number,
// and walked beside the slips, which come in the same order.
class DayRows {
public:
    DayRows(const QString& table, const QString& prefix, const QString& order, const QString& date)
        : number_(prefix + QStringLiteral("ChtNo")),
          rows_(PosConn.query(QStringLiteral("Select * From ") + table + QStringLiteral(" Where ") + prefix
                                  + QStringLiteral("Date=? Order By ") + number_ + QStringLiteral(", ") + order,
                              {date}))
    {
    }
    // Past the rows of slips numbered below no; true while the row at hand is slip no's.
    bool at(int64_t no)
    {
        while (!rows_.eof() && rows_.getInt64(number_) < no)
            rows_.moveNext();
        return !rows_.eof() && rows_.getInt64(number_) == no;
    }
    Recordset& rows() { return rows_; }

private:
    QString number_;
    Recordset rows_;
};

// One slip of the header row into the records, from the terminal's copies.
void LoadSlip(const Recordset& header, DayRows& lines, DayRows& lists)
{
    ClearResendRecords();
    // The sale write marks it sent by where it goes: offline, onto the terminal's own file, the
    // upload sends it later.
    ReadPanChitRec(header);
    const int64_t no = PanChitRec.PctChtNo;
    for (int line = 1; line <= kLastLine && lines.at(no); ++line, lines.rows().moveNext())
        ReadPanGodsRec(lines.rows(), line);
    if (lists.at(no))
        ReadPanListRec(lists.rows());
}

// The customer's visit, sale and points of this slip, as increments over the stored row: other
// terminals may be counting the same customer meanwhile.
void RaiseCustomerTotals(Currency key)
{
    LoadSlipCustomer(key);
    if (CurrentCstRec.CcdKey == Currency())
        return;
    CstCodeRow& c = CurrentCstRec;
    c.CcdTcnt = c.CcdTcnt + Currency::fromInt(1);
    c.CcdCnt = c.CcdCnt + Currency::fromInt(1);
    c.CcdTvelda = c.CcdTvelda + PanListRec.PclGum01;
    c.CcdVelda = c.CcdVelda + PanListRec.PclGum01;
    c.CcdTjumsu = c.CcdTjumsu + PanListRec.PclGum02;
    c.CcdJumsu = c.CcdJumsu + PanListRec.PclGum02;
    MainConn.execute(gsCstCodeIncSql());
    CstTotalsSent(MainConn);
}

// What tells one slip of a terminal's day from another on either database, whatever its number:
// its write stamp to the second and its total. Not its customer: one registered on main's slip
// after the sale (receipt points) is not on the terminal's copy.
QString SlipStamp(const Recordset& rs)
{
    return ReadSlipMark(rs, true, false).key();
}

// The main database's slips of this terminal and day, by stamp, with how many hold each.
QHash<QString, int> SlipsOnMain(const QString& date, const QString& suffix)
{
    QHash<QString, int> held;
    const QString table = QStringLiteral("PanChit") + suffix;
    if (!TableExists(MainConn, table))
        return held;
    for (Recordset rs = MainConn.query(QStringLiteral("Select PctDate, PctPosNo, PctWrtdate, PctWrttime, PctHab From ") + table
                                           + QStringLiteral(" Where PctDate=? And PctPosNo=?"),
                                       {date, BoundValue(PosSettings.giSetPosNo)});
         !rs.eof(); rs.moveNext())
        ++held[SlipStamp(rs)];
    return held;
}

// The work date moved to each slip's day for the writer and put back as it was.
class WorkDateKept {
public:
    WorkDateKept() : saved_(WorkDate) {}
    ~WorkDateKept() { WorkDate = saved_; }
    WorkDateKept(const WorkDateKept&) = delete;
    WorkDateKept& operator=(const WorkDateKept&) = delete;

private:
    WorkDateRec saved_;
};

// Writes the loaded slip (with its sale's id, when it has one); "" or why it failed.
QString WriteSlip(bool withCustomerTotals, const QString& saleId)
{
    const Currency customer = PanChitRec.PctCstKey;
    try {
        TransScope main(MainConn);
        TransScope pos(PosConn);
        LoadSlipCustomer(customer);
        QString failed;
        {
            WorkDateKept kept;
            const QString& d = PanChitRec.PctDate;
            WorkDate = {int16_t(d.left(4).toInt()), int16_t(d.mid(4, 2).toInt()), int16_t(d.mid(6, 2).toInt())};
            failed = gsPanChitInsert(1, 1);
        }
        if (!failed.isEmpty())
            return failed;
        const PanChitRow& h = PanChitRec;
        RecordSaleId(MainConn, saleId, SaleSlipKind::Slip,
                     {h.PctDate.mid(2, 4), h.PctDate, h.PctChtNo, h.PctPosNo, h.PctWrtdate, h.PctWrttime});
        if (withCustomerTotals)
            RaiseCustomerTotals(customer);
        main.commit();
        pos.commit();
        return QString();
    } catch (const PosError& e) {
        return QStringLiteral("[DataSendPanIns:") + QString::number(e.number()) + u':' + e.description() + u']';
    }
}

} // namespace

int DaySlipsOnMain(const QDate& day)
{
    if (PosSettings.gsSetMainDB.isEmpty() || PosSettings.gsSetPosDB.isEmpty())
        return 0;
    const QString table = QStringLiteral("PanChit") + MonthSuffix(MonthCode(day.year(), day.month()));
    if (!TableExists(MainConn, table))
        return 0;
    return MainConn
        .query(QStringLiteral("Select count(*) From ") + table + QStringLiteral(" Where PctDate=? And PctPosNo=?"),
               {day.toString(QStringLiteral("yyyyMMdd")), BoundValue(PosSettings.giSetPosNo)})
        .getInt(0);
}

ResendDayResult ResendDay(const QDate& day, bool withCustomerTotals, const std::function<void(int percent)>& progress)
{
    ResendDayResult r;
    if (PosSettings.gsSetMainDB.isEmpty() || PosSettings.gsSetPosDB.isEmpty())
        return r;
    WorkDateKept kept;
    const QString suffix = MonthSuffix(MonthCode(day.year(), day.month()));
    try {
        if (!TableExists(PosConn, QStringLiteral("PanChitT") + suffix))
            return r;
        // Fetched whole: the writer runs on the same link when the terminal is offline.
        Recordset slips = PosConn.query(QStringLiteral("Select * From PanChitT") + suffix
                                                  + QStringLiteral(" Where PctDate=? Order By PctChtNo"),
                                              {day.toString(QStringLiteral("yyyyMMdd"))});
        r.Slips = slips.recordCount();
        // A slip main holds already (sent by an earlier run, or with its sale) is not sent again.
        const QString date = day.toString(QStringLiteral("yyyyMMdd"));
        QHash<QString, int> held = SlipsOnMain(date, suffix);
        DayRows lines(QStringLiteral("PanGodsT") + suffix, QStringLiteral("Pcg"), QStringLiteral("PcgSeqNo"), date);
        DayRows lists(QStringLiteral("PanListT") + suffix, QStringLiteral("Pcl"), QStringLiteral("PclSel"), date);
        // What every slip of the day would read alike (the settings, the cashier, the partner,
        // the minute's taken numbers) is read once for the run.
        RegistrySnapshotScope registry;
        KeptRunReads reads;
        for (int i = 1; !slips.eof(); ++i, slips.moveNext()) {
            int& there = held[SlipStamp(slips)];
            // A sale with an id is on main by that id alone; one written before ids by its stamp.
            const QString saleId = SaleIdOf(PosConn, SaleSlipKind::Copy, suffix, date, slips.getInt(QStringLiteral("PctChtNo")));
            const bool onMain = saleId.isEmpty() ? there > 0 : SaleOnMain(MainConn, saleId).has_value();
            if (onMain) {
                if (there > 0)
                    --there;
                ++r.OnMain;
            } else {
                LoadSlip(slips, lines, lists);
                r.Error = WriteSlip(withCustomerTotals, saleId);
                if (!r.Error.isEmpty())
                    return r;
                ++r.Sent;
            }
            if (progress)
                progress(int(std::lround(i * 100.0 / r.Slips)));
        }
    } catch (const PosError& e) {
        r.Error = QStringLiteral("[DataSendPanIns:") + QString::number(e.number()) + u':' + e.description() + u']';
        return r;
    }
    ClearResendRecords();
    return r;
}
