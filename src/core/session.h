#pragma once
// Process-wide state of the login and the sales screen that the lower layers read: the logged-in
// cashier, the work date, the sale's account and the coin toggle.
#include "core/currency.h"

#include <QString>
#include <cstdint>

struct LoginUserRec {
    QString LogID;
    QString LogPwd;
    Currency LogPsnKey;
    Currency PcdNo;
    QString PcdName;
    QString PcdMbTele;
    int16_t PosNo = 0;
};
extern LoginUserRec LoginUser;
void ClearLoginUser();

// The business date of the sales screen; its year and month name the month tables.
struct WorkDateRec {
    int16_t Year = 0;
    int16_t Month = 0;
    int16_t Day = 0;
};
extern WorkDateRec WorkDate;
void ClearWorkDate();

// The sale's trading account; 88000 is the walk-in account.
struct SaleTrsRec {
    Currency TcdKey;
    Currency TcdNo;
    QString TcdName;
};
extern SaleTrsRec SaleTrs;
void ClearSaleTrs();

constexpr int kWalkInAccountNo = 88000;

// 1 while the sales screen pays change out of the coin dispenser.
extern int16_t CoinToggle;

// Rounding of customer points: 0 round up, 1 round half up, 2 cut. The sales screen loads it
// from the store's settings; the database settings window sets it when an option is clicked.
extern int16_t ZevSetCstIrt;
