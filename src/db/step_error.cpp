/*
 * Puts together the error text of a failed step: step "a", number 19 and description "b" give
 * "[a:19:b]".
 */
#include "db/step_error.h"

QString StepName(const QString& step, int index)
{
    return step + u'(' + QString::number(index) + u')';
}

QString StepErrorText(const QString& step, long number, const QString& description)
{
    return u'[' + step + u':' + QString::number(number) + u':' + description + u']';
}

QString StepErrorText(const QString& step, const PosError& e)
{
    return StepErrorText(step, e.number(), e.description());
}
