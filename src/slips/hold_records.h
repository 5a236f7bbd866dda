#pragma once
// Held sales (parked at the terminal) and delivery holds: header, goods lines and the text of each
// sales-grid row, with their clear, read and statement routines. Both kinds share one layout; the
// held sale's fields start with W, the delivery hold's with B.
#include "slips/record_fields.h"

class Recordset;

#define HOLD_CHIT_FIELDS(X, P)                                                                    \
    X(int16_t, P##ctYear) X(int16_t, P##ctMon) X(int16_t, P##ctDay) X(QString, P##ctDate)         \
    X(int32_t, P##ctChtNo) X(int16_t, P##ctPosNo) X(Currency, P##ctTrsKey)                        \
    X(Currency, P##ctPsnKey) X(Currency, P##ctHab) X(Currency, P##ctTax) X(Currency, P##ctGum)    \
    X(Currency, P##ctBuga) X(Currency, P##ctNtx) X(Currency, P##ctGaSel)                          \
    X(Currency, P##ctHalSel) X(Currency, P##ctCSTKey) X(QString, P##ctWrtdate)                    \
    X(QString, P##ctWrttime) X(int16_t, P##ctCommit) X(int16_t, P##ctSss1)                        \
    X(int16_t, P##ctSss2) X(int16_t, P##ctSss3) X(int16_t, P##ctSss4) X(int16_t, P##ctSss5)

#define HOLD_GODS_FIELDS(X, P)                                                                    \
    X(int16_t, P##cgYear) X(int16_t, P##cgMon) X(int16_t, P##cgDay) X(QString, P##cgDate)         \
    X(int32_t, P##cgChtNo) X(int16_t, P##cgSeqNo) X(Currency, P##cgGdsKey) X(Currency, P##cgSu)   \
    X(Currency, P##cgDanga) X(Currency, P##cgGum) X(Currency, P##cgDC) X(Currency, P##cgTax)      \
    X(int16_t, P##cgCommit) X(int16_t, P##cgSss1) X(int16_t, P##cgSss2) X(int16_t, P##cgSss3)     \
    X(int16_t, P##cgSss4) X(int16_t, P##cgSss5)

#define HOLD_SPEED_FIELDS(X, P)                                                                   \
    X(int16_t, P##cgSYear) X(int16_t, P##cgSMon) X(int16_t, P##cgSDay) X(QString, P##cgSDate)     \
    X(int32_t, P##cgSChtNo) X(int16_t, P##cgSSeqNo) X(QString, P##cgSText)                        \
    X(int16_t, P##cgSCommit) X(int16_t, P##cgSSss1) X(int16_t, P##cgSSss2)                        \
    X(int16_t, P##cgSSss3) X(int16_t, P##cgSSss4) X(int16_t, P##cgSSss5)

#define WATCHIT_FIELDS(X) HOLD_CHIT_FIELDS(X, W)
#define WATGODS_FIELDS(X) HOLD_GODS_FIELDS(X, W)
#define WATSPEED_FIELDS(X) HOLD_SPEED_FIELDS(X, W)
#define BDLCHIT_FIELDS(X) HOLD_CHIT_FIELDS(X, B)
#define BDLGODS_FIELDS(X) HOLD_GODS_FIELDS(X, B)
#define BDLSPEED_FIELDS(X) HOLD_SPEED_FIELDS(X, B)

// Held sale: header, goods lines 1..150 (present when WcgGdsKey is not 0) and grid-row texts
// 1..150 (present when WcgSText is not empty).
struct WatChitRow {
    SLIP_ROW_RECORD(WATCHIT_FIELDS)
};
struct WatGodsLines {
    SLIP_LINE_RECORD(WATGODS_FIELDS)
};
struct WatGodsSpeedLines {
    SLIP_LINE_RECORD(WATSPEED_FIELDS)
};
// Delivery hold: the same layout.
struct BdlChitRow {
    SLIP_ROW_RECORD(BDLCHIT_FIELDS)
};
struct BdlGodsLines {
    SLIP_LINE_RECORD(BDLGODS_FIELDS)
};
struct BdlGodsSpeedLines {
    SLIP_LINE_RECORD(BDLSPEED_FIELDS)
};

// The held sale, and its write copy that the hold save numbers and inserts.
extern WatChitRow WatChitRec, WatChitTRec;
extern WatGodsLines WatGodsRec, WatGodsTRec;
extern WatGodsSpeedLines WatGodsSpeedRec, WatGodsTSpeedRec;
extern BdlChitRow BdlChitRec;
extern BdlGodsLines BdlGodsRec;
extern BdlGodsSpeedLines BdlGodsSpeedRec;

void ClearWatChitRec();
void ClearWatChitTRec();
void ClearWatGodsRec();        // lines 1..150; entry 0 keeps what it holds
void ClearWatGodsTRec();
void ClearWatGodsSpeedRec();
void ClearBdlChitRec();
void ClearBdlGodsRec();
void ClearBdlGodsSpeedRec();

void ReadWatChitRec(const Recordset& row);
void ReadWatGodsRec(const Recordset& row, int32_t line);
void ReadWatGodsSpeedRec(const Recordset& row, int32_t line);
void ReadBdlChitRec(const Recordset& row);
void ReadBdlGodsRec(const Recordset& row, int32_t line);
void ReadBdlGodsSpeedRec(const Recordset& row, int32_t line);

// Inserts into the local hold tables (no month suffix).
QString gsWatChitTInsSql();
QString gsWatGodsTInsSql(int32_t line);
QString gsWatGodsTSpeedInsSql(int32_t line);
QString gsBdlChitInsSql();
QString gsBdlGodsInsSql(int32_t line);
QString gsBdlGodsSpeedInsSql(int32_t line);
