/*
 * Holds the values that the sales screen, its lookups and the tender window share as plain
 * globals, so a change made by one is seen at once by the others. A few helpers format goods for
 * the grid and split a number for the lookup block. ClearScreenState puts the sale, lookup and
 * option values back to their starting state.
 */
#include "screen/screen_state.h"

int32_t HalinFlag = 0;
int32_t SalePriceLevel = 0;
int16_t ReceiptPrintToggle = 0;
int16_t WorkDateChanged = 0;
int16_t LookupEnterSwallow = 0;
int16_t MsgBoxOpen = 0;
int16_t SignPadState = 0;
int16_t ReturnMode = 0;
Currency CurrentBundleNo;
int16_t CellEditStarted = 0;
LineValues LineValuesBefore;
int16_t GridReloading = 0;
Currency PointsExcludedAmount;
Currency GoodsBonusPoints;
HelpParamsRec HelpParams;
int16_t PrintBarcodeOption = 0;
int32_t PosCstDisplayNot = 0;
QString OneMoaClientCode;
OneMoaMemberRec OneMoaMember;
QString GdsPassEntered;
QString ScannedReceiptNo;
ErrDispParamsRec ErrDispParams;
QString GdsNewBarcode;
SalePeriodRec SalePeriod;
int16_t DisplayPortNo = 0;
QString DisplayPortSettings;
int16_t ScanPortNo = 0;
QString ScanPortSettings;
QString PosPcIp;
std::array<QString, slips::kSlipLines> OneMoaLineCodes;
std::array<QString, slips::kSlipLines> OneMoaLineNames;

void SetHelpNumber(Currency number)
{
    HelpParams.Number = number;
    // Ten digits with leading zeros, the rightmost kept: a longer number loses its head as the
    // parts always did.
    const QString s = (QStringLiteral("0000000000") + number.toString()).right(10);
    // The cuts fall after digits 3 and 6, so each part fits an int16_t: 123456789012 is cut to
    // "3456789012" and gives 345, 678 and 9012, while HelpParams.Number keeps the whole number.
    HelpParams.NumberPart1 = int16_t(s.left(3).toInt());
    HelpParams.NumberPart2 = int16_t(s.mid(3, 3).toInt());
    HelpParams.NumberPart3 = int16_t(s.mid(6, 4).toInt());
}

// A barcode of blanks counts as none; the goods number is then shown without padding zeros.
QString ShownGoodsCode(const QString& barcode, Currency goodsNo)
{
    const QString b = barcode.trimmed();
    return b.isEmpty() ? goodsNo.toString() : b;
}

// Trimming only decides whether there is a size; inside the brackets it appears as stored, blanks
// included.
QString ShownGoodsName(const QString& name, const QString& size)
{
    return size.trimmed().isEmpty() ? name : name + QStringLiteral("[") + size + QStringLiteral("]");
}

void ClearOneMoaMember() { OneMoaMember = {}; }

// The device ports and their settings keep their values here, since they belong to the login.
void ClearScreenState()
{
    HalinFlag = 0;
    SalePriceLevel = 0;
    ReceiptPrintToggle = 0;
    WorkDateChanged = 0;
    LookupEnterSwallow = 0;
    MsgBoxOpen = 0;
    SignPadState = 0;
    ReturnMode = 0;
    CurrentBundleNo = {};
    CellEditStarted = 0;
    LineValuesBefore = {};
    GridReloading = 0;
    PointsExcludedAmount = {};
    GoodsBonusPoints = {};
    // The partner key is not part of this reset: PartnerKey() refers to CstLookupRec, outside the
    // block.
    HelpParams = {};
    PrintBarcodeOption = 0;
    PosCstDisplayNot = 0;
    OneMoaClientCode.clear();
    ClearOneMoaMember();
    GdsPassEntered.clear();
    ScannedReceiptNo.clear();
    ErrDispParams = {};
    GdsNewBarcode.clear();
    SalePeriod = {};
}
