/*
 * Holds the table of roads, with a look-up by id, and one process-wide hook that RoadTaken calls
 * with the road of a noted request about to leave. With an empty hook RoadTaken does nothing.
 */
#include "journal/journal_road_hook.h"

#include <utility>

namespace journal {
namespace {

constexpr Road kRoads[] = {
    {RoadId::CardApproval, "CardApproval", true},
    {RoadId::CardCancelReturn, "CardCancelReturn", true},
    {RoadId::CardCancelCollection, "CardCancelCollection", true},
    {RoadId::CardCancelRelease, "CardCancelRelease", false},
    {RoadId::ReceiptIssueSale, "ReceiptIssueSale", true},
    {RoadId::ReceiptIssueAlone, "ReceiptIssueAlone", true},
    {RoadId::ReceiptCancelAlone, "ReceiptCancelAlone", true},
    {RoadId::ReceiptCancelReturn, "ReceiptCancelReturn", true},
    {RoadId::ReceiptCancelRelease, "ReceiptCancelRelease", false},
    {RoadId::MemberReport, "MemberReport", true},
    {RoadId::MemberReversal, "MemberReversal", true},
    {RoadId::MemberRegistration, "MemberRegistration", false},
};

RoadHook& RoadHookSlot()
{
    // Built on first use, so the slot exists however early SetRoadHook is called.
    static RoadHook hook;
    return hook;
}

} // namespace

void RoadTaken(RoadId id)
{
    if (RoadHookSlot())
        RoadHookSlot()(id);
}

void SetRoadHook(RoadHook hook)
{
    RoadHookSlot() = std::move(hook);
}

std::span<const Road> Roads()
{
    return kRoads;
}

const Road& RoadOf(RoadId id)
{
    // Static because a reference is returned, as for the table's rows. An id missing from the
    // table, RoadId::None included, ends here.
    static constexpr Road none{RoadId::None, "None", false};
    for (const Road& r : kRoads)
        if (r.id == id)
            return r;
    return none;
}

} // namespace journal
