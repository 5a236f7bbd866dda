#pragma once
// A slip record as text and back, for a note that keeps a record outside its own table (the money
// slip of a sale whose commit is in doubt, a hold whose save is): each field under its name, its
// value as a statement binds it, read back as a recordset's row would be.
#include "slips/slip_reader.h"
#include "slips/slip_values.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace slips {

template <class R>
QJsonObject RowObject(const R& r)
{
    QJsonObject o;
    R::each(r, [&](const char* name, const auto& v) { o.insert(QLatin1String(name), BoundValue(v).variant().toString()); });
    return o;
}

// One line (or slot) of a line record, with its line number under "line".
template <class R>
QJsonObject LineObject(const R& r, int line)
{
    QJsonObject o;
    o.insert(QStringLiteral("line"), line);
    R::each(r, line, [&](const char* name, const auto& v) { o.insert(QLatin1String(name), BoundValue(v).variant().toString()); });
    return o;
}

// False (r untouched) when o lacks a field of R.
template <class R>
bool ReadRowObject(const QJsonObject& o, R& r)
{
    bool whole = !o.isEmpty();
    R::each(r, [&](const char* name, const auto&) { whole = whole && o.contains(QLatin1String(name)); });
    if (!whole)
        return false;
    R::each(r, [&](const char* name, auto& v) { ReadAt(QVariant(o.value(QLatin1String(name)).toString()), v); });
    return true;
}

// Into the line o names (1..last); false (r untouched) when it names none or lacks a field.
template <class R>
bool ReadLineObject(const QJsonObject& o, R& r, int last)
{
    const int line = o.value(QStringLiteral("line")).toInt();
    bool whole = line >= 1 && line <= last;
    if (!whole)
        return false;
    R::each(r, line, [&](const char* name, const auto&) { whole = whole && o.contains(QLatin1String(name)); });
    if (!whole)
        return false;
    R::each(r, line, [&](const char* name, auto& v) { ReadAt(QVariant(o.value(QLatin1String(name)).toString()), v); });
    return true;
}

template <class R>
QString RowText(const R& r)
{
    return QString::fromUtf8(QJsonDocument(RowObject(r)).toJson(QJsonDocument::Compact));
}

template <class R>
bool ReadRowText(const QString& text, R& r)
{
    return ReadRowObject(QJsonDocument::fromJson(text.toUtf8()).object(), r);
}

} // namespace slips
