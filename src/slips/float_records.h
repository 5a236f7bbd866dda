/*
 * Declares the row types of five closing tables, the one shared record of each, and the functions
 * that clear them or give their SQL. Each field list is expanded by SLIP_ROW_RECORD into a struct,
 * and the insert functions put that struct's values into a statement. The order within a list is
 * therefore part of the contract with the SQL text.
 */
#pragma once
// The cashier's float and the interim closings: one row each of InitGum, InitGumLog, TemChit,
// TemDetail and TemInitGum, with their inserts (the closing windows run them on PosConn).
#include "slips/record_fields.h"

// One row per terminal and cashier is kept here: SaveInitGum deletes the old one before inserting
// this. Changing the order means changing the columns in gsInitGumInsSql as well.
#define INITGUM_FIELDS(X)                                                                         \
    X(int16_t, IntPosNo) X(Currency, IntPsnKey) X(QString, IntDate) X(QString, IntTime)           \
    X(Currency, IntInitGum) X(Currency, IntHab) X(Currency, IntNGum) X(Currency, IntBGum)         \
    X(Currency, IntMidGum)

// Rows are appended, numbered by IntSeqNo within a work date and terminal. The order differs from
// INITGUM_FIELDS, with IntPosNo sixth here and first there, so the two lists are not
// interchangeable.
#define INITGUMLOG_FIELDS(X)                                                                      \
    X(int16_t, IntYear) X(int16_t, IntMon) X(int16_t, IntDay) X(QString, IntDate)                 \
    X(int16_t, IntSeqNo) X(int16_t, IntPosNo) X(Currency, IntPsnKey) X(Currency, IntInitGum)      \
    X(Currency, IntHab) X(Currency, IntNGum) X(Currency, IntBGum) X(Currency, IntMidGum)          \
    X(Currency, IntMoney) X(Currency, IntCard) X(Currency, IntCSobi) X(Currency, IntOiSang)       \
    X(QString, IntWrtDate) X(QString, IntWrtTime) X(int16_t, IntGuBun) X(int16_t, IntGuBun1)

// The order is that of the columns in gsTemChitInsSql.
#define TEMCHIT_FIELDS(X)                                                                         \
    X(QString, TemDate) X(QString, TemTime) X(Currency, TemPsnKey) X(int32_t, TemChtNo)           \
    X(QString, TemBigo) X(int16_t, TemSss1) X(int16_t, TemSss2) X(int16_t, TemSss3)               \
    X(int16_t, TemSss4) X(int16_t, TemSss5)

// The order is that of the columns in gsTemDetailInsSql; TmdPctDate and TmdPctChtNo stand between
// the row's own key fields and the TmdSss fields.
#define TEMDETAIL_FIELDS(X)                                                                       \
    X(QString, TmdDate) X(Currency, TmdPsnKey) X(int32_t, TmdChtNo) X(int32_t, TmdSeq)            \
    X(QString, TmdPctDate) X(int32_t, TmdPctChtNo) X(int16_t, TmdSss1) X(int16_t, TmdSss2)        \
    X(int16_t, TmdSss3) X(int16_t, TmdSss4) X(int16_t, TmdSss5)

// The amounts from TmiInitGum to TmiOiSang run in the same order as IntInitGum to IntOiSang in
// INITGUMLOG_FIELDS.
#define TEMINITGUM_FIELDS(X)                                                                      \
    X(QString, TmiDate) X(Currency, TmiPsnKey) X(int32_t, TmiChtNo) X(QString, TmiIntDate)        \
    X(QString, TmiIntTime) X(Currency, TmiInitGum) X(Currency, TmiHab) X(Currency, TmiNGum)       \
    X(Currency, TmiBGum) X(Currency, TmiMidGum) X(Currency, TmiMoney) X(Currency, TmiCard)        \
    X(Currency, TmiCSobi) X(Currency, TmiOiSang) X(int16_t, TmiSss1) X(int16_t, TmiSss2)          \
    X(int16_t, TmiSss3) X(int16_t, TmiSss4) X(int16_t, TmiSss5)

struct InitGumRow {
    SLIP_ROW_RECORD(INITGUM_FIELDS)
};
struct InitGumLogRow {
    SLIP_ROW_RECORD(INITGUMLOG_FIELDS)
};
struct TemChitRow {
    SLIP_ROW_RECORD(TEMCHIT_FIELDS)
};
struct TemDetailRow {
    SLIP_ROW_RECORD(TEMDETAIL_FIELDS)
};
struct TemInitGumRow {
    SLIP_ROW_RECORD(TEMINITGUM_FIELDS)
};

// One instance of each record for the whole program: filling one overwrites what an earlier step
// left, so clear, fill and insert must not be interleaved with another use.
extern InitGumRow InitGumRec;
extern InitGumLogRow InitGumLogRec;
extern TemChitRow TemChitRec;
extern TemDetailRow TemDetailRec;
extern TemInitGumRow TemInitGumRec;

void ClearInitGumRec();
void ClearInitGumLogRec();
void ClearTemChitRec();
void ClearTemDetailRec();
void ClearTemInitGumRec();

// The float row of this terminal and the logged-in cashier.
QString gsInitGumDelSql();
// The inserts read the shared records when called, so a field changed afterwards is missing from
// the text already returned.
QString gsInitGumInsSql();
QString gsInitGumLogInsSql();
QString gsTemChitInsSql();
QString gsTemDetailInsSql();
QString gsTemInitGumInsSql();
