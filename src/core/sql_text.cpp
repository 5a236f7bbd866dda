/*
 * Text helpers that build on one another: CleanText and CleanTextWidth wrap TickQuotes in trims,
 * while SqlQuote keeps apostrophes by doubling them.
 */
#include "core/sql_text.h"

#include "core/text_width.h"
#include "core/values.h"

QString SqlQuote(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'\'');
    for (QChar c : text) {
        if (c == u'\'')
            out.append(u'\'');
        out.append(c);
    }
    out.append(u'\'');
    return out;
}

QString TickQuotes(const QString& text)
{
    QString out = text;
    out.replace(QChar(u'\''), QChar(u'`'));
    out.replace(QChar(u'"'), QChar(u'`'));
    return out;
}

QString CleanText(const QString& text)
{
    return TrimBlanks(TickQuotes(TrimBlanks(text)));
}

QString CleanTextWidth(const QString& text, int n)
{
    if (text.isEmpty())
        return {};
    // The first trim keeps leading blanks from using up columns; the last drops a blank the cut
    // exposes: "ab cd" at 3 gives "ab".
    return TrimBlanks(TickQuotes(CutWidth(TrimBlanks(text), n)));
}

QString SqlText(const QVariant& value, int width)
{
    QString text = StrNz(value);
    if (text.isEmpty())
        return text;
    text = TickQuotes(text);
    // Width 0 skips the trim as well as the cut.
    if (width != 0)
        text = TrimBlanks(CutWidth(text, width));
    return text;
}
