// Every road out of the terminal that moves money or points is swept: each road the journal lists
// names the sweeps that run it with the database's faults and the network's (and, where a road
// writes no slip on main, the fault tests that take its place), and each of those is a test in the
// tests' sources. A road added without its sweep fails here.
#include "journal/journal_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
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
        {RoadId::ReceiptCancelReturn, {"ReceiptReturn.TwoDatabaseSweep", "ReceiptReturn.OwedCancelStartTwoDatabaseSweep"}},
        {RoadId::ReceiptCancelRelease, {"ReturnCancel.OfferedApprovalsTwoDatabaseSweep"}},
        {RoadId::MemberReport, {"CommitFaults.TwoDatabaseSweepOfTheMembershipReport"}},
        {RoadId::MemberReversal, {"CreditRepaymentFaults.TwoDatabaseSweepOfTheMembershipReversal",
                                    "OneMoaReport.ARepaymentWhoseNewReportWasNotReceivedNetsRightAtTheNextStart"}},
        {RoadId::MemberRegistration, {"MemberWindow.RegistrationTwoDatabaseSweep", "MemberWindow.ASecondRegistrationOfOnePersonGoesOnlyOnTheCashiersYes"}},
    };
    return sweeps;
}

// "Suite.Test" of every test written in the tests' sources (TEST, TEST_F, TEST_P), whatever binary
// holds it.
std::set<std::string> TestsHere()
{
    std::set<std::string> out;
    static const QRegularExpression test(QStringLiteral("^TEST(?:_F|_P)?\\((\\w+), (\\w+)\\)"),
                                         QRegularExpression::MultilineOption);
    for (QDirIterator it(QStringLiteral(ZEVPOS_TESTS_DIR), {QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = test.globalMatch(text); m.hasNext();) {
            const auto one = m.next();
            out.insert((one.captured(1) + u'.' + one.captured(2)).toStdString());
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
