/*
 * Turns a host name into dotted IPv4 text, the no-entry text or an empty string. ResolveHost pads
 * the caller's name, cuts a copy at the first NUL and gives that to the installed resolver, or to
 * Qt's blocking lookup when none is installed. Install a resolver before lookups run on other
 * threads: it is a plain global.
 */
#include "core/host_lookup.h"

#include "core/pos_error.h"

#include <QHostAddress>
#include <QHostInfo>

namespace {

HostResolver g_resolver;

HostAnswer SystemResolve(const QString& name)
{
    const QHostInfo info = QHostInfo::fromName(name);
    HostAnswer answer;
    if (info.error() != QHostInfo::NoError)
        return answer;
    for (const QHostAddress& a : info.addresses()) {
        bool ok = false;
        const quint32 v4 = a.toIPv4Address(&ok);
        if (!ok)
            continue;
        answer.kind = HostAnswer::Found;
        // The highest byte goes first: 0x0A0000FE gives 10, 0, 0, 254.
        answer.address = {uint8_t(v4 >> 24), uint8_t(v4 >> 16), uint8_t(v4 >> 8), uint8_t(v4)};
        return answer;
    }
    return answer;  // only IPv6 addresses: no IPv4 entry
}

} // namespace

void SetHostResolver(HostResolver resolver) { g_resolver = std::move(resolver); }

QString IpToText(const std::array<uint8_t, 4>& bytes)
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

QString ResolveHost(QString& name)
{
    if (name.size() > kHostNameLength)
        throw PosError(5, QStringLiteral("호스트 이름이 %1자를 넘습니다.").arg(kHostNameLength));
    // The padding reaches the caller through the reference; a name already padded passes the
    // length check again unchanged.
    name = name.leftJustified(kHostNameLength, QChar(0));
    QString lookup = name;
    const qsizetype nul = lookup.indexOf(QChar(0));
    if (nul >= 0)
        lookup.truncate(nul);
    const HostAnswer answer = g_resolver ? g_resolver(lookup) : SystemResolve(lookup);
    switch (answer.kind) {
    case HostAnswer::SocketError: return QString();
    case HostAnswer::NoEntry: return QString::fromUtf16(kNoDnsEntry);
    case HostAnswer::Found: break;
    }
    return IpToText(answer.address);
}
