#include "db/conn_text.h"

#include <QStringList>

namespace {

class NoLookup : public ServerCodeLookup {
public:
    QString lookup(const QString&, int16_t) override { return {}; }
};

NoLookup gNoLookup;
ServerCodeLookup* gLookup = &gNoLookup;

bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

ConnParts ParseConnText(const QString& text)
{
    ConnParts p;
    const QStringList items = text.split(u';');
    for (const QString& item : items) {
        qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        QString key = item.left(eq).trimmed().toLower();
        QString value = item.mid(eq + 1).trimmed();
        if (key == u"server")
            p.server = value;
        else if (key == u"driver") {
            if (value.startsWith(u'{') && value.endsWith(u'}'))
                value = value.mid(1, value.size() - 2).trimmed();
            p.driver = value;
        } else if (key == u"uid")
            p.uid = value;
        else if (key == u"pwd")
            p.pwd = value;
        else if (key == u"database")
            p.database = value;
    }
    return p;
}

QString MakeConnText(const ConnParts& p)
{
    return QStringLiteral("server=%1;driver={%2};uid=%3;pwd=%4;database=%5")
        .arg(p.server, p.driver, p.uid, p.pwd, p.database);
}

void SetServerCodeLookup(ServerCodeLookup* lookup)
{
    gLookup = lookup ? lookup : &gNoLookup;
}

ServerCodeLookup& serverCodeLookup()
{
    return *gLookup;
}

QString ResolveServerName(const QString& server, int16_t choice)
{
    const QString t = server.trimmed();
    const QString head = t.left(8).trimmed();
    const QString tail = t.mid(8).trimmed();
    if (allDigits(head)) {
        const QString address = gLookup->lookup(head, choice);
        if (!address.isEmpty())
            return address + tail;
    }
    return t;
}

QString ResolveConnServer(const QString& connText)
{
    qsizetype semi = connText.indexOf(u';');
    if (semi < 0)
        return connText;
    const QString first = connText.left(semi);
    return first.left(7) + ResolveServerName(first.mid(7), 0) + connText.mid(semi);
}
