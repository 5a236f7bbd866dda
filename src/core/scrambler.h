#pragma once
// The fixed, keyless scrambling of connection texts and passwords kept in the settings store.
// Every terminal must read what another wrote, so the digit strings are fixed forever.
#include <QString>

// Text -> decimal digits, six per UTF-16 character. Never fails; a character code page 949
// cannot hold is stored as "?".
QString EncodeText(const QString& text);
// Digits -> text. Never throws: a value that cannot be decoded gives "" and a malformed one may
// give unrelated characters, never its plain text.
QString DecodeText(const QString& digits);
