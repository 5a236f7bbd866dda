/*
 * Moves a cursor over a result already held in memory and turns its values into numbers, money and
 * text. Every read of a value goes through row(), which refuses a position off the rows. Names are
 * resolved through lookup tables kept with the column description, apart from the rows, so results
 * sharing that description share what was looked up. The conversions take NULL as an empty value
 * and raise an overflow error where an integer doesn't fit.
 */
#include "db/connection.h"

#include <cstdint>

// ---- Recordset ----

int Recordset::recordCount() const
{
    return d_ ? int(d_->rows.size()) : 0;
}

bool Recordset::eof() const
{
    // The size is made signed before comparing: against an unsigned size, a position of -1 would
    // count as past the end.
    return !d_ || pos_ >= int(d_->rows.size());
}

bool Recordset::bof() const
{
    return !d_ || pos_ < 0 || d_->rows.empty();
}

void Recordset::moveLast()
{
    pos_ = d_ ? int(d_->rows.size()) - 1 : 0;
}

void Recordset::moveNext()
{
    // A step from the last row is allowed and lands one past it: with 3 rows, 2 goes to 3, and
    // only the next call throws.
    if (eof())
        throw PosError(kErrDbNoCurrentRow, QStringLiteral("현재 레코드가 없습니다 (EOF)."));
    ++pos_;
}

void Recordset::movePrevious()
{
    // Likewise the step from row 0 to -1 is allowed, and the one after it throws.
    if (pos_ < 0 || !d_)
        throw PosError(kErrDbNoCurrentRow, QStringLiteral("현재 레코드가 없습니다 (BOF)."));
    --pos_;
}

void Recordset::move(int row)
{
    // Takes any number unchecked; a position outside the rows shows up when row() is called.
    pos_ = row;
}

int Recordset::fieldCount() const
{
    return d_ ? int(d_->columns->names.size()) : 0;
}

QString Recordset::fieldName(int i) const
{
    if (!d_ || i < 0 || i >= d_->columns->names.size())
        throw PosError(kErrDbNoField, QStringLiteral("필드가 없습니다: %1").arg(i));
    return d_->columns->names.at(i);
}

int Recordset::fieldIndex(const QString& name) const
{
    if (!d_)
        return -1;
    const Columns& c = *d_->columns;
    // Each spelling asked for is remembered with its answer: the same names are read row after
    // row and run after run.
    if (const auto it = c.asked.constFind(name); it != c.asked.constEnd())
        return *it;
    if (c.index.isEmpty() && !c.names.isEmpty()) {
        // The first of equal names wins, as a search from the left would find it.
        c.index.reserve(c.names.size());
        // Filled from right to left because a later insert replaces an earlier one: for "ID", "x",
        // "id" the key "id" is first 2, then 0.
        for (int i = int(c.names.size()) - 1; i >= 0; --i)
            c.index.insert(c.names.at(i).toLower(), i);
    }
    const int i = c.index.value(name.toLower(), -1);
    // The cap keeps endless different spellings from growing the table: 5 columns allow 36
    // entries. Past it the answer is still right, only found through the lowercased name each
    // time.
    if (c.asked.size() < 4 * c.names.size() + 16)
        c.asked.insert(name, i);
    return i;
}

// Positions are worked out once per tag and names() is not called again for it, so a tag must
// always stand for the same list of names. A name that isn't found is kept as -1, and without a
// result the list is empty, whatever was asked.
const std::vector<int>& Recordset::fieldPositions(const void* tag, const std::function<QStringList()>& names) const
{
    static const std::vector<int> none;
    if (!d_)
        return none;
    for (const auto& [t, found] : d_->columns->positions)
        if (t == tag)
            return found;
    std::vector<int> found;
    for (const QString& name : names())
        found.push_back(fieldIndex(name));
    d_->columns->positions.emplace_back(tag, std::move(found));
    return d_->columns->positions.back().second;
}

int Recordset::fieldIndexOrThrow(const QString& name) const
{
    int i = fieldIndex(name);
    if (i < 0)
        throw PosError(kErrDbNoField, QStringLiteral("필드가 없습니다: %1").arg(name));
    return i;
}

int Recordset::typeOf(int i) const
{
    return d_ && i >= 0 && i < int(d_->columns->types.size()) ? d_->columns->types[i] : 0;
}

const std::vector<QVariant>& Recordset::row() const
{
    if (!d_ || pos_ < 0 || pos_ >= int(d_->rows.size()))
        throw PosError(kErrDbNoCurrentRow, QStringLiteral("현재 레코드가 없습니다."));
    return d_->rows[pos_];
}

QVariant Recordset::value(const QString& name) const
{
    // The row is checked before the name is looked up, so off the rows the error is the missing
    // record, even for an unknown name.
    return row()[fieldIndexOrThrow(name)];
}

QVariant Recordset::value(int i) const
{
    const auto& r = row();
    if (i < 0 || i >= int(r.size()))
        throw PosError(kErrDbNoField, QStringLiteral("필드가 없습니다: %1").arg(i));
    return r[i];
}

int32_t Recordset::getInt(const QString& name) const
{
    int64_t v = int64(value(name));
    // Checked while still 64 bits wide, since narrowing 2147483648 first would lose the overflow.
    if (v > INT32_MAX || v < INT32_MIN)
        throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
    return int32_t(v);
}

int32_t Recordset::getInt(int i) const
{
    int64_t v = int64(value(i));
    if (v > INT32_MAX || v < INT32_MIN)
        throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
    return int32_t(v);
}

Currency Recordset::money(const QVariant& v)
{
    if (v.isNull())
        return Currency();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return Currency::fromInt(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        qulonglong u = v.toULongLong();
        if (u > qulonglong(INT64_MAX))
            throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
        return Currency::fromInt(qlonglong(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::fromDouble(v.toDouble());
    case QMetaType::Bool:
        return Currency::fromInt(v.toBool() ? 1 : 0);
    default: {
        const QString s = v.toString();
        // Decimal text is read directly, so its digits don't pass through a binary double; only
        // text refused here does, and text that is no number ends as a default Currency.
        if (auto c = Currency::fromDecimalText(s))
            return *c;
        bool ok = false;
        double d = s.trimmed().toDouble(&ok);
        return ok ? Currency::fromDouble(d) : Currency();
    }
    }
}

int64_t Recordset::int64(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::ULongLong: {
        qulonglong u = v.toULongLong();
        if (u > qulonglong(INT64_MAX))
            throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
        return qlonglong(u);
    }
    default:
        // Fractions and text take the route through money and are rounded there, not cut off.
        return money(v).toInt64HalfEven();
    }
}

double Recordset::dbl(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    bool ok = false;
    double d = v.toDouble(&ok);
    // Text that can't be read as a number gives 0.0, the same as NULL.
    return ok ? d : 0.0;
}

QString Recordset::text(const QVariant& v, int metaType)
{
    if (v.isNull())
        return QString();
    // PostgreSQL numeric comes as text with all its scale ("12.5000"); show it as money is shown.
    if (metaType == QMetaType::Double && v.typeId() == QMetaType::QString) {
        if (auto c = Currency::fromDecimalText(v.toString()))
            return c->toString();
    }
    // Fifteen digits hide binary noise: 0.1 + 0.2 shows as 0.3, not 0.30000000000000004.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
