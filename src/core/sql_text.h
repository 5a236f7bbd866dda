#pragma once
// Text bound for SQL statements.
#include <QString>

// The one literal helper: the text between single quotes, each single quote doubled
// (O'Brien -> 'O''Brien'). Every statement builder that cannot bind a value uses it.
QString SqlQuote(const QString& text);
