/*
 * Turns settings into the values the sales screen starts with. Small functions without side
 * effects map single settings to a caption, a mode or an interval. LoadScreenStoreValues reads the
 * stored options and hands them on in two ways, through the returned struct and through
 * process-wide state, with the barcode and customer download options going to both.
 */
#include "sale/screen_load.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "platform/services.h"
#include "sale/work_date.h"
#include "screen/screen_state.h"
#include "slips/work_mode.h"

#include <QStringList>

std::optional<QString> VanCaption(int van, int signPad)
{
    static const char16_t* const names[] = {u"(주)엔씨밴", u"KiCC",  u"금융결제원", u"카드사용안함",
                                            u"KMPOS",      u"스마트로", u"KSNet",    u"스타밴",
                                            u"KOCES",      u"나이스", u"KIS"};
    // The bounds belong to the eleven names above: 10 gives the last one and 11 gives nullopt. A
    // new name needs the limit raised with it.
    if (van < 0 || van > 10)
        return std::nullopt;
    QString caption = QString::fromUtf16(names[van]);
    // Entry 3 says that cards are not used, so it stays without the sign pad suffix.
    if (signPad == 1 && van != 3)
        caption += QStringLiteral("(S)");
    return caption;
}

// The hand scanner wins over the second setting: (1, 1) gives 0, (0, 1) gives 1 and (0, 0) gives
// 2.
int16_t ScannerModeFor(int16_t handScaner, int16_t scanSets)
{
    if (handScaner != 0)
        return 0;
    return scanSets != 0 ? 1 : 2;
}

int ScanIntervalFor(int16_t interval) { return interval == 0 ? 50 : interval; }

// One matching side is enough to refuse: 1280x768 gives false, 1280x1024 gives true.
bool SizesMainForm(QSize px) { return px.width() != 1024 && px.height() != 768; }

QStringList PriceLevelCaptions()
{
    return {QString(),
            QStringLiteral("판매#A가격(정상)"),
            QStringLiteral("판매#B가격(할인)"),
            QStringLiteral("판매#C가격"),
            QStringLiteral("특판#A가격"),
            QStringLiteral("특판#B가격"),
            QStringLiteral("특판#C가격"),
            QStringLiteral("지정#A가격(지정)")};
}

namespace {
// A stored option read as a number: 1 only for 1.
int16_t StoredFlag(const QString& key) { return CurNz(GetSetting(key)) == Currency::fromInt(1) ? 1 : 0; }
} // namespace

bool KeepsDesignSize() { return StoredFlag(QStringLiteral("giSetFormFixed")) == 1; }

ScreenStoreValues LoadScreenStoreValues()
{
    ScreenStoreValues v;
    // A stored 0 reads the same as a missing value, so both become 1000.
    if (GetRegInt(QStringLiteral("PosCstJumsu")) == 0)
        PutRegistry(QStringLiteral("PosCstJumsu"), 1000);
    PosSettings.giSetJulsa = GetRegInt(QStringLiteral("PosJulRound")) == 0 ? 10 : 5;
    PointsExcludedAmount = Currency();
    ZevSetCstIrt = int16_t(GetRegInt(QStringLiteral("ZevSetCstIrt")));
    v.speedWait = GetRegInt(QStringLiteral("PosSpeedWait")) == 1;
    v.dangaStop = StoredFlag(QStringLiteral("giSetDangaStop"));
    v.misuNotPrn = StoredFlag(QStringLiteral("giSetMisuNotPrn"));
    v.printBarcode = StoredFlag(QStringLiteral("giSetPrintBarcode"));
    PrintBarcodeOption = v.printBarcode;
    if (PosSettings.giSetOiPrnSu < 0)
        PosSettings.giSetOiPrnSu = 0;
    // The customer download option: anything but 0 or 1 counts as 0.
    const Currency all = CurNz(GetSetting(QStringLiteral("giSetCstAll")));
    v.cstAll = all == Currency::fromInt(1) ? 1 : 0;
    PosSettings.giSetCstAll = v.cstAll;
    PosCstDisplayNot = GetRegInt(QStringLiteral("PosCstDisplayNot"));
    OneMoaClientCode = GetRegChar(QStringLiteral("OneMoaClientCode"));
    ClearOneMoaMember();
    ClearWorkMode();
    return v;
}

void ResetScreenStartValues()
{
    HelpParams.Guard = 0;
    LookupEnterSwallow = 1;
    MsgBoxOpen = 0;
    WorkDateChanged = 0;
    SignPadState = 0;
    SetWorkDate(platform::Today());
}

// "20240305" becomes "2024.03.05". Text shorter than eight characters, the empty one included,
// comes back unchanged, and anything after the eighth character is dropped.
QString DottedDate(const QString& d)
{
    if (d.size() < 8)
        return d;
    return d.left(4) + u'.' + d.mid(4, 2) + u'.' + d.mid(6, 2);
}
