#pragma once
// The work behind the sales screen's command buttons and links that needs no controls: the
// credit-receipt copies, the help text, the speech program's prompts, the exit, the code receive,
// the customer download, the data re-send password, the customer-server link and the guarded
// steps of the first activation.
#include "core/currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;

// "giSetOiPrnSu" after a click: one more, back to 0 after 5.
int16_t NextOiPrnSu(int16_t current);

// The lines of the key-map help, the scale identifiers laid out from "PosJulBarcode".
QStringList HelpLines(const QString& julBarcode);
// Six groups of two places filled from the right, single blanks between ("  21 22" ...).
QString JulBarcodeGroups(const QString& julBarcode);

// The outside speech program, "tts.exe" in the data folder beside the updater. It reads the four
// spoken-prompt flags the screen writes; the screen only starts and stops it.
QString TtsProgramPath();
// Ends every running copy of the speech program and withdraws its four prompt flags.
void StopTts();
// Starts the speech program when its file is there; the screen does not wait for it.
void StartTts();

// Stores an option box's value at once, as "0" or "1".
void StoreOption(const QString& key, int value);

// A sale on the screen not yet paid: its goods lines and its total.
struct OpenSale {
    int lines = 0;
    Currency total;
};

// The exit: asks, and on Yes writes the exit audit row, closes the connections and ends the
// program (does not return). False when the cashier answered anything but Yes. `closePorts`
// runs before the end; no step's failure stops the end. With an open sale the question names it
// and says it is lost unless held, and No is the default.
bool ExitProgram(const std::function<void()>& closePorts, const OpenSale& open = {});

// What the code receive did.
enum class CodeReceiveOutcome {
    NeedsServer,    // not online after the probe: told so, nothing else
    Declined,       // answered No
    SameDatabase,   // the two connection settings are equal or empty
    Received,       // the download ran; "gsCodeDate" is today when it renewed every table, else empty
};
CodeReceiveOutcome CodeReceive(QWidget* parent);

// The manual customer download; false (nothing shown) unless the customer server is connected,
// or when the cashier answered No; false with no day stamped while the download window is not
// built (told so).
bool CustomerDownload(QWidget* parent);

// The fixed second password of the data re-send.
inline constexpr auto kRebuildPassword = u"18064927308";
// Asks for it and opens the re-send window on the right answer; true when it opened.
bool DataRebuild(QWidget* parent);

// After the customer server connected: the month's server tables, the queued sales sent, and the
// automatic customer download at most once a day. True when the download ran.
bool AfterCustomerServerLinked(QWidget* parent);

// Runs one step of the first activation; a failure is told in Korean under the title, with the
// reference of its log line, and the screen goes on. True when the step ran through.
bool RunGuardedStep(const QString& title, const std::function<void()>& step);
