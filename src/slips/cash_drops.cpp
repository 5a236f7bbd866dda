/*
 * Lists, saves and retires cash drops in InitGumLog. QueryMidInput hands out each row's key, which
 * DeleteMidInput needs to find the row again. Deleting just moves IntGuBun1 from 2 to 3, so the
 * row leaves the list and the drop total but stays in the table. The query lets errors through,
 * while the two writers return a PosError.
 */
#include "slips/cash_drops.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "slips/drawer_cash.h"
#include "slips/slip_values.h"

using namespace slips;

MidInputList QueryMidInput(const ClosingMonthsRec& months, Currency psnKey, int32_t posNo)
{
    MidInputList out;
    Recordset rs;
    // The values are read by position below, so the column order here and the indexes 0 to 8 must
    // change together.
    RsOpen(PosConn, rs,
           QStringLiteral(" SELECT A.IntWrtDate, A.IntWrtTime, A.IntInitGum, A.IntHab, A.IntNGum, A.IntMidGum, "
                          "        A.IntDate, A.IntPosNo, A.IntSeqNo "
                          " FROM   InitGumLog A "
                          " WHERE  A.IntPosNo=? AND A.IntPsnKey=? AND A.IntGuBun1=2 "
                          " ORDER BY A.IntWrtDate NULLS FIRST, A.IntWrtTime NULLS FIRST, A.IntDate, A.IntSeqNo"),
           {posNo, psnKey});
    out.lines.reserve(size_t(rs.recordCount()));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        MidInputLine l;
        l.wrtDate = StrNz(rs.value(0));
        l.wrtTime = StrNz(rs.value(1));
        l.initGum = CurNz(rs.value(2));
        l.hab = CurNz(rs.value(3));
        l.nGum = CurNz(rs.value(4));
        l.midGum = CurNz(rs.value(5));
        l.intDate = StrNz(rs.value(6));
        l.intPosNo = ToInt32(CurNz(rs.value(7)));
        l.intSeqNo = ToInt32(CurNz(rs.value(8)));
        // Summed from the listed rows, so total and list agree: drops of 50000 and 30000 give
        // 80000.
        out.midGum += l.midGum;
        out.lines.push_back(std::move(l));
    }
    RsClose(rs);

    // The same open slips and collections as the cashier's closing counts: card sales, credit and
    // gift certificates are not cash in the drawer, a collection's cash is.
    const SlipSums sums = QuerySlipSums(months, psnKey);
    const CollectionTotals collected = QueryCollectionTotals(months, psnKey);
    out.hab = sums.PctHab;
    if (RsOpen(PosConn, rs, QStringLiteral("SELECT IntInitGum FROM InitGum WHERE IntPosNo=? AND IntPsnKey=?"),
               {posNo, psnKey})
        > 0)
        out.initGum = CurNz(rs.value(0));
    // Needs the complete drop total, so it must come after the loop.
    out.nowGum = DrawerCash(out.initGum, sums, collected.oiMoney, out.midGum);
    return out;
}

// The work date goes to IntDate and the clock to IntWrtDate and IntWrtTime, so a drop saved after
// midnight can carry two different dates.
std::optional<PosError> SaveMidInput(const QString& workDateText, const MidInputFigures& f, const QDateTime& now)
{
    try {
        const int32_t posNo = PosSettings.giSetPosNo;
        // Opened before the number is read, so that reading and insert belong to one transaction.
        TransScope trans(PosConn);
        // One above the highest number of the day and terminal, whoever wrote it.
        Recordset rs;
        RsOpen(PosConn, rs, QStringLiteral("SELECT MAX(IntSeqNo) AS IntSeqNo FROM InitGumLog WHERE IntDate=? AND IntPosNo=?"),
               {workDateText, posNo});
        // MAX over no rows yields one row holding null, which CurNz turns into 0, so the first
        // drop gets 1. Deleted rows count as well: after 5 is deleted the next is still 6.
        const int32_t seqNo = rs.eof() ? 1 : ToInt32(CurNz(rs.value(0))) + 1;
        RsClose(rs);
        // The work date must be yyyymmdd, as its parts are cut by position. The closing literal 2
        // makes the row active.
        PosConn.execute(
            QStringLiteral("INSERT INTO InitGumLog(IntYear, IntMon, IntDay, IntDate, IntSeqNo, IntPosNo, IntPsnKey, "
                           "IntInitGum, IntHab, IntNGum, IntMidGum, IntWrtDate, IntWrtTime, IntGuBun, IntGuBun1) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,0,2)"),
            {workDateText.left(4).toInt(), workDateText.mid(4, 2).toInt(), workDateText.mid(6, 2).toInt(), workDateText,
             seqNo, posNo, LoginUser.LogPsnKey, f.initGum, f.hab, f.nowGum, f.midGum,
             now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("HHmmss"))});
        trans.commit();
    } catch (const PosError& e) {
        return e;
    }
    return std::nullopt;
}

std::optional<PosError> DeleteMidInput(const MidInputLine& line, Currency psnKey)
{
    try {
        TransScope trans(PosConn);
        // The test for IntGuBun1=2 makes a repeated delete change nothing; that too returns
        // nullopt.
        PosConn.execute(QStringLiteral("UPDATE InitGumLog SET IntGuBun1=3 "
                                       "WHERE IntDate=? AND IntPosNo=? AND IntSeqNo=? AND IntPsnKey=? AND IntGuBun1=2"),
                        {line.intDate, line.intPosNo, line.intSeqNo, psnKey});
        trans.commit();
    } catch (const PosError& e) {
        return e;
    }
    return std::nullopt;
}
