// Every road out of the terminal that moves money or points is swept: each road the journal lists
// names the sweeps that run it with the database's faults and the network's, and each of those
// sweeps is a test of this binary. A road added without its sweep fails here.
#include "journal/journal_registry.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using journal::RoadId;

// The sweeps of each road: "Suite.Test" as written (the engines' instances are found by it).
const std::map<RoadId, std::vector<std::string>>& SweepsOfRoads()
{
    static const std::map<RoadId, std::vector<std::string>> sweeps = {
        {RoadId::CardApproval, {"CardCommitFaults.TwoDatabaseSweep", "HeldApprovals.TwoDatabaseSweep"}},
        {RoadId::CardCancelReturn, {"ReturnCancel.TwoDatabaseSweep"}},
        {RoadId::CardCancelCollection, {"CollectionCardKeys.CancellationTwoDatabaseSweep"}},
        {RoadId::CardCancelRelease, {"ReturnCancel.OfferedApprovalsTwoDatabaseSweep", "CardCommitFaults.TwoDatabaseSweep"}},
        {RoadId::ReceiptIssueSale, {"HeldApprovals.TwoDatabaseSweep"}},
        {RoadId::ReceiptIssueAlone, {"ReceiptReturn.ReceiptAloneTwoDatabaseSweep"}},
        {RoadId::ReceiptCancelAlone, {"ReceiptReturn.ReceiptCancelAloneTwoDatabaseSweep"}},
        {RoadId::ReceiptCancelReturn, {"ReceiptReturn.TwoDatabaseSweep"}},
        {RoadId::ReceiptCancelRelease, {"ReturnCancel.OfferedApprovalsTwoDatabaseSweep"}},
    };
    return sweeps;
}

// "Suite.Test" of every test in this binary, without the engines' prefixes and suffixes
// ("Db/Suite.Test/SQLite" is "Suite.Test").
std::set<std::string> TestsHere()
{
    std::set<std::string> out;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        std::string name = suite.name();
        if (const auto slash = name.rfind('/'); slash != std::string::npos)
            name = name.substr(slash + 1);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            std::string test = suite.GetTestInfo(j)->name();
            if (const auto slash = test.find('/'); slash != std::string::npos)
                test = test.substr(0, slash);
            out.insert(name + '.' + test);
        }
    }
    return out;
}

TEST(JournalRoads, EveryRoadHasItsSweep)
{
    const std::set<std::string> here = TestsHere();
    ASSERT_FALSE(journal::Roads().empty());
    for (const journal::Road& road : journal::Roads()) {
        SCOPED_TRACE(road.name);
        const auto it = SweepsOfRoads().find(road.id);
        if (it == SweepsOfRoads().end() || it->second.empty()) {
            ADD_FAILURE() << "the road has no sweep";
            continue;
        }
        for (const std::string& sweep : it->second)
            EXPECT_TRUE(here.count(sweep)) << sweep << " is not a test here";
    }
}

} // namespace
