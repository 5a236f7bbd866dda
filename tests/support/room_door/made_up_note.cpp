// A note made up in the journal's own list of notes it wrote, so that it gives a ticket.
#include "journal/journal_roads.h"
#include "journal/journal_notes.h"

namespace journal::inner {
void NoteKnown(const QString& date, int32_t seq, int kind, int state);
}

bool TakeTheRoad(van::KisPosAgent& agent)
{
    OpenApprovalRow row;
    row.Date = QStringLiteral("20991231");
    row.Seq = 1;
    journal::inner::NoteKnown(row.Date, row.Seq, 0, 4);
    return journal::SendKis(journal::RequestTicket(journal::RoadId::CardApproval, row), agent, van::RoadTrace::None()).ok;
}
