#include "slips/net_carry.h"

#include "db/connection.h"

namespace {

// The key a carry row has: the note's id, or for a note kept before notes had ids its terminal,
// date and number (as the store's rows of that time were keyed).
QString CarryKey(const NoteKey& n)
{
    return n.Id.isEmpty() ? QStringLiteral("%1-%2-%3").arg(n.PosNo).arg(n.Date.trimmed()).arg(n.Seq) : n.Id;
}

} // namespace

void CarryNotes(Connection& conn, const std::vector<NoteKey>& notes, const CarryingSlip& slip)
{
    for (const NoteKey& n : notes) {
        if (!n.valid())
            continue;
        const bool id = !n.Id.isEmpty();
        conn.executeKept(QStringLiteral("INSERT INTO NetCarry (NcyPosNo, NcyNoteDate, NcyNoteSeq, NcyTable, NcyDate, NcyChtNo, "
                                        "NcyWrtdate, NcyWrttime, NcyNoteId, NcyGum, NcyCmitNo) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                         {int(n.PosNo), n.Date, int(n.Seq), slip.Table, slip.Date, int(slip.ChtNo), slip.Wrtdate.trimmed(),
                          slip.Wrttime.trimmed(), CarryKey(n), id ? SqlValue(n.Amount) : SqlValue(),
                          id ? SqlValue(n.ApprovalNo.trimmed()) : SqlValue()});
    }
}

NoteCarrier FindNoteCarrier(Connection& conn, const NoteKey& note)
{
    NoteCarrier out;
    const QString columns = QStringLiteral("SELECT NcyTable, NcyDate, NcyChtNo, NcyWrtdate, NcyWrttime, NcyPosNo, NcyGum, NcyCmitNo "
                                           "FROM NetCarry WHERE ");
    const Recordset rs = conn.queryPlanned(columns + QStringLiteral("NcyNoteId=?"), {CarryKey(note)});
    if (rs.eof())
        return out;
    out.slip = {rs.getText(0).trimmed(), rs.getText(1).trimmed(), rs.getInt(2), rs.getText(3).trimmed(), rs.getText(4).trimmed()};
    out.found = NoteCarrier::Found::Carried;
    if (note.Id.isEmpty())
        return out;
    out.posNo = rs.getInt(5);
    out.amount = rs.isNull(6) ? Currency() : rs.getMoney(6);
    out.approvalNo = rs.getText(7).trimmed();
    // The id is this note's alone: a row that says another request was carried under it is not
    // this note's slip.
    const bool same = out.posNo == note.PosNo && (rs.isNull(6) || out.amount == note.Amount)
                      && (out.approvalNo.isEmpty() || note.ApprovalNo.trimmed().isEmpty()
                          || out.approvalNo == note.ApprovalNo.trimmed());
    if (!same)
        out.found = NoteCarrier::Found::Conflict;
    return out;
}

bool NoteCarried(Connection& conn, const NoteKey& note)
{
    return FindNoteCarrier(conn, note).found == NoteCarrier::Found::Carried;
}
