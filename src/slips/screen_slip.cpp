/*
 * Stores a printed list as one header and its goods lines, and finds the free time whose number
 * identifies it. SaveScreenSlip drives the rest: it checks the key, clears the shared records
 * PanChitPRec and PanGodsPRec, has the two build functions fill them, and runs the inserts that
 * the two InsBound functions make from them. That order matters, because the inserts take their
 * values from the shared records and not from the caller's arguments. A save overwrites whatever
 * the records held before.
 */
#include "slips/screen_slip.h"

#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/services.h"
#include "slips/sale_records.h"

using slips::BoundSql;
using slips::kLastLine;

namespace {

bool IsDigitText(const QString& text, int size) { return text.size() == size && IsAllDigits(text); }

// Length and digits are what the later slicing and toInt calls rely on; the calendar is not
// consulted.
void CheckKey(const QString& date, const QString& time)
{
    if (!IsDigitText(date, 8) || !IsDigitText(time, 6))
        throw PosError(kErrInvalidCall, QStringLiteral("Invalid screen slip key (%1 %2)").arg(date, time));
}

// Looks only and reserves nothing: the number is held once the header insert is committed.
bool Taken(const QString& date, int32_t number)
{
    const Recordset rs = PosConn.query(
        QStringLiteral("SELECT PctChtNo FROM PanChitP WHERE PctDate=? AND PctChtNo=?"), {date, number});
    return !rs.eof();
}

} // namespace

QString ChooseScreenSlipTime(const QString& date, QTime now)
{
    // Milliseconds are dropped so that the comparison with 23:59:59 below can match; with them,
    // the last second would be missed and the search would wrap to midnight.
    QTime t(now.hour(), now.minute(), now.second());
    for (;;) {
        const QString text = t.toString(QStringLiteral("HHmmss"));
        if (!Taken(date, text.toInt()))
            return text;
        // The key has no room past midnight: the list would take the next day's numbers.
        if (t == QTime(23, 59, 59))
            throw PosError(kErrInvalidCall, QStringLiteral("No screen slip number is free on %1").arg(date));
        // The step is in clock time, not in numbers: after 09:30:59 (93059) comes 09:31:00
        // (93100).
        t = t.addSecs(1);
    }
}

void BuildScreenSlipHeader(const QString& date, const QString& time, int16_t year, int16_t month, int16_t day,
                           const ScreenSlipHead& head)
{
    PanChitRow& r = PanChitPRec;
    r.PctYear = year;
    r.PctMon = month;
    r.PctDay = day;
    r.PctDate = date;
    r.PctChtNo = time.toInt();
    r.PctPosNo = head.posNo;
    r.PctTrsKey = head.trsKey;
    r.PctPsnKey = head.psnKey;
    r.PctHab = head.hab;
    // Here the VAT goes in PctTax and the taxable total in PctBuga, the other way round from a sale.
    r.PctTax = head.vat;
    r.PctGum = head.supply;
    // With supply 10000 and VAT 1000, PctTax holds 1000, PctGum 10000 and PctBuga 11000.
    r.PctBuga = head.vat + head.supply;
    r.PctNtx = head.ntx;
    r.PctGaSel = 0;
    r.PctHalSel = 0;
    r.PctCstKey = head.cstKey;
    // The write stamp is the moment of saving, while PctDate and PctChtNo carry the print's key.
    // One reading serves both fields, so date and time cannot fall on different sides of midnight.
    const QDateTime stamp = platform::Now();
    r.PctWrtdate = stamp.toString(QStringLiteral("yyyyMMdd"));
    r.PctWrttime = stamp.toString(QStringLiteral("HHmmss"));
    r.PctSss1 = r.PctSss2 = r.PctSss3 = r.PctSss5 = 0;
    r.PctSss4 = Currency();
}

void BuildScreenSlipLines(const QString& date, const QString& time, int16_t year, int16_t month, int16_t day,
                          const std::vector<ScreenSlipLine>& lines)
{
    PanGodsLines& g = PanGodsPRec;
    for (const ScreenSlipLine& l : lines) {
        // A skipped row leaves its entry as it was, which is why the record must be cleared first.
        // The goods key set below is what later marks an entry for storing.
        if (l.row < 1 || l.row > kLastLine || l.gdsKey.isZero())
            continue;
        const auto n = std::size_t(l.row);
        g.PcgYear[n] = year;
        g.PcgMon[n] = month;
        g.PcgDay[n] = day;
        g.PcgDate[n] = date;
        g.PcgChtNo[n] = time.toInt();
        g.PcgSeqNo[n] = l.row;
        g.PcgGdsKey[n] = l.gdsKey;
        g.PcgSu[n] = l.qty;
        g.PcgDanga[n] = l.price;
        g.PcgGum[n] = l.amount;
        g.PcgDc[n] = l.dc;
        g.PcgTax[n] = Currency::fromInt(l.tax);
        g.PcgSss1[n] = g.PcgSss2[n] = g.PcgSss5[n] = 0;
        g.PcgSss3[n] = g.PcgSss4[n] = 0;
    }
}

BoundSql PanChitPInsBound()
{
    const PanChitRow& r = PanChitPRec;
    // The values stand in the order of the column list below; a field added to one must go to the
    // same place in the other.
    SqlArgs args{r.PctYear, r.PctMon,  r.PctDay,  r.PctDate,  r.PctChtNo,   r.PctPosNo,   r.PctTrsKey,
                 r.PctPsnKey, r.PctHab, r.PctTax, r.PctGum, r.PctBuga,  r.PctNtx,     r.PctGaSel,
                 r.PctHalSel, r.PctCstKey, r.PctWrtdate, r.PctWrttime, r.PctSss1, r.PctSss2, r.PctSss3,
                 r.PctSss4, r.PctSss5};
    // Braces evaluate from left to right, so args.size() is read for the markers before args is
    // moved away.
    return {QStringLiteral("Insert into PanChitP(PctYear, PctMon, PctDay, PctDate, PctChtno, PctPosNo, PctTrsKey, "
                           "PctPsnKey, PctHab, PctTax, PctGum, PctBuga, PctNtx, PctGaSel, PctHalSel, PctCSTKey, "
                           "PctWrtdate, PctWrttime, PctSss1, PctSss2, PctSss3, PctSss4, PctSss5) Values(")
                + slips::Placeholders(args.size()) + u')',
            std::move(args)};
}

BoundSql PanGodsPInsBound(int n)
{
    // Entries are numbered from 1 like the grid rows, so 0 is refused as well as anything above
    // kLastLine.
    if (n < 1 || n > kLastLine)
        throw PosError(kErrInvalidCall, QStringLiteral("Invalid screen slip line (%1)").arg(n));
    const PanGodsLines& g = PanGodsPRec;
    const auto i = std::size_t(n);
    SqlArgs args{g.PcgYear[i], g.PcgMon[i],  g.PcgDay[i],  g.PcgDate[i], g.PcgChtNo[i], g.PcgSeqNo[i],
                 g.PcgGdsKey[i], g.PcgSu[i], g.PcgDanga[i], g.PcgGum[i], g.PcgDc[i],    g.PcgTax[i],
                 g.PcgSss1[i], g.PcgSss2[i], g.PcgSss3[i], g.PcgSss4[i], g.PcgSss5[i]};
    return {QStringLiteral("Insert into PanGodsP(PcgYear, PcgMon, PcgDay, PcgDate, PcgChtno, PcgSeqNo, PcgGdsKey, "
                           "PcgSu, PcgDanga, PcgGum, PcgDC, PcgTax, PcgSss1, PcgSss2, PcgSss3, PcgSss4, PcgSss5) "
                           "Values(")
                + slips::Placeholders(args.size()) + u')',
            std::move(args)};
}

void SaveScreenSlip(const QString& date, const QString& time, const ScreenSlipHead& head,
                    const std::vector<ScreenSlipLine>& lines)
{
    // Checked before the records are cleared, so a bad key leaves them and the database untouched.
    CheckKey(date, time);
    const auto year = int16_t(date.left(4).toInt());
    const auto month = int16_t(date.mid(4, 2).toInt());
    const auto day = int16_t(date.mid(6, 2).toInt());
    // Without clearing, goods of an earlier, longer list would remain in the higher entries and be
    // stored with this one.
    ClearPanChitPRec();
    ClearPanGodsPRec();
    BuildScreenSlipHeader(date, time, year, month, day, head);
    BuildScreenSlipLines(date, time, year, month, day, lines);
    // All of the list or nothing: a half-stored list would recall other goods than it printed.
    TransScope trans(PosConn);
    const BoundSql header = PanChitPInsBound();
    PosConn.execute(header.sql, header.args);
    // Walks every entry instead of stopping at the first empty one, since rows may have gaps:
    // goods in rows 1 and 3 give two inserts, numbered 1 and 3.
    for (int n = 1; n <= kLastLine; ++n) {
        if (PanGodsPRec.PcgGdsKey[std::size_t(n)].isZero())
            continue;
        const BoundSql line = PanGodsPInsBound(n);
        PosConn.execute(line.sql, line.args);
    }
    trans.commit();
}
