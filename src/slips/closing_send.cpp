#include "slips/closing_send.h"

#include "core/daily_log.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "slips/audit_records.h"
#include "slips/float_records.h"
#include "slips/hold_records.h"
#include "slips/slip_values.h"

#include <QHash>
#include <QPair>
#include <optional>
#include <vector>

using namespace slips;

namespace {

// "as a whole number": the nearest 32-bit integer, halves to even.
int32_t Whole(Currency v)
{
    return ToInt32(v);
}

// Rolls back one level of conn's transaction; a failure here changes nothing more for the caller.
void QuietRollback(Connection& conn)
{
    try {
        if (conn.transDepth() > 0)
            conn.rollbackTrans();
    } catch (const PosError&) {
    }
}

// After a local COMMIT whose answer was lost: whether the close it carried is on the terminal (its
// float-log closing row, InitGumLogRec). Told that nothing was closed, the cashier would close the
// closed shift again, and a second summary of 0 would follow the first.
bool LocalCloseStored(const PosError& e)
{
    if (e.kind() != PosError::CommitInDoubt)
        return false;
    const InitGumLogRow& g = InitGumLogRec;
    return SettleCommitInDoubt(PosConn, [&](Connection& c) {
        return c.query(QStringLiteral("SELECT count(*) FROM InitGumLog WHERE IntDate=? AND IntPosNo=? AND IntSeqNo=? "
                                      "AND IntGuBun=1 AND IntWrtDate=? AND IntWrtTime=?"),
                       {BoundValue(g.IntDate), BoundValue(g.IntPosNo), BoundValue(g.IntSeqNo), BoundValue(g.IntWrtDate),
                        BoundValue(g.IntWrtTime)})
                   .getInt(0)
            > 0;
    }).value_or(false);
}

// The closing's audit row as filled now, before any database numbers it.
PosLogsRow TerminatePosLogRow(int32_t row, int16_t kind, const QString& text1, int32_t chtNo)
{
    PosLogsRow r = MakePosLogsRow(row, kind, text1, QString(), QString());
    r.PlgChtNo = chtNo;
    return r;
}

// Numbers and stores r in its month's table on conn, in one round trip; PosLogsRec ends as stored.
void InsertPosLogRow(Connection& conn, PosLogsRow r)
{
    const BoundSql insert = PosLogsInsNextSeqBound(r, 1);
    const Recordset rs = conn.queryKept(insert.sql + QStringLiteral(" RETURNING PlgSeq"), insert.args);
    r.PlgSeq = PosLogsSeqFrom(rs.eof() ? QVariant() : rs.value(0), 1);
    PosLogsRec = r;
}

// The main database is out of reach (or the answer to a COMMIT was lost): an audit row it did not
// surely take is kept on the terminal, unsent, for the next login's upload, which sends it once.
bool KeepAuditLocally(const PosError& e)
{
    if (MainConn.sharesWith(PosConn))
        return false;
    switch (e.kind()) {
    case PosError::ConnectionLost:
    case PosError::NotConnected:
    case PosError::CommitInDoubt:
        WriteLog(12, QStringLiteral("closing audit rows kept for the upload: ") + e.description());
        return true;
    default:
        return false;
    }
}

void EnsureLocalPosLogsMonth(int16_t yymm)
{
    if (!ExistsPosLogsTable(QString(), yymm, 1))
        CreatePosLogsTable(QString(), yymm, 1);
}

} // namespace

void SetTerminateSendData(const ResetInputs& in, const QDateTime& now)
{
    ClearTemDataRec();
    TemDataRow& r = TemDataRec;
    const TerminateTotals& t = in.dec;
    r.TemDate = now.toString(QStringLiteral("yyyyMMdd"));
    r.TemYear = int16_t(r.TemDate.left(4).toInt());
    r.TemMon = int16_t(r.TemDate.mid(4, 2).toInt());
    r.TemDay = int16_t(r.TemDate.mid(6, 2).toInt());
    r.TemChtNo = 1;
    r.TemPosNo = PosSettings.giSetPosNo;
    r.TemPsnKey = LoginUser.LogPsnKey;
    r.TemHab = t.txtPctHab;
    r.TemJaSangpum = t.txtPclJa;
    r.TemTaSangpum = t.txtPclTa;
    r.TemCoin = t.txtPclGum06;
    r.TemPoint = t.txtPclGum05;
    r.TemCard = t.txtPctCard;
    r.TemOisang = t.txtPctOiSang;
    r.TemCSobi = t.txtPctCSobi;
    r.TemMnsHab = t.txtBanGum;
    r.TemMoney = r.TemHab - r.TemCard - r.TemOisang - r.TemCSobi;
    r.TemSss6 = Whole(t.txtOiMoney);
    r.TemSss7 = Whole(t.txtOiCard);
    r.TemMnyInitGum = t.txtInitGum;
    r.TemMnyDpsGum = t.txtMidGum;
    r.TemMnyInGum = r.TemMoney + Currency::fromInt(r.TemSss6) - r.TemJaSangpum - r.TemTaSangpum + r.TemCoin
        - r.TemPoint;
    r.TemMnyNowGum = r.TemMnyInitGum + r.TemMnyInGum - r.TemMnyDpsGum;
    r.TemSss8 = Whole(r.TemCard + Currency::fromInt(r.TemSss7));
    r.TemStDate = in.floatDate;
    r.TemStTime = in.floatTime;
    r.TemWrtDate = r.TemDate;
    r.TemWrtTime = now.toString(QStringLiteral("HHmmss"));
}

int32_t InsertTemDataRow(Connection& conn)
{
    const TemDataRow& r = TemDataRec;
    // The same closing sent before (a retry after a COMMIT whose answer was lost): sent once. Its
    // total too: another closing of the cashier within the same second is another row. So is the
    // same shift closed again (its float's moment and its total), as a terminal whose file was
    // restored from a copy taken before its closing does: the store's books hold a shift once.
    SqlArgs args{BoundValue(r.TemPosNo),   BoundValue(r.TemPsnKey),  BoundValue(r.TemHab),
                 BoundValue(r.TemYear),    BoundValue(r.TemMon),     BoundValue(r.TemDay),
                 BoundValue(r.TemWrtDate), BoundValue(r.TemWrtTime)};
    QString sameShift;
    if (!r.TemStDate.trimmed().isEmpty() && !r.TemStTime.trimmed().isEmpty()) {
        sameShift = QStringLiteral(" OR (TemStDate=? AND TemStTime=?)");
        args.push_back(BoundValue(r.TemStDate));
        args.push_back(BoundValue(r.TemStTime));
    }
    Recordset rs;
    if (RsOpen(conn, rs,
               QStringLiteral(" SELECT TemChtNo FROM TemData WHERE TemPosNo=? AND TemPsnKey=? AND TemHab=? "
                              "   AND ((TemYear=? AND TemMon=? AND TemDay=? AND TemWrtDate=? AND TemWrtTime=?)")
                   + sameShift + QStringLiteral(") ORDER BY TemChtNo LIMIT 1"),
               args)
        > 0)
        return ToInt32(CurNz(rs.value(0)));
    int32_t number = r.TemChtNo;
    for (;;) {
        if (RsOpen(conn, rs,
                   QStringLiteral(" SELECT TemChtNo FROM TemData WHERE TemYear=? AND TemMon=? AND TemDay=? AND TemChtNo=?"),
                   {BoundValue(r.TemYear), BoundValue(r.TemMon), BoundValue(r.TemDay), BoundValue(number)})
            == 0)
            break;
        number = ToInt32(CurNz(rs.value(0))) + 1;
    }
    RsClose(rs);
    TemDataRow row = r;
    row.TemChtNo = number;
    const BoundSql insert = InsertBound(QStringLiteral("TemData"), row);
    conn.execute(insert.sql, insert.args);
    return number;
}

void SaveTerminateSteps(const ResetInputs& in, const QDateTime& now)
{
    const int16_t posNo = PosSettings.giSetPosNo;
    const Currency psnKey = LoginUser.LogPsnKey;
    ClearInitGumLogRec();
    PosConn.execute(QStringLiteral("DELETE FROM InitGum WHERE IntPosNo=? AND IntPsnKey=?"),
                    {BoundValue(posNo), BoundValue(psnKey)});
    for (const QString& yymm : in.months.existing()) {
        PosConn.execute(QStringLiteral("UPDATE PanChitT") + yymm + QStringLiteral(" SET PctSss3=1 WHERE PctPsnKey=?"),
                        {BoundValue(psnKey)});
        PosConn.execute(QStringLiteral("UPDATE PanListT") + yymm + QStringLiteral(" SET PclSss1=1 WHERE PclPsnKey=?"),
                        {BoundValue(psnKey)});
    }
    InitGumLogRow& g = InitGumLogRec;
    g.IntYear = int16_t(in.workDateText.left(4).toInt());
    g.IntMon = int16_t(in.workDateText.mid(4, 2).toInt());
    g.IntDay = int16_t(in.workDateText.mid(6, 2).toInt());
    g.IntDate = in.workDateText;
    g.IntPosNo = posNo;
    g.IntPsnKey = psnKey;
    const TerminateTotals& t = in.plain;
    g.IntInitGum = t.txtInitGum;
    g.IntHab = t.txtPctHab;
    g.IntNGum = t.txtNowMoney;
    g.IntBGum = t.txtNowMoney;
    g.IntMidGum = t.txtMidGum;
    g.IntMoney = t.txtPctMoney;
    g.IntCard = t.txtPctCard;
    g.IntCSobi = t.txtPctCSobi;
    g.IntOiSang = t.txtPctOiSang;
    g.IntWrtDate = now.toString(QStringLiteral("yyyyMMdd"));
    g.IntWrtTime = now.toString(QStringLiteral("HHmmss"));
    g.IntGuBun = 1;
    g.IntGuBun1 = 0;
    Recordset rs;
    const int rows = RsOpen(PosConn, rs,
                            QStringLiteral("SELECT MAX(IntSeqNo) AS IntSeqNo FROM InitGumLog WHERE IntDate=? AND IntPosNo=?"),
                            {BoundValue(g.IntDate), BoundValue(posNo)});
    g.IntSeqNo = rows == 0 ? int16_t(1) : int16_t(ToInt16(CurNz(rs.value(0))) + 1);
    RsClose(rs);
    const BoundSql insert = InsertBound(QStringLiteral("InitGumLog"), g);
    PosConn.execute(insert.sql, insert.args);
    // After the insert: the new closing row (IntGuBun1 0) stays as it is.
    PosConn.execute(QStringLiteral("UPDATE InitGumLog SET IntGuBun1=1 WHERE IntPsnKey=? AND (IntGuBun1 IS NULL OR IntGuBun1=2)"),
                    {BoundValue(psnKey)});
}

ClosingSendOutcome SendAndSaveTerminate(const ResetInputs& in, const QDateTime& now)
{
    ClosingSendOutcome out;
    // Offline both names are one local database: one transaction holds the summary and the close.
    const bool shared = MainConn.sharesWith(PosConn);
    try {
        SetTerminateSendData(in, now);
        MainConn.beginTrans();
    } catch (const PosError& e) {
        out.error = e;
        return out;
    }
    try {
        InsertTemDataRow(MainConn);
    } catch (const PosError& e) {
        QuietRollback(MainConn);
        out.error = e;
        return out;
    }
    int32_t localCopy = 0;
    bool localBegun = false;
    try {
        PosConn.beginTrans();
        localBegun = true;
        SaveTerminateSteps(in, now);
        // A copy for the upload, in case the main COMMIT below fails or its answer is lost.
        if (!shared)
            localCopy = InsertTemDataRow(PosConn);
        localBegun = false;
        PosConn.commitTrans();
    } catch (const PosError& e) {
        if (localBegun)
            QuietRollback(PosConn);
        if (localBegun || !LocalCloseStored(e)) {
            QuietRollback(MainConn);
            out.result = ClosingSendOutcome::LocalFailed;
            out.error = e;
            return out;
        }
    }
    try {
        MainConn.commitTrans();
    } catch (const PosError& e) {
        out.error = e;
        if (shared) {
            // The one COMMIT of the local database: nothing is closed, unless its lost answer hid it.
            out.result = LocalCloseStored(e) ? ClosingSendOutcome::Closed : ClosingSendOutcome::LocalFailed;
            return out;
        }
        out.result = ClosingSendOutcome::Closed;
        out.keptForUpload = true;
        WriteLog(12, QStringLiteral("closing summary kept for the upload: ") + e.description());
        return out;
    }
    out.result = ClosingSendOutcome::Closed;
    if (!shared) {
        try {
            PosConn.execute(QStringLiteral("DELETE FROM TemData WHERE TemYear=? AND TemMon=? AND TemDay=? AND TemChtNo=?"),
                            {BoundValue(TemDataRec.TemYear), BoundValue(TemDataRec.TemMon),
                             BoundValue(TemDataRec.TemDay), BoundValue(localCopy)});
        } catch (const PosError& e) {
            // The upload finds the copy already on the server and does not send it again.
            WriteLog(12, QStringLiteral("closing summary copy left for the upload: ") + e.description());
        }
    }
    return out;
}

void WriteTerminatePosLog(int32_t row, int16_t kind, const QString& text1, int32_t chtNo)
{
    PosLogsRec = TerminatePosLogRow(row, kind, text1, chtNo);
    EnsurePosLogsMonth(PosLogsMonth(PosLogsRec));
    InsertPosLogRow(MainConn, PosLogsRec);
}

void PurgeHeldSales(int16_t posNo, Currency psnKey)
{
    struct Held {
        QString date;
        int32_t chtNo = 0;
        QStringList lines;
    };
    std::vector<Held> held;
    Recordset rs;
    RsOpen(PosConn, rs,
           QStringLiteral("SELECT * FROM WatChitT WHERE WctPosNo=? AND WctPsnKey=? ORDER BY WctDate, WctChtNo"),
           {BoundValue(posNo), BoundValue(psnKey)});
    QHash<QPair<QString, int32_t>, size_t> byKey;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ClearWatChitRec();
        ReadWatChitRec(rs);
        byKey.insert({WatChitRec.WctDate.trimmed(), WatChitRec.WctChtNo}, held.size());
        held.push_back({WatChitRec.WctDate.trimmed(), WatChitRec.WctChtNo, {}});
    }
    if (held.empty())
        return;
    // Every line of these held sales at once, each sale's lines in their order.
    RsOpen(PosConn, rs,
           QStringLiteral("SELECT G.* FROM WatGodsT G JOIN WatChitT W ON G.WcgDate=W.WctDate AND G.WcgChtNo=W.WctChtNo "
                          "WHERE W.WctPosNo=? AND W.WctPsnKey=? ORDER BY G.WcgDate, G.WcgChtNo, G.WcgSeqNo"),
           {BoundValue(posNo), BoundValue(psnKey)});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const auto it = byKey.find({rs.getText(QStringLiteral("WcgDate")).trimmed(), rs.getInt(QStringLiteral("WcgChtNo"))});
        if (it == byKey.end())
            continue;
        Held& h = held[it.value()];
        const int j = int(h.lines.size()) + 1;
        if (j > 150)
            continue;
        if (j == 1)
            ClearWatGodsRec();
        ReadWatGodsRec(rs, j);
        h.lines << QString::number(j) + u',' + WatGodsRec.WcgGdsKey[j].toString() + u',' + WatGodsRec.WcgSu[j].toString()
                       + u',' + WatGodsRec.WcgDanga[j].toString() + u',' + WatGodsRec.WcgGum[j].toString();
    }
    RsClose(rs);
    // The audit rows first, all in one transaction: a held sale is never gone without its row.
    std::vector<PosLogsRow> rows;
    for (const Held& h : held)
        if (!h.lines.isEmpty())
            rows.push_back(TerminatePosLogRow(1, kLogClosingHoldRemoved, h.lines.join(u';'), h.chtNo + 8000));
    bool keptLocally = false;
    if (!rows.empty()) {
        try {
            TransScope trans(MainConn);
            for (const PosLogsRow& r : rows) {
                EnsurePosLogsMonth(PosLogsMonth(r));
                InsertPosLogRow(MainConn, r);
            }
            trans.commit();
        } catch (const PosError& e) {
            // The shift is closed already: the rows go up later with the held sales' removal.
            if (!KeepAuditLocally(e))
                throw;
            keptLocally = true;
            for (const PosLogsRow& r : rows)
                EnsureLocalPosLogsMonth(PosLogsMonth(r));
        }
    }
    // Then the held sales, whole, in one transaction (with their rows when kept here).
    TransScope trans(PosConn);
    if (keptLocally)
        for (const PosLogsRow& r : rows)
            InsertPosLogRow(PosConn, r);
    for (const Held& h : held) {
        const SqlArgs key{BoundValue(h.date), BoundValue(h.chtNo)};
        PosConn.executeKept(QStringLiteral("DELETE FROM WatChitT WHERE WctDate=? AND WctChtNo=?"), key);
        PosConn.executeKept(QStringLiteral("DELETE FROM WatGodsT WHERE WcgDate=? AND WcgChtNo=?"), key);
        PosConn.executeKept(QStringLiteral("DELETE FROM WatGodsTSpeed WHERE WcgSDate=? AND WcgSChtNo=?"), key);
    }
    trans.commit();
}

void WriteResetLogRow(Currency initGum, Currency pctHab, Currency nowMoney)
{
    // The same row, to the second, goes to either database: the upload knows a copy by it.
    const PosLogsRow r = TerminatePosLogRow(1, kLogClosingReset,
                                            initGum.toString() + u',' + pctHab.toString() + u',' + nowMoney.toString(),
                                            WatChitRec.WctChtNo + 8000);
    PosLogsRec = r;
    try {
        EnsurePosLogsMonth(PosLogsMonth(r));
        InsertPosLogRow(MainConn, r);
    } catch (const PosError& e) {
        if (!KeepAuditLocally(e))
            throw;
        EnsureLocalPosLogsMonth(PosLogsMonth(r));
        InsertPosLogRow(PosConn, r);
    }
}
