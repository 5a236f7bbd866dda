// The closing window's four queries: they fill the boxes, the goods grid and the drop list from
// the routines of the closing totals, and say when they could not.
#include "closing/amount_box.h"
#include "closing/frm_terminate.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "slips/interim_closing.h"
#include "ui/grid_routines.h"

namespace {

constexpr uint32_t kGreen = 0x0000FF00;    // coupons
constexpr uint32_t kYellow = 0x0000FFFF;   // returns

QString PlainText(Currency v)
{
    return v.toString();
}

} // namespace

namespace {

// What the cashier reads when a totals step fails: which sums are missing, and that closing waits.
QString ClosingStepFailureText(const QString& step)
{
    // This general sentence stands for a step that matches none of the cases below.
    // "ClosingMonths" is compared whole, but the other steps by their ending, so fcPanGdsSerch and
    // fcTemPanGdsSerch get the same sentence.
    QString what = QStringLiteral("마감 합계를 읽지 못했습니다.");
    if (step == u"ClosingMonths")
        what = QStringLiteral("마감할 달의 판매 자료를 찾지 못했습니다.");
    else if (step.endsWith(u"PanGdsSerch"))
        what = QStringLiteral("상품별 판매 합계를 읽지 못했습니다.");
    else if (step.endsWith(u"InitGumSerch"))
        what = QStringLiteral("준비금과 중간입금 합계를 읽지 못했습니다.");
    else if (step.endsWith(u"OiReturnSerch"))
        what = QStringLiteral("외상 입금 합계를 읽지 못했습니다.");
    else if (step.endsWith(u"PanChitSerch"))
        what = QStringLiteral("판매 전표 합계를 읽지 못했습니다.");
    return what + QStringLiteral(" 창을 닫았다가 다시 열어 합계를 확인한 뒤 마감하십시오.");
}

} // namespace

// Runs one query step under the wait cursor and keeps its name in failed_ for as long as its last
// run failed. Only PosError is turned into a message and a false return; any other exception
// passes through to the caller. The step has finished or thrown by the time this returns, so it
// may capture the caller's locals by reference.
bool frmTerminate::runStep(const char* name, const std::function<void()>& step)
{
    const QString title = QString::fromLatin1(name);
    platform::WaitCursor wait;
    try {
        step();
        failed_.remove(title);
        return true;
    } catch (const PosError& e) {
        // The mark is set before the message is shown, so failed_ already names the step while the
        // cashier reads it.
        failed_.insert(title);
        ShowFailure(ClosingStepFailureText(title), QStringLiteral("frmTerminate.") + title, e, QStringLiteral("마감집계"),
                    platform::vbOKOnly);
        return false;
    }
}

void frmTerminate::writeBox(AmountBox* box, Currency value)
{
    box->setText(PlainText(value));
}

// Fills the goods grid and the return and commission boxes. A null recalled asks for the live
// closing, otherwise it points at the key of a saved one. The same convention holds for
// showCollections and showSlipSums.
void frmTerminate::showGoods(const char* name, const InterimKey* recalled)
{
    runStep(name, [this, recalled] {
        // The query comes before any change to the window: if it throws, the grid and the four
        // boxes keep what they showed.
        const GoodsTotals g = QueryClosingGoods(ClosingMonths, LoginUser.LogPsnKey, recalled);
        // Old rows have to go before the new count is set, because the loop below colours some
        // rows and never resets the others.
        vaSpread1->setMaxRows(0);
        vaSpread1->setMaxRows(int(g.rows.size()));
        LockGrid(*vaSpread1);
        int row = 0;
        for (const ClosingGoodsRow& r : g.rows) {
            // Grid rows count from 1, so the counter moves before the first write: three result
            // rows land in rows 1 to 3.
            ++row;
            GridSet(*vaSpread1, row, GoodsColBarcode, r.barcodeCell());
            GridSet(*vaSpread1, row, GoodsColName, r.nameCell());
            GridSet(*vaSpread1, row, GoodsColSu, PlainText(r.su));
            GridSet(*vaSpread1, row, GoodsColGum, PlainText(r.gum));
            GridSet(*vaSpread1, row, GoodsColKey, PlainText(r.gdsKey));
            GridSet(*vaSpread1, row, GoodsColSel1, QString::number(r.sel1));
            if (r.coupon() || r.ord == 1) {
                vaSpread1->setRow(row);
                vaSpread1->setRow2(row);
                // Column -1 at both ends makes the block span every column, so the colour covers
                // the whole row. Block mode is left again right after, before the next row's cells
                // are written.
                vaSpread1->setCol(-1);
                vaSpread1->setCol2(-1);
                vaSpread1->setBlockMode(true);
                // The coupon test comes first: a coupon row that also has ord 1 turns green, not
                // yellow.
                vaSpread1->setBackColor(r.coupon() ? kGreen : kYellow);
                vaSpread1->setBlockMode(false);
            }
        }
        txtBanSu->setText(PlainText(g.banSu));
        writeBox(txtBanGum, g.banGum);
        txtCmsSu->setText(PlainText(g.cmsSu));
        writeBox(txtCmsGum, g.cmsGum);
    });
}

// Shows float totals that the caller has already read, so it must be called only after the query
// succeeded. The two boxes written here feed the balances in showSlipSums.
void frmTerminate::showFloat(const char* name, const FloatTotals& f, bool withDrops)
{
    writeBox(txtInitGum, f.initGum);
    writeBox(txtMidGum, f.midGum);
    FloatDate = f.floatDate;
    FloatTime = f.floatTime;
    // A saved closing keeps only the drops' sum: the list stays as the live closing left it.
    if (withDrops)
        MidGumList = f.drops;
    failed_.remove(QString::fromLatin1(name));
}

void frmTerminate::showCollections(const char* name, const InterimKey* recalled)
{
    runStep(name, [this, recalled] {
        const CollectionTotals c = QueryCollectionTotals(ClosingMonths, LoginUser.LogPsnKey, recalled);
        writeBox(txtOiReturn, c.oiReturn);
        writeBox(txtOiMoney, c.oiMoney);
        writeBox(txtOiCard, c.oiCard);
    });
}

// Run this after the float and collection steps: it reads their boxes back through shownTotals, so
// balances worked out earlier would rest on the old texts.
void frmTerminate::showSlipSums(const char* name, const InterimKey* recalled)
{
    runStep(name, [this, recalled] {
        const SlipSums s = QuerySlipSums(ClosingMonths, LoginUser.LogPsnKey, recalled);
        // The derived balances start from the float, drop and collection boxes as they stand.
        TerminateTotals t = shownTotals();
        ApplySlipSums(t, s);
        // Only the slip sums and the balances go back to the window. The float, drop, collection,
        // return and commission values in t came from their own boxes and are not rewritten.
        const std::pair<AmountBox*, Currency> boxes[] = {
            {txtPctHab, t.txtPctHab},     {txtPctMoney, t.txtPctMoney},   {txtPclJa, t.txtPclJa},
            {txtPclTa, t.txtPclTa},       {txtPctCard, t.txtPctCard},     {txtPctOiSang, t.txtPctOiSang},
            {txtPctCSobi, t.txtPctCSobi}, {txtPclGum05, t.txtPclGum05},   {txtPclGum06, t.txtPclGum06},
            {txtPctGum, t.txtPctGum},     {txtPctBuga, t.txtPctBuga},     {txtPctNtx, t.txtPctNtx},
            {txtNowMoney, t.txtNowMoney}, {txtRealMoney, t.txtRealMoney}, {txtRealCard, t.txtRealCard},
            {txtRealSang, t.txtRealSang}, {txtDcGum, t.txtDcGum},
        };
        for (const auto& [box, value] : boxes)
            writeBox(box, value);
    });
}

void frmTerminate::fcPanGdsSerch() { showGoods("fcPanGdsSerch", nullptr); }

// The live float is asked for by cashier and register number, not by ClosingMonths as the other
// live queries are. If it fails, f is never shown, and the boxes, FloatDate, FloatTime and
// MidGumList stay as they were.
void frmTerminate::fcInitGumSerch()
{
    FloatTotals f;
    if (runStep("fcInitGumSerch", [&] { f = QueryFloatTotals(LoginUser.LogPsnKey, PosSettings.giSetPosNo); }))
        showFloat("fcInitGumSerch", f, true);
}

void frmTerminate::fcOiReturnSerch() { showCollections("fcOiReturnSerch", nullptr); }
void frmTerminate::fcPanChitSerch() { showSlipSums("fcPanChitSerch", nullptr); }

void frmTerminate::fcTemPanGdsSerch(const QString& temDate, int32_t temChtNo)
{
    const InterimKey key{temDate, temChtNo};
    // The address of a local is enough here, since the query runs before showGoods returns.
    showGoods("fcTemPanGdsSerch", &key);
}

void frmTerminate::fcTemInitGumSerch(const QString& temDate, int32_t temChtNo)
{
    // Unlike the live step, this one clears the boxes and the float's date and time first. A
    // failed read then leaves zeros and empty texts instead of the live closing's figures beside a
    // recalled one.
    writeBox(txtMidGum, Currency());
    writeBox(txtInitGum, Currency());
    FloatDate.clear();
    FloatTime.clear();
    FloatTotals f;
    if (runStep("fcTemInitGumSerch", [&] { f = QueryTemFloat({temDate, temChtNo}, LoginUser.LogPsnKey); }))
        showFloat("fcTemInitGumSerch", f, false);
}

void frmTerminate::fcTemOiReturnSerch(const QString& temDate, int32_t temChtNo)
{
    const InterimKey key{temDate, temChtNo};
    showCollections("fcTemOiReturnSerch", &key);
}

void frmTerminate::fcTemPanChitSerch(const QString& temDate, int32_t temChtNo)
{
    const InterimKey key{temDate, temChtNo};
    showSlipSums("fcTemPanChitSerch", &key);
}

// Collects the totals from the box texts, not from the last query results, so whatever a box holds
// now is what counts. The flag picks the parser for all boxes alike: ParseAmount when plain,
// otherwise ParseAmountDec.
TerminateTotals frmTerminate::shownTotals(bool plain) const
{
    auto v = [plain](const AmountBox* b) { return plain ? ParseAmount(b->text()) : ParseAmountDec(b->text()); };
    TerminateTotals t;
    t.txtInitGum = v(txtInitGum);
    t.txtMidGum = v(txtMidGum);
    t.txtPctHab = v(txtPctHab);
    t.txtPctMoney = v(txtPctMoney);
    t.txtPclJa = v(txtPclJa);
    t.txtPclTa = v(txtPclTa);
    t.txtPctCard = v(txtPctCard);
    t.txtPctOiSang = v(txtPctOiSang);
    t.txtPctCSobi = v(txtPctCSobi);
    t.txtPclGum05 = v(txtPclGum05);
    t.txtPclGum06 = v(txtPclGum06);
    t.txtOiReturn = v(txtOiReturn);
    t.txtOiMoney = v(txtOiMoney);
    t.txtOiCard = v(txtOiCard);
    t.txtNowMoney = v(txtNowMoney);
    t.txtRealMoney = v(txtRealMoney);
    t.txtRealCard = v(txtRealCard);
    t.txtRealSang = v(txtRealSang);
    t.txtBanSu = v(txtBanSu);
    t.txtBanGum = v(txtBanGum);
    t.txtPctGum = v(txtPctGum);
    t.txtPctBuga = v(txtPctBuga);
    t.txtPctNtx = v(txtPctNtx);
    t.txtCmsSu = v(txtCmsSu);
    t.txtCmsGum = v(txtCmsGum);
    t.txtDcGum = v(txtDcGum);
    return t;
}
