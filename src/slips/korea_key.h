#pragma once
// Per-terminal values in the main database's ZevKorea table (one row per key, the key a setting's
// name followed by the terminal number). The sales screen records its program date stamp there.
#include <QString>

// Stores the text, trimmed and cut to 50 display columns, as the key's RegChar in one transaction
// on MainConn: an existing row keeps its other columns, a new row gets 0 and empty values. Any
// failure rolls back and is not reported.
void SaveKoreaKey(const QString& key, const QString& text);
