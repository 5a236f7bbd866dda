/*
 * Keeps the notes of sales in doubt in the SaleDoubt table on PosConn, together with the sent
 * marks of their copies. NoteSaleInDoubt clears the marks and writes the note, ReadSaleDoubtNote
 * turns a row back into a structure, RenameSaleDoubt replaces the transaction it names, and
 * DropSaleDoubt sets the marks and removes it. Several statements make up one change and no
 * transaction is opened here, so the caller's must enclose them. The small text formats for the
 * server life and the journal notes are written and parsed side by side and have to change
 * together.
 */
#include "slips/sale_doubt.h"

#include "slips/record_text.h"
#include "slips/sale_records.h"

using slips::BoundValue;

namespace {

// The four placeholders follow the order of DoubtKeyArgs, which also supplies the first four
// columns of the INSERT.
const QString kKeyWhere = QStringLiteral(" WHERE SdtDate=? AND SdtPosNo=? AND SdtWrtdate=? AND SdtWrttime=?");

// Writing and looking up both trim through this function, so padding in a record's text cannot
// make a note unfindable.
SqlArgs DoubtKeyArgs(const QString& date, int32_t posNo, const QString& wrtdate, const QString& wrttime)
{
    return {date.trimmed(), int(posNo), wrtdate.trimmed(), wrttime.trimmed()};
}

// The copy's sent marks (header and goods lines), by its date and number.
void MarkCopy(const QString& date, int32_t copyNo, int sent)
{
    // The copy lies in the tables of its own date's month: 20240315 leads to PanChitT2403 and
    // PanGodsT2403.
    const QString sfx = date.trimmed().mid(2, 4);
    const SqlArgs key{date.trimmed(), int(copyNo)};
    PosConn.execute(QStringLiteral("UPDATE PanChitT") + sfx + QStringLiteral(" SET PctJunsong=? WHERE PctDate=? AND PctChtNo=?"),
                    {sent, key[0], key[1]});
    PosConn.execute(QStringLiteral("UPDATE PanGodsT") + sfx + QStringLiteral(" SET PcgJunsong=? WHERE PcgDate=? AND PcgChtNo=?"),
                    {sent, key[0], key[1]});
}

// The doubt's server life and log position as the note keeps them.
QString LifeText(const Connection::Doubt& doubt)
{
    // The two parts are useful only as a pair, so if either is missing an empty text is kept.
    return doubt.life.isEmpty() || doubt.lsn.isEmpty() ? QString() : doubt.life + u';' + doubt.lsn;
}

void ReadLife(const QString& text, Connection::Doubt& doubt)
{
    // Split at the last semicolon, so a life that itself holds one survives: "a;b;c" gives life
    // "a;b" and position "c". Text without a separator, or with nothing before it, leaves the
    // doubt unchanged.
    const qsizetype at = text.lastIndexOf(u';');
    if (at <= 0)
        return;
    doubt.life = text.left(at);
    doubt.lsn = text.mid(at + 1);
}

// Each note "date:number" (kept before notes had ids), or "date:number:id:amount:approval".
QString NotesText(const std::vector<NoteKey>& notes)
{
    QStringList parts;
    for (const NoteKey& k : notes) {
        // A full note reads like 20240315:7:ab12:5000:991, and a note without an id stops after
        // the 7. Semicolons separate the notes.
        QString part = k.Date + u':' + QString::number(k.Seq);
        if (!k.Id.isEmpty())
            part += u':' + k.Id + u':' + k.Amount.toString() + u':' + k.ApprovalNo.trimmed();
        parts << part;
    }
    return parts.join(u';');
}

std::vector<NoteKey> NotesOf(const QString& text, int32_t posNo)
{
    std::vector<NoteKey> out;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        // The number of fields tells the two forms apart; pieces of three or four fields are
        // skipped. The approval comes last and is joined again from the fifth field on, so it may
        // contain colons. An amount that cannot be parsed becomes zero.
        const QStringList f = part.split(u':');
        if (f.size() == 2)
            out.push_back({posNo, f[0].trimmed(), f[1].trimmed().toInt(), QString(), Currency(), QString()});
        else if (f.size() >= 5)
            out.push_back({posNo, f[0].trimmed(), f[1].trimmed().toInt(), f[2].trimmed(), Currency::fromDecimalText(f[3].trimmed()).value_or(Currency()),
                           f.mid(4).join(u':').trimmed()});
    }
    return out;
}

} // namespace

void NoteSaleInDoubt(const Connection::Doubt& doubt, const SaleDoubtCarried& carried)
{
    const PanChitRow& c = PanChitRec;
    const SqlArgs key = DoubtKeyArgs(c.PctDate, c.PctPosNo, c.PctWrtdate, c.PctWrttime);
    // The copy is found by its own number in PanChitTRec, which may differ from the number in
    // PanChitRec that the note stores as SdtChtNo.
    MarkCopy(PanChitTRec.PctDate, PanChitTRec.PctChtNo, 0);
    // Removing a note with the same key first lets a repeated call replace it rather than add a
    // second one.
    PosConn.execute(QStringLiteral("DELETE FROM SaleDoubt") + kKeyWhere, key);
    // Without totals the columns are still filled from an empty record. What marks them as absent
    // is the NULL in SdtLpdate, which ReadSaleDoubtNote tests.
    const CstTotalsRec t = carried.totals.value_or(CstTotalsRec{});
    SqlArgs args = key;
    // The order must match the column list below: four key values and these twenty fill its 24
    // columns.
    for (const SqlValue& v :
         SqlArgs{BoundValue(c.PctPsnKey), BoundValue(c.PctHab), BoundValue(PanChitTRec.PctChtNo), BoundValue(c.PctChtNo),
                 doubt.serverTells ? 1 : 0, static_cast<long long>(doubt.xid), static_cast<long long>(doubt.pid), doubt.server,
                 BoundValue(t.CcdKey), carried.totals ? SqlValue(carried.lastDate) : SqlValue(), BoundValue(t.CcdTcnt),
                 BoundValue(t.CcdTvelda), BoundValue(t.CcdTjumsu), BoundValue(t.CcdCnt), BoundValue(t.CcdVelda),
                 BoundValue(t.CcdJumsu), carried.money ? SqlValue(slips::RowText(*carried.money)) : SqlValue(),
                 BoundValue(carried.repaidChtNo), NotesText(carried.notes), LifeText(doubt)})
        args.push_back(v);
    PosConn.execute(QStringLiteral("INSERT INTO SaleDoubt (SdtDate, SdtPosNo, SdtWrtdate, SdtWrttime, SdtPsnKey, SdtHab, "
                                   "SdtCopyNo, SdtChtNo, SdtTells, SdtXid, SdtPid, SdtServer, SdtCstKey, SdtLpdate, SdtTcnt, "
                                   "SdtTvelda, SdtTjumsu, SdtCnt, SdtVelda, SdtJumsu, SdtMoney, SdtRepaidNo, SdtNotes, SdtLife) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    args);
}

SaleDoubtNote ReadSaleDoubtNote(const Recordset& rs)
{
    SaleDoubtNote n;
    n.date = rs.getText(QStringLiteral("SdtDate")).trimmed();
    n.posNo = rs.getInt(QStringLiteral("SdtPosNo"));
    n.wrtdate = rs.getText(QStringLiteral("SdtWrtdate")).trimmed();
    n.wrttime = rs.getText(QStringLiteral("SdtWrttime")).trimmed();
    n.psnKey = rs.getMoney(QStringLiteral("SdtPsnKey"));
    n.hab = rs.getMoney(QStringLiteral("SdtHab"));
    n.copyNo = rs.getInt(QStringLiteral("SdtCopyNo"));
    n.chtNo = rs.getInt(QStringLiteral("SdtChtNo"));
    n.doubt.serverTells = rs.getInt(QStringLiteral("SdtTells")) != 0;
    n.doubt.xid = rs.getInt64(QStringLiteral("SdtXid"));
    n.doubt.pid = rs.getInt64(QStringLiteral("SdtPid"));
    n.doubt.server = rs.getText(QStringLiteral("SdtServer"));
    if (!rs.isNull(QStringLiteral("SdtLife")))
        ReadLife(rs.getText(QStringLiteral("SdtLife")), n.doubt);
    // SdtLpdate decides whether the sale carried totals at all, so zero increments with a date
    // still count as totals.
    if (!rs.isNull(QStringLiteral("SdtLpdate"))) {
        CstTotalsRec t;
        t.CcdKey = rs.getMoney(QStringLiteral("SdtCstKey"));
        t.CcdTcnt = rs.getMoney(QStringLiteral("SdtTcnt"));
        t.CcdTvelda = rs.getMoney(QStringLiteral("SdtTvelda"));
        t.CcdTjumsu = rs.getMoney(QStringLiteral("SdtTjumsu"));
        t.CcdCnt = rs.getMoney(QStringLiteral("SdtCnt"));
        t.CcdVelda = rs.getMoney(QStringLiteral("SdtVelda"));
        t.CcdJumsu = rs.getMoney(QStringLiteral("SdtJumsu"));
        n.carried.totals = t;
        n.carried.lastDate = rs.getText(QStringLiteral("SdtLpdate")).trimmed();
    }
    // A money text that ReadRowText refuses is treated like NULL: the note comes back without a
    // money slip.
    if (PanMoneyRow m; !rs.isNull(QStringLiteral("SdtMoney")) && slips::ReadRowText(rs.getText(QStringLiteral("SdtMoney")), m))
        n.carried.money = m;
    n.carried.repaidChtNo = rs.getInt(QStringLiteral("SdtRepaidNo"));
    // posNo has to be read before this, because the stored notes leave the terminal number out and
    // NotesOf puts it into each key.
    if (!rs.isNull(QStringLiteral("SdtNotes")))
        n.carried.notes = NotesOf(rs.getText(QStringLiteral("SdtNotes")), n.posNo);
    return n;
}

void RenameSaleDoubt(const SaleDoubtNote& note, const Connection::Doubt& doubt)
{
    // Values for the SET part come first and the key's four after them, in the order of the
    // placeholders.
    SqlArgs args{doubt.serverTells ? 1 : 0, static_cast<long long>(doubt.xid), static_cast<long long>(doubt.pid),
                 doubt.server, LifeText(doubt)};
    for (const SqlValue& v : DoubtKeyArgs(note.date, note.posNo, note.wrtdate, note.wrttime))
        args.push_back(v);
    PosConn.execute(QStringLiteral("UPDATE SaleDoubt SET SdtTells=?, SdtXid=?, SdtPid=?, SdtServer=?, SdtLife=?") + kKeyWhere, args);
}

void DropSaleDoubt(const SaleDoubtNote& note)
{
    // The copy is found by copyNo, its number in the T tables, not by chtNo. Marking and deleting
    // belong together: a copy left unmarked with its note gone would have nothing here to show
    // why.
    MarkCopy(note.date, note.copyNo, 1);
    PosConn.execute(QStringLiteral("DELETE FROM SaleDoubt") + kKeyWhere,
                    DoubtKeyArgs(note.date, note.posNo, note.wrtdate, note.wrttime));
}

bool JournalNoteInDoubt(const NoteKey& key)
{
    // Notes are packed into one text column, so SQL cannot match a single one; each row that has
    // notes is parsed and compared until one fits.
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT SdtPosNo, SdtNotes FROM SaleDoubt WHERE SdtNotes IS NOT NULL"));
         !rs.eof(); rs.moveNext())
        for (const NoteKey& k : NotesOf(rs.getText(1), rs.getInt(0)))
            if (k == key)
                return true;
    return false;
}
