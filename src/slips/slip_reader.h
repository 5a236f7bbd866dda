#pragma once
// Reading a slip record from the current row of a recordset: each field from the column of its
// own name (case-blind), numbers (all in numeric columns) through the recordset's money read and
// narrowed to the field's width, texts through StrNz. A missing column, no current row or a number
// too wide for its field throws; the fields read before it keep their new values.
#include "core/values.h"
#include "db/connection.h"
#include "slips/record_fields.h"

namespace slips {

inline void ReadField(const Recordset& rs, const char* name, int16_t& v) { v = ToInt16(rs.getMoney(QLatin1String(name))); }
inline void ReadField(const Recordset& rs, const char* name, int32_t& v) { v = ToInt32(rs.getMoney(QLatin1String(name))); }
inline void ReadField(const Recordset& rs, const char* name, Currency& v) { v = rs.getMoney(QLatin1String(name)); }
inline void ReadField(const Recordset& rs, const char* name, QString& v) { v = StrNz(rs.value(QLatin1String(name))); }

template <class R>
void ReadRow(const Recordset& rs, R& r)
{
    R::each(r, [&](const char* name, auto& v) { ReadField(rs, name, v); });
}

template <class R>
void ReadLine(const Recordset& rs, R& r, int line)
{
    R::each(r, line, [&](const char* name, auto& v) { ReadField(rs, name, v); });
}

} // namespace slips
