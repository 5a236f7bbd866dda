// A ticket made up for a note that was never written.
#include "journal/journal_roads.h"

bool TakeTheRoad(van::KisPosAgent& agent)
{
    const journal::Ticket made(journal::RoadId::CardApproval, QStringLiteral("20991231"), 1);
    return journal::SendKis(made, agent, van::RoadTrace::None()).ok;
}
