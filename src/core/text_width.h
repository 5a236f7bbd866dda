#pragma once
// Text measured and cut by display columns: the code page 949 form, where a double-byte character
// (Hangul, Hanja, full-width signs) takes two columns and every other character one. A character
// code page 949 cannot hold counts as the one "?" it becomes.
//
// Two families: the Ansi routines (and CutWidth/PadWidth) for display columns, and the Byte
// routines of the printers. They differ on purpose: the Byte routines answer "" (or 0) for a text
// of blanks only and "" for a count that is not a number; the Ansi ones only for "".
// A double-byte character cut in half by a byte range becomes one blank, so a cut is always
// exactly as many columns wide as the bytes it took.
// A negative count or a start below 1 throws PosError(kErrInvalidCall).
#include <QString>
#include <QVariant>
#include <optional>

constexpr long kErrInvalidCall = 5;

// Longest leading part at most n columns wide; a double-byte character that would only half fit
// is left out whole.
QString CutWidth(const QString& text, int n);
// Cut to n columns and padded with blanks to exactly n columns.
QString PadWidth(const QString& text, int n);
// First n bytes of the code page 949 form, as text.
QString LeftAnsi(const QString& text, int n);
// Bytes from the 1-based byte position start, length bytes long or to the end.
QString MidAnsi(const QString& text, int start, std::optional<int> length = std::nullopt);
// Display width; 0 for "". A 16-bit count: throws PosError(kErrOverflow) beyond 32767.
int LenAnsi(const QString& text);
// Every space character removed; tabs and line ends stay.
QString StripBlanks(const QString& text);

// The printers' set. count and length take any value; a number is rounded half to even.
QString LeftByte(const QString& text, const QVariant& count);
QString RightByte(const QString& text, const QVariant& count);
// A missing length, or one that is not a number, takes the bytes to the end.
QString MidByte(const QString& text, int start, const QVariant& length = QVariant());
// Byte count of the code page 949 form, blanks included; 0 for a text of blanks only.
int LenByte(const QString& text);
// MidByte(text + width blanks, 1, width) written on at the end of out, without the temporaries:
// nothing for a text of blanks only, else exactly width columns. A negative width throws.
void AppendLeftBytePadded(QString& out, QStringView text, int width);
// The same written at o, which has room for width units; returns the end of what it wrote.
char16_t* WriteLeftBytePadded(char16_t* o, QStringView text, int width);

// Spaces (U+0020 only) removed from both ends.
QString TrimBlanks(const QString& text);
