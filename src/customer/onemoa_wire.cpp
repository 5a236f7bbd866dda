/*
 * Sends one GET to the membership service, decodes the reply by its declared charset, parses it as
 * a JSON array and gathers the wanted keys row by row. The two senders read resultcode and
 * returnmsg through that request and turn the result into one outcome: not sent, sent without a
 * readable answer, or answered with a verdict. A failed chit also raises the shared
 * OneMoaReportFailed flag, which stays up here, while a registration leaves it alone.
 */
#include "customer/onemoa_wire.h"

#include "core/cp949.h"
#include "core/sql_text.h"
#include "core/sync_http.h"
#include "customer/json_reader.h"

#include <QDebug>
#include <QStringDecoder>
#include <QUrl>

namespace {

// The name is lower-cased and stripped of quotes before it is compared, so charset="EUC-KR" is
// read as euc-kr and decoded as CP949. A reply with no charset, or one the decoder does not know,
// is read as UTF-8.
QString DecodeReply(const QByteArray& body, const QByteArray& contentType)
{
    QByteArray charset;
    for (QByteArray part : contentType.split(';')) {
        part = part.trimmed();
        if (part.toLower().startsWith("charset="))
            charset = part.mid(8).trimmed().toLower().replace('"', "");
    }
    if (charset == "euc-kr" || charset == "cp949" || charset == "ks_c_5601-1987" || charset == "windows-949")
        return FromCp949(body);
    if (!charset.isEmpty() && charset != "utf-8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

// The reply's text, or nullopt when no whole reply came within the bound. An error page is a
// reply (its text is not what the reader wants, which fails the request there). reached: false
// when the request never left (no connection made).
std::optional<QString> Get(const QString& address, int timeoutMs, bool& reached)
{
    const QUrl url(address, QUrl::TolerantMode);
    // Once: a report or registration the service got twice counts twice.
    const SyncHttpReply reply = SyncHttpOnce(url, timeoutMs, timeoutMs);
    reached = reply.answered || reply.outcome != SyncHttpReply::NotReached;
    if (!reply.answered) {
        qInfo().noquote() << "membership service:" << url.path() << "-" << reply.error;
        return std::nullopt;
    }
    return DecodeReply(reply.page, reply.contentType);
}

} // namespace

bool OneMoaRequest(const QString& address, const QStringList& keys, QHash<QString, QString>& values, int timeoutMs,
                   int* rowsRead, bool* reached)
{
    int rowsSeen = 0;
    if (!rowsRead)
        rowsRead = &rowsSeen;
    *rowsRead = 0;
    bool left = true;
    const std::optional<QString> reply = Get(address, timeoutMs > 0 ? timeoutMs : OneMoaTimeOutMs(), left);
    if (reached)
        *reached = left;
    if (!reply)
        return false;
    const std::optional<JsonValue> root = JsonParse(*reply);
    // An error page fails here, after reached was set, so the caller sees a request that was sent
    // but not understood.
    if (!root || !root->isArray())
        return false;
    // Items count from 1. An empty array skips the loop and succeeds with no rows and values
    // untouched.
    for (int i = 1; i <= root->Count(); ++i) {
        const JsonValue row = root->Item(i);
        if (!row.isObject())
            return false;
        for (const QString& key : keys) {
            const std::optional<QString> text = row.Item(key).scalarText();
            if (!text)
                return false;
            values.insert(key, SqlText(*text));
        }
        // Counted only once every key was taken: a row that fails midway is not counted, though
        // its earlier keys are already in values.
        ++*rowsRead;
    }
    return true;
}

namespace {

OneMoaSendResult Send(const QString& address)
{
    // The "?" stands until a row replaces it, so an empty array ends as answered but failed
    // instead of passing for "0".
    QHash<QString, QString> v{{QStringLiteral("resultcode"), QStringLiteral("?")}, {QStringLiteral("returnmsg"), QString()}};
    OneMoaSendResult r;
    bool reached = true;
    if (!OneMoaRequest(address, {QStringLiteral("resultcode"), QStringLiteral("returnmsg")}, v, -1, nullptr, &reached)) {
        r.failed = true;
        r.notSent = !reached;
        r.noAnswer = reached;
    } else {
        r.answered = true;
        r.resultCode = v.value(QStringLiteral("resultcode"));
        r.returnMsg = v.value(QStringLiteral("returnmsg"));
        // Compared as text: "00" or an empty code is a failure too.
        if (r.resultCode != u"0") {
            r.failed = true;
            r.replyMsg = r.returnMsg;
        }
    }
    return r;
}

} // namespace

OneMoaSendResult SendOneMoaChit(const QString& address)
{
    const OneMoaSendResult r = Send(address);
    if (r.failed)
        OneMoaReportFailed = 1;
    return r;
}

OneMoaSendResult SendOneMoaRegistration(const QString& address)
{
    return Send(address);
}

