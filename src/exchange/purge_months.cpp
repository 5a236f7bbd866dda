/*
 * Deletes local sales data up to a configured month, from the plain tables by rows and from the
 * month tables by dropping them. PurgeOldMonths settles the limit, then HeldMonths finds the
 * months that still have unsent rows, and every later step leaves those months out. That search
 * has to come before the first delete. The steps share one set of counters, from which the
 * progress call gets its percentage and text.
 */
#include "exchange/purge_months.h"

#include "core/daily_log.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "db/schema.h"
#include "db/table_copy.h"
#include "exchange/offline_upload.h"
#include "platform/services.h"
#include "slips/text_date_routines.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// A table of the delete steps with its year and month columns.
struct YearMonthTable {
    const char16_t* table;
    const char16_t* year;
    const char16_t* month;
};

// The month tables whose rows carry a sent mark, with what the upload counts as unsent.
struct MarkedFamily {
    const char16_t* base;
    const char16_t* unsent;
};
// The bases are lower case because they are compared with the names exactly as captured. The
// conditions follow the upload's idea of an unsent row, so a row it never sends does not hold its
// month.
constexpr MarkedFamily kMarked[] = {
    {u"panchit", u" Where PctJunsong=0 And PctDay>0 And PctChtNo>0"},
    {u"pangods", u" Where PcgJunsong=0 And PcgDay>0 And PcgChtNo>0"},
    {u"dlvchit", u" Where DlvJunsong=0 And DlvDay>0 And DlvNo>0"},
    {u"panmoney", u" Where PmoJunsong=0 And PmoDay>0 And PmoNo>0"},
    {u"poslogs", u" Where PlgSss1=0 And "},   // and an event (kPosLogEventRow)
};

// A set has no fixed order; sorting makes drops, log lines and notices come out the same way each
// time.
QStringList SortedTableNames()
{
    const QSet<QString> set = SchemaTableNames(PosConn);
    QStringList names(set.begin(), set.end());
    std::sort(names.begin(), names.end());
    return names;
}

// Month suffixes at or below the limit whose marked tables still hold unsent rows; the tables go
// into unsent.
QSet<QString> HeldMonths(const QStringList& tables, const QString& limit, QStringList& unsent)
{
    static const QRegularExpression monthTable(QStringLiteral("^(panchit|pangods|dlvchit|panmoney|poslogs)(\\d{4})$"));
    QSet<QString> held;
    for (const QString& name : tables) {
        const QRegularExpressionMatch m = monthTable.match(name);
        // Both sides are four digits, so comparing text equals comparing months: 2312 is below
        // 2401.
        if (!m.hasMatch() || m.captured(2) > limit)
            continue;
        // The pattern's five names are the five bases of kMarked, so a match is always found. A
        // family added to one must be added to the other, or family would point past the end.
        const MarkedFamily* family =
            std::find_if(std::begin(kMarked), std::end(kMarked), [&](const MarkedFamily& f) { return m.captured(1) == f.base; });
        QString where = QString::fromUtf16(family->unsent);
        if (m.captured(1) == u"poslogs")
            where += QString::fromUtf16(kPosLogEventRow);
        if (PosConn.query(QStringLiteral("Select 1 From ") + name + where
                          + QStringLiteral(" Limit 1"))
                .recordCount()
            > 0) {
            // One unsent row in one table holds the month in all steps, so a slip's header, goods
            // and money rows stay together.
            held.insert(m.captured(2));
            unsent << name;
        }
    }
    return held;
}

// The rows deleted so far by a step, after each of its pieces.
using PieceTick = std::function<void(int64_t deleted)>;

// Deletes the rows of table that meet where in pieces, tick() after each; returns the rows deleted.
int64_t DeleteInPieces(const QString& table, const QString& where, const SqlArgs& args, const PieceTick& tick)
{
    // Limits each statement to kPurgeChunkRows rows, so the caller can show progress between them.
    const QString sql = PosConn.dialect().deleteSomeSql(table, where, kPurgeChunkRows);
    int64_t deleted = 0;
    for (;;) {
        const int n = PosConn.execute(sql, args);
        deleted += std::max(n, 0);
        tick(deleted);
        // A short piece means nothing is left. When the total is an exact multiple of the piece
        // size, one more run deletes 0 rows and ends the loop.
        if (n < kPurgeChunkRows)
            return deleted;
    }
}

// (year<Y) Or (year=Y And month<=M), leaving out the held months.
int64_t DeleteUpTo(const YearMonthTable& t, int16_t y, int16_t m, const QSet<QString>& held, const PieceTick& tick)
{
    const QString year = QString::fromUtf16(t.year);
    const QString month = QString::fromUtf16(t.month);
    // For 2024 and 3 this takes all of 2023 and before, plus January to March 2024. The outer
    // brackets keep the Or together when the held months are added with And.
    QString where = QStringLiteral("((%1<?) Or (%1=? And %2<=?))").arg(year, month);
    SqlArgs args{int(y), int(y), int(m)};
    for (const QString& suffix : held) {
        where += QStringLiteral(" And Not (%1=? And %2=?)").arg(year, month);
        // Arguments must follow the order of the placeholders: held month 2312 adds 2023, then 12.
        args.push_back(2000 + suffix.left(2).toInt());
        args.push_back(suffix.right(2).toInt());
    }
    return DeleteInPieces(QString::fromUtf16(t.table), where, args, tick);
}

int64_t DeleteCardLog(int16_t y, int16_t m, const QSet<QString>& held, const PieceTick& tick)
{
    // Dates are text: the last day of any month is at or below "yyyymm31".
    QString where = QStringLiteral("ClgDate<=?");
    SqlArgs args{FormatDateText(y, m, 31, 0, 0)};
    for (const QString& suffix : held) {
        where += QStringLiteral(" And ClgDate Not Like ?");
        // Held month 2312 becomes 202312%, which spares every day of December 2023.
        args.push_back(QStringLiteral("20") + suffix + u'%');
    }
    return DeleteInPieces(QStringLiteral("CardLog"), where, args, tick);
}

} // namespace

QStringList DropMonthTables(const QString& name, int16_t year, int16_t month, const QSet<QString>& held)
{
    return DropMonthTables(name, year, month, held, [] {});
}

QStringList DropMonthTables(const QString& name, int16_t year, int16_t month, const QSet<QString>& held,
                            const std::function<void()>& tick)
{
    const QString base = name.trimmed().toLower();
    const QString limit = FormatYymm(year, month);
    static const QRegularExpression fourDigits(QStringLiteral("\\d{4}$"));
    QStringList dropped;
    for (const QString& table : SortedTableNames()) {
        // This is a prefix test, so panchit also takes panchitt2401. The length check makes sure
        // the four digits come after the base and are not part of it.
        if (!table.startsWith(base) || table.size() < base.size() + 4 || !fourDigits.match(table).hasMatch())
            continue;
        const QString suffix = table.right(4);
        // The limit month itself is dropped too; only later and held ones stay.
        if (suffix > limit || held.contains(suffix))
            continue;
        PosConn.execute(QStringLiteral(" Drop Table ") + table + u' ');
        dropped << table;
        tick();
    }
    return dropped;
}

PurgeResult PurgeOldMonths(const PurgeProgress& progress)
{
    PurgeResult r;
    if (PosOnLineMode != 1)
        return r;
    auto y = int16_t(GetRegInt(QStringLiteral("PosVeldaDelYear")));
    auto m = int16_t(GetRegInt(QStringLiteral("PosVeldaDelMon")));
    // A zero in either part means no limit is set, and nothing is deleted.
    if (y == 0 || m == 0)
        return r;
    // Never the clock's month, whatever the setting: its sales are still being made.
    const QDate today = platform::Today();
    // Year and month are compared as one number. On 10 May 2024 a setting of 2024 and 5 gives
    // 202405 >= 202405, so the limit becomes April 2024.
    if (y * 100 + m >= today.year() * 100 + today.month()) {
        const QDate before = today.addMonths(-1);
        y = int16_t(before.year());
        m = int16_t(before.month());
    }
    r.Ran = true;
    const PaintsThroughStatements paints(PosConn);
    const QSet<QString> held = HeldMonths(SortedTableNames(), FormatYymm(y, m), r.Unsent);
    for (const QString& t : r.Unsent)
        WriteLog(kLogCodePurgeKept, QStringLiteral("미전송 자료가 있어 삭제하지 않음: ") + t);

    // rows() addresses this table by index, so changing its order changes which table each step
    // below deletes from.
    static const YearMonthTable kRows[] = {
        {u"BdlChit", u"BctYear", u"BctMon"},          {u"BdlGods", u"BcgYear", u"BcgMon"},
        {u"BdlGodsSpeed", u"BcgSYear", u"BcgSMon"},   {u"PanChit", u"PctYear", u"PctMon"},
        {u"PanChitT", u"PctYear", u"PctMon"},         {u"PanGods", u"PcgYear", u"PcgMon"},
        {u"PanGodsT", u"PcgYear", u"PcgMon"},         {u"PanList", u"PclYear", u"PclMon"},
        {u"PanListT", u"PclYear", u"PclMon"},         {u"TrsMast", u"TmsYear", u"TmsMon"},
        {u"WatChit", u"WctYear", u"WctMon"},          {u"WatChitT", u"WctYear", u"WctMon"},
        {u"WatGods", u"WcgYear", u"WcgMon"},          {u"WatGodsT", u"WcgYear", u"WcgMon"},
        {u"WatGodsTSpeed", u"WcgSYear", u"WcgSMon"},
    };
    // The bar moves by step; each piece of a step paints it again.
    constexpr int kSteps = 27;
    // Raised at the start of each step. The 27 are 15 row deletes, the card log and 11 drops; a
    // step added below must raise kSteps as well.
    int step = 0;
    // The rows of the step under way count before its end.
    int64_t deleting = 0;
    auto tick = [&] {
        if (progress)
            progress(std::min(100, step * 100 / kSteps),
                     QStringLiteral("자료 %1건, 월 테이블 %2개").arg(r.Deleted + deleting).arg(r.Dropped.size()));
    };
    auto pieces = [&](int64_t n) {
        deleting = n;
        tick();
    };
    auto rows = [&](int i) {
        ++step;
        r.Deleted += DeleteUpTo(kRows[i], y, m, held, pieces);
        // The step's rows are now in r.Deleted; left standing, they would be counted twice in the
        // next text.
        deleting = 0;
    };
    auto drop = [&](const char16_t* name) {
        ++step;
        // The names join r.Dropped only when the whole family is done, so the ticks during it
        // repaint the old table count and the one after it shows the new.
        r.Dropped << DropMonthTables(QString::fromUtf16(name), y, m, held, tick);
        tick();
    };
    tick();
    rows(0);
    rows(1);
    rows(2);
    ++step;
    r.Deleted += DeleteCardLog(y, m, held, pieces);
    deleting = 0;
    drop(u"PanCard");
    drop(u"PanCardT");
    rows(3);
    drop(u"PanChit");
    rows(4);
    drop(u"PanChitT");
    rows(5);
    drop(u"PanGods");
    rows(6);
    drop(u"PanGodsT");
    rows(7);
    drop(u"PanList");
    rows(8);
    drop(u"PanListT");
    drop(u"PanMoney");
    drop(u"PosLogs");
    rows(9);
    drop(u"TrsMast");
    // Indexes 10 to 14 are the Wat tables, which have only a row step here and no month tables to
    // drop.
    for (int i = 10; i < 15; ++i)
        rows(i);
    step = kSteps;
    tick();
    return r;
}

QString PurgeDoneText(const PurgeResult& result)
{
    // An empty text means there is nothing to report, also when the purge did not run.
    if (result.Deleted == 0 && result.Dropped.isEmpty())
        return QString();
    return QStringLiteral("과거 데이타 삭제 완료: 자료 %1건, 월 테이블 %2개").arg(result.Deleted).arg(result.Dropped.size());
}

QString PurgeNotice(const PurgeResult& result)
{
    if (result.Unsent.isEmpty())
        return QString();
    return QStringLiteral("서버로 전송되지 않은 자료가 있어 해당 월은 삭제하지 않았습니다.\r\n") + result.Unsent.join(u", ");
}
