#pragma once
// A lenient JSON reader for the membership service's replies and the JSON scripts: single quotes,
// bare keys, comments, parentheses and missing commas are accepted. It never fails towards its
// caller: every problem adds one line (ended by CR LF) to the error text of the last JsonParse,
// and the reader returns what it has read. Positions are 1-based UTF-16 indexes. A line quotes at
// most 20 characters of the text, and a misspelt true, false or null ends its object or array
// without being stored, so reading stays linear in the text however malformed it is. The first
// 100 lines are listed; a last line "Further errors not listed: " + count gives the rest.
#include "customer/json_value.h"

#include <QString>
#include <optional>

// Deeper objects and arrays than this end the reading with one error line.
inline constexpr int kJsonMaxDepth = 128;

// The root object or array; nullopt (and the error text "Invalid JSON") when the text, after
// space and comments, begins with neither "{" nor "[". Text after the root is not looked at.
std::optional<JsonValue> JsonParse(const QString& text);
const QString& JsonParseErrors();
// The single readers the last JsonParse entered: each one reads on or ends its object or array,
// so the count stays within a small multiple of the text's length.
qsizetype JsonParseSteps();

// The single readers, each starting at pos and leaving it just after what it read.
void JsonSkipSpace(const QString& text, qsizetype& pos);
JsonValue JsonParseValue(const QString& text, qsizetype& pos);
JsonValue JsonParseObject(const QString& text, qsizetype& pos);
JsonValue JsonParseArray(const QString& text, qsizetype& pos);
QString JsonParseString(const QString& text, qsizetype& pos);
JsonValue JsonParseBoolean(const QString& text, qsizetype& pos);
JsonValue JsonParseNull(const QString& text, qsizetype& pos);
QString JsonParseKey(const QString& text, qsizetype& pos);
// Throws JsonConversionError when the characters do not make a number.
JsonValue JsonParseNumber(const QString& text, qsizetype& pos);

struct JsonConversionError {
    QString description;
};
