#include "slips/paid_sale_write.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/unique_id.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "slips/audit_records.h"
#include "slips/commit_values.h"
#include "slips/credit_repayment.h"
#include "slips/customer_totals.h"
#include "slips/cst_sale_queue.h"
#include "slips/goods_customer_records.h"
#include "slips/money_slip.h"
#include "slips/net_carry.h"
#include "slips/open_sales.h"
#include "slips/preset_cht.h"
#include "slips/sale_doubt.h"
#include "slips/sale_id.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/slip_values.h"

using namespace slips;

namespace {

// The repaid credit slip is not where it must be: the cashier's own slip of the work date on
// this terminal, on credit on the main database, and in the terminal's copy.
struct RepaidSlipMissing {};

QString ZeroPadded(int32_t v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')).right(width);
}

// Takes the credit slip out of both databases inside the open transactions, keeping a copy of
// it for the membership service and its ledger row for the customer.
void TakeOutRepaidSlip(const PaidSaleWrite& in, PaidSaleResult& out)
{
    const QString sfx = in.WorkDateText.mid(2, 4);
    const SqlValue date = in.WorkDateText;
    const SqlValue no = in.RepaidChtNo;
    const SqlValue psn = LoginUser.LogPsnKey;
    const SqlValue pos = PosSettings.giSetPosNo;
    ClearPanChitRec();
    ClearPanGodsRec();
    ClearPanListRec();

    // Still on credit on main: a slip repaid meanwhile (a window or a file that never saw it) is
    // not rewritten again, which would drop the first repayment's cash from the books.
    Recordset rs = MainConn.query(QStringLiteral("Select * From PanChit") + sfx
                                      + QStringLiteral(" Where PctDate=? And PctChtNo=? And PctPsnKey=? And PctPosNo=? "
                                                       "And PctOiSang<>0"),
                                  {date, no, psn, pos});
    if (rs.eof())
        throw RepaidSlipMissing{};
    ReadPanChitRec(rs);
    RepaidSlipCopy.Chit = PanChitRec;
    out.CancelKeyTaken = true;
    out.CancelKey.clear();

    if (!PanChitRec.PctCstKey.isZero()) {
        rs = MainConn.query(QStringLiteral("Select * From PanList") + sfx
                                + QStringLiteral(" Where PclDate=? And PclChtNo=? And PclPsnKey=? And PclPosNo=?"),
                            {date, no, psn, pos});
        if (!rs.eof()) {
            ReadPanListRec(rs);
            if (CstServerState == 0)
                WriteCreditRepayment();
            out.CancelKey = ZeroPadded(PanListRec.PclSss3, 7) + ZeroPadded(PanListRec.PclSss4, 6);
        }
    }

    ClearPanGodsRec();
    rs = MainConn.query(QStringLiteral("Select * From PanGods") + sfx
                            + QStringLiteral(" Where PcgDate=? And PcgChtNo=? Order by PcgSeqNo"),
                        {date, no});
    for (int32_t line = 1; !rs.eof() && line <= kLastLine; ++line, rs.moveNext())
        ReadPanGodsRec(rs, line);
    RepaidSlipCopy.Gods = PanGodsRec;

    MainConn.execute(gsPanChitDelSql());
    MainConn.execute(gsPanGodsDelSql());
    MainConn.execute(gsPanListDelSql());
    // The rewritten slip takes the number with an id of its own.
    const QString idWhere = QStringLiteral(" WHERE SidCopy=? AND SidMonth=? AND SidDate=? AND SidChtNo=?");
    MainConn.execute(QStringLiteral("DELETE FROM SaleId") + idWhere, {int(SaleSlipKind::Slip), sfx, date, no});

    rs = PosConn.query(QStringLiteral("Select * From PanChitT") + sfx
                           + QStringLiteral(" Where PctDate=? And PctChtNo=? And PctPsnKey=? And PctPosNo=?"),
                       {date, no, psn, pos});
    if (rs.eof())
        throw RepaidSlipMissing{};
    ReadPanChitTRec(rs);
    PosConn.execute(gsPanChitTDelSql());
    PosConn.execute(gsPanGodsTDelSql());
    PosConn.execute(gsPanListTDelSql());
    PosConn.execute(QStringLiteral("DELETE FROM SaleId") + idWhere, {int(SaleSlipKind::Copy), sfx, date, no});
}

SaleSlipRef SlipRef(const PanChitRow& c, const QString& month)
{
    return {month, c.PctDate, c.PctChtNo, int32_t(c.PctPosNo), c.PctWrtdate, c.PctWrttime};
}

// The sale's id beside its slip on main (offline the terminal's own) and beside its copy.
void RecordSaleIds(const QString& saleId, const QString& month)
{
    RecordSaleId(MainConn, saleId, SaleSlipKind::Slip, SlipRef(PanChitRec, month));
    RecordSaleId(PosConn, saleId, SaleSlipKind::Copy, SlipRef(PanChitTRec, month));
}

// The money slip of a cash receipt issued for this sale, when it carries its approval.
void WriteMoneySlip(const QString& workDateText)
{
    PanMoneyRow& m = PanMoneyRec;
    const PanChitRow& c = PanChitRec;
    m.PmoHab = c.PctHab;
    m.PmoChtNo = c.PctChtNo;
    m.PmoTax = c.PctTax;
    m.PmoGum = c.PctGum;
    m.PmoBuga = c.PctBuga;
    m.PmoNtx = c.PctNtx;
    if (m.PmoCmitNo.isEmpty() || m.PmoCmitDate.isEmpty())
        return;
    PanMoneyInsert(MainConn, int16_t(workDateText.mid(2, 4).toInt()));
}

std::optional<PosError> Commit(Connection& conn)
{
    try {
        conn.commitTrans();
        return std::nullopt;
    } catch (const PosError& e) {
        return e;
    }
}

void QuietRollback(Connection& conn)
{
    try {
        if (conn.isOpen() && conn.transDepth() > 0)
            conn.rollbackTrans();
    } catch (const PosError&) {
        // The link's own state ends the transaction (a lost link ends it on the server).
    }
}

// The note of a sale that was not written, taken off the terminal; one left behind is settled at
// the next login.
void DropNote()
{
    try {
        TransScope trans(PosConn);
        DropOpenSaleNote();
        trans.commit();
    } catch (const PosError&) {
    }
}

// The sale just written, by its own id beside its slip: another slip alike in number and stamp (a
// spare PC given the terminal's number, a restored file) is never taken for it.
bool StoredOn(Connection& conn, const QString& saleId)
{
    return SchemaTableExists(conn, QStringLiteral("SaleId")) != 0 && SaleOnMain(conn, saleId).has_value();
}

} // namespace

RepaidSlipRead ReadRepaidSlip(const QString& workDateText, int32_t repaidChtNo)
{
    RepaidSlipRead out;
    const PanChitRow chit = PanChitRec;
    const PanGodsLines gods = PanGodsRec;
    const PanListRow list = PanListRec;
    const auto restore = [&] {
        PanChitRec = chit;
        PanGodsRec = gods;
        PanListRec = list;
    };
    try {
        const QString sfx = workDateText.mid(2, 4);
        const SqlValue date = workDateText;
        const SqlValue no = repaidChtNo;
        Recordset rs = MainConn.query(QStringLiteral("Select * From PanChit") + sfx
                                          + QStringLiteral(" Where PctDate=? And PctChtNo=? And PctPsnKey=? And PctPosNo=?"),
                                      {date, no, LoginUser.LogPsnKey, PosSettings.giSetPosNo});
        if (!rs.eof()) {
            out.Found = true;
            ClearPanChitRec();
            ReadPanChitRec(rs);
            out.Chit = PanChitRec;
            if (!PanChitRec.PctCstKey.isZero()) {
                rs = MainConn.query(QStringLiteral("Select * From PanList") + sfx
                                        + QStringLiteral(" Where PclDate=? And PclChtNo=? And PclPsnKey=? And PclPosNo=?"),
                                    {date, no, LoginUser.LogPsnKey, PosSettings.giSetPosNo});
                if (!rs.eof()) {
                    ClearPanListRec();
                    ReadPanListRec(rs);
                    out.CancelKey = ZeroPadded(PanListRec.PclSss3, 7) + ZeroPadded(PanListRec.PclSss4, 6);
                }
            }
            ClearPanGodsRec();
            rs = MainConn.query(QStringLiteral("Select * From PanGods") + sfx
                                    + QStringLiteral(" Where PcgDate=? And PcgChtNo=? Order by PcgSeqNo"),
                                {date, no});
            for (int32_t line = 1; !rs.eof() && line <= kLastLine; ++line, rs.moveNext())
                ReadPanGodsRec(rs, line);
            out.Gods = PanGodsRec;
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return out;
}

std::optional<bool> PaidSaleStored(const QString& saleId)
{
    return SettleCommitInDoubt(MainConn, [&](Connection& c) { return StoredOn(c, saleId); });
}

PaidSaleResult WritePaidSale(const PaidSaleWrite& in)
{
    PaidSaleResult out;
    const PanChitRow chit = PanChitRec;
    const PanGodsLines gods = PanGodsRec;
    const PanListRow list = PanListRec;
    const int16_t presetFlag = PresetChtFlag;
    const int32_t presetNo = PresetChtNo;
    auto restore = [&] {
        PanChitRec = chit;
        PanGodsRec = gods;
        PanListRec = list;
        PresetChtFlag = presetFlag;
        PresetChtNo = presetNo;
    };
    SaleQueuedKind = 0;
    // What the write carries to main beyond the slip, for a note should its verdict stay unknown:
    // the customer's totals go as increments (taken before the write counts them as sent).
    SaleDoubtCarried carried;
    if (!CurrentCstRec.CcdKey.isZero() && CstServerState == 0)
        carried.totals = CstTotalsChange();
    if (in.CreditRepaymentMode == 1)
        carried.repaidChtNo = in.RepaidChtNo;
    carried.notes = in.Carried;
    bool noted = false;
    const QString saleId = NewUniqueId();
    auto fail = [&](PaidSaleOutcome outcome, const QString& text) {
        QuietRollback(MainConn);
        QuietRollback(PosConn);
        SaleQueuedKind = 0;
        restore();
        if (noted)
            DropNote();
        out.Outcome = outcome;
        out.ErrorText = text;
        return out;
    };

    try {
        // A recalled hold goes in the terminal's transaction, after main's COMMIT: noted first,
        // so that a stop between the two still takes it away at the next login.
        noted = NoteOpenSale(saleId);
        MainConn.beginTrans();
        PosConn.beginTrans();
        if (in.CreditRepaymentMode == 1) {
            TakeOutRepaidSlip(in, out);
            PanChitRec = chit;
            PanGodsRec = gods;
            PanListRec = list;
            // The rewritten slip keeps the credit slip's number.
            PresetChtFlag = 1;
            PresetChtNo = in.RepaidChtNo;
        }
        QString failed = gsPanChitInsert(1, in.Collection ? 1 : 0);
        if (failed.isEmpty())
            failed = gsPanChitTInsert(1);
        if (!failed.isEmpty())
            return fail(PaidSaleOutcome::Failed, failed);
        RecordSaleIds(saleId, in.WorkDateText.mid(2, 4));
        // The requests the slip carries go with it: a stop after main's COMMIT still finds them.
        CarryNotes(MainConn, in.Carried,
                   {QStringLiteral("PanChit") + in.WorkDateText.mid(2, 4), PanChitRec.PctDate, PanChitRec.PctChtNo,
                    PanChitRec.PctWrtdate, PanChitRec.PctWrttime});
        if (in.Reverses)
            WriteReversalKey(MainConn, *in.Reverses,
                             {PanChitRec.PctDate, PanChitRec.PctChtNo, PanChitRec.PctPosNo, PanChitRec.PctWrtdate,
                              PanChitRec.PctWrttime});
        if (noted)
            DropOpenSaleNote();
        if (!in.Collection) {
            WriteMoneySlip(in.WorkDateText);
            // The audit row goes with the sale; it never stops the sale.
            if (std::optional<PosError> e = RunUnderSavepoint(MainConn, [&] {
                    WritePosLog(1, kLogSaleCommitted, in.AuditText, QString(), QString(), 0);
                }))
                out.AuditError = e->description();
        }
        if (!CurrentCstRec.CcdKey.isZero()) {
            if (in.ProbeCustomerServer)
                in.ProbeCustomerServer();
            // Queued with the sale itself: a sale stopped before its post still reaches the
            // customer server from the queue.
            QueueSaleForServer(in.CreditRepaymentMode);
        }
    } catch (const SlipAlreadyReversed& e) {
        return fail(PaidSaleOutcome::AlreadyReversed, AlreadyReversedText(in.Reverses->Date, in.Reverses->ChtNo, e.by));
    } catch (const RepaidSlipMissing&) {
        return fail(PaidSaleOutcome::RepaidSlipMissing, QStringLiteral("외상전표를 찾을수없습니다."));
    } catch (const PosError& e) {
        return fail(PaidSaleOutcome::Failed, QStringLiteral("[저장오류:") + e.description() + u']');
    }

    // Offline the two share one transaction: the second commit is the one that counts.
    const bool shared = MainConn.sharesWith(PosConn);
    std::optional<PosError> mainFailed = Commit(MainConn);
    if (shared && !mainFailed)
        mainFailed = Commit(PosConn);
    bool inDoubt = false;
    if (mainFailed) {
        bool written = false;
        if (mainFailed->kind() == PosError::CommitInDoubt) {
            // What waited for the commit (the customer's totals as read) follows what was found;
            // unknown, it stays as written.
            const std::optional<bool> stored = PaidSaleStored(saleId);
            written = !stored || *stored;
            if (!stored) {
                out.InDoubtText = mainFailed->description();
                inDoubt = true;
            }
        }
        if (!written)
            return fail(PaidSaleOutcome::Failed, QStringLiteral("[저장오류:") + mainFailed->description() + u']');
    }
    if (!shared) {
        // Unknown on main: the copy stays unsent with its note, in the same local transaction, for
        // the next link or login to ask main for the sale (and send it up when main lacks it).
        // Without its note the copy would pass for sent: then it does not commit at all.
        std::optional<PosError> e;
        if (inDoubt) {
            if (!in.Collection && !PanMoneyRec.PmoCmitNo.isEmpty() && !PanMoneyRec.PmoCmitDate.isEmpty())
                carried.money = PanMoneyRec;
            if (carried.totals)
                carried.lastDate = CurrentCstRec.CcdLpdate;
            e = RunUnderSavepoint(PosConn, [&] { NoteSaleInDoubt(MainConn.commitDoubt(), carried); });
            if (e)
                QuietRollback(PosConn);
        }
        if (!e)
            e = Commit(PosConn);
        if (e) {
            out.LocalCopyError = e->description();
            SaleQueuedKind = 0;   // the queue row went with the copy: the post goes as before
            // The recalled hold went with the copy too: taken off now if the terminal lets it,
            // else at the next login.
            if (noted) {
                try {
                    SettleOpenSales();
                } catch (const PosError&) {
                }
            }
        }
    }
    out.Outcome = PaidSaleOutcome::Written;
    return out;
}
