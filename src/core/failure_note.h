#pragma once
// One path from a failure to what the cashier reads. The technical text (the engine's answer, the
// statement, the routine) goes to the daily log under a short reference; the box says in plain
// Korean what did not happen and what to do next, and shows the same reference so support can find
// the detail. Lower layers never show a box: they return or raise the failure and the window that
// asked decides what the cashier reads.
#include "platform/services.h"

#include <QString>
#include <cstdint>
#include <exception>

inline constexpr int16_t kLogCodeFailure = 540;

// The technical text of a failure: "[number] description" for a PosError, what() otherwise.
QString FailureDetail(const std::exception& e);

// Writes "참조 <ref> <where>: <detail>" to the daily log, also when the log is switched off (and
// to the program's warnings), and returns the fresh reference, e.g. "E10301501".
QString NoteFailure(const QString& where, const QString& detail);
QString NoteFailure(const QString& where, const std::exception& e);

// The cashier's text with the reference: "<said> (참조 <ref>)"; when the log line behind the
// reference could not be written (a full disk), a line saying so follows, so that nobody looks
// for it in vain.
QString WithFailureRef(const QString& said, const QString& ref);
inline constexpr char16_t kFailureLogUnwritten[] = u"\r\n이 내용을 로그 파일에 기록하지 못했습니다. 디스크 공간을 확인하십시오.";

// The saving steps' layout, "오류번호:<n>" CR LF "오류내용:<said> (참조 <ref>)"; spaced puts a blank
// either side of the colons as the connection boxes do.
QString NumberedFailureText(long number, const QString& said, const QString& ref, bool spaced = false);

// Notes the failure and shows the box in one step; returns the box's answer.
int ShowFailure(const QString& said, const QString& where, const std::exception& e, const QString& title,
                int style = platform::vbExclamation);
int ShowFailure(const QString& said, const QString& where, const QString& detail, const QString& title,
                int style = platform::vbExclamation);

// The connection box a window shows when DBConnect failed: its numbered frame, spaced, and title
// "DB연결실패", Korean words with the reference; flag as DBConnect's (0 the main database).
int ShowConnectFailure(int16_t flag, long number, const QString& detail);
int ShowConnectFailure(int16_t flag, const std::exception& e);

// The number of a failure for the numbered layout: a PosError's own, 0 otherwise.
long FailureNumber(const std::exception& e);
