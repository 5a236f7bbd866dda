#include "customer/receipt_points.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "customer/points_ledger.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/dialect.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "platform/services.h"
#include "slips/credit_repayment.h"
#include "slips/text_date_routines.h"

#include <QDebug>

std::optional<ReceiptBarcode> ParseReceiptBarcode(const QString& digits)
{
    if (digits.size() != 14)
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    ReceiptBarcode b;
    b.year = int16_t(2000 + digits.mid(0, 2).toInt());
    b.month = int16_t(digits.mid(2, 2).toInt());
    b.day = int16_t(digits.mid(4, 2).toInt());
    b.chtNo = digits.mid(6, 6).toInt();
    b.check = int16_t(digits.mid(12, 2).toInt());
    return b;
}

bool ReceiptTableExists(const QString& prefix, int16_t yymm)
{
    // Code 0 would ask after the unsuffixed table, which every store has.
    return yymm > 0 && ExistsPanChitTable(prefix, yymm, 0) != 0;
}

PointsReceiptRec LoadReceiptForPoints(int16_t year, int16_t month, int16_t day, int32_t chtNo, Connection& customerConn)
{
    PointsReceiptRec r{year, month, day, chtNo, {}, {}, {}, 0, {}, false};
    if (year == 0 || month == 0 || day == 0 || chtNo == 0)
        return r;
    // The check and the read name one table: a month past December would give a code of another
    // month or 0 (month 100 of 2000), and 0 names the unsuffixed table.
    const int16_t code = month >= 1 && month <= 12 ? MonthCode(year, month) : int16_t(0);
    if (!ReceiptTableExists(QString(), code)) {
        r.noMonthTable = true;
        return r;
    }
    const Recordset rs = MainConn.query(QStringLiteral("SELECT PctHab, PctChk, PctCstKey FROM ")
                                            + MonthTableName(QString(), QStringLiteral("PanChit"), code)
                                            + QStringLiteral(" WHERE PctYear=? AND PctMon=? AND PctDay=? AND PctChtNo=?"),
                                        {year, month, day, chtNo});
    if (rs.eof())
        return r;
    r.amount = CurNz(rs.value(0));
    r.points = CurNz(rs.value(1));
    r.cstKey = CurNz(rs.value(2));
    if (!r.cstKey.isZero()) {
        const Recordset c = customerConn.query(QStringLiteral("SELECT CcdNo, CcdName FROM CstCode WHERE CcdKey=?"), {r.cstKey});
        if (!c.eof()) {
            r.cstNo = ToInt32(CurNz(c.value(0)));
            r.cstName = StrNz(c.value(1));
        }
    }
    return r;
}

PointsCustomerRec LoadCustomerForPoints(Connection& conn, int mode, int32_t number, const QString& text,
                                        const PointsReceiptRec& receipt)
{
    PointsCustomerRec c;
    QString where;
    SqlArgs args;
    if (mode == 0) {
        if (number == 0)
            return c;
        where = QStringLiteral("CcdNo=?");
        args = {number};
    } else if (mode == 1) {
        if (text.isEmpty())
            return c;
        where = QStringLiteral("CcdBarcode=?");
        args = {text};
    } else {
        where = QStringLiteral("CcdNo=? OR CcdBarcode=?");
        args = {ParseLongText(text), text};
    }
    const Recordset rs = conn.query(QStringLiteral("SELECT * FROM CstCode WHERE ") + where + QStringLiteral(" ORDER BY CcdKey"), args);
    if (rs.eof())
        return c;
    c.key = CurNz(rs.value(QStringLiteral("CcdKey")));
    c.number = ToInt32(CurNz(rs.value(QStringLiteral("CcdNo"))));
    c.barcode = StrNz(rs.value(QStringLiteral("CcdBarcode")));
    c.name = StrNz(rs.value(QStringLiteral("CcdName")));
    c.tel = StrNz(rs.value(QStringLiteral("CcdTel")));
    c.hp = StrNz(rs.value(QStringLiteral("CcdHp")));
    c.juso = StrNz(rs.value(QStringLiteral("CcdJuso")));
    c.company = StrNz(rs.value(QStringLiteral("CcdEMail")));
    c.prevAmount = CurNz(rs.value(QStringLiteral("CcdVelda")));
    c.prevPoints = CurNz(rs.value(QStringLiteral("CcdJumsu")));
    c.addAmount = receipt.amount;
    c.addPoints = receipt.points;
    c.newAmount = c.prevAmount + c.addAmount;
    c.newPoints = c.prevPoints + c.addPoints;
    return c;
}

QString ReceiptPostingRefusal(const PointsReceiptRec& r, const PointsCustomerRec& c, int16_t workYear, int16_t workMonth)
{
    if (r.chtNo == 0)
        return QStringLiteral("* 판매 전표가 없습니다 ..... !");
    if (r.points.isZero())
        return QStringLiteral("* 판매 포인트가 없습니다 ..... !");
    if (!r.cstKey.isZero())
        return QStringLiteral("* 이미 등록한 전표입니다 ..... !");
    if (c.key.isZero() || c.number == 0)
        return QStringLiteral("* 고객을 선택 하십시오 ..... !");
    const int16_t y = workMonth == 1 ? int16_t(workYear - 1) : workYear;
    const int16_t m = workMonth == 1 ? int16_t(12) : int16_t(workMonth - 1);
    if (FormatDateText(r.year, r.month, r.day, 0, 0) < FormatDateText(y, m, 1, 0, 0))
        return QStringLiteral("* 기일경과 (당월,전월만 해당됨) ..... !");
    return {};
}

namespace {

// What the ledger row of a receipt's points holds, posted now.
LedgerPosting ReceiptLedgerPosting(Currency cstKey, Currency amount, Currency points)
{
    const QDateTime now = platform::Now();
    LedgerPosting p;
    p.cstKey = cstKey;
    p.amount = amount;
    p.points = points;
    p.date = now.toString(QStringLiteral("yyyyMMdd"));
    p.time = now.toString(QStringLiteral("HHmmss"));
    p.goods = CutWidth(QStringLiteral("고객점수추가(영수증)"), 30);
    p.person = LedgerCashierText();
    p.memo = CutWidth(QStringLiteral("Pos[%1]").arg(PosSettings.giSetPosNo), 30);
    p.kind = 1;
    // The running totals count sales, not returns.
    p.runningAmount = amount > Currency() ? amount : Currency();
    p.runningPoints = points > Currency() ? points : Currency();
    p.setLastDate = false;
    return p;
}

// A posting to the customer server as main notes it (PointsOpen): the receipt, its customer, and
// the ledger row that credits it.
struct PostingNote {
    int16_t year = 0, month = 0, day = 0;
    int32_t chtNo = 0;
    Currency cstKey;
    QString table;
    int32_t comNo = 0;
    QString date;
    int32_t no = 0;
    QString time;
    Currency amount, points;
    SqlArgs key() const { return {year, month, day, chtNo}; }
    // The key and this terminal: a note without a terminal comes from a file of before, the
    // terminal's own.
    SqlArgs ownKey() const { return {year, month, day, chtNo, int32_t(PosSettings.giSetPosNo)}; }
};

const QString kNoteWhere = QStringLiteral(" WHERE PopYear=? AND PopMon=? AND PopDay=? AND PopChtNo=?");
const QString kOwnNoteWhere = kNoteWhere + QStringLiteral(" AND (PopPosNo=? OR PopPosNo IS NULL)");

// The note on conn, in the caller's transaction: on main, that of the attach it stands for.
void PutNote(Connection& conn, const PostingNote& n)
{
    conn.execute(QStringLiteral("DELETE FROM PointsOpen") + kNoteWhere, n.key());
    conn.execute(QStringLiteral("INSERT INTO PointsOpen (PopYear, PopMon, PopDay, PopChtNo, PopCstKey, PopTable, PopComNo, "
                                "PopDate, PopNo, PopTime, PopAmount, PopPoints, PopPosNo) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {n.year, n.month, n.day, n.chtNo, n.cstKey, n.table, n.comNo, n.date, n.no, n.time, n.amount, n.points,
                  int32_t(PosSettings.giSetPosNo)});
}

// Takes this terminal's note away; one that stays is settled by the next try.
void DropNote(Connection& conn, const PostingNote& n)
{
    try {
        TransScope trans(conn);
        conn.execute(QStringLiteral("DELETE FROM PointsOpen") + kOwnNoteWhere, n.ownKey());
        trans.commit();
    } catch (const PosError& e) {
        qWarning().noquote() << "receipt points: the note stays:" << e.description();
    }
}

PostingNote ReadNote(const Recordset& rs)
{
    PostingNote n;
    n.year = int16_t(rs.getInt(QStringLiteral("PopYear")));
    n.month = int16_t(rs.getInt(QStringLiteral("PopMon")));
    n.day = int16_t(rs.getInt(QStringLiteral("PopDay")));
    n.chtNo = rs.getInt(QStringLiteral("PopChtNo"));
    n.cstKey = rs.getMoney(QStringLiteral("PopCstKey"));
    n.table = rs.getText(QStringLiteral("PopTable")).trimmed();
    n.comNo = rs.getInt(QStringLiteral("PopComNo"));
    n.date = rs.getText(QStringLiteral("PopDate")).trimmed();
    n.no = rs.getInt(QStringLiteral("PopNo"));
    n.time = rs.getText(QStringLiteral("PopTime")).trimmed();
    n.amount = rs.getMoney(QStringLiteral("PopAmount"));
    n.points = rs.getMoney(QStringLiteral("PopPoints"));
    return n;
}

// Whether main's receipt is attached to the noted customer.
bool Attached(Connection& main, const PostingNote& n)
{
    const Recordset rs = main.query(QStringLiteral("SELECT PctCstKey FROM PanChit") + FormatYymm(n.year, n.month)
                                        + QStringLiteral(" WHERE PctYear=? AND PctMon=? AND PctDay=? AND PctChtNo=?"),
                                    n.key());
    return !rs.eof() && CurNz(rs.value(0)) == n.cstKey;
}

// Whether the server holds the noted ledger row (its number, time, amounts and terminal).
bool Credited(Connection& server, const PostingNote& n)
{
    return server
               .query(QStringLiteral("SELECT count(*) FROM ") + n.table
                          + QStringLiteral(" WHERE CwjKey=? AND CwjDate=? AND CwjComNo=? AND CwjChtNo=? AND CwjWrttime=? "
                                           "AND CwjVelda=? AND CwjJumsu=? AND CwjSss1=1 AND CwjBigo=?"),
                      {n.cstKey, n.date, n.comNo, n.no, n.time, n.amount, n.points,
                       CutWidth(QStringLiteral("Pos[%1]").arg(PosSettings.giSetPosNo), 30)})
               .getInt(0)
           > 0;
}

// A link that answers: conn itself, or a new one to the same database when conn's is gone.
Connection Answering(Connection& conn)
{
    if (conn.probe(QStringLiteral("SELECT 1"), 4000) >= 0)
        return conn;
    Connection fresh;
    fresh.open(conn.connText(), ShareMode::Separate);
    return fresh;
}

// A note the terminal's own file kept before the notes went to main: one main did not attach goes,
// one it did moves to main (unless main notes it already) and then leaves the file, so that it is
// settled once, on main.
void MoveFileNotes(Connection& main, ReceiptPostingsFinished& out)
{
    if (!PosConn.isOpen() || PosConn.sharesWith(MainConn) || SchemaTableExists(PosConn, QStringLiteral("PointsOpen")) == 0)
        return;
    const Recordset notes = PosConn.query(QStringLiteral("SELECT * FROM PointsOpen ORDER BY PopYear, PopMon, PopDay, PopChtNo"));
    for (Recordset rs = notes; !rs.eof(); rs.moveNext()) {
        const PostingNote n = ReadNote(rs);
        if (!Attached(main, n)) {
            ++out.Dropped;
        } else {
            TransScope move(main);
            if (main.query(QStringLiteral("SELECT count(*) FROM PointsOpen") + kNoteWhere, n.key()).getInt(0) == 0)
                PutNote(main, n);
            move.commit();
        }
        TransScope gone(PosConn);
        PosConn.execute(QStringLiteral("DELETE FROM PointsOpen") + kNoteWhere, n.key());
        gone.commit();
    }
}

// This terminal's note settled under its claim on main (another settlement of it waits, then finds
// it gone), and the customer's row held on the server, so that a COMMIT of his still running there
// is waited for before the ledger is looked at. A posting credited anew is named in the note before
// the server's COMMIT: stopped between the two, the next settlement finds the row or credits it.
void SettleNote(Connection& main, std::optional<Connection>& server, const PostingNote& noted, ReceiptPostingsFinished& out)
{
    TransScope claim(main);
    SqlArgs claimArgs = noted.ownKey();
    claimArgs.insert(claimArgs.begin(), int32_t(PosSettings.giSetPosNo));
    if (main.execute(QStringLiteral("UPDATE PointsOpen SET PopPosNo=?") + kOwnNoteWhere, claimArgs) == 0)
        return;
    PostingNote n = ReadNote(main.query(QStringLiteral("SELECT * FROM PointsOpen") + kNoteWhere, noted.key()));
    // Main's COMMIT comes first: a receipt not attached was never credited.
    if (!Attached(main, n)) {
        main.execute(QStringLiteral("DELETE FROM PointsOpen") + kOwnNoteWhere, n.ownKey());
        claim.commit();
        ++out.Dropped;
        return;
    }
    if (CstServerState != 2 || !CstServerConn.isOpen())
        throw PosError(kErrDbClosed, QStringLiteral("통합고객 서버에 연결되어 있지 않습니다."));
    if (!server)
        server = Answering(CstServerConn);
    TransScope credit(*server);
    server->execute(QStringLiteral("UPDATE CstCode SET CcdKey=CcdKey WHERE CcdKey=?"), {n.cstKey});
    if (Credited(*server, n)) {
        main.execute(QStringLiteral("DELETE FROM PointsOpen") + kOwnNoteWhere, n.ownKey());
        claim.commit();
        ++out.Finished;
        return;
    }
    LedgerPosting p = ReceiptLedgerPosting(n.cstKey, n.amount, n.points);
    p.table = n.table;
    p.comNo = n.comNo;
    const LedgerResult lr = PostLedger(*server, p);
    if (!lr.written)
        throw PosError(kErrDbFail, QStringLiteral("통합고객 서버에 고객(%1)이 없습니다.").arg(n.cstKey.toString()));
    n.date = p.date;
    n.no = lr.chtNo;
    n.time = p.time;
    PutNote(main, n);
    claim.commit();
    credit.commit();
    DropNote(main, n);
    ++out.Finished;
}

} // namespace

ReceiptPostingsFinished FinishReceiptPostings()
{
    ReceiptPostingsFinished out;
    try {
        // Main gone and no note of before in the file: nothing to settle until main is back.
        if (!MainConn.isOpen()
            && (!PosConn.isOpen() || SchemaTableExists(PosConn, QStringLiteral("PointsOpen")) == 0
                || PosConn.query(QStringLiteral("SELECT count(*) FROM PointsOpen")).getInt(0) == 0))
            return out;
        Connection main = Answering(MainConn);
        if (SchemaTableExists(main, QStringLiteral("PointsOpen")) == 0)
            CreateCatalogueTable(main, QStringLiteral("PointsOpen"), QStringLiteral("PointsOpen"));
        MoveFileNotes(main, out);
        const Recordset notes = main.query(QStringLiteral("SELECT * FROM PointsOpen WHERE PopPosNo=? OR PopPosNo IS NULL "
                                                          "ORDER BY PopYear, PopMon, PopDay, PopChtNo"),
                                           {int32_t(PosSettings.giSetPosNo)});
        std::optional<Connection> server;
        for (Recordset rs = notes; !rs.eof(); rs.moveNext())
            SettleNote(main, server, ReadNote(rs), out);
    } catch (const PosError& e) {
        out.Error = e.description();
    }
    if (out.Finished > 0 || out.Dropped > 0 || !out.Error.isEmpty())
        qInfo().noquote() << "receipt points finished:" << out.Finished << "dropped:" << out.Dropped << out.Error;
    return out;
}

ReceiptPosting PostReceiptPoints(const PointsReceiptRec& r, const PointsCustomerRec& c, bool server)
{
    // A posting of this terminal left half done goes first: it may be this very receipt's.
    if (server)
        FinishReceiptPostings();
    LedgerPosting p = ReceiptLedgerPosting(c.key, r.amount, r.points);
    const QString yymm = FormatYymm(r.year, r.month);
    Connection& customers = server ? CstServerConn : MainConn;
    if (server) {
        p.table = QStringLiteral("CstWnjgT") + yymm;
        p.comNo = CstServerSettings.SupTrsNo;
    }
    TransScope main(MainConn);
    std::optional<TransScope> other;
    if (server)
        other.emplace(CstServerConn);
    // The receipt as loaded may have been taken by another terminal since: only a receipt still
    // unattached is taken, and then by this posting alone.
    const int taken = MainConn.execute(QStringLiteral("UPDATE PanChit") + yymm
                                           + QStringLiteral(" SET PctCstKey=? WHERE PctYear=? AND PctMon=? AND PctDay=? "
                                                            "AND PctChtNo=? AND COALESCE(PctCstKey,0)=0"),
                                       {c.key, r.year, r.month, r.day, r.chtNo});
    if (taken == 0)
        return ReceiptPosting::AlreadyRegistered;   // both roll back
    const LedgerResult posted = PostLedger(customers, p);
    if (!posted.written)
        return ReceiptPosting::CustomerGone;   // both roll back
    if (!server) {
        main.commit();
        return ReceiptPosting::Posted;
    }
    // Two COMMITs: main notes the posting in the attach's own transaction, so that a posting
    // stopped between them is finished by the next try.
    const PostingNote note{r.year, r.month, r.day, r.chtNo, c.key, p.table, *p.comNo, p.date, posted.chtNo, p.time,
                           r.amount, r.points};
    PutNote(MainConn, note);
    try {
        main.commit();
    } catch (const PosError& e) {
        // The note commits with the attach: one left unknown is settled by the next try.
        const std::optional<bool> attached =
            e.kind() == PosError::CommitInDoubt
                ? SettleCommitInDoubt(MainConn, [&](Connection& c) { return Attached(c, note); })
                : std::optional<bool>(false);
        if (attached.value_or(false) == false)
            throw;
    }
    try {
        other->commit();
    } catch (const PosError& e) {
        // Credited or not as the server tells it: a look at its rows alone would miss a COMMIT
        // still running there, and credit the points a second time.
        std::optional<bool> credited = false;
        if (e.kind() == PosError::CommitInDoubt)
            credited = SettleCommitInDoubt(CstServerConn, [&](Connection& c) { return Credited(c, note); });
        if (credited.value_or(false)) {
            DropNote(MainConn, note);
            return ReceiptPosting::Posted;
        }
        // The receipt is attached: the points go now if the server lets them, else at the next try
        // (and, unknown, only then).
        if (!credited || !FinishReceiptPostings().Error.isEmpty())
            throw PosError(e.number(), QStringLiteral("영수증은 등록했으나 통합고객 서버에 점수를 올리지 못했습니다. "
                                                      "다시 저장하면 이어서 올립니다: ")
                                           + e.description());
        return ReceiptPosting::Posted;
    }
    DropNote(MainConn, note);
    return ReceiptPosting::Posted;
}
