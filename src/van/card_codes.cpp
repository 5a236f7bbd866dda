/*
 * Looks up card company names for the terminal's network and masks card numbers.
 */
#include "van/card_codes.h"

#include "van/van_steps.h"

QString GetCardCodeName(const QString& code)
{
    return CardCodeNameFor(VanKind(), code);
}

QString MaskCardNumber(const QString& cardText)
{
    QString card = cardText.trimmed();
    const qsizetype eq = card.indexOf(u'=');
    if (eq >= 0)
        card.truncate(eq);
    // A masked number holds "*" and returns here, so masking twice gives the same text.
    if (card.isEmpty() || card.contains(u'*'))
        return card;
    if (card.size() >= 11)
        return card.left(6) + QStringLiteral("******") + card.right(4);
    if (card.size() <= 4)
        return QString(card.size(), u'*');
    return QString(card.size() - 4, u'*') + card.right(4);
}
