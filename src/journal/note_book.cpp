/*
 * Writes, moves and deletes the CardOpen rows that record requests, and holds the single table of
 * state changes allowed for them. WriteNotes inserts rows on the connection it is given; the other
 * routines change rows through PosConn. Each checks its states against kMoves before any SQL runs,
 * so a move not listed there raises PosError even if no row would have matched. The statements
 * repeat the from states in their WHERE clause, so a row that has since left those states is not
 * touched, and the row count tells the caller.
 */
#include "journal/note_book.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/unique_id.h"

#include <QStringList>
#include <algorithm>

namespace journal {
namespace {

using S = NoteState;

// A state added here also needs its pairs in kMoves, without which no note can be written in it or
// moved to it, and a name in NoteStateName.
constexpr NoteState kStates[] = {
    S::Open,          S::Cancelled,       S::HeldOnline,        S::HeldOffline,      S::Requested,    S::Told,
    S::CancelAsked,   S::CancelGiven,     S::CancelAskedTold,   S::CancelGivenTold,  S::Carried,      S::CancelOwed,
    S::CancelOwedOffline, S::CancelOwedCarried, S::CancelOwedGiven, S::MemberNoted,  S::MemberDue,    S::MemberAsking,
    S::MemberGiven,   S::MemberRefused,   S::MemberUnknown,     S::MemberTold,       S::MemberDropped,
};

// The moves are held as plain ints so that kNoNote can stand beside the states.
constexpr int N(NoteState s) { return int(s); }

// Each pair is a from and a to; kNoNote as from is an insert, as to a delete. Pairs run one way:
// an open approval whose cancellation is refused goes Open, CancelAsked, Open because both
// directions are listed. Nothing leads out of Cancelled, Carried, MemberGiven, MemberRefused,
// MemberTold or MemberDropped, so a note stays there. A pair added here permits the move to every
// caller, not just the one that needs it.
constexpr NoteMove kMoves[] = {
    // Written.
    {kNoNote, N(S::Open)},            // an approval kept open (its cancellation failed)
    {kNoNote, N(S::HeldOnline)},      // an approval held, noted after its answer
    {kNoNote, N(S::HeldOffline)},
    {kNoNote, N(S::Requested)},       // before the request leaves
    {kNoNote, N(S::CancelAsked)},     // before a cancellation leaves
    {kNoNote, N(S::MemberNoted)},     // a report or reversal, before its sale's commit
    {kNoNote, N(S::MemberDue)},       // a registration, sent at once
    // An approval.
    {N(S::Requested), N(S::HeldOnline)},
    {N(S::Requested), N(S::HeldOffline)},
    {N(S::Requested), N(S::Told)},
    {N(S::Requested), N(S::Carried)},
    {N(S::Requested), N(S::CancelAsked)},
    {N(S::Requested), kNoNote},       // nothing left the terminal
    {N(S::Requested), N(S::Open)},    // the network named its approval (the card log): to cancel
    {N(S::Told), N(S::Open)},
    {N(S::HeldOnline), N(S::Carried)},
    {N(S::HeldOffline), N(S::Carried)},
    {N(S::HeldOnline), N(S::Open)},
    {N(S::HeldOffline), N(S::Open)},
    {N(S::HeldOnline), N(S::CancelAsked)},
    {N(S::HeldOffline), N(S::CancelAsked)},
    {N(S::Open), N(S::CancelAsked)},
    // A cancellation.
    {N(S::CancelAsked), N(S::Open)},            // refused: the approval open again
    {N(S::CancelAsked), N(S::Cancelled)},       // given, no slip to carry it
    {N(S::CancelAsked), N(S::CancelGiven)},
    {N(S::CancelAsked), N(S::CancelAskedTold)},
    {N(S::CancelAsked), N(S::Carried)},
    {N(S::CancelAsked), N(S::CancelOwed)},
    {N(S::CancelAsked), N(S::CancelOwedOffline)},
    {N(S::CancelAsked), N(S::CancelOwedCarried)}, // an owed one refused again
    {N(S::CancelAsked), N(S::CancelOwedGiven)},
    {N(S::CancelAsked), kNoNote},               // refused, a return's: nothing to keep
    {N(S::CancelAskedTold), N(S::CancelGiven)},
    {N(S::CancelAskedTold), N(S::Carried)},
    {N(S::CancelAskedTold), N(S::CancelOwed)},
    {N(S::CancelAskedTold), N(S::CancelOwedOffline)},
    {N(S::CancelAskedTold), kNoNote},
    {N(S::CancelGiven), N(S::CancelGivenTold)},
    {N(S::CancelGiven), N(S::Carried)},
    {N(S::CancelGivenTold), N(S::Carried)},
    {N(S::CancelOwed), N(S::CancelAsked)},
    {N(S::CancelOwedOffline), N(S::CancelAsked)},
    {N(S::CancelOwed), N(S::CancelOwedCarried)},
    {N(S::CancelOwedOffline), N(S::CancelOwedCarried)},
    {N(S::CancelOwed), kNoNote},                // its reversal known not stored: nothing was cancelled
    {N(S::CancelOwedOffline), kNoNote},
    {N(S::CancelOwedCarried), N(S::CancelAsked)},
    {N(S::CancelOwedGiven), N(S::Carried)},
    // A membership request.
    {N(S::MemberNoted), N(S::MemberDue)},
    {N(S::MemberNoted), N(S::MemberDropped)},
    {N(S::MemberDue), N(S::MemberAsking)},
    {N(S::MemberDue), N(S::MemberDropped)},     // a registration the service never received
    {N(S::MemberAsking), N(S::MemberDue)},      // the service not reached
    {N(S::MemberAsking), N(S::MemberGiven)},
    {N(S::MemberAsking), N(S::MemberRefused)},
    {N(S::MemberAsking), N(S::MemberUnknown)},
    {N(S::MemberUnknown), N(S::MemberTold)},
};

[[noreturn]] void Refuse(int from, int to)
{
    throw PosError(0, QStringLiteral("요청 기록을 %1에서 %2(으)로 바꿀 수 없습니다.").arg(NoteStateName(from), NoteStateName(to)));
}

// Tests every state in the list, not the one the row is in: a single pair that is not allowed
// refuses the whole call.
void CheckMoves(std::initializer_list<NoteState> from, int to)
{
    for (const NoteState f : from)
        if (!MoveAllowed(N(f), to))
            Refuse(N(f), to);
}

// Gives the text for an IN list: Open and Told become "0, 5". The numbers come from the enum, so
// they need no parameters or quoting. The list must name at least one state, or the IN list is
// empty.
QString StatesIn(std::initializer_list<NoteState> from)
{
    QStringList out;
    for (const NoteState f : from)
        out << QString::number(N(f));
    return out.join(QStringLiteral(", "));
}

} // namespace

std::span<const NoteState> NoteStates()
{
    return kStates;
}

std::span<const NoteMove> NoteMoves()
{
    return kMoves;
}

// No state is paired with itself, so a move to the state a note already has is refused as well.
bool MoveAllowed(int from, int to)
{
    return std::any_of(std::begin(kMoves), std::end(kMoves), [&](const NoteMove& m) { return m.from == from && m.to == to; });
}

QString NoteStateName(int state)
{
    // The position is the state's number, so the null entries must stay to keep later names in
    // place. State 4 gives "requested (4)"; 10, which has a null, gives just "10".
    static const char* const names[] = {"open", "cancelled", "held online", "held offline", "requested", "told",
                                        "cancel asked", "cancel given", "cancel asked, told", "cancel given, told",
                                        nullptr, "carried", "cancel owed", "cancel owed offline", "cancel owed, carried",
                                        "cancel owed, given", nullptr, nullptr, nullptr, nullptr, "member noted",
                                        "member due", "member asking", "member given", "member refused",
                                        "member unknown", "member told", "member dropped"};
    if (state == kNoNote)
        return QStringLiteral("(none)");
    if (state >= 0 && state < int(std::size(names)) && names[state])
        return QString::fromLatin1(names[state]) + QStringLiteral(" (%1)").arg(state);
    return QString::number(state);
}

// Writes all the notes in one state and returns their keys in the order of notes. No transaction
// is opened here: whether the earlier rows stay when a later insert fails depends on the caller's.
std::vector<NoteKey> WriteNotes(Connection& conn, const QString& date, const QString& time, const std::vector<NewNote>& notes,
                                NoteState state)
{
    // Comes before the test for an empty list, so a state no note may start in is refused even
    // when there is nothing to write.
    if (!MoveAllowed(kNoNote, N(state)))
        Refuse(kNoNote, N(state));
    std::vector<NoteKey> keys;
    if (notes.empty())
        return keys;
    // MAX over no rows still returns one row, holding NULL, hence the isNull test. A date without
    // notes starts at 1; with a highest number of 7, three notes get 8, 9 and 10. A number is thus
    // never 0, which Ticket::valid would take as no note.
    const Recordset rs = conn.query(QStringLiteral("SELECT MAX(CopSeq) FROM CardOpen WHERE CopDate=?"), {date});
    int32_t seq = rs.eof() || rs.value(0).isNull() ? 0 : rs.getInt(0);
    for (const NewNote& n : notes) {
        ++seq;
        const QString id = NewUniqueId();
        // Without CardFields the columns wrapped in this get an empty SqlValue; kind, approval
        // number, amount and instalments are written either way.
        const auto card = [&](const SqlValue& v) { return n.CardFields ? v : SqlValue(); };
        // Values match columns by position, so a new column needs its place in the list, its
        // question mark and its value together.
        conn.execute(QStringLiteral("INSERT INTO CardOpen(CopDate, CopSeq, CopTime, CopPosNo, CopPsnKey, CopGbn, CopVanGbn, CopCmitNo, "
                                    "CopCmitDate, CopGum, CopHalbu, CopCardNo, CopCdName, CopBuga, CopNtx, CopIdNo, CopSaup, CopSim, "
                                    "CopKey, CopState, CopText, CopId) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     {date, int(seq), time, int(PosSettings.giSetPosNo), LoginUser.LogPsnKey, n.Kind, n.VanGbn, n.CmitNo,
                      n.CmitDate, n.Gum, n.Halbu, card(n.CardNo), card(n.CdName), card(n.Buga), card(n.Ntx), card(n.IdNo),
                      card(n.Saup), card(n.Sim), n.Key, N(state), n.Text, id});
        keys.push_back({int32_t(PosSettings.giSetPosNo), date, seq, id, n.Gum, n.CmitNo});
    }
    return keys;
}

// Returns false when the row is missing or in none of the from states. Test and change are one
// statement, so of two callers moving a note from Requested to Told, the second finds it in Told
// and gets false.
bool TryMoveNote(const NoteRef& note, std::initializer_list<NoteState> from, NoteState to, const NoteSets& also)
{
    CheckMoves(from, N(to));
    QString sql = QStringLiteral("UPDATE CardOpen SET CopState=?");
    SqlArgs args{N(to)};
    // Column names go into the SQL as they are and must be fixed names from the code; only the
    // values are parameters. The arguments must keep the order of the question marks: state, these
    // values, date, number.
    for (const auto& [column, value] : also) {
        sql += QStringLiteral(", ") + QLatin1String(column) + QStringLiteral("=?");
        args.push_back(value);
    }
    sql += QStringLiteral(" WHERE CopDate=? AND CopSeq=? AND CopState IN (") + StatesIn(from) + u')';
    args.push_back(note.Date);
    args.push_back(int(note.Seq));
    return PosConn.execute(sql, args) > 0;
}

// For callers that rely on the note being there: what TryMoveNote reports as false is raised here
// as an error naming the note and the states expected.
void MoveNote(const NoteRef& note, std::initializer_list<NoteState> from, NoteState to, const NoteSets& also)
{
    if (!TryMoveNote(note, from, to, also))
        throw PosError(0, QStringLiteral("요청 기록 %1-%2이(가) %3 상태에 없어 %4(으)로 바꾸지 못했습니다.")
                              .arg(note.Date)
                              .arg(note.Seq)
                              .arg(StatesIn(from), NoteStateName(N(to))));
}

// Deleting counts as a move to kNoNote, so only notes in Requested, CancelAsked, CancelAskedTold,
// CancelOwed or CancelOwedOffline can go. A held or open approval is refused, which keeps it on
// record until it is carried or cancelled.
bool TryDropNote(const NoteRef& note, std::initializer_list<NoteState> from)
{
    CheckMoves(from, kNoNote);
    return PosConn.execute(QStringLiteral("DELETE FROM CardOpen WHERE CopDate=? AND CopSeq=? AND CopState IN (") + StatesIn(from)
                               + u')',
                           {note.Date, int(note.Seq)})
           > 0;
}

// Moves the notes of these kinds in one statement, whatever their date, and returns how many
// changed; 0 is no error. At least one kind must be given, as the IN list is built from them.
int MoveEveryNote(NoteState from, NoteState to, std::initializer_list<int> kinds)
{
    CheckMoves({from}, N(to));
    QStringList k;
    for (const int kind : kinds)
        k << QString::number(kind);
    return PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=? WHERE CopState=? AND CopGbn IN (") + k.join(QStringLiteral(", "))
                               + u')',
                           {N(to), N(from)});
}

} // namespace journal
