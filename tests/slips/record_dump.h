#pragma once
// Test helpers over the slip records' field walk: a record as "Name=value" lines (so a mismatch
// names its field), and filling every field with a value that differs from its start value.
#include "slips/record_fields.h"

#include <QStringList>
#include <type_traits>

namespace slipstest {

inline QString Show(int16_t v) { return QString::number(v); }
inline QString Show(int32_t v) { return QString::number(v); }
inline QString Show(Currency v) { return v.toString(); }
inline QString Show(const QString& v) { return v; }

template <class R>
QStringList Dump(const R& r)
{
    QStringList out;
    R::each(r, [&](const char* name, const auto& v) { out << QLatin1String(name) + QLatin1Char('=') + Show(v); });
    return out;
}

template <class R>
QStringList DumpLine(const R& r, int line)
{
    QStringList out;
    R::each(r, line, [&](const char* name, const auto& v) { out << QLatin1String(name) + QLatin1Char('=') + Show(v); });
    return out;
}

// The value a field of this type gets when a test fills field number i (from 1): never the
// start value.
template <class T>
T SampleValue(int i)
{
    if constexpr (std::is_same_v<T, int16_t>)
        return int16_t(i);
    else if constexpr (std::is_same_v<T, int32_t>)
        return int32_t(100000 + i);
    else if constexpr (std::is_same_v<T, Currency>)
        return Currency::fromRaw(int64_t(i) * 10000 + 5000);
    else
        return QStringLiteral("t%1").arg(i);
}

template <class R>
void Fill(R& r)
{
    int i = 0;
    R::each(r, [&](const char*, auto& v) { v = SampleValue<std::remove_reference_t<decltype(v)>>(++i); });
}

template <class R>
void FillLine(R& r, int line)
{
    int i = 0;
    R::each(r, line, [&](const char*, auto& v) { v = SampleValue<std::remove_reference_t<decltype(v)>>(++i); });
}

template <class R>
int FieldCount()
{
    int n = 0;
    R r{};
    if constexpr (requires { R::each(r, [](const char*, auto&) {}); })
        R::each(r, [&](const char*, auto&) { ++n; });
    else
        R::each(r, 0, [&](const char*, auto&) { ++n; });
    return n;
}

} // namespace slipstest
