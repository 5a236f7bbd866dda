#pragma once
// The goods item and the customer the sale in progress works with.
#include "slips/record_fields.h"

class Recordset;

#define GDSCODE_FIELDS(X)                                                                         \
    X(Currency, GcdKey) X(Currency, GcdNo) X(QString, GcdName) X(QString, GcdKyg)                 \
    X(QString, GcdBarcode) X(Currency, GcdMeip) X(Currency, GcdDanga) X(Currency, GcdMeip2)       \
    X(Currency, GcdDanga2) X(Currency, GcdMeip3) X(Currency, GcdDanga3) X(int16_t, GcdTax)        \
    X(Currency, GcdMech) X(Currency, GcdMech2) X(Currency, GcdMech3) X(Currency, GcdSpmech)       \
    X(Currency, GcdSpmech2) X(Currency, GcdSpmech3) X(int16_t, GcdSel1) X(int16_t, GcdSel2)       \
    X(int16_t, GcdSel3) X(int16_t, GcdCmsSu) X(Currency, GcdMeipKey) X(Currency, GcdBmn1Key)      \
    X(Currency, GcdBmn2Key) X(Currency, GcdBmn3Key) X(QString, GcdStdate) X(QString, GcdEddate)   \
    X(int16_t, GcdSaleSel) X(QString, GcdStdtsale) X(QString, GcdSttmsale) X(QString, GcdEddtsale) \
    X(QString, GcdEdtmsale) X(int16_t, GcdSaleGbn1) X(int16_t, GcdSaleGbn2)                       \
    X(QString, GcdSttmsale1) X(QString, GcdEdtmsale1) X(int16_t, GcdSaleGbn11)                    \
    X(int16_t, GcdSaleGbn12) X(QString, GcdSttmsale2) X(QString, GcdEdtmsale2)                    \
    X(int16_t, GcdSaleGbn21) X(int16_t, GcdSaleGbn22) X(QString, GcdSttmsale3)                    \
    X(QString, GcdEdtmsale3) X(int16_t, GcdSaleGbn31) X(int16_t, GcdSaleGbn32)                    \
    X(Currency, GcdSalega) X(Currency, GcdGongBng) X(int16_t, GcdPSel1) X(int16_t, GcdPSel2)      \
    X(int16_t, GcdPSel3) X(int16_t, GcdPSel4) X(int16_t, GcdSss1) X(int16_t, GcdSss2)             \
    X(int16_t, GcdSss3) X(int16_t, GcdSss4) X(int16_t, GcdSss5)

#define CSTCODE_FIELDS(X)                                                                         \
    X(Currency, CcdKey) X(Currency, CcdNo) X(QString, CcdName) X(int16_t, CcdSex)                 \
    X(int16_t, CcdDegree) X(QString, CcdBarcode) X(QString, CcdBarcdchk) X(QString, CcdJumin)     \
    X(QString, CcdJuminchk) X(QString, CcdBirth) X(QString, CcdBirthsel) X(QString, CcdPost)      \
    X(QString, CcdJuso) X(QString, CcdTel) X(QString, CcdHp) X(QString, CcdEMail)                 \
    X(QString, CcdSaupno) X(QString, CcdSaupchk) X(QString, CcdUpte) X(QString, CcdJongmok)       \
    X(QString, CcdBank) X(QString, CcdBankno) X(QString, CcdBankpsn) X(Currency, CcdBruKey)       \
    X(QString, CcdBruName) X(QString, CcdLpdate) X(Currency, CcdTcnt) X(Currency, CcdTvelda)      \
    X(Currency, CcdTjumsu) X(Currency, CcdCnt) X(Currency, CcdVelda) X(Currency, CcdJumsu)        \
    X(QString, CcdIndate) X(QString, CcdUpdate) X(Currency, CcdTrsKey) X(QString, CcdBigo)        \
    X(int16_t, CcdSss1) X(int32_t, CcdSss2) X(int16_t, CcdSss3) X(int16_t, CcdSss4)               \
    X(int16_t, CcdSss5)

// The current goods item: 58 of GdsCode's columns.
struct GdsCodeRow {
    SLIP_ROW_RECORD(GDSCODE_FIELDS)
};
// The current customer: every CstCode column. CcdKey 0 means the sale has no customer.
struct CstCodeRow {
    SLIP_ROW_RECORD(CSTCODE_FIELDS)
};

extern GdsCodeRow GdsCodeRec;
extern CstCodeRow CurrentCstRec;

void ClearGdsCodeRec();
// GcdSss5 carries a value only while the ZevRegistry integer "PosGdsBnsPoint" is 1.
void ReadGdsCodeRec(const Recordset& rs);
// The same with the setting read by the statement that read the row (the goods lookups read both
// at once): bonusPoint is what GetRegInt gives for it.
void ReadGdsCodeRec(const Recordset& rs, int32_t bonusPoint);
void ClearCurrentCstRec();
void ReadCurrentCstRec(const Recordset& rs);

// The customer's state and grade by their numbers, as the screens label them ("" for others).
QString CstStateText(int16_t state);
QString CstDegreeText(int16_t degree);

// The customer's totals back into CstCode.
QString gsCstCodeUptSql();
