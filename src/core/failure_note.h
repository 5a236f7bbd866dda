#pragma once
// One path from a failure to what the cashier reads. The technical text (the engine's answer, the
// statement, the routine) goes to the daily log under a short reference; the box says in plain
// Korean what did not happen and what to do next, and shows the same reference so support can find
// the detail. Lower layers never show a box: they return or raise the failure and the window that
// asked decides what the cashier reads.
#include "core/services.h"

#include <QString>
#include <cstdint>
#include <exception>

struct FileFailure;

inline constexpr int16_t kLogCodeFailure = 540;

// The technical text of a failure: "[number] description" for a PosError, what() otherwise.
QString FailureDetail(const std::exception& e);

// Writes "참조 <ref> <where>: <detail>" to the daily log, also when the log is switched off (and
// to the program's warnings), and returns the fresh reference, e.g. "E10301501".
QString NoteFailure(const QString& where, const QString& detail);
QString NoteFailure(const QString& where, const std::exception& e);

// The cashier's text with the reference: "<said> (참조 <ref>)"; when the log line behind the
// reference could not be written, a line saying so and why (a full disk, a folder without the
// right to write) follows, so that nobody looks for it in vain.
QString WithFailureRef(const QString& said, const QString& ref);
inline constexpr char16_t kFailureLogUnwritten[] = u"\r\n이 내용을 로그 파일에 기록하지 못했습니다. ";

// The saving steps' layout, "오류번호:<n>" CR LF "오류내용:<said> (참조 <ref>)"; spaced puts a blank
// either side of the colons as the connection boxes do.
QString NumberedFailureText(long number, const QString& said, const QString& ref, bool spaced = false);

// Notes the failure and shows the box in one step; returns the box's answer. A failure that knows
// its real cause (PosError::cause) has it shown on a line after the words said.
int ShowFailure(const QString& said, const QString& where, const std::exception& e, const QString& title,
                int style = platform::vbExclamation);
int ShowFailure(const QString& said, const QString& where, const QString& detail, const QString& title,
                int style = platform::vbExclamation);

// The connection box a window shows when DBConnect failed: its numbered frame, spaced, and title
// "DB연결실패", Korean words with the reference; flag as DBConnect's (0 the main database). The
// cause, when the failure knows it, takes the place of the hint where to look.
int ShowConnectFailure(int16_t flag, long number, const QString& detail, const QString& cause = QString());
int ShowConnectFailure(int16_t flag, const std::exception& e);

// The number of a failure for the numbered layout: a PosError's own, 0 otherwise.
long FailureNumber(const std::exception& e);

// The real cause of a failure in the cashier's words, when it is known (a file or folder step's
// system error: a full disk, a folder without the right to write); "" otherwise.
QString FailureCause(const std::exception& e);

// A file the terminal keeps on the side (the daily log, the membership service's report log) that
// could not be written: the operator is told once per cause, on the event loop (never inside the
// step that wrote), until TellFileWritten says a write of it went in again. what names the file in
// the box ("로그 파일").
void TellFileUnwritten(const QString& what, const FileFailure& f);
void TellFileWritten(const QString& what);
