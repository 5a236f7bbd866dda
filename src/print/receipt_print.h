#pragma once
// PrintReceipt: the receipt of one written slip on the receipt printer. With the load flag it
// reloads the slip from the month's tables on MainConn first (a slip that is not there prints
// nothing and says nothing); without it the slip records in memory print, with the sale's account
// and the logged-in cashier. It opens the port, prints the points-usage slip when one is due, then
// every copy the copy rules ask for, and closes the port.
//
// A failure while reloading or opening the port reaches the caller as PosError. A failure once
// the port is open stops the print where it is, closes the port and tells the cashier in plain
// words under "프린트실패(Print_Velda)" (the failure's own words go to the daily log); the call then returns Failed.
#include "print/receipt_composer.h"

#include <QString>
#include <cstdint>
#include <exception>
#include <optional>

class PrinterSink;

enum class ReceiptOutcome { Printed, NoSlip, Failed };

// On the port of "gsSetPrnPort".
ReceiptOutcome PrintReceipt(const QString& chitDate, int32_t chitNo, int16_t kind, int16_t loadFlag);
// The same on a sink of the caller's.
ReceiptOutcome PrintReceiptTo(PrinterSink& sink, const QString& chitDate, int32_t chitNo, int16_t kind,
                              int16_t loadFlag);

// Reloads PanChitRec, PanGodsRec (not for a collection slip), PanListRec and, when found,
// CurrentCstRec; fills the partner and cashier of call. False when the slip is not there (the
// records are then cleared) or chitDate is no "yyyymmdd".
bool LoadReceiptSlip(const QString& chitDate, int32_t chitNo, int16_t kind, ReceiptCall& call);

// The call of one print (date, number and kind already in it): the points rates, then with the
// load flag the slip reloaded (false when it is not there), without it the sale's account and
// the logged-in cashier.
bool PrepareReceiptCall(ReceiptSource& src, ReceiptCall& call, int16_t loadFlag);
// The points-usage slip when one is due, then every copy the copy rules ask for, on out. Errors
// (a database read, the output) reach the caller.
void ComposeReceipt(ReceiptOutput& out, ReceiptSource& src, ReceiptCall& call, const ReceiptExtras& extras = {});
// A failed receipt's message under the output's title (style 80): what did not happen (the copy
// stored, or the receipt printed) and the real cause where it is known.
void ShowReceiptFailure(const std::exception& e, const QString& title, bool storing = false);
// Its words: "영수증을 출력하지 못했습니다." (or the copy not stored) and the cause.
QString ReceiptFailureSaid(const std::exception& e, bool storing = false);

// The receipt's reads on the database: the store row and goods on MainConn, the store settings,
// the settings store, the partner's ledger of the slip's month on MainConn.
class DbReceiptSource : public ReceiptSource {
public:
    std::optional<StoreHeading> store() override;
    const GdsCodeRow& goods(Currency goodsKey) override;
    int32_t regInt(const QString& key) override;
    Currency regIntCur(const QString& key) override;
    QString regChar(const QString& key) override;
    QString setting(const QString& key) override;
    PartnerLedger partnerLedger(const QString& chitDate, Currency trsKey, Currency slipCredit) override;

private:
    // "PosGdsBnsPoint" for the goods rows, read at the first one: nothing changes it while one
    // print call runs, and every goods line would read it again.
    std::optional<int32_t> bonusPoint_;
};
