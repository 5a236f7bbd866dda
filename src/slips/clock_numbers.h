#pragma once
// Slip numbers built from the clock: hour, minute, the last digit of the terminal number and 0
// (14:35 on terminal 3 gives 143530), raised until the work date's slips do not hold it.
// Nothing is trapped: a failed query reaches the caller.
#include <cstdint>

// The clock as TakeNowParts read it last; hour 0 is held as 24.
struct NowPartsRec {
    int16_t Hour = 0;
    int16_t Minute = 0;
    int16_t Second = 0;
};
extern NowPartsRec NowParts;
void TakeNowParts();

// Kind 1: made free against PanChit of the work month on MainConn; kind 2: against PanChitT on
// PosConn; any other kind: the clock number unchecked.
int32_t MakeTimeChtNo(int16_t kind);
// The first number from number upwards that the work date's slips do not hold.
int32_t FindFreePanChitNo(int32_t number);
int32_t FindFreePanChitTNo(int32_t number);
