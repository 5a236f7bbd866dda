/*
 * Prints the goods on the sales screen as a numbered list and stores that list under the same
 * number. ScreenGoodsPrint asks for the number of copies, reads grid and totals once, prints every
 * copy from that one reading and stores the list after the last copy. Errors from printing end in
 * the outer catch with the printer message, while a failed save has its own catch and message. The
 * result tells whether at least one copy came out, not whether the list was stored.
 */
#include "sale/screen_print.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "devices/printer_port.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "print/receipt_output.h"
#include "print/receipt_print.h"
#include "print/screen_goods_print.h"
#include "sale/frm_main.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/screen_slip.h"
#include "ui/grid_routines.h"
#include "ui/window_routines.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kFailureTitle = QStringLiteral("프린트실패");

// Two views of the same rows, filled together so that equal indexes mean the same grid row: goods
// goes to the paper, lines goes to storage.
struct ScreenList {
    std::vector<ScreenPrintGoods> goods;
    std::vector<ScreenSlipLine> lines;
};

// Every grid row with goods, in row order; the row number stays (gaps show).
ScreenList ReadScreenList(platform::SpreadGrid& grid)
{
    ScreenList list;
    for (int r = 1; r <= kSaleGridRows; ++r) {
        // The goods key decides whether a row counts. A row with a zero key is skipped even if
        // other cells hold text.
        const Currency key = CurNz(GridGet(grid, r, ColGoodsKey));
        if (key.isZero())
            continue;
        ScreenPrintGoods g;
        g.row = r;
        g.code = GridGet(grid, r, ColCode);
        g.name = GridGet(grid, r, ColName);
        g.qty = CurNz(GridGet(grid, r, ColQty));
        g.price = CurNz(GridGet(grid, r, ColPrice));
        g.amount = CurNz(GridGet(grid, r, ColAmount));
        const Currency tax = CurNz(GridGet(grid, r, ColTax));
        // Tax value 1 marks tax-free goods on the paper; the stored line keeps the value itself as
        // a number.
        g.taxFree = tax == Currency::fromInt(1);
        g.noPoints = CurNz(GridGet(grid, r, ColPSel3)) == Currency::fromInt(1);
        list.goods.push_back(g);
        ScreenSlipLine l;
        l.row = r;
        l.gdsKey = key;
        l.qty = g.qty;
        l.price = g.price;
        l.amount = g.amount;
        l.dc = CurNz(GridGet(grid, r, ColDc));
        l.tax = ToInt16(tax);
        list.lines.push_back(l);
    }
    return list;
}

ScreenSlipHead ReadScreenHead(frmMain& w)
{
    ScreenSlipHead h;
    h.posNo = int16_t(ParseLongText(w.txtPosNo->text().trimmed()));
    h.trsKey = SaleTrs.TcdKey;
    h.psnKey = LoginUser.LogPsnKey;
    h.cstKey = CurrentCstRec.CcdKey;
    // The totals are parsed from the label texts and not added up from the rows, so the labels
    // must be up to date before printing.
    h.hab = ParseAmount(w.lblHabGum->text());
    h.vat = ParseAmount(w.lblBugaSum->text());
    h.supply = ParseAmount(w.lblKongSum->text());
    h.ntx = ParseAmount(w.lblNtxSum->text());
    return h;
}

QStringList StoreMessages()
{
    QStringList messages;
    // Reads "PosPrnMsg1" to "PosPrnMsg5". An empty message keeps its place, so the list has five
    // entries.
    for (int i = 1; i <= 5; ++i)
        messages << GetRegChar(QStringLiteral("PosPrnMsg%1").arg(i));
    return messages;
}

void ShowPrintFailure()
{
    platform::MsgBox(ScreenPrintFailureText(), platform::vbOKOnly, kFailureTitle);
}

} // namespace

QString ScreenPrintFailureText()
{
    return QStringLiteral("프린터 연결에 문제가 있습니다.\r\n용지가 떨어졌을수 있습니다.");
}

QString ScreenSlipUnsavedText(const QString& ref)
{
    return WithFailureRef(QStringLiteral("인쇄한 목록을 저장하지 못했습니다.\r\n식별번호로 불러올 수 없습니다."), ref);
}

bool ScreenGoodsPrint(frmMain& w)
{
    const std::optional<int16_t> copies = ScreenPrintCopies(platform::InputBox(
        QStringLiteral("인쇄매수를 입력하세요 : 1~9"), QStringLiteral("인쇄매수를 입력하세요"), QStringLiteral("1")));
    if (!copies) {
        ShowPrintFailure();
        return false;
    }
    int printed = 0;
    try {
        const ScreenList list = ReadScreenList(*w.vaSpread1);
        const ScreenSlipHead head = ReadScreenHead(w);
        ScreenPrintCopy copy;
        // Taken once, so that date and time belong to the same moment even around midnight. Both
        // go into the printed number and into the save.
        const QDateTime now = platform::Now();
        copy.date = now.toString(QStringLiteral("yyyyMMdd"));
        // The number goes on the paper before the list is stored: it must be one no list of the
        // day holds, or the paper would call back another list.
        const QString time = ChooseScreenSlipTime(copy.date, now.time());
        copy.posNo = PosSettings.giSetPosNo;
        // Built from the same date and time that SaveScreenSlip receives below; changing one
        // without the other would print a number that does not lead to the stored list.
        copy.idNo = ScreenPrintIdNo(copy.date, time, copy.posNo);
        copy.goods = list.goods;
        copy.habCaption = w.lblHabGum->text();
        copy.suCaption = w.lblSuSum->text();
        copy.cashierNo = LoginUser.PcdNo;
        copy.cashierName = LoginUser.PcdName;
        copy.messages = StoreMessages();
        copy.barcode = PrintBarcodeOption == 1;
        copy.printerKind = PosSettings.giSetPrint;
        PortPrinterSink sink(PosSettings.gsSetPrnPort, PortMapFromSettings());
        DbReceiptSource store;
        for (int i = 1; i <= *copies; ++i) {
            copy.store = store.store();
            // Each copy is a print job of its own on the shared sink. The output is flushed before
            // the job ends, so that its content belongs to that job.
            PrinterJob job(sink);
            PrinterReceiptOutput out(job);
            ComposeScreenGoodsCopy(out, copy);
            out.flush();
            job.end();
            // Counted only after the job has ended without an error. If the first copy fails the
            // function returns false; if the third of three fails, printed is 2 and it returns
            // true.
            ++printed;
        }
        // The inner try keeps a storage error away from the printer message below. The paper is
        // already out, so the cashier is told that its number cannot be called back, with the
        // reference of the noted failure.
        try {
            SaveScreenSlip(copy.date, time, head, list.lines);
        } catch (const PosError& e) {
            const QString ref = NoteFailure(QStringLiteral("SaveScreenSlip ") + copy.idNo, e);
            platform::MsgBox(ScreenSlipUnsavedText(ref), platform::vbCritical, kFailureTitle);
        }
    } catch (const PosError& e) {
        qWarning().noquote() << "screen goods print failed:" << e.description();
        ShowPrintFailure();
    }
    return printed > 0;
}
