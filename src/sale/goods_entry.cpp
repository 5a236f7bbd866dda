#include "sale/goods_entry.h"

#include "core/failure_note.h"
#include "core/money_ops.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "exchange/screen_exchange.h"
#include "platform/grid.h"
#include "sale/customer_panel.h"
#include "sale/customer_repricing.h"
#include "sale/frm_main.h"
#include "sale/key_dispatch.h"
#include "sale/line_pricing.h"
#include "sale/sale_grid.h"
#include "sale/sale_keys.h"
#include "sale/sale_settings.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/audit_queue.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "slips/text_date_routines.h"
#include "ui/grid_routines.h"

#include <QLabel>
#include <QLineEdit>
#include <optional>

namespace {

const QString kJulBarcodeKey = QStringLiteral("PosJulBarcode");

const QString& GumSizeKey(int n)
{
    static const QString keys[] = {QStringLiteral("PosJulGumSize1"), QStringLiteral("PosJulGumSize2"),
                                   QStringLiteral("PosJulGumSize3"), QStringLiteral("PosJulGumSize4"),
                                   QStringLiteral("PosJulGumSize5"), QStringLiteral("PosJulGumSize6")};
    return keys[n - 1];
}

void ClearCode(frmMain& w, int row)
{
    SkipStep([&] { SetGridCell(*w.vaSpread1, row, ColCode, platform::SpreadGrid::ActionClearText); });
}

// What a lookup that fails returns: no "not found", which would offer to register goods the store
// has or leave the card's customer out without a word.
constexpr int32_t kLookupFailed = -1;

enum class LookupOf { Goods, Card };

// The cashier is told (the engine's words go to the daily log), the code is emptied for another
// try and the event ends; the caller does nothing else.
void LookupFailed(frmMain& w, SaleKeyEvent& ev, LookupOf what, const PosError& e)
{
    const bool goods = what == LookupOf::Goods;
    ShowFailure(goods ? QStringLiteral("상품 정보를 읽지 못했습니다. 다시 스캔하거나 입력하십시오.")
                      : QStringLiteral("고객카드 정보를 읽지 못했습니다. 다시 스캔하거나 입력하십시오."),
                goods ? QStringLiteral("goods lookup") : QStringLiteral("customer card lookup"), e, QString(),
                platform::vbInformation);
    ClearCode(w, ev.row);
    ev.endNow = true;
}

// The rows a lookup found, or kLookupFailed once the cashier was told it failed. One that lost the
// main connection online is the probe the Enter left out: the terminal switches offline and the
// lookup runs once more there.
template <typename F>
int32_t Found(frmMain& w, SaleKeyEvent& ev, LookupOf what, F&& lookup)
{
    std::optional<PosError> failed;
    try {
        return lookup();
    } catch (const PosError& e) {
        failed = e;
    }
    if (failed->kind() == PosError::ConnectionLost && PosOnLineMode == 1) {
        qWarning().noquote() << "lookup lost the main connection:" << failed->description();
        SkipStep([&] { w.CheckOnline(); });
        if (PosOnLineMode != 1) {
            try {
                return lookup();
            } catch (const PosError& e) {
                failed = e;
            }
        }
    }
    // The box is shown outside the handlers: its event loop runs no code inside a catch.
    LookupFailed(w, ev, what, *failed);
    return kLookupFailed;
}

void PriceAndLog(frmMain& w, int row, Currency price)
{
    SkipStep([&] { PriceLine(*w.vaSpread1, row, price); });
    if (GridReloading != 1)
        SkipStep([&] { WriteLineEnteredLog(*w.vaSpread1, row); });
}

// The notice window with the message and the code; the code cell is emptied and the event ends
// without its common ending.
void Notice(frmMain& w, SaleKeyEvent& ev, const QString& message, const QString& code)
{
    ErrDispParams.ErrDispMsg = message;
    ErrDispParams.ErrDispData = code;
    SkipStep([&] { ShowModalWindow(QStringLiteral("frmErrDisp"), &w); });
    ClearCode(w, ev.row);
    ev.endNow = true;
}

// Goods registration of the code that found nothing, with the scanner off while it is open. The
// new goods is not put on the line: the cashier scans it again.
void RegisterGoods(frmMain& w, int row, const QString& code)
{
    SkipStep([&] { w.ScanTimerOff(); });
    SkipStep([&] { w.ScannerPortClose(); });
    GdsNewBarcode = code.trimmed();
    SkipStep([&] { ShowModalWindow(QStringLiteral("frmGdsNew"), &w); });
    ClearCode(w, row);
    SkipStep([&] { w.ScannerPortOpen(); });
    SkipStep([&] { w.ScanTimerOn(); });
}

// The customer rows of a card barcode in the table the customer-server state chooses.
Recordset CustomersByCard(const QString& code, int16_t state)
{
    if (state == 1)
        return PosConn.queryKept(QStringLiteral("SELECT * FROM CstCodeTs WHERE CcdBarcode=?"), {code});
    Connection& conn = state == 2 ? CstServerConn : MainConn;
    return conn.queryKept(QStringLiteral("SELECT * FROM CstCode WHERE CcdBarcode=?"), {code});
}

// A customer card read into the sale. One when exactly one customer answered; a card found more
// than once gives its notice and a lookup that failed its box (both end the event); none, or a
// failure, leaves the sale's customer as it was.
enum class CardResult { None, One, Notice, Failed };
CardResult TakeCustomer(frmMain& w, SaleKeyEvent& ev, const QString& code, int16_t state)
{
    Recordset rs;
    const int32_t n = Found(w, ev, LookupOf::Card, [&] {
        rs = CustomersByCard(code, state);
        return rs.recordCount();
    });
    if (n == kLookupFailed)
        return CardResult::Failed;
    if (n > 1) {
        Notice(w, ev, CustomerBarcodeDuplicate(n), code);
        return CardResult::Notice;
    }
    if (n == 0)
        return CardResult::None;
    // The sale's customer is replaced only by a card that was found.
    PointsExcludedAmount = {};
    GoodsBonusPoints = {};
    ClearCurrentCstRec();
    SkipStep([&] { ReadCurrentCstRec(rs); });
    return CardResult::One;
}

void CustomerShown(frmMain& w, int row)
{
    SkipStep([&] { ShowCstPanel(w); });
    ClearCode(w, row);
    SkipStep([&] { ReplaceDangaToCust(*w.vaSpread1); });
}

// Thirteen characters that are no goods barcode: a customer card of the table in force, with the
// customer's own account when online.
void CustomerCard(frmMain& w, SaleKeyEvent& ev, const QString& code)
{
    SkipStep([&] { w.CheckOnline(); });
    SkipStep([&] {
        if (screenExchange().CheckCustomerServerOnline())
            w.TotPointLbl->setText(QStringLiteral("통합포인트오프라인"));
    });
    const CardResult r = TakeCustomer(w, ev, code, CstServerState);
    if (r == CardResult::Notice || r == CardResult::Failed)
        return;
    if (r == CardResult::None) {
        RegisterGoods(w, ev.row, code);
        return;
    }
    if (PosOnLineMode == 1 && !CurrentCstRec.CcdTrsKey.isZero()) {
        SkipStep([&] {
            const Recordset trs =
                MainConn.queryKept(QStringLiteral("SELECT * FROM TrsCode WHERE TcdKey=?"), {CurrentCstRec.CcdTrsKey});
            if (trs.recordCount() > 0) {
                w.txtTrsNo->setText(StrNz(trs.value(QStringLiteral("TcdNo"))));
                w.txtTrsNo_LostFocus();
            }
        });
    }
    CustomerShown(w, ev.row);
    if (w.CstPickSource == 1)
        SkipStep([&] {
            WritePosLog(ev.row, kLogCustomerSet,
                        QStringLiteral("1,") + CurrentCstRec.CcdNo.toString() + u',' + CurrentCstRec.CcdName);
        });
}

void ScaleBarcode(frmMain& w, SaleKeyEvent& ev, const QString& code, bool fourDigitItem)
{
    const ScaleCode s = ReadScaleCode(code, fourDigitItem);
    if (s.rejected) {
        Notice(w, ev, QString::fromUtf16(kScaleBarcodeError), code);
        return;
    }
    int32_t n = Found(w, ev, LookupOf::Goods, [&] { return FindGoodsByBarcode(s.keyBarcode); });
    if (n == 0)
        n = Found(w, ev, LookupOf::Goods, [&] { return FindGoodsByBarcode(code); });
    if (n > 0)
        PriceAndLog(w, ev.row, s.price);
    else if (n == 0)
        RegisterGoods(w, ev.row, code);
}

void ThirteenCharacters(frmMain& w, SaleKeyEvent& ev, const QString& code, const ScalePrefixes& prefixes)
{
    const int m = MatchScalePrefix(prefixes, code);
    if (m >= 0 || code.startsWith(QStringLiteral("8800000"))) {
        ScaleBarcode(w, ev, code, m >= 0 && prefixes.form[size_t(m)] == 1);
        return;
    }
    const int32_t n = Found(w, ev, LookupOf::Goods, [&] { return FindGoodsByBarcode(code); });
    if (n > 0)
        PriceAndLog(w, ev.row, Currency());
    else if (n == 0)
        CustomerCard(w, ev, code);
}

void GoodsNumber(frmMain& w, SaleKeyEvent& ev, const QString& code)
{
    const int32_t n = Found(w, ev, LookupOf::Goods, [&] { return FindGoodsByCode(CurNz(code)); });
    if (n > 0)
        PriceAndLog(w, ev.row, Currency());
    else if (n == 0)
        RegisterGoods(w, ev.row, code);
}

// 5, 8, 9 or 11 characters: a barcode (8 and 9 also as a goods number), else, with no customer
// server configured, a customer card of the main database (no account, no audit row).
void OtherBarcode(frmMain& w, SaleKeyEvent& ev, const QString& code)
{
    const int32_t n = Found(w, ev, LookupOf::Goods, [&] { return FindGoodsByBarcode(code); });
    if (n == kLookupFailed)
        return;
    if (n > 0) {
        PriceAndLog(w, ev.row, Currency());
        return;
    }
    if (CstServerState != 0) {
        RegisterGoods(w, ev.row, code);
        return;
    }
    const CardResult r = TakeCustomer(w, ev, code, 0);
    if (r == CardResult::One)
        CustomerShown(w, ev.row);
    else if (r == CardResult::None)
        RegisterGoods(w, ev.row, code);
}

} // namespace

QString CustomerBarcodeDuplicate(int count)
{
    return QStringLiteral("* 고객바코드 중복 [%1]건 *").arg(count);
}

ScalePrefixes ScalePrefixesFrom(const QString& julBarcode, const std::array<int32_t, 6>& forms)
{
    ScalePrefixes p;
    for (int i = 0; i < 5; ++i)
        p.prefix[size_t(i)] = julBarcode.mid(2 * i, 2);
    p.prefix[5] = julBarcode.right(2);
    p.form = forms;
    return p;
}

ScalePrefixes ReadScalePrefixes()
{
    // Read on every code entered: a sale answers them from its settings snapshot, and what was
    // made of them is kept while the snapshot's answers stay the same.
    static const QString registry = QStringLiteral("ZevRegistry");
    static quint64 keptVersion = 0;
    static quint64 keptLink = 0;
    static ScalePrefixes kept;
    const quint64 version = RegistrySnapshotVersion(MainConn, registry);
    if (version != 0 && version == keptVersion && MainConn.linkId() == keptLink)
        return kept;
    std::array<int32_t, 6> forms{};
    for (int i = 1; i <= 6; ++i)
        forms[size_t(i - 1)] = GetRegInt(GumSizeKey(i));
    const ScalePrefixes p = ScalePrefixesFrom(GetRegChar(kJulBarcodeKey), forms);
    keptVersion = RegistrySnapshotVersion(MainConn, registry);
    keptLink = MainConn.linkId();
    kept = p;
    return p;
}

int MatchScalePrefix(const ScalePrefixes& p, const QString& code)
{
    const QString head = code.left(2);
    if (head.size() < 2 || head == u"00")
        return -1;
    for (int i = 0; i < 6; ++i)
        if (p.prefix[size_t(i)] == head)
            return i;
    return -1;
}

ScaleCode ReadScaleCode(const QString& code, bool fourDigitItem)
{
    ScaleCode s;
    // A price part that is not all digits ("1e9999", "0x100") would be read as another price or
    // overflow: the code is unreadable.
    const QString priceAndCheckText = code.right(fourDigitItem ? 7 : 6);
    if (code.size() != 13 || !IsAllDigits(priceAndCheckText)) {
        s.rejected = true;
        return s;
    }
    // A wrong check digit is let through only when the price and the check digit are all zeros.
    const Currency priceAndCheck = ReadLeadingCurrency(priceAndCheckText);
    s.rejected = EanValid(code).endsWith(u'X') && !priceAndCheck.isZero();
    if (fourDigitItem) {
        s.keyBarcode = code.left(2) + u'0' + code.mid(2, 4) + QStringLiteral("000000");
        s.price = ReadLeadingCurrency(code.mid(6, 6));
    } else {
        s.keyBarcode = code.left(7) + QStringLiteral("000000");
        s.price = ReadLeadingCurrency(code.mid(7, 5));
    }
    return s;
}

QString NormalisedCode(const QString& typed, const ScalePrefixes& p)
{
    QString x = typed;
    const int m = MatchScalePrefix(p, x);
    if (m >= 0)
        ExpandDashedBarcode(x, p.form[size_t(m)] == 1 ? 1 : 0);
    if (x.size() == 12)
        x.prepend(u'0');
    else if (x.size() > 13)
        x.truncate(13);
    if (x.size() == 13 && x.at(12) == u'-' && IsAllDigits(QStringView(x).left(12)))
        x = x.left(12) + EanCheckDigit(x.left(12));
    return x;
}

void EnterGoodsCode(frmMain& w, SaleKeyEvent& ev)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    const QString typed = GridGet(grid, ev.row, ColCode);
    KeepSaleSettings(grid);
    const ScalePrefixes prefixes = ReadScalePrefixes();
    const QString code = NormalisedCode(typed, prefixes);
    if (code != typed)
        GridSet(grid, ev.row, ColCode, code);
    switch (code.size()) {
    case 13:
        ThirteenCharacters(w, ev, code, prefixes);
        break;
    case 10:
        GoodsNumber(w, ev, code);
        break;
    case 5:
    case 8:
    case 9:
    case 11:
        OtherBarcode(w, ev, code);
        break;
    default:
        RouteCommandCode(w, ev);
        break;
    }
}

void WriteLineEnteredLog(platform::SpreadGrid& grid, int row)
{
    QStringList cells;
    for (int col : {ColGoodsKey, ColQty, ColPrice, ColAmount})
        cells << GridGet(grid, row, col);
    QueuePosLog(row, kLogLineEntered, cells.join(u','));
}
