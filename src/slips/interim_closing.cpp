/*
 * Writes a cashier's interim closing to the terminal's database and reads saved ones back. A save
 * fills the global Tem records and inserts them in three steps, header, slip list and float
 * figures, within one transaction that is committed only if all three succeed. The caller supplies
 * the closing number, which NextTemChtNo can provide beforehand. The queries at the end list a
 * month's closings and fetch the float saved with one of them.
 */
#include "slips/interim_closing.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "slips/float_records.h"
#include "slips/slip_values.h"

#include <functional>

using namespace slips;

namespace {

// Runs one saving step; its failure becomes the step's message.
bool Step(const char* name, std::optional<QString>& failure, const std::function<void()>& step)
{
    // Turning the error into false lets the && chain in SaveInterimClosing stop at the first
    // failing step, with that step's name in the message, such as "[SaveTemDetail] :" and the
    // description.
    try {
        step();
        return true;
    } catch (const PosError& e) {
        failure = QStringLiteral("[") + QLatin1String(name) + QStringLiteral("] :") + e.description();
        return false;
    }
}

template <class R>
void InsertRow(const char* table, const R& r)
{
    // The values travel as bound arguments, so a quote in the memo cannot break the statement.
    const BoundSql s = InsertBound(QLatin1String(table), r);
    PosConn.execute(s.sql, s.args);
}

} // namespace

int32_t NextTemChtNo(const QString& dateText, Currency psnKey)
{
    Recordset rs;
    if (RsOpen(PosConn, rs, QStringLiteral("SELECT MAX(TemChtNo) AS TemChtNo FROM TemChit WHERE TemDate=? AND TemPsnKey=?"),
               {dateText, psnKey})
        == 0)
        return 1;
    // MAX over no matching rows still yields one row, holding NULL; CurNz makes that 0 and the
    // first closing gets 1. A highest number of 4 gives 5.
    return ToInt32(CurNz(rs.value(0))) + 1;
}

std::optional<QString> SaveInterimClosing(int32_t chtNo, const QString& memo, const ClosingMonthsRec& months,
                                          const QDateTime& now)
{
    // The records are global, so clearing them keeps values of an earlier save out of fields not
    // set below.
    ClearTemChitRec();
    ClearTemDetailRec();
    ClearTemInitGumRec();
    const Currency psnKey = LoginUser.LogPsnKey;
    std::optional<QString> failure;
    try {
        // A failure here returns at once, because there is no transaction to roll back yet.
        PosConn.beginTrans();
    } catch (const PosError& e) {
        return QStringLiteral("[SaveTemChit] :") + e.description();
    }
    // The order matters: the two later steps take their date from TemChitRec, which the first one
    // fills.
    const bool saved =
        Step("SaveTemChit", failure,
             [&] {
                 TemChitRec.TemChtNo = chtNo;
                 TemChitRec.TemDate = now.toString(QStringLiteral("yyyyMMdd"));
                 TemChitRec.TemTime = now.toString(QStringLiteral("HHmmss"));
                 TemChitRec.TemPsnKey = psnKey;
                 // The second trim is for the cut, which can end just after a space: if the 30th
                 // byte kept is a space, 29 bytes are stored.
                 TemChitRec.TemBigo = CutWidth(memo.trimmed(), kTemBigoBytes).trimmed();
                 InsertRow("TemChit", TemChitRec);
             })
        && Step("SaveTemDetail", failure,
                [&] {
                    // Every month slot of the closing: the live closing counts them all.
                    int32_t seq = 0;
                    // seq is declared outside this loop, so numbering runs on across months: three
                    // slips in one table and two in the next give 1 to 5.
                    for (const QString& yymm : months.existing()) {
                        Recordset rs;
                        // A table name cannot be a bound argument, so the month is joined into the
                        // text; only the cashier key is bound.
                        RsOpen(PosConn, rs,
                               QStringLiteral("SELECT PctDate, PctChtNo FROM PanChitT") + yymm
                                   + QStringLiteral(" WHERE PctPsnKey=? AND PctSss3=0 ORDER BY PctDate, PctChtNo"),
                               {psnKey});
                        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                            ClearTemDetailRec();
                            TemDetailRec.TmdDate = TemChitRec.TemDate;
                            TemDetailRec.TmdPsnKey = psnKey;
                            TemDetailRec.TmdChtNo = chtNo;
                            TemDetailRec.TmdSeq = ++seq;
                            TemDetailRec.TmdPctDate = StrNz(rs.value(0));
                            TemDetailRec.TmdPctChtNo = ToInt32(CurNz(rs.value(1)));
                            InsertRow("TemDetail", TemDetailRec);
                        }
                    }
                })
        && Step("SaveTemInitGum", failure, [&] {
               TemInitGumRec.TmiDate = TemChitRec.TemDate;
               TemInitGumRec.TmiPsnKey = psnKey;
               TemInitGumRec.TmiChtNo = chtNo;
               const FloatTotals f = QueryFloatTotals(psnKey, PosSettings.giSetPosNo);
               TemInitGumRec.TmiIntDate = f.floatDate;
               TemInitGumRec.TmiIntTime = f.floatTime;
               TemInitGumRec.TmiInitGum = f.initGum;
               TemInitGumRec.TmiMidGum = f.midGum;
               InsertRow("TemInitGum", TemInitGumRec);
           });
    // A failed commit is reported under the header's name, since no step failed. If the rollback
    // fails, the step's own message is kept, as it tells the actual cause.
    try {
        if (saved) {
            PosConn.commitTrans();
            return std::nullopt;
        }
        PosConn.rollbackTrans();
    } catch (const PosError& e) {
        if (!failure)
            failure = QStringLiteral("[SaveTemChit] :") + e.description();
    }
    return failure;
}

std::vector<TemChitLine> QueryTemChits(const QString& yyyymm, Currency psnKey)
{
    Recordset rs;
    // Dates are compared as yyyymmdd text, so day 31 works as the upper end for shorter months
    // too: 20240231 sorts after 20240229.
    RsOpen(PosConn, rs,
           QStringLiteral("SELECT TemDate, TemTime, TemChtNo, TemBigo FROM TemChit "
                          "WHERE TemDate BETWEEN ? AND ? AND TemPsnKey=? ORDER BY TemDate, TemChtNo"),
           {yyyymm + QStringLiteral("01"), yyyymm + QStringLiteral("31"), psnKey});
    std::vector<TemChitLine> lines;
    // TemChitLine has the memo before the number, hence column 3 is read before column 2.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        lines.push_back({StrNz(rs.value(0)), StrNz(rs.value(1)), StrNz(rs.value(3)), ToInt32(CurNz(rs.value(2)))});
    return lines;
}

FloatTotals QueryTemFloat(const InterimKey& key, Currency psnKey)
{
    FloatTotals f;
    Recordset rs;
    if (RsOpen(PosConn, rs,
               QStringLiteral("SELECT TmiIntDate, TmiIntTime, TmiInitGum, TmiMidGum FROM TemInitGum "
                              "WHERE TmiDate=? AND TmiChtNo=? AND TmiPsnKey=?"),
               {key.temDate, key.temChtNo, psnKey})
        > 0) {
        f.floatDate = StrNz(rs.value(0));
        f.floatTime = StrNz(rs.value(1));
        f.initGum = CurNz(rs.value(2));
        f.midGum = CurNz(rs.value(3));
    }
    return f;
}
