#pragma once
// The screen goods print ("[화 면 상 품 인 쇄]"): the goods standing in the sales grid as a priced
// list on the receipt printer, without payment, one to nine copies, each with the store header,
// the goods lines, the split of the total into supply value, VAT and tax-free amount, the cashier,
// the store's messages and the 13-character identification number the list is called back by.
// Laid out on a ReceiptOutput, so the printer sink renders it in code page 949.
#include "core/currency.h"
#include "print/receipt_composer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class ReceiptOutput;

// One goods row of the grid as the list prints it.
struct ScreenPrintGoods {
    int32_t row = 0;
    QString code, name;
    Currency qty, price, amount;
    bool taxFree = false;        // printed "*" after the row number, counted under "면세"
    bool noPoints = false;       // printed "@" before the name
};

// What one copy shows.
struct ScreenPrintCopy {
    std::optional<StoreHeading> store;   // no ComCode row: no header and no title
    QString date;                        // "yyyymmdd"
    QString idNo;                        // 13 characters
    int32_t posNo = 0;
    std::vector<ScreenPrintGoods> goods;
    QString habCaption;                  // the sale total as the screen shows it
    QString suCaption;                   // the quantity total as the screen shows it
    Currency cashierNo;
    QString cashierName;
    QStringList messages;                // "PosPrnMsg1" to "PosPrnMsg5"
    bool barcode = false;
    int16_t printerKind = 0;             // "giSetPrint": 5 prints the barcode as symbology 73, else 72
};

struct ScreenVatSplit {
    Currency supply, vat;
};
// supply = round-half-even((total - taxFree) as a double / 1.1 + 0.5), vat = total - supply - taxFree.
ScreenVatSplit ScreenPrintVatSplit(Currency total, Currency taxFree);

// The answer to "인쇄매수를 입력하세요 : 1~9" as a copy count: nearest whole number (halves to
// even), 1 for anything below 1 or above 9; nullopt for Cancel, an empty answer, text that is no
// number, or a number out of the 16-bit range.
std::optional<int16_t> ScreenPrintCopies(const std::optional<QString>& answer);

// The identification number: yymmdd of the date, the time "hhmmss", the last digit of the POS number.
QString ScreenPrintIdNo(const QString& date, const QString& time, int32_t posNo);

// One copy, from the double-width store name to the cut.
void ComposeScreenGoodsCopy(ReceiptOutput& out, const ScreenPrintCopy& copy);
