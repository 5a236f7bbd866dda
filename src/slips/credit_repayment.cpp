/*
 * Books the repayment of a credit sale in the customer ledger and reads the points figures of a
 * slip's tender list. WriteCreditRepayment takes its values from the global PanChitRec and
 * PanListRec, so both must hold the slip before the call. It finds the ledger number and inserts
 * the row under one savepoint.
 */
#include "slips/credit_repayment.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/services.h"
#include "slips/sale_records.h"

namespace {

// Values are bound by position, so this column list and the arguments in WriteCreditRepayment must
// change together.
const QString kLedgerInsert = QStringLiteral(
    "Insert into CstWnjg (CwjKey, CwjYear, CwjMon, CwjDay, CwjDate, CwjChtNo, CwjGdsKey, CwjGods, CwjPsn, "
    "CwjYVelda, CwjYJumsu, CwjRVelda, CwjVelda, CwjJumsu, CwjNVelda, CwjNJumsu, CwjWrtdate, CwjWrttime, "
    "CwjBigo, CwjSss1, CwjSss2, CwjSss3, CwjSss4, CwjSss5) "
    "Values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

// The start is counted from zero: from "20240307", start 4 and length 2 give 3.
int DatePart(const QString& date, int from, int length)
{
    return ToInt32(CurNz(date.mid(from, length)));
}

} // namespace

QString LedgerCashierText()
{
    return CutWidth(TrimBlanks(CutWidth(LoginUser.LogID, 10)) + u'(' + TrimBlanks(CutWidth(LoginUser.PcdName, 10))
                        + u')',
                    30);
}

int32_t NextLedgerNo(Connection& conn, Currency cstKey, const QString& date)
{
    const Recordset rs = conn.query(QStringLiteral("Select CwjChtNo From CstWnjg Where CwjKey=? And CwjDate=? "
                                                   "Order by CwjKey, CwjDate, CwjChtNo"),
                                    {cstKey, date});
    int32_t next = 1;
    // The search relies on the ascending order of the query: stored numbers 1, 2 and 4 stop it at
    // 4 and give 3. Without rows the result is 1.
    for (Recordset r = rs; !r.eof(); r.moveNext()) {
        if (r.getInt(0) != next)
            break;
        ++next;
    }
    return next;
}

bool WriteCreditRepayment()
{
    const PanChitRow& c = PanChitRec;
    const PanListRow& l = PanListRec;
    // The date is a text column: it is compared and stored as text on both engines.
    const QString date = c.PctWrtdate;
    const std::optional<PosError> failed = RunUnderSavepoint(MainConn, [&] {
        const int32_t no = NextLedgerNo(MainConn, c.PctCstKey, date);
        // The earlier balances are worked back from the slip: PclGum03 of 1,500 less PclGum01 of
        // 200 stores 1,300 as CwjYVelda. CwjYJumsu comes from PclGum04 and PclGum02 in the same
        // way.
        MainConn.execute(kLedgerInsert,
                         {c.PctCstKey, DatePart(date, 0, 4), DatePart(date, 4, 2), DatePart(date, 6, 2), date, no, 0,
                          CutWidth(QStringLiteral("외상입금처리"), 30), LedgerCashierText(), l.PclGum03 - l.PclGum01,
                          l.PclGum04 - l.PclGum02, 0, l.PclGum01, l.PclGum02, l.PclGum03, l.PclGum04, date,
                          c.PctWrttime, CutWidth(QStringLiteral("POS[%1]").arg(PosSettings.giSetPosNo), 30), 0, 0, 0,
                          0, 0});
    });
    if (!failed)
        return true;
    platform::MsgBox(QStringLiteral("기록중 오류발생...... !"), platform::vbOKOnly, QStringLiteral("확인"));
    return false;
}

void ReadChitTenderList(const QString& workDateText, int32_t chtNo, Currency& base, Currency& points)
{
    // The table suffix is cut from the work date: "20240307" reads PanList2403.
    const Recordset rs = MainConn.query(QStringLiteral("Select PclGum01, PclGum02 From PanList") + workDateText.mid(2, 4)
                                            + QStringLiteral(" Where PclDate=? And PclChtNo=?"),
                                        {workDateText, chtNo});
    if (rs.eof())
        return;
    base = rs.getMoney(0);
    points = rs.getMoney(1);
}
