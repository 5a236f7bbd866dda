#include "journal/journal_member.h"

#include "core/daily_log.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "customer/onemoa_client.h"
#include "customer/onemoa_wire.h"
#include "db/connection.h"
#include "db/table_catalogue.h"
#include "journal/journal_notes.h"
#include "journal/journal_road_hook.h"
#include "journal/note_book.h"
#include "platform/services.h"
#include "slips/sale_doubt.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <algorithm>

namespace journal {
namespace {

using NS = NoteState;

// CopHalbu of a registration's note: main's record of it is owed, and with it, where the service
// gave it, the customer's mark (the customer's key in CopCmitNo, 0 for none).
constexpr int kMainOwed = 1;

// CopVanGbn of a membership note: where its slip is written.
constexpr int kMemberSlipOnMain = 1;
constexpr int kMemberSlipOnTerminal = 2;

const QString kMemberTitle = QStringLiteral("원모아");

struct MemberNote {
    QString Date;
    int32_t Seq = 0;
    QString Id;
    int Kind = 0;
    NoteState State = NoteState::MemberNoted;
    int SlipOn = 0;
    QString Step;
    QString Address;
    QString LogDate, LogTime;
    QString ChtNo;
    QString NoteTime;
    QString Person;   // a registration's person
};

QString MemberNoteDay(const QDateTime& now)
{
    const QDate work(WorkDate.Year, WorkDate.Month, WorkDate.Day);
    return (work.isValid() && work.year() > 0 ? work : now.date()).toString(QStringLiteral("yyyyMMdd"));
}

const QString kMemberColumns =
    QStringLiteral("CopDate, CopSeq, CopGbn, CopState, CopVanGbn, CopText, CopCmitNo, CopCmitDate, CopTime, CopId, CopKey");

MemberNote ReadMemberNote(const Recordset& rs)
{
    MemberNote n;
    n.Date = rs.getText(0).trimmed();
    n.Seq = rs.getInt(1);
    n.Kind = rs.getInt(2);
    n.State = NoteState(rs.getInt(3));
    n.SlipOn = rs.getInt(4);
    const QString text = rs.getText(5);
    const qsizetype tab = text.indexOf(u'\t');
    n.Step = tab < 0 ? QString() : text.left(tab);
    n.Address = tab < 0 ? text : text.mid(tab + 1);
    n.ChtNo = rs.getText(6).trimmed();
    const QString when = rs.getText(7).trimmed();
    n.LogDate = when.left(8);
    n.LogTime = when.mid(8);
    n.NoteTime = rs.getText(8).trimmed();
    n.Id = rs.getText(9).trimmed();
    n.Person = rs.getText(10).trimmed();
    return n;
}

// A membership note's key as its sale carries it: what the request is for is the note alone.
NoteKey KeyOf(const MemberNote& n)
{
    return {int32_t(PosSettings.giSetPosNo), n.Date, n.Seq, n.Id, Currency(), QString()};
}

std::vector<MemberNote> LoadMemberNotes(const QString& where, const SqlArgs& args)
{
    std::vector<MemberNote> out;
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT ") + kMemberColumns + QStringLiteral(" FROM CardOpen WHERE ") + where
                                          + QStringLiteral(" ORDER BY CopDate, CopSeq"),
                                      args);
         !rs.eof(); rs.moveNext())
        out.push_back(ReadMemberNote(rs));
    return out;
}

std::optional<MemberNote> LoadOne(const NoteKey& k)
{
    const std::vector<MemberNote> found = LoadMemberNotes(QStringLiteral("CopDate=? AND CopSeq=? AND CopGbn IN (20, 21, 22)"), {k.Date, int(k.Seq)});
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// Moves a note from one state to another; false when it was not in from (another run took it).
bool Move(const QString& date, int32_t seq, NoteState from, NoteState to)
{
    return TryMoveNote({date, seq}, {from}, to);
}

void LogMember(const QString& text)
{
    WriteLog(kLogCodeMemberJournal, QStringLiteral("원모아 ") + text);
}

// Sends one due note: marked as asking first, so that a stop while it is out never sends it again.
// Returns the answer, or nullopt when the note could not be taken (nothing sent).
std::optional<OneMoaSendResult> SendOne(const MemberNote& n)
{
    if (!Move(n.Date, n.Seq, NoteState::MemberDue, NoteState::MemberAsking))
        return std::nullopt;
    RoadTaken(n.Kind == kMemberRegistrationKind ? RoadId::MemberRegistration
              : n.Kind == kMemberReversalKind   ? RoadId::MemberReversal
                                                : RoadId::MemberReport);
    const OneMoaSendResult r = n.Kind == kMemberRegistrationKind ? SendOneMoaRegistration(n.Address) : SendOneMoaChit(n.Address);
    const NoteState state = r.notSent    ? NoteState::MemberDue
                            : r.noAnswer ? NoteState::MemberUnknown
                            : r.failed   ? NoteState::MemberRefused
                                         : NoteState::MemberGiven;
    try {
        MoveNote({n.Date, n.Seq}, {NoteState::MemberAsking}, state);
    } catch (const PosError& e) {
        // Left as asking: the start tells the cashier of it, and it is never sent twice.
        LogMember(QStringLiteral("요청 기록 실패: ") + e.description());
    }
    if (n.Kind != kMemberRegistrationKind)
        (r.failed ? LogOneMoaFail : LogOneMoaOk)(n.LogDate, n.LogTime, n.ChtNo, n.Step, n.Address, r.replyMsg);
    return r;
}

void CountSent(MemberSent& out, const OneMoaSendResult& r)
{
    if (r.notSent)
        ++out.NotSent;
    else if (r.noAnswer)
        ++out.Unknown;
    else if (r.failed)
        ++out.Refused;
    else
        ++out.Given;
}

// The number of the slip carrying the note on conn; empty when none does. A slip carrying its id
// for another request is none, and noted in conflicts.
QString CarryingChtNo(Connection& conn, const NoteKey& key, std::vector<NoteCarrier>* conflicts = nullptr)
{
    const NoteCarrier c = FindNoteCarrier(conn, key);
    if (c.found == NoteCarrier::Found::Conflict && conflicts)
        conflicts->push_back(c);
    return c.found == NoteCarrier::Found::Carried ? QString::number(c.slip.ChtNo) : QString();
}

QString MemberLine(const MemberNote& n)
{
    const QString what = n.Kind == kMemberRegistrationKind ? QStringLiteral("회원등록")
                         : n.Kind == kMemberReversalKind   ? QStringLiteral("판매취소")
                                                           : QStringLiteral("판매");
    QString line = QStringLiteral("%1 %2 %3").arg(n.Date, n.NoteTime, what);
    if (n.Kind != kMemberRegistrationKind && !n.ChtNo.isEmpty() && n.ChtNo != u"0")
        line += QStringLiteral(" 전표 ") + n.ChtNo;
    if (!n.Step.isEmpty())
        line += QStringLiteral(" (") + n.Step + u')';
    return line;
}

// A registration that may have registered its person (given, or gone and never answered), on main
// in one transaction with, given, its customer's mark: so the person's next registration is asked
// about from any terminal or file. Keyed by the note's id (a note of before by its terminal, date
// and number), so that a second write is none. Then the note owes it no longer. False when main
// cannot take it now (offline, or failed): the note still owes it, and the next start writes it.
bool RecordRegistration(const MemberNote& n, bool given)
{
    if (PosOnLineMode != 1 || !MainConn.isOpen())
        return false;
    const int32_t posNo = int32_t(PosSettings.giSetPosNo);
    const QString id = n.Id.isEmpty() ? QStringLiteral("%1-%2-%3").arg(posNo).arg(n.Date).arg(n.Seq) : n.Id;
    const QString person = n.Person.isNull() ? QStringLiteral("") : n.Person;
    try {
        TransScope trans(MainConn);
        if (MainConn.query(QStringLiteral("SELECT count(*) FROM MemberReg WHERE MrgNoteId=?"), {id}).getInt(0) == 0)
            MainConn.execute(QStringLiteral("INSERT INTO MemberReg (MrgNoteId, MrgPerson, MrgPosNo, MrgDate, MrgTime, MrgGiven) "
                                            "VALUES (?, ?, ?, ?, ?, ?)"),
                             {id, person, posNo, n.Date, n.NoteTime, given ? 1 : 0});
        if (const int32_t customer = n.ChtNo.toInt(); given && customer != 0)
            MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdSss2=1 WHERE CcdKey=?"), {customer});
        trans.commit();
    } catch (const PosError& e) {
        LogMember(QStringLiteral("회원등록 기록 실패: ") + e.description());
        return false;
    }
    try {
        PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopHalbu=0 WHERE CopDate=? AND CopSeq=? AND CopGbn=22"),
                        {n.Date, int(n.Seq)});
    } catch (const PosError& e) {
        // Still owed: the next start writes it again, and main keeps it once.
        LogMember(QStringLiteral("회원등록 기록 표시 실패: ") + e.description());
    }
    return true;
}

// Registrations whose record on main a failure or a stop left owed.
void RecordOwedRegistrations()
{
    if (!MainConn.isOpen())
        return;
    for (const MemberNote& n : LoadMemberNotes(QStringLiteral("CopGbn=22 AND CopState IN (?, ?, ?) AND CopHalbu=?"),
                                               {int(NS::MemberGiven), int(NS::MemberUnknown), int(NS::MemberTold), kMainOwed}))
        RecordRegistration(n, n.State == NS::MemberGiven);
}

} // namespace

std::vector<NoteKey> NoteMemberRequests(RoadId road, const std::vector<MemberRequest>& requests, const MemberLogKey& log,
                                        const QString& key)
{
    std::vector<NoteKey> keys;
    if (requests.empty())
        return keys;
    const int kind = road == RoadId::MemberReversal ? kMemberReversalKind
                     : road == RoadId::MemberRegistration ? kMemberRegistrationKind
                                                          : kMemberReportKind;
    const QDateTime now = platform::Now();
    const QString date = MemberNoteDay(now);
    const QString time = now.toString(QStringLiteral("HHmmss"));
    const bool online = PosOnLineMode == 1 && !MainConn.sharesWith(PosConn);
    std::vector<NewNote> notes;
    for (const MemberRequest& r : requests) {
        NewNote n;
        n.Kind = kind;
        n.VanGbn = online ? kMemberSlipOnMain : kMemberSlipOnTerminal;
        n.CmitNo = QString::number(log.ChtNo);
        n.CmitDate = (log.Date + log.Time).left(14);
        n.Halbu = road == RoadId::MemberRegistration ? kMainOwed : 0;
        n.CardFields = false;
        n.Key = key.isEmpty() ? SqlValue() : SqlValue(key);
        n.Text = r.Step + u'\t' + r.Address;
        notes.push_back(n);
    }
    TransScope trans(PosConn);
    keys = WriteNotes(PosConn, date, time, notes, road == RoadId::MemberRegistration ? NoteState::MemberDue : NoteState::MemberNoted);
    trans.commit();
    // What a membership request is for is its note alone.
    for (NoteKey& k : keys)
        k.ApprovalNo.clear();
    return keys;
}

void DropMemberNotes(const std::vector<NoteKey>& notes)
{
    try {
        TransScope trans(PosConn);
        for (const NoteKey& k : notes)
            Move(k.Date, k.Seq, NoteState::MemberNoted, NoteState::MemberDropped);
        trans.commit();
    } catch (const PosError& e) {
        LogMember(QStringLiteral("요청 취소 기록 실패: ") + e.description());
    }
}

void MemberNotesDue(const std::vector<NoteKey>& notes, int32_t chtNo)
{
    if (notes.empty())
        return;
    try {
        TransScope trans(PosConn);
        for (const NoteKey& k : notes) {
            if (chtNo != 0)
                PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopCmitNo=? WHERE CopDate=? AND CopSeq=? AND CopState=? AND CopGbn=?"),
                                {QString::number(chtNo), k.Date, int(k.Seq), int(NoteState::MemberNoted), kMemberReportKind});
            Move(k.Date, k.Seq, NoteState::MemberNoted, NoteState::MemberDue);
        }
        trans.commit();
    } catch (const PosError& e) {
        // Still noted: the start finds the sale that carries them and sends them then.
        LogMember(QStringLiteral("요청 기록 실패: ") + e.description());
    }
}

MemberSent SendMemberNotes(const std::vector<NoteKey>& notes)
{
    MemberSent out;
    for (const NoteKey& k : notes) {
        try {
            const std::optional<MemberNote> n = LoadOne(k);
            if (!n || n->State != NoteState::MemberDue) {
                ++out.NotSent;
                continue;
            }
            if (const std::optional<OneMoaSendResult> r = SendOne(*n))
                CountSent(out, *r);
            else
                ++out.NotSent;
        } catch (const PosError& e) {
            LogMember(QStringLiteral("요청 기록 실패: ") + e.description());
            ++out.NotSent;
        }
    }
    return out;
}

MemberSent SendDueMemberNotes(const std::vector<NoteKey>& except)
{
    MemberSent out;
    // The report in progress keeps its own verdict: an earlier sale's requests are not its.
    const int16_t failedBefore = OneMoaReportFailed;
    try {
        for (const MemberNote& n : LoadMemberNotes(QStringLiteral("CopState=? AND CopGbn IN (20, 21)"), {int(NoteState::MemberDue)})) {
            if (std::find(except.begin(), except.end(), KeyOf(n)) != except.end())
                continue;
            const std::optional<OneMoaSendResult> r = SendOne(n);
            if (!r)
                continue;
            CountSent(out, *r);
            if (r->notSent)
                break;
        }
    } catch (const PosError& e) {
        LogMember(QStringLiteral("요청 기록 실패: ") + e.description());
    }
    OneMoaReportFailed = failedBefore;
    return out;
}

namespace {

// The cashier told of the reports whose ids slips carry for other requests: never sent (their
// notes dropped in the same settling).
void TellMemberConflicts(const std::vector<std::pair<MemberNote, NoteCarrier>>& conflicts)
{
    if (conflicts.empty())
        return;
    QString list;
    for (const auto& [n, c] : conflicts)
        list += QStringLiteral("\r\n") + MemberLine(n)
                + QStringLiteral(": 전표 %1 %2-%3 (포스 %4)").arg(c.slip.Table, c.slip.Date).arg(c.slip.ChtNo).arg(c.posNo);
    LogMember(QStringLiteral("다른 판매의 전표에 실린 요청 %1건을 보내지 않음").arg(conflicts.size()));
    platform::MsgBox(QStringLiteral("다른 판매의 전표에 같은 요청 번호가 기록된 원모아 요청이 %1건 있어 보내지 않았습니다.").arg(conflicts.size())
                         + list + QStringLiteral("\r\n판매 여부를 확인하십시오."),
                     platform::vbExclamation, kMemberTitle);
}

} // namespace

int SettleMemberNotes()
{
    if (!PosConn.isOpen())
        return 0;
    // Main tells what it lacks only once no COMMIT of this terminal still runs there.
    const bool mainApart =
        PosOnLineMode == 1 && MainConn.isOpen() && !MainConn.sharesWith(PosConn) && EarlierCommitsEnded(MainConn);
    std::vector<std::pair<MemberNote, NoteCarrier>> conflicts;
    {
        // The verdicts go in together: a stop on the way leaves every note for the next start.
        TransScope trans(PosConn);
        for (const MemberNote& n :
             LoadMemberNotes(QStringLiteral("CopState=? AND CopGbn IN (20, 21)"), {int(NoteState::MemberNoted)})) {
            const NoteKey key = KeyOf(n);
            std::vector<NoteCarrier> found;
            // Offline the slip is on the terminal's own database; online on main.
            QString chtNo = CarryingChtNo(PosConn, key, &found);
            bool known = !chtNo.isEmpty() || n.SlipOn == kMemberSlipOnTerminal;
            if (chtNo.isEmpty() && n.SlipOn == kMemberSlipOnMain && mainApart) {
                chtNo = CarryingChtNo(MainConn, key, &found);
                known = true;
            }
            // Its sale's verdict on main is still unknown: the sale may yet be sent up carrying it.
            if (chtNo.isEmpty() && JournalNoteInDoubt(key))
                continue;
            if (!known)
                continue;
            if (chtNo.isEmpty()) {
                MoveNote({n.Date, n.Seq}, {NS::MemberNoted}, NS::MemberDropped);
                if (!found.empty())
                    conflicts.emplace_back(n, found.front());
                continue;
            }
            if (n.Kind == kMemberReportKind)
                PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopCmitNo=? WHERE CopDate=? AND CopSeq=?"), {chtNo, n.Date, int(n.Seq)});
            MoveNote({n.Date, n.Seq}, {NS::MemberNoted}, NS::MemberDue);
        }
        // A registration is the cashier's to send again, on the window.
        MoveEveryNote(NS::MemberDue, NS::MemberDropped, {kMemberRegistrationKind});
        // Out when a stop came: never sent again.
        MoveEveryNote(NS::MemberAsking, NS::MemberUnknown, {kMemberReportKind, kMemberReversalKind, kMemberRegistrationKind});
        trans.commit();
    }
    TellMemberConflicts(conflicts);
    RecordOwedRegistrations();
    SendDueMemberNotes();
    return PosConn
        .query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=? AND CopGbn IN (20, 21, 22)"), {int(NS::MemberUnknown)})
        .getInt(0);
}

int TellUnknownMemberRequests()
{
    std::vector<MemberNote> unknown;
    try {
        unknown = LoadMemberNotes(QStringLiteral("CopState=? AND CopGbn IN (20, 21, 22)"), {int(NS::MemberUnknown)});
    } catch (const PosError& e) {
        LogMember(QStringLiteral("응답 없는 요청 조회: ") + e.description());
        return 0;
    }
    if (unknown.empty())
        return 0;
    QString list;
    for (const MemberNote& n : unknown)
        list += QStringLiteral("\r\n") + MemberLine(n);
    platform::MsgBox(QStringLiteral("원모아에 보낸 요청 중 응답을 받지 못한 요청이 %1건 있습니다.").arg(unknown.size()) + list
                         + QStringLiteral("\r\n원모아에 처리 여부를 확인하십시오. 같은 요청은 다시 보내지 않습니다."),
                     platform::vbExclamation, kMemberTitle);
    for (const MemberNote& n : unknown) {
        try {
            MoveNote({n.Date, n.Seq}, {NS::MemberUnknown}, NS::MemberTold);
        } catch (const PosError& e) {
            LogMember(QStringLiteral("알림 기록 실패: ") + e.description());
        }
    }
    return int(unknown.size());
}

std::optional<bool> MemberRegistrationOnMain(const QString& personKey)
{
    const QString key = personKey.trimmed();
    if (key.isEmpty())
        return false;
    if (PosOnLineMode != 1 || !MainConn.isOpen())
        return std::nullopt;
    return MainConn.query(QStringLiteral("SELECT count(*) FROM MemberReg WHERE MrgPerson=?"), {key}).getInt(0) > 0;
}

bool MemberRegistrationNoted(const QString& personKey)
{
    if (personKey.trimmed().isEmpty())
        return false;
    return PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=22 AND CopKey=? AND CopState IN (?, ?, ?, ?, ?)"),
                         {personKey.trimmed(), int(NS::MemberDue), int(NS::MemberAsking), int(NS::MemberGiven),
                          int(NS::MemberUnknown), int(NS::MemberTold)})
               .getInt(0)
           > 0;
}

MemberRegistered SendMemberRegistration(const QString& address, const QString& personKey, int32_t customerKey)
{
    const std::vector<NoteKey> keys = NoteMemberRequests(RoadId::MemberRegistration, {{QStringLiteral("PersonReg"), address}},
                                                         MemberLogKey{{}, {}, customerKey}, personKey.trimmed());
    MemberRegistered out;
    out.Note = keys.front();
    const std::optional<MemberNote> n = LoadOne(keys.front());
    if (!n)
        return out;
    const std::optional<OneMoaSendResult> r = SendOne(*n);
    if (!r)
        return out;
    if (r->notSent) {
        // Nothing reached the service: the cashier may press again.
        Move(n->Date, n->Seq, NS::MemberDue, NS::MemberDropped);
        return out;
    }
    if (r->noAnswer) {
        // Told once the window said it (MemberRequestTold): a stop before leaves it to the start.
        out.NoAnswer = true;
        out.OnMain = RecordRegistration(*n, false);
        return out;
    }
    out.Answered = true;
    out.ResultCode = r->resultCode;
    out.ReturnMsg = r->returnMsg;
    // A refusal registered no one: nothing goes to main.
    if (!r->failed)
        out.OnMain = RecordRegistration(*n, true);
    return out;
}

void MemberRequestTold(const NoteKey& note)
{
    try {
        Move(note.Date, note.Seq, NoteState::MemberUnknown, NoteState::MemberTold);
    } catch (const PosError& e) {
        LogMember(QStringLiteral("알림 기록 실패: ") + e.description());
    }
}

} // namespace journal
