#pragma once
// The values the sales screen's load works out without its controls: the card-network caption,
// the scanner mode and polling interval, whether the window is sized, the store settings read
// from ZevRegistry and the option boxes read from the settings store.
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

// lblVan for "giSetVan" with the sign pad flag; nullopt for a value without a caption.
std::optional<QString> VanCaption(int van, int signPad);

// 0 hand scanner only, 1 serial scanner on receive events, 2 serial scanner polled.
int16_t ScannerModeFor(int16_t handScaner, int16_t scanSets);
// The polling interval in ms: the setting, 50 for 0.
int ScanIntervalFor(int16_t interval);

// Whether the load sizes the window at all: not on a screen exactly 1024 wide or 768 high.
bool SizesMainForm(QSize screenPixels);

// Whether the sales screen keeps its design size (the settings store's "giSetFormFixed" is 1)
// instead of filling the screen it opens on: a window of the design size runs off a small screen.
bool KeepsDesignSize();

// The three price levels' captions of the chooser, after the empty first entry.
QStringList PriceLevelCaptions();

// What the load takes from the store's settings table and the settings store. Sets on the way:
// "PosCstJumsu" 1000 when missing, PosSettings.giSetJulsa (10, or 5 when "PosJulRound" is set),
// ZevSetCstIrt, PrintBarcodeOption, "giSetOiPrnSu" 0 when negative, OneMoaClientCode and
// PosCstDisplayNot. Database reads that fail count as 0 or empty.
struct ScreenStoreValues {
    bool speedWait = false;      // "PosSpeedWait" 1: quick holds are on
    int16_t dangaStop = 0;       // chkDanga
    int16_t misuNotPrn = 0;      // chkMisuNotPrn
    int16_t printBarcode = 0;    // chkPrintBar
    int16_t cstAll = 0;          // chkCstAll
};
ScreenStoreValues LoadScreenStoreValues();

// The process-wide values a fresh sales screen starts from (the load's own switches): the lookup
// guard, the message-window flag, the work date of today, the sign pad, the membership member, a
// normal sale.
void ResetScreenStartValues();

// "yyyymmdd" as "yyyy.mm.dd" (the customer download's day label).
QString DottedDate(const QString& yyyymmdd);
