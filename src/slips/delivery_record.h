#pragma once
// One delivery order: a row of the month's DlvChit.
#include "slips/record_fields.h"

#include <optional>

class Recordset;

#define DLVCHIT_FIELDS(X)                                                                         \
    X(int16_t, DlvYear) X(int16_t, DlvMon) X(int16_t, DlvDay) X(QString, DlvDate)                 \
    X(int32_t, DlvNo) X(int32_t, DlvChtNo) X(int32_t, DlvPosNo) X(Currency, DlvPsnKey)            \
    X(Currency, DlvBdlKey) X(Currency, DlvCstKey) X(Currency, DlvHab) X(Currency, DlvMoney)       \
    X(Currency, DlvCard) X(Currency, DlvTax) X(Currency, DlvGum) X(Currency, DlvBuga)             \
    X(Currency, DlvNtx) X(Currency, DlvZtax) X(QString, DlvName) X(QString, DlvTele)              \
    X(QString, DlvPost) X(QString, DlvJuso) X(QString, DlvWrtDate) X(QString, DlvWrtTime)         \
    X(int16_t, DlvJunsong) X(int16_t, DlvSss1) X(int16_t, DlvSss2) X(int16_t, DlvSss3)            \
    X(int16_t, DlvSss4) X(int16_t, DlvSss5) X(int16_t, DlvSss6) X(int16_t, DlvSss7)               \
    X(int16_t, DlvSss8) X(int16_t, DlvSss9) X(int16_t, DlvSss10)

struct DlvChitRow {
    SLIP_ROW_RECORD(DLVCHIT_FIELDS)
};

extern DlvChitRow DlvChitRec;

void ClearDlvChitRec();
void ReadDlvChitRec(const Recordset& row);

// The record of a printed delivery slip: the sale (date "yyyymmdd", slip number, total), this
// terminal and the logged-in cashier, the customer as CurrentCstRec holds it (its name, with the
// e-mail field in square brackets, cut to 30 display columns) and the clock's date and time.
// PosError for a sale date that is not eight digits.
void FillDeliveryChitRecord(const QString& saleDate, int32_t chtNo, Currency total);
// Fills the record and inserts it, values bound, into DlvChit of the sale's month on MainConn
// unless that sale (date and slip number, whatever the terminal) is recorded already; also when
// another terminal recorded it a moment before. True when this call inserted the row. Any other
// failure reaches the caller.
bool WriteDeliveryChit(const QString& saleDate, int32_t chtNo, Currency total);
// The terminal of the recorded chit of that sale date and slip number; nullopt when none.
std::optional<int32_t> RecordedDeliveryChitPosNo(const QString& saleDate, int32_t chtNo);
// What the cashier is told when the chit of that number is another terminal's.
QString DeliveryChitTakenText(int32_t posNo);
