#include "journal/journal_notes.h"
#include "journal/journal_cancels.h"
#include "journal/journal_tickets.h"

#include "core/money_ops.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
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
    "CopHalbu, CopCardNo, CopCdName, CopBuga, CopNtx, CopIdNo, CopSaup, CopSim, CopKey, CopState");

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

NoteKey NoteKeyOf(const QString& noteDate, int32_t noteSeq)
{
    return {int32_t(PosSettings.giSetPosNo), noteDate, noteSeq};
}

NoteKey NoteKeyOf(const PendingApprovalRec& a)
{
    return NoteKeyOf(a.NoteDate, a.NoteSeq);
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
    journal::inner::NoteKnown(r.Date, r.Seq, a.Kind, -1);
    return r;
}

OpenApprovalRow SaveOpenApproval(const PendingApprovalRec& a, int state)
{
    auto row = std::make_shared<OpenApprovalRow>();
    row->Approval = a;
    const QDateTime now = platform::Now();
    row->Date = NoteDay(now);
    const QString time = now.toString(QStringLiteral("HHmmss"));
    PosConn.executeLasting([row, time, state](Connection& conn) {
        const Recordset rs = conn.query(QStringLiteral("SELECT MAX(CopSeq) FROM CardOpen WHERE CopDate=?"), {row->Date});
        row->Seq = (rs.eof() || rs.value(0).isNull() ? 0 : rs.getInt(0)) + 1;
        const PendingApprovalRec& a = row->Approval;
        conn.execute(QStringLiteral("INSERT INTO CardOpen(") + kColumns
                         + QStringLiteral(") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     {row->Date, row->Seq, time, int(PosSettings.giSetPosNo), LoginUser.LogPsnKey, int(a.Kind),
                      int(a.VanGbn), Cut("CopCmitNo", a.ApprovalNo), Cut("CopCmitDate", a.ApprovalDate), a.Amount,
                      int(a.Instalments), Cut("CopCardNo", a.CardNo), Cut("CopCdName", a.CardName), a.Vat,
                      a.TaxFree, Cut("CopIdNo", a.IdNo), int(a.Business), int(a.Simulated), Cut("CopKey", a.Key), state});
    });
    row->Approval.NoteDate = row->Date;
    row->Approval.NoteSeq = row->Seq;
    row->Approval.NoteTime = time;
    row->Approval.Legacy = false;
    journal::inner::NoteKnown(row->Date, row->Seq, a.Kind, state);
    return *row;
}

namespace {

constexpr int kStateHeldOnline = 2;
constexpr int kStateHeldOffline = 3;
constexpr int kStateRequested = 4;

std::vector<OpenApprovalRow> LoadApprovals(int state);

// A held approval as its note keeps it.
struct HeldNote {
    QString Date;
    int32_t Seq = 0;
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

bool FillNote(const QString& date, int seq, const QString& fromStates, const PendingApprovalRec& a, int state)
{
    return PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopGbn=?, CopVanGbn=?, CopCmitNo=?, CopCmitDate=?, CopGum=?, "
                                          "CopHalbu=?, CopCardNo=?, CopCdName=?, CopBuga=?, CopNtx=?, CopIdNo=?, CopSaup=?, "
                                          "CopSim=?, CopState=? WHERE CopDate=? AND CopSeq=? AND CopState IN (")
                               + fromStates + u')',
                           {int(a.Kind), int(a.VanGbn), Cut("CopCmitNo", a.ApprovalNo), Cut("CopCmitDate", a.ApprovalDate),
                            a.Amount, int(a.Instalments), Cut("CopCardNo", a.CardNo), Cut("CopCdName", a.CardName), a.Vat,
                            a.TaxFree, Cut("CopIdNo", a.IdNo), int(a.Business), int(a.Simulated), state, date, seq})
           > 0;
}

void NoteHeldApproval(PendingApprovalRec& a, const OpenApprovalRow* requested)
{
    const bool online = PosOnLineMode == 1 && !MainConn.sharesWith(PosConn);
    const int state = online ? kStateHeldOnline : kStateHeldOffline;
    if (requested && FillNote(requested->Date, requested->Seq, QStringLiteral("4"), a, state)) {
        a.NoteDate = requested->Date;
        a.NoteSeq = requested->Seq;
        return;
    }
    const OpenApprovalRow row = SaveOpenApproval(a, state);
    a.NoteDate = row.Date;
    a.NoteSeq = row.Seq;
}

OpenApprovalRow NoteApprovalRequest(const PendingApprovalRec& a)
{
    return SaveOpenApproval(a, kStateRequested);
}

void DropApprovalRequest(const OpenApprovalRow& requested)
{
    PosConn.execute(QStringLiteral("DELETE FROM CardOpen WHERE CopDate=? AND CopSeq=? AND CopState=4"),
                    {requested.Date, requested.Seq});
}

void DropHeldApprovalNote(const PendingApprovalRec& a)
{
    if (a.NoteSeq == 0)
        return;
    PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=11 WHERE CopDate=? AND CopSeq=? AND CopState IN (2, 3, 4)"),
                    {a.NoteDate, a.NoteSeq});
}

HeldApprovalsSettled SettleHeldApprovals()
{
    HeldApprovalsSettled out;
    if (!PosConn.isOpen())
        return out;
    const bool mainApart = PosOnLineMode == 1 && MainConn.isOpen() && !MainConn.sharesWith(PosConn);
    // The verdicts go in together: a stop on the way leaves every note for the next start.
    TransScope trans(PosConn);
    out.Asked = PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=4")).getInt(0);
    std::vector<HeldNote> notes;
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT CopDate, CopSeq, CopState, CopPosNo, CopGbn, CopCmitNo, "
                                                     "CopCmitDate, CopGum, CopKey FROM CardOpen WHERE CopState IN (2, 3) "
                                                     "ORDER BY CopDate, CopSeq"));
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
        notes.push_back(n);
    }
    SchemaTableSet tables;
    for (const HeldNote& n : notes) {
        // A slip written offline carries it on the terminal's own database; one written online on main.
        const NoteKey key{n.PosNo, n.Date, n.Seq};
        const auto carried = [&](Connection& conn, bool terminalCopies) {
            return n.Legacy ? CarriedBy(conn, tables, n, terminalCopies) : !terminalCopies && NoteCarried(conn, key);
        };
        bool sold = carried(PosConn, true) || carried(PosConn, false);
        // Its sale's verdict on main is still unknown: the sale may yet be sent up carrying it.
        if (!sold && !n.Legacy && JournalNoteInDoubt(key))
            continue;
        bool known = sold || n.State == kStateHeldOffline;
        if (!sold && mainApart) {
            sold = carried(MainConn, false);
            known = true;
        }
        if (!known)
            continue;   // taken online: main may hold its sale; the next online start tells
        if (sold) {
            PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=11 WHERE CopDate=? AND CopSeq=? AND CopState IN (2, 3)"),
                            {n.Date, n.Seq});
        } else {
            PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=0 WHERE CopDate=? AND CopSeq=? AND CopState IN (2, 3)"),
                            {n.Date, n.Seq});
        }
    }
    // Those made open at a start whose end was lost (or left by the cashier) are asked about too.
    out.Opened = PosConn.query(QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=0")).getInt(0);
    trans.commit();
    // Cancellations a stop left without their reversal, or without their answer: told with the asked.
    out.Asked += SettleHeldCancellations();
    return out;
}

std::vector<OpenApprovalRow> LoadAskedApprovals()
{
    return LoadApprovals(kStateRequested);
}

void MarkApprovalTold(const OpenApprovalRow& row)
{
    PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=5 WHERE CopDate=? AND CopSeq=? AND CopState=4"),
                    {row.Date, row.Seq});
}

std::vector<OpenApprovalRow> LoadOpenApprovals()
{
    return LoadApprovals(0);
}

namespace {

std::vector<OpenApprovalRow> LoadApprovals(int state)
{
    std::vector<OpenApprovalRow> out;
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT ") + kColumns
                                          + QStringLiteral(" FROM CardOpen WHERE CopState=? ORDER BY CopDate, CopSeq"),
                                      {state});
         !rs.eof(); rs.moveNext()) {
        out.push_back(ReadOpenApproval(rs));
    }
    return out;
}

} // namespace

void CloseOpenApproval(const OpenApprovalRow& row)
{
    const QDateTime now = platform::Now();
    PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=1, CopCnlDate=?, CopCnlTime=? WHERE CopDate=? AND CopSeq=?"),
                    {now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("HHmmss")), row.Date, row.Seq});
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
