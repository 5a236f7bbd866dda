#pragma once
// What every exchange with a card network shares: which network the terminal is set to, the card
// transaction sequence, and the three CardLog trace rows written around the call.
#include "core/currency.h"

#include <QString>
#include <cstdint>

// The card network of giSetVan. Only these four have a road; the other values send nothing.
enum VanKindValue : int16_t {
    kVanKicc = 1,
    kVanSmartro = 5,
    kVanNice = 9,
    kVanKis = 10,
};
int16_t VanKind();
// The network's name as the cashier knows it ("KICC", "KIS", ...); another value "VAN n".
QString VanName(int16_t van);

// Adds 1 to gcSetCdCount (999999 wraps to 1), stores it in the settings store at once and
// returns it. A store that cannot be written throws PosError; the sequence in memory has moved.
Currency AdvanceCardSequence();

// The amount as the trace and the KIS request carry it: commas and NULs removed, trimmed, the last 8
// characters of "00000000" and the amount ("12,345" -> "00012345").
QString Amount8(const QString& amount);

// Trace tags of the four roads.
inline constexpr auto kTagKis = u"KIS_Approval";
inline constexpr auto kTagKicc = u"WinHttpOpenPOST";
inline constexpr auto kTagSmartro = u"SMT_SendToVCat";
inline constexpr auto kTagNice = u"NICE_NICEVCAT";

// The first kind of a trace: card approvals and cancellations 0 (0, 1, 2), cash receipts 10.
enum VanTraceBase : int16_t { kTraceCard = 0, kTraceCash = 10 };

// The three rows, each written at once on PosConn (outside any transaction). The reply itself is
// never traced. Errors of the write reach the caller.
// Before the call: "<tag> : <Amount8>".
void TraceRequest(const QString& tag, const QString& amount, VanTraceBase base);
// As soon as the call returned: "<tag>_OutRet".
void TraceReturned(const QString& tag, VanTraceBase base);
// The road's verdict: "<tag>_OutRet_Ok" or "<tag>_OutRet_Err".
void TraceVerdict(const QString& tag, bool ok, VanTraceBase base);
// After an approval the simulator gave: kSimulatedApprovalLine, of the outcome's kind.
void TraceSimulated(VanTraceBase base);
