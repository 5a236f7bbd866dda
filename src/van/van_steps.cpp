/*
 * Shared steps around a card network exchange: the configured network and the card sequence both
 * live in PosSettings, and the sequence is also written to the settings store. The trace functions
 * build one line of text each and add the row's own kind to the caller's base, so the same code
 * numbers card and cash rows. They all end in one local helper that fills the log record and
 * writes it.
 */
#include "van/van_steps.h"

#include "core/money_ops.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "slips/card_log.h"
#include "slips/card_result.h"

QString VanName(int16_t van)
{
    switch (van) {
    case kVanKicc: return QStringLiteral("KICC");
    case kVanSmartro: return QStringLiteral("SMARTRO");
    case kVanNice: return QStringLiteral("NICE");
    case kVanKis: return QStringLiteral("KIS");
    default: return QStringLiteral("VAN %1").arg(van);
    }
}

int16_t VanKind()
{
    return PosSettings.giSetVan;
}

Currency AdvanceCardSequence()
{
    // 999999 + 1 gives 1000000, which is above kLast, so the sequence restarts at 1 and skips 0.
    constexpr int64_t kLast = 999999;
    Currency next = PosSettings.gcSetCdCount + Currency::fromInt(1);
    if (next > Currency::fromInt(kLast))
        next = Currency::fromInt(1);
    PosSettings.gcSetCdCount = next;
    SaveSetting(QStringLiteral("gcSetCdCount"), next.toString());
    return next;
}

QString Amount8(const QString& amount)
{
    // A NUL (from a reply area) is no digit either.
    QString digits = amount;
    digits.remove(QChar(0));
    // The zeros go in front before the cut, so a longer amount loses its leading digits:
    // "123,456,789" becomes "23456789".
    return (QStringLiteral("00000000") + StripChar(digits, u",")).right(8);
}

namespace {

void Trace(const QString& text, int16_t kind)
{
    // Fill first: WriteCardLog takes no arguments and relies on the record filled here.
    FillCardLogRec(text, kind);
    WriteCardLog();
}

} // namespace

void TraceRequest(const QString& tag, const QString& amount, VanTraceBase base)
{
    Trace(tag + QStringLiteral(" : ") + Amount8(amount), int16_t(int(base) + int(kClgCardRequest)));
}

void TraceReturned(const QString& tag, VanTraceBase base)
{
    Trace(tag + QStringLiteral("_OutRet"), int16_t(int(base) + int(kClgCardReply)));
}

void TraceVerdict(const QString& tag, bool ok, VanTraceBase base)
{
    // Both verdicts get the same kind, so only the suffix tells them apart.
    Trace(tag + (ok ? QStringLiteral("_OutRet_Ok") : QStringLiteral("_OutRet_Err")), int16_t(int(base) + int(kClgCardOutcome)));
}

void TraceSimulated(VanTraceBase base)
{
    Trace(kSimulatedApprovalLine, int16_t(int(base) + int(kClgCardOutcome)));
}
