#pragma once
// The one codec of the program for code page 949 (Korean Windows). A double-byte character
// counts two display columns. Everything that counts, cuts or pads by width, and every byte
// sent to a printer, pole display or stored receipt file, goes through here.
#include <QByteArray>
#include <QString>

// A character that code page 949 cannot hold becomes this byte.
constexpr char kCp949Unmappable = '?';

QByteArray ToCp949(const QString& text);
// The same written on at the end of out (whose room is kept).
void AppendCp949(QByteArray& out, const QString& text);
// The same written at o, which has room for two bytes a unit; returns the end of what it wrote.
// The won sign U+20A9, which the code page lacks, becomes wonSign.
char* WriteCp949(QStringView text, char* o, char wonSign = kCp949Unmappable);
// Invalid or cut sequences decode as U+FFFD; never fails.
QString FromCp949(const QByteArray& bytes);
// Display width in columns: the code page 949 byte length.
int Cp949Width(const QString& text);
// True when the character is held as two bytes in code page 949.
bool IsDoubleByte(QChar c);
