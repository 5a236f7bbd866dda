#include "sale/holds.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "exchange/screen_exchange.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/account_panel.h"
#include "sale/charge_sale.h"
#include "sale/frm_main.h"
#include "sale/hold_loaders.h"
#include "sale/recall_panels.h"
#include "sale/sale_clear.h"
#include "sale/sale_fill.h"
#include "sale/sale_grid.h"
#include "sale/sale_totals_calc.h"
#include "sale/screen_print.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_doubt.h"
#include "slips/hold_records.h"
#include "slips/hold_save.h"
#include "slips/open_sales.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/slip_values.h"
#include "ui/device_routines.h"
#include "ui/grid_routines.h"
#include "ui/window_routines.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <optional>

using slips::kLastLine;

namespace {

// The steps of a key event run with their failures passed over: a failed step is skipped and the
// next one runs.
void Skip(const std::function<void()>& step)
{
    try {
        step();
    } catch (const PosError& e) {
        qWarning().noquote() << "sale step skipped:" << e.description();
    }
}

HoldRoadServices DefaultServices()
{
    HoldRoadServices s;
    s.CheckSaleTotal = [](frmMain& w) { return ::CheckSaleTotal(w); };
    s.LoadWatToGrid = ::LoadWatToGrid;
    s.LoadWatSpeedToGrid = ::LoadWatSpeedToGrid;
    s.LoadBdlToGrid = ::LoadBdlToGrid;
    s.LoadBdlSpeedToGrid = ::LoadBdlSpeedToGrid;
    s.ScreenGoodsPrint = [](frmMain& w) { return ::ScreenGoodsPrint(w); };
    return s;
}

void ScannerOff(frmMain& w)
{
    Skip([&] { w.ScanTimerOff(); });
    Skip([&] { w.ScannerPortClose(); });
}

void ScannerOn(frmMain& w)
{
    Skip([&] { w.ScannerPortOpen(); });
    Skip([&] { w.ScanTimerOn(); });
}

// ---- The save frame ----

// The hold records of one kind, kept so that a failed save leaves them as they were.
struct HoldRecords {
    WatChitRow watChit = WatChitRec;
    WatGodsLines watGods = WatGodsRec;
    WatGodsSpeedLines watSpeed = WatGodsSpeedRec;
    BdlChitRow bdlChit = BdlChitRec;
    BdlGodsLines bdlGods = BdlGodsRec;
    BdlGodsSpeedLines bdlSpeed = BdlGodsSpeedRec;
    void restore() const
    {
        WatChitRec = watChit;
        WatGodsRec = watGods;
        WatGodsSpeedRec = watSpeed;
        BdlChitRec = bdlChit;
        BdlGodsRec = bdlGods;
        BdlGodsSpeedRec = bdlSpeed;
    }
};

// The stored copy of a recalled hold goes before the sale is stored again, in the save's own
// transaction: a copy that cannot be found or taken away fails the save, so the sale is never
// stored twice.
void DeleteStoredCopy(HoldKind kind)
{
    if (kind == HoldKind::Held) {
        if (WatChitRec.WctChtNo != 0)
            DeleteHeldSaleByStamp(WatChitRec.WctWrtdate, WatChitRec.WctWrttime, WatChitRec.WctHab);
        return;
    }
    if (BdlChitRec.BctChtNo != 0)
        DeleteDeliveryByStamp(BdlChitRec.BctWrtdate, BdlChitRec.BctChtNo, BdlChitRec.BctWrttime, BdlChitRec.BctHab);
}

QString StepText(const QString& step, const PosError& e)
{
    return u'[' + step + u':' + QString::number(e.number()) + u':' + e.description() + u']';
}

// After the local COMMIT of a hold whose answer was lost: whether the hold it carried is stored,
// nullopt when that cannot be told. Told that it was not, the cashier would park the sale a second
// time.
std::optional<bool> StoredAfterDoubt(HoldKind kind)
{
    using slips::BoundValue;
    const bool held = kind == HoldKind::Held;
    const SqlArgs stamp = held ? SqlArgs{BoundValue(WatChitTRec.WctDate), BoundValue(WatChitTRec.WctChtNo),
                                         BoundValue(WatChitTRec.WctWrtdate), BoundValue(WatChitTRec.WctWrttime)}
                               : SqlArgs{BoundValue(BdlChitRec.BctDate), BoundValue(BdlChitRec.BctChtNo),
                                         BoundValue(BdlChitRec.BctWrtdate), BoundValue(BdlChitRec.BctWrttime)};
    const QString sql = held ? QStringLiteral("SELECT count(*) FROM WatChitT WHERE WctDate=? AND WctChtNo=? AND WctWrtDate=? "
                                              "AND WctWrtTime=?")
                             : QStringLiteral("SELECT count(*) FROM BdlChit WHERE BctDate=? AND BctChtNo=? AND BctWrtDate=? "
                                              "AND BctWrtTime=?");
    return SettleCommitInDoubt(PosConn, [&](Connection& c) { return c.query(sql, stamp).getInt(0) > 0; });
}

// The recalled copy the save takes away, by its stamp as it was recalled.
ReplacedHold RecalledCopy(HoldKind kind, const WatChitRow& wat, const BdlChitRow& bdl)
{
    ReplacedHold r;
    if (kind == HoldKind::Held && wat.WctChtNo != 0)
        r = {wat.WctWrtdate, wat.WctWrttime, wat.WctHab, 0};
    else if (kind == HoldKind::Delivery && bdl.BctChtNo != 0)
        r = {bdl.BctWrtdate, bdl.BctWrttime, bdl.BctHab, bdl.BctChtNo};
    return r;
}

// Rolls back what is still open, MainConn first; a failing rollback changes nothing more.
void RollbackBoth()
{
    for (Connection* c : {&MainConn, &PosConn}) {
        try {
            if (c->isOpen() && c->transDepth() > 0)
                c->rollbackTrans();
        } catch (const PosError& e) {
            qWarning().noquote() << "rollback:" << e.description();
        }
    }
}

} // namespace

HoldRoadServices& holdRoadServices()
{
    static HoldRoadServices s = DefaultServices();
    return s;
}

void ResetHoldRoadServices()
{
    holdRoadServices() = DefaultServices();
}

QString SaveHold(frmMain& w, HoldKind kind)
{
    const HoldRecords before;
    QString error;
    {
        BusyPointer wait;
        DisableControls(&w);
        QString step = QStringLiteral("BeginTrans");
        try {
            MainConn.beginTrans();
            PosConn.beginTrans();
            step = QStringLiteral("DeleteStoredCopy");
            DeleteStoredCopy(kind);
            const bool held = kind == HoldKind::Held;
            step = held ? QStringLiteral("BuildWatChit") : QStringLiteral("BuildBdlChit");
            const SaleScreenFigures f = ReadSaleScreenFigures(w);
            if (held) {
                BuildWatHeader(f);
                BuildWatLines(*w.vaSpread1);
                BuildWatSpeedRows(*w.vaSpread1);
                error = gsWatChitTInsert(1);
            } else {
                BuildBdlHeader(f);
                BuildBdlLines(*w.vaSpread1);
                BuildBdlSpeedRows(*w.vaSpread1);
                error = gsBdlChitInsert(1);
            }
            // Nothing leaves the screen until both connections have committed.
            if (error.isEmpty()) {
                step = QStringLiteral("CommitTrans");
                MainConn.commitTrans();
                try {
                    PosConn.commitTrans();
                } catch (const PosError& e) {
                    if (e.kind() != PosError::CommitInDoubt)
                        throw;
                    const std::optional<bool> stored = StoredAfterDoubt(kind);
                    if (stored && !*stored)
                        throw;
                    // Unknown: kept in doubt on a note the next start settles, never parked twice.
                    if (!stored) {
                        const QString unnoted =
                            NoteHoldInDoubt(kind == HoldKind::Held, RecalledCopy(kind, before.watChit, before.bdlChit));
                        if (!unnoted.isEmpty())
                            throw PosError(e.number(), e.description() + QStringLiteral(" / ") + unnoted, e.kind()).setCause(e.cause());
                        WriteLog(kLogCodeHoldsInDoubt, QStringLiteral("보류 저장 확인 불가, 다음 시작에서 확인: ") + e.description());
                    }
                }
            }
        } catch (const PosError& e) {
            error = StepText(step, e);
        }
        if (error.isEmpty())
            return error;
        RollbackBoth();
        before.restore();
    }
    // The failing step and the database's answer are for the log; the cashier gets plain words.
    WriteLog(kLogCodeHoldUnsaved, error);
    platform::MsgBox(WithFailureRef(HoldUnsavedText(kind), NoteFailure(QStringLiteral("SaveHold"), error)), platform::vbOKOnly);
    EnableControls(&w);
    return error;
}

QString HoldUnsavedText(HoldKind kind)
{
    return (kind == HoldKind::Held ? QStringLiteral("판매를 대기로 저장하지 못했습니다.\r\n")
                                   : QStringLiteral("배달 대기를 저장하지 못했습니다.\r\n"))
        + QStringLiteral("판매는 저장되지 않았고 판매 화면에 그대로 남아 있습니다.\r\n"
                         "잠시 후 다시 하십시오. 계속 안 되면 관리자에게 알리십시오.");
}

void HoldFromGrid(frmMain& w, int col)
{
    if (col != 1)
        return;
    if (GridHasLines(*w.vaSpread1) == 1) {
        Skip([&] { w.CheckOnline(); });
        if (!SaveHold(w, HoldKind::Held).isEmpty())
            return;
        Skip([&] { SetWorkMode(w, 0); });
        Skip([&] { ClearSale(w); });
        EnableControls(&w);
        w.FocusGrid();
        return;
    }
    // Recall of a held sale.
    Skip([&] { w.CheckOnline(); });
    ScannerOff(w);
    Skip([&] { ShowModalWindow(QStringLiteral("frmWait"), &w); });
    if (WatChitRec.WctChtNo != 0) {
        Skip([&] { w.CheckOnline(); });
        Skip([&] { screenExchange().CheckCustomerServerOnline(); });
        ClearCardResult();
        Skip([&] { ClearGrid(*w.vaSpread1); });
        Skip([&] {
            HoldRoadServices& s = holdRoadServices();
            (GetRegInt(QStringLiteral("PosSpeedWait")) != 0 ? s.LoadWatSpeedToGrid : s.LoadWatToGrid)(w);
        });
    }
    ScannerOn(w);
}

void DeliveryFromGrid(frmMain& w)
{
    if (GridHasLines(*w.vaSpread1) == 1) {
        if (!SaveHold(w, HoldKind::Delivery).isEmpty())
            return;
        // The hold is stored: now the paper (a failed print says so; the hold stays on file for
        // the pending-delivery list) and the clean screen.
        Skip([&] { holdRoadServices().ScreenGoodsPrint(w); });
        ClearBdlChitRec();
        ClearBdlGodsRec();
        ClearBdlGodsSpeedRec();
        ClearGdsCodeRec();
        Skip([&] {
            ClearGrid(*w.vaSpread1);
            w.vaSpread1->setRow(1);
            w.vaSpread1->setCol(1);
            w.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
        });
        PresetChtFlag = 0;
        PresetChtNo = 0;
        for (QLabel* l : {w.lblOiip, w.lblWait, w.lblCard, w.lblBdl})
            platform::SetBackColor(l, platform::kWinWhite);
        HalinFlag = 0;
        Skip([&] { w.cmdHalin_Click(); });
        Skip([&] { ClearCstPanel(w, 0); });
        EnableControls(&w);
        w.FocusGrid();
        return;
    }
    // Recall of a delivery hold.
    ScannerOff(w);
    Skip([&] { ShowModalWindow(QStringLiteral("frmBdlChit"), &w); });
    if (BdlChitRec.BctChtNo != 0) {
        Skip([&] { ClearGrid(*w.vaSpread1); });
        Skip([&] {
            HoldRoadServices& s = holdRoadServices();
            (GetRegInt(QStringLiteral("PosSpeedWait")) != 0 ? s.LoadBdlSpeedToGrid : s.LoadBdlToGrid)(w);
        });
    }
    ScannerOn(w);
}

void HandOverToPayment(frmMain& w)
{
    // A sale whose records could not be filled goes to no tender window.
    try {
        BuildSaleRecords(w);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("판매 내역을 정리하지 못해 계산 창을 열지 않았습니다. 다시 계산하십시오."), QStringLiteral("BuildSaleRecords"),
                    e, QString(), platform::vbCritical);
        return;
    }
    const bool keepScanner = PosSettings.giSetKeyCheck == 1;
    if (!keepScanner)
        ScannerOff(w);
    const Currency hab = PanChitRec.PctHab;
    Skip([&] { DisplayTotal(&w.ports.MSComm1, hab.isZero() ? QString() : FmtMoney(hab, 0)); });
    Skip([&] { SaleQuantityTotal = CurNz(w.lblSuSum->text().remove(u',')); });
    if (hab > Currency())
        ClearCardResult();
    Skip([&] { ChargeSale(w); });
    if (!keepScanner)
        ScannerOn(w);
}

void PayFromGrid(frmMain& w)
{
    if (!holdRoadServices().CheckSaleTotal(w))
        return;
    HandOverToPayment(w);
}

void EscFromGrid(frmMain& w, int col)
{
    if (col != 1)
        return;
    Skip([&] { w.CheckOnline(); });
    if (holdRoadServices().CheckSaleTotal(w))
        HandOverToPayment(w);
    else
        w.cmdTerMinate->setFocus();
}
