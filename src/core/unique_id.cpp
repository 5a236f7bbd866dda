/*
 * Makes random ids as text and checks whether a text has their form.
 */
#include "core/unique_id.h"

#include <QRandomGenerator>

QString NewUniqueId()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    // Each half is zero-padded to 16 digits, which keeps the length IsUniqueId demands.
    return QStringLiteral("%1%2").arg(bits[0], 16, 16, QLatin1Char('0')).arg(bits[1], 16, 16, QLatin1Char('0'));
}

bool IsUniqueId(const QString& text)
{
    if (text.size() != 32)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}
