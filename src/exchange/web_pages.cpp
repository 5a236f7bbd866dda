/*
 * Fetches small text pages over plain HTTP from the host named in the settings, and takes from
 * them either the date and time for the computer's clock or the answer to a server code.
 * FetchSupportPage gives the body or nothing, and the parsers pick out the part behind a "~>"
 * marker. SyncClockFromWeb and LookupServerCode join these steps and catch standard exceptions, so
 * a failed fetch or an unreadable page ends in an unchanged clock or an empty answer.
 */
#include "exchange/web_pages.h"

#include "core/settings_store.h"
#include "core/sync_http.h"
#include "core/text_width.h"
#include "platform/services.h"

#include <QDate>
#include <QDebug>
#include <QUrl>

namespace {

const QString kPageCrLf = QStringLiteral("\r\n");

QString WebHost()
{
    // A setting that cannot be read counts as no host, which makes FetchSupportPage return before
    // any request.
    try {
        return GetSetting(QString::fromUtf16(kWebHostKey)).trimmed();
    } catch (const std::exception& e) {
        qWarning().noquote() << "support pages: the host setting cannot be read:" << e.what();
        return {};
    }
}

// A field of the date text: all digits, else nothing.
std::optional<int16_t> Field(const QString& text, qsizetype from, qsizetype length)
{
    // mid() gives a shorter piece when the text ends early, so the size check turns away a cut-off
    // date.
    const QString f = text.mid(from, length);
    if (f.size() != length)
        return std::nullopt;
    // toInt() alone would also take "+7" or " 7"; four digits at most are asked for, so the value
    // fits int16_t.
    for (QChar c : f)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return int16_t(f.toInt());
}

QString TwoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

std::optional<QString> FetchSupportPage(const QString& pathAndQuery, int timeoutMs)
{
    const QString host = WebHost();
    if (host.isEmpty())
        return std::nullopt;
    // pathAndQuery must begin with "/", since it is joined straight to the host.
    const QUrl url(QStringLiteral("http://") + host + pathAndQuery);
    if (!url.isValid()) {
        qWarning().noquote() << "support pages: not an address:" << url.toString();
        return std::nullopt;
    }
    const SyncHttpReply reply = SyncHttp(url, timeoutMs, timeoutMs);
    if (!reply.ok()) {
        qInfo().noquote() << "support pages:" << url.path() << "-" << reply.error;
        return std::nullopt;
    }
    return QString::fromUtf8(reply.body);
}

QString NormalizeLineBreaks(const QString& text)
{
    // Carriage returns go first so that "\r\n" does not become "\r\r\n": both "a\r\nb" and "a\nb"
    // end as "a\r\nb".
    QString t = text;
    t.remove(u'\r');
    t.replace(u'\n', kPageCrLf);
    return t;
}

std::optional<WebDateTime> ParseDateReply(const QString& reply)
{
    static const QString marker = QStringLiteral("~> Date:");
    const QString t = NormalizeLineBreaks(reply);
    const qsizetype at = t.indexOf(marker, 0, Qt::CaseSensitive);
    if (at <= 0)
        return std::nullopt;
    // The 19 characters right after the marker are read by position: in "2021-07-05 09:08:07" the
    // year starts at 0, the month at 5, the day at 8, the hour at 11, the minute at 14 and the
    // second at 17. The separators are not compared.
    const QString v = t.mid(at + marker.size(), 19);
    const auto y = Field(v, 0, 4), mo = Field(v, 5, 2), d = Field(v, 8, 2);
    const auto h = Field(v, 11, 2), mi = Field(v, 14, 2), s = Field(v, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s)
        return std::nullopt;
    // Only digits are certain at this point; month 13 would pass and is refused later by
    // SetPcDate.
    return WebDateTime{*y, *mo, *d, *h, *mi, *s};
}

// The first line starting with "~>" gives the answer: "Result<P>~> 12" is split at the <P> and
// yields "12". A reply without a line break or <P> yields an empty text.
QString ParseServerCodeReply(const QString& reply)
{
    QString t = NormalizeLineBreaks(reply);
    t.replace(QStringLiteral("<P>"), kPageCrLf, Qt::CaseSensitive);
    if (TrimBlanks(t).isEmpty() || !t.contains(kPageCrLf))
        return {};
    for (const QString& raw : t.split(kPageCrLf)) {
        const QString line = TrimBlanks(raw);
        if (line.startsWith(QStringLiteral("~>")))
            return TrimBlanks(line.mid(2));
    }
    return {};
}

bool SetPcDate(int16_t year, int16_t month, int16_t day)
{
    if (year < 2012 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    // A day the month does not have (2021-02-30) sets nothing.
    if (!QDate::isValid(year, month, day))
        return false;
    // Always four, two and two digits, as in 2021-07-05. True tells that the values were in range
    // and handed to the clock setter.
    platform::clockSetter().setDate(QString::number(year) + u'-' + TwoDigits(month) + u'-' + TwoDigits(day));
    return true;
}

bool SetPcTime(int16_t hour, int16_t minute, int16_t second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    platform::clockSetter().setTime(TwoDigits(hour) + u':' + TwoDigits(minute) + u':' + TwoDigits(second));
    return true;
}

void SyncClockFromWeb()
{
    try {
        const std::optional<QString> reply = FetchSupportPage(QString::fromUtf16(kDatePagePath));
        if (!reply)
            return;
        // Parsed in full before the clock is touched, so a page with a damaged field changes
        // neither date nor time.
        const std::optional<WebDateTime> t = ParseDateReply(*reply);
        if (!t) {
            qInfo() << "support pages: the date page gave no date; the clock stays";
            return;
        }
        SetPcDate(t->year, t->month, t->day);
        SetPcTime(t->hour, t->minute, t->second);
    } catch (const std::exception& e) {
        // The clock stays as it is; a window's load goes on.
        qWarning().noquote() << "support pages: the clock was not set:" << e.what();
    }
}

// An empty result stands both for a page that could not be had and for one without an answer; the
// log tells them apart. The code is percent-encoded, so "A&1" goes out as "A%261" and cannot break
// the query.
QString LookupServerCode(const QString& code, int16_t choice)
{
    Q_UNUSED(choice);
    try {
        const std::optional<QString> reply =
            FetchSupportPage(QString::fromUtf16(kServerCodePagePath) + QString::fromLatin1(QUrl::toPercentEncoding(code)));
        return reply ? ParseServerCodeReply(*reply) : QString();
    } catch (const std::exception& e) {
        qWarning().noquote() << "support pages: server code" << code << "not looked up:" << e.what();
        return {};
    }
}

void UseWebServerCodes()
{
    // Static because its address is handed on and has to stay valid after this function returns;
    // calling again passes the same object.
    static WebServerCodeLookup lookup;
    SetServerCodeLookup(&lookup);
}
