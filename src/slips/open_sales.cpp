/*
 * Remembers on the terminal which recalled hold or delivery a sale came from, so that these can be
 * removed once the sale is known to be on main. NoteOpenSale writes the SaleOpen row,
 * DropOpenSaleNote takes it back, and SettleOpenSales goes through the notes left over, asks main
 * about each and clears up on PosConn. Noting and dropping both take their key from PanChitRec, so
 * its date, terminal and write stamp must not change in between.
 */
#include "slips/open_sales.h"

#include "core/values.h"
#include "db/connection.h"
#include "db/schema.h"
#include "slips/hold_records.h"
#include "slips/sale_id.h"
#include "slips/sale_records.h"
#include "slips/slip_mark.h"
#include "slips/text_date_routines.h"

namespace {

bool Recalled()
{
    return WatChitRec.WctChtNo != 0 || BdlChitRec.BctChtNo != 0;
}

// Trimmed just as NoteOpenSale stores them, so the delete finds the row it wrote.
SqlArgs SaleKey()
{
    const PanChitRow& c = PanChitRec;
    return {c.PctDate.trimmed(), int(c.PctPosNo), c.PctWrtdate.trimmed(), c.PctWrttime.trimmed()};
}

const QString kDeleteNote =
    QStringLiteral("DELETE FROM SaleOpen WHERE SopDate=? AND SopPosNo=? AND SopWrtdate=? AND SopWrttime=?");

// Whether main holds the noted sale, under whatever number main gave it: by the sale's own id (a
// slip alike in terminal, stamp and total from another writer is not it); a note of an older
// program, without the id, by its terminal's slip of that date with that stamp and total.
bool OnMain(const Recordset& note)
{
    // A note with an id is decided by the id alone: if main has no SaleId table, the sale counts
    // as not there, with no fallback to the stamp.
    if (const QString id = note.isNull(QStringLiteral("SopSaleId")) ? QString() : note.getText(QStringLiteral("SopSaleId")).trimmed();
        !id.isEmpty())
        return SchemaTableExists(MainConn, QStringLiteral("SaleId")) != 0 && SaleOnMain(MainConn, id).has_value();
    const QString date = note.getText(QStringLiteral("SopDate")).trimmed();
    // The month comes from the date's yymm digits: 20240305 gives 2403.
    const QString table = QStringLiteral("PanChit") + MakeMonthSuffix(int16_t(date.mid(2, 4).toInt()));
    if (SchemaTableExists(MainConn, table) == 0)
        return false;
    const SlipMark mark{.date = date, .posNo = note.getInt(QStringLiteral("SopPosNo")),
                        .wrtdate = note.getText(QStringLiteral("SopWrtdate")).trimmed(),
                        .wrttime = note.getText(QStringLiteral("SopWrttime")).trimmed(), .chtNo = std::nullopt,
                        .hab = note.getMoney(QStringLiteral("SopHab")), .cstKey = std::nullopt};
    return SlipsMarked(MainConn, table, mark) > 0;
}

} // namespace

bool NoteOpenSale(const QString& saleId)
{
    // SettleOpenSales leaves at once when the connections share, so a note written then would stay
    // unsettled.
    if (!Recalled() || MainConn.sharesWith(PosConn))
        return false;
    const PanChitRow& c = PanChitRec;
    const WatChitRow& w = WatChitRec;
    const BdlChitRow& b = BdlChitRec;
    const bool held = w.WctChtNo != 0;
    const bool delivery = b.BctChtNo != 0;
    TransScope trans(PosConn);
    // An earlier note of the same sale goes first, in the same transaction, so storing again
    // replaces it and leaves no second one.
    PosConn.execute(kDeleteNote, SaleKey());
    // The columns of a kind that was not recalled stay null; SettleOpenSales tests SopWatWrtdate
    // and SopBdlWrtdate for that.
    PosConn.execute(QStringLiteral("INSERT INTO SaleOpen (SopDate, SopPosNo, SopWrtdate, SopWrttime, SopHab, SopWatWrtdate, "
                                   "SopWatWrttime, SopWatHab, SopBdlWrtdate, SopBdlChtNo, SopBdlWrttime, SopBdlHab, SopSaleId) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {c.PctDate.trimmed(), int(c.PctPosNo), c.PctWrtdate.trimmed(), c.PctWrttime.trimmed(), c.PctHab,
                     held ? SqlValue(w.WctWrtdate) : SqlValue(), held ? SqlValue(w.WctWrttime) : SqlValue(),
                     held ? SqlValue(w.WctHab) : SqlValue(), delivery ? SqlValue(b.BctWrtdate) : SqlValue(),
                     delivery ? SqlValue(b.BctChtNo) : SqlValue(), delivery ? SqlValue(b.BctWrttime) : SqlValue(),
                     delivery ? SqlValue(b.BctHab) : SqlValue(), saleId});
    trans.commit();
    return true;
}

void DropOpenSaleNote()
{
    PosConn.execute(kDeleteNote, SaleKey());
}

// Finds the hold by write stamp and total, then deletes its head and lines by the date and number
// read from it. If several match, only the first by date and number goes. It opens no transaction,
// so the caller has to hold one for the three deletes to stand or fall together.
bool DeleteHeldSaleByStamp(const QString& wrtdate, const QString& wrttime, Currency hab)
{
    const Recordset rs = PosConn.query(QStringLiteral("SELECT WctDate, WctChtNo FROM WatChitT WHERE WctWrtDate=? AND "
                                                      "WctWrtTime=? AND WctHab=? ORDER BY WctDate, WctChtNo"),
                                       {wrtdate, wrttime, hab});
    if (rs.eof())
        return false;
    const SqlArgs key{StrNz(rs.value(0)), rs.getMoney(1)};
    PosConn.execute(QStringLiteral("DELETE FROM WatChitT WHERE WctDate=? AND WctChtNo=?"), key);
    PosConn.execute(QStringLiteral("DELETE FROM WatGodsT WHERE WcgDate=? AND WcgChtNo=?"), key);
    PosConn.execute(QStringLiteral("DELETE FROM WatGodsTSpeed WHERE WcgSDate=? AND WcgSChtNo=?"), key);
    return true;
}

// Works like DeleteHeldSaleByStamp, but the delivery's number has to match as well. It needs the
// caller's transaction for the same reason.
bool DeleteDeliveryByStamp(const QString& wrtdate, int32_t chtNo, const QString& wrttime, Currency hab)
{
    const Recordset rs = PosConn.query(QStringLiteral("SELECT BctDate, BctChtNo FROM BdlChit WHERE BctWrtDate=? AND "
                                                      "BctChtNo=? AND BctWrtTime=? AND BctHab=? ORDER BY BctDate, BctChtNo"),
                                       {wrtdate, chtNo, wrttime, hab});
    if (rs.eof())
        return false;
    const SqlArgs key{StrNz(rs.value(0)), rs.getMoney(1)};
    PosConn.execute(QStringLiteral("DELETE FROM BdlChit WHERE BctDate=? AND BctChtNo=?"), key);
    PosConn.execute(QStringLiteral("DELETE FROM BdlGods WHERE BcgDate=? AND BcgChtNo=?"), key);
    PosConn.execute(QStringLiteral("DELETE FROM BdlGodsSpeed WHERE BcgSDate=? AND BcgSChtNo=?"), key);
    return true;
}

// Returns how many holds and deliveries were deleted, not how many sales: a sold note with both
// adds 2, and one whose hold is already gone adds nothing for it.
int SettleOpenSales()
{
    if (!MainConn.isOpen() || !PosConn.isOpen() || MainConn.sharesWith(PosConn))
        return 0;
    // A sale whose COMMIT still runs on main is not there yet: its hold waits for the next time.
    if (!EarlierCommitsEnded(MainConn))
        return 0;
    int taken = 0;
    for (Recordset note = PosConn.query(QStringLiteral("SELECT * FROM SaleOpen ORDER BY SopDate, SopWrtdate, SopWrttime"));
         !note.eof(); note.moveNext()) {
        // Main is asked before the terminal's transaction begins. If that fails, the error ends
        // the loop with this note still stored, while notes settled earlier stay settled.
        const bool sold = OnMain(note);
        // One transaction per note: the hold must not go without its note, nor the note without
        // the hold.
        TransScope trans(PosConn);
        if (sold) {
            if (!note.isNull(QStringLiteral("SopWatWrtdate"))
                && DeleteHeldSaleByStamp(note.getText(QStringLiteral("SopWatWrtdate")),
                                         note.getText(QStringLiteral("SopWatWrttime")),
                                         note.getMoney(QStringLiteral("SopWatHab"))))
                ++taken;
            if (!note.isNull(QStringLiteral("SopBdlWrtdate"))
                && DeleteDeliveryByStamp(note.getText(QStringLiteral("SopBdlWrtdate")), note.getInt(QStringLiteral("SopBdlChtNo")),
                                         note.getText(QStringLiteral("SopBdlWrttime")),
                                         note.getMoney(QStringLiteral("SopBdlHab"))))
                ++taken;
        }
        // The note goes in either case. For a sale main does not hold, the hold and the delivery
        // stay and can be recalled again.
        PosConn.execute(kDeleteNote, {note.getText(QStringLiteral("SopDate")), note.getInt(QStringLiteral("SopPosNo")),
                                      note.getText(QStringLiteral("SopWrtdate")), note.getText(QStringLiteral("SopWrttime"))});
        trans.commit();
    }
    return taken;
}
