#pragma once
// A customer's cash-receipt identity number (CcdBank of CstCode), stored so that the next visit
// can offer it again: on the main database, or on the integrated customer server.
#include "core/currency.h"

#include <QString>

// Failures reach the caller. The number is bound, never part of the statement's text.
void UpdateCstBank(Currency cstKey, const QString& number);         // CstCode on MainConn
void UpdateCstBankServer(Currency cstKey, const QString& number);   // CstCode on CstServerConn
