#pragma once
// The fixed, keyless scrambling of connection texts and passwords kept in the settings store.
// Every terminal must read what another wrote, so the digit strings are fixed forever.
#include <QString>

// Text -> decimal digits, six per UTF-16 character. Never fails; a character code page 949
// cannot hold is stored as "?".
QString EncodeText(const QString& text);
// The characters of text that the stored form cannot keep (they would come back as "?"), each
// once, in order; empty when the text comes back exactly.
QString UnscramblableChars(const QString& text);
// Empty when the text can be stored scrambled; otherwise the message that refuses it, naming
// the characters that would be lost.
QString ScrambleRefusal(const QString& text);
// Error number of a refused text.
inline constexpr long kErrUnscramblable = 5;

// Digits -> text. Never throws: a value that cannot be decoded gives "" and a malformed one may
// give unrelated characters, never its plain text.
QString DecodeText(const QString& digits);
