/*
 * Tracks card and receipt cancellations as CardOpen rows whose state moves on as things happen:
 * asked before the request goes out, then given, dropped or owed, and carried once a reversal slip
 * holds the note. The moves name the states a row may leave, so a caller with an outdated view
 * cannot push a row on from somewhere unexpected. Two in-memory lists, gHeld and gOwed, tie rows
 * to the return in progress. After a stop those lists are gone, and SettleHeldCancellations works
 * out the outcome from the stored slips instead.
 */
#include "journal/journal_cancels.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/text_width.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "platform/services.h"
#include "slips/sale_doubt.h"
#include "slips/work_mode.h"

#include <QDate>
#include <QDebug>
#include <algorithm>

using journal::NoteState;

namespace {

// A return of a sale paid by card and in cash with a receipt holds both cancellations.
std::vector<OpenApprovalRow> gHeld;
// Of them, the refused ones the return goes on without.
std::vector<OpenApprovalRow> gOwed;

// Date and number identify a note; the approval's contents are not compared, so copies read at
// different times still match.
bool SameNote(const OpenApprovalRow& a, const OpenApprovalRow& b)
{
    return a.Date == b.Date && a.Seq == b.Seq;
}

void Unhold(std::vector<OpenApprovalRow>& rows, const OpenApprovalRow& row)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const OpenApprovalRow& r) { return SameNote(r, row); }),
               rows.end());
}

bool HoldsKind(const std::vector<OpenApprovalRow>& rows, int16_t kind)
{
    return std::any_of(rows.begin(), rows.end(), [kind](const OpenApprovalRow& r) { return r.Approval.Kind == kind; });
}

// A width of zero or less leaves the text uncut. FindNotedCancel cuts its search key here too,
// since a key longer than the column could not equal a stored one.
QString CutTo(const char* column, const QString& v)
{
    const int width = db::CharColumnWidth(u"CardOpen", QString::fromLatin1(column));
    return width > 0 ? CutWidth(v, width) : v;
}

// Needs a row selected through Select(). In states other than the two given ones, CancelNo and
// CancelDate stay empty and IdNo is left as read.
NotedCancel ReadNote(const Recordset& rs)
{
    NotedCancel c;
    c.Row = ReadOpenApproval(rs);
    c.State = NoteState(rs.getInt(QStringLiteral("CopState")));
    PendingApprovalRec& a = c.Row.Approval;
    // A given cancellation keeps its own number and date where the approval's id number went.
    if (c.State == NoteState::CancelGiven || c.State == NoteState::CancelGivenTold) {
        // "12345678 20240305" splits into number 12345678 and date 20240305. With an unknown
        // number the text starts with the space, so the number comes out empty and the date is
        // still found.
        c.CancelNo = a.IdNo.section(u' ', 0, 0);
        c.CancelDate = a.IdNo.section(u' ', 1, 1);
        a.IdNo.clear();
    }
    return c;
}

QString Select()
{
    return QStringLiteral("SELECT ") + OpenApprovalColumns() + QStringLiteral(" FROM CardOpen ");
}

// A reversal on conn carrying the cancellation's approval number (a card's on its slip, a
// receipt's on its money slip), in the tables of the note's month, the one before (a shift past
// midnight) and the next.
bool ReversalStored(Connection& conn, const NotedCancel& c, bool terminalCopies)
{
    // Notes that are not Legacy are found by their note key, so the search by approval number
    // below is for Legacy ones alone. The terminalCopies pass adds nothing for them and answers
    // false.
    if (!c.Row.Approval.Legacy)
        return !terminalCopies && NoteCarried(conn, NoteKeyOf(c.Row));
    // Without a valid date there is no month table to look in, and an empty number would match
    // slips that merely have a blank one.
    const QDate day = QDate::fromString(c.Row.Date, QStringLiteral("yyyyMMdd"));
    if (!day.isValid() || c.CancelNo.isEmpty())
        return false;
    const bool receipt = c.Row.Approval.Kind == 10;
    if (receipt && terminalCopies)
        return false;
    const QString base = receipt ? QStringLiteral("PanMoney") : terminalCopies ? QStringLiteral("PanChitT") : QStringLiteral("PanChit");
    // The negative amount restricts the match to reversals; a sale with the same number does not
    // count. The trim comparison also finds numbers stored with padding.
    const QString where = receipt ? QStringLiteral(" WHERE PmoHab<0 AND (PmoCmitNo=? OR trim(PmoCmitNo)=?)")
                                  : QStringLiteral(" WHERE PctHab<0 AND (PctCmitNo=? OR trim(PctCmitNo)=?)");
    // A note of 20240131 looks in the tables ending 2312, 2401 and 2402; addMonths shortens the
    // day to fit February, so no month is skipped.
    for (const QDate& m : {day.addMonths(-1), day, day.addMonths(1)}) {
        const QString table = base + m.toString(QStringLiteral("yyMM"));
        if (SchemaTableExists(conn, table) == 0)
            continue;
        if (conn.query(QStringLiteral("SELECT count(*) FROM ") + table + where, {c.CancelNo, c.CancelNo}).getInt(0) > 0)
            return true;
    }
    return false;
}

} // namespace

// RecalledSlip must still be the slip being reversed. Slip 17 of 5 March 2024 gives
// "R20240305-17"; the zero padding keeps the date part at a fixed width.
QString ReturnCancelKey()
{
    const RecalledSlipRec& r = RecalledSlip;
    return QStringLiteral("R%1%2%3-%4")
        .arg(r.Year, 4, 10, QLatin1Char('0'))
        .arg(r.Month, 2, 10, QLatin1Char('0'))
        .arg(r.Day, 2, 10, QLatin1Char('0'))
        .arg(r.ChtNo);
}

// Van 3, number " 12345678 " and date "20240305" give "A3-12345678-20240305". Trimming makes
// padded and unpadded copies of an approval yield the same key.
QString ApprovalCancelKey(int16_t van, const QString& approvalNo, const QString& approvalDate)
{
    return QStringLiteral("A%1-%2-%3").arg(van).arg(approvalNo.trimmed(), approvalDate.trimmed());
}

bool IsReturnCancelKey(const QString& key)
{
    return key.startsWith(u'R');
}

OpenApprovalRow NoteCancelRequest(const PendingApprovalRec& a)
{
    return SaveOpenApproval(a, NoteState::CancelAsked);
}

// The move succeeds from Open alone, so a false answer means something else has already taken the
// approval.
bool MarkCancelAsked(const OpenApprovalRow& row)
{
    return journal::TryMoveNote({row.Date, row.Seq}, {NoteState::Open}, NoteState::CancelAsked);
}

OpenApprovalRow MarkHeldCancelAsked(const PendingApprovalRec& a)
{
    // A request's note may not know the approval yet (its answer unreadable but for its keys).
    if (a.NoteSeq != 0
        && FillNote(a.NoteDate, a.NoteSeq, {NoteState::HeldOnline, NoteState::HeldOffline, NoteState::Requested}, a,
                    NoteState::CancelAsked))
        return {a.NoteDate, a.NoteSeq, a};
    // Reached when the approval has no note, or when its note is in none of the three states
    // above.
    return SaveOpenApproval(a, NoteState::CancelAsked);
}

// Accepts a request already told to the cashier as well; a note in another state, such as a given
// one, is kept and the call throws.
void DropCancelRequest(const OpenApprovalRow& row)
{
    if (!journal::TryDropNote({row.Date, row.Seq}, {NoteState::CancelAsked, NoteState::CancelAskedTold}))
        throw PosError(0, QStringLiteral("취소 요청 기록 %1-%2이(가) 요청 상태에 없습니다.").arg(row.Date).arg(row.Seq));
}

void ReopenCancelAsked(const OpenApprovalRow& row)
{
    journal::MoveNote({row.Date, row.Seq}, {NoteState::CancelAsked}, NoteState::Open);
}

// The clock is read once so that date and time cannot fall on either side of midnight. The single
// space between number and date is what ReadNote splits on.
void NoteCancelGiven(const OpenApprovalRow& row, const QString& cancelNo, const QString& cancelDate)
{
    const QDateTime now = platform::Now();
    journal::MoveNote({row.Date, row.Seq}, {NoteState::CancelAsked, NoteState::CancelAskedTold}, NoteState::CancelGiven,
                      {{"CopIdNo", CutTo("CopIdNo", cancelNo.trimmed() + u' ' + cancelDate.trimmed())},
                       {"CopCnlDate", now.toString(QStringLiteral("yyyyMMdd"))},
                       {"CopCnlTime", now.toString(QStringLiteral("HHmmss"))}});
}

std::optional<NotedCancel> FindNotedCancel(const PendingApprovalRec& a)
{
    const QString key = a.Key.trimmed();
    const QString no = a.ApprovalNo.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    // Notes are compared by positive amount, so a reversal's -15000 looks for 15000.
    const Currency positive = a.Amount < Currency() ? -a.Amount : a.Amount;
    // A given one first: it is never asked again. A note kept before the keys were written is
    // found by its approval and amount as it always was.
    for (const auto& [one, other] : {std::pair{NoteState::CancelGiven, NoteState::CancelGivenTold},
                                     std::pair{NoteState::CancelAsked, NoteState::CancelAskedTold},
                                     std::pair{NoteState::CancelOwed, NoteState::CancelOwedOffline}}) {
        // The approval number and amount count only where CopKey is null, so a note keyed to
        // another slip is not taken for this one. Of several matches in a pair of states the
        // oldest is returned.
        const Recordset rs = PosConn.query(
            Select()
                + QStringLiteral("WHERE CopGbn=? AND CopState IN (?, ?) AND (CopKey=? OR (CopKey IS NULL AND CopGum=? "
                                 "AND (CopCmitNo=? OR trim(CopCmitNo)=?))) ORDER BY CopDate, CopSeq"),
            {int(a.Kind), int(one), int(other), CutTo("CopKey", key), positive, no, no});
        if (!rs.eof())
            return ReadNote(rs);
    }
    return std::nullopt;
}

// Holding the same note twice keeps the first entry, so the slip does not carry it twice.
void HoldCancellation(const OpenApprovalRow& row)
{
    for (const OpenApprovalRow& h : gHeld)
        if (h.Date == row.Date && h.Seq == row.Seq)
            return;
    gHeld.push_back(row);
}

bool CancellationHeld(int16_t kind)
{
    return HoldsKind(gHeld, kind);
}

// Owed cancellations are included, because HoldOwedCancellation puts them in gHeld too.
std::vector<NoteKey> HeldCancellationNotes()
{
    std::vector<NoteKey> out;
    for (const OpenApprovalRow& h : gHeld)
        out.push_back(NoteKeyOf(h));
    return out;
}

void HoldOwedCancellation(const OpenApprovalRow& row)
{
    // Online the reversal goes to main, offline to the terminal: the start looks for it there.
    const NoteState owed = PosOnLineMode == 1 ? NoteState::CancelOwed : NoteState::CancelOwedOffline;
    // The stored note moves first: if that throws, neither list has changed.
    journal::MoveNote({row.Date, row.Seq}, {NoteState::CancelAsked, NoteState::CancelAskedTold}, owed);
    HoldCancellation(row);
    Unhold(gOwed, row);
    gOwed.push_back(row);
}

// An owed row is in gHeld as well, so CancellationHeld answers true for its kind too; this call
// tells the two apart.
bool CancellationOwed(int16_t kind)
{
    return HoldsKind(gOwed, kind);
}

bool ReaskOwedCancel(const NotedCancel& c)
{
    // Both lists let go before the move, so the row is no longer held even when the answer is
    // false or an error is thrown.
    Unhold(gOwed, c.Row);
    Unhold(gHeld, c.Row);
    return journal::TryMoveNote({c.Row.Date, c.Row.Seq}, {NoteState::CancelOwed, NoteState::CancelOwedOffline},
                                NoteState::CancelAsked);
}

void ReleaseHeldCancellation()
{
    // The lists are emptied before any note moves, so a failure below cannot leave rows held for
    // the next return. Each note has its own try, and one failing does not stop the rest.
    const std::vector<OpenApprovalRow> held = std::move(gHeld);
    const std::vector<OpenApprovalRow> owed = std::move(gOwed);
    gHeld.clear();
    gOwed.clear();
    for (const OpenApprovalRow& row : held) {
        const bool isOwed = std::any_of(owed.begin(), owed.end(), [&](const OpenApprovalRow& o) { return SameNote(o, row); });
        try {
            if (isOwed) {
                // Carried by the reversal now, still to be cancelled at the network.
                journal::MoveNote({row.Date, row.Seq}, {NoteState::CancelOwed, NoteState::CancelOwedOffline},
                                  NoteState::CancelOwedCarried);
                continue;
            }
            journal::MoveNote({row.Date, row.Seq},
                              {NoteState::CancelAsked, NoteState::CancelGiven, NoteState::CancelAskedTold, NoteState::CancelGivenTold},
                              NoteState::Carried);
        } catch (const PosError& e) {
            qWarning().noquote() << "cancellation note stays for the next start:" << e.description();
        }
    }
}

// Touches memory alone; the notes stay in CardOpen, where FindNotedCancel finds them by key.
void ClearHeldCancellation()
{
    gHeld.clear();
    gOwed.clear();
}

int SettleHeldCancellations()
{
    if (!PosConn.isOpen())
        return 0;
    // Main tells what it lacks only once no COMMIT of this terminal still runs there.
    const bool mainApart =
        PosOnLineMode == 1 && MainConn.isOpen() && !MainConn.sharesWith(PosConn) && EarlierCommitsEnded(MainConn);
    for (Recordset rs = PosConn.query(Select() + QStringLiteral("WHERE CopState IN (?, ?) ORDER BY CopDate, CopSeq"),
                                      {int(NoteState::CancelGiven), int(NoteState::CancelGivenTold)});
         !rs.eof(); rs.moveNext()) {
        const NotedCancel c = ReadNote(rs);
        // The terminal is searched first, its PanChitT copies and then its ordinary tables; main
        // is asked only if neither has the reversal. When none has it, the note stays given for a
        // later return.
        const bool stored = ReversalStored(PosConn, c, true) || ReversalStored(PosConn, c, false)
                            || (mainApart && ReversalStored(MainConn, c, false));
        if (stored)
            journal::MoveNote({c.Row.Date, c.Row.Seq}, {c.State}, NoteState::Carried);
    }
    // Owed ones: asked again only once their reversal is known stored; one known not stored goes
    // (refused, it cancelled nothing); one whose reversal main may still hold waits.
    for (Recordset rs = PosConn.query(Select() + QStringLiteral("WHERE CopState IN (?, ?) ORDER BY CopDate, CopSeq"),
                                      {int(NoteState::CancelOwed), int(NoteState::CancelOwedOffline)});
         !rs.eof(); rs.moveNext()) {
        const NotedCancel c = ReadNote(rs);
        const NoteKey key = NoteKeyOf(c.Row);
        bool stored = NoteCarried(PosConn, key);
        // An offline reversal would be on the terminal, so its absence here is already an answer.
        // An online one not found stays unknown until main has been asked: with main unreachable,
        // stored and known are both false and the note is left as it is.
        bool known = stored || c.State == NoteState::CancelOwedOffline;
        if (!stored && mainApart) {
            stored = NoteCarried(MainConn, key);
            known = true;
        }
        // Even when main lacks the slip, a sale still in doubt may yet arrive carrying this note,
        // so dropping it now would be too early.
        if (!stored && JournalNoteInDoubt(key))
            continue;
        if (stored)
            journal::MoveNote({c.Row.Date, c.Row.Seq}, {c.State}, NoteState::CancelOwedCarried);
        else if (known)
            journal::TryDropNote({c.Row.Date, c.Row.Seq}, {c.State});
    }
    // Told notes are left out, as are owed ones still waiting for word of their reversal.
    return PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState IN (?, ?, ?, ?)"),
                         {int(NoteState::CancelAsked), int(NoteState::CancelGiven), int(NoteState::CancelOwedCarried),
                          int(NoteState::CancelOwedGiven)})
        .getInt(0);
}

std::vector<NotedCancel> LoadOwedCancels(NoteState state)
{
    std::vector<NotedCancel> out;
    for (Recordset rs = PosConn.query(Select() + QStringLiteral("WHERE CopState=? ORDER BY CopDate, CopSeq"), {int(state)});
         !rs.eof(); rs.moveNext())
        out.push_back(ReadNote(rs));
    return out;
}

// Once moved, the note is among those LoadUntoldCancels returns, and LoadOwedCancels no longer
// offers it for asking.
bool MarkOwedAsked(const NotedCancel& c)
{
    return journal::TryMoveNote({c.Row.Date, c.Row.Seq}, {NoteState::CancelOwedCarried}, NoteState::CancelAsked);
}

// Moves to CancelOwedGiven rather than CancelGiven, which keeps the note out of the reversal
// search in SettleHeldCancellations; its reversal is already stored.
void NoteOwedGiven(const NotedCancel& c, const QString& cancelNo, const QString& cancelDate, const QString& money)
{
    const QDateTime now = platform::Now();
    journal::MoveNote({c.Row.Date, c.Row.Seq}, {NoteState::CancelAsked}, NoteState::CancelOwedGiven,
                      {{"CopIdNo", CutTo("CopIdNo", cancelNo.trimmed() + u' ' + cancelDate.trimmed())},
                       {"CopCnlDate", now.toString(QStringLiteral("yyyyMMdd"))},
                       {"CopCnlTime", now.toString(QStringLiteral("HHmmss"))},
                       {"CopText", money}});
}

// Back in CancelOwedCarried, the note is picked up again by the next LoadOwedCancels.
void NoteOwedRefused(const NotedCancel& c)
{
    journal::MoveNote({c.Row.Date, c.Row.Seq}, {NoteState::CancelAsked}, NoteState::CancelOwedCarried);
}

std::vector<NotedCancel> LoadUntoldCancels()
{
    std::vector<NotedCancel> out;
    for (Recordset rs = PosConn.query(Select() + QStringLiteral("WHERE CopState IN (?, ?) ORDER BY CopDate, CopSeq"),
                                      {int(NoteState::CancelAsked), int(NoteState::CancelGiven)});
         !rs.eof(); rs.moveNext())
        out.push_back(ReadNote(rs));
    return out;
}

// Expects a note from LoadUntoldCancels: any state but CancelGiven is treated as asked. A told
// note is no longer listed or counted, yet FindNotedCancel still finds it.
void MarkCancelTold(const NotedCancel& c)
{
    const NoteState told = c.State == NoteState::CancelGiven ? NoteState::CancelGivenTold : NoteState::CancelAskedTold;
    journal::MoveNote({c.Row.Date, c.Row.Seq}, {c.State}, told);
}
