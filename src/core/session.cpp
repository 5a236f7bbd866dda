/*
 * Holds the shared session state; each clear function assigns a default-constructed record.
 */
#include "core/session.h"

LoginUserRec LoginUser;
WorkDateRec WorkDate;
SaleTrsRec SaleTrs;
int16_t CoinToggle = 0;
int16_t ZevSetCstIrt = 0;

void ClearLoginUser() { LoginUser = LoginUserRec{}; }
void ClearWorkDate() { WorkDate = WorkDateRec{}; }
void ClearSaleTrs() { SaleTrs = SaleTrsRec{}; }
