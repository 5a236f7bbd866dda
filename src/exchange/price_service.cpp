/*
 * Asks the price service about one barcode and turns its text reply into sorted records.
 * RunPriceQuery builds the address, fetches, converts the body from code page 949 and hands it to
 * ParsePriceReply, asking again while a record is malformed. The value selt picks both the page
 * and the expected number of pieces, so the same one must be used for request, parsing and
 * display.
 */
#include "exchange/price_service.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"

#include <QUrl>
#include <algorithm>

namespace {

const QString kPriceCrLf = QStringLiteral("\r\n");

// A piece that cannot be read counts as zero, so one bad amount does not cost the whole record.
Currency MoneyPiece(const QString& text)
{
    try {
        return ReadLeadingCurrency(text);
    } catch (const PosError&) {
        return Currency();
    }
}

int16_t WholePiece(const QString& text)
{
    try {
        return ToInt16(ReadLeadingNumber(text));
    } catch (const PosError&) {
        return 0;
    }
}

} // namespace

QString PriceRecord::sourceText(int16_t selt) const
{
    if (selt == 0 && !own && !openName.isEmpty())
        return openName;
    return QStringLiteral("????" "----");
}

int PricePieces(int16_t selt)
{
    return selt == 0 ? 14 : 10;
}

QString PricePage(int16_t selt)
{
    return selt == 0 ? QStringLiteral("zevprisgp.php") : QStringLiteral("zevprisdn.php");
}

// The length is counted in bytes, not characters: four Hangul syllables are 8 bytes and pass.
QString PriceStoreCode(const QString& supTrsName)
{
    return LenByte(supTrsName) == 8 ? supTrsName : QString();
}

PriceReply ParsePriceReply(const QString& body, int16_t selt, const QString& storeCode)
{
    PriceReply out;
    QString t = body;
    // CR goes first, so CRLF and a bare LF both end up as exactly one CRLF.
    t.remove(u'\r');
    t.replace(u'\n', kPriceCrLf);
    t.replace(QStringLiteral("<P>"), kPriceCrLf, Qt::CaseSensitive);
    if (TrimBlanks(t).isEmpty() || !t.contains(kPriceCrLf))
        return out;
    const int pieces = PricePieces(selt);
    for (const QString& raw : t.split(kPriceCrLf)) {
        const QString line = TrimBlanks(raw);
        if (!line.startsWith(QStringLiteral("~>")))
            continue;
        // The count is checked before padding, and a trailing quote adds an empty piece that
        // counts.
        QStringList p = line.split(u'\'');
        if (p.size() != pieces) {
            out.malformed = true;
            return out;
        }
        for (QString& piece : p)
            piece = TrimBlanks(piece);
        // Pads 10-piece records so that p[10] exists; openName is then empty.
        while (p.size() < 14)
            p << QString();
        PriceRecord r;
        r.storeCode = p[1];
        r.name = p[2];
        r.kyg = p[3];
        r.meip = MoneyPiece(p[4]);
        r.meip2 = MoneyPiece(p[5]);
        r.danga = MoneyPiece(p[6]);
        r.tax = WholePiece(p[7]);
        r.boxSu = MoneyPiece(p[8]);
        r.date = p[9];
        r.openName = p[10];
        r.own = r.storeCode == storeCode;
        out.records.push_back(r);
    }
    // Dates compare as text, the greater first; equal ones keep their reply order.
    std::stable_sort(out.records.begin(), out.records.end(), [](const PriceRecord& a, const PriceRecord& b) {
        if (a.own != b.own)
            return a.own;
        return a.date > b.date;
    });
    return out;
}

QString PriceRequestUrl(const QString& base, int16_t selt, const QString& barcode, const QString& storeCode)
{
    return base + PricePage(selt) + QStringLiteral("?Bar=") + PercentCp949(barcode) + QStringLiteral("&Tna=")
           + PercentCp949(storeCode);
}

PriceQueryResult RunPriceQuery(const QString& base, int timeoutMs, int16_t selt, const QString& barcode,
                               const QString& storeCode)
{
    PriceQueryResult out;
    const QUrl url(PriceRequestUrl(base, selt, barcode, storeCode), QUrl::StrictMode);
    const int ms = std::max(1, timeoutMs);
    do {
        ++out.requests;
        out.reply = SyncHttp(url, ms, ms);
        if (!out.reply.ok()) {
            // Drops the malformed records of an earlier attempt, so a failed request returns none.
            out.parsed = {};
            return out;
        }
        out.parsed = ParsePriceReply(FromCp949(out.reply.body), selt, storeCode);
    } while (out.parsed.malformed && out.requests < kPriceServiceAttempts);
    return out;
}

int PriceServiceTimeoutMs(const QString& setting)
{
    // Written as a negation so that NaN also falls back to the default.
    const double secs = ReadLeadingNumber(setting);
    if (!(secs > 0) || secs > 3600)
        return kPriceServiceDefaultSecs * 1000;
    // Fractions count: 0.5 gives 500; anything under a millisecond becomes 1.
    return std::max(1, int(secs * 1000));
}
