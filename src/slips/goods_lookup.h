#pragma once
// Goods lookups of the sales grid: by goods number, barcode, shortcut-key number and key-pad key
// code. Each reads the goods row with its coupon (CmsCode) and bundle (BssCode) links on MainConn,
// copies the first row into GdsCodeRec, sets GdsLookupResult and returns the number of rows that
// answered (0: not found). An entry of 0 or "" returns 0 at once and touches nothing. Failed
// queries reach the caller as PosError.
#include "core/currency.h"

#include <QString>
#include <cstdint>

class Recordset;

struct GdsLookupResultRec {
    Currency BssNo;      // highest bundle rule listing the goods; 0 for none
    Currency CmsNo;      // the coupon goods linked to the goods; 0 for none
    Currency TpsMech1;   // the sale account's own price; 0 for none or the walk-in account
};
extern GdsLookupResultRec GdsLookupResult;
// Also drops the sale period a lookup carried.
void ClearGdsLookupResult();

// The barcode and goods-number lookups read the store's sale period (the first SleDate row) in
// the same statement as the goods: the pricing of the line they found takes it from here instead
// of reading the table again. The recordset stands on a row with the columns SldNo, SldSaleSel,
// SldStDate, SldEdDate, SldSaleGbn1 and SldSaleGbn2, all null when SleDate has no row. False when
// no lookup carried one since the last take or drop; a take leaves nothing behind.
bool TakeLookupSalePeriod(Recordset& into);
void DropLookupSalePeriod();
// They read the bundle rule of the goods' bundle (GdsLookupResult.BssNo) the same way: the BsnCode
// row, its columns named as in BsnCode, bsnNo null when the table has no such rule. True when the
// last lookup carried the rule of ruleNo and nothing has taken or dropped it since; a take leaves
// nothing behind. Every key of the sales grid drops it at its start.
bool TakeLookupBundleRule(Currency ruleNo, Recordset& into);
void DropLookupBundleRule();

int32_t FindGoodsByCode(Currency code);
// Falls back to the goods number for a code of 8 to 10 characters that no barcode matches.
int32_t FindGoodsByBarcode(const QString& barcode);
// The key number is the entry's last three digits (1005 -> 5). Several goods items under the
// number go to the key list; the one picked there is taken, none picked gives 0.
int32_t FindGoodsByKeyNo(Currency entry, int16_t shift);
// shift: 1 Shift, 2 Ctrl, 4 Alt, added; a pack key offers its packs through PickKeyPack.
int32_t FindGoodsByKeyValue(int32_t keyValue, int16_t shift);
// The goods key of the pack chosen in frmGdsSelect; -1 when the choice was cancelled, 0 when the
// key has no packs to choose from.
Currency PickKeyPack(Currency goodsKey, int16_t keySel, int16_t keyNo);

// ---- Statements (exposed for tests and benchmarks) ----
// The lookups bind their values to these ("?" in order) and keep them prepared on MainConn.

// The keyboard-layer condition of giSetKey, with the shift state where the layer has one.
QString KeyboardClause(int16_t keyboard, int16_t shift);
// Goods with their coupon and bundle links, highest bundle rule first (the first two with the sale
// period and the bundle rule beside; their rows come unordered and the lookups order them).
QString GoodsByNumberSql();                  // the goods number
QString GoodsByBarcodeSql();                 // the barcode
QString GoodsByKeyNoSql(int16_t keyboard);   // the key number, then the shift where the layer has one
QString GoodsByKeyValueSql(int16_t keyboard);  // the key code, then the shift where the layer has one
QString GoodsByPackSql();                    // the chosen goods key
QString CouponTestSql();                     // today, today, the candidate coupon goods key
QString AccountPriceSql();                   // the account key, the goods key
// The goods itself as pack 0, then the key's KeyCode2 packs by pack number (text for frmGdsSelect,
// which runs it itself).
QString PackChoiceSql(Currency goodsKey, int16_t keySel, int16_t keyNo);
