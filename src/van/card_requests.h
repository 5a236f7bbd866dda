#pragma once
// The card approval's requests and answers on each network, apart from any window: the texts
// taken from the dialog's boxes, each network's request, the reading of each answer into the
// result record (the card number masked as it is written), the refusal texts and the signature
// decision. The card cancellation, the cheque check and the cash receipt build on the same pieces.
#include "core/currency.h"
#include "slips/card_result.h"
#include "van/van_reply.h"
#include "van/vcat_reply.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace van {

// ---- Texts from the dialog's boxes and the settings ----

// The amount box with every comma removed, trimmed ("12,345" -> "12345").
QString CardAmountText(const QString& amountBox);
// The instalment months as two digits: the last 2 of "00" + the box ("" -> "00", "3" -> "03").
QString Inst2(const QString& halbuBox);
// The card box as the sign pad takes it: its first 20 characters, padded with "0" to 20.
QString PadCardText(const QString& cardBox);
// The terminal ID as the pad texts carry it: its first 16 characters, padded with "0" to 16.
QString PadTerminalId(const QString& danId);
// POS number (3), sequence (6), "000", the date yymmdd and the amount (12): 30 characters.
QString PadSaleText(int16_t posNo, Currency sequence, const QDate& today, const QString& amount);
// The pad capture's information text: terminal ID (16) and PadSaleText (30).
QString PadInfoText(const QString& danId, int16_t posNo, Currency sequence, const QDate& today,
                    const QString& amount);
// The saved signature image's card text: PadCardText (20) and PadTerminalId (16).
QString SignImageCardText(const QString& cardBox, const QString& danId);
// The signature just taken and the stored blank signature, in the data folder.
QString SignImagePath();
QString BlankSignImagePath();
// The expiry a swiped track carries: characters 18 to 21 of the card box ("" for a plain number).
QString CardExpiryFromBox(const QString& cardBox);

// ---- Requests ----

// The KIS amount field holds 8 digits; a larger amount would be charged without its leading
// digits, so it is refused before anything is sent.
inline constexpr int64_t kKisLargestAmount = 99999999;
bool KisAmountFits(const QString& amount);
// What the cashier is told for such an amount (card approvals and cash receipts alike).
inline constexpr auto kKisAmountTooLargeText = u"* 승인금액은 99,999,999원을 넘을 수 없습니다 !";
inline constexpr auto kKisAmountTooLargeTitle = u"확인요망";

// KIS properties of an approval besides the signature: transaction code, instalments, amount.
struct KisApprovalValues {
    QString tranCode;
    QString instalments;
    QString amount8;
    // A cancellation's only: the cancelled approval's date (8, 6 characters) and number (9, 8
    // characters), blank-padded.
    bool cancel = false;
    QString cancelDate6;
    QString cancelNo8;
};
KisApprovalValues KisApprovalRequest(const QString& amount, const QString& inst2);

// KICC: "D1^^<amount>^<inst2>^^^^^^^^30^^^" (15 fields).
QString KiccApprovalRequest(const QString& amount, const QString& inst2);

// SMARTRO: the request fields in the order they are set (1 "0101", 2 "01", 6 inst2, 3 amount).
using VcatFields = std::vector<std::pair<int16_t, QString>>;
VcatFields VcatApprovalFields(const QString& amount, const QString& inst2);

// NICE: "0200", "10", "C", amount, VAT, "0", inst2, six empty fields, tax-free amount; each
// followed by FS.
QString NiceApprovalRequest(const QString& amount, Currency vat, Currency taxFree, const QString& inst2);

// ---- Cancellation requests (the approval being cancelled: its number and date as typed) ----

// KIS "D2": instalments, amount8, date and number blank-padded to 6 and 8.
KisApprovalValues KisCancelRequest(const QString& amount, const QString& inst2, const QString& approvalNo,
                                   const QString& approvalDate);
// KICC: "D4^^<amount>^<inst2>^<date6>^<number8>^^^^^^30^^^" (15 fields, date and number
// blank-padded).
QString KiccCancelRequest(const QString& amount, const QString& inst2, const QString& approvalNo,
                          const QString& approvalDate);
// SMARTRO: 1 "2101", 2 "01", 6 inst2, 3 amount, 13 date, 12 number (trimmed, no padding).
VcatFields VcatCancelFields(const QString& amount, const QString& inst2, const QString& approvalNo,
                            const QString& approvalDate);
// NICE: "0420", "10", "C", amount, VAT, "0", inst2, number, date, four empty fields, tax-free
// amount. A return carries the sale's VAT and tax-free amount negative while the amount is
// positive: both are sent as their absolute values.
QString NiceCancelRequest(const QString& amount, Currency vat, Currency taxFree, const QString& inst2,
                          const QString& approvalNo, const QString& approvalDate);

// ---- Answers ----

// What an approval leaves: the result record (all but the amount, which the dialog sets from its
// box) and the two slip lines.
struct CardAnswer {
    CardApprovalResultRec result;
    QString slipMessage1;
    QString slipMessage2;
};

// The KIS agent's answer properties as texts.
struct KisAnswer {
    QString replyCode;       // 12
    int status = 0;          // 30
    QString cardNo;          // 14
    QString approvalNo;      // 20
    QString approvalDate;    // 21
    QString acquirerCode;    // 24
    QString acquirerName;    // 25
    QString issuerName;      // 27
    QString merchantNo;      // 28
    QString message1;        // 31
    QString message2;        // 32
};

// The card number as the result record keeps it: at most 16 characters, masked (first 6,
// "******", last 4); a swiped track's tail after "=" is never kept.
QString ResultCardNo(const QString& networkCardNo);

CardAnswer ReadKisApproval(const KisAnswer& a, const QString& inst2);
CardAnswer ReadKiccApproval(const KiccReplyRec& r, const QString& cardBox);
CardAnswer ReadVcatApproval(const VcatReplyFieldsRec& r, const QString& inst2);
CardAnswer ReadNiceApproval(const NiceReplyFieldsRec& f, const QString& cardBox);

// ---- Refusal texts ----

QString KisRefusalText(const QString& replyCode, const QString& message1, const QString& message2);
QString KiccRefusalText(const QString& agentMessage);
QString VcatRefusalText(const QString& resultCode, const QString& screenMessage);
QString NiceRefusalText(const QString& replyCode, const QString& message);

// ---- Signature ----

// How a card approval takes its signature on a road.
enum class SignWay {
    NotWanted,     // the amount is within the limit
    Component,     // the network's agent or terminal takes it (the signature prompt is shown)
    PadCapture,    // the POS takes it on its own pad; the capture's outcome decides the rest
    BlankImage,    // switched off, the stored blank signature is sent instead
    Skipped,       // switched off: the sale is marked as taken without a signature
};
struct SignInputs {
    bool overLimit = false;     // the amount at load was above 50,000
    bool switchedOff = false;   // the no-signature box was ticked at the request
    int16_t vanDan = 0;         // non-zero: the POS drives the pad (KIS and SMARTRO roads)
    int16_t sign0 = 0;          // non-zero: a stored blank signature may stand in
};
SignWay SignWayFor(int16_t vanKind, const SignInputs& in);

// After the pad capture: signed (the image taken), the blank image, or none at all (the sale is
// marked without a signature and the cashier is told to call the card company).
enum class PadOutcome { Signed, BlankImage, NoSignature };
PadOutcome AfterPadCapture(int16_t signWaitState, int16_t sign0);

// The sign-pad message of a capture that ended without a signature.
inline constexpr auto kAskCardCompanyText = u"* 카드사에 문의하세요 !";
inline constexpr auto kAskCardCompanyTitle = u"카드사문의요망";

// ---- Waits ----

// How long a network may take to answer (default 60 s) and the customer to sign (default 120 s),
// in milliseconds; settings "giSetVanWaitMs" and "giSetSignWaitMs" change them.
int VanReplyWaitMs();
int SignPadWaitMs();

} // namespace van
