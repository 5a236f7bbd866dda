#pragma once
// The error text a slip writer returns for a failed step: the step's name (an indexed step
// carries its slot or line number in brackets), the error number and the description, joined by
// colons and enclosed in square brackets: "[gsPanGodsInsSql(12):19:UNIQUE constraint failed]".
#include "core/pos_error.h"

#include <QString>

QString StepName(const QString& step, int index);   // "gsPanGodsInsSql(12)"
QString StepErrorText(const QString& step, long number, const QString& description);
QString StepErrorText(const QString& step, const PosError& e);
