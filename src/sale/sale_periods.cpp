#include "sale/sale_periods.h"

#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"

namespace {

std::function<void(const SalePeriodLabel&)>& LabelSink()
{
    static std::function<void(const SalePeriodLabel&)> sink;
    return sink;
}

// The label last made, with the period and date it was made for: every priced line reads the
// period, and it rarely changes.
struct ShownLabel {
    bool valid = false;
    SalePeriodRec period;
    Currency date;
    SalePeriodLabel label;
};

ShownLabel& Shown()
{
    static ShownLabel s;
    return s;
}

bool SamePeriod(const SalePeriodRec& a, const SalePeriodRec& b)
{
    return a.Kind == b.Kind && a.Start == b.Start && a.End == b.End && a.SaleGbn1 == b.SaleGbn1
           && a.SaleGbn2 == b.SaleGbn2;
}

// The "@@@@.@@.@@" picture: characters fill the eight places from the right, missing ones show
// as blanks, extra ones stand before the first place.
QString DottedPicture(const QString& text)
{
    QString s = text;
    if (s.size() < 8)
        s = QString(8 - s.size(), u' ') + s;
    const qsizetype n = s.size();
    return s.left(n - 4) + u'.' + s.mid(n - 4, 2) + u'.' + s.right(2);
}

int16_t SmallNumber(const Recordset& rs, const QString& field)
{
    return ToInt16(CurNz(rs.value(field)));
}

} // namespace

void ClearSalePeriod()
{
    SalePeriod = SalePeriodRec{};
    Shown() = {};
}

Currency WorkDateNumber()
{
    return Currency::fromInt(int64_t(WorkDate.Year) * 10000 + int64_t(WorkDate.Month) * 100 + WorkDate.Day);
}

bool InSalePeriod(const SalePeriodRec& period, Currency date)
{
    return period.Kind != kSalePeriodOff && period.Start <= date && date <= period.End;
}

SalePeriodLabel SalePeriodLabelFor(const SalePeriodRec& period, Currency date)
{
    SalePeriodLabel label;
    label.caption = DottedPicture(period.Start.toString()) + u'~' + DottedPicture(period.End.toString());
    if (InSalePeriod(period, date)) {
        label.caption += QStringLiteral("(세일중임)");
        label.color = kSalePeriodRunningColor;
    }
    if (period.Start.isZero() && period.End.isZero())
        label.caption.clear();
    return label;
}

namespace {

// The period of a row of SleDate's columns (SldNo null: no row, the period read last stays), and
// the label shown for it.
SalePeriodLabel TakePeriodRow(const Recordset& rs, bool found)
{
    if (found) {
        SalePeriodRec p;
        p.Kind = SmallNumber(rs, QStringLiteral("SldSaleSel"));
        p.Start = CurNz(rs.value(QStringLiteral("SldStDate")));
        p.End = CurNz(rs.value(QStringLiteral("SldEdDate")));
        p.SaleGbn1 = SmallNumber(rs, QStringLiteral("SldSaleGbn1"));
        p.SaleGbn2 = SmallNumber(rs, QStringLiteral("SldSaleGbn2"));
        SalePeriod = p;
    }
    const Currency today = WorkDateNumber();
    ShownLabel& shown = Shown();
    if (shown.valid && SamePeriod(shown.period, SalePeriod) && shown.date == today)
        return shown.label;   // the sink shows it already
    shown = {true, SalePeriod, today, SalePeriodLabelFor(SalePeriod, today)};
    if (LabelSink())
        LabelSink()(shown.label);
    return shown.label;
}

} // namespace

SalePeriodLabel LoadSalePeriods()
{
    // Only the first period counts.
    const Recordset rs = MainConn.queryKept(QStringLiteral("SELECT * FROM SleDate ORDER BY SldNo LIMIT 1"));
    return TakePeriodRow(rs, rs.recordCount() > 0);
}

SalePeriodLabel TakeSalePeriodRead(const Recordset& rs)
{
    return TakePeriodRow(rs, !rs.isNull(QStringLiteral("SldNo")));
}

void SetSalePeriodLabelSink(std::function<void(const SalePeriodLabel&)> sink)
{
    LabelSink() = std::move(sink);
    Shown() = {};
}
