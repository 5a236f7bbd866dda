/*
 * Reads a recalled slip from the month tables on MainConn and leaves it in the current-sale
 * globals as a negated sale dated with the work date. The header is read first, because the card
 * result, the account row and the customer row are all looked up or built from its fields. The
 * tender row and the goods lines are found by the recalled date and number instead. Signs are
 * flipped only at the very end, so each step before that works with the amounts as stored. Nothing
 * is returned; callers pick the result up from the records.
 */
#include "slips/return_loader.h"

#include "core/session.h"
#include "core/sql_text.h"
#include "core/values.h"
#include "db/connection.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/record_fields.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/slip_reversal.h"
#include "slips/text_date_routines.h"
#include "slips/work_mode.h"

namespace {

// Flips the value in place. A second pass over the same field would restore its sign, so a field
// must stand in only one of the lists at the end of LoadReturnChit.
void Negate(Currency& v)
{
    v = -v;
}

} // namespace

void LoadReturnChit()
{
    const QString recalledDate = FormatDateText(RecalledSlip.Year, RecalledSlip.Month, RecalledSlip.Day, 0, 0);
    const QString workDate = FormatDateText(WorkDate.Year, WorkDate.Month, WorkDate.Day, 0, 0);
    // The tables are chosen by the slip's own month, not the work month: a date text of 20240315
    // gives 2403, hence PanChit2403.
    const QString yymm = recalledDate.mid(2, 4);
    const QString chtNo = QString::number(RecalledSlip.ChtNo);
    Recordset rs;

    // Emptied before the query, so a slip that is not found leaves a blank header and a default
    // ReturnedSlip instead of values from the previous sale.
    ClearPanChitRec();
    RecalledCardAmount = Currency();
    ReturnedSlip = ReversedSlip{};
    if (RsOpen(MainConn, rs,
               QStringLiteral(" SELECT * FROM PanChit") + yymm + QStringLiteral(" WHERE PctDate=?")
                   + QStringLiteral(" AND PctChtNo=") + chtNo + QStringLiteral(" "),
               {recalledDate})
        > 0) {
        ReadPanChitRec(rs);
        // The slip as stored: what its reversal's key names.
        ReturnedSlip = {recalledDate, RecalledSlip.ChtNo, PanChitRec.PctPosNo, PanChitRec.PctWrtdate.trimmed(),
                        PanChitRec.PctWrttime.trimmed(), PanChitRec.PctHab};
        // From here on the header belongs to a new slip: it takes the work date, and number 0
        // stands for not yet numbered. ReturnedSlip above keeps the old date and number.
        PanChitRec.PctYear = WorkDate.Year;
        PanChitRec.PctMon = WorkDate.Month;
        PanChitRec.PctDay = WorkDate.Day;
        PanChitRec.PctDate = workDate;
        PanChitRec.PctChtNo = 0;
        // Taken before the negation, so it keeps the stored sign: a card amount of 30000 stays
        // 30000 here while PctCard ends as -30000.
        RecalledCardAmount = PanChitRec.PctCard;
    }
    RsClose(rs);

    // A slip has one tender row per terminal, cashier and kind; the first by that key is taken.
    ClearPanListRec();
    if (RsOpen(MainConn, rs,
               QStringLiteral(" SELECT * FROM PanList") + yymm + QStringLiteral(" WHERE PclDate=?")
                   + QStringLiteral(" AND PclChtNo=") + chtNo + QStringLiteral(" ORDER BY PclPosNo, PclPsnKey, PclSel "),
               {recalledDate})
        > 0) {
        ReadPanListRec(rs);
        PanListRec.PclYear = WorkDate.Year;
        PanListRec.PclMon = WorkDate.Month;
        PanListRec.PclDay = WorkDate.Day;
        PanListRec.PclDate = workDate;
        PanListRec.PclChtNo = 0;
    }
    RsClose(rs);

    // The card result is rebuilt from the header's card fields, not from card rows. Its amount is
    // a separate copy, which is why it is negated on its own further down.
    ClearCardResult();
    CardApprovalResult.CardNo = PanChitRec.PctCardNo;
    CardApprovalResult.CardExpiry = PanChitRec.PctCardDate;
    CardApprovalResult.ApprovedAmount = PanChitRec.PctCard;
    CardApprovalResult.Instalments = ToInt16(CurNz(PanChitRec.PctCdGubun));
    CardApprovalResult.ApprovalNo = PanChitRec.PctCmitNo;
    CardApprovalResult.ApprovalDate = PanChitRec.PctCmitDate;

    // Lines in their written order, so the reversal prints and stores as the sale did.
    ClearPanGodsRec();
    SaleQuantityTotal = Currency();
    const int32_t lines = RsOpen(MainConn, rs,
                                 QStringLiteral("SELECT * FROM PanGods") + yymm + QStringLiteral(" WHERE PcgDate=?")
                                     + QStringLiteral(" AND PcgChtNo=") + chtNo + QStringLiteral(" ORDER BY PcgSeqNo "),
                                 {recalledDate});
    // Checked before the first line is read, so an oversized slip never fills part of PanGodsRec.
    // The recordset is closed here because the throw skips the RsClose after the loop.
    if (lines > slips::kLastLine) {
        RsClose(rs);
        throw PosError(kErrDbFail, QStringLiteral("전표의 상품이 %1줄을 넘습니다 (%2줄): %3-%4")
                                       .arg(slips::kLastLine)
                                       .arg(lines)
                                       .arg(recalledDate, chtNo));
    }
    for (int32_t line = 1; line <= lines; ++line) {
        rs.move(line - 1);
        ReadPanGodsRec(rs, line);
        PanGodsRec.PcgYear[line] = WorkDate.Year;
        PanGodsRec.PcgMon[line] = WorkDate.Month;
        PanGodsRec.PcgDay[line] = WorkDate.Day;
        PanGodsRec.PcgDate[line] = workDate;
        PanGodsRec.PcgChtNo[line] = 0;
        // Summed from the stored quantities: lines of 2 and 3 give 5, and the later negation of
        // PcgSu does not touch this total.
        SaleQuantityTotal += PanGodsRec.PcgSu[line];
    }
    RsClose(rs);

    // These defaults stand when the header's account key finds no row; the name is then the text
    // "0", not an empty one.
    SaleTrs.TcdKey = Currency();
    SaleTrs.TcdNo = Currency();
    SaleTrs.TcdName = QStringLiteral("0");
    if (RsOpen(MainConn, rs, QStringLiteral(" SELECT * FROM TrsCode WHERE TcdKey=") + PanChitRec.PctTrsKey.toString()
                                 + QStringLiteral(" "))
        > 0) {
        SaleTrs.TcdKey = rs.getMoney(QStringLiteral("TcdKey"));
        SaleTrs.TcdNo = rs.getMoney(QStringLiteral("TcdNo"));
        SaleTrs.TcdName = StrNz(rs.value(QStringLiteral("TcdName")));
    }
    RsClose(rs);

    // Cleared first so that a slip whose customer key finds no row does not keep the customer of
    // an earlier sale.
    ClearCurrentCstRec();
    if (RsOpen(MainConn, rs, QStringLiteral(" SELECT * FROM CstCode WHERE CcdKey=") + PanChitRec.PctCstKey.toString()
                                 + QStringLiteral(" "))
        > 0)
        ReadCurrentCstRec(rs);
    RsClose(rs);

    // Only the fields listed here change sign; the others keep what was stored. An amount added to
    // the record has to be added to the list if a reversal should flip it.
    for (Currency* v : {&PanChitRec.PctHab, &PanChitRec.PctTax, &PanChitRec.PctGum, &PanChitRec.PctBuga,
                        &PanChitRec.PctNtx, &PanChitRec.PctRGum, &PanChitRec.PctCGum, &PanChitRec.PctMoney,
                        &PanChitRec.PctDc, &PanChitRec.PctCard, &PanChitRec.PctOiSang, &PanChitRec.PctCSobi,
                        &PanChitRec.PctSss4})
        Negate(*v);
    for (Currency* v : {&PanListRec.PclJaSangPum, &PanListRec.PclTaSangPum, &PanListRec.PclGum01,
                        &PanListRec.PclGum02, &PanListRec.PclGum05, &PanListRec.PclGum06, &PanListRec.PclGum07})
        Negate(*v);
    Negate(CardApprovalResult.ApprovedAmount);
    for (int32_t line = 1; line <= lines; ++line) {
        const auto i = std::size_t(line);
        for (Currency* v : {&PanGodsRec.PcgSu[i], &PanGodsRec.PcgMoneysu[i], &PanGodsRec.PcgCardsu[i],
                            &PanGodsRec.PcgGum[i], &PanGodsRec.PcgMoneygum[i], &PanGodsRec.PcgCardgum[i],
                            &PanGodsRec.PcgDc[i]})
            Negate(*v);
    }
}
