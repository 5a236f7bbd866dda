/*
 * Judges whether a goods item's sale event is running, works out margin rates, and reads, checks
 * and stores selling prices. GoodsEvent::of copies the event columns out of a goods row, and
 * EventInForce compares them with a day and time in the form DateNumber and TimeNumber build. For
 * a price check, PriceCheckDigits cleans the entry, PriceCheckStatement picks the query by length
 * and leading zero, and LookupPriceCheck leaves the goods found in the shared GdsCodeRec.
 */
#include "slips/goods_prices.h"

#include "core/amount_read.h"

#include "core/pos_error.h"
#include "core/values.h"
#include "slips/goods_customer_records.h"

#include <algorithm>
#include <cmath>

GoodsEvent GoodsEvent::of(const GdsCodeRow& row)
{
    GoodsEvent e;
    e.saleSel = row.GcdSaleSel;
    e.startDate = row.GcdStdtsale;
    e.endDate = row.GcdEddtsale;
    // The three numbered time pairs are the event's windows; GcdSttmsale and GcdEdtmsale are not
    // carried over.
    e.fromTime = {row.GcdSttmsale1, row.GcdSttmsale2, row.GcdSttmsale3};
    e.toTime = {row.GcdEdtmsale1, row.GcdEdtmsale2, row.GcdEdtmsale3};
    return e;
}

namespace {

// A stored date or time text as its number; text that is no number (or too big) counts 0.
int64_t StoredNumber(const QString& text)
{
    try {
        // Truncating first leaves the half-even conversion nothing to round, so 930.7 counts as
        // 930.
        return CurNz(text).truncate().toInt64HalfEven();
    } catch (const PosError&) {
        return 0;
    }
}

} // namespace

bool EventInForce(const GoodsEvent& event, int64_t today, int now)
{
    if (event.saleSel != 1)
        return false;
    // Both end days belong to the event. A start that reads as 0 is open, while an end that reads
    // as 0 is already past.
    if (StoredNumber(event.startDate) > today || StoredNumber(event.endDate) < today)
        return false;
    bool anyTime = false;
    bool allMiss = true;
    for (size_t k = 0; k < 3; ++k) {
        const int64_t from = StoredNumber(event.fromTime[k]);
        const int64_t to = StoredNumber(event.toTime[k]);
        anyTime = anyTime || from != 0 || to != 0;
        if (!(from > now || to < now))
            allMiss = false;
    }
    // With no time set the event runs all day; otherwise one matching window is enough. With 900
    // to 1200 and two empty windows, 1000 is in force and 1300 is not.
    return !(allMiss && anyTime);
}

int64_t DateNumber(int year, int month, int day)
{
    // The remainders keep each part within its own digits: 2024, 3, 5 gives 20240305.
    return int64_t(std::abs(year) % 10000) * 10000 + std::abs(month) % 100 * 100 + std::abs(day) % 100;
}

int TimeNumber(int hour, int minute)
{
    return hour * 100 + minute;
}

Currency MarginRate(Currency price, Currency purchase, Currency divisor)
{
    try {
        const Currency diff = price - purchase;
        // The caller's divisor sets the basis: price 1000 and purchase 800 give 20 over 1000, but
        // 25 over 800. A zero divisor yields infinity or NaN, which the next test turns into 0.
        const double rate = diff.toDouble() / divisor.toDouble() * 100.0;
        if (!std::isfinite(rate))
            return Currency();
        return Currency::fromDouble(rate);
    } catch (const PosError&) {
        return Currency();
    }
}

namespace {

// The largest whole amount of a money column.
Currency LargestWholePrice()
{
    // Integer division drops the raw digits below one whole unit.
    return Currency::fromRaw(Currency::max().raw() / Currency::kScale * Currency::kScale);
}

bool IsSellingPrice(Currency price)
{
    return !(price < Currency()) && price.raw() % Currency::kScale == 0;
}

} // namespace

std::optional<Currency> ReadSellingPrice(QStringView text)
{
    // A box without a digit ("", ".") holds no price; anything else is read by the guarded reader.
    const QString folded = FoldWideDigits(text);
    if (std::none_of(folded.begin(), folded.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // A typed decimal part is dropped (whole won); a sign or a letter is still no price.
    return ReadAmountBox(text, AmountBoxRange{Currency(), LargestWholePrice(), 0, true});
}

QString SellingPriceRefusedText(const QString& label)
{
    return label + QStringLiteral("는 0부터 ") + FmtMoney(LargestWholePrice(), 0)
        + QStringLiteral("까지의 원 단위 금액으로 입력하십시오.");
}

void SaveSellingPrices(Currency goodsKey, Currency mech, Currency mech2)
{
    // A negative or fractional price on the main database would reach every terminal's sales.
    if (!IsSellingPrice(mech))
        throw PosError(kErrDbFail, SellingPriceRefusedText(QStringLiteral("판매가")));
    // Both prices are checked before the UPDATE, so a refused second price leaves the first
    // unwritten too.
    if (!IsSellingPrice(mech2))
        throw PosError(kErrDbFail, SellingPriceRefusedText(QStringLiteral("판매가2")));
    const int rows = MainConn.execute(QStringLiteral("UPDATE GdsCode SET GcdMech=?, GcdMech2=? WHERE GcdKey=?"),
                                      {mech, mech2, goodsKey});
    if (rows == 0)
        throw PosError(kErrDbFail, QStringLiteral("상품이 없어 가격을 저장하지 못했습니다. (상품키 %1)").arg(goodsKey.toString()));
}

QString PriceCheckDigits(const QString& entry)
{
    QString digits;
    for (QChar c : entry)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits.left(13);
}

std::optional<PriceCheckQuery> PriceCheckStatement(const QString& digits)
{
    static const QString prefix = QStringLiteral(
        "SELECT * FROM GdsCode WHERE GcdBarCode LIKE ? AND length(trim(GcdBarCode))=8 ORDER BY GcdKey");
    static const QString full = QStringLiteral(
        "SELECT * FROM GdsCode WHERE GcdBarCode=? AND length(trim(GcdBarCode))=13 ORDER BY GcdKey");
    static const QString exact = QStringLiteral("SELECT * FROM GdsCode WHERE GcdBarCode=? ORDER BY GcdKey");
    const qsizetype n = digits.size();
    const bool leadingZero = digits.startsWith(u'0');
    if (n == 6 && !leadingZero)
        return PriceCheckQuery{prefix, {u'0' + digits + u'%'}};
    // Must precede the plain seven-digit case: 0123456 searches eight-digit codes with the last
    // digit open, whereas 1234567 becomes exactly 01234567.
    if ((n == 6 || n == 7) && leadingZero)
        return PriceCheckQuery{prefix, {digits + u'%'}};
    // A short code the sales screen would complete with zeros to eight digits.
    if (n == 7)
        return PriceCheckQuery{exact, {u'0' + digits}};
    if (n == 11)
        return PriceCheckQuery{full, {QStringLiteral("00") + digits}};
    if (n == 12)
        return leadingZero ? std::optional(PriceCheckQuery{full, {u'0' + digits}}) : std::nullopt;
    return PriceCheckQuery{exact, {digits}};
}

bool LookupPriceCheck(const QString& digits)
{
    // Cleared first, so a failed search cannot leave the previous goods item standing as the
    // answer.
    ClearGdsCodeRec();
    const std::optional<PriceCheckQuery> q = PriceCheckStatement(digits);
    if (!q)
        return false;
    Recordset rs;
    if (RsOpen(MainConn, rs, q->sql, q->args) > 0)
        ReadGdsCodeRec(rs);
    RsClose(rs);
    return !GdsCodeRec.GcdKey.isZero();
}
