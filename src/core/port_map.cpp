/*
 * Turns port numbers and port names into device paths. Serial and printer ports share lookUp and
 * differ in environment prefix, map and fallback; devicePath chooses between them by what
 * SplitPortName finds. The environment is read at every lookup, while the maps hold only what the
 * setters stored.
 */
#include "core/port_map.h"

#include <QRegularExpression>

namespace {

bool inRange(int n) { return n >= 1 && n <= PortMap::kLastPort; }

QString lookUp(const char* envPrefix, const std::map<int, QString>& set, const char* fallback, int n)
{
    // Checked before the environment, so a variable cannot give an out-of-range number a path.
    if (!inRange(n))
        return QString();
    const QString fromEnv = qEnvironmentVariable((QByteArray(envPrefix) + QByteArray::number(n)).constData());
    if (!fromEnv.isEmpty())
        return fromEnv;
    const auto it = set.find(n);
    if (it != set.end())
        return it->second;
    // Ports count from 1 and devices from 0.
    return QString::fromLatin1(fallback) + QString::number(n - 1);
}

} // namespace

namespace {

// An empty path names no device: the port keeps its default.
void put(std::map<int, QString>& set, int n, const QString& path)
{
    if (!inRange(n))
        return;
    if (path.trimmed().isEmpty())
        set.erase(n);
    else
        set[n] = path.trimmed();
}

} // namespace

void PortMap::setSerial(int n, const QString& path) { put(serial_, n, path); }
void PortMap::setPrinter(int n, const QString& path) { put(printer_, n, path); }

QString PortMap::serialPath(int n) const
{
    return lookUp("ZEVPOS_PORT_", serial_, "/dev/ttyS", n);
}

QString PortMap::printerPath(int n) const
{
    return lookUp("ZEVPOS_PORT_LPT", printer_, "/dev/lp", n);
}

QString PortMap::devicePath(const QString& name) const
{
    // "COM0" still has the kind COM, so it gives the empty path instead of being taken as a device
    // name.
    const auto [kind, n] = SplitPortName(name);
    if (kind == u"COM")
        return serialPath(n);
    if (kind == u"LPT")
        return printerPath(n);
    QString path = name.trimmed();
    if (path.endsWith(u':'))
        path.chop(1);
    return path;
}

std::pair<QString, int> SplitPortName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^(COM|LPT)([0-9]+):?$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name.trimmed());
    if (!m.hasMatch())
        return {QString(), 0};
    bool ok = false;
    // The conversion fails when the digits overflow an int; the -1 then fails the range check.
    const int n = m.captured(2).toInt(&ok);
    return {m.captured(1).toUpper(), ok ? n : -1};
}
