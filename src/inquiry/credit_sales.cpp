/*
 * Reads the work date's slips from the month tables of PanChit and PanGods. CreditSalesOfDay runs
 * one query and hands its rows to the caller, touching no shared record. PickCreditSale works
 * through the shared slip records: it clears them, loads one slip and judges the loaded header. A
 * picked slip stays in the records with the preset number, its flag and CreditPickTrsNo set; a
 * refused one is wiped and leaves those three as they were.
 */
#include "inquiry/credit_sales.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "screen/sale_window_results.h"
#include "slips/closing_totals.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/slip_values.h"

namespace {

// Both functions go through here, so they read the same month as WorkDate. The name is joined into
// the SQL text, since a table name cannot be a bound value.
QString WorkTable(const char* base)
{
    return MonthTableName(QString(), QString::fromLatin1(base), MonthCode(WorkDate.Year, WorkDate.Month));
}

} // namespace

std::vector<CreditSaleRow> CreditSalesOfDay()
{
    // The loop below reads by position, 0 (PctWrtTime) to 16 (PctCard): a column put in the middle
    // of this Select shifts each read after it.
    Recordset rs = MainConn.query(
        QStringLiteral(" Select A.PctWrtTime, A.PctHab, A.PctDate, A.PctChtNo, A.PctRGum, A.PctCGum, B.TcdNo, "
                       "B.TcdName, C.CcdName, C.CcdEmail, A.PctCardNo, A.PctCdGubun, A.PctCmitNo, A.PctCmitDate, "
                       "A.PctGaMyNo, A.PctMoney, A.PctCard From ")
            + WorkTable("PanChit")
            + QStringLiteral(" A Left Outer Join TrsCode B On A.PctTrsKey=B.TcdKey "
                             "Left Outer Join CstCode C On A.PctCstKey=C.CcdKey "
                             "Where A.PctDate=? And A.PctPosNo=? And A.PctPsnKey=? And A.PctOisang<>0 "
                             "And A.PctSss2=0 Order By A.PctWrtTime DESC, A.PctChtNo DESC "),
        {WorkDateText(WorkDate), int(PosSettings.giSetPosNo), LoginUser.LogPsnKey});
    std::vector<CreditSaleRow> rows;
    for (; !rs.eof(); rs.moveNext()) {
        CreditSaleRow r;
        r.WrtTime = StrNz(rs.value(0));
        r.Hab = CurNz(rs.value(1));
        r.Date = StrNz(rs.value(2));
        r.ChtNo = rs.getInt(3);
        r.RGum = CurNz(rs.value(4));
        r.CGum = CurNz(rs.value(5));
        r.TcdNo = CurNz(rs.value(6));
        r.TcdName = StrNz(rs.value(7));
        r.CcdName = StrNz(rs.value(8));
        r.CcdEmail = StrNz(rs.value(9));
        r.CardNo = StrNz(rs.value(10));
        r.CdGubun = StrNz(rs.value(11));
        r.CmitNo = StrNz(rs.value(12));
        r.CmitDate = StrNz(rs.value(13));
        r.GaMyNo = StrNz(rs.value(14));
        r.Money = CurNz(rs.value(15));
        r.Card = CurNz(rs.value(16));
        rows.push_back(r);
    }
    return rows;
}

bool PickCreditSale(int32_t chtNo, Currency trsNo)
{
    ClearPanChitRec();
    ClearPanGodsRec();
    const QString date = WorkDateText(WorkDate);
    const Recordset head = MainConn.query(
        QStringLiteral(" Select * From ") + WorkTable("PanChit") + QStringLiteral(" Where PctDate=? And PctChtNo=? "),
        {date, chtNo});
    if (!head.eof()) {
        ReadPanChitRec(head);
        Recordset lines = MainConn.query(QStringLiteral(" Select * From ") + WorkTable("PanGods")
                                             + QStringLiteral(" Where PcgDate=? And PcgChtNo=? Order By PcgSeqNo "),
                                         {date, chtNo});
        // The slot follows the sort order, not PcgSeqNo itself: lines numbered 1, 3 and 4 land in
        // slots 1, 2 and 3. Lines past kLastLine are not loaded.
        for (int i = 1; i <= slips::kLastLine && !lines.eof(); ++i, lines.moveNext())
            ReadPanGodsRec(lines, i);
    }
    // A slip that was not found leaves the cleared header, so its number is still 0 and the second
    // test refuses it.
    if (PanChitRec.PctCard.isZero() && PanChitRec.PctChtNo != 0) {
        PresetChtNo = chtNo;
        PresetChtFlag = 1;
        CreditPickTrsNo = trsNo;
        return true;
    }
    // Nothing of a refused slip may stay behind for the next sale.
    ClearPanChitRec();
    ClearPanGodsRec();
    return false;
}
