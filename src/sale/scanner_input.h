#pragma once
// The barcode scanner on the sales screen's serial port and the screen's clock. A scanned line
// becomes a goods code typed into the code cell of the first free grid row, followed by Enter.
// Lines arrive either on receive events (ScannerMode 1) or through the polling timer (mode 2);
// both paths split what they read at carriage returns, drop lines without a digit and hand each
// code over on its own.
#include <QString>

class frmMain;
class QDateTime;

// What the hand-over shows, with the code, when all 150 rows hold goods.
inline constexpr auto kGridFullNotice = u"* 최대 150 품목까지 입력할 수 있습니다 *";

// The digits of a scanned line completed to a code the goods tables hold: 6 and 7 digits through
// the eight-digit barcode lookup (or a leading "0"), 11 and 12 digits to 13, more than 13 cut to
// 13. A line of exactly 14 digits also becomes ScannedReceiptNo. A failed lookup leaves the code
// as completed so far.
QString CompleteScanCode(const QString& line);

// Polling tick (mode 2): reads what waits in the port while the cursor is in the code column; a
// line ends with a carriage return or at the first tick that brings nothing new.
void ScannerPollTick(frmMain& w);
// Receive event (mode 1): gathers digits and points; each carriage return ends a line.
void ScannerReceive(frmMain& w);
// One complete line of the receive-event path: the work-date guard, then the hand-over. False
// when the guard asked (the line is dropped).
bool ScannerLine(frmMain& w, const QString& line);
// Writes the code into the code cell of the first free row and runs the dispatcher with Enter.
void HandOverScanCode(frmMain& w, const QString& code);

// The clock labels: "yyyy-MM-dd" and a 24-hour "HH:mm:ss".
void ShowClock(frmMain& w, const QDateTime& now);
