#include "core/sql_text.h"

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
