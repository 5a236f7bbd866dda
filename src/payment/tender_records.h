#pragma once
// The tender window's amounts into the sale records: the header's amounts and card data, the
// tender list, and the card and cash shares of every goods line. The window hands over what its
// boxes and labels show; these routines hold no state and trap nothing.
#include "core/currency.h"

#include <QString>
#include <cstdint>

// What the tender window shows, as read from its boxes and labels (commas removed, leading
// number), and the slip number box as text.
struct TenderEntry {
    QString ChtNoText;      // txtNo
    Currency Received;      // lblRGum
    Currency Change;        // lblReGum
    Currency Cash;          // txtPayGum
    Currency Card;          // txtCard
    Currency CompanyUse;    // txtCSobi
    Currency Credit;        // txtOisang
    Currency OwnGift;       // txtJaSangPum
    Currency OtherGift;     // txtTaSangPum
    Currency Customer;      // txtCustJum
    int16_t OneMoaAsGiftCert = 0;
};

// The slip number box as the records take it: the leading number, rounded to 32 bits.
int32_t TenderChtNo(const QString& text);

// PanChitRec: slip number, received, change, the tender columns, the card data of
// CardApprovalResult (acquirer name cut to 50 bytes, merchant number to 15, instalments as two
// digits) and the computer's date and time as the write stamp.
void TenderToSale(const TenderEntry& e);
// PanListRec: slip number, gift certificates, the customer amount and, in points-service mode, the
// own gift certificates as whole points.
void TenderToSaleExtra(const TenderEntry& e);
// Every used goods line of PanGodsRec: the slip number and the cash and card shares of its
// quantity and amount, by the card's part of PctHab. Nothing makes the shares add up to the card
// amount; each line stands alone.
void SpreadTenders(const QString& chtNoText);
