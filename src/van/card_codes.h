#pragma once
// Card-company names by code, and the card number as it may be stored, shown, printed or logged.
#include "slips/card_com_names.h"

#include <QString>
#include <cstdint>

// The short Korean name of a card company code on the terminal's network (giSetVan): the lists of
// CardCodeNameFor.
QString GetCardCodeName(const QString& code);

// The card number cut to what may be kept: a swiped track loses everything from "=" on, and a
// number of 11 characters or more keeps its first 6 and last 4 around "******". A shorter text
// shows at most its last 4 characters, the rest as "*" (4 or fewer: all "*"); a text that holds
// "*" already, and the empty text, stay as they are.
QString MaskCardNumber(const QString& cardText);
