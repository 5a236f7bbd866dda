#pragma once
// Card-company names by code: each card network numbers the issuers its own way.
#include <QString>
#include <cstdint>

// The short Korean name of a card company code in the list of network 0 or 2 (the card dialogs
// name companies by them); the code must match a list entry exactly ("100" and "0100 " are not
// "0100"). "" for another network or no match.
QString CardCodeNameFor(int16_t vanKind, const QString& code);
