/*
 * Sends what the terminal stored locally to the main database, month by month, with the closing
 * records once at the end. A slip travels through the shared slip records: UploadMonthChits reads
 * its header into PanChitRec, LoadChit fills the other records by that header's key,
 * WriteChitToServer sends them and MarkChitSent marks the local rows by the same key. PanChitRec
 * must therefore keep the local date and number until the marking is done. Failures come up as
 * PosError, get the row's name from Rethrow and end the run.
 */
#include "exchange/offline_upload.h"

#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "db/dialect.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "exchange/reversal_keys_upload.h"
#include "exchange/upload_rows.h"
#include "platform/services.h"
#include "slips/audit_records.h"
#include "slips/card_log.h"
#include "slips/cst_server_records.h"
#include "slips/delivery_record.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/key_lookups.h"
#include "slips/sale_records.h"
#include "slips/slip_values.h"

#include <QRegularExpression>
#include <algorithm>
#include <set>

using namespace slips;
using namespace upload;

namespace {

// The slip's rows in the local month tables, into the slip records.
LoadedCounts LoadChit(const QString& s, std::vector<PanMoneyRow>& money, int16_t multiCard)
{
    // The header must already be in PanChitRec, since all five key values come from it.
    const PanChitRow& h = PanChitRec;
    // The date too: with it the tables' keys find the slip's rows instead of reading the whole day.
    const SqlArgs key{BoundValue(h.PctYear), BoundValue(h.PctMon), BoundValue(h.PctDay), BoundValue(h.PctDate),
                      BoundValue(h.PctChtNo)};
    LoadedCounts c;
    // Every query here takes the same five values, so its placeholders must stand in the order
    // year, month, day, date, slip number.
    auto load = [&](const QString& sql) { return PosConn.queryKept(sql, key); };

    // Each record is cleared before its query, so a slip without such rows does not keep those of
    // the slip loaded before it.
    ClearPanListRec();
    Recordset rs = load(QStringLiteral("SELECT * FROM PanList") + s
                        + QStringLiteral(" WHERE PclYear=? AND PclMon=? AND PclDay=? AND PclDate=? AND PclChtNo=? AND PclSel=0 "
                                         "ORDER BY PclYear, PclMon, PclDay, PclChtNo"));
    for (c.list = rs.recordCount(); !rs.eof(); rs.moveNext())
        ReadPanListRec(rs);

    ClearDlvChitRec();
    // The slip number is matched against DlvNo here; DlvChtNo only takes part in the sorting.
    rs = load(QStringLiteral("SELECT * FROM DlvChit") + s
              + QStringLiteral(" WHERE DlvYear=? AND DlvMon=? AND DlvDay=? AND DlvDate=? AND DlvNo=? "
                               "ORDER BY DlvYear, DlvMon, DlvDay, DlvChtNo"));
    for (c.dlv = rs.recordCount(); !rs.eof(); rs.moveNext())
        ReadDlvChitRec(rs);

    ClearPanGodsRec();
    rs = load(QStringLiteral("SELECT * FROM PanGods") + s
              + QStringLiteral(" WHERE PcgYear=? AND PcgMon=? AND PcgDay=? AND PcgDate=? AND PcgChtNo=? "
                               "ORDER BY PcgYear, PcgMon, PcgDay, PcgChtNo, PcgSeqNo"));
    c.gods = rs.recordCount();
    for (int line = 1; !rs.eof(); ++line, rs.moveNext())
        ReadPanGodsRec(rs, line);
    // Sets the sent mark in the record only, and only on lines with a goods key. The local table
    // gets its mark later, from MarkChitSent.
    for (int line = 1; line <= kLastLine; ++line)
        if (PanGodsRec.PcgGdsKey[std::size_t(line)] != Currency())
            PanGodsRec.PcgJunsong[std::size_t(line)] = 1;

    ClearPanCardRec();
    // With the setting at 0 the card table is not read at all: the card record stays cleared and
    // c.card keeps its initial value.
    if (multiCard != 0) {
        rs = load(QStringLiteral("SELECT * FROM PanCard") + s
                  + QStringLiteral(" WHERE PcdYear=? AND PcdMon=? AND PcdDay=? AND PcdDate=? AND PcdChtNo=? "
                                   "ORDER BY PcdYear, PcdMon, PcdDay, PcdChtNo, PcdSeqNo"));
        for (c.card = rs.recordCount(); !rs.eof(); rs.moveNext()) {
            // Here the stored PcdSeqNo itself chooses the slot, unlike the goods lines. Only 0 to
            // 4 are read; a row numbered 5 is passed over.
            const int32_t slot = ToInt32(rs.getMoney(QStringLiteral("PcdSeqNo")));
            if (slot >= 0 && slot <= 4)
                ReadPanCardRec(rs, slot);
        }
    }

    ClearPanMoneyRec();
    // The caller reuses one vector for all slips, so the rows of the slip before have to go first.
    money.clear();
    rs = load(QStringLiteral("SELECT * FROM PanMoney") + s
              + QStringLiteral(" WHERE PmoYear=? AND PmoMon=? AND PmoDay=? AND PmoDate=? AND PmoChtNo=? "
                               "ORDER BY PmoYear, PmoMon, PmoDay, PmoChtNo, PmoNo"));
    for (c.money = rs.recordCount(); !rs.eof(); rs.moveNext()) {
        ReadPanMoneyRec(rs);
        // PanMoneyRec holds one row at a time, so each is copied out before the next one is read
        // over it.
        money.push_back(PanMoneyRec);
    }

    ClearPanChitTsRec();
    // The staged tables have no month suffix; the key alone picks out the slip's rows in them.
    rs = load(QStringLiteral("SELECT * FROM PanChitOff WHERE PctYear=? AND PctMon=? AND PctDay=? AND PctDate=? AND PctChtNo=? "
                             "ORDER BY PctYear, PctMon, PctDay, PctChtNo"));
    for (c.StagedChitCount = rs.recordCount(); !rs.eof(); rs.moveNext())
        ReadPanChitTsRec(rs);
    ClearPanListTsRec();
    rs = load(QStringLiteral("SELECT * FROM PanListOff WHERE PclYear=? AND PclMon=? AND PclDay=? AND PclDate=? AND PclChtNo=? "
                             "AND PclSel=0 ORDER BY PclYear, PclMon, PclDay, PclChtNo"));
    for (c.StagedListCount = rs.recordCount(); !rs.eof(); rs.moveNext())
        ReadPanListTsRec(rs);
    return c;
}

// The slip's local rows marked sent and its staged rows dropped, under its local number.
void MarkChitSent(const QString& s)
{
    // The rows are found by the local number. The number the slip got on the main database may
    // differ and must not be in PctChtNo when this runs.
    const PanChitRow& h = PanChitRec;
    // The date too: with it the tables' keys find the slip's rows instead of reading the whole day.
    const SqlArgs key{BoundValue(h.PctYear), BoundValue(h.PctMon), BoundValue(h.PctDay), BoundValue(h.PctDate),
                      BoundValue(h.PctChtNo)};
    PosConn.executeKept(QStringLiteral("UPDATE PanChit") + s
                        + QStringLiteral(" SET PctJunsong=1 WHERE PctYear=? AND PctMon=? AND PctDay=? AND PctDate=? AND PctChtNo=?"),
                    key);
    PosConn.executeKept(QStringLiteral("UPDATE PanGods") + s
                        + QStringLiteral(" SET PcgJunsong=1 WHERE PcgYear=? AND PcgMon=? AND PcgDay=? AND PcgDate=? AND PcgChtNo=?"),
                    key);
    PosConn.executeKept(QStringLiteral("UPDATE DlvChit") + s
                        + QStringLiteral(" SET DlvJunsong=1 WHERE DlvYear=? AND DlvMon=? AND DlvDay=? AND DlvDate=? AND DlvNo=?"),
                    key);
    PosConn.executeKept(QStringLiteral("UPDATE PanMoney") + s
                        + QStringLiteral(" SET PmoJunsong=1 WHERE PmoYear=? AND PmoMon=? AND PmoDay=? AND PmoDate=? AND PmoChtNo=?"),
                    key);
    // The staged rows are deleted rather than marked. The PclSel=0 below matches what LoadChit
    // read from PanListOff, so rows with another PclSel stay.
    PosConn.executeKept(QStringLiteral("DELETE FROM PanChitOff WHERE PctYear=? AND PctMon=? AND PctDay=? AND PctDate=? AND PctChtNo=?"),
                    key);
    PosConn.executeKept(QStringLiteral("DELETE FROM PanListOff WHERE PclYear=? AND PclMon=? AND PclDay=? AND PclDate=? AND PclChtNo=? "
                                   "AND PclSel=0"),
                    key);
}

// The month's tables on both databases, created where missing.
void EnsureUploadTables(int16_t code)
{
    SchemaTableSet tables;
    static const char16_t* const bases[] = {u"PanChit", u"PanList", u"PanGods", u"PanCard",
                                            u"PanMoney", u"DlvChit", u"PosLogs"};
    // Both databases are needed: the local tables are read and marked, the main ones are written,
    // and an older month may exist on one side only.
    for (int16_t selector : {int16_t(0), int16_t(1)}) {
        Connection& conn = SchemaConn(selector);
        for (const char16_t* base : bases) {
            const QString baseName = QString::fromUtf16(base);
            const QString name = MonthTableName(QString(), baseName, code);
            if (tables.has(conn, name))
                continue;
            CreateCatalogueTable(conn, baseName, name);
            // Keeps the set in step with the database, so a later has() for this table answers
            // from what was just made.
            tables.created(conn, name);
        }
    }
}

// Months before the two the login always walks whose local tables still hold unsent rows: a
// terminal offline for longer must not keep them for ever. Oldest first.
std::vector<int16_t> OlderUnsentMonths(int16_t current, int16_t previous)
{
    // Anchored at both ends, so only the base name followed directly by four digits counts:
    // panchit2401 gives panchit and 2401, while panchitt2401 does not match.
    static const QRegularExpression monthTable(QStringLiteral("^(panchit|panmoney|poslogs)(\\d{4})$"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Keyed by the lower-case base name. The panchit condition must agree with the select in
    // UploadMonthChits, or a month would be chosen with no slip to send, or left out with some
    // waiting.
    static const QHash<QString, QString> unsent{
        {QStringLiteral("panchit"), QStringLiteral(" WHERE PctJunsong=0 AND PctDay>0 AND PctChtNo>0")},
        {QStringLiteral("panmoney"), QStringLiteral(" WHERE PmoJunsong=0 AND PmoDay>0 AND PmoNo>0")},
        {QStringLiteral("poslogs"), QStringLiteral(" WHERE PlgSss1=0 AND ") + QString::fromUtf16(kPosLogEventRow)},
    };
    // The set gives both the order and the single entry per month: codes are yymm numbers, so 2311
    // comes before 2402.
    std::set<int16_t> months;
    for (const QString& name : TableNames(PosConn)) {
        const QRegularExpressionMatch match = monthTable.match(name);
        if (!match.hasMatch())
            continue;
        // Digits that are no month, such as 2400 or 2413, are skipped. A month already found
        // through one table is not queried again for its others.
        const auto code = int16_t(match.captured(2).toInt());
        if (code == current || code == previous || months.count(code) || code % 100 < 1 || code % 100 > 12)
            continue;
        // Only whether a row exists matters, so one is enough. A table name cannot be a bound
        // value; this one has passed the pattern above.
        if (PosConn.queryKept(QStringLiteral("SELECT 1 FROM ") + name + unsent.value(match.captured(1).toLower())
                          + QStringLiteral(" LIMIT 1"))
                .recordCount()
            > 0)
            months.insert(code);
    }
    return {months.begin(), months.end()};
}

// The slip records are shared with the rest of the program, so the last row sent must not stay
// behind in them.
void ClearUploadRecords()
{
    ClearPanChitRec();
    ClearPanChitTRec();
    ClearPanGodsRec();
    ClearPanGodsTRec();
    ClearPanListRec();
    ClearPanListTRec();
    ClearPanCardRec();
    ClearPanCardTRec();
    ClearPanMoneyRec();
    ClearPosLogsRec();
    ClearCurrentCstRec();
    ClearWatChitRec();
    ClearWatGodsRec();
    ClearCardLogRec();
}

// What failed, named for whoever reads the login window's message.
[[noreturn]] void Rethrow(const PosError& e, const QString& what)
{
    // Only the description changes. Number, kind and cause are carried over, so a caller can still
    // tell the failures apart.
    throw PosError(e.number(), what + QStringLiteral(" 전송 실패: ") + e.description(), e.kind()).setCause(e.cause());
}

// Sends the month's unsent slips in order of day and number. The first failure leaves the loop, so
// the slips after it stay unsent for another run.
void UploadMonthChits(const UploadMonth& m, int16_t multiCard, UploadProgress& progress)
{
    const QString& s = m.suffix;
    // Fetched whole before the loop marks rows of the same table.
    Recordset list = PosConn.queryKept(QStringLiteral("SELECT * FROM PanChit") + s
                                       + QStringLiteral(" WHERE PctYear=? AND PctMon=? AND PctDay>0 AND PctChtNo>0 "
                                                        "AND PctJunsong=0 ORDER BY PctYear, PctMon, PctDay, PctChtNo"),
                                   {BoundValue(m.year), BoundValue(m.month)});
    // Also the divisor of the bar below; with no rows the loop is never entered, so it cannot
    // divide by zero.
    const int count = list.recordCount();
    std::vector<PanMoneyRow> money;
    UploadUnits units(1, kSlipsPerLocalCommit);
    for (int i = 1; !list.eof(); ++i, list.moveNext()) {
        progress.Count(i, count);
        // Slips take the first half of the month's bar: slip 10 of 40 gives 10 * 50 / 40 = 12, the
        // last one 50.
        progress.Bar(i * 50 / count);
        progress.Text(QStringLiteral("* %1/%2 PanChit%3 (%4/%5) *").arg(m.pass).arg(m.passes).arg(s).arg(i).arg(count));
        ClearPanChitRec();
        ReadPanChitRec(list);
        PanChitRec.PctJunsong = 1;
        // Built before anything is sent, so a failure is reported under the local number, the one
        // the cashier can find on this terminal.
        const QString named = QStringLiteral("전표 %1-%2").arg(PanChitRec.PctDate).arg(PanChitRec.PctChtNo);
        try {
            // The slip is read completely before its unit begins; a failed read leaves no unit
            // open for this slip.
            const LoadedCounts c = LoadChit(s, money, multiCard);
            units.begin();
            // Returns the slip's number on the main database, which can differ from the local one
            // when that was taken. SendReversalKey therefore gets both.
            const int32_t number = WriteChitToServer(m, c, money, multiCard);
            SendReversalKey(PanChitRec.PctDate, PanChitRec.PctChtNo, PanChitRec.PctPosNo, number);
            // Has to come after the main write: marked first, a slip whose sending then failed
            // would no longer be selected and would never arrive.
            MarkChitSent(s);
            units.rowDone();
        } catch (const PosError& e) {
            Rethrow(e, named);
        }
    }
    // Belongs after the last rowDone(), once for the whole month, also when no slip was found.
    units.finish();
}

} // namespace

// Cuts the parts out of the date text: 20240315 gives year 2024 and month 3.
void TakeTodayParts(int16_t& year, int16_t& month)
{
    const QString today = platform::Today().toString(QStringLiteral("yyyyMMdd"));
    year = int16_t(today.left(4).toInt());
    month = int16_t(today.mid(4, 2).toInt());
}

void UploadOfflineSales(UploadProgress& progress)
{
    if (PosSettings.gsSetPosDB.trimmed().isEmpty() || PosSettings.gsSetMainDB.trimmed().isEmpty())
        return;
    // One database behind both: nothing to send, and a closing record would be deleted as sent.
    if (MainConn.sharesWith(PosConn))
        return;
    // Ties Finished() to the scope, so the window gets its controls back on a normal end and on an
    // exception alike. It stands after the early returns, which therefore call neither Started()
    // nor Finished().
    struct Controls {
        UploadProgress& p;
        explicit Controls(UploadProgress& progress) : p(progress) { p.Started(); }
        ~Controls() { p.Finished(); }
    } controls(progress);

    int16_t year = 0;
    int16_t month = 0;
    TakeTodayParts(year, month);
    // A setting that could not be read is not "off": the slips would be marked sent without their
    // card rows.
    const RegistryKeys reg({QStringLiteral("PosMultiCardDanSelt")});
    if (reg.failure())
        throw PosError(reg.failure()->number(), QStringLiteral("카드 설정을 읽지 못했습니다: ") + reg.failure()->description(),
                       reg.failure()->kind());
    const auto multiCard = int16_t(reg.regInt(QStringLiteral("PosMultiCardDanSelt")));
    progress.Text(QStringLiteral("* Send Start *"));

    const int16_t current = MonthCode(year, month);
    // January steps back into the year before: 2024 and 1 give 2401 as current and 2312 as
    // previous.
    const int16_t previous = month == 1 ? MonthCode(year - 1, 12) : MonthCode(year, month - 1);
    // The current month goes first, then the previous one, then the older ones ascending, for
    // example 2403, 2402, 2310, 2311.
    std::vector<int16_t> months{current, previous};
    for (int16_t older : OlderUnsentMonths(current, previous))
        months.push_back(older);

    // The slips' searches for a free number start where the run's last one ended.
    KeptRunReads run;
    // Slips found reversed twice are told however the upload ends.
    StartReversalKeys();
    // The destructor swallows every exception because one leaving it while a PosError is unwinding
    // would end the program. Being declared last of the three guards, it runs before run is
    // released and before the controls come back.
    struct TellAtEnd {
        ~TellAtEnd()
        {
            try {
                TellReversedTwice();
            } catch (...) {
            }
        }
    } tell;
    UploadMonth m;
    m.passes = int(months.size());
    for (std::size_t i = 0; i < months.size(); ++i) {
        const int16_t code = months[i];
        m.pass = int(i) + 1;
        // Takes the yymm code apart again: 2312 gives 2000 + 23 and month 12.
        m.year = int16_t(2000 + code / 100);
        m.month = int16_t(code % 100);
        m.suffix = MonthSuffix(code);
        const QString head = QStringLiteral("* %1/%2 ").arg(m.pass).arg(m.passes);
        progress.Bar(0);
        progress.Text(head + QStringLiteral("PanChit") + m.suffix + QStringLiteral(" *"));
        // Must come before the month's first query, because selects, inserts and marks below all
        // name these tables.
        EnsureUploadTables(code);
        UploadMonthChits(m, multiCard, progress);

        progress.Bar(50);
        progress.Text(head + QStringLiteral("PanMoney") + m.suffix + QStringLiteral(" *"));
        // LoadChit leaves the last slip's money row in this record. Without the clearing, a
        // failure before the first loose row is read would be reported under that slip's number.
        ClearPanMoneyRec();
        try {
            UploadMoneySlips(m, progress);
        } catch (const PosError& e) {
            Rethrow(e, QStringLiteral("현금영수증 %1-%2").arg(PanMoneyRec.PmoDate).arg(PanMoneyRec.PmoNo));
        }

        progress.Bar(60);
        progress.Text(head + QStringLiteral("PosLogs") + m.suffix + QStringLiteral(" *"));
        // Cleared for the same reason as the money record: the message below names whatever row
        // the record holds.
        ClearPosLogsRec();
        try {
            UploadPosLogs(m, progress);
        } catch (const PosError& e) {
            Rethrow(e, QStringLiteral("작업기록 %1 %2-%3").arg(PosLogsRec.PlgDate, PosLogsRec.PlgTime).arg(PosLogsRec.PlgSeq));
        }

        progress.Bar(100);
        progress.Text(head + QStringLiteral("Last *"));
    }

    progress.Text(QStringLiteral("* TemData *"));
    ClearTemDataRec();
    try {
        // Outside the month loop, since the closing records are sent once per run and only after
        // every month went through without a failure.
        UploadTemData();
    } catch (const PosError& e) {
        Rethrow(e, QStringLiteral("마감자료 %1-%2").arg(TemDataRec.TemDate).arg(TemDataRec.TemChtNo));
    }
    progress.Text(QStringLiteral("* Send End *"));
    ClearUploadRecords();
}
