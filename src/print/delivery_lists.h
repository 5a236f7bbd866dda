#pragma once
// What the two delivery windows read and write, without the windows: the terminal's latest sales
// of the work date with their goods (the delivery slip window), the content piece of a marked
// goods line, the copies entry, and the open delivery holds with the recall of one into the
// delivery-hold records (the pending delivery list). Failures of the queries reach the caller as
// PosError.
#include "core/currency.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One of the terminal's sales on the work date.
struct DeliverySaleRow {
    QString customerName;   // "" when the sale has no customer on file
    Currency total;         // PctHab
    QString date;           // PctDate "yyyymmdd"
    int32_t chtNo = 0;
    Currency cstKey;        // 0 without a customer
    QString wrtTime;        // PctWrtTime "hhmmss"
};
// The 20 latest sales (by write time) of this terminal on the work date ("yyyymmdd"), with the
// customer's name; with a customer server the name it knows replaces the store's.
std::vector<DeliverySaleRow> LoadDeliverySales(const QString& workDate, int32_t posNo);

// One goods line of a sale; name, size (kyg) and barcode empty when the goods item is not on file.
struct DeliveryGoodsRow {
    int32_t seqNo = 0;
    QString name;
    QString kyg;
    Currency qty, price, amount;
    QString barcode;
};
// The lines of the sale in sequence order, from the sale month's table on MainConn.
std::vector<DeliveryGoodsRow> LoadDeliverySaleGoods(const QString& saleDate, int32_t chtNo);

// A marked line on the slip: name (20 columns), size (16) and the quantity text right-aligned in
// 4 ("****" when it does not fit), cut by code page 949 bytes.
QString DeliveryContentPiece(const QString& name, const QString& kyg, const QString& qtyText);

// The copies dialog: what it proposes for the stored value (2 outside 1 to 3), and what an entry
// stores (a cancelled or empty entry, or one below 1, gives 2; above 3 gives 3; 1.5 stays).
Currency DeliveryCopiesProposed(const QString& stored);
Currency DeliveryCopiesEntered(const std::optional<QString>& entry);

// One open delivery hold of this terminal.
struct PendingDeliveryRow {
    QString date;       // BctDate "yyyymmdd"
    QString wrtTime;    // BctWrtTime "hhmmss"
    Currency total;     // BctHab
    int32_t chtNo = 0;
    bool hasLine = false;   // a hold without lines shows an empty row
    QString topName;    // the name of its line with the largest amount ("" when not on file)
};
// The 100 newest open holds (not committed, not marked) of this terminal, newest first.
std::vector<PendingDeliveryRow> LoadPendingDeliveries(int32_t posNo);

// Recalls the hold into BdlChitRec, BdlGodsRec and BdlGodsSpeedRec (lines in sequence order).
// The sale's header and lines, and every delivery-hold record, are cleared first, so nothing of
// an earlier recall stays behind. False when the hold is not there (the records stay cleared).
bool RecallDeliveryHold(const QString& date, int32_t chtNo);
