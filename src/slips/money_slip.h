#pragma once
// The money slip: one approved cash receipt, a row of PanMoney of a month.
#include "slips/record_fields.h"

#include <functional>

class Recordset;
class Connection;

#define PANMONEY_FIELDS(X)                                                                        \
    X(int16_t, PmoYear) X(int16_t, PmoMon) X(int16_t, PmoDay) X(QString, PmoDate)                 \
    X(int32_t, PmoNo) X(int32_t, PmoChtNo) X(int16_t, PmoPosNo) X(Currency, PmoPsnKey)            \
    X(Currency, PmoHab) X(Currency, PmoTax) X(Currency, PmoGum) X(Currency, PmoBuga)              \
    X(Currency, PmoNtx) X(QString, PmoCardNo) X(QString, PmoCmitNo) X(QString, PmoCmitDate)       \
    X(QString, PmoWrtDate) X(QString, PmoWrtTime) X(int16_t, PmoJunsong) X(int16_t, PmoSss1)      \
    X(int16_t, PmoSss2) X(int16_t, PmoSss3) X(int16_t, PmoSss4) X(int16_t, PmoSss5)

struct PanMoneyRow {
    SLIP_ROW_RECORD(PANMONEY_FIELDS)
};

extern PanMoneyRow PanMoneyRec;

void ClearPanMoneyRec();
void ReadPanMoneyRec(const Recordset& rs);

// Numbers PanMoneyRec (PmoNo: the next free number of the work date, looked up on MainConn) and
// returns its insert into PanMoney<yymm> (the base table for 0).
QString gsPanMoneyInsSql(int16_t yymm);

// Numbers and inserts PanMoneyRec on conn. When another terminal stores the same date and number
// between the lookup and the insert, the insert is taken back (to a savepoint, so the caller's
// transaction goes on) and retried with the next number. Other failures reach the caller.
// beforeInsert runs between the numbering and the insert (a seam for tests).
void PanMoneyInsert(Connection& conn, int16_t yymm, const std::function<void()>& beforeInsert = {});
