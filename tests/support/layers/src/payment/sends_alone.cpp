// A tender-window file that sends a card approval by itself, past the journal: the roads check
// must refuse it. Read only, never built.
#include "devices/van_roads.h"

bool ApproveBehindTheJournal(KisPosAgent& agent, const QString& trace)
{
    return KisExecute(agent, trace);
}
