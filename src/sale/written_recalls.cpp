#include "sale/written_recalls.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "lookup/frm_pan_card_seek.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "print/receipt_text.h"
#include "sale/bundle_rules.h"
#include "sale/frm_main.h"
#include "sale/goods_replay.h"
#include "sale/key_dispatch.h"
#include "sale/key_steps.h"
#include "sale/line_keys.h"
#include "sale/line_pricing.h"
#include "sale/recall_panels.h"
#include "sale/sale_clear.h"
#include "sale/sale_grid.h"
#include "sale/sale_totals_calc.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/record_fields.h"
#include "slips/sale_records.h"
#include "slips/text_date_routines.h"
#include "ui/grid_routines.h"
#include "ui/window_routines.h"

#include <QDebug>
#include <QLabel>
#include <optional>

namespace {

using platform::SpreadGrid;
using slips::kLastLine;

QString DateText(const WorkDateRec& d)
{
    return QStringLiteral("%1%2%3")
        .arg(d.Year, 4, 10, QLatin1Char('0'))
        .arg(d.Month, 2, 10, QLatin1Char('0'))
        .arg(d.Day, 2, 10, QLatin1Char('0'));
}

bool AllDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A slip number of the first two forms: 1 to 999999, else 0.
int32_t SlipNumberInRange(double v)
{
    return (v >= 1 && v <= 999999) ? int32_t(v) : 0;
}

// While a recall runs the return entry is off and the screen's inputs are disabled; whatever way
// it ends, both come back, the grid has the focus and the cursor stands after the lines entered.
class RecallScope {
public:
    explicit RecallScope(frmMain& w) : w_(w), returnMode_(ReturnMode)
    {
        ReturnMode = 0;
        DisableControls(&w_);
    }
    ~RecallScope()
    {
        EnableControls(&w_);
        w_.FocusGrid();
        SetGridCell(*w_.vaSpread1, lines + 1, ColCode, SpreadGrid::ActionActiveCell);
        ReturnMode = returnMode_;
    }
    RecallScope(const RecallScope&) = delete;
    RecallScope& operator=(const RecallScope&) = delete;
    int16_t savedReturnMode() const { return returnMode_; }
    int lines = 0;     // record lines gone through (a skipped line keeps its row)
    int missing = 0;   // lines whose goods are gone

private:
    frmMain& w_;
    int16_t returnMode_;
};

struct EntryRules {
    bool byApproval = false;
    bool fillModifyPanel = false;
    bool negate = false;
};

void FillModifyPanelLabels(frmMain& w)
{
    const PanChitRow& c = PanChitRec;
    w.CwtChtDateLbl->setText(AtFormat(c.PctDate, QStringLiteral("@@@@.@@.@@")));
    w.CwtChtNoLbl->setText(QString::number(c.PctChtNo));
    w.CwtChtHabLbl->setText(FmtMoney(c.PctHab, 0));
    w.CwtChtMoneyLbl->setText(FmtMoney(c.PctHab - c.PctCard - c.PctOiSang - c.PctCSobi, 0));
    w.CwtChtCardLbl->setText(FmtMoney(c.PctCard, 0));
    w.CwtChtOisangLbl->setText(FmtMoney(c.PctOiSang, 0));
    w.CwtChtSobiLbl->setText(FmtMoney(c.PctCSobi, 0));
}

// A found slip (the header row in head) entered onto the grid; its lines are those of lineSql for
// the date and the header's slip number: records, panel labels, audit row,
// customer, lines read, card approval, account and price level, then every line.
void EnterFoundSlip(frmMain& w, const Recordset& head, Connection& conn, const QString& lineSql,
                    const QString& date, const EntryRules& rules, const ScalePrefixes& prefixes,
                    RecallScope& scope)
{
    SpreadGrid& grid = *w.vaSpread1;
    ClearPanChitRec();
    ClearPanGodsRec();
    ReadPanChitRec(head);
    const PanChitRow& c = PanChitRec;
    if (rules.fillModifyPanel)
        FillModifyPanelLabels(w);

    QString text = QString::number(c.PctChtNo) + u',' + c.PctHab.toString();
    if (rules.byApproval)
        text += u',' + c.PctCmitDate + u',' + c.PctCmitNo;
    WritePosLog(grid.activeRow(), rules.byApproval ? kLogRecallByApproval : kLogRecallBySlipNo, text);

    salekeys::DispatchCode(w, 1, GetCstBarcode(c.PctCstKey));

    Recordset rs;
    RsOpen(conn, rs, lineSql, {date, c.PctChtNo});
    for (int i = 1; i <= kLastLine && !rs.eof(); ++i, rs.moveNext())
        ReadPanGodsRec(rs, i);
    RsClose(rs);

    if (rules.byApproval) {
        ClearCardResult();
        CardApprovalResult.Instalments = ToInt16(ReadLeadingNumber(c.PctCdGubun));
        CardApprovalResult.ApprovalNo = c.PctCmitNo;
        CardApprovalResult.ApprovalDate = c.PctCmitDate;
    }

    RestoreAccountAndPriceLevel(w, c.PctTrsKey, Currency::fromInt(c.PctGaSel));

    for (int i = 1; i <= kLastLine; ++i) {
        const Currency key = PanGodsRec.PcgGdsKey[i];
        if (key.isZero())
            continue;
        scope.lines = i;
        // Goods deleted since the sale: the row stays empty rather than take other goods.
        if (!ReadReplayGoods(key)) {
            ++scope.missing;
            PaintBetweenLines();
            continue;
        }
        salekeys::DispatchCode(w, i, ReplayCode(GdsCodeRec, prefixes));
        const Currency qty = rules.negate ? -PanGodsRec.PcgSu[i] : PanGodsRec.PcgSu[i];
        const Currency amount = rules.negate ? -PanGodsRec.PcgGum[i] : PanGodsRec.PcgGum[i];
        GridSet(grid, i, ColQty, qty.toString());
        GridSet(grid, i, ColPrice, PanGodsRec.PcgDanga[i].toString());
        GridSet(grid, i, ColAmount, amount.toString());
        if (!rules.byApproval) {
            SetGridCell(grid, i, ColQty, SpreadGrid::ActionActiveCell);
            int enter = platform::vbKeyReturn;
            int shift = 0;
            SaleKeyDown(enter, shift);
        }
        for (QLabel* l : {w.lblOiip, w.lblCard, w.lblWait, w.lblBdl})
            platform::SetBackColor(l, platform::kWinWhite);
        if (rules.byApproval)
            platform::SetBackColor(w.lblCard, kReturnMarkColor);
        PaintBetweenLines();
    }
}

// A recall that failed part way leaves nothing of the slip: no lines, records, approval or panel
// figures that a payment or a modify job could take for the whole sale. The reload keeps the
// picked slip's records and only drops its lines.
void DropPartialRecall(frmMain& w, RecallScope& scope, bool wholeSlip)
{
    scope.lines = 0;
    try {
        if (wholeSlip) {
            ClearSale(w);
            ClearPanChitRec();
            ClearPanGodsRec();
            ClearModifyPanel(w);
        } else {
            ClearGrid(*w.vaSpread1);
        }
        RecalcTotals(w, 0);
    } catch (const PosError& e) {
        qWarning().noquote() << "recall: screen not cleared:" << e.description();
    }
}

// Runs a recall's body in its scope; a failure is shown once the screen is usable again. False
// when the body failed.
template <class Body>
bool RunRecall(frmMain& w, bool wholeSlip, Body&& body)
{
    std::optional<PosError> failure;
    int missing = 0;
    {
        RecallScope scope(w);
        try {
            body(scope);
        } catch (const PosError& e) {
            failure = e;
            DropPartialRecall(w, scope, wholeSlip);
        }
        missing = failure ? 0 : scope.missing;
    }
    if (failure)
        ShowFailure(QStringLiteral("전표를 불러오지 못했습니다. 다시 불러오십시오."), QStringLiteral("recall"), *failure, QString(),
                    platform::vbCritical);
    ReportLinesNotRestored(missing);
    return !failure;
}

} // namespace

SlipIdentification DecodeSlipIdentification(const QString& id, const WorkDateRec& workDate)
{
    SlipIdentification out;
    const QString work = DateText(workDate);
    const QString century = work.left(2);
    const int bytes = LenAnsi(id);
    if (bytes >= 7 && MidAnsi(id, 7, 1) == QStringLiteral("-")) {
        out.form = SlipIdForm::DateAndSlip;
        out.date = century + MidAnsi(id, 1, 6);
        out.chtNo = SlipNumberInRange(ReadLeadingNumber(MidAnsi(id, 8)));
    } else if (bytes <= 6) {
        out.form = SlipIdForm::WorkDateSlip;
        out.date = work;
        out.chtNo = SlipNumberInRange(ReadLeadingNumber(id));
    } else if (bytes == 14 || bytes == 13) {
        out.form = bytes == 14 ? SlipIdForm::Receipt : SlipIdForm::ScreenPrint;
        out.date = century + MidAnsi(id, 1, 6);
        const double v = ReadLeadingNumber(MidAnsi(id, 7, 6));
        out.chtNo = (v >= 0 && v <= 999999) ? int32_t(v) : 0;
    } else {
        return {};
    }
    // The date names the month table and its six characters come from the cashier.
    if (!AllDigits(out.date) || out.date.size() != 8)
        return {};
    if (out.chtNo == 0 && out.form != SlipIdForm::Receipt && out.form != SlipIdForm::ScreenPrint)
        return {};
    return out;
}

namespace {

QString SlipNotFoundText(const SlipIdentification& slip)
{
    const QString where = QStringLiteral("영수증 맨 아래의 식별번호(14자리)를 입력하십시오.");
    if (slip.form == SlipIdForm::None)
        return QStringLiteral("전표번호를 읽을 수 없습니다. ") + where;
    const QString day = slip.date.left(4) + u'.' + slip.date.mid(4, 2) + u'.' + slip.date.mid(6, 2);
    const QString missing = QStringLiteral("%1에 %2번 전표가 없습니다. ").arg(day).arg(slip.chtNo);
    // The cashier typed the receipt's number already: not asked for it again.
    if (slip.form != SlipIdForm::Receipt)
        return missing + where;
    if (PosOnLineMode != 1)
        return missing + QStringLiteral("오프라인에서는 이 포스의 전표만 찾습니다. 연결된 뒤 다시 입력하십시오.");
    return missing + QStringLiteral("영수증의 식별번호를 확인하십시오.");
}

// The month's tables of written slips, by where they are held: main's; offline also the
// terminal's copies (on the one local link), which alone hold a sale written while the link to
// main was up.
std::vector<std::pair<QString, QString>> WrittenSlipTables(const QString& yymm)
{
    std::vector<std::pair<QString, QString>> out;
    if (TableExists(MainConn, QStringLiteral("PanChit") + yymm))
        out.emplace_back(QStringLiteral("PanChit") + yymm, QStringLiteral("PanGods") + yymm);
    if (PosOnLineMode != 1 && TableExists(MainConn, QStringLiteral("PanChitT") + yymm))
        out.emplace_back(QStringLiteral("PanChitT") + yymm, QStringLiteral("PanGodsT") + yymm);
    return out;
}

} // namespace

void RecallBySlipNo(frmMain& w, const QString& id)
{
    // A number that finds nothing is told: an empty grid alone looks like a recall that worked.
    std::optional<QString> notFound;
    const bool ran = RunRecall(w, true, [&](RecallScope& scope) {
        const ScalePrefixes prefixes = ReadScalePrefixes();
        const SlipIdentification slip = DecodeSlipIdentification(id, WorkDate);
        notFound = SlipNotFoundText(slip);
        if (slip.form == SlipIdForm::None)
            return;
        const bool screenPrint = slip.form == SlipIdForm::ScreenPrint;
        const QString yymm = slip.date.mid(2, 4);
        Connection& conn = screenPrint ? PosConn : MainConn;
        const auto tables = screenPrint ? std::vector<std::pair<QString, QString>>{{QStringLiteral("PanChitP"), QStringLiteral("PanGodsP")}}
                                        : WrittenSlipTables(yymm);
        for (const auto& [chit, gods] : tables) {
            Recordset head;
            const bool found = RsOpen(conn, head, QStringLiteral(" Select * From ") + chit
                                                      + QStringLiteral(" Where PctDate=? And PctChtNo =? "),
                                      {slip.date, slip.chtNo})
                > 0;
            if (found) {
                EnterFoundSlip(w, head, conn,
                               QStringLiteral(" Select * From ") + gods
                                   + QStringLiteral(" Where PcgDate=? And PcgChtNo=? Order By PcgSeqNo "),
                               slip.date,
                               {false, !screenPrint, scope.savedReturnMode() == 1}, prefixes, scope);
                ClearPanChitRec();
                ClearPanGodsRec();
                notFound.reset();
            }
            RsClose(head);
            if (found)
                break;
        }
        RecalcTotals(w, 0);
    });
    if (ran && notFound && !id.trimmed().isEmpty())
        platform::MsgBox(*notFound, platform::vbInformation, QStringLiteral("전표조회"));
}

void RecallByApproval(frmMain& w, const QString& approvalNo)
{
    const QString date = DateText(WorkDate);
    std::vector<std::pair<QString, QString>> tables;
    try {
        tables = WrittenSlipTables(date.mid(2, 4));
        if (tables.empty())
            return;
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("승인번호로 전표를 찾지 못했습니다. 다시 불러오십시오."), QStringLiteral("RecallByApproval"), e, QString(),
                    platform::vbCritical);
        return;
    }
    RunRecall(w, true, [&](RecallScope& scope) {
        const ScalePrefixes prefixes = ReadScalePrefixes();
        for (const auto& [table, gods] : tables) {
            const QString seek = QStringLiteral(" Select * From ") + table
                                 + QStringLiteral(" Where PctDate=? And PctCmitNo=? And PctHab>0 Order By PctDate, PctChtNo ");
            Recordset head;
            int32_t found = RsOpen(MainConn, head, seek, {date, approvalNo});
            if (found > 1) {
                CardSeekParams.SeekSql = seek;
                CardSeekParams.SeekArgs = {date, approvalNo};
                const int32_t chosen = ShowCardSeek(&w);
                RsClose(head);
                found = RsOpen(MainConn, head,
                               QStringLiteral(" Select * From ") + table
                                   + QStringLiteral(" Where PctDate=? And PctChtNo=? And PctCmitNo =? And PctHab>0 "),
                               {date, chosen, approvalNo});
            }
            if (found > 0)
                EnterFoundSlip(w, head, MainConn,
                               QStringLiteral("Select * From ") + gods
                                   + QStringLiteral(" Where PcgDate=? And PcgChtNo=? Order By PcgSeqNo "),
                               date, {true, false, true}, prefixes, scope);
            RsClose(head);
            if (found > 0)
                break;
        }
        ApplyBundleRules(*w.vaSpread1);
        RecalcTotals(w, 0);
    });
}

void LoadSaleLinesToGrid(frmMain& w)
{
    RunRecall(w, false, [&](RecallScope& scope) {
        SpreadGrid& grid = *w.vaSpread1;
        const ScalePrefixes prefixes = ReadScalePrefixes();
        for (int i = 1; i <= kLastLine; ++i) {
            const Currency key = PanGodsRec.PcgGdsKey[i];
            if (!key.isZero()) {
                if (!ReadReplayGoods(key)) {
                    // Goods deleted since the sale: the row stays empty rather than take other goods.
                    ++scope.missing;
                    scope.lines = i;
                    PaintBetweenLines();
                    continue;
                }
                salekeys::DispatchCode(w, i, ReplayCode(GdsCodeRec, prefixes));
                PriceLine(grid, i, Currency());
                GridSet(grid, i, ColQty, PanGodsRec.PcgSu[i].toString());
                GridSet(grid, i, ColPrice, PanGodsRec.PcgDanga[i].toString());
                GridSet(grid, i, ColAmount, PanGodsRec.PcgGum[i].toString());
                for (QLabel* l : {w.lblCard, w.lblWait, w.lblBdl})
                    platform::SetBackColor(l, platform::kWinWhite);
                platform::SetBackColor(w.lblOiip, kReturnMarkColor);
                // The last sale's change still shown and the first line not taken: nothing more.
                if (w.Label7->text() != QStringLiteral("합계") && GridHasLines(grid) == 0)
                    break;
                RecalcTotals(w, 0);
                scope.lines = i;
            }
            PaintBetweenLines();
        }
    });
}
