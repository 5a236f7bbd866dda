#include "slips/net_carry.h"

#include "db/connection.h"

void CarryNotes(Connection& conn, const std::vector<NoteKey>& notes, const CarryingSlip& slip)
{
    for (const NoteKey& n : notes) {
        if (!n.valid())
            continue;
        conn.executeKept(QStringLiteral("INSERT INTO NetCarry (NcyPosNo, NcyNoteDate, NcyNoteSeq, NcyTable, NcyDate, NcyChtNo, "
                                        "NcyWrtdate, NcyWrttime) VALUES (?,?,?,?,?,?,?,?)"),
                         {int(n.PosNo), n.Date, int(n.Seq), slip.Table, slip.Date, int(slip.ChtNo), slip.Wrtdate.trimmed(),
                          slip.Wrttime.trimmed()});
    }
}

bool NoteCarried(Connection& conn, const NoteKey& note)
{
    return conn.query(QStringLiteral("SELECT count(*) FROM NetCarry WHERE NcyPosNo=? AND NcyNoteDate=? AND NcyNoteSeq=?"),
                      {int(note.PosNo), note.Date, int(note.Seq)})
               .getInt(0)
           > 0;
}
