/*
 * Runs the recall and modify panels over the sales screen, from key press to work mode.
 * ConnectRecallPanels hangs one PanelKeys filter on the input boxes; it turns Qt keys into Windows
 * codes and passes them to the box's handler, which fetches the sale into vaSpread1 through
 * recallServices(). The two plain recalls then close their panel, while the modify panel shows a
 * copy of the sale and waits for cmdSave_Click. Its slip labels carry the key of the slip:
 * SetWorkMode reads them into RecalledSlip, so they must be filled before a job starts.
 */
#include "sale/recall_panels.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/charge_sale.h"
#include "sale/frm_main.h"
#include "sale/written_recalls.h"
#include "sale/sale_clear.h"
#include "slips/preset_cht.h"
#include "slips/slip_reversal.h"
#include "slips/work_mode.h"
#include "ui/grid_routines.h"

#include <QDebug>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr uint32_t kChosenColor = 0x00FF0000;   // &H00FF0000: blue

RecallServices DefaultRecalls()
{
    // Both fields have the same signature, so a swapped order here would still compile and send
    // slip numbers to the approval recall.
    return {::RecallBySlipNo, ::RecallByApproval};
}

// The modify job's key comes from the slip labels: without a date and a slip number (a screen-print
// list fills none) there is no written slip to rewrite or cancel.
bool ModifyLabelsHoldSlip(frmMain& w)
{
    // The fixed positions fit "yyyy.mm.dd": "2024.03.15" gives 2024, 03 and 15. A blank label
    // fails the length test, and a part that reads as 0 also means no slip.
    const QString date = w.CwtChtDateLbl->text();
    return date.size() == 10 && ReadLeadingNumber(date.mid(0, 4)) > 0 && ReadLeadingNumber(date.mid(5, 2)) > 0
           && ReadLeadingNumber(date.mid(8, 2)) > 0 && ReadLeadingNumber(w.CwtChtNoLbl->text()) > 0;
}

// The reversal stored of the slip the labels name, told to the cashier.
bool SlipReturnedAlready(frmMain& w)
{
    const QString label = w.CwtChtDateLbl->text();
    // Drops the separators for the lookup: "2024.03.15" becomes "20240315".
    const QString date = label.mid(0, 4) + label.mid(5, 2) + label.mid(8, 2);
    const int32_t chtNo = ToInt32(ReadLeadingNumber(w.CwtChtNoLbl->text()));
    // A slip that is not stored counts as not returned; the message appears just when both lookups
    // find something.
    const std::optional<ReversedSlip> slip = StoredSlip(MainConn, date, chtNo);
    if (!slip)
        return false;
    const std::optional<StoredReversal> by = FindReversal(MainConn, *slip);
    if (!by)
        return false;
    platform::MsgBox(AlreadyReversedText(date, chtNo, *by), platform::vbExclamation, QStringLiteral("반품"));
    return true;
}

// No failure leaves a handler: it is shown and the handler ends.
template <class F>
void Guarded(F&& work)
{
    // The work runs before Guarded returns, so the lambdas may capture locals by reference. After
    // a PosError the caller carries on behind the call.
    try {
        work();
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("전표를 불러오지 못했습니다. 다시 불러오십시오."), QStringLiteral("recall panel"), e, QString(),
                    platform::vbCritical);
    }
}

// A recall drops a credit repayment set up before it.
void ClearPresetChit(frmMain& w)
{
    PresetChtFlag = 0;
    PresetChtNo = 0;
    platform::SetBackColor(w.lblOiip, platform::kWinWhite);
}

void OpenPanel(frmMain& w, QGroupBox* panel, QLineEdit* box)
{
    // While the panel is up the grid takes no keys or clicks, so the sale is not edited behind it;
    // ClosePanel undoes this.
    w.vaSpread1->setEnabled(false);
    panel->show();
    panel->raise();
    box->clear();
    box->setFocus();
}

void ClosePanel(frmMain& w, QGroupBox* panel)
{
    panel->hide();
    // Enabled before the focus moves, because a disabled Qt widget cannot take the focus.
    w.vaSpread1->setEnabled(true);
    w.FocusGrid();
}

// Enter and Esc of the slip-number and approval-number boxes.
bool RecallBoxKey(frmMain& w, int keyCode, QGroupBox* panel, QLineEdit* box,
                  const std::function<void(frmMain&, const QString&)>& recall)
{
    if (keyCode == platform::vbKeyEscape) {
        ClosePanel(w, panel);
        return true;
    }
    if (keyCode != platform::vbKeyReturn)
        return false;
    const QString text = box->text().trimmed();
    // Return in an empty box is consumed, but the panel stays open and the current sale is
    // untouched.
    if (text.isEmpty())
        return true;
    // The panel closes whether or not the recall found the slip.
    Guarded([&] {
        ClearPresetChit(w);
        // Cleared first because a recall that finds nothing leaves the grid as it is; the old sale
        // would otherwise stand there as if it had been recalled.
        ClearGrid(*w.vaSpread1);
        recall(w, text);
    });
    // Reached after a PosError too, since Guarded has already shown it, so the grid is enabled
    // again in that case as well.
    ClosePanel(w, panel);
    return true;
}

// Key filter shared by the three boxes. It is a child of the form, so Qt deletes it along with the
// form whose reference it holds.
class PanelKeys : public QObject {
public:
    explicit PanelKeys(frmMain& w) : QObject(&w), w_(w) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = platform::WindowsKeyCode(k);
        const int shift = platform::WindowsShiftState(k->modifiers());
        bool handled = false;
        Guarded([&] {
            if (watched == w_.txtChtNo)
                handled = txtChtNo_KeyDown(w_, key, shift);
            else if (watched == w_.txtCommitNo)
                handled = txtCommitNo_KeyDown(w_, key, shift);
            else if (watched == w_.txtChtNoX)
                handled = txtChtNoX_KeyDown(w_, key, shift);
        });
        // True stops the event before the box sees it; false lets ordinary typing through to the
        // line edit.
        return handled;
    }

private:
    frmMain& w_;
};

} // namespace

RecallServices& recallServices()
{
    // Built on the first call and shared from then on; the handlers read it at each key press, so
    // a replaced function takes effect at once.
    static RecallServices s = DefaultRecalls();
    return s;
}

void ResetRecallServices()
{
    recallServices() = DefaultRecalls();
}

void OpenSlipRecallPanel(frmMain& w)
{
    OpenPanel(w, w.fraChtNo, w.txtChtNo);
}

void OpenApprovalPanel(frmMain& w)
{
    OpenPanel(w, w.fraCard, w.txtCommitNo);
}

void OpenModifyPanel(frmMain& w)
{
    w.txtChtNoX->clear();
    // Stays disabled until txtChtNoX_KeyDown has loaded a sale whose labels pass
    // ModifyLabelsHoldSlip.
    w.cmdSave->setEnabled(false);
    ClearModifyPanel(w);
    w.ChtWrite1Opt->setChecked(true);
    // Called directly because Qt emits no toggled signal when the option was already checked.
    ChtWriteOpt_Click(w);
    OpenPanel(w, w.fraChtNoX, w.txtChtNoX);
}

bool txtChtNo_KeyDown(frmMain& w, int keyCode, int)
{
    return RecallBoxKey(w, keyCode, w.fraChtNo, w.txtChtNo, recallServices().RecallBySlipNo);
}

bool txtCommitNo_KeyDown(frmMain& w, int keyCode, int)
{
    return RecallBoxKey(w, keyCode, w.fraCard, w.txtCommitNo, recallServices().RecallByApproval);
}

bool txtChtNoX_KeyDown(frmMain& w, int keyCode, int)
{
    bool handled = false;
    if (keyCode == platform::vbKeyReturn) {
        handled = true;
        const QString text = w.txtChtNoX->text().trimmed();
        // Ends a job chosen earlier, so that a lookup that finds nothing does not leave the
        // previous slip's key in force.
        SetWorkMode(w, 0);
        // Emptied before the recall, or the label test below could pass on the previous slip's
        // date and number.
        ClearModifyPanel(w);
        bool loaded = false;
        if (!text.isEmpty()) {
            ClearPresetChit(w);
            ClearGrid(*w.vaSpread1);
            recallServices().RecallBySlipNo(w, text);
            // The grid has just been cleared, so text in row 1, column 1 means the recall put a
            // sale there.
            loaded = !GridGet(*w.vaSpread1, 1, 1).isEmpty();
        }
        if (loaded)
            CopySaleToModifyPanel(w);
        if (loaded && ModifyLabelsHoldSlip(w)) {
            w.cmdSave->setEnabled(true);
            w.cmdSave->setFocus();
        } else {
            // Nothing to confirm: an empty box or a slip not found.
            w.cmdSave->setEnabled(false);
            w.txtChtNoX->clear();
            w.txtChtNoX->setFocus();
        }
    } else if (keyCode == platform::vbKeyEscape) {
        handled = true;
        ClosePanel(w, w.fraChtNoX);
    }
    if (keyCode == platform::vbKeyF1) {
        // A change of the checked option emits toggled, which repaints the marks; the loaded slip
        // is not affected.
        w.ChtWrite0Opt->setChecked(true);
        handled = true;
    } else if (keyCode == platform::vbKeyF2) {
        w.ChtWrite1Opt->setChecked(true);
        handled = true;
    }
    return handled;
}

void ChtWriteOpt_Click(frmMain& w)
{
    const bool rewrite = w.ChtWrite0Opt->isChecked();
    platform::SetForeColor(w.ChtWrite0Opt, rewrite ? kChosenColor : platform::kWinBlack);
    platform::SetForeColor(w.ChtWrite1Opt, rewrite ? platform::kWinBlack : kChosenColor);
}

void cmdSave_Click(frmMain& w)
{
    if (!ModifyLabelsHoldSlip(w))
        return;
    // A slip returned already is neither rewritten (a new payment with nothing left to reverse)
    // nor cancelled again.
    if (SlipReturnedAlready(w)) {
        cmdCancel_Click(w);
        return;
    }
    if (w.ChtWrite0Opt->isChecked()) {
        // The sale stays in the grid for editing, while the work mode and RecalledSlip hold which
        // slip it came from.
        SetWorkMode(w, 1);
        CloseModifyPanel(w);
        return;
    }
    // Comes first so that the slip's key and card amount are stored before the sale is cleared and
    // FinishModifyJob is called.
    SetWorkMode(w, 2);
    ClearSale(w);
    CloseModifyPanel(w);
    FinishModifyJob(w);
}

void cmdCancel_Click(frmMain& w)
{
    SetWorkMode(w, 0);
    ClearSale(w);
    CloseModifyPanel(w);
}

void cmdExt_Click(frmMain& w)
{
    SetWorkMode(w, 0);
    CloseModifyPanel(w);
}

void CloseModifyPanel(frmMain& w)
{
    ClosePanel(w, w.fraChtNoX);
}

void SetWorkMode(frmMain& w, int16_t mode)
{
    if (mode == 0) {
        ClearWorkMode();
        w.CwtStatLbl->clear();
        return;
    }
    if (mode != 1 && mode != 2)
        return;
    // The labels are not checked from here on; cmdSave_Click does that with ModifyLabelsHoldSlip
    // before it asks for mode 1 or 2.
    SaleWorkMode = mode;
    w.CwtStatLbl->setText(mode == 1 ? QStringLiteral("수정작업") : QStringLiteral("삭제작업"));
    // The date label reads "yyyy.mm.dd".
    const QString date = w.CwtChtDateLbl->text();
    RecalledSlip.Year = ToInt16(ReadLeadingNumber(date.mid(0, 4)));
    RecalledSlip.Month = ToInt16(ReadLeadingNumber(date.mid(5, 2)));
    RecalledSlip.Day = ToInt16(ReadLeadingNumber(date.mid(8, 2)));
    RecalledSlip.ChtNo = ToInt32(ReadLeadingNumber(w.CwtChtNoLbl->text()));
    RecalledCardAmount = ParseAmountDec(w.CwtChtCardLbl->text());
}

// Leaves the slip's own date, number and total labels alone, which is why the caller tests those
// separately after the copy.
void CopySaleToModifyPanel(frmMain& w)
{
    w.CwtTrsNoLbl->setText(w.txtTrsNo->text().trimmed());
    w.CwtTrsNameLbl->setText(w.lblTrsName->text().trimmed());
    w.CwtTrsPsnLbl->setText(w.lblTrsPsn->text().trimmed());
    w.CwtCstNoLbl->setText(w.lblCcdNo->text().trimmed());
    w.CwtCstBarLbl->setText(w.lblCcdBarcode->text().remove(u' ').trimmed());
    w.CwtCstNameLbl->setText(w.lblCcdName->text().trimmed());
    w.CwtCstCompLbl->setText(w.lblCcdComp->text().trimmed());
    platform::SpreadGrid& from = *w.vaSpread1;
    platform::SpreadGrid& to = *w.vaSpread2;
    // Grown when too short, not shrunk; ClearModifyPanel has normally made both grids the same
    // length before the copy.
    if (to.maxRows() < from.maxRows())
        to.setMaxRows(from.maxRows());
    for (int r = 1; r <= from.maxRows(); ++r)
        for (int c = 1; c <= 5; ++c)
            GridSet(to, r, c, GridGet(from, r, c));
}

void ClearModifyPanel(frmMain& w)
{
    for (QLabel* l : {w.CwtChtDateLbl, w.CwtChtNoLbl, w.CwtChtHabLbl, w.CwtChtMoneyLbl, w.CwtChtCardLbl,
                      w.CwtChtOisangLbl, w.CwtChtSobiLbl, w.CwtTrsNoLbl, w.CwtTrsNameLbl, w.CwtTrsPsnLbl,
                      w.CwtCstNoLbl, w.CwtCstBarLbl, w.CwtCstNameLbl, w.CwtCstCompLbl})
        l->clear();
    // Going through 0 rows drops the old rows with their contents; the second call brings back
    // empty ones to match the sales grid.
    w.vaSpread2->setMaxRows(0);
    w.vaSpread2->setMaxRows(w.vaSpread1->maxRows());
}

void ConnectRecallPanels(frmMain& w)
{
    auto* keys = new PanelKeys(w);
    for (QLineEdit* b : {w.txtChtNo, w.txtCommitNo, w.txtChtNoX})
        b->installEventFilter(keys);
    frmMain* s = &w;
    // One choice can toggle both buttons and run the handler twice. That does no harm, because it
    // paints both marks from the state of ChtWrite0Opt.
    QObject::connect(w.ChtWrite0Opt, &QRadioButton::toggled, &w, [s] { ChtWriteOpt_Click(*s); });
    QObject::connect(w.ChtWrite1Opt, &QRadioButton::toggled, &w, [s] { ChtWriteOpt_Click(*s); });
    // The button handlers are guarded here, since a signal has no caller to take the error; the
    // key handlers get the same in PanelKeys.
    QObject::connect(w.cmdSave, &QPushButton::clicked, &w, [s] { Guarded([s] { cmdSave_Click(*s); }); });
    QObject::connect(w.cmdCancel, &QPushButton::clicked, &w, [s] { Guarded([s] { cmdCancel_Click(*s); }); });
    QObject::connect(w.cmdExt, &QPushButton::clicked, &w, [s] { Guarded([s] { cmdExt_Click(*s); }); });
}
