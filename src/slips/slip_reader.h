#pragma once
// Reading a slip record from the current row of a recordset: each field from the column of its
// own name (case-blind), numbers (all in numeric columns) through the recordset's money read and
// narrowed to the field's width, texts through StrNz. A missing column, no current row or a number
// too wide for its field throws; the fields read before it keep their new values. The columns are
// found by name once per statement.
#include "core/values.h"
#include "db/connection.h"
#include "slips/record_fields.h"

namespace slips {

// The value of a field found at pos (-1: the recordset has no such column).
inline QVariant FieldAt(const Recordset& rs, int pos, const char* name)
{
    if (pos < 0) {
        rs.value(0);   // no current row fails first, as a read by name does
        throw PosError(kErrDbNoField, QStringLiteral("필드가 없습니다: %1").arg(QLatin1String(name)));
    }
    return rs.value(pos);
}
inline void ReadAt(const QVariant& x, int16_t& v) { v = ToInt16(Recordset::money(x)); }
inline void ReadAt(const QVariant& x, int32_t& v) { v = ToInt32(Recordset::money(x)); }
inline void ReadAt(const QVariant& x, Currency& v) { v = Recordset::money(x); }
inline void ReadAt(const QVariant& x, QString& v) { v = StrNz(x); }

// Where the record's fields stand in rs: looked up by name once per statement.
template <class R, bool Line>
const std::vector<int>& FieldPositions(const Recordset& rs)
{
    static const char tag = 0;
    return rs.fieldPositions(&tag, [] {
        QStringList names;
        auto add = [&](const char* name, const auto&) { names << QLatin1String(name); };
        static const R blank{};
        if constexpr (Line)
            R::each(blank, 0, add);
        else
            R::each(blank, add);
        return names;
    });
}

template <class R>
void ReadRow(const Recordset& rs, R& r)
{
    const std::vector<int>& pos = FieldPositions<R, false>(rs);
    std::size_t i = 0;
    R::each(r, [&](const char* name, auto& v) { ReadAt(FieldAt(rs, pos[i++], name), v); });
}

template <class R>
void ReadLine(const Recordset& rs, R& r, int line)
{
    const std::vector<int>& pos = FieldPositions<R, true>(rs);
    std::size_t i = 0;
    R::each(r, line, [&](const char* name, auto& v) { ReadAt(FieldAt(rs, pos[i++], name), v); });
}

} // namespace slips
