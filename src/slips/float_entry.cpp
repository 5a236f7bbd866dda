/*
 * Prepares and stores the cashier's opening float, reads the float log back, and handles the
 * drawer's count by denomination. PrepareFloatRecords must run before SaveInitGum, which adjusts
 * and writes the shared InitGumRec and InitGumLogRec that the first call filled. The coin
 * functions are independent of those records: box texts are read into counts, CalcCoinTotals turns
 * counts into amounts, and the texts are kept in the settings store between uses.
 */
#include "slips/float_entry.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "slips/float_records.h"

#include <algorithm>
#include <cmath>

// The position in this table is the index used for counts, amounts and box texts alike, so a
// reordering must be matched by whatever fills those arrays. The last column picks the subtotal in
// CalcCoinTotals.
const std::array<CoinDenomination, kCoinKinds> kCoinDenominations = {{
    {100000, u"10만원 : ", u"giSetCoin100000", 1},
    {50000, u"5만원 : ", u"giSetCoin50000", 1},
    {10000, u"1만원 : ", u"giSetCoin10000", 1},
    {5000, u"5,000원 : ", u"giSetCoin5000", 2},
    {1000, u"1.000원 : ", u"giSetCoin1000", 2},
    {500, u"500원 : ", u"giSetCoin500", 2},
    {100, u"100원 : ", u"giSetCoin100", 2},
    {50, u"50원 : ", u"giSetCoin50", 2},
    {10, u"10원 : ", u"giSetCoin10", 2},
}};

void PrepareFloatRecords(const TerminateTotals& shown, const QDateTime& now)
{
    ClearInitGumRec();
    ClearInitGumLogRec();
    // The rows are dated by the work date, while the time and the log's IntWrtDate come from the
    // clock, so the two dates can differ.
    const QString date = WorkDateText(WorkDate);
    const QString time = now.toString(QStringLiteral("HHmmss"));
    // The boxes show whole amounts: what they show is what is stored.
    auto box = [](Currency v) { return ParseAmount(FmtMoney(v, 0)); };

    InitGumRec.IntPosNo = PosSettings.giSetPosNo;
    InitGumRec.IntPsnKey = LoginUser.LogPsnKey;
    InitGumRec.IntDate = date;
    InitGumRec.IntTime = time;
    InitGumRec.IntInitGum = box(shown.txtInitGum);
    InitGumRec.IntHab = box(shown.txtPctHab);
    InitGumRec.IntNGum = box(shown.txtNowMoney);
    // Both balances start equal. SaveInitGum later moves IntNGum alone, so IntBGum keeps the
    // balance from before the new float.
    InitGumRec.IntBGum = box(shown.txtNowMoney);
    InitGumRec.IntMidGum = box(shown.txtMidGum);

    InitGumLogRec.IntPosNo = PosSettings.giSetPosNo;
    InitGumLogRec.IntPsnKey = LoginUser.LogPsnKey;
    InitGumLogRec.IntYear = WorkDate.Year;
    InitGumLogRec.IntMon = WorkDate.Month;
    InitGumLogRec.IntDay = WorkDate.Day;
    InitGumLogRec.IntDate = date;
    // Not yet numbered: SaveInitGum gives the number inside its transaction.
    InitGumLogRec.IntSeqNo = 0;
    InitGumLogRec.IntInitGum = InitGumRec.IntInitGum;
    InitGumLogRec.IntHab = InitGumRec.IntHab;
    InitGumLogRec.IntNGum = InitGumRec.IntNGum;
    InitGumLogRec.IntBGum = InitGumRec.IntBGum;
    InitGumLogRec.IntMidGum = InitGumRec.IntMidGum;
    InitGumLogRec.IntMoney = box(shown.txtPctMoney);
    InitGumLogRec.IntCard = box(shown.txtPctCard);
    InitGumLogRec.IntCSobi = box(shown.txtPctCSobi);
    InitGumLogRec.IntOiSang = box(shown.txtPctOiSang);
    InitGumLogRec.IntWrtDate = now.toString(QStringLiteral("yyyyMMdd"));
    InitGumLogRec.IntWrtTime = time;
    // Zero is the kind that FloatLogLine::kindText shows as "수 정".
    InitGumLogRec.IntGuBun = 0;
    InitGumLogRec.IntGuBun1 = 1;
}

std::optional<PosError> SaveInitGum(Currency newFloat)
{
    try {
        // The balance is moved before the float is overwritten, since the old float is needed for
        // the difference. With a balance of 150,000 and a float of 50,000, a new float of 70,000
        // gives 170,000. A retry with the same newFloat then moves nothing, because the records
        // already hold it.
        InitGumRec.IntNGum = InitGumRec.IntNGum - InitGumRec.IntInitGum + newFloat;
        InitGumRec.IntInitGum = newFloat;
        InitGumLogRec.IntNGum = InitGumLogRec.IntNGum - InitGumLogRec.IntInitGum + newFloat;
        InitGumLogRec.IntInitGum = newFloat;
        TransScope trans(PosConn);
        // The delete clears this cashier's row on this terminal so that the insert replaces it;
        // both stand or fall with the commit.
        PosConn.execute(gsInitGumDelSql());
        PosConn.execute(gsInitGumInsSql());
        Recordset rs;
        const int rows = RsOpen(PosConn, rs,
                                QStringLiteral(" SELECT MAX(IntSeqNo) AS IntSeqNo FROM InitGumLog "
                                               " WHERE IntDate=? AND IntPosNo=?"),
                                {InitGumLogRec.IntDate, int(InitGumLogRec.IntPosNo)});
        // MAX over no rows still returns one row, holding null, which counts as 0 and gives number
        // 1; a highest number of 4 gives 5. The number must be set before gsInitGumLogInsSql,
        // which builds its text from the record.
        InitGumLogRec.IntSeqNo = rows == 0 ? int16_t(1) : int16_t(ToInt16(CurNz(rs.value(0))) + 1);
        PosConn.execute(gsInitGumLogInsSql());
        trans.commit();
    } catch (const PosError& e) {
        return e;
    }
    return std::nullopt;
}

QString FloatLogLine::kindText() const
{
    return guBun == 0 ? QStringLiteral("수 정") : QStringLiteral("삭 제");
}

std::vector<FloatLogLine> QueryFloatLog(const QString& yyyymm, Currency psnKey)
{
    Recordset rs;
    // The dates are compared as text, so day 31 serves as the upper end for any month: "202402"
    // covers 20240201 to 20240231. The left join keeps log rows whose cashier has no PsnCode row.
    RsOpen(PosConn, rs,
           QStringLiteral(" SELECT A.IntWrtDate, A.IntWrtTime, B.PcdName, A.IntGuBun, A.IntInitGum, A.IntHab, "
                          "        A.IntNGum, A.IntBGum, A.IntMidGum, A.IntMoney, A.IntCard, A.IntCSobi, A.IntOiSang "
                          " FROM   InitGumLog A LEFT JOIN PsnCode B ON A.IntPsnKey=B.PcdKey "
                          " WHERE  A.IntDate BETWEEN ? AND ? AND A.IntPsnKey=? "
                          " ORDER BY A.IntDate, A.IntSeqNo, A.IntPosNo"),
           {yyyymm + QStringLiteral("01"), yyyymm + QStringLiteral("31"), psnKey});
    std::vector<FloatLogLine> lines;
    lines.reserve(size_t(rs.recordCount()));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        FloatLogLine l;
        // The value indexes below follow the order of the SELECT list, so a column added there
        // shifts them.
        l.wrtDate = StrNz(rs.value(0));
        l.wrtTime = StrNz(rs.value(1));
        l.name = StrNz(rs.value(2));
        l.guBun = ToInt32(CurNz(rs.value(3)));
        l.initGum = CurNz(rs.value(4));
        l.hab = CurNz(rs.value(5));
        l.nGum = CurNz(rs.value(6));
        l.bGum = CurNz(rs.value(7));
        l.midGum = CurNz(rs.value(8));
        l.money = CurNz(rs.value(9));
        l.card = CurNz(rs.value(10));
        l.cSobi = CurNz(rs.value(11));
        l.oiSang = CurNz(rs.value(12));
        lines.push_back(std::move(l));
    }
    return lines;
}

int32_t CoinCountFromText(QStringView text)
{
    constexpr double kMax = 999999999.0;
    const double v = ReadLeadingNumber(text);
    if (!std::isfinite(v))
        return 0;
    // Rounds to the nearest, halves to even (the default rounding mode).
    return int32_t(std::nearbyint(std::clamp(v, -kMax, kMax)));
}

std::optional<int32_t> ReadCoinCountBox(QStringView text)
{
    // Works on the digits themselves rather than on a double, so ties are decided exactly: "12.5"
    // gives 12, "13.5" gives 14 and "12.51" gives 13.
    const QString t = FoldWideDigits(text).trimmed();
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == u'-';
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    // Tests the position first, so it may be asked about the end of the text.
    const auto digit = [&](qsizetype at) { return at < t.size() && t[at] >= u'0' && t[at] <= u'9'; };
    int64_t whole = 0;
    for (int counted = 0; digit(i); ++i) {
        // Leading zeros are not counted: "0000000012" has two digits and passes the limit.
        // Stopping at the tenth counted digit also keeps the running value small.
        if (whole > 0 || t[i] != u'0')
            ++counted;
        if (counted > kCoinCountDigits)
            return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - u'0');
    }
    // The first decimal decides, the rest only break a tie of exactly one half.
    if (i < t.size() && t[i] == u'.') {
        ++i;
        // A point with no digit after it counts as a first decimal of 0, so "7." is 7.
        const int first = digit(i) ? t[i++].unicode() - u'0' : 0;
        bool beyondHalf = false;
        for (; digit(i); ++i)
            beyondHalf = beyondHalf || t[i] != u'0';
        if (first > 5 || (first == 5 && (beyondHalf || whole % 2 == 1)))
            ++whole;
    }
    // Rounding can add a tenth digit: "999999999.5" is odd at the half, becomes 1,000,000,000 and
    // is refused.
    if (whole > 999999999)
        return std::nullopt;
    // The sign is applied after rounding, so "-13.5" gives -14, the mirror of "13.5".
    return int32_t(negative ? -whole : whole);
}

QString CoinCountText(int32_t count)
{
    return FmtCount(count, 1);
}

CoinTotals CalcCoinTotals(const std::array<int32_t, kCoinKinds>& counts)
{
    CoinTotals t;
    for (int i = 0; i < kCoinKinds; ++i) {
        // Multiplied in 64 bits, since a nine-digit count of the largest note is far beyond 32.
        // Three notes of 10,000 and four coins of 500 give total1 30,000, total2 2,000 and total
        // 32,000.
        t.amounts[size_t(i)] = Currency::fromInt(int64_t(counts[size_t(i)]) * kCoinDenominations[size_t(i)].won);
        (kCoinDenominations[size_t(i)].group == 1 ? t.total1 : t.total2) += t.amounts[size_t(i)];
    }
    t.total = t.total1 + t.total2;
    return t;
}

std::array<int32_t, kCoinKinds> LoadCoinCounts()
{
    std::array<int32_t, kCoinKinds> counts{};
    for (int i = 0; i < kCoinKinds; ++i)
        counts[size_t(i)] = CoinCountFromText(GetSetting(QString::fromUtf16(kCoinDenominations[size_t(i)].key)).trimmed());
    return counts;
}

// Stores the texts as they stand in the boxes, without checking them; LoadCoinCounts turns them
// into numbers when they are read. The order of boxTexts must be that of kCoinDenominations.
void SaveCoinCounts(const std::array<QString, kCoinKinds>& boxTexts)
{
    SettingsStore store;
    for (int i = 0; i < kCoinKinds; ++i)
        store.setValue(QString::fromUtf16(kCoinDenominations[size_t(i)].key), boxTexts[size_t(i)]);
    // Checked once after all the values are set, so a failed store reaches the caller as a
    // PosError.
    if (!store.sync())
        throw PosError(kErrDbFail, store.errorText());
}
