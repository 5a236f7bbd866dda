#pragma once
// The slip records are plain structs declared from one field list each, so that clearing, reading
// from a recordset and writing the value list of a statement walk the fields in their column
// order without a hand-kept copy of the list.
//
// A header record declares its fields with SLIP_ROW_FIELD and gets
//     template <class Self, class F> static void each(Self& r, F&& f)   // f(name, field&)
// A line record (parallel arrays 0..150) declares them with SLIP_LINE_FIELD and gets
//     template <class Self, class F> static void each(Self& r, int line, F&& f)
#include "core/currency.h"

#include <QString>
#include <array>
#include <cstdint>

namespace slips {

// Line records hold lines 1..150; entry 0 exists and is never used.
constexpr int kSlipLines = 151;
constexpr int kLastLine = 150;

template <class T>
using LineArray = std::array<T, kSlipLines>;

} // namespace slips

#define SLIP_ROW_MEMBER(type, name) type name{};
#define SLIP_ROW_VISIT(type, name) f(#name, r.name);
#define SLIP_LINE_MEMBER(type, name) ::slips::LineArray<type> name{};
#define SLIP_LINE_VISIT(type, name) f(#name, r.name.at(std::size_t(line)));

// Inside a struct: its members from LIST, and the field walk.
#define SLIP_ROW_RECORD(LIST)                                                                     \
    LIST(SLIP_ROW_MEMBER)                                                                         \
    template <class Self, class F>                                                                \
    static void each(Self& r, F&& f)                                                              \
    {                                                                                             \
        LIST(SLIP_ROW_VISIT)                                                                      \
    }

#define SLIP_LINE_RECORD(LIST)                                                                    \
    LIST(SLIP_LINE_MEMBER)                                                                        \
    template <class Self, class F>                                                                \
    static void each(Self& r, int line, F&& f)                                                    \
    {                                                                                             \
        LIST(SLIP_LINE_VISIT)                                                                     \
    }
