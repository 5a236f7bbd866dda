#pragma once
// Check digit of a Korean resident registration number.
#include <QString>

// True when the 13-digit number (plain, or with "-" after the sixth digit) carries a valid check
// digit. Leaves number trimmed and without that hyphen.
bool ChkJuminNo(QString& number);
