/*
 * Runs the customer search of the sales screen and fills the labels that show the sale's customer.
 * Opening the panel disables the grid, and both ways of closing it enable the grid again. Enter in
 * the search box passes the text through CustomerSearchSql, shows frmCust modally and gives the
 * picked text to HandOverCustomer, which feeds it to the grid's key handler like a typed code. The
 * steps share state through globals: CustomerSearchText, CustPickResult and CurrentCstRec.
 */
#include "sale/customer_panel.h"

#include "core/failure_note.h"
#include "core/session.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "exchange/screen_exchange.h"
#include "lookup/customer_search.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/frm_main.h"
#include "sale/key_dispatch.h"
#include "sale/onemoa_link.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"
#include "ui/grid_routines.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <initializer_list>

namespace {

const QString kKindKey = QStringLiteral("PosCstFrm");

// Lays the text out in groups of places filled from the right; places without a character are
// blanks, and characters beyond the places go in front.
QString FillPlaces(const QString& text, std::initializer_list<int> groups, QChar separator)
{
    int places = 0;
    for (int g : groups)
        places += g;
    // Short text is padded in front, so the six characters "240105" in groups of 4, 2 and 2 become
    // "  24.01.05".
    QString padded = text.size() < places ? QString(places - text.size(), u' ') + text : text;
    // A 15-character barcode in 13 places has 2 extra characters; they lead the result and join
    // the first group without a separator.
    const int extra = int(padded.size()) - places;
    QString out = padded.left(extra);
    int at = extra;
    bool first = true;
    for (int g : groups) {
        if (!first)
            out += separator;
        out += padded.mid(at, g);
        at += g;
        first = false;
    }
    return out;
}

bool Begins010(const QString& number) { return number.trimmed().startsWith(QStringLiteral("010")); }

} // namespace

QString CstBarcodeText(const QString& barcode) { return FillPlaces(barcode, {3, 4, 5, 1}, u' '); }

QString CstDateText(const QString& yyyymmdd) { return FillPlaces(yyyymmdd, {4, 2, 2}, u'.'); }

QString OneMoaLookupPhone(const CstCodeRow& c)
{
    if (Begins010(c.CcdHp))
        return c.CcdHp.trimmed();
    if (Begins010(c.CcdTel))
        return c.CcdTel.trimmed();
    return {};
}

void ShowCstSeekHint(frmMain& w, int /*kind*/)
{
    w.CstSeekLbl->setText(QString::fromUtf16(kCstSeekHint).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void CstSeltOptClick(frmMain& w, int index)
{
    PutEnvironment(LoginUser.LogID, kKindKey, index);
    ShowCstSeekHint(w, index);
}

void OpenCstSearch(frmMain& w)
{
    w.vaSpread1->setEnabled(false);
    int kind = GetEnvInt(LoginUser.LogID, kKindKey);
    // The kind indexes CstSeltOpt, so a stored value outside 1 to 5 falls back to 1 before it is
    // used.
    if (kind < 1 || kind > 5)
        kind = 1;
    w.CstSeltOpt[kind]->setChecked(true);
    ShowCstSeekHint(w, kind);
    w.fraCST->show();
    w.fraCST->raise();
    w.txtCstNo->clear();
    w.txtCstNo->setFocus();
}

void CloseCstSearch(frmMain& w)
{
    w.fraCST->hide();
    // Enabled before FocusGrid, because Qt gives no keyboard focus to a disabled widget.
    w.vaSpread1->setEnabled(true);
    w.FocusGrid();
}

void HandOverCustomer(frmMain& w, const QString& barcode)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    const int row = FirstFreeRow(grid);
    if (row == 0)
        return;
    // While 2 the grid's customer path leaves the audit row to us.
    struct PickSource {
        frmMain& w;
        // The destructor puts the value back, so an exception from the dispatcher cannot leave it
        // at 2.
        ~PickSource() { w.CstPickSource = 1; }
    } source{w};
    w.CstPickSource = 2;
    // The dispatcher works on the active cell: make it the cell the barcode goes into.
    grid.setRow(row);
    grid.setCol(ColCode);
    grid.setAction(platform::SpreadGrid::ActionActiveCell);
    GridSet(grid, row, ColCode, barcode);
    int key = platform::vbKeyReturn;
    int shift = 0;
    SaleKeyDown(key, shift);
    // Reached only when the dispatcher returns normally; an exception leaves no audit row. The
    // number and name come from CurrentCstRec as it stands after the dispatch.
    WritePosLog(grid.activeRow() - 1, kLogCustomerSet,
                QStringLiteral("2,") + CurrentCstRec.CcdNo.toString() + u',' + CurrentCstRec.CcdName);
}

void CstSearchKeyDown(frmMain& w, int keyCode, int /*shift*/)
{
    if (keyCode == platform::vbKeyEscape) {
        CloseCstSearch(w);
        return;
    }
    if (keyCode >= platform::vbKeyF1 && keyCode <= platform::vbKeyF5) {
        // F1 gives index 1 and F5 index 5, the same numbering as the remembered kind.
        w.CstSeltOpt[keyCode - platform::vbKeyF1 + 1]->setChecked(true);
        return;
    }
    if (keyCode != platform::vbKeyReturn)
        return;
    // Every way out closes the panel and gives the grid its focus back.
    struct Close {
        frmMain& w;
        ~Close()
        {
            w.fraCST->hide();
            w.vaSpread1->setEnabled(true);
            // The focus is requested six times; from the third time on, pending events run first,
            // so a focus change still waiting in the queue is followed by another request.
            for (int i = 0; i < 6; ++i) {
                if (i >= 2)
                    QCoreApplication::processEvents();
                w.FocusGrid();
            }
            QCoreApplication::processEvents();
        }
    } close{w};
    w.CheckOnline();
    screenExchange().CheckCustomerServerOnline();
    // Emptied first, so that an empty text after the call means this search produced nothing and
    // not that an earlier one is left over.
    CustomerSearchText = {};
    const QString failed = CustomerSearchSql(StrNz(w.txtCstNo->text()));
    if (TellFailedCustomerSearch(failed))
        return;
    if (CustomerSearchText.isEmpty())
        return;
    struct Done {
        // Declared after the closing guard and therefore destroyed before it: the search is
        // cleared first, then the panel closes, also when the hand-over throws.
        ~Done() { ClearCustomerSearch(); }
    } done;
    {
        // The inner block ends the pause of the scan timer as soon as frmCust returns or throws,
        // so the timer is on again before the barcode is handed over.
        struct Scanning {
            frmMain& w;
            ~Scanning() { w.ScanTimerOn(); }
        } scanning{w};
        w.ScanTimerOff();
        ShowModalWindow(QStringLiteral("frmCust"), &w);
    }
    // An empty text means nothing was picked. The hand-over runs before the closing guard, while
    // the grid widget is still disabled.
    if (!CustPickResult.Text.isEmpty())
        HandOverCustomer(w, CustPickResult.Text);
}

void ShowCstPanel(frmMain& w)
{
    const CstCodeRow& c = CurrentCstRec;
    w.lblCcdNo->setText(c.CcdNo.toString());
    w.lblCcdName->setText(c.CcdName);
    w.lblCcdComp->setText(c.CcdEMail);
    w.lblCcdStat->setText(CstStateText(c.CcdSss5));
    w.lblCcdDegree->setText(CstDegreeText(c.CcdDegree));
    w.lblCcdBarcode->setText(CstBarcodeText(c.CcdBarcode));
    w.lblCcdTele->setText(c.CcdTel);
    w.lblCcdHp->setText(c.CcdHp);
    w.lblCcdBank->setText(c.CcdBank);
    w.lblCcdJuso->setText(c.CcdJuso);
    w.lblCcdVelda->setText(FmtMoney(c.CcdVelda, 1));
    w.lblCcdJumsu->setText(FmtMoney(c.CcdJumsu, 1));
    w.lblCcdLpDate->setText(CstDateText(c.CcdLpdate));

    // Without a client code the membership service is not used; the labels above are already
    // filled by then.
    if (OneMoaClientCode.isEmpty())
        return;
    // A customer with a blank barcode is not looked up; the membership display is cleared instead.
    if (c.CcdBarcode.trimmed().isEmpty()) {
        w.ClearOneMoa();
        return;
    }
    const QString phone = OneMoaLookupPhone(c);
    if (phone.isEmpty())
        return;
    // The lookup comes first, since the panel is drawn from what it read.
    oneMoaLink().ReadCstOneMoa(phone);
    oneMoaLink().ShowOneMoaPanel(w);
}
