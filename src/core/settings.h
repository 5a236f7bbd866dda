#pragma once
// The terminal's settings record: every key of the settings store section "ZevPosSet" that the
// program reads at start, one field per key, named as the key. gs text, gi 16-bit integer, gc
// money (and giVeldaAllDc, money despite its prefix).
#include "core/currency.h"
#include "core/program_version.h"

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

struct PosSettingsRec {
    QString gsSetMainDB;       // main database connection text (stored scrambled)
    QString gsSetPosDB;        // local database connection text (stored scrambled)
    int16_t giSetPosNo = 0;    // terminal number
    QString gsSetID;           // fixed login user
    QString gsSetPWD;
    int16_t giSetCcBcp = 0;
    int16_t giSetCcNot = 0;
    int16_t giSetCstAll = 0;
    int16_t giSetKeyCheck = 0;
    int16_t giSetHandScaner = 0;
    int16_t giSetInterVal = 0; // scanner polling interval (ms)
    QString gsSetScan;         // scanner port settings "9600,N,8,1"
    int16_t giSetScanPort = 0;
    int16_t giSetScanSets = 0;
    int16_t giSetScanXonOff = 0;
    QString gsSaupNo;          // business registration number
    int16_t giSetPos = 0;      // terminal hardware model
    int16_t giSetKey = 0;      // keyboard model
    int16_t giSetPrint = 0;    // receipt printer model
    QString gsSetPrnPort;      // receipt printer port
    int16_t giSetPrnWait = 0;
    int16_t giSetDisp = 0;     // customer display model
    int16_t giSetDisPortNo = 0;
    int16_t giSetCoin = 0;     // coin dispenser model
    int16_t giSetCoinPortNo = 0;
    int16_t giSetDraw = 0;     // cash drawer
    int16_t giSetVan = 0;      // card network
    int16_t giSetVanDan = 0;
    Currency gcSetCdCount;     // card-network message sequence number
    QString gsSetDanId;        // card terminal ID
    QString gsSetServerIp;
    QString gsSetServerPort;
    int16_t giSetSignPad = 0;
    int16_t giSetSignPortNo = 0;
    int16_t giSetSign0 = 0;
    QString gsCodeDate;        // yyyymmdd of the last master download
    QString gsCstTsDate;       // yyyymmdd of the last customer-server exchange
    int16_t giSetAutoUpdate = 0;
    int16_t giSetJunPrnNone = 0;
    int16_t giSetNoDate = 0;
    int16_t giSetLog = 0;      // 1: daily log file on
    int16_t giSetSound = 0;
    int16_t giSetPrnCom = 0;
    int16_t giSetOiPrnSu = 0;  // extra receipt copies for a credit sale
    int16_t giSetDangaStop = 0;
    int16_t giSetMisuNotPrn = 0;
    int16_t giSetSignNotUse = 0;
    int16_t giSetJulsa = 0;    // price cut-off unit
    int16_t giSetSale20 = 0;
    int16_t giSetDrawAuto = 0;
    Currency giVeldaAllDc;     // whole-slip discount of the sales screen
};
extern PosSettingsRec PosSettings;
void ClearPosSettings();

// One key of the record: the spelling LoadSettings reads, the spelling SaveSettings writes, the
// field, and whether SaveSettings writes it at all (some keys are written only by the windows that
// own them).
struct SettingsKey {
    const char16_t* loadKey;
    const char16_t* saveKey;
    std::variant<QString PosSettingsRec::*, int16_t PosSettingsRec::*, Currency PosSettingsRec::*> field;
    bool scrambled = false;
    bool saved = true;
};
// Every key in the order LoadSettings reads them.
const std::vector<SettingsKey>& SettingsKeys();

// The program's version text that SaveSettings stores under "gsSetPosVersion".
inline constexpr auto kPosVersionText = u"Ver 2021.07.07";
// Major, minor and revision joined by points: stored under "gsSetVerInfo" when the login opens
// and shown in the sales screen caption.
QString ProgramVerInfo();

// Fills PosSettings from the store. Every field is replaced; an absent key gives "" or 0. A stored
// value that cannot be taken (an integer beyond 16 bits, a number beyond the money range) loads as
// 0 and the load goes on.
void LoadSettings();
// Writes PosSettings to the store, then "Update" (today, yyyymmdd) and "gsSetPosVersion". Throws
// PosError when the store cannot be written, and before writing anything when a connection text
// holds a character the scrambled form cannot keep.
void SaveSettings();

// What the login window does with the settings when it opens: the first run (no settings file
// yet) stores the first-run values; a later run loads what is stored, gives the keys a file
// without a set "Update" lacks their first-run values (never overwriting a stored one), and
// mends an empty printer port and a scanner port 0; then "gsSetVerInfo" is written. Returns
// true on the first run. A settings file that is there but cannot be read is left as it is: the
// record takes the first-run values and PosError (kErrUnreadableSettings) says why.
bool PrepareLoginSettings();
inline constexpr long kErrUnreadableSettings = 75;
