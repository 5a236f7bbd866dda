#include "journal/journal_notes.h"
#include "journal/journal_cancels.h"
#include "journal/journal_tickets.h"

#include "core/money_ops.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/lock_holder.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "platform/services.h"
#include "slips/sale_doubt.h"

#include <QDebug>
#include <algorithm>
#include <memory>

std::vector<PendingApprovalRec> PendingApprovals;

void ClearPendingApprovals()
{
    PendingApprovals.clear();
}

namespace {

// How long a note waits for the terminal's file another writer holds: what a cashier can wait for.
constexpr int kNoteLockWaitMs = 5000;

// The sale holding the approval is stored: its note goes. One that stays is settled at the next
// start, where the stored sale is found.
void SoldWith(const PendingApprovalRec& a)
{
    try {
        DropHeldApprovalNote(a);
    } catch (const PosError& e) {
        qWarning().noquote() << "approval note stays for the next start:" << e.description();
    }
}

} // namespace

void ReleasePendingApprovals(std::size_t from)
{
    if (from >= PendingApprovals.size())
        return;
    for (std::size_t i = from; i < PendingApprovals.size(); ++i)
        SoldWith(PendingApprovals[i]);
    PendingApprovals.resize(from);
}

std::vector<PendingApprovalRec> TakePendingApprovals(std::size_t from)
{
    if (from >= PendingApprovals.size())
        return {};
    std::vector<PendingApprovalRec> taken(PendingApprovals.begin() + std::ptrdiff_t(from), PendingApprovals.end());
    PendingApprovals.resize(from);
    return taken;
}

void ReleaseCardApproval(std::size_t from, const QString& approvalNo)
{
    const QString no = approvalNo.trimmed();
    if (no.isEmpty() || from >= PendingApprovals.size())
        return;
    const auto first = PendingApprovals.begin() + std::ptrdiff_t(from);
    const auto sold = [&](const PendingApprovalRec& a) { return a.Kind == 0 && a.ApprovalNo == no; };
    for (auto it = first; it != PendingApprovals.end(); ++it)
        if (sold(*it))
            SoldWith(*it);
    PendingApprovals.erase(std::remove_if(first, PendingApprovals.end(), sold), PendingApprovals.end());
}

std::vector<NoteKey> HeldApprovalNotes(std::size_t from)
{
    std::vector<NoteKey> out;
    for (std::size_t i = from; i < PendingApprovals.size(); ++i)
        if (PendingApprovals[i].NoteSeq != 0)
            out.push_back(NoteKeyOf(PendingApprovals[i]));
    return out;
}

std::vector<NoteKey> HeldCardApprovalNote(std::size_t from, const QString& approvalNo)
{
    const QString no = approvalNo.trimmed();
    for (std::size_t i = from; i < PendingApprovals.size() && !no.isEmpty(); ++i) {
        const PendingApprovalRec& a = PendingApprovals[i];
        if (a.Kind == 0 && a.ApprovalNo == no && a.NoteSeq != 0)
            return {NoteKeyOf(a)};
    }
    return {};
}

namespace {

QString Cut(const char* column, const QString& v)
{
    const int width = db::CharColumnWidth(u"CardOpen", QString::fromLatin1(column));
    return width > 0 ? CutWidth(v, width) : v;
}

const QString kColumns = QStringLiteral(
    "CopDate, CopSeq, CopTime, CopPosNo, CopPsnKey, CopGbn, CopVanGbn, CopCmitNo, CopCmitDate, CopGum, "
    "CopHalbu, CopCardNo, CopCdName, CopBuga, CopNtx, CopIdNo, CopSaup, CopSim, CopKey, CopState, CopId");

} // namespace

namespace {

// A note is filed under the work date: the sale that carries its approval is written to that
// date's month, which a shift past midnight keeps apart from the clock's. Before a work date is
// set, the clock's.
QString NoteDay(const QDateTime& now)
{
    const QDate work(WorkDate.Year, WorkDate.Month, WorkDate.Day);
    return (work.isValid() && work.year() > 0 ? work : now.date()).toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

NoteKey NoteKeyOf(const PendingApprovalRec& a)
{
    return {int32_t(PosSettings.giSetPosNo), a.NoteDate, a.NoteSeq, a.NoteId, a.Amount, Cut("CopCmitNo", a.ApprovalNo).trimmed()};
}

NoteKey NoteKeyOf(const OpenApprovalRow& row)
{
    PendingApprovalRec a = row.Approval;
    a.NoteDate = row.Date;
    a.NoteSeq = row.Seq;
    return NoteKeyOf(a);
}

QString OpenApprovalColumns()
{
    return kColumns;
}

OpenApprovalRow ReadOpenApproval(const Recordset& rs)
{
    OpenApprovalRow r;
    r.Date = rs.getText(QStringLiteral("CopDate")).trimmed();
    r.Seq = rs.getInt(QStringLiteral("CopSeq"));
    PendingApprovalRec& a = r.Approval;
    a.Kind = int16_t(rs.getInt(QStringLiteral("CopGbn")));
    a.VanGbn = int16_t(rs.getInt(QStringLiteral("CopVanGbn")));
    a.ApprovalNo = rs.getText(QStringLiteral("CopCmitNo")).trimmed();
    a.ApprovalDate = rs.getText(QStringLiteral("CopCmitDate")).trimmed();
    a.Amount = rs.getMoney(QStringLiteral("CopGum"));
    a.Instalments = int16_t(rs.getInt(QStringLiteral("CopHalbu")));
    a.CardNo = rs.getText(QStringLiteral("CopCardNo")).trimmed();
    a.CardName = rs.getText(QStringLiteral("CopCdName")).trimmed();
    a.Vat = rs.getMoney(QStringLiteral("CopBuga"));
    a.TaxFree = rs.getMoney(QStringLiteral("CopNtx"));
    a.IdNo = rs.getText(QStringLiteral("CopIdNo")).trimmed();
    a.Business = int16_t(rs.getInt(QStringLiteral("CopSaup")));
    a.Simulated = int16_t(rs.getInt(QStringLiteral("CopSim")));
    a.Legacy = rs.isNull(QStringLiteral("CopKey"));
    a.Key = a.Legacy ? QString() : rs.getText(QStringLiteral("CopKey")).trimmed();
    a.NoteDate = r.Date;
    a.NoteSeq = r.Seq;
    a.NoteTime = rs.getText(QStringLiteral("CopTime")).trimmed();
    a.NoteId = rs.getText(QStringLiteral("CopId")).trimmed();
    journal::inner::NoteKnown(r.Date, r.Seq, a.Kind, -1);
    return r;
}

OpenApprovalRow SaveOpenApproval(const PendingApprovalRec& a, journal::NoteState state)
{
    auto row = std::make_shared<OpenApprovalRow>();
    row->Approval = a;
    const QDateTime now = platform::Now();
    row->Date = NoteDay(now);
    const QString time = now.toString(QStringLiteral("HHmmss"));
    journal::NewNote n;
    n.Kind = a.Kind;
    n.VanGbn = a.VanGbn;
    n.CmitNo = Cut("CopCmitNo", a.ApprovalNo);
    n.CmitDate = Cut("CopCmitDate", a.ApprovalDate);
    n.Gum = a.Amount;
    n.Halbu = a.Instalments;
    n.CardNo = Cut("CopCardNo", a.CardNo);
    n.CdName = Cut("CopCdName", a.CardName);
    n.Buga = a.Vat;
    n.Ntx = a.TaxFree;
    n.IdNo = Cut("CopIdNo", a.IdNo);
    n.Saup = a.Business;
    n.Sim = a.Simulated;
    n.Key = Cut("CopKey", a.Key);
    // The cashier waits on the note: a file another writer holds is told within seconds (with who
    // holds it), not after the half minute a sale's write waits.
    const LockWaitScope wait(PosConn, kNoteLockWaitMs);
    PosConn.executeLasting([row, time, state, n](Connection& conn) {
        const NoteKey key = journal::WriteNotes(conn, row->Date, time, {n}, state).front();
        row->Seq = key.Seq;
        row->Approval.NoteId = key.Id;
    });
    row->Approval.NoteDate = row->Date;
    row->Approval.NoteSeq = row->Seq;
    row->Approval.NoteTime = time;
    row->Approval.Legacy = false;
    journal::inner::NoteKnown(row->Date, row->Seq, a.Kind, int(state));
    return *row;
}

namespace {

using journal::NoteState;

std::vector<OpenApprovalRow> LoadApprovals(NoteState state);

// A held approval as its note keeps it.
struct HeldNote {
    QString Date;
    int32_t Seq = 0;
    QString Id;
    int State = 0;
    int PosNo = 0;
    int Kind = 0;
    QString ApprovalNo;
    QString ApprovalDate;
    Currency Amount;
    bool Legacy = false;   // noted before the slips carried their requests
};

// A note kept before the slips carried their requests: a stored slip on conn that carries the
// approval whole: the note's terminal, its kind (a card on a
// sale or one of its card slots, a cash receipt on its money slip), its amount and number, and the
// network's date where the slip keeps one. A money slip keeps its sale's total, of which the
// receipt is the cash part. Looked for in the month of the note's date (the work date its sale is
// written under) and the months either side: a note kept before notes were filed by the work date
// is dated by the clock.
bool CarriedBy(Connection& conn, SchemaTableSet& tables, const HeldNote& n, bool terminalCopies)
{
    const QDate day = QDate::fromString(n.Date, QStringLiteral("yyyyMMdd"));
    if (!day.isValid() || n.ApprovalNo.isEmpty())
        return false;
    struct Look {
        QString base;
        const char* prefix;
        const char* amount;
        const char* compare;
    };
    std::vector<Look> looks;
    if (n.Kind == 10) {
        if (!terminalCopies)
            looks.push_back({QStringLiteral("PanMoney"), "Pmo", "PmoHab", ">="});
    } else {
        const QString t = terminalCopies ? QStringLiteral("T") : QString();
        looks.push_back({QStringLiteral("PanChit") + t, "Pct", "PctCard", "="});
        looks.push_back({QStringLiteral("PanCard") + t, "Pcd", "PcdCardGum", "="});
    }
    for (const QDate& m : {day.addMonths(-1), day, day.addMonths(1)}) {
        const QString sfx = m.toString(QStringLiteral("yyMM"));
        for (const Look& l : looks) {
            const QString table = l.base + sfx;
            if (!tables.has(conn, table))
                continue;
            const QString p = QLatin1String(l.prefix);
            QString sql = QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + p
                          + QStringLiteral("PosNo=? AND trim(") + p + QStringLiteral("CmitNo)=? AND ")
                          + QLatin1String(l.amount) + u' ' + QLatin1String(l.compare) + QStringLiteral(" ?");
            SqlArgs values{n.PosNo, n.ApprovalNo, n.Amount};
            if (!n.ApprovalDate.isEmpty()) {
                sql += QStringLiteral(" AND (trim(coalesce(") + p + QStringLiteral("CmitDate, ''))='' OR trim(") + p
                       + QStringLiteral("CmitDate)=?)");
                values.emplace_back(n.ApprovalDate);
            }
            if (conn.query(sql, values).getInt(0) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

bool FillNote(const QString& date, int seq, std::initializer_list<NoteState> fromStates, const PendingApprovalRec& a, NoteState state)
{
    return journal::TryMoveNote({date, seq}, fromStates, state,
                                {{"CopGbn", int(a.Kind)},
                                 {"CopVanGbn", int(a.VanGbn)},
                                 {"CopCmitNo", Cut("CopCmitNo", a.ApprovalNo)},
                                 {"CopCmitDate", Cut("CopCmitDate", a.ApprovalDate)},
                                 {"CopGum", a.Amount},
                                 {"CopHalbu", int(a.Instalments)},
                                 {"CopCardNo", Cut("CopCardNo", a.CardNo)},
                                 {"CopCdName", Cut("CopCdName", a.CardName)},
                                 {"CopBuga", a.Vat},
                                 {"CopNtx", a.TaxFree},
                                 {"CopIdNo", Cut("CopIdNo", a.IdNo)},
                                 {"CopSaup", int(a.Business)},
                                 {"CopSim", int(a.Simulated)}});
}

void NoteHeldApproval(PendingApprovalRec& a, const OpenApprovalRow* requested)
{
    const bool online = PosOnLineMode == 1 && !MainConn.sharesWith(PosConn);
    const NoteState state = online ? NoteState::HeldOnline : NoteState::HeldOffline;
    if (requested && FillNote(requested->Date, requested->Seq, {NoteState::Requested}, a, state)) {
        a.NoteDate = requested->Date;
        a.NoteSeq = requested->Seq;
        a.NoteId = requested->Approval.NoteId;
        return;
    }
    const OpenApprovalRow row = SaveOpenApproval(a, state);
    a.NoteDate = row.Date;
    a.NoteSeq = row.Seq;
    a.NoteId = row.Approval.NoteId;
}

OpenApprovalRow NoteApprovalRequest(const PendingApprovalRec& a)
{
    return SaveOpenApproval(a, NoteState::Requested);
}

void DropApprovalRequest(const OpenApprovalRow& requested)
{
    if (!journal::TryDropNote({requested.Date, requested.Seq}, {NoteState::Requested}))
        throw PosError(0, QStringLiteral("승인 요청 기록 %1-%2이(가) 요청 상태에 없습니다.").arg(requested.Date).arg(requested.Seq));
}

void DropHeldApprovalNote(const PendingApprovalRec& a)
{
    if (a.NoteSeq == 0)
        return;
    journal::MoveNote({a.NoteDate, a.NoteSeq}, {NoteState::HeldOnline, NoteState::HeldOffline, NoteState::Requested},
                      NoteState::Carried);
}

namespace {

// The cashier told of the approvals whose ids slips carry for other requests, once: their notes
// are made open in the same settling.
void TellConflicts(const std::vector<std::pair<HeldNote, NoteCarrier>>& conflicts)
{
    if (conflicts.empty())
        return;
    QString list;
    for (const auto& [n, c] : conflicts) {
        list += QStringLiteral("\r\n%1 %2 금액 %3원, 승인번호 %4: 전표 %5 %6-%7 (포스 %8, 금액 %9원, 승인번호 %10)")
                    .arg(n.Date, n.Kind == 10 ? QStringLiteral("현금영수증") : QStringLiteral("카드"), FmtMoney(n.Amount, 0),
                         n.ApprovalNo, c.slip.Table, c.slip.Date)
                    .arg(c.slip.ChtNo)
                    .arg(c.posNo)
                    .arg(FmtMoney(c.amount, 0), c.approvalNo);
    }
    platform::MsgBox(QStringLiteral("다른 판매의 전표에 같은 요청 번호가 기록된 승인이 %1건 있습니다.").arg(conflicts.size()) + list
                         + QStringLiteral("\r\n이 승인들은 저장된 판매가 없는 승인으로 보고 취소 여부를 묻습니다. 전표를 확인하십시오."),
                     platform::vbExclamation, QStringLiteral("승인확인"));
}

} // namespace

HeldApprovalsSettled SettleHeldApprovals()
{
    HeldApprovalsSettled out;
    if (!PosConn.isOpen())
        return out;
    // Main tells what it lacks only once no COMMIT of this terminal still runs there.
    const bool mainApart =
        PosOnLineMode == 1 && MainConn.isOpen() && !MainConn.sharesWith(PosConn) && EarlierCommitsEnded(MainConn);
    std::vector<std::pair<HeldNote, NoteCarrier>> conflicts;
    {
        // The verdicts go in together: a stop on the way leaves every note for the next start.
        TransScope trans(PosConn);
        out.Asked = PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=?"), {int(NoteState::Requested)}).getInt(0);
        std::vector<HeldNote> notes;
        for (Recordset rs = PosConn.query(QStringLiteral("SELECT CopDate, CopSeq, CopState, CopPosNo, CopGbn, CopCmitNo, "
                                                         "CopCmitDate, CopGum, CopKey, CopId FROM CardOpen WHERE CopState IN (?, ?) "
                                                         "ORDER BY CopDate, CopSeq"),
                                          {int(NoteState::HeldOnline), int(NoteState::HeldOffline)});
             !rs.eof(); rs.moveNext()) {
            HeldNote n;
            n.Date = rs.getText(0).trimmed();
            n.Seq = rs.getInt(1);
            n.State = rs.getInt(2);
            n.PosNo = rs.getInt(3);
            n.Kind = rs.getInt(4);
            n.ApprovalNo = rs.getText(5).trimmed();
            n.ApprovalDate = rs.getText(6).trimmed();
            n.Amount = rs.getMoney(7);
            n.Legacy = rs.isNull(8);
            n.Id = rs.getText(9).trimmed();
            notes.push_back(n);
        }
        SchemaTableSet tables;
        for (const HeldNote& n : notes) {
            // A slip written offline carries it on the terminal's own database; one written online on main.
            const NoteKey key{n.PosNo, n.Date, n.Seq, n.Id, n.Amount, n.ApprovalNo};
            std::optional<NoteCarrier> conflict;
            const auto carried = [&](Connection& conn, bool terminalCopies) {
                if (n.Legacy)
                    return CarriedBy(conn, tables, n, terminalCopies);
                if (terminalCopies)
                    return false;
                const NoteCarrier c = FindNoteCarrier(conn, key);
                if (c.found == NoteCarrier::Found::Conflict && !conflict)
                    conflict = c;
                return c.found == NoteCarrier::Found::Carried;
            };
            bool sold = carried(PosConn, true) || carried(PosConn, false);
            // Its sale's verdict on main is still unknown: the sale may yet be sent up carrying it.
            if (!sold && !n.Legacy && JournalNoteInDoubt(key))
                continue;
            bool known = sold || n.State == int(NoteState::HeldOffline);
            if (!sold && mainApart) {
                sold = carried(MainConn, false);
                known = true;
            }
            if (!known)
                continue;   // taken online: main may hold its sale; the next online start tells
            journal::MoveNote({n.Date, n.Seq}, {NoteState(n.State)}, sold ? NoteState::Carried : NoteState::Open);
            if (!sold && conflict)
                conflicts.emplace_back(n, *conflict);
        }
        // Those made open at a start whose end was lost (or left by the cashier) are asked about too.
        out.Opened = PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=?"), {int(NoteState::Open)}).getInt(0);
        trans.commit();
    }
    out.Conflicts = int(conflicts.size());
    TellConflicts(conflicts);
    // Cancellations a stop left without their reversal, or without their answer: told with the asked.
    out.Asked += SettleHeldCancellations();
    return out;
}

std::vector<OpenApprovalRow> LoadAskedApprovals()
{
    return LoadApprovals(NoteState::Requested);
}

std::vector<NoteToSettle> LoadNotesToSettle()
{
    std::vector<NoteToSettle> out;
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT ") + kColumns
                                          + QStringLiteral(" FROM CardOpen WHERE CopGbn IN (0, 10) AND CopState IN (?, ?, ?, ?, ?, ?, ?) "
                                                           "ORDER BY CopDate, CopSeq"),
                                      {int(NoteState::Open), int(NoteState::Requested), int(NoteState::Told), int(NoteState::CancelAsked),
                                       int(NoteState::CancelGiven), int(NoteState::CancelAskedTold), int(NoteState::CancelGivenTold)});
         !rs.eof(); rs.moveNext())
        out.push_back({ReadOpenApproval(rs), NoteState(rs.getInt(QStringLiteral("CopState")))});
    return out;
}

bool RequestAnswerUnread(const QString& date, int32_t seq)
{
    // An approval's request (asked, told) or a cancellation's (asked, told).
    return PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopDate=? AND CopSeq=? AND CopState IN (?, ?, ?, ?)"),
                         {date, int(seq), int(NoteState::Requested), int(NoteState::Told), int(NoteState::CancelAsked),
                          int(NoteState::CancelAskedTold)})
               .getInt(0)
           > 0;
}

void MarkApprovalTold(const OpenApprovalRow& row)
{
    journal::MoveNote({row.Date, row.Seq}, {NoteState::Requested}, NoteState::Told);
}

std::vector<OpenApprovalRow> LoadOpenApprovals()
{
    return LoadApprovals(NoteState::Open);
}

namespace {

std::vector<OpenApprovalRow> LoadApprovals(NoteState state)
{
    std::vector<OpenApprovalRow> out;
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT ") + kColumns
                                          + QStringLiteral(" FROM CardOpen WHERE CopState=? ORDER BY CopDate, CopSeq"),
                                      {int(state)});
         !rs.eof(); rs.moveNext()) {
        out.push_back(ReadOpenApproval(rs));
    }
    return out;
}

} // namespace

void CloseOpenApproval(const OpenApprovalRow& row)
{
    const QDateTime now = platform::Now();
    journal::MoveNote({row.Date, row.Seq}, {NoteState::CancelAsked}, NoteState::Cancelled,
                      {{"CopCnlDate", now.toString(QStringLiteral("yyyyMMdd"))}, {"CopCnlTime", now.toString(QStringLiteral("HHmmss"))}});
}

QString ApprovalKindName(const PendingApprovalRec& a)
{
    return a.Kind == 10 ? QStringLiteral("현금영수증") : QStringLiteral("카드");
}

QString ApprovalLine(const PendingApprovalRec& a)
{
    QString line = QStringLiteral("금액 %1원, 승인번호 %2").arg(FmtMoney(a.Amount, 0), a.ApprovalNo.trimmed());
    if (!a.CardNo.isEmpty())
        line += QStringLiteral(", 카드 ") + a.CardNo;
    return line;
}
