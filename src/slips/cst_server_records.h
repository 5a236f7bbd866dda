#pragma once
// The sale in the customer server's row shape: the slip header with the store number and the
// cashier's and account's numbers and names added, the tender breakdown with the store number,
// and the customer's totals. The live records are filled while the sale is written; the staged
// ones are loaded from the local staging tables.
#include "slips/goods_customer_records.h"
#include "slips/customer_totals.h"
#include "slips/record_fields.h"

class Recordset;

#define PANCHITTS_FIELDS(X)                                                                       \
    X(int16_t, PctYear) X(int16_t, PctMon) X(int16_t, PctDay) X(QString, PctDate)                 \
    X(int32_t, PctComNo) X(int32_t, PctChtNo) X(int16_t, PctPosNo) X(Currency, PctPsnKey)         \
    X(Currency, PctTrsKey) X(Currency, PctHab) X(Currency, PctTax) X(Currency, PctGum)            \
    X(Currency, PctBuga) X(Currency, PctNtx) X(Currency, PctRGum) X(Currency, PctCGum)            \
    X(Currency, PctMoney) X(Currency, PctDc) X(Currency, PctCard) X(Currency, PctOisang)          \
    X(Currency, PctCSobi) X(int32_t, PctCDKey) X(Currency, PctCSTKey) X(QString, PctCDComNo)      \
    X(QString, PctCDComName) X(int16_t, PctGaSel) X(int16_t, PctHalSel) X(QString, PctCardNo)     \
    X(QString, PctCardDate) X(QString, PctCDGubun) X(QString, PctCmitNo) X(QString, PctCmitDate)  \
    X(QString, PctGaMyNo) X(QString, PctWrtDate) X(QString, PctWrtTime) X(int32_t, PctChk)        \
    X(int16_t, PctJunsong) X(Currency, PctPsnNo) X(QString, PctPsnName) X(Currency, PctTrsNo)     \
    X(QString, PctTrsName) X(int32_t, PctSss1) X(int32_t, PctSss2) X(int32_t, PctSss3)            \
    X(int32_t, PctSss4) X(int32_t, PctSss5)

#define PANLISTTS_FIELDS(X)                                                                       \
    X(int16_t, PclYear) X(int16_t, PclMon) X(int16_t, PclDay) X(QString, PclDate)                 \
    X(int32_t, PclComNo) X(int32_t, PclChtNo) X(int16_t, PclPosNo) X(Currency, PclPsnKey)         \
    X(int16_t, PclSel) X(Currency, PclJaSangPum) X(Currency, PclTaSangPum) X(Currency, PclGum01)  \
    X(Currency, PclGum02) X(Currency, PclGum03) X(Currency, PclGum04) X(Currency, PclGum05)       \
    X(Currency, PclGum06) X(Currency, PclGum07) X(Currency, PclGum08) X(Currency, PclGum09)       \
    X(Currency, PclGum10) X(int32_t, PclSss1) X(int32_t, PclSss2) X(int32_t, PclSss3)             \
    X(int32_t, PclSss4) X(int32_t, PclSss5)

struct PanChitTsRec {
    SLIP_ROW_RECORD(PANCHITTS_FIELDS)
};
struct PanListTsRec {
    SLIP_ROW_RECORD(PANLISTTS_FIELDS)
};

extern PanChitTsRec PanChitTsLive, PanChitTsStaged;
extern PanListTsRec PanListTsLive, PanListTsStaged;
// The customer's key, last purchase date and totals for the server (CstCode's row shape).
extern CstCodeRow CstServerRec;
// What this sale changed in the customer's totals (key 0 when it can't be told): the server adds
// it to the row as it stands there, so another store's sale in between is kept.
extern CstTotalsRec CstServerChange;

// Fill the live records from PanChitRec (with the cashier's and account's rows read on MainConn),
// from PanListRec, and CstServerRec and CstServerChange from CurrentCstRec and the totals as read
// (CstTotalsAsRead). Nothing is trapped.
void gtMovePanChitTs();
void gtMovePanListTs();
void gtMoveCstCodeTs();

void ClearPanChitTsRec();   // PanChitTsStaged
void ClearPanListTsRec();   // PanListTsStaged
// A row of PanChitOn/PanChitOff (PanListOn/PanListOff) into the staged record, by column name.
void ReadPanChitTsRec(const Recordset& row);
void ReadPanListTsRec(const Recordset& row);
