#pragma once
// Text bound for SQL statements.
#include <QString>
#include <QVariant>

// The one literal helper: the text between single quotes, each single quote doubled
// (O'Brien -> 'O''Brien'). Every statement builder that cannot bind a value uses it.
QString SqlQuote(const QString& text);

// The cleaning of typed text: apostrophes and double quotes become backticks (U+0060).
QString TickQuotes(const QString& text);
// Trimmed, quotes ticked, trimmed again.
QString CleanText(const QString& text);
// Trimmed, cut to n display columns, quotes ticked, trimmed again.
QString CleanTextWidth(const QString& text, int n);
// A field value as StrNz reads it, quotes ticked, and when width is not 0 cut to that many display
// columns and trimmed again (null gives "").
QString SqlText(const QVariant& value, int width = 0);
