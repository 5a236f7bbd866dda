/*
 * Builds the insert and delete statements for a slip's header and goods lines, as literal text and
 * with bound values, and writes a whole sale through MainConn. The write settles the slip number
 * with the header insert, retrying under another number where that is allowed, and only then
 * writes the tender list, card rows, customer totals and goods lines that carry it. SlipWriteChtNo
 * is the shared state between them: the goods statements read their slip number from it, so it has
 * to be set before they are built. Table names end in the work month's suffix.
 */
#include "slips/sale_write.h"

#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "platform/services.h"
#include "slips/clock_numbers.h"
#include "slips/cst_server_records.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/slip_numbering.h"
#include "slips/slip_values.h"
#include "slips/slip_write_state.h"
#include "slips/slip_write_steps.h"

#include <QStringList>

using namespace slips;

namespace {

// The values are appended without names, so this order must stay that of PANCHIT_FIELDS; a field
// added there needs its column at the same place here. The last group also closes the column list
// and opens the values.
const QString kChitColumns[8] = {
    QStringLiteral("PctYear, PctMon, PctDay, PctDate, PctChtno, "),
    QStringLiteral("PctPosNo, PctPsnKey, PctTrsKey, PctHab, PctTax, "),
    QStringLiteral("PctGum, PctBuga, PctNtx, PctRGum, PctCGum, "),
    QStringLiteral("PctMoney, PctDc, PctCard, PctOiSang, PctCSobi, "),
    QStringLiteral("PctCDKey, PctCstKey, PctCdComNo, PctCdComName, PctGaSel, "),
    QStringLiteral("PctHalSel, PctCardNo, PctCardDate, PctCdGubun, PctGamyNo, "),
    QStringLiteral("PctCmitNo, PctCmitDate, PctWrtdate, PctWrttime, PctChk, "),
    QStringLiteral("PctJunsong, PctSss1, PctSss2, PctSss3, PctSss4, PctSss5) Values ( "),
};

// The sent flag's column is named plainly: neither engine takes a qualified name in the column
// list of an insert.
const QString kGodsColumns[5] = {
    QStringLiteral("PcgYear, PcgMon, PcgDay, PcgDate, PcgChtno, PcgSeqNo, "),
    QStringLiteral("PcgGdsKey, PcgSu, PcgMoneysu, PcgCardsu, PcgDanga, PcgGum, "),
    QStringLiteral("PcgMoneygum, PcgCardgum, PcgDc, PcgTax, PcgGdanga, PcgGdanga2, "),
    QStringLiteral("PcgGmech, PcgGmech2, PcgChk, PcgJunsong, PcgSss1, "),
    QStringLiteral("PcgSss2, PcgSss3, PcgSss4, PcgSss5) Values ( "),
};

// Shared by the literal and the bound insert, so the two cannot differ in their columns. The head
// holds no slip data, which keeps the bound statement's text the same from sale to sale within a
// month.
QString ChitInsHead(const QString& head)
{
    QString sql = head + WorkMonthSuffix() + QStringLiteral(" ( ");
    const QString pad(24, QLatin1Char(' '));
    for (const QString& group : kChitColumns)
        sql += pad + group;
    return sql;
}

QString ChitIns(const QString& head, const PanChitRow& r)
{
    return ChitInsHead(head) + RowValues(r) + QStringLiteral(") ");
}

QString GodsInsHead(const QString& head)
{
    QString sql = head + WorkMonthSuffix() + QStringLiteral(" ( ");
    const QString pad(20, QLatin1Char(' '));
    for (const QString& group : kGodsColumns)
        sql += pad + group;
    return sql;
}

// The line's values in column order; PcgChtno is the number being written.
template <class F>
void GodsValues(const PanGodsLines& r, int32_t line, F&& add)
{
    // The match is on the field's exact name in PANGODS_FIELDS, case included, although the column
    // list spells it PcgChtno. If the field were renamed without changing this string, the line's
    // own stored number would be written instead.
    PanGodsLines::each(r, line, [&](const char* name, const auto& v) {
        if (qstrcmp(name, "PcgChtNo") == 0)
            add(SlipWriteChtNo);
        else
            add(v);
    });
}

QString GodsIns(const QString& head, const PanGodsLines& r, int32_t line)
{
    CheckIndex(line, kLastLine, "PanGods line");
    QStringList values;
    GodsValues(r, line, [&](const auto& v) { values << StmtValue(v); });
    return GodsInsHead(head) + values.join(QLatin1Char(',')) + QStringLiteral(") ");
}

QString ChitDel(const QString& table, const PanChitRow& r)
{
    return QStringLiteral("Delete From ") + table + WorkMonthSuffix() + QStringLiteral(" Where PctDate=")
        + StmtValue(r.PctDate) + QStringLiteral(" And PctChtNo=") + StmtValue(r.PctChtNo);
}

// Takes the header row, not the goods record: the slip's date and number select all its goods
// lines in one statement. The header must therefore still hold the number the lines were written
// under.
QString GodsDel(const QString& table, const PanChitRow& r)
{
    return QStringLiteral(" Delete From ") + table + WorkMonthSuffix() + QStringLiteral(" Where PcgDate=")
        + StmtValue(r.PctDate) + QStringLiteral(" And PcgChtNo=") + StmtValue(r.PctChtNo) + QStringLiteral(" ");
}

bool PresetInForce()
{
    // All three must hold; a preset number left over while offline, or with its flag off, is
    // ignored and a number is drawn as usual.
    return PosOnLineMode == 1 && PresetChtFlag != 0 && PresetChtNo != 0;
}

// A number above 999999 starts again at 1, and then takes the first one the table leaves free.
int32_t Wrapped(int32_t number, Connection& conn, const QString& table, const QString& date)
{
    if (number <= kMaxChtNo)
        return number;
    return FirstFreeChtNo(conn, table + WorkMonthSuffix(), QStringLiteral("PctDate"), QStringLiteral("PctChtNo"), date, 1);
}

// The three deletes of a held sale, checked once after the third.
void DeleteHold(Connection& conn, const QString& tables, const QString& d, const QString& n)
{
    // The names are taken by position as header, goods and the WcgS-keyed table, and are not
    // trimmed, so the list must hold exactly that order without spaces. The number n arrives as
    // finished statement text, while the date is converted here.
    const QStringList parts = tables.split(u',');
    const QString dq = StmtValue(d);
    const QString statements[3] = {
        QStringLiteral(" Delete From ") + parts[0] + QStringLiteral(" Where WctDate=") + dq + QStringLiteral(" And WctChtNo=") + n + QStringLiteral(" "),
        QStringLiteral(" Delete From ") + parts[1] + QStringLiteral(" Where WcgDate=") + dq + QStringLiteral(" And WcgChtNo=") + n + QStringLiteral(" "),
        QStringLiteral(" Delete From ") + parts[2] + QStringLiteral(" Where WcgSDate=") + dq + QStringLiteral(" And WcgSChtNo=") + n + QStringLiteral(" "),
    };
    // A failing delete does not stop the ones after it; only the first error is kept, and it is
    // thrown once all three have been tried.
    std::optional<PosError> first;
    for (const QString& sql : statements) {
        try {
            conn.execute(sql);
        } catch (const PosError& e) {
            if (!first)
                first = e;
        }
    }
    if (first)
        throw *first;
}

// The same inserts with their values bound, as the writers send them at every sale.
BoundSql ChitInsBound(const QString& head, const PanChitRow& r)
{
    SqlArgs args = RowArgs(r);
    // Braces evaluate their items from left to right, so the argument count is read before the
    // arguments are moved out. Moving args ahead of the text would break the placeholder count.
    return {ChitInsHead(head) + Placeholders(args.size()) + QStringLiteral(") "), std::move(args)};
}

BoundSql GodsInsBound(const QString& head, const PanGodsLines& r, int32_t line)
{
    CheckIndex(line, kLastLine, "PanGods line");
    SqlArgs args;
    GodsValues(r, line, [&](const auto& v) { args.push_back(BoundValue(v)); });
    return {GodsInsHead(head) + Placeholders(args.size()) + QStringLiteral(") "), std::move(args)};
}

} // namespace

QString gsPanChitInsSql() { return ChitIns(QStringLiteral(" Insert into PanChit"), PanChitRec); }
QString gsPanGodsInsSql(int32_t line) { return GodsIns(QStringLiteral(" Insert into PanGods"), PanGodsRec, line); }
QString gsPanChitDelSql() { return ChitDel(QStringLiteral("PanChit"), PanChitRec); }
QString gsPanGodsDelSql() { return GodsDel(QStringLiteral("PanGods"), PanChitRec); }
QString gsPanChitTInsSql() { return ChitIns(QStringLiteral(" Insert into PanChitT"), PanChitTRec); }
QString gsPanGodsTInsSql(int32_t line) { return GodsIns(QStringLiteral("Insert into PanGodsT"), PanGodsTRec, line); }
QString gsPanChitTDelSql() { return ChitDel(QStringLiteral("PanChitT"), PanChitTRec); }
QString gsPanGodsTDelSql() { return GodsDel(QStringLiteral("PanGodsT"), PanChitTRec); }
BoundSql PanChitInsBound() { return ChitInsBound(QStringLiteral(" Insert into PanChit"), PanChitRec); }
BoundSql PanGodsInsBound(int32_t line) { return GodsInsBound(QStringLiteral(" Insert into PanGods"), PanGodsRec, line); }
BoundSql PanChitTInsBound() { return ChitInsBound(QStringLiteral(" Insert into PanChitT"), PanChitTRec); }
BoundSql PanGodsTInsBound(int32_t line) { return GodsInsBound(QStringLiteral("Insert into PanGodsT"), PanGodsTRec, line); }

int16_t SentMarkOfMainConn()
{
    return MainConn.isOpen() && !MainConn.sharesWith(PosConn) ? 1 : 0;
}

QString gsPanChitInsert(int16_t callerTrans, int16_t repost)
{
    return SlipWrite(MainConn, QStringLiteral("gsPanChitInsert"), callerTrans, std::tie(PanChitRec, PanGodsRec),
                     [&](SlipTrans& trans) {
        // Nonzero draws slip numbers from NextPanChtNo, 0 makes them from the clock. A preset
        // number in force overrides both.
        const int32_t seq = GetRegInt(QStringLiteral("PosChitNoSeq"));
        SlipWriteChtNo = PanChitRec.PctChtNo;
        // Sent is what this write makes true, never the mode the sale was filled under: the link
        // may have switched to the terminal's own file since (main stopped while paying).
        const int16_t sent = SentMarkOfMainConn();
        PanChitRec.PctJunsong = sent;
        // Every line is set, empty ones to 0, so no mark from an earlier slip stays behind in the
        // record.
        for (int32_t line = 1; line <= kLastLine; ++line)
            PanGodsRec.PcgJunsong[line] = PanGodsRec.PcgGdsKey[line] == Currency() ? int16_t(0) : sent;
        trans.begin();

        // The slip's number: a preset one is kept as it is; a drawn one is drawn again when
        // another terminal writes the same number first.
        const bool online = PosOnLineMode == 1;
        // Stays empty for a preset number, and that emptiness is tested twice below: it rules out
        // both the search for a free number and a retry of the header under another one.
        std::function<int32_t(int32_t)> renumber;
        int32_t number = 0;
        if (online && PresetInForce()) {
            number = PresetChtNo;
        } else if (seq != 0) {
            const int16_t selector = online ? 0 : 1;
            number = NextPanChtNo(PanChitRec.PctDate, selector, WorkMonthCode());
            renumber = [selector](int32_t refused) {
                const int32_t next = NextPanChtNo(PanChitRec.PctDate, selector, WorkMonthCode());
                // Each retry must move past the refused number or it could be refused forever.
                // After 120 is refused, a draw of 125 is used as it is, but a draw of 118 becomes
                // 121.
                return next > refused ? next : refused + 1;
            };
        } else {
            number = MakeTimeChtNo(online ? 1 : 2);
            // Clock numbers have no counter to draw from again, so the retry looks in the month's
            // PanChit for the first free number of that date above the refused one.
            renumber = [](int32_t refused) {
                return FirstFreeChtNo(MainConn, QStringLiteral("PanChit") + WorkMonthSuffix(), QStringLiteral("PctDate"),
                                      QStringLiteral("PctChtNo"), PanChitRec.PctDate, refused + 1);
            };
        }
        // A drawn 1000000 becomes the first free number from 1 up, whereas a preset one that large
        // becomes 1 without any search.
        if (number > kMaxChtNo)
            number = renumber ? Wrapped(number, MainConn, QStringLiteral("PanChit"), PanChitRec.PctDate) : 1;
        // Both are needed: the header insert reads the record's field, while the goods inserts
        // read SlipWriteChtNo.
        PanChitRec.PctChtNo = number;
        SlipWriteChtNo = number;

        // Has to come before the header insert, which sends PctMoney. Cash of 5000 with a 10000
        // certificate is stored as 15000. A re-posted slip skips this, since its amount would
        // otherwise take the certificates in a second time.
        if (repost == 0)
            PanChitRec.PctMoney = PanChitRec.PctMoney + PanListRec.PclJaSangPum + PanListRec.PclTaSangPum;

        HeaderStep(MainConn, QStringLiteral("gsPanChitInsSql"), PanChitRec.PctChtNo, PanChitInsBound, gsPanChitInsSql,
                   renumber ? std::function<int32_t(int32_t)>([&](int32_t refused) {
                       // A retry can run over the limit as well, so the number is wrapped again.
                       // It is stored in SlipWriteChtNo here because the tender list, card rows
                       // and goods lines take their number from there and must follow the header.
                       int32_t next = renumber(refused);
                       if (next > kMaxChtNo)
                           next = Wrapped(next, MainConn, QStringLiteral("PanChit"), PanChitRec.PctDate);
                       SlipWriteChtNo = next;
                       return next;
                   })
                            : std::function<int32_t(int32_t)>());
        RunStep(QStringLiteral("gtMovePanChitTs"), QString(), gtMovePanChitTs);

        // Set only now, as a refused header insert may have changed the number first drawn.
        PanListRec.PclChtNo = SlipWriteChtNo;
        BoundStep(MainConn, QStringLiteral("gsPanListInsSql"), PanListInsBound, gsPanListInsSql);
        RunStep(QStringLiteral("gtMovePanListTs"), QString(), gtMovePanListTs);

        for (int32_t slot = 0; slot <= 4; ++slot) {
            // A slot is passed over only when both amounts are 0; unused slots may lie between
            // used ones, so the loop goes on instead of stopping.
            if (PanCardRec.PcdCardGum[slot] == Currency() && PanCardRec.PcdMoney[slot] == Currency())
                continue;
            PanCardRec.PcdChtNo[slot] = SlipWriteChtNo;
            StatementStep(MainConn, StepName(QStringLiteral("gsPanCardInsSql"), slot), [slot] { return gsPanCardInsSql(slot); });
        }

        // A customer key of 0 means the sale has no customer, and no totals are touched. The date
        // is set first because the statement is built from this record.
        if (CurrentCstRec.CcdKey != Currency()) {
            CurrentCstRec.CcdLpdate = platform::Today().toString(QStringLiteral("yyyyMMdd"));
            // Built in any case (its text is what a failure shows); sent only when the store keeps
            // its customers in its own main database, and then only as this sale's increments.
            const bool send = CstServerState == 0;
            StatementStep(MainConn, QStringLiteral("gsCstCodeUptSql"), send ? gsCstCodeIncSql : gsCstCodeUptSql, true, send);
            // Reached only on the branch that sent increments, after their step.
            if (send)
                CstTotalsSent(MainConn);
            RunStep(QStringLiteral("gtMoveCstCodeTs"), QString(), gtMoveCstCodeTs);
        }

        for (int32_t line = 1; line <= kLastLine; ++line) {
            // Empty lines are skipped, not taken as the end, so a slip with gaps between its goods
            // is still written whole.
            if (PanGodsRec.PcgGdsKey[line] == Currency())
                continue;
            // Keeps the record in step with the table; the insert itself does not read this field
            // but takes SlipWriteChtNo.
            PanGodsRec.PcgChtNo[line] = PanChitRec.PctChtNo;
            BoundStep(MainConn, StepName(QStringLiteral("gsPanGodsInsSql"), line), [line] { return PanGodsInsBound(line); },
                      [line] { return gsPanGodsInsSql(line); });
        }

        // A hold number of 0 means the sale was not recalled from a hold. The hold is removed
        // last, after the slip's own rows, and is found by its own date and number, which differ
        // from those of the new slip.
        if (repost == 0 && WatChitRec.WctChtNo != 0) {
            RunStep(QStringLiteral("gsWatChitDelSql"), QStringLiteral("전표기록시 대기삭제중 오류"), [] {
                DeleteHold(MainConn, QStringLiteral("WatChit,WatGods,WatGodsSpeed"), WatChitRec.WctDate,
                           StmtValue(WatChitRec.WctChtNo));
            });
        }
    });
}
