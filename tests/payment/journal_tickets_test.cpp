// A request leaves only with the ticket of its note, and only the journal's own note-making gives
// one: a request's note just written gives one ticket, on a road that asks, of the note's kind; a
// note written or read gives cancellation tickets of its kind. Any other ticket opens no road:
// its send is refused before anything goes out.
#include "journal/journal_notes.h"
#include "journal/journal_roads.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/schema.h"
#include "support/db_fixture.h"
#include "support/table_rows.h"
#include "van_sim.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using journal::RoadId;
using journal::Ticket;

class JournalTickets : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosConn = conn();
        PosSettings.giSetPosNo = 3;
        CreateCatalogueTable(PosConn, QStringLiteral("CardOpen"), QStringLiteral("CardOpen"));
        van::sim::ResetScript();
    }
    void TearDown() override
    {
        PosConn.close();
        DbTest::TearDown();
    }
};

PendingApprovalRec Approval(int16_t kind)
{
    PendingApprovalRec a;
    a.Kind = kind;
    a.VanGbn = 10;
    a.Amount = Currency::fromInt(7000);
    return a;
}

TEST_P(JournalTickets, OnlyTheJournalsNotesOpenARoad)
{
    // A request noted once; a held approval written, one kept open before a stop read back.
    const OpenApprovalRow request = NoteApprovalRequest(Approval(0));
    const OpenApprovalRow receipt = NoteApprovalRequest(Approval(10));
    const OpenApprovalRow card = NoteApprovalRequest(Approval(0));
    const OpenApprovalRow held = SaveOpenApproval(Approval(0), journal::NoteState::HeldOnline);
    testrows::InsertRow(PosConn, QStringLiteral("CardOpen"),
                        {{QStringLiteral("CopDate"), QStringLiteral("20210714")}, {QStringLiteral("CopSeq"), 9},
                         {QStringLiteral("CopState"), 0}, {QStringLiteral("CopGbn"), 0}});
    ASSERT_EQ(LoadOpenApprovals().size(), 1u);
    OpenApprovalRow madeUp;
    madeUp.Date = QStringLiteral("20991231");
    madeUp.Seq = 1;

    struct Case {
        const char* what;
        std::function<Ticket()> take;
        bool opens;
    } cases[] = {
        {"a request just noted", [&] { return journal::RequestTicket(RoadId::CardApproval, request); }, true},
        {"its second ticket", [&] { return journal::RequestTicket(RoadId::CardApproval, request); }, false},
        {"a cash receipt's request just noted", [&] { return journal::RequestTicket(RoadId::ReceiptIssueSale, receipt); }, true},
        {"a card's request on a cash receipt's road", [&] { return journal::RequestTicket(RoadId::ReceiptIssueSale, card); }, false},
        {"a note not written as a request", [&] { return journal::RequestTicket(RoadId::CardApproval, held); }, false},
        {"a request ticket on a road that cancels", [&] { return journal::RequestTicket(RoadId::CardCancelRelease, request); }, false},
        {"a made-up note", [&] { return journal::RequestTicket(RoadId::CardApproval, madeUp); }, false},
        {"a held approval's cancellation", [&] { return journal::CancelTicket(RoadId::CardCancelRelease, held.Date, held.Seq); }, true},
        {"an open one read back", [&] { return journal::CancelTicket(RoadId::CardCancelRelease, QStringLiteral("20210714"), 9); }, true},
        {"a card's cancellation on a cash receipt's road", [&] { return journal::CancelTicket(RoadId::ReceiptCancelRelease, held.Date, held.Seq); }, false},
        {"a cancellation ticket on a road that asks", [&] { return journal::CancelTicket(RoadId::CardApproval, held.Date, held.Seq); }, false},
        {"a made-up note's cancellation", [&] { return journal::CancelTicket(RoadId::CardCancelRelease, madeUp.Date, madeUp.Seq); }, false},
        {"no note at all", [] { return Ticket(); }, false},
    };
    // The KIS agent's simulator: what reached it is what went out.
    const auto agent = van::sim::Makers().kisAgent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ticket t = c.take();
        EXPECT_EQ(t.valid(), c.opens);
        const size_t before = van::sim::CurrentScript().kisRequests.size();
        van::KisPrepare(*agent, QStringLiteral("D1"));
        if (c.opens) {
            EXPECT_TRUE(journal::SendKis(t, *agent, van::RoadTrace::None()).ok);
            EXPECT_EQ(van::sim::CurrentScript().kisRequests.size(), before + 1);
            continue;
        }
        try {
            journal::SendKis(t, *agent, van::RoadTrace::None());
            ADD_FAILURE() << "sent without its note";
        } catch (const PosError& e) {
            EXPECT_EQ(e.number(), journal::kErrNoTicket);
        }
        EXPECT_EQ(van::sim::CurrentScript().kisRequests.size(), before);
    }
}

ZEVPOS_DB_TEST(JournalTickets);

} // namespace
