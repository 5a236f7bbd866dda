// The sweep's network faults reach every road a write goes out on: set before the write, a fault
// meets the first road of its network; each later road of that network meets every fault again, set
// as it is taken, so a write that stops at its first road's fault still has its second faulted. A
// road of a network the sweep has no faults for fails the sweep, naming the road.
#include "support/db_fixture.h"

#include "core/session.h"
#include "journal/journal_road_hook.h"
#include "support/two_db_sweep.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using journal::RoadId;

class SweepRoads : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MainConn = conn();
        PosConn = conn();
        conn().execute(QStringLiteral("CREATE TABLE Sent (SntRoad INTEGER)"));
    }

    // A write of one statement per request, each request on its road; a request that meets a fault
    // ends the write, as a request whose answer is unknown ends a sale.
    twodb::Path path(const std::vector<RoadId>& roads, const char* network)
    {
        twodb::Path p;
        p.arrange = [this] {
            conn().execute(QStringLiteral("DELETE FROM Sent"));
            fault.clear();
        };
        p.act = [this, roads] {
            for (const RoadId r : roads) {
                journal::RoadTaken(r);
                met.emplace_back(r, fault);
                conn().execute(QStringLiteral("INSERT INTO Sent (SntRoad) VALUES (?)"), {int(r)});
                if (!fault.empty())
                    return;
            }
        };
        p.nextTry = [](bool) {};
        p.check = [](const std::string&) {};
        for (const char* kind : twodb::kNetworkKinds)
            p.network.push_back({kind, [this, kind] { fault = kind; }, network});
        p.networkBack = [this] { fault.clear(); };
        return p;
    }

    std::string fault;   // the network's fault while set
    std::vector<std::pair<RoadId, std::string>> met;   // each request: its road, the fault it met
};

TEST_P(SweepRoads, EachRoadOfAWriteMeetsEveryFaultOfItsNetwork)
{
    const twodb::Counts counts =
        twodb::Sweep("two roads", path({RoadId::ReceiptIssueSale, RoadId::CardApproval}, twodb::kCardNetwork));
    std::set<std::pair<RoadId, std::string>> faulted;
    for (const auto& m : met)
        if (!m.second.empty())
            faulted.insert(m);
    for (const RoadId r : {RoadId::ReceiptIssueSale, RoadId::CardApproval})
        for (const char* kind : twodb::kNetworkKinds)
            EXPECT_TRUE(faulted.count({r, kind})) << journal::RoadOf(r).name << " never met \"" << kind << "\"";
    EXPECT_EQ(counts.network.size(), 8u);
    EXPECT_EQ(counts.network.back(), "refused at CardApproval");
}

TEST_P(SweepRoads, ARoadOfANetworkWithoutFaultsFailsTheSweep)
{
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        twodb::Sweep("a member's sale by card", path({RoadId::CardApproval, RoadId::MemberReport}, twodb::kCardNetwork));
    }
    int named = 0;
    for (int i = 0; i < failures.size(); ++i) {
        const std::string text = failures.GetTestPartResult(i).message();
        named += text.find("MemberReport of the membership service") != std::string::npos;
    }
    EXPECT_EQ(named, 4) << "one failure for each of the network's faults";
}

ZEVPOS_DB_TEST(SweepRoads);

} // namespace
