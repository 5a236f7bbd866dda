#include "sale/account_panel.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/modal_windows.h"
#include "sale/sale_grid.h"
#include "sale/screen_state.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"
#include "slips/partner_lookup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

QString WalkInText() { return QString::number(kWalkInAccountNo); }

void WriteAccountLog(frmMain& w, int row)
{
    WritePosLog(row, kLogAccountSet, w.txtTrsNo->text() + u',' + w.lblTrsName->text());
}

} // namespace

void GetIdkeyTrs(frmMain& w)
{
    try {
        if (CurNz(w.txtTrsNo->text()).isZero())
            w.txtTrsNo->setText(WalkInText());
        const Currency number = CurNz(w.txtTrsNo->text());
        // Runs after every sale (the walk-in account comes back): kept prepared.
        const Recordset rs = MainConn.queryKept(
            QStringLiteral("SELECT TcdKey, TcdNo, TcdName, TcdPsn FROM TrsCode WHERE TcdNo = ?"), {number});
        w.frmTrsMast->hide();
        if (rs.recordCount() == 0) {
            w.txtTrsNo->clear();
            w.Combo1->setCurrentIndex(-1);
            return;
        }
        SaleTrs.TcdKey = rs.getMoney(QStringLiteral("TcdKey"));
        SaleTrs.TcdNo = rs.getMoney(QStringLiteral("TcdNo"));
        SaleTrs.TcdName = StrNz(rs.value(QStringLiteral("TcdName")));
        w.lblTrsName->setText(SaleTrs.TcdName);
        w.lblTrsPsn->setText(StrNz(rs.value(QStringLiteral("TcdPsn"))));
        if (PosOnLineMode != 1)
            return;
        if (w.txtTrsNo->text() != WalkInText()) {
            w.lblTrsMisu->setText(FmtMoney(AccountBalance(SaleTrs.TcdKey), 0));
            w.frmTrsMast->show();
        } else {
            // The walk-in account shows no chosen level.
            w.Combo1->setCurrentIndex(-1);
        }
    } catch (const PosError& e) {
        platform::MsgBox(QStringLiteral("오류번호:") + QString::number(e.number()) + QStringLiteral("\r\n오류내용:")
                             + e.description(),
                         platform::vbCritical, QStringLiteral("GetIdkeyTrs"));
    }
}

void ApplyAccount(frmMain& w)
{
    const int row = std::max(1, w.vaSpread1->activeRow());
    w.CheckOnline();
    platform::SetBackColor(w.txtTrsNo, platform::kWinWhite);
    GetIdkeyTrs(w);
    WriteAccountLog(w, row);
}

void ShowAccountLookup(frmMain& w)
{
    w.CheckOnline();
    HelpParams.Mode = 1;   // search by account name
    HelpParams.Side = 2;   // sales accounts
    HelpParams.Text.clear();
    HelpParams.PsnKey = Currency();
    ShowModalWindow(QStringLiteral("frmTrsHelp"), &w);
    if (HelpParams.Result != 1)
        return;
    w.txtTrsNo->setText(HelpParams.Number.toString().trimmed());
    w.txtTrsNo_LostFocus();
}

void AccountLookupButton(frmMain& w)
{
    const int row = std::max(1, w.vaSpread1->activeRow());
    w.TrsHelpCmd->setEnabled(false);
    w.ScanTimerOff();
    // However the lookup ends, the scanner and the button come back.
    struct Restore {
        frmMain& w;
        bool scanning = false;
        ~Restore()
        {
            if (!scanning)
                w.ScanTimerOn();
            w.TrsHelpCmd->setEnabled(true);
        }
    } restore{w};
    ShowAccountLookup(w);
    // The level the lookup chose; a level excludes the discount as a click on the list does.
    w.Combo1->setCurrentIndex(SalePriceLevel == 0 ? -1 : SalePriceLevel);
    if (SalePriceLevel != 0)
        w.Combo1_Click();
    w.ScanTimerOn();
    restore.scanning = true;
    w.vaSpread1->setRow(row);
    w.vaSpread1->setCol(ColCode);
    w.vaSpread1->setAction(platform::SpreadGrid::ActionClearText);
    WriteAccountLog(w, row);
}

void ClearCstPanel(frmMain& w, int keep)
{
    PointsExcludedAmount = Currency();
    GoodsBonusPoints = Currency();
    w.txtTrsNo->setText(WalkInText());
    w.txtTrsNo_LostFocus();
    w.frmTrsMast->hide();
    ClearCurrentCstRec();
    for (QLabel* l : {w.lblCcdNo, w.lblCcdName, w.lblCcdComp, w.lblCcdStat, w.lblCcdDegree, w.lblCcdBarcode,
                      w.lblCcdTele, w.lblCcdHp, w.lblCcdBank, w.lblCcdJuso, w.lblCcdVelda, w.lblCcdJumsu,
                      w.lblCcdLpDate})
        l->clear();
    if (keep == 0)
        w.ClearOneMoa();
}
