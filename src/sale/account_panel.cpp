#include "sale/account_panel.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"
#include "slips/partner_lookup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

QString WalkInText() { return QString::number(kWalkInAccountNo); }

// TcdNo holds ten digits: a longer number is no account (and past fifteen would not even read).
constexpr int kAccountNoDigits = 10;

bool LongerThanAccountNo(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype digits = 0;
    bool leading = true;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            break;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++digits;
    }
    return digits > kAccountNoDigits;
}

void WriteAccountLog(frmMain& w, int row)
{
    WritePosLog(row, kLogAccountSet, w.txtTrsNo->text() + u',' + w.lblTrsName->text());
}

} // namespace

void GetIdkeyTrs(frmMain& w)
{
    if (LongerThanAccountNo(w.txtTrsNo->text())) {
        // Refused in plain words; the cashier corrects the number where he typed it.
        platform::MsgBox(QStringLiteral("거래처 번호는 %1자리까지입니다. 번호를 확인하십시오.").arg(kAccountNoDigits),
                         platform::vbInformation, QStringLiteral("거래처"));
        // Once the box's own leave has run (it drops the selection), the keyboard goes back to it.
        QLineEdit* box = w.txtTrsNo;
        QTimer::singleShot(0, box, [box] {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        });
        return;
    }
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
        const QString said = QStringLiteral("거래처를 읽지 못했습니다. 거래처 번호를 다시 입력하십시오.");
        platform::MsgBox(NumberedFailureText(e.number(), said, NoteFailure(QStringLiteral("GetIdkeyTrs"), e)),
                         platform::vbCritical, QStringLiteral("거래처"));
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
