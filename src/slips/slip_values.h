#pragma once
// Shared pieces of the slip statements and readers: values in statement form, the table suffix
// of a month, clearing a record, and reading a record from a recordset row.
#include "db/connection.h"
#include "slips/record_fields.h"

#include <QStringList>
#include <type_traits>

namespace slips {

// A value as a statement carries it: integers and money as plain decimal text, text as a quoted
// literal (single quotes doubled, so a name is stored as typed).
QString StmtValue(int16_t v);
QString StmtValue(int32_t v);
QString StmtValue(Currency v);
QString StmtValue(const QString& v);

// The same value bound to a statement: integers and whole money as integers, other money as
// decimal text, text as it is ("" stays "", never NULL).
SqlValue BoundValue(int16_t v);
SqlValue BoundValue(int32_t v);
SqlValue BoundValue(Currency v);
SqlValue BoundValue(const QString& v);

// A statement and the values bound to its "?", in order.
struct BoundSql {
    QString sql;
    SqlArgs args;
};

// "?,?,?" for n values.
QString Placeholders(std::size_t n);

// "2107" for July 2021: the two last digits of the work date's year and its month. Statement
// builders address the work month's tables whatever date the slip carries.
QString WorkMonthSuffix();
// The same month as a number (2107).
int16_t WorkMonthCode();

// Fails the way an array index out of its bounds does.
void CheckIndex(int32_t index, int32_t last, const char* what);

// The value list of a header record, in field order, separated by ",".
template <class R>
QString RowValues(const R& r)
{
    QStringList v;
    R::each(r, [&](const char*, const auto& x) { v << StmtValue(x); });
    return v.join(QLatin1Char(','));
}

// The value list of one line (or slot) of a line record.
template <class R>
QString LineValues(const R& r, int line)
{
    QStringList v;
    R::each(r, line, [&](const char*, const auto& x) { v << StmtValue(x); });
    return v.join(QLatin1Char(','));
}

// The values of a header record, or of one line of a line record, to bind in field order.
template <class R>
SqlArgs RowArgs(const R& r)
{
    SqlArgs v;
    R::each(r, [&](const char*, const auto& x) { v.push_back(BoundValue(x)); });
    return v;
}

// The insert of a header record into table, every column bound in field order.
template <class R>
BoundSql InsertBound(const QString& table, const R& r)
{
    QStringList names;
    R::each(r, [&](const char* name, const auto&) { names << QString::fromLatin1(name); });
    return {QStringLiteral("INSERT INTO ") + table + u'(' + names.join(u',') + QStringLiteral(") VALUES(")
                + Placeholders(std::size_t(names.size())) + u')',
            RowArgs(r)};
}

template <class R>
SqlArgs LineArgs(const R& r, int line)
{
    SqlArgs v;
    R::each(r, line, [&](const char*, const auto& x) { v.push_back(BoundValue(x)); });
    return v;
}

// The insert of one line (or slot) of a line record into table, every column bound in field order.
template <class R>
BoundSql InsertLineBound(const QString& table, const R& r, int line)
{
    QStringList names;
    R::each(r, line, [&](const char* name, const auto&) { names << QString::fromLatin1(name); });
    return {QStringLiteral("INSERT INTO ") + table + u'(' + names.join(u',') + QStringLiteral(") VALUES(")
                + Placeholders(std::size_t(names.size())) + u')',
            LineArgs(r, line)};
}

// Every field of lines first..last back to 0 or "", line by line in ascending order.
template <class R>
void ClearLines(R& r, int first, int last)
{
    for (int line = first; line <= last; ++line)
        R::each(r, line, [](const char*, auto& x) { x = std::remove_reference_t<decltype(x)>{}; });
}

} // namespace slips
