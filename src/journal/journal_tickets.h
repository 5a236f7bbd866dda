#pragma once
// Where the journal learns of its notes, so that a ticket is made only for a note it wrote or read
// (journal_roads.h). Inside the journal only: the build refuses these names anywhere else.
#include <QString>
#include <cstdint>

namespace journal::inner {

// A note written in `state` (-1: read, its state not looked at) under date and seq, of kind (0
// card, 10 cash receipt). A note just written as a request (4) may take one request ticket.
void NoteKnown(const QString& date, int32_t seq, int kind, int state);

} // namespace journal::inner
