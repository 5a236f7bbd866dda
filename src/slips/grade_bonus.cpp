/*
 * Works out the extra points a member's grade earns on a sale. LoadGradeBonusTable fills the
 * shared table from the settings, and UpgradeCustomerGrade later takes the current customer's row
 * from it, adds the percentage premium and the fixed add-on, and records both in PanListRec. Where
 * a grade limits its add-ons, the customer's stored counter is read, advanced and written back on
 * the connection that CstServerState selects. The table must be loaded beforehand, and the call
 * must come before a transaction is opened on that connection.
 */
#include "slips/grade_bonus.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_records.h"

#include <functional>

std::array<GradeBonusRow, 5> GradeBonusTable;

void ClearGradeBonusTable()
{
    GradeBonusTable = {};
}

namespace {

int16_t Fit16(int32_t v)
{
    // Out of range becomes 0, which switches the setting off; a plain cast would wrap, turning
    // 70000 into 4464.
    return v < INT16_MIN || v > INT16_MAX ? int16_t(0) : int16_t(v);
}

QString TwoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

void LoadGradeBonusTable()
{
    std::function<int32_t(const QString&)> read;
    switch (CstServerState) {
    case 0: read = GetRegInt; break;
    case 1: read = GetRegTsInt; break;
    case 2: read = GetRegIntSrv; break;
    default: return;
    }
    for (int level = 0; level <= 4; ++level) {
        const QString grade = TwoDigits(level);
        GradeBonusRow row;
        row.Selt = Fit16(read(QStringLiteral("PosCstPointUpSelt") + grade));
        // The other three settings are read only for a grade that is switched on. The else branch
        // also clears Selt, so a stored 2 does not remain in the table.
        if (row.Selt == 1) {
            row.Multi = Fit16(read(QStringLiteral("PosCstPointUpMulti") + grade));
            row.Add = Fit16(read(QStringLiteral("PosCstPointUpAdd") + grade));
            row.Cnt = Fit16(read(QStringLiteral("PosCstPointUpCnt") + grade));
        } else {
            row = {};
        }
        GradeBonusTable[std::size_t(level)] = row;
    }
}

GradeBonusRow GradeBonusFor(int16_t degree)
{
    if (degree < 0 || degree > 4)
        return {};
    const GradeBonusRow& row = GradeBonusTable[std::size_t(degree)];
    return row.Selt == 1 ? row : GradeBonusRow{};
}

Currency GradePremium(int16_t multi, Currency points, Currency roundingAdd)
{
    // Without this, a sale of zero points would still earn the rounding constant whenever that is
    // 1 or more.
    if (points.isZero())
        return Currency();
    const Currency share = Currency::fromDouble((points * int64_t(multi)).toDouble() / 100.0);
    // The constant is applied away from zero before the cut, so a return mirrors its sale: 3
    // percent of 250 with 0.5 is 7.5 + 0.5 = 8, and of -250 it is -8.
    return (points > Currency() ? share + roundingAdd : share - roundingAdd).truncate();
}

GradeCounterStep NextGradeCounter(const QString& dayKey, Currency stored, bool found, int16_t limit)
{
    // The column is a number and loses its leading zero, so it is padded back to six digits: 30502
    // becomes 030502, the second grant of 5 March.
    const QString text = found ? (QStringLiteral("000000") + stored.toString()).right(6) : QStringLiteral("000000");
    int count = 1;
    bool reached = false;
    if (text.left(4) == dayKey) {
        const int n = int(ReadLeadingNumber(text.right(2)));
        reached = n >= limit;
        // With a limit of 3, a stored 030502 gives 30503 and not reached; the next call gives
        // 30504 and reached. The count goes on past the limit but stops at 99 to stay within two
        // digits. Another day's value restarts at 1.
        count = std::min(n + 1, 99);
    }
    return {int32_t(ReadLeadingNumber(QString(dayKey + TwoDigits(count)))), reached};
}

int16_t BumpGradeCounterOn(Connection& conn, int16_t limit)
{
    // Inside the sale's transaction the grant would vanish with a failed sale and the customer's
    // row would stay locked until the sale ends.
    if (conn.transDepth() > 0)
        throw PosError(kErrDbTransaction,
                       QStringLiteral("등급 가산 횟수는 판매 기록의 트랜잭션 밖에서만 기록할 수 있습니다."));
    const QString dayKey = TwoDigits(WorkDate.Month) + TwoDigits(WorkDate.Day);
    const Currency key = CurrentCstRec.CcdKey;
    Recordset rs;
    const bool found = RsOpen(conn, rs, QStringLiteral(" Select CcdSss2 from CstCode Where CcdKey=? "), {key}) > 0;
    const Currency stored = found ? CurNz(rs.value(0)) : Currency();
    RsClose(rs);
    const GradeCounterStep step = NextGradeCounter(dayKey, stored, found, limit);
    // Written also when the limit was reached, since the step has already advanced the count.
    conn.execute(QStringLiteral(" Update CstCode Set CcdSss2=? Where CcdKey=? "), {step.Value, key});
    return step.Reached ? 1 : 0;
}

int16_t BumpGradeCounter(int16_t limit)
{
    return BumpGradeCounterOn(MainConn, limit);
}

int16_t BumpGradeCounterTs(int16_t limit)
{
    return BumpGradeCounterOn(CstServerConn, limit);
}

Currency UpgradeCustomerGrade(Currency points, Currency roundingAdd)
{
    const GradeBonusRow row = GradeBonusFor(CurrentCstRec.CcdDegree);
    Currency premium;
    if (row.Multi != 0) {
        premium = GradePremium(row.Multi, points, roundingAdd);
        // Set only for a grade with a premium; otherwise the field keeps what it held.
        PanListRec.PclGum08 = premium;
    }
    Currency addOn;
    if (row.Add != 0) {
        addOn = Currency::fromInt(row.Add);
        if (row.Cnt > 0) {
            // Counted where the customers live; a terminal cut off from them grants unlimited.
            int16_t reached = 0;
            if (CstServerState == 0 && PosOnLineMode == 1)
                reached = BumpGradeCounter(row.Cnt);
            else if (CstServerState == 2)
                reached = BumpGradeCounterTs(row.Cnt);
            if (reached == 1)
                addOn = Currency();
        }
        // A refused add-on is stored as 0, so the tender list agrees with the points returned.
        PanListRec.PclGum10 = addOn;
    }
    return points + premium + addOn;
}
