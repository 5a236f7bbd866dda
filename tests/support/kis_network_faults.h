#pragma once
// The network's own faults on the KIS road, as a sweep's `network` list takes them: the agent
// comes back with no reply code (its answer lost), too late (its wait ended, the request went),
// with a reply it cannot read, and refused. Each names itself in fault before the write; the
// sweep's networkBack (KisNetworkBack) puts the simulator's answer back for the next try.
#include "support/two_db_sweep.h"
#include "van_sim.h"

#include <string>
#include <vector>

namespace twodb {

inline std::vector<Path::NetworkFault> KisNetworkFaults(std::string& fault)
{
    using van::sim::CurrentScript;
    using van::sim::KisAnswer;
    return {
        {"answer lost", [&fault] { fault = "answer lost"; CurrentScript().kisReplyCode = QString(); }, kCardNetwork},
        {"answer late", [&fault] { fault = "answer late"; CurrentScript().kisAnswer = KisAnswer::Late; }, kCardNetwork},
        {"answer unreadable", [&fault] { fault = "answer unreadable"; CurrentScript().kisAnswer = KisAnswer::Unreadable; }, kCardNetwork},
        {"refused", [&fault] { fault = "refused"; CurrentScript().kisReplyCode = QStringLiteral("8001"); }, kCardNetwork},
    };
}

inline void KisNetworkBack()
{
    van::sim::CurrentScript().kisReplyCode = van::sim::Script().kisReplyCode;
    van::sim::CurrentScript().kisAnswer = van::sim::KisAnswer::Reply;
}

} // namespace twodb
