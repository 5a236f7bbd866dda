#pragma once
// The trace of every card-network exchange in the local CardLog table: the dialogs fill the
// record with one step's text and kind, then write it under the next number of its date.
#include "db/connection.h"
#include "slips/record_fields.h"

#define CARDLOG_FIELDS(X)                                                                         \
    X(QString, ClgDate) X(QString, ClgTime) X(int16_t, ClgPosNo) X(Currency, ClgPsnKey)           \
    X(int32_t, ClgChtNo) X(QString, ClgData) X(int16_t, ClgGbn) X(QString, ClgDanID)              \
    X(int16_t, ClgVanGbn) X(int16_t, ClgSss1) X(int16_t, ClgSss2) X(int16_t, ClgSss3)             \
    X(int16_t, ClgSss4) X(int16_t, ClgSss5)

struct CardLogRow {
    SLIP_ROW_RECORD(CARDLOG_FIELDS)
};
extern CardLogRow CardLogRec;

// Kinds the dialogs log with: request, reply, outcome.
enum CardLogKind : int16_t {
    kClgCardRequest = 0, kClgCardReply = 1, kClgCardOutcome = 2,
    kClgCashRequest = 10, kClgCashReply = 11, kClgCashOutcome = 12,
};

// The text without NULs and end blanks, the calendar date and time, terminal, cashier and card
// network; the number stays 0 until the write.
void FillCardLogRec(const QString& text, int16_t kind);
// Numbers the record (highest number of its date plus 1) and inserts it on PosConn at once; a
// transaction open on PosConn that rolls back does not take the row with it. Texts are cut to
// their columns' byte widths, so a long reply is still logged. Errors reach the caller; the
// record keeps its contents.
void WriteCardLog();
void ClearCardLogRec();
// The insert of the record, and its values as the record stands.
QString CardLogInsSql();
SqlArgs CardLogInsArgs();
