#pragma once
// The audit log row (PosLogs of a month) with its writer, and the cashier-closing summary row
// (TemData).
#include "slips/record_fields.h"
#include "slips/slip_values.h"

class Recordset;

#define POSLOGS_FIELDS(X)                                                                         \
    X(int16_t, PlgYear) X(int16_t, PlgMon) X(int16_t, PlgDay) X(QString, PlgDate)                 \
    X(int32_t, PlgChtNo) X(QString, PlgTime) X(int32_t, PlgNo) X(int32_t, PlgSeq)                 \
    X(int16_t, PlgPosNo) X(Currency, PlgPsnKey) X(int16_t, PlgSel) X(QString, PlgText1)           \
    X(QString, PlgText2) X(QString, PlgText3) X(QString, PlgSetDate) X(int16_t, PlgSss1)          \
    X(int16_t, PlgSss2) X(int16_t, PlgSss3) X(int16_t, PlgSss4) X(int16_t, PlgSss5)

// The twenty tender measures of the plus and minus groups; P is TemPls or TemMns.
#define TEMDATA_SIDE_FIELDS(X, P)                                                                 \
    X(int32_t, P##Cnt) X(Currency, P##Danga) X(Currency, P##Hab) X(Currency, P##Dc)               \
    X(int32_t, P##MoneyCnt) X(Currency, P##Money) X(int32_t, P##MoneyBillCnt)                     \
    X(Currency, P##MoneyBill) X(int32_t, P##JaSangpumCnt) X(Currency, P##JaSangpum)               \
    X(int32_t, P##TaSangpumCnt) X(Currency, P##TaSangpum) X(Currency, P##Coin)                    \
    X(Currency, P##Point) X(int32_t, P##CardCnt) X(Currency, P##Card) X(int32_t, P##OisangCnt)    \
    X(Currency, P##Oisang) X(int32_t, P##CSobiCnt) X(Currency, P##CSobi)

#define TEMDATA_DROP_FIELDS(X, N)                                                                 \
    X(Currency, TemMnyDps##N##Gum) X(int32_t, TemMnyDps##N##ChtNo)                                \
    X(QString, TemMnyDps##N##WrtDate) X(QString, TemMnyDps##N##WrtTime)

#define TEMDATA_FIELDS(X)                                                                         \
    X(int16_t, TemYear) X(int16_t, TemMon) X(int16_t, TemDay) X(QString, TemDate)                 \
    X(int32_t, TemChtNo) X(int32_t, TemPosNo) X(Currency, TemPsnKey)                              \
    X(int32_t, TemCnt) X(Currency, TemDanga) X(Currency, TemHab) X(Currency, TemDc)               \
    X(int32_t, TemMoneyCnt) X(Currency, TemMoney) X(int32_t, TemMoneyBillCnt)                     \
    X(Currency, TemMoneyBill) X(int32_t, TemJaSangpumCnt) X(Currency, TemJaSangpum)               \
    X(int32_t, TemTaSangpumCnt) X(Currency, TemTaSangpum) X(Currency, TemCoin)                    \
    X(Currency, TemPoint) X(int32_t, TemCardCnt) X(Currency, TemCard) X(int32_t, TemCard0Cnt)     \
    X(Currency, TemCard0) X(int32_t, TemCard1Cnt) X(Currency, TemCard1) X(int32_t, TemCard2Cnt)   \
    X(Currency, TemCard2) X(int32_t, TemOisangCnt) X(Currency, TemOisang)                         \
    X(int32_t, TemCSobiCnt) X(Currency, TemCSobi)                                                 \
    TEMDATA_SIDE_FIELDS(X, TemPls) TEMDATA_SIDE_FIELDS(X, TemMns)                                 \
    X(Currency, TemMnyInitGum) X(Currency, TemMnyInGum) X(Currency, TemMnyPlsInGum)               \
    X(Currency, TemMnyMnsInGum) X(Currency, TemMnyDpsGum)                                         \
    TEMDATA_DROP_FIELDS(X, 1) TEMDATA_DROP_FIELDS(X, 2) TEMDATA_DROP_FIELDS(X, 3)                 \
    TEMDATA_DROP_FIELDS(X, 4) TEMDATA_DROP_FIELDS(X, 5)                                           \
    X(Currency, TemMnyDpsxGum) X(Currency, TemMnyNowGum)                                          \
    X(Currency, TemGum01) X(Currency, TemGum02) X(Currency, TemGum03) X(Currency, TemGum04)       \
    X(Currency, TemGum05) X(Currency, TemGum06) X(Currency, TemGum07) X(Currency, TemGum08)       \
    X(Currency, TemGum09) X(Currency, TemGum10)                                                   \
    X(QString, TemText1) X(QString, TemText2) X(QString, TemText3) X(QString, TemText4)           \
    X(QString, TemText5) X(QString, TemBigo) X(QString, TemStDate) X(QString, TemStTime)          \
    X(QString, TemWrtDate) X(QString, TemWrtTime)                                                 \
    X(int32_t, TemSss1) X(int32_t, TemSss2) X(int32_t, TemSss3) X(int32_t, TemSss4)               \
    X(int32_t, TemSss5) X(int32_t, TemSss6) X(int32_t, TemSss7) X(int32_t, TemSss8)               \
    X(int32_t, TemSss9) X(int32_t, TemSss10)

struct PosLogsRow {
    SLIP_ROW_RECORD(POSLOGS_FIELDS)
};
struct TemDataRow {
    SLIP_ROW_RECORD(TEMDATA_FIELDS)
};

extern PosLogsRow PosLogsRec;
extern TemDataRow TemDataRec;

// Audit kinds (PlgSel); one numbering for every window.
enum PosLogKind : int16_t {
    kLogLineEntered = 1,
    kLogLineChanged = 2,
    kLogLineDeleted = 3,
    kLogSaleHeld = 4,
    kLogHoldRecalled = 5,
    kLogDrawerKey = 6,
    kLogClosingHoldRemoved = 7,
    kLogClosingReset = 8,
    kLogSaleCommitted = 9,
    kLogLogin = 91,
    kLogExit = 92,
    kLogCustomerSet = 101,
    kLogCustomerAdjusted = 102,
    kLogAccountSet = 103,
    kLogRecallBySlipNo = 104,
    kLogRecallByApproval = 105,
    kLogCreditPicked = 106,
    kLogCollection = 107,
    kLogCashReceipt = 108,
    kLogScreenPrint = 201,
    kLogDeliveryHeld = 301,
    kLogDeliveryRecalled = 302,
};

void ClearPosLogsRec();
void ReadPosLogsRec(const Recordset& rs);
void ClearTemDataRec();
void ReadTemDataRec(const Recordset& rs);

// Insert of PosLogsRec into PosLogs<yymm> (the base table for 0).
QString gsPosLogsInsSql(int16_t yymm);

// The one audit writer of every window: fills PosLogsRec from the clock, the settings ("goSetBFChtNo",
// "giSetPosNo"), the cashier and the work date, numbers it one above the highest sequence stored for
// the same date, slip number, time and row, and inserts it into the clock month's table on MainConn.
// When no earlier row has those values the sequence is firstSeq: the sales screen's writer starts at
// 1, the login and tender windows' writers at 0. Failures reach the caller.
// It first waits for the scans' rows handed to the audit writer (slips/audit_queue.h).
void WritePosLog(int32_t row, int16_t kind, const QString& text1 = {}, const QString& text2 = {},
                 const QString& text3 = {}, int32_t firstSeq = 1);

// Creates the month's PosLogs table on MainConn when it is missing: a row written after midnight
// at a month's end would otherwise be lost. Asked once per link and month. Errors reach the caller.
void EnsurePosLogsMonth(int16_t yymm);

// The pieces of that writer, for the audit writer beside the sales screen: the row as filled now
// (PlgSeq 0), its month's table, the next-sequence query, and the sequence from the query's
// answer (firstSeq when nothing is stored yet).
PosLogsRow MakePosLogsRow(int32_t row, int16_t kind, const QString& text1, const QString& text2, const QString& text3);
int16_t PosLogsMonth(const PosLogsRow& r);
slips::BoundSql PosLogsNextSeqBound(const PosLogsRow& r);
int32_t PosLogsSeqFrom(const QVariant& nextSeq, int32_t firstSeq);
// The insert that numbers the row itself: its sequence is the next-sequence query's answer, or
// firstSeq when that is null.
slips::BoundSql PosLogsInsNextSeqBound(const PosLogsRow& r, int32_t firstSeq);
