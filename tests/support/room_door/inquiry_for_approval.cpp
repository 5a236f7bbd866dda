// An approval sent with an inquiry's ticket, which needs no note.
#include "journal/journal_roads.h"

bool TakeTheRoad(van::KisPosAgent& agent)
{
    van::KisPrepare(agent, QStringLiteral("D1"));
    return journal::SendKis(journal::Inquiry(), agent, van::RoadTrace::None()).ok;
}
