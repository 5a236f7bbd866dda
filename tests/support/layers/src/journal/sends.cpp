// The journal itself sends: the roads check lets it. Read only, never built.
#include "devices/van_roads.h"

bool JournalSends(KisPosAgent& agent, const QString& trace)
{
    return KisExecute(agent, trace);
}
