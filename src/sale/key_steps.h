#pragma once
// Small steps the grid's command codes, line keys and goods edit share: failures passed over one
// step at a time, the scanner switches around modal windows, clearing the code cell, the audit
// texts of a line, and handing a code back to the dispatcher.
#include "ui/key_step_guards.h"

#include <QString>
#include <functional>

class frmMain;
namespace platform { class SpreadGrid; }

namespace salekeys {

// Skip and Shown: ui/key_step_guards.h.

// Scanner off (timer, then port) and on (port, then timer) around a modal window.
void ScannerOff(frmMain& w);
void ScannerOn(frmMain& w);

// The code cell of row emptied; "and stay" also puts the cursor back on it.
void ClearCode(frmMain& w, int row);
void ClearCodeAndStay(frmMain& w, int row);

// Goods key, quantity, unit price and amount of a row as the cells hold them, joined with ",".
QString LineText(platform::SpreadGrid& grid, int row);
// LineText, ";" and the line's values before the change (LineValuesBefore).
QString LineChangeText(platform::SpreadGrid& grid, int row);
// The audit rows of a line priced (kind 1, not while a loader re-enters lines), changed (kind 2)
// and deleted (kind 3).
void LogLineEntered(platform::SpreadGrid& grid, int row);
void LogLineChanged(platform::SpreadGrid& grid, int row);
void LogLineDeleted(platform::SpreadGrid& grid, int row);

// The cursor to the code cell of row, the code written there, and Enter given to the dispatcher.
void DispatchCode(frmMain& w, int row, const QString& code);

} // namespace salekeys
