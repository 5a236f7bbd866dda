// Every road out of the terminal that moves money or points is swept: each road the journal lists
// names the sweeps whose act takes it, each of those is a test in the tests' sources, and the
// records the sweeps leave prove that each took it under each of the network's faults and ran the
// database's faults and its kills. A road added without its sweep fails here.
#include "journal/journal_registry.h"
#include "support/road_record.h"
#include "support/two_db_sweep.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using journal::RoadId;

// The sweeps whose act takes each road: "Suite.Test" as written (the engines' instances are found
// by it).
const std::map<RoadId, std::vector<std::string>>& SweepsOfRoads()
{
    static const std::map<RoadId, std::vector<std::string>> sweeps = {
        {RoadId::CardApproval, {"CardCommitFaults.TwoDatabaseSweep"}},
        {RoadId::CardCancelReturn, {"ReturnCancel.TwoDatabaseSweep"}},
        {RoadId::CardCancelCollection, {"CollectionCardKeys.CancellationTwoDatabaseSweep"}},
        {RoadId::CardCancelRelease, {"ReturnCancel.OfferedApprovalsTwoDatabaseSweep"}},
        {RoadId::ReceiptIssueSale, {"ReceiptSaleFaults.TwoDatabaseSweep"}},
        {RoadId::ReceiptIssueAlone, {"ReceiptReturn.ReceiptAloneTwoDatabaseSweep"}},
        {RoadId::ReceiptCancelAlone, {"ReceiptReturn.ReceiptCancelAloneTwoDatabaseSweep"}},
        {RoadId::ReceiptCancelReturn, {"ReceiptReturn.TwoDatabaseSweep", "ReceiptReturn.OwedCancelStartTwoDatabaseSweep"}},
        {RoadId::ReceiptCancelRelease, {"ReturnCancel.OfferedApprovalsTwoDatabaseSweep"}},
        {RoadId::MemberReport, {"CommitFaults.TwoDatabaseSweepOfTheMembershipReport"}},
        {RoadId::MemberReversal, {"CreditRepaymentFaults.TwoDatabaseSweepOfTheMembershipReversal"}},
        {RoadId::MemberRegistration, {"MemberWindow.RegistrationTwoDatabaseSweep"}},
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

// What a sweep's records (of one case, every slice) lack to prove that its act took road under each
// of the network's faults and that it ran the database's faults and its kills; empty when nothing.
std::string Lacking(const std::vector<const twodb::SweepRecord*>& records, const journal::Road& road)
{
    std::set<std::string> faults;
    int commits = 0, failed = 0, lost = 0, answers = 0, killed = 0;
    for (const twodb::SweepRecord* r : records) {
        for (const auto& [fault, on] : r->faulted)
            if (on == road.name)
                faults.insert(fault);
        commits = std::max(commits, r->commits);
        failed += r->failed;
        lost += r->lost;
        answers += r->answers;
        killed += r->killed;
    }
    std::string lacking;
    const auto lack = [&](const std::string& what) { lacking += (lacking.empty() ? "" : ", ") + what; };
    for (const char* kind : twodb::kNetworkKinds)
        if (!faults.count(kind))
            lack(std::string("the network's fault \"") + kind + "\" on the road");
    if (failed == 0)
        lack("a statement failed");
    // A write whose statements commit one by one has no COMMIT to lose.
    if (commits > 0 && lost == 0)
        lack("a link lost at a COMMIT");
    if (commits > 0 && answers == 0)
        lack("a COMMIT's answer lost");
    if (killed == 0)
        lack("a kill");
    return lacking;
}

// Every road taken, under each of the network's four faults, by the act of each sweep listed for it,
// on SQLite and (when the tests have a cluster) PostgreSQL, that also failed its statements, lost
// its links and answers at its COMMITs and was killed: read from the records the sweeps' slices
// left in the build folder. Its own ctest entry runs after every sweep's.
TEST(JournalRoads, EachRoadTakenUnderEveryNetworkFaultByItsSweeps)
{
    const QString folder = qEnvironmentVariable("ZEVPOS_ROAD_RECORDS");
    if (folder.isEmpty() || qEnvironmentVariableIsEmpty("ZEVPOS_ROAD_CHECK"))
        GTEST_SKIP() << "run by its own ctest entry, after the sweeps";
    QStringList stale;
    const std::vector<twodb::SweepRecord> records = twodb::ReadRecords(folder, &stale);
    if (!stale.isEmpty())
        std::printf("ROADS: %d records of an older build passed over\n", int(stale.size()));
    std::vector<const char*> engines{"SQLite"};
    if (!qEnvironmentVariableIsEmpty("ZEVPOS_TEST_PG"))
        engines.push_back("PostgreSQL");
    for (const journal::Road& road : journal::Roads()) {
        SCOPED_TRACE(road.name);
        const auto it = SweepsOfRoads().find(road.id);
        if (it == SweepsOfRoads().end() || it->second.empty()) {
            ADD_FAILURE() << "the road " << road.name << " has no sweep";
            continue;
        }
        for (const std::string& sweep : it->second) {
            for (const char* engine : engines) {
                const std::string test = "Db/" + sweep + "/" + engine;
                // A case may run more than one sweep: one of them must prove the road.
                std::map<std::string, std::vector<const twodb::SweepRecord*>> bySweep;
                for (const twodb::SweepRecord& r : records)
                    if (r.test == test)
                        bySweep[r.sweep].push_back(&r);
                if (bySweep.empty()) {
                    ADD_FAILURE() << "the road " << road.name << ": " << test << " left no record of this build";
                    continue;
                }
                std::string why;
                bool proven = false;
                for (const auto& [name, some] : bySweep) {
                    const std::string lacking = Lacking(some, road);
                    if (lacking.empty()) {
                        proven = true;
                        std::printf("ROADS: %s taken under every network fault by %s (%s)\n", road.name, test.c_str(),
                                    name.c_str());
                        break;
                    }
                    why += "\n  " + name + ": lacks " + lacking;
                }
                EXPECT_TRUE(proven) << "the road " << road.name << " is not proven by " << test << why;
            }
        }
    }
    std::fflush(stdout);
}

} // namespace
