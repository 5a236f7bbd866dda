/*
 * Keeps a money box's text in FmtMoney's form by rewriting it after each change.
 */
#include "closing/amount_box.h"

#include "core/values.h"

AmountBox::AmountBox(QWidget* parent, const char* name, Format format, bool displayOnly)
    : QLineEdit(parent), format_(format)
{
    setObjectName(QString::fromLatin1(name));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setReadOnly(displayOnly);
    if (format_ == Money)
        connect(this, &QLineEdit::textChanged, this, &AmountBox::reformat);
}

void AmountBox::reformat(const QString& text)
{
    if (text.isEmpty())
        return;
    const QString shown = FmtMoney(ParseAmountDec(text), 0);
    // setText emits textChanged again; the nested call ends here once the text equals its
    // formatted form.
    if (shown != text)
        setText(shown);
}
