// The journal's notes move only along their table of moves: every allowed move is walked on a
// stored note, every other one is refused with an error and leaves the note as it was, and a move
// due on a note that is not where it was expected is an error too, never an update of no row.
#include "journal/note_book.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/schema.h"
#include "support/db_fixture.h"
#include "support/table_rows.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using journal::kNoNote;
using journal::NoteState;

class NoteStates : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosConn = conn();
        PosSettings.giSetPosNo = 3;
        CreateCatalogueTable(PosConn, QStringLiteral("CardOpen"), QStringLiteral("CardOpen"));
    }
    void TearDown() override
    {
        PosConn.close();
        DbTest::TearDown();
    }
    // A stored note in the state, under its own number.
    journal::NoteRef store(int state)
    {
        const journal::NoteRef ref{QStringLiteral("20210715"), ++seq_};
        testrows::InsertRow(PosConn, QStringLiteral("CardOpen"),
                            {{QStringLiteral("CopDate"), ref.Date}, {QStringLiteral("CopSeq"), ref.Seq},
                             {QStringLiteral("CopState"), state}, {QStringLiteral("CopGbn"), state >= 20 ? 20 : 0}});
        return ref;
    }
    // The note's state, or kNoNote when it is gone.
    int stateOf(const journal::NoteRef& ref)
    {
        const Recordset rs =
            PosConn.query(QStringLiteral("SELECT CopState FROM CardOpen WHERE CopDate=? AND CopSeq=?"), {ref.Date, int(ref.Seq)});
        return rs.eof() ? kNoNote : rs.getInt(0);
    }
    int notes() { return PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen")).getInt(0); }

    int32_t seq_ = 0;
};

// Every pair of states (and no note, before its writing and after its taking off): the allowed
// moves go, with a column set beside; the others raise an error and write nothing.
TEST_P(NoteStates, EveryAllowedMoveGoesEveryOtherIsRefused)
{
    std::vector<int> all{kNoNote};
    for (const NoteState s : journal::NoteStates())
        all.push_back(int(s));
    ASSERT_EQ(journal::NoteStates().size(), 23u);
    int allowed = 0;
    int refused = 0;
    for (const int from : all) {
        for (const int to : all) {
            if (from == kNoNote && to == kNoNote)
                continue;
            SCOPED_TRACE(journal::NoteStateName(from).toStdString() + " -> " + journal::NoteStateName(to).toStdString());
            const bool ok = journal::MoveAllowed(from, to);
            ok ? ++allowed : ++refused;
            if (from == kNoNote) {
                const int before = notes();
                try {
                    TransScope t(PosConn);
                    const std::vector<NoteKey> keys =
                        journal::WriteNotes(PosConn, QStringLiteral("20210716"), QStringLiteral("103000"), {journal::NewNote{}},
                                            NoteState(to));
                    t.commit();
                    EXPECT_TRUE(ok);
                    ASSERT_EQ(keys.size(), 1u);
                    EXPECT_EQ(stateOf({keys[0].Date, keys[0].Seq}), to);
                    EXPECT_EQ(keys[0].Id.size(), 32);
                } catch (const PosError&) {
                    EXPECT_FALSE(ok);
                    EXPECT_EQ(notes(), before);
                }
                continue;
            }
            const journal::NoteRef ref = store(from);
            try {
                if (to == kNoNote) {
                    EXPECT_TRUE(journal::TryDropNote(ref, {NoteState(from)}));
                } else {
                    journal::MoveNote(ref, {NoteState(from)}, NoteState(to), {{"CopCnlTime", QStringLiteral("111111")}});
                    EXPECT_EQ(PosConn.query(QStringLiteral("SELECT CopCnlTime FROM CardOpen WHERE CopDate=? AND CopSeq=?"),
                                            {ref.Date, int(ref.Seq)})
                                  .getText(0)
                                  .trimmed(),
                              QStringLiteral("111111"));
                }
                EXPECT_TRUE(ok) << "a move not in the table went";
                EXPECT_EQ(stateOf(ref), to);
            } catch (const PosError& e) {
                EXPECT_FALSE(ok) << e.description().toStdString();
                EXPECT_EQ(stateOf(ref), from);
            }
        }
    }
    EXPECT_EQ(allowed, int(journal::NoteMoves().size()));
    EXPECT_GT(refused, 400);
}

// A move due on a note that is elsewhere (another run took it, or it is gone) is an error; asked
// as a question it answers no; a sweep of many notes moves only those of its kinds and state.
TEST_P(NoteStates, AMoveDueWhereTheNoteIsNotIsAnError)
{
    const journal::NoteRef told = store(int(NoteState::Told));
    EXPECT_THROW(journal::MoveNote(told, {NoteState::Requested}, NoteState::Told), PosError);
    EXPECT_FALSE(journal::TryMoveNote(told, {NoteState::Requested}, NoteState::Told));
    EXPECT_FALSE(journal::TryDropNote(told, {NoteState::Requested}));
    EXPECT_EQ(stateOf(told), int(NoteState::Told));
    const journal::NoteRef gone{QStringLiteral("20210715"), 999};
    EXPECT_THROW(journal::MoveNote(gone, {NoteState::Requested}, NoteState::Told), PosError);
    // One of several from-states.
    const journal::NoteRef offline = store(int(NoteState::HeldOffline));
    journal::MoveNote(offline, {NoteState::HeldOnline, NoteState::HeldOffline, NoteState::Requested}, NoteState::Carried);
    EXPECT_EQ(stateOf(offline), int(NoteState::Carried));
    // A sweep: the registrations due, not the reports.
    const journal::NoteRef report = store(int(NoteState::MemberDue));
    const journal::NoteRef registration = store(int(NoteState::MemberDue));
    PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopGbn=22 WHERE CopSeq=?"), {int(registration.Seq)});
    EXPECT_EQ(journal::MoveEveryNote(NoteState::MemberDue, NoteState::MemberDropped, {22}), 1);
    EXPECT_EQ(stateOf(report), int(NoteState::MemberDue));
    EXPECT_EQ(stateOf(registration), int(NoteState::MemberDropped));
    EXPECT_THROW(journal::MoveEveryNote(NoteState::MemberTold, NoteState::MemberDue, {20}), PosError);
    // Notes written together take the next numbers of their date and ids of their own.
    TransScope t(PosConn);
    const std::vector<NoteKey> keys = journal::WriteNotes(PosConn, QStringLiteral("20210715"), QStringLiteral("103000"),
                                                          {journal::NewNote{}, journal::NewNote{}}, NoteState::MemberNoted);
    t.commit();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Seq, seq_ + 1);
    EXPECT_EQ(keys[1].Seq, seq_ + 2);
    EXPECT_NE(keys[0].Id, keys[1].Id);
}

// The journal's statements name no state by its bare number: each goes through the enum.
TEST(NoteStatesInSource, NoBareStateNumberInTheJournalsStatements)
{
    static const QRegularExpression bare(QStringLiteral("CopState\\s*(=|IN\\s*\\(|<>|NOT IN\\s*\\()\\s*\\d"));
    int files = 0;
    for (QDirIterator it(QStringLiteral(ZEVPOS_TESTS_DIR "/../src/journal"), {QStringLiteral("*.cpp")}, QDir::Files); it.hasNext();) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ++files;
        const QString text = QString::fromUtf8(f.readAll());
        const QRegularExpressionMatch m = bare.match(text);
        EXPECT_FALSE(m.hasMatch()) << f.fileName().toStdString() << ": " << m.captured(0).toStdString();
    }
    EXPECT_GT(files, 4);
}

INSTANTIATE_TEST_SUITE_P(Db, NoteStates, ::testing::Values(DbEngine::SQLite), TestEngineName);

} // namespace
