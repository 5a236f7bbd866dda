#pragma once
// The terminal's daily log file: one line per recorded action, when "giSetLog" is 1. The file is
// <root>/Pos/<terminal number>/Log<yyyymmdd>.txt, where <root> is the shared log folder when it
// exists and is not empty (several terminals of a store log to one place), else the data folder.
#include <QString>

#include <cstdint>

struct FileFailure;

// The shared log folder: option-free, from ZEVPOS_SHARED_LOG_DIR unless set here ("" restores it).
QString SharedLogRoot();
void SetSharedLogRoot(const QString& dir);

// The log folder that WriteLog uses now (…/Pos/<terminal>).
QString LogFolder();

// Appends "yyyymmdd,hhmmss,<terminal>,<cashier key>,<code>,<text>" and CR LF (code page 949).
// Returns "" on success or when logging is off; a file that cannot be written never stops the
// caller's step: the error text comes back (and goes to the program's warnings), the line is lost
// and the operator, who switched the log on, is told why once (on the event loop) until a line
// goes in again.
QString WriteLog(int16_t code, const QString& text);
// The same line whatever "giSetLog" says: the detail of a failure the cashier was shown a reference
// to (its box says itself when the line could not be written).
QString WriteLogAlways(int16_t code, const QString& text);
// The same, with the failure as it was met; nobody is told.
FileFailure WriteLogLine(int16_t code, const QString& text);
