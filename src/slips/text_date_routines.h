#pragma once
// Small value routines most windows call: stored date texts, the year-month codes and suffixes
// of the month tables, digit filtering, money as plain text, the dashed goods code, a customer's
// card barcode and the check number of a receipt identification number.
#include "core/currency.h"

#include <QString>
#include <cstdint>

// Date parts as text: mode 0 "yyyymmdd", 1 "yyyy.mm.dd", 2 "yyyy-mm-dd", other modes "". Parts
// are taken without sign; with blank 1 a zero part gives "".
QString FormatDateText(int16_t year, int16_t month, int16_t day, int16_t mode, int16_t blank);
// The digits of text, and its dots when dotFlag is 1.
QString KeepDigits(const QString& text, int16_t dotFlag);
// "2106" for year 2021 (or 21), month 6.
QString FormatYymm(int16_t year, int16_t month);
// FormatYymm read as a number: 2106; year 2000 month 1 gives 1.
int16_t CalcYymm(int16_t year, int16_t month);
// "" for 0 or less, else the last four characters of "0000" and the number.
QString MakeMonthSuffix(int16_t yymm);
// Plain decimal text (1500, -250, 12.5); "" for 0 when blank is 1.
QString CurToText(Currency value, int16_t blank);
// A typed code "20-1234-5" becomes a 13-digit barcode; other shapes stay as they are.
void ExpandDashedBarcode(QString& code, int16_t split);
// The customer's card barcode from the customer table in force (CstServerState); "" when absent.
QString GetCstBarcode(Currency customerKey);
// The two-digit check number of a receipt identification number, from the slip's total.
int16_t ChitBarcodeCheck(Currency amount);
// The same with the store setting "PosChitBar1M" given.
int16_t ChitBarcodeCheck(Currency amount, int32_t chitBar1M);
void EmptyHook();
