#pragma once
// The goods price service: what other stores registered for one barcode, asked over HTTP and
// read from its record lines. The base address and the time-out are settings-store keys; the
// store's code and the page choice are ZevRegistry rows.
#include "core/currency.h"
#include "core/sync_http.h"

#include <QString>
#include <cstdint>
#include <vector>

inline constexpr auto kPriceServiceUrlKey = u"gsSetGoodsPriceUrl";          // "http://host[:port]/path/"
inline constexpr auto kPriceServiceTimeoutKey = u"giSetGoodsPriceTimeOut";  // seconds (fractions allowed)
inline constexpr int kPriceServiceDefaultSecs = 60;
inline constexpr int kPriceServiceAttempts = 6;

struct PriceRecord {
    QString storeCode;   // piece 2, never shown
    QString name, kyg;
    Currency meip, meip2, danga, boxSu;
    int16_t tax = 0;
    QString date;
    QString openName;    // piece 11: the source store's name open to all
    bool own = false;    // registered by this store
    // What the source columns show: the open name (14-piece records of another store) or "????----".
    QString sourceText(int16_t selt) const;
};

struct PriceReply {
    std::vector<PriceRecord> records;   // in reply order, or sorted (own first, newest first)
    bool malformed = false;             // a record line with the wrong number of pieces stopped the reading
};

// 14 pieces for "zevprisgp.php" (selt 0), 10 for "zevprisdn.php" (any other selt).
int PricePieces(int16_t selt);
QString PricePage(int16_t selt);
// The store code sent and compared: kept only when it is exactly 8 bytes in code page 949.
QString PriceStoreCode(const QString& supTrsName);

// Reads a reply: line ends normalised (CR dropped, LF and "<P>" as line breaks); a reply without
// any line break shows nothing; lines beginning "~>" are records, others ignored. A malformed
// record stops the reading with the records so far unsorted; otherwise the records are sorted.
PriceReply ParsePriceReply(const QString& body, int16_t selt, const QString& storeCode);

// The request's address: base + page + "?Bar=" + barcode + "&Tna=" + store code, both values
// percent-encoded from code page 949.
QString PriceRequestUrl(const QString& base, int16_t selt, const QString& barcode, const QString& storeCode);

// Asks up to kPriceServiceAttempts times while the reply is malformed. A request that fails
// outright ends at once with reply.ok() false (its error in reply.error).
struct PriceQueryResult {
    SyncHttpReply reply;
    PriceReply parsed;
    int requests = 0;
};
PriceQueryResult RunPriceQuery(const QString& base, int timeoutMs, int16_t selt, const QString& barcode,
                               const QString& storeCode);

// The time-out setting's text as milliseconds: 60 seconds when empty, not positive or above an hour.
int PriceServiceTimeoutMs(const QString& setting);
