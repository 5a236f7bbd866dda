#pragma once
// Cash receipts on the four card networks: the issue and cancel requests as each network's
// component takes them, the supply and VAT split, and what an answer means (approved with its
// terminal, member and approval numbers, or refused with the message the cashier sees). Pure
// values in and out; the roads that carry them are in devices/van_roads.
#include "core/currency.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

enum class CashReceiptKind { Issue, Cancel };

// What the dialog typed, taken at request time. `amount` and `vat` are positive for both kinds.
struct CashReceiptInput {
    CashReceiptKind kind = CashReceiptKind::Issue;
    QString idNo;              // trimmed identity number, may be empty
    Currency amount;
    Currency vat;
    int16_t business = 0;      // 1: business use (expense proof)
    QString cancelNo;          // trimmed approval number to cancel
    QString cancelDate;        // trimmed approval date to cancel
    int16_t cancelReason = 1;  // 1 "거래취소", 2 "오류발급", 3 "기타" (SMARTRO only)
    bool signButtonShown = false;   // NICE: the card is read on the pad
};

// An amount of 10 or more issues, -10 or less cancels; anything between is refused unsent.
std::optional<CashReceiptKind> CashReceiptKindOf(Currency amount);
inline const QString kCashReceiptTooSmall = QStringLiteral("* 승인금액이 적습니다 !");
inline const QString kCashReceiptTooSmallTitle = QStringLiteral("승인금액오류");

// Supply value of a positive amount with 10% VAT included: Int(Cut2(amount / 1.1) + 0.5) for an
// issue, Int(Cut2(amount / 1.1) - 0.5) for a cancellation (1000: 909 and 908).
Currency CashReceiptSupply(Currency amount, CashReceiptKind kind);

// Personal or business use as each network writes it.
QString CashReceiptBusinessCode(int16_t vanKind, int16_t business);

// The earlier approval's date cut or padded to 6 characters, its number to 9.
QString CancelDate6(const QString& date);
QString CancelNumber9(const QString& number);

// An identity number as it may be printed or written to the audit: first 3, "****", the rest from
// the 8th character ("01012345678" -> "010****5678"). A number the network masked already (it
// holds "*") and the empty text stay as they are.
QString MaskedIdNo(const QString& idNo);

// The cash receipt's audit row's first text: masked member number, amount, approval date and
// number run together ("010****5678,1000,21071530012345").
QString CashReceiptAuditText(const QString& memberNo, Currency amount, const QString& approvalDate,
                             const QString& approvalNo);

// ---- Requests ----

// KIS: the transaction code (property 3) and the request's own properties in the order they are
// set, after the agent's server address and port.
QString KisCashReceiptTranCode(CashReceiptKind kind);
std::vector<std::pair<int, QString>> KisCashReceiptProps(const CashReceiptInput& in);

// KICC: the 13 fields joined by "^"; the identity number never travels on this road.
QString KiccCashReceiptRequest(const CashReceiptInput& in);

// SMARTRO: the message code the reply handler is told, the request fields in the order they are
// set, and the rule that an earlier approval date must have 8 characters.
QString VcatCashReceiptMessageCode(const CashReceiptInput& in);
std::vector<std::pair<int16_t, QString>> VcatCashReceiptFields(const CashReceiptInput& in);
bool VcatCancelDateValid(const CashReceiptInput& in);
inline const QString kVcatCancelDateMessage = QStringLiteral("* 기존 승인일자는 8자리 입니다 !");
inline const QString kVcatCancelDateTitle = QStringLiteral("승인일자오류");

// NICE: entry mode "P" (number typed), "C" (card on the pad), "K" (keyed on the terminal), and
// the 14 fields each followed by FS.
QString NiceCashReceiptEntryMode(const CashReceiptInput& in);
QString NiceCashReceiptRequest(const CashReceiptInput& in);

// ---- Answers ----

// An answer as the dialog keeps it. A refusal has empty numbers and the message for its box
// (critical icon; the KICC road shows it in the topmost box).
struct CashReceiptReply {
    bool approved = false;
    QString vanName;       // "KIS", "KICC", "SMARTRO", "NICE" when approved
    QString terminalNo;
    QString memberNo;      // the identity as the network returned it
    QString approvalDate;
    QString approvalNo;
    QString title;         // refusal message
    QString message;
    bool unread = false;   // sent, no answer read (late, missing or unreadable): the network may have done it
    bool settled = false;  // unread, and already taken back on the answer's readable keys
};
inline const QString kCashReceiptRetryTitle = QStringLiteral("재승인요청");

// KIS: the road's verdict (reply code "0000" and status 0) and the agent's properties.
CashReceiptReply KisCashReceiptReply(bool verdict, const std::function<QString(int)>& prop);
// KICC: from KiccReply after ParseVanReply (SUC "00" and RS04 "0000" approve).
CashReceiptReply KiccCashReceiptReply();
// SMARTRO: the wait code ("00" approves) and the reply fields by number.
CashReceiptReply VcatCashReceiptReply(const QString& waitCode, const std::function<QString(int)>& field);
// NICE: from NiceReplyFields after the road (field 3 "0000" approves); the member number is the
// typed identity's last four behind "****".
CashReceiptReply NiceCashReceiptReply(const CashReceiptInput& in);
