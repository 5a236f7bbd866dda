/*
 * Gives the shared PanMoneyRec a free number and builds or runs its insert into a month's PanMoney
 * table. numberPanMoney writes PmoNo into the record and panMoneyIns then reads the whole record,
 * so numbering has to come first. The number is sought under WorkDate while the row is written
 * with its own PmoDate, so the caller has to fill the two alike.
 */
#include "slips/money_slip.h"

#include "core/session.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "slips/slip_reader.h"
#include "slips/slip_values.h"

using namespace slips;

PanMoneyRow PanMoneyRec;

void ClearPanMoneyRec() { PanMoneyRec = PanMoneyRow{}; }
void ReadPanMoneyRec(const Recordset& rs) { ReadRow(rs, PanMoneyRec); }

namespace {

QString workDateText()
{
    return QStringLiteral("%1%2%3")
        .arg(WorkDate.Year, 4, 10, QLatin1Char('0'))
        .arg(WorkDate.Month, 2, 10, QLatin1Char('0'))
        .arg(WorkDate.Day, 2, 10, QLatin1Char('0'));
}

// PmoNo := the next number of the work date that no stored row holds, at least atLeast.
void numberPanMoney(const QString& suffix, int32_t atLeast)
{
    const QString date = StmtValue(workDateText());
    Recordset rs;
    RsOpen(MainConn, rs, QStringLiteral(" Select Max(PmoNo) as PmoNo From PanMoney") + suffix
                             + QStringLiteral(" Where PmoDate=") + date);
    // With 41 as the highest stored number this gives 42; a higher atLeast wins over it.
    int32_t no = (rs.eof() ? 0 : ToInt32(rs.getMoney(0))) + 1;
    no = std::max(no, atLeast);
    for (;;) {
        const int32_t n = RsOpen(MainConn, rs, QStringLiteral(" Select * From PanMoney") + suffix
                                                    + QStringLiteral(" Where PmoDate=") + date
                                                    + QStringLiteral(" And PmoNo=") + StmtValue(no));
        if (n == 0)
            break;
        ++no;
    }
    PanMoneyRec.PmoNo = no;
}

QString panMoneyIns(const QString& suffix)
{
    const QString pad(19, QLatin1Char(' '));
    // The values come without names from PanMoneyRec, so this column list has to keep the order of
    // PANMONEY_FIELDS.
    return QStringLiteral("Insert Into PanMoney") + suffix + QLatin1Char('(')
        + pad + QStringLiteral("PmoYear, PmoMon, PmoDay, PmoDate, PmoNo, PmoChtNo, PmoPosNo, ")
        + pad + QStringLiteral("PmoPsnKey, PmoHab, PmoTax, PmoGum, PmoBuga, PmoNtx, PmoCardNo,")
        + pad + QStringLiteral("PmoCmitNo, PmoCmitDate, PmoWrtDate, PmoWrtTime, PmoJunsong, ")
        + pad + QStringLiteral("PmoSss1, PmoSss2, PmoSss3, PmoSss4, PmoSss5) Values(")
        + RowValues(PanMoneyRec) + QLatin1Char(')');
}

// Attempts before a run of number clashes is given up as a failure of its own.
constexpr int kMaxNumberClashes = 50;

} // namespace

// Changes PanMoneyRec.PmoNo as a side effect. The number is not reserved: a clash shows only when
// the caller runs the statement.
QString gsPanMoneyInsSql(int16_t yymm)
{
    const QString suffix = MonthSuffix(yymm);
    numberPanMoney(suffix, 1);
    return panMoneyIns(suffix);
}

void PanMoneyInsert(Connection& conn, int16_t yymm, const std::function<void()>& beforeInsert)
{
    const QString suffix = MonthSuffix(yymm);
    int32_t atLeast = 1;
    for (int attempt = 1;; ++attempt) {
        numberPanMoney(suffix, atLeast);
        // Built anew on each attempt, because the number is part of the text.
        const QString sql = panMoneyIns(suffix);
        if (beforeInsert)
            beforeInsert();
        std::optional<PosError> err = RunUnderSavepoint(conn, [&] { conn.execute(sql); });
        if (!err)
            return;
        // Another terminal stored this number after we looked: take the next one.
        if (err->kind() != PosError::UniqueViolation || attempt >= kMaxNumberClashes)
            throw *err;
        // If 42 clashed, the next search starts at 43 even when the lookup on MainConn still finds
        // 42 free.
        atLeast = PanMoneyRec.PmoNo + 1;
    }
}
