#pragma once
// The receipt of a written slip, laid out once: the points-usage slip and each copy (header,
// goods lines or the collected amount, tax, totals and tenders, gift certificates, customer and
// points, partner balance, card block, footer, paper end), as pieces on a ReceiptOutput.
//
// It reads the slip records as they stand (PanChitRec, PanGodsRec, PanListRec, CurrentCstRec) and
// asks a ReceiptSource for the rest. Two lasting effects, as the sale screens expect: GdsCodeRec
// ends holding the goods of the last line looked up, and with "PosGdsBnsPoint" other than 1 the
// customer block sets PclGum09 of PanListRec to 0.
#include "core/currency.h"
#include "print/receipt_output.h"
#include "slips/goods_customer_records.h"

#include <QString>
#include <cstdint>
#include <optional>

// Print kinds.
constexpr int16_t kReceiptSale = 0;
constexpr int16_t kReceiptCreditRepay = 1;
constexpr int16_t kReceiptReprint = 6;
constexpr int16_t kReceiptCollection = 8;

// The store's row of ComCode.
struct StoreHeading {
    QString PrtName, Tel, Addr, SaupNo, Psn, Uptae, Jongmok;
};

// The trading partner's balance for the slip's month: previous (R), the day's other credit (T),
// collections (C); number and name from the ledger query when it found the partner.
struct PartnerLedger {
    bool found = false;
    Currency TcdNo;
    QString TcdName;
    Currency previous;
    Currency today;
    Currency collected;
};

// What a receipt reads besides the slip records. Each call reads afresh (every copy asks again).
class ReceiptSource {
public:
    virtual ~ReceiptSource() = default;
    virtual std::optional<StoreHeading> store() = 0;
    // The goods row of goodsKey, or an empty row when there is none; it stands until the next
    // call. (The composer copies only the last one into GdsCodeRec.)
    virtual const GdsCodeRow& goods(Currency goodsKey) = 0;
    // Store settings (ZevRegistry): 0 or "" when missing.
    virtual int32_t regInt(const QString& key) = 0;
    virtual Currency regIntCur(const QString& key) = 0;
    virtual QString regChar(const QString& key) = 0;
    // The terminal's settings store ("ZevVelda" / "ZevPosSet"); "" when missing.
    virtual QString setting(const QString& key) = 0;
    // chitDate "yyyymmdd"; slipCredit is the slip's own credit, left out of the day's.
    virtual PartnerLedger partnerLedger(const QString& chitDate, Currency trsKey, Currency slipCredit) = 0;
};

// The values one print call resolves before it prints.
struct ReceiptCall {
    QString chitDate;        // "yyyymmdd"
    int32_t chitNo = 0;
    int16_t kind = kReceiptSale;
    Currency partnerNo;      // the slip's partner (reload) or the sale's account
    QString partnerName;
    Currency cashierNo;
    QString cashierName;
    Currency bnsMoney, bnsGum, bnsJumsu;        // points rates ("PosBnsMoney", "PosBnsGum", "PosBnsJumsu")
    int32_t bnsMnySel = 0;                      // "PosBnsMnySel": usable money shown online
    Currency usableByAmount, usableByPoints;    // printed by the points slip only
};

// What only the stored receipt file shows, given by its writer.
struct ReceiptExtras {
    QString memberName;        // the membership member, "" when none
    Currency memberPoints;     // the member's usable points
    QString cashReceiptId;     // identity number of the cash receipt issued for the sale
    QString cashReceiptApproval;
};

class ReceiptComposer {
public:
    ReceiptComposer(ReceiptOutput& out, ReceiptSource& src, const ReceiptCall& call, ReceiptExtras extras = {});

    // Before the first copy, when a customer spent bonus money.
    static bool PointsSlipDue();
    void pointsSlip();
    // One copy: pass 1 carries the signature field (and with "PosCardFreeze" 1 is the short card
    // slip), pass 2 is the customer's copy. Ends with the paper end and the cut.
    void copy(int pass);

private:
    // receipt_composer.cpp
    void header();
    void storeHeading(const StoreHeading& s);
    void body();
    void goodsLine(int line, int& counter, Currency& qtyTotal);
    char16_t* lineRoom();
    void putLine(const char16_t* end);
    void keepLastGoods();
    void taxLine();
    void totals(Currency qtyTotal);
    void paperEnd();
    void doubleWidthTail(const QString& text);
    void slipBanner(const QString& text);
    QString cashierLine() const;
    QString dateTelLine(const StoreHeading& s) const;

    // receipt_blocks.cpp
    void accountLines(bool slip);
    void giftBlock();
    void customerBlock();
    void membershipBlock();
    void partnerBlock();
    void cardBlock();
    void footer();
    bool customerBlockDue() const;
    bool hasApproval() const;
    bool shortCardCopy() const;

    ReceiptOutput& out_;
    ReceiptSource& src_;
    const ReceiptCall& call_;
    ReceiptExtras extras_;
    const ReceiptSinkFlags& flags_;
    int pass_ = 1;
    int32_t prnFreeze_ = 0;
    int32_t cardFreeze_ = 0;
    int32_t cstPanPrt_ = 0;
    // Read at a copy's first goods line: nothing in one copy changes them.
    bool lineSettingsRead_ = false;
    int32_t mechDisp_ = 0;
    int32_t dcPrint_ = 0;
    // The goods row of the last line looked up, copied into GdsCodeRec once the lines are done.
    const GdsCodeRow* lastGoods_ = nullptr;
    // The goods lines are built here, one line after another in the same room.
    QString line_;
    QString name_;
};
