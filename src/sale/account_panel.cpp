#include "sale/account_panel.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/screen_state.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

void GetIdkeyTrs(frmMain& w)
{
    if (CurNz(w.txtTrsNo->text()).isZero())
        w.txtTrsNo->setText(QString::number(kWalkInAccountNo));
    const Currency number = CurNz(w.txtTrsNo->text());
    try {
        const Recordset rs = MainConn.query(
            QStringLiteral("SELECT TcdKey, TcdNo, TcdName, TcdPsn FROM TrsCode WHERE TcdNo = ?"), {number});
        if (rs.recordCount() == 0) {
            w.txtTrsNo->clear();
            w.Combo1->setCurrentIndex(-1);
            return;
        }
        SaleTrs.TcdKey = rs.getMoney(QStringLiteral("TcdKey"));
        SaleTrs.TcdNo = rs.getMoney(QStringLiteral("TcdNo"));
        SaleTrs.TcdName = rs.getText(QStringLiteral("TcdName")).trimmed();
        w.lblTrsName->setText(SaleTrs.TcdName);
        w.lblTrsPsn->setText(rs.getText(QStringLiteral("TcdPsn")).trimmed());
        // The walk-in account shows no chosen level; the balance of other accounts comes with the
        // account panel's own work.
        if (PosOnLineMode == 1 && w.txtTrsNo->text() == QString::number(kWalkInAccountNo))
            w.Combo1->setCurrentIndex(-1);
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
    WritePosLog(row, kLogAccountSet, w.txtTrsNo->text() + u',' + w.lblTrsName->text());
}

void ClearCstPanel(frmMain& w, int keep)
{
    PointsExcludedAmount = Currency();
    GoodsBonusPoints = Currency();
    w.txtTrsNo->setText(QString::number(kWalkInAccountNo));
    w.txtTrsNo_LostFocus();
    ClearCurrentCstRec();
    for (QLabel* l : {w.lblCcdNo, w.lblCcdName, w.lblCcdComp, w.lblCcdStat, w.lblCcdDegree, w.lblCcdBarcode,
                      w.lblCcdTele, w.lblCcdHp, w.lblCcdBank, w.lblCcdJuso, w.lblCcdVelda, w.lblCcdJumsu,
                      w.lblCcdLpDate})
        l->clear();
    if (keep == 0)
        w.ClearOneMoa();
}
