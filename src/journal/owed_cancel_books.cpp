#include "journal/owed_cancel_books.h"

#include "core/pos_error.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "journal/journal_notes.h"
#include "platform/services.h"
#include "slips/audit_records.h"
#include "slips/money_slip.h"
#include "slips/net_carry.h"
#include "slips/record_text.h"
#include "slips/row_identity.h"
#include "slips/slip_values.h"
#include "van/cash_receipt_requests.h"

#include <QDateTime>

using namespace slips;

namespace {

struct CarriedAt {
    QString suffix, date;
    int32_t chtNo = 0;
};

// The reversal carrying the note on conn (its NetCarry row names it).
std::optional<CarriedAt> CarrierOn(Connection& conn, const NoteKey& key)
{
    const NoteCarrier c = FindNoteCarrier(conn, key);
    if (c.found != NoteCarrier::Found::Carried || !c.slip.Table.startsWith(QStringLiteral("PanChit"), Qt::CaseInsensitive))
        return std::nullopt;
    return CarriedAt{c.slip.Table.mid(7), c.slip.Date, c.slip.ChtNo};
}

bool ReadReversal(Connection& conn, const CarriedAt& at, OwedReversal& r)
{
    const Recordset rs = conn.query(QStringLiteral("SELECT PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, PctPsnKey, PctHab, "
                                                   "PctTax, PctGum, PctBuga, PctNtx, PctWrtdate, PctWrttime, PctJunsong FROM PanChit")
                                        + at.suffix + QStringLiteral(" WHERE PctDate=? AND PctChtNo=?"),
                                    {at.date, int(at.chtNo)});
    if (rs.eof())
        return false;
    r.suffix = at.suffix;
    r.year = int16_t(rs.getInt(0));
    r.month = int16_t(rs.getInt(1));
    r.day = int16_t(rs.getInt(2));
    r.date = rs.getText(3).trimmed();
    r.chtNo = rs.getInt(4);
    r.posNo = rs.getInt(5);
    r.psnKey = rs.getMoney(6);
    r.hab = rs.getMoney(7);
    r.tax = rs.getMoney(8);
    r.gum = rs.getMoney(9);
    r.buga = rs.getMoney(10);
    r.ntx = rs.getMoney(11);
    r.wrtdate = rs.getText(12).trimmed();
    r.wrttime = rs.getText(13).trimmed();
    r.junsong = int16_t(rs.getInt(14));
    return true;
}

// The slip's number on main when the upload sent it up (found by its identity, as the upload
// finds its own copies).
std::optional<int32_t> SentUpAs(const QString& suffix, const OwedReversal& r)
{
    const upload::Identity id = upload::IdentityOf(
        {{"PctYear", BoundValue(r.year)}, {"PctMon", BoundValue(r.month)}, {"PctDay", BoundValue(r.day)},
         {"PctDate", BoundValue(r.date)}},
        {{"PctPosNo", BoundValue(r.posNo)}, {"PctPsnKey", BoundValue(r.psnKey)}, {"PctWrtdate", BoundValue(r.wrtdate)},
         {"PctWrttime", BoundValue(r.wrttime)}, {"PctHab", BoundValue(r.hab)}});
    return upload::MainCopyNumber(QStringLiteral("PanChit") + suffix, id, QStringLiteral("PctChtNo"), BoundValue(r.chtNo));
}

} // namespace

std::optional<OwedReversal> FindOwedReversal(const NotedCancel& c)
{
    const NoteKey key = NoteKeyOf(c.Row);
    const bool shared = MainConn.sharesWith(PosConn);
    // Offline, main's rows are out of reach and the upload sends only what is unsent.
    const bool offline = shared && PosOnLineMode != 1;
    OwedReversal r;
    if (std::optional<CarriedAt> at = CarrierOn(MainConn, key)) {
        if (!ReadReversal(MainConn, *at, r) || (offline && r.junsong != 0))
            return std::nullopt;
        r.onMain = !shared;
        r.localNo = shared ? r.chtNo : 0;
        return r;
    }
    std::optional<CarriedAt> local = shared ? std::nullopt : CarrierOn(PosConn, key);
    // Stored offline: on the terminal's file until the upload sends it up.
    if (!local || !ReadReversal(PosConn, *local, r))
        return std::nullopt;
    r.localNo = r.chtNo;
    if (r.junsong != 0) {
        const std::optional<int32_t> up = SentUpAs(local->suffix, r);
        if (!up)
            return std::nullopt;
        r.onMain = true;
        r.chtNo = *up;
    }
    return r;
}

QString OwedMoneyText(const QString& memberNo, const QString& approvalNo, const QString& approvalDate)
{
    PanMoneyRow m;
    m.PmoCardNo = memberNo;
    m.PmoCmitNo = approvalNo.trimmed();
    m.PmoCmitDate = approvalDate.trimmed();
    const QDateTime now = platform::Now();
    m.PmoWrtDate = now.toString(QStringLiteral("yyyyMMdd"));
    m.PmoWrtTime = now.toString(QStringLiteral("HHmmss"));
    return slips::RowText(m);
}

bool WriteOwedCancelBooks(const NotedCancel& c)
{
    const std::optional<OwedReversal> at = FindOwedReversal(c);
    if (!at)
        return false;
    const OwedReversal& r = *at;
    PanMoneyRow m;
    Currency receiptAmount;
    {
        const Recordset note = PosConn.query(QStringLiteral("SELECT CopText, CopPsnKey, CopGum FROM CardOpen WHERE CopDate=? AND CopSeq=?"),
                                             {c.Row.Date, int(c.Row.Seq)});
        if (note.eof() || !slips::ReadRowText(note.getText(0), m))
            throw PosError(0, QStringLiteral("현금영수증 취소 기록을 읽지 못했습니다."));
        // The cashier of the return, who noted the request.
        m.PmoPsnKey = note.getMoney(1);
        receiptAmount = note.getMoney(2);
    }
    // The money slip a return writes when the network gives at once: the reversal's day, terminal
    // and amounts, under the reversal's number.
    m.PmoYear = r.year;
    m.PmoMon = r.month;
    m.PmoDay = r.day;
    m.PmoDate = r.date;
    m.PmoChtNo = at->chtNo;
    m.PmoPosNo = int16_t(r.posNo);
    m.PmoHab = r.hab;
    m.PmoTax = r.tax;
    m.PmoGum = r.gum;
    m.PmoBuga = r.buga;
    m.PmoNtx = r.ntx;
    m.PmoJunsong = 0;
    m.PmoSss1 = m.PmoSss2 = m.PmoSss3 = m.PmoSss4 = m.PmoSss5 = 0;

    Connection& books = at->onMain ? MainConn : PosConn;
    const bool apart = !books.sharesWith(PosConn);
    // The cash receipt's audit row a return given at once writes as the network answers, with the
    // cashier of the money slip and the number of the reversal it cancels for.
    PosLogsRow audit = MakePosLogsRow(1, kLogCashReceipt, CashReceiptAuditText(m.PmoCardNo, receiptAmount, m.PmoCmitDate, m.PmoCmitNo),
                                      QString(), QString());
    audit.PlgPsnKey = m.PmoPsnKey;
    audit.PlgChtNo = at->chtNo;
    {
        const int16_t onBooks = books.sharesWith(MainConn) ? 0 : 1;
        if (!ExistsPosLogsTable(QString(), PosLogsMonth(audit), onBooks))
            CreatePosLogsTable(QString(), PosLogsMonth(audit), onBooks);
    }
    const QString chit = QStringLiteral("PanChit") + at->suffix;
    const QString money = QStringLiteral("PanMoney") + at->suffix;
    const auto flagged = [&](Connection& conn) {
        return conn.query(QStringLiteral("SELECT count(*) FROM ") + chit + QStringLiteral(" WHERE PctDate=? AND PctChtNo=? AND PctSss5=1"),
                          {at->date, int(at->chtNo)})
                   .getInt(0)
               > 0;
    };
    TransScope mainTrans(books);
    TransScope localTrans(PosConn);
    // The flag goes from 0 to 1 with the money slip: a second run finds it set and writes no second.
    if (books.execute(QStringLiteral("UPDATE ") + chit + QStringLiteral(" SET PctSss5=1 WHERE PctDate=? AND PctChtNo=? AND PctSss5=0"),
                      {at->date, int(at->chtNo)})
        > 0) {
        upload::InsertRetrying(books, [&] {
            const SqlArgs day{BoundValue(m.PmoYear), BoundValue(m.PmoMon), BoundValue(m.PmoDay)};
            const Recordset top = books.query(QStringLiteral("SELECT max(PmoNo) FROM ") + money
                                                  + QStringLiteral(" WHERE PmoYear=? AND PmoMon=? AND PmoDay=?"),
                                              day);
            const int32_t from = (top.eof() ? 0 : ToInt32(CurNz(top.value(0)))) + 1;
            m.PmoNo = upload::FreeNumber(books, money, QStringLiteral("PmoNo"),
                                         QStringLiteral("PmoYear=? AND PmoMon=? AND PmoDay=? AND PmoDate=? AND PmoNo=?"),
                                         {BoundValue(m.PmoYear), BoundValue(m.PmoMon), BoundValue(m.PmoDay), BoundValue(m.PmoDate)},
                                         from);
            const BoundSql ins = slips::InsertBound(money, m);
            books.execute(ins.sql, ins.args);
        });
        const BoundSql log = PosLogsInsNextSeqBound(audit, 0);
        books.execute(log.sql, log.args);
    }
    // The terminal's copies: its own record of the slip, and the slip the upload sent up from it.
    const SqlArgs identity{at->date, int(at->posNo), at->wrtdate, at->wrttime, BoundValue(at->hab)};
    for (const QString& table : {QStringLiteral("PanChitT") + at->suffix, at->localNo != 0 && apart ? chit : QString()}) {
        if (table.isEmpty() || SchemaTableExists(PosConn, table) == 0)
            continue;
        PosConn.execute(QStringLiteral("UPDATE ") + table
                            + QStringLiteral(" SET PctSss5=1 WHERE PctDate=? AND PctPosNo=? AND PctWrtdate=? AND PctWrttime=? "
                                             "AND PctHab=?"),
                        identity);
    }
    journal::MoveNote({c.Row.Date, c.Row.Seq}, {journal::NoteState::CancelOwedGiven}, journal::NoteState::Carried);
    if (apart) {
        try {
            mainTrans.commit();
        } catch (const PosError& e) {
            if (e.kind() != PosError::CommitInDoubt)
                throw;
            // Written or not, the next run's flag tells; unknown, the note waits for it.
            const std::optional<bool> written = SettleCommitInDoubt(books, flagged);
            if (!written || !*written)
                return false;
        }
        localTrans.commit();
    } else {
        localTrans.commit();
        mainTrans.commit();
    }
    return true;
}
