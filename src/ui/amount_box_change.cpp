/*
 * Keeps a money box's text well formed while the cashier types. TakeAmountBoxChange compares the
 * box with the last accepted text, stored on the widget itself, then undoes stray keys, refuses
 * unreadable amounts or reformats the text and returns its value. AmountBoxValue reads the box
 * without changing it. Text placed in the box by other code should be recorded with
 * KeepAmountBoxText, or the next change is judged against an older text.
 */
#include "ui/amount_box_change.h"

#include "core/values.h"
#include "platform/services.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace {

const char* const kKeptProperty = "zevposAmountBoxKept";

bool AmountChar(QChar c)
{
    // Full-width digits and the ideographic space count as amount characters, so input method text
    // reaches the parser instead of being dropped.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19) || u == u',' || u == u'.' || u == u'-'
           || u == u'+' || u == u' ' || u == u'\t' || u == 0x3000;
}

QString Shown(const QString& typed, Currency value, const AmountBoxShape& shape)
{
    // Typed text with a point stays as it is, since reformatting could remove a point whose
    // decimals are still to come.
    if (shape.keepsPoint && typed.contains(u'.'))
        return typed;
    if (shape.keepEmpty) {
        // A lone "-" must survive so that a negative amount can be started.
        const QString t = typed.trimmed();
        if (t.isEmpty() || t == u"-")
            return t;
    }
    if (!shape.grouped)
        return shape.blank != 0 && value.isZero() ? QString() : value.toString();
    return shape.range.decimals > 0 ? FmtMoneyDecOpt(value, shape.blank) : FmtMoney(value, shape.blank);
}

void PutQuietly(QLineEdit* box, const QString& text, int cursor)
{
    // Blocking signals keeps setText from setting off the box's change handler again.
    const QSignalBlocker block(box);
    box->setText(text);
    box->setCursorPosition(cursor);
}

} // namespace

void KeepAmountBoxText(QLineEdit* box, const QString& text)
{
    box->setProperty(kKeptProperty, text);
}

QString KeptAmountBoxText(const QLineEdit* box)
{
    return box->property(kKeptProperty).toString();
}

bool OnlyNonAmountKeysAdded(const QString& kept, const QString& typed)
{
    if (typed.size() <= kept.size())
        return false;
    QString rest;
    bool dropped = false;
    for (QChar c : typed) {
        if (AmountChar(c))
            rest += c;
        else
            dropped = true;
    }
    // Kept "1,500" and typed "1,500a" match, while "1,5002a" does not, because an amount key was
    // added too.
    return dropped && rest == kept;
}

std::optional<Currency> TakeAmountBoxChange(QLineEdit* box, const AmountBoxShape& shape)
{
    const QString typed = box->text();
    const QString kept = KeptAmountBoxText(box);
    if (OnlyNonAmountKeysAdded(kept, typed)) {
        // Back to what it held, the cursor where the key was typed.
        const int cursor = std::max(0, box->cursorPosition() - int(typed.size() - kept.size()));
        PutQuietly(box, kept, cursor);
        return std::nullopt;
    }
    const std::optional<Currency> read = ReadAmountBox(typed, shape.range);
    if (!read) {
        const QString back = shape.emptyOnRefusal ? QString() : kept;
        // Text and kept value are settled before the message box opens, so the refused text is
        // already gone while it shows.
        PutQuietly(box, back, int(back.size()));
        KeepAmountBoxText(box, back);
        platform::MsgBox(shape.refusal.text, shape.refusal.style, shape.refusal.title);
        box->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    const QString shown = Shown(typed, *read, shape);
    // Rewriting only a differing text leaves the cursor alone when nothing changed.
    if (shown != typed)
        PutQuietly(box, shown, int(shown.size()));
    KeepAmountBoxText(box, shown);
    return read;
}

Currency AmountBoxValue(const QLineEdit* box, const AmountBoxShape& shape)
{
    if (const std::optional<Currency> read = ReadAmountBox(box->text(), shape.range))
        return *read;
    // An unreadable box falls back to its last accepted text, then to zero.
    return ReadAmountBox(KeptAmountBoxText(box), shape.range).value_or(Currency());
}
