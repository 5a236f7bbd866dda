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
#include "platform/services.h"
#include "slips/sale_doubt.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <algorithm>

namespace journal {
namespace {

// CopHalbu of a registration's note: the customer's mark on main (its key in CopCmitNo) is owed.
constexpr int kMarkOwed = 1;

// CopVanGbn of a membership note: where its slip is written.
constexpr int kMemberSlipOnMain = 1;
constexpr int kMemberSlipOnTerminal = 2;

const QString kMemberTitle = QStringLiteral("원모아");

struct MemberNote {
    QString Date;
    int32_t Seq = 0;
    int Kind = 0;
    int State = 0;
    int SlipOn = 0;
    QString Step;
    QString Address;
    QString LogDate, LogTime;
    QString ChtNo;
    QString NoteTime;
};

QString MemberNoteDay(const QDateTime& now)
{
    const QDate work(WorkDate.Year, WorkDate.Month, WorkDate.Day);
    return (work.isValid() && work.year() > 0 ? work : now.date()).toString(QStringLiteral("yyyyMMdd"));
}

const QString kMemberColumns = QStringLiteral("CopDate, CopSeq, CopGbn, CopState, CopVanGbn, CopText, CopCmitNo, CopCmitDate, CopTime");

MemberNote ReadMemberNote(const Recordset& rs)
{
    MemberNote n;
    n.Date = rs.getText(0).trimmed();
    n.Seq = rs.getInt(1);
    n.Kind = rs.getInt(2);
    n.State = rs.getInt(3);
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
    return n;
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
bool MoveNote(const QString& date, int32_t seq, int from, int to)
{
    return PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=? WHERE CopDate=? AND CopSeq=? AND CopState=?"),
                           {to, date, int(seq), from})
           > 0;
}

void LogMember(const QString& text)
{
    WriteLog(kLogCodeMemberJournal, QStringLiteral("원모아 ") + text);
}

// Sends one due note: marked as asking first, so that a stop while it is out never sends it again.
// Returns the answer, or nullopt when the note could not be taken (nothing sent).
std::optional<OneMoaSendResult> SendOne(const MemberNote& n)
{
    if (!MoveNote(n.Date, n.Seq, kMemberDue, kMemberAsking))
        return std::nullopt;
    RoadTaken(n.Kind == kMemberRegistrationKind ? RoadId::MemberRegistration
              : n.Kind == kMemberReversalKind   ? RoadId::MemberReversal
                                                : RoadId::MemberReport);
    const OneMoaSendResult r = n.Kind == kMemberRegistrationKind ? SendOneMoaRegistration(n.Address) : SendOneMoaChit(n.Address);
    const int state = r.notSent ? kMemberDue : r.noAnswer ? kMemberUnknown : r.failed ? kMemberRefused : kMemberGiven;
    try {
        MoveNote(n.Date, n.Seq, kMemberAsking, state);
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

// The number of the slip carrying the note on conn; empty when none does.
QString CarryingChtNo(Connection& conn, const NoteKey& key)
{
    const Recordset rs = conn.query(QStringLiteral("SELECT NcyChtNo FROM NetCarry WHERE NcyPosNo=? AND NcyNoteDate=? AND NcyNoteSeq=?"),
                                    {int(key.PosNo), key.Date, int(key.Seq)});
    return rs.eof() ? QString() : QString::number(rs.getInt(0));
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

// Customers whose registration the service gave and whose mark on main a failure lost.
void MarkRegisteredCustomers()
{
    if (!MainConn.isOpen())
        return;
    for (const MemberNote& n : LoadMemberNotes(QStringLiteral("CopGbn=22 AND CopState=? AND CopHalbu=?"), {kMemberGiven, kMarkOwed})) {
        try {
            TransScope trans(MainConn);
            MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdSss2=1 WHERE CcdKey=?"), {n.ChtNo.toInt()});
            trans.commit();
        } catch (const PosError& e) {
            LogMember(QStringLiteral("회원등록 표시 실패: ") + e.description());
            continue;
        }
        MemberRegistrationMarked(NoteKeyOf(n.Date, n.Seq));
    }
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
    TransScope trans(PosConn);
    const Recordset rs = PosConn.query(QStringLiteral("SELECT MAX(CopSeq) FROM CardOpen WHERE CopDate=?"), {date});
    int32_t seq = rs.eof() || rs.value(0).isNull() ? 0 : rs.getInt(0);
    for (const MemberRequest& r : requests) {
        ++seq;
        PosConn.execute(QStringLiteral("INSERT INTO CardOpen(CopDate, CopSeq, CopTime, CopPosNo, CopPsnKey, CopGbn, CopVanGbn, "
                                       "CopCmitNo, CopCmitDate, CopGum, CopHalbu, CopState, CopKey, CopText) "
                                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        {date, int(seq), time, int(PosSettings.giSetPosNo), LoginUser.LogPsnKey, kind,
                         online ? kMemberSlipOnMain : kMemberSlipOnTerminal, QString::number(log.ChtNo), (log.Date + log.Time).left(14),
                         Currency(), road == RoadId::MemberRegistration && log.ChtNo != 0 ? kMarkOwed : 0,
                         road == RoadId::MemberRegistration ? kMemberDue : kMemberNoted,
                         key.isEmpty() ? SqlValue() : SqlValue(key),
                         r.Step + u'\t' + r.Address});
        keys.push_back(NoteKeyOf(date, seq));
    }
    trans.commit();
    return keys;
}

void DropMemberNotes(const std::vector<NoteKey>& notes)
{
    try {
        TransScope trans(PosConn);
        for (const NoteKey& k : notes)
            MoveNote(k.Date, k.Seq, kMemberNoted, kMemberDropped);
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
                                {QString::number(chtNo), k.Date, int(k.Seq), kMemberNoted, kMemberReportKind});
            MoveNote(k.Date, k.Seq, kMemberNoted, kMemberDue);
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
            if (!n || n->State != kMemberDue) {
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
        for (const MemberNote& n : LoadMemberNotes(QStringLiteral("CopState=? AND CopGbn IN (20, 21)"), {kMemberDue})) {
            if (std::find(except.begin(), except.end(), NoteKeyOf(n.Date, n.Seq)) != except.end())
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

int SettleMemberNotes()
{
    if (!PosConn.isOpen())
        return 0;
    const bool mainApart = PosOnLineMode == 1 && MainConn.isOpen() && !MainConn.sharesWith(PosConn);
    {
        // The verdicts go in together: a stop on the way leaves every note for the next start.
        TransScope trans(PosConn);
        for (const MemberNote& n : LoadMemberNotes(QStringLiteral("CopState=? AND CopGbn IN (20, 21)"), {kMemberNoted})) {
            const NoteKey key = NoteKeyOf(n.Date, n.Seq);
            // Offline the slip is on the terminal's own database; online on main.
            QString chtNo = CarryingChtNo(PosConn, key);
            bool known = !chtNo.isEmpty() || n.SlipOn == kMemberSlipOnTerminal;
            if (chtNo.isEmpty() && n.SlipOn == kMemberSlipOnMain && mainApart) {
                chtNo = CarryingChtNo(MainConn, key);
                known = true;
            }
            // Its sale's verdict on main is still unknown: the sale may yet be sent up carrying it.
            if (chtNo.isEmpty() && JournalNoteInDoubt(key))
                continue;
            if (!known)
                continue;
            if (chtNo.isEmpty()) {
                MoveNote(n.Date, n.Seq, kMemberNoted, kMemberDropped);
                continue;
            }
            if (n.Kind == kMemberReportKind)
                PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopCmitNo=? WHERE CopDate=? AND CopSeq=?"), {chtNo, n.Date, int(n.Seq)});
            MoveNote(n.Date, n.Seq, kMemberNoted, kMemberDue);
        }
        // A registration is the cashier's to send again, on the window.
        PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=? WHERE CopState=? AND CopGbn=22"), {kMemberDropped, kMemberDue});
        // Out when a stop came: never sent again.
        PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=? WHERE CopState=? AND CopGbn IN (20, 21, 22)"),
                        {kMemberUnknown, kMemberAsking});
        trans.commit();
    }
    MarkRegisteredCustomers();
    SendDueMemberNotes();
    return PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=? AND CopGbn IN (20, 21, 22)"), {kMemberUnknown})
        .getInt(0);
}

int TellUnknownMemberRequests()
{
    std::vector<MemberNote> unknown;
    try {
        unknown = LoadMemberNotes(QStringLiteral("CopState=? AND CopGbn IN (20, 21, 22)"), {kMemberUnknown});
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
            MoveNote(n.Date, n.Seq, kMemberUnknown, kMemberTold);
        } catch (const PosError& e) {
            LogMember(QStringLiteral("알림 기록 실패: ") + e.description());
        }
    }
    return int(unknown.size());
}

bool MemberRegistrationNoted(const QString& personKey)
{
    if (personKey.trimmed().isEmpty())
        return false;
    return PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=22 AND CopKey=? AND CopState IN (?, ?, ?, ?, ?)"),
                         {personKey.trimmed(), kMemberDue, kMemberAsking, kMemberGiven, kMemberUnknown, kMemberTold})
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
        MoveNote(n->Date, n->Seq, kMemberDue, kMemberDropped);
        return out;
    }
    if (r->noAnswer) {
        // The window tells the cashier now.
        out.NoAnswer = true;
        MoveNote(n->Date, n->Seq, kMemberUnknown, kMemberTold);
        return out;
    }
    out.Answered = true;
    out.ResultCode = r->resultCode;
    out.ReturnMsg = r->returnMsg;
    return out;
}

void MemberRegistrationMarked(const NoteKey& note)
{
    try {
        PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopHalbu=0 WHERE CopDate=? AND CopSeq=? AND CopGbn=22"),
                        {note.Date, int(note.Seq)});
    } catch (const PosError& e) {
        LogMember(QStringLiteral("회원등록 표시 기록 실패: ") + e.description());
    }
}

} // namespace journal
