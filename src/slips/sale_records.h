#pragma once
// The sale in progress: slip header and goods lines (with the second-copy and screen-print twins),
// the tender list and the card rows, with their clear, read and statement routines.
#include "slips/record_fields.h"
#include "slips/slip_values.h"

class Recordset;

#define PANCHIT_FIELDS(X)                                                                         \
    X(int16_t, PctYear) X(int16_t, PctMon) X(int16_t, PctDay) X(QString, PctDate)                 \
    X(int32_t, PctChtNo) X(int16_t, PctPosNo) X(Currency, PctPsnKey) X(Currency, PctTrsKey)       \
    X(Currency, PctHab) X(Currency, PctTax) X(Currency, PctGum) X(Currency, PctBuga)              \
    X(Currency, PctNtx) X(Currency, PctRGum) X(Currency, PctCGum) X(Currency, PctMoney)           \
    X(Currency, PctDc) X(Currency, PctCard) X(Currency, PctOiSang) X(Currency, PctCSobi)          \
    X(int16_t, PctCDKey) X(Currency, PctCstKey) X(QString, PctCdComNo) X(QString, PctCdComName)   \
    X(int16_t, PctGaSel) X(int16_t, PctHalSel) X(QString, PctCardNo) X(QString, PctCardDate)      \
    X(QString, PctCdGubun) X(QString, PctGamyNo) X(QString, PctCmitNo) X(QString, PctCmitDate)    \
    X(QString, PctWrtdate) X(QString, PctWrttime) X(int32_t, PctChk) X(int16_t, PctJunsong)       \
    X(int16_t, PctSss1) X(int16_t, PctSss2) X(int16_t, PctSss3) X(Currency, PctSss4)              \
    X(int16_t, PctSss5)

#define PANGODS_FIELDS(X)                                                                         \
    X(int16_t, PcgYear) X(int16_t, PcgMon) X(int16_t, PcgDay) X(QString, PcgDate)                 \
    X(int32_t, PcgChtNo) X(int32_t, PcgSeqNo) X(Currency, PcgGdsKey) X(Currency, PcgSu)           \
    X(Currency, PcgMoneysu) X(Currency, PcgCardsu) X(Currency, PcgDanga) X(Currency, PcgGum)      \
    X(Currency, PcgMoneygum) X(Currency, PcgCardgum) X(Currency, PcgDc) X(Currency, PcgTax)       \
    X(Currency, PcgGdanga) X(Currency, PcgGdanga2) X(Currency, PcgGmech) X(Currency, PcgGmech2)   \
    X(int16_t, PcgChk) X(int16_t, PcgJunsong) X(int16_t, PcgSss1) X(int16_t, PcgSss2)             \
    X(int32_t, PcgSss3) X(int32_t, PcgSss4) X(int16_t, PcgSss5)

#define PANLIST_FIELDS(X)                                                                         \
    X(int16_t, PclYear) X(int16_t, PclMon) X(int16_t, PclDay) X(QString, PclDate)                 \
    X(int32_t, PclChtNo) X(int16_t, PclPosNo) X(Currency, PclPsnKey) X(int16_t, PclSel)           \
    X(Currency, PclJaSangPum) X(Currency, PclTaSangPum) X(Currency, PclGum01)                     \
    X(Currency, PclGum02) X(Currency, PclGum03) X(Currency, PclGum04) X(Currency, PclGum05)       \
    X(Currency, PclGum06) X(Currency, PclGum07) X(Currency, PclGum08) X(Currency, PclGum09)       \
    X(Currency, PclGum10) X(int32_t, PclSss1) X(int16_t, PclSss2) X(int32_t, PclSss3)             \
    X(int32_t, PclSss4) X(int16_t, PclSss5)

#define PANCARD_FIELDS(X)                                                                         \
    X(int16_t, PcdYear) X(int16_t, PcdMon) X(int16_t, PcdDay) X(QString, PcdDate)                 \
    X(int32_t, PcdChtNo) X(int16_t, PcdPosNo) X(int16_t, PcdSeqNo) X(QString, PcdCardNo)          \
    X(QString, PcdHalbu) X(QString, PcdGubun) X(Currency, PcdHabGum) X(Currency, PcdCardGum)      \
    X(Currency, PcdMoney) X(QString, PcdCmitNo) X(QString, PcdCmitDate) X(QString, PcdCDComNo)    \
    X(QString, PcdCDComName) X(QString, PcdGaMyNo) X(QString, PcdDanNo) X(QString, PcdWrtDate)    \
    X(QString, PcdWrtTime) X(int16_t, PcdSss1) X(int16_t, PcdSss2) X(int16_t, PcdSss3)            \
    X(int16_t, PcdSss4) X(int16_t, PcdSss5)

// One slip header (a PanChit row).
struct PanChitRow {
    SLIP_ROW_RECORD(PANCHIT_FIELDS)
};
// Goods lines 1..150 of a slip (PanGods rows); a line is present when PcgGdsKey is not 0.
struct PanGodsLines {
    SLIP_LINE_RECORD(PANGODS_FIELDS)
};
// The tender breakdown of a sale (a PanList row).
struct PanListRow {
    SLIP_ROW_RECORD(PANLIST_FIELDS)
};
// Card slots 0..5 of a slip (PanCard rows).
constexpr int kCardSlots = 6;
struct PanCardSlots {
    template <class T>
    using Slots = std::array<T, kCardSlots>;
#define SLIP_SLOT_MEMBER(type, name) Slots<type> name{};
#define SLIP_SLOT_VISIT(type, name) f(#name, r.name.at(std::size_t(line)));
    PANCARD_FIELDS(SLIP_SLOT_MEMBER)
    template <class Self, class F>
    static void each(Self& r, int line, F&& f)
    {
        PANCARD_FIELDS(SLIP_SLOT_VISIT)
    }
#undef SLIP_SLOT_MEMBER
#undef SLIP_SLOT_VISIT
};

extern PanChitRow PanChitRec, PanChitTRec, PanChitPRec;
extern PanGodsLines PanGodsRec, PanGodsTRec, PanGodsPRec;
extern PanListRow PanListRec, PanListTRec;
extern PanCardSlots PanCardRec, PanCardTRec;

void ClearPanChitRec();
void ClearPanChitTRec();
void ClearPanChitPRec();
void ClearPanGodsRec();     // lines 1..150; entry 0 keeps what it holds
void ClearPanGodsTRec();
void ClearPanGodsPRec();
void ClearPanListRec();
void ClearPanListTRec();
void ClearPanCardRec();     // slots 0..5
void ClearPanCardTRec();

// Fill the record from the recordset's current row, each field from the column of its name.
void ReadPanChitRec(const Recordset& row);
void ReadPanChitTRec(const Recordset& row);
void ReadPanGodsRec(const Recordset& row, int32_t line);
void ReadPanListRec(const Recordset& row);
void ReadPanCardRec(const Recordset& row, int32_t slot);

// Statements into the tables of the work month.
QString gsPanListInsSql();
QString gsPanListTInsSql();
QString gsPanCardInsSql(int32_t slot);
QString gsPanCardTInsSql(int32_t slot);
QString gsPanListDelSql();
QString gsPanListTDelSql();
// The tender list inserts with their values bound, as the writers send them.
slips::BoundSql PanListInsBound();
slips::BoundSql PanListTInsBound();
