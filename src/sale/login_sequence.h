#pragma once
// The routines of the login that need no window: the device ports the sales screen will open,
// the user check, the once-a-day download rule, the login audit row, the one-copy-per-terminal
// lock, the receipt printer test at load and the hardware settings printout.
#include "core/maintenance_codes.h"
#include "screen/screen_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

class QDate;

// The maintenance login; its password is kMaintenanceAccessCode.
inline constexpr auto kMaintenanceUserID = u"QUILBERT";
// The password of the hardware settings printout.
inline constexpr auto kHardwarePrintCode = u"18064927308";
// The lowest main-program version ("ZevMainVersion") this terminal works with.
inline constexpr int kRequiredMainVersion = 200;
// The login window's version caption.
inline constexpr auto kLoginVersionCaption = u"Ver 2021.07.07 (IC)";

// The device ports the login prepares and the terminal address of the membership-points requests
// (DisplayPortNo ... PosPcIp) live with the screen's state; this clears them.
void ClearLoginState();

// The customer display port by POS model (only with a display configured; a set display port
// replaces it), and the scanner port and its settings.
void SetLoginDevicePorts();

// "192.168.0." followed by the terminal number plus 10; the sum is taken in 32 bits, so the
// highest terminal numbers give their true sum rather than a wrapped negative one.
QString MakePosPcIp(int16_t posNo);

// Looks the typed ID and password up in LogOn (with the cashier's PsnCode row when there is one)
// on MainConn. The typed texts are bound, never put into the statement. On a match LoginUser is
// filled from the first row, with the terminal number, and the result is true. Database errors
// reach the caller.
bool CheckLoginUser(const QString& id, const QString& password);

// Whether the daily master download runs now: not switched off ("giSetCcNot" 0), online, not yet
// run today ("gsCodeDate"), and the main and local connection settings differ.
bool DailyDownloadDue(const QDate& today);
// Marks today's download as done ("gsCodeDate", held and stored), after one that renewed every
// table; a null date clears the mark, so the next online login downloads again.
void StampDailyDownload(const QDate& today);

// The login audit row: every field of PosLogsRec from the clock, the settings, the cashier and the
// work date, numbered from 0, into the month's PosLogs on MainConn. Errors reach the caller.
void WriteLoginLog(int32_t row, int16_t kind, const QString& text1, const QString& text2, const QString& text3);

// One running copy per settings folder: the first caller holds a lock in ConfigDir() for the life
// of the process; false when another process holds it.
bool ClaimSingleInstance();
void ReleaseSingleInstance();

// At load, with a receipt printer on a COM port of type 4 (text "테스트", XON/XOFF) or type 5 (the
// cut command): open, send and close the port. Every failure is ignored.
void TestReceiptPrinterPort();

// The lines of the hardware settings printout, without line ends.
QStringList HardwareSettingsLines();
// The whole printout in code page 949: the lines, the feed or blank lines, the cut command.
QByteArray HardwareSettingsBytes();
// The printer port name the printout opens: "COMn:9600,N,8,1" or "LPT1:".
QString HardwarePrintPortName();
// Prints the list on the receipt printer port; errors (an unreachable port) reach the caller.
void PrintHardwareSettings();
