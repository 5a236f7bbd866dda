#include "journal/journal_registry.h"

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

} // namespace

std::span<const Road> Roads()
{
    return kRoads;
}

const Road& RoadOf(RoadId id)
{
    static constexpr Road none{RoadId::None, "None", false};
    for (const Road& r : kRoads)
        if (r.id == id)
            return r;
    return none;
}

} // namespace journal
