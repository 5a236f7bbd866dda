/*
 * Carries slips from the terminal's database (PosConn) to the main one (MainConn), looking for an
 * earlier copy before writing. UploadUnits pairs a transaction on main with a savepoint on the
 * local side, so that a unit's local marks stand or fall with its rows on main. The expected order
 * is begin(), a row's writes, rowDone(), with undo() after a failure and finish() at the end.
 * WriteChitToServer writes a slip's parts under a number free on main, then queues the staged
 * customer rows locally under that same number. It reads shared records such as PanChitRec and
 * PanListRec, which must hold the slip before the call.
 */
#include "exchange/upload_rows.h"

#include "core/values.h"
#include "slips/cst_server_records.h"
#include "slips/delivery_record.h"
#include "slips/sale_id.h"
#include "slips/sale_records.h"
#include "slips/slip_values.h"

using namespace slips;

namespace upload {

namespace {

// The slip a cut link may have left on the main database: same day, terminal, cashier, write
// stamp and total.
Identity ChitIdentity(const PanChitRow& h)
{
    // The slip's own number is left out, since main may hold the slip under another one.
    return IdentityOf({{"PctYear", BoundValue(h.PctYear)}, {"PctMon", BoundValue(h.PctMon)},
                       {"PctDay", BoundValue(h.PctDay)}, {"PctDate", BoundValue(h.PctDate)}},
                      {{"PctPosNo", BoundValue(h.PctPosNo)}, {"PctPsnKey", BoundValue(h.PctPsnKey)},
                       {"PctWrtdate", BoundValue(h.PctWrtdate)}, {"PctWrttime", BoundValue(h.PctWrttime)},
                       {"PctHab", BoundValue(h.PctHab)}});
}

void Execute(Connection& conn, const BoundSql& b)
{
    conn.executeKept(b.sql, b.args);
}

} // namespace

// With 50 rows a unit and 4 units a local commit, main commits after every 50 rows and the local
// side after every 200. The second number is a divisor in commitUnit(), so it must not be 0.
UploadUnits::UploadUnits(int rowsPerUnit, int unitsPerLocalCommit)
    : rowsPerUnit_(rowsPerUnit), unitsPerLocal_(unitsPerLocalCommit)
{
}

UploadUnits::~UploadUnits()
{
    main_.reset();   // rolls back
    bool undone = true;
    if (unitMarks_) {
        // A destructor must not throw, so a failed rollback is only remembered; the local
        // transaction is then left uncommitted below and takes all its marks back.
        try {
            unitMarks_->rollback();
        } catch (...) {
            undone = false;
        }
        unitMarks_.reset();
    }
    if (!local_)
        return;
    // The marks of the units main committed; when the open unit's could not be undone, none (the
    // next upload finds the committed ones on main and only marks them).
    std::unique_ptr<TransScope> local = std::move(local_);
    if (undone) {
        try {
            local->commit();
        } catch (...) {
        }
    }
}

void UploadUnits::begin()
{
    // Calling this before each row is harmless: what is already open stays open. The local
    // transaction comes first because the savepoint lies inside it, and it can outlive several
    // units on main.
    if (!local_)
        local_ = std::make_unique<TransScope>(PosConn);
    if (!main_) {
        unitMarks_ = std::make_unique<Savepoint>(PosConn);
        main_ = std::make_unique<TransScope>(MainConn);
    }
}

void UploadUnits::rowDone()
{
    // With rowsPerUnit_ 3, the third call commits and the count starts again at 0, so begin() is
    // needed before the next row.
    if (++rows_ >= rowsPerUnit_)
        commitUnit();
}

void UploadUnits::commitUnit()
{
    rows_ = 0;
    // No unit is open, so nothing is committed and units_ does not grow.
    if (!main_)
        return;
    // Main commits before the marks are released. If this throws, main_ and unitMarks_ are both
    // still held, and undo() or the destructor can take the marks back.
    main_->commit();
    main_.reset();
    // Main holds the unit now: its marks stay, whatever comes next.
    std::unique_ptr<Savepoint> marks = std::move(unitMarks_);
    marks->release();
    // units_ is never set back: with unitsPerLocal_ 4 the local commits fall after units 4, 8 and
    // 12.
    if (++units_ % unitsPerLocal_ == 0 && local_) {
        // Moved out first, so that a commit that throws leaves local_ empty and the scope is
        // closed here, not tried again by the destructor.
        std::unique_ptr<TransScope> local = std::move(local_);
        local->commit();
    }
}

void UploadUnits::undo()
{
    // Only the open unit is dropped. The local transaction stays open with the marks of the units
    // main has already committed.
    rows_ = 0;
    main_.reset();   // rolls back
    if (std::unique_ptr<Savepoint> marks = std::move(unitMarks_))
        marks->rollback();
}

void UploadUnits::finish()
{
    // The last unit is usually short of rowsPerUnit_ and is committed here; local_ is already
    // empty when that unit also completed a local commit.
    commitUnit();
    if (!local_)
        return;
    std::unique_ptr<TransScope> local = std::move(local_);
    local->commit();
}

bool InsertServerPanMoney(const QString& suffix, const PanMoneyRow& row, int32_t chtNo)
{
    const QString table = QStringLiteral("PanMoney") + suffix;
    if (chtNo == 0) {
        // A loose money slip is found by its own identity; one of a slip goes with its slip.
        const Identity id = IdentityOf(
            {{"PmoYear", BoundValue(row.PmoYear)}, {"PmoMon", BoundValue(row.PmoMon)}, {"PmoDay", BoundValue(row.PmoDay)},
             {"PmoDate", BoundValue(row.PmoDate)}},
            {{"PmoChtNo", BoundValue(row.PmoChtNo)}, {"PmoPosNo", BoundValue(row.PmoPosNo)},
             {"PmoPsnKey", BoundValue(row.PmoPsnKey)}, {"PmoWrtDate", BoundValue(row.PmoWrtDate)},
             {"PmoWrtTime", BoundValue(row.PmoWrtTime)}, {"PmoHab", BoundValue(row.PmoHab)},
             {"PmoCmitNo", BoundValue(row.PmoCmitNo)}});
        if (MainCopyNumber(table, id, QStringLiteral("PmoNo"), BoundValue(row.PmoNo)))
            return false;
    }
    // The highest number is read inside the retried step, so each try sees the day as it is then:
    // a highest PmoNo of 41 makes the search start at 42.
    InsertRetrying(MainConn, [&] {
        const SqlArgs day{BoundValue(row.PmoYear), BoundValue(row.PmoMon), BoundValue(row.PmoDay)};
        const Recordset top = MainConn.queryPlanned(QStringLiteral("SELECT max(PmoNo) FROM ") + table
                                                 + QStringLiteral(" WHERE PmoYear=? AND PmoMon=? AND PmoDay=?"),
                                             day);
        const int32_t from = (top.eof() ? 0 : ToInt32(CurNz(top.value(0)))) + 1;
        PanMoneyRow out = row;
        out.PmoChtNo = chtNo;
        // The condition has five marks but four values; the last mark is for the number being
        // tried.
        out.PmoNo = FreeNumber(MainConn, table, QStringLiteral("PmoNo"),
                               QStringLiteral("PmoYear=? AND PmoMon=? AND PmoDay=? AND PmoDate=? AND PmoNo=?"),
                               {BoundValue(row.PmoYear), BoundValue(row.PmoMon), BoundValue(row.PmoDay), BoundValue(row.PmoDate)},
                               from);
        // The copy carries main's slip number and its own new PmoNo, while the caller's row keeps
        // its local numbers.
        Execute(MainConn, InsertBound(table, out));
    });
    return true;
}

int32_t WriteChitToServer(const UploadMonth& m, const LoadedCounts& c, const std::vector<PanMoneyRow>& money,
                          int16_t multiCard)
{
    const QString& s = m.suffix;
    const PanChitRow& h = PanChitRec;
    const QString chitTable = QStringLiteral("PanChit") + s;
    // A sale with an id is found on main by it alone (a file restored from a copy may send it
    // again; a new file's sale may match another's stamp); one written before ids by its identity.
    const QString saleId = SaleIdOf(PosConn, SaleSlipKind::Slip, s, h.PctDate, h.PctChtNo);
    std::optional<int32_t> copy;
    if (saleId.isEmpty())
        copy = MainCopyNumber(chitTable, ChitIdentity(h), QStringLiteral("PctChtNo"), BoundValue(h.PctChtNo));
    else if (const std::optional<SaleSlipRef> there = SaleOnMain(MainConn, saleId))
        copy = there->ChtNo;
    int32_t number = copy.value_or(h.PctChtNo);
    // All the slip's parts and the customer's totals hang on this test, so a slip found on main
    // adds nothing there and only its number is used below.
    if (!copy) {
        // Kept outside the retried step so that it carries over between tries. If slip 120 finds
        // 123 free and that insert is refused, the next search starts at 124.
        int32_t from = h.PctChtNo;
        InsertRetrying(MainConn, [&] {
            number = FreeNumber(MainConn, chitTable, QStringLiteral("PctChtNo"),
                                QStringLiteral("PctYear=? AND PctMon=? AND PctDay=? AND PctDate=? AND PctChtNo=?"),
                                {BoundValue(h.PctYear), BoundValue(h.PctMon), BoundValue(h.PctDay), BoundValue(h.PctDate)},
                                from);
            from = number + 1;   // refused: the next try starts above it
            PanChitRow row = h;
            row.PctChtNo = number;
            Execute(MainConn, InsertBound(chitTable, row));
        });
        RecordSaleId(MainConn, saleId, SaleSlipKind::Slip, {s, h.PctDate, number, h.PctPosNo, h.PctWrtdate, h.PctWrttime});
        if (c.list > 0) {
            // Each part is renumbered in a copy, so the shared records keep the terminal's own
            // number.
            PanListRow list = PanListRec;
            list.PclChtNo = number;
            Execute(MainConn, InsertBound(QStringLiteral("PanList") + s, list));
            // Both sets of totals take the same amounts: PclGum01 10000 and PclGum02 100 add 10000
            // to CcdTvelda and CcdVelda, and 100 to CcdTjumsu and CcdJumsu. A zero key means no
            // customer to update.
            if (h.PctCstKey != Currency())
                MainConn.executeKept(QStringLiteral("UPDATE CstCode SET CcdTcnt=CcdTcnt+1, CcdTvelda=CcdTvelda+?, "
                                                "CcdTjumsu=CcdTjumsu+?, CcdCnt=CcdCnt+1, CcdVelda=CcdVelda+?, "
                                                "CcdJumsu=CcdJumsu+? WHERE CcdKey=?"),
                                 {BoundValue(list.PclGum01), BoundValue(list.PclGum02), BoundValue(list.PclGum01),
                                  BoundValue(list.PclGum02), BoundValue(h.PctCstKey)});
        }
        if (c.dlv > 0) {
            DlvChitRow dlv = DlvChitRec;
            dlv.DlvNo = number;
            Execute(MainConn, InsertBound(QStringLiteral("DlvChit") + s, dlv));
        }
        if (c.gods > 0) {
            PanGodsLines lines = PanGodsRec;
            // Lines count from 1, so element 0 is not sent. A line without a goods key is passed
            // over and the ones after it still go.
            for (int n = 1; n <= kLastLine; ++n) {
                if (lines.PcgGdsKey[std::size_t(n)] == Currency())
                    continue;
                lines.PcgChtNo[std::size_t(n)] = number;
                Execute(MainConn, InsertLineBound(QStringLiteral("PanGods") + s, lines, n));
            }
        }
        if (multiCard != 0 && c.card > 0) {
            PanCardSlots cards = PanCardRec;
            for (int slot = 0; slot <= 4; ++slot) {
                const auto i = std::size_t(slot);
                // A slot is skipped only when both amounts are zero; one of them alone is enough
                // to send it.
                if (cards.PcdMoney[i] == Currency() && cards.PcdCardGum[i] == Currency())
                    continue;
                cards.PcdChtNo[i] = number;
                Execute(MainConn, InsertLineBound(QStringLiteral("PanCard") + s, cards, slot));
            }
        }
        // Every money slip of the slip, each under its own number.
        for (const PanMoneyRow& row : money)
            InsertServerPanMoney(s, row, number);
    }
    // The staged customer-server rows wait in the local queue under the main number, whether the
    // slip was written now or found there.
    if (c.StagedChitCount > 0) {
        const PanChitTsRec& t = PanChitTsStaged;
        // The old row goes first, so that uploading the slip again replaces its queued row. This
        // runs on PosConn, so an open unit's undo() takes it back together with the marks.
        PosConn.executeKept(QStringLiteral("DELETE FROM PanChitOn WHERE PctYear=? AND PctMon=? AND PctDay=? "
                                       "AND PctComNo=? AND PctChtNo=?"),
                        {BoundValue(t.PctYear), BoundValue(t.PctMon), BoundValue(t.PctDay), BoundValue(t.PctComNo),
                         BoundValue(number)});
        PanChitTsRec row = t;
        row.PctChtNo = number;
        Execute(PosConn, InsertBound(QStringLiteral("PanChitOn"), row));
    }
    if (c.StagedListCount > 0) {
        const PanListTsRec& t = PanListTsStaged;
        PosConn.executeKept(QStringLiteral("DELETE FROM PanListOn WHERE PclYear=? AND PclMon=? AND PclDay=? "
                                       "AND PclComNo=? AND PclChtNo=?"),
                        {BoundValue(t.PclYear), BoundValue(t.PclMon), BoundValue(t.PclDay), BoundValue(t.PclComNo),
                         BoundValue(number)});
        // The tender row must carry the same number as its header above, because the sender finds
        // it by date and number.
        PanListTsRec row = t;
        row.PclChtNo = number;
        Execute(PosConn, InsertBound(QStringLiteral("PanListOn"), row));
    }
    return number;
}

} // namespace upload
