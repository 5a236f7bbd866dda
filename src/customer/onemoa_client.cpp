/*
 * Builds the request addresses of a membership service, logs how its requests went and provides a
 * half-second wait; nothing here sends a request. The address functions hand their key and value
 * pairs to one joiner, which adds them to a base address read from the settings on each call.
 * Values are joined as they come, so text has to be percent-encoded before it gets there. Log
 * lines for success and failure share one layout and one file per date. The wait can be swapped
 * for another function, held in a variable without a lock.
 */
#include "customer/onemoa_client.h"

#include "core/failure_note.h"
#include "core/file_write.h"

#include "core/cp949.h"
#include "core/paths.h"
#include "core/settings_store.h"
#include "core/text_width.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QTimer>

int16_t OneMoaReportFailed = 0;

namespace {

// Empty means the real wait is used.
std::function<void()> g_pauser;

// A setting that throws reads as empty text, so callers handle unreadable and blank alike.
QString Setting(const QString& key)
{
    try {
        return GetSetting(key).trimmed();
    } catch (const std::exception& e) {
        qWarning().noquote() << "membership service: the setting" << key << "cannot be read:" << e.what();
        return {};
    }
}

// Each "@" of the pattern takes one character, filled from the right; blanks on the left.
QString Masked(const QString& text, const QString& pattern)
{
    // Padding on the left guarantees a character for each "@", which keeps t[k++] in range:
    // "93005" in "@@:@@:@@" becomes " 93005", then " 9:30:05".
    const qsizetype places = pattern.count(u'@');
    QString t = text.size() < places ? QString(places - text.size(), u' ') + text : text;
    QString out;
    qsizetype k = 0;
    for (QChar c : pattern)
        out += c == u'@' ? t[k++] : c;
    // Text longer than the pattern keeps its surplus at the end: "1234567" gives "12:34:567".
    return out + t.mid(k);
}

// The first field must be the date, since it also picks the file.
void AppendLog(const QString& mark, const QStringList& fields)
{
    const QString path = OneMoaLogPath(fields.value(0));
    // A line goes in whole or not at all; one that cannot is told to the operator once.
    const FileFailure f = AppendToFile(path, ToCp949(mark + u',' + fields.join(u',') + QStringLiteral("\r\n")));
    if (f) {
        qWarning().noquote() << "membership service: the report log cannot be written:" << f.detail();
        TellFileUnwritten(QStringLiteral("원모아 전송 기록 파일"), f);
    } else {
        TellFileWritten(QStringLiteral("원모아 전송 기록 파일"));
    }
}

// Runs the event loop instead of sleeping, so timers and other non-input events are still handled;
// their handlers can run before this returns.
void RealPause()
{
    constexpr int kDayMs = 24 * 3600 * 1000;
    int start = QTime::currentTime().msecsSinceStartOfDay();
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const int now = QTime::currentTime().msecsSinceStartOfDay();
        // The clock restarts from zero, so the count begins again here: started 200 ms before
        // midnight and woken 300 ms after it, the wait lasts about a second in all.
        if (now < start)
            start = now;   // past midnight
        const int left = 500 - (now - start);
        if (left <= 0 || left > kDayMs)
            return;
        // WaitForMoreEvents blocks until something happens, so without this timer a quiet loop
        // would sleep past the end. If it fires while time is still left, it is started again for
        // the rest.
        if (!wake.isActive())
            wake.start(left);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

QString UrlEncodeUtf8(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : text.toUtf8()) {
        // Plain char may be signed; a byte from 0x80 up would then give a negative index into hex.
        // "가" is EA B0 80 and becomes "%EA%B0%80".
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '_'
            || b == '.' || b == '~') {
            out += QChar(b);
        } else {
            out += u'%';
            out += QChar(hex[b >> 4]);
            out += QChar(hex[b & 15]);
        }
    }
    return out;
}

QString OneMoaDateTimeText(const QString& date, const QString& time)
{
    // "12345678" and "093005" give "1234-56-78 09:30:05".
    return Masked(date, QStringLiteral("@@@@-@@-@@")) + u' ' + Masked(time, QStringLiteral("@@:@@:@@"));
}

QString OneMoaBaseAddress()
{
    return QStringLiteral("http://") + Setting(QString::fromUtf16(kOneMoaHostKey)) + QStringLiteral("/ONE/C100.mart");
}

QString OneMoaAddress(const QString& mode, const QList<std::pair<QString, QString>>& keys)
{
    // The pairs keep their order, and an empty value still sends its key: a=1 and an empty b end
    // in "&a=1&b=".
    QString a = OneMoaBaseAddress() + QStringLiteral("?mode=") + mode;
    for (const auto& [key, value] : keys)
        a += u'&' + key + u'=' + value;
    return a;
}

QString PersonFindAddress(const QString& personNum, const QString& clientCode)
{
    return OneMoaAddress(QStringLiteral("proc_pos_personfind"), {{QStringLiteral("person_num"), personNum},
                                                                  {QStringLiteral("clienttel"), QString()},
                                                                  {QStringLiteral("clientcode"), clientCode}});
}

QString PersonRegAddress(const OneMoaRegistration& r)
{
    // The client code travels as "salescode" here but as "salecode" in the two sales addresses,
    // and "clientcode" goes out empty.
    return OneMoaAddress(QStringLiteral("proc_person_reg_order"),
                         {{QStringLiteral("salescode"), r.clientCode},
                          {QStringLiteral("personname"), UrlEncodeUtf8(StripBlanks(r.personName))},
                          {QStringLiteral("persontel"), r.personTel},
                          {QStringLiteral("salespoint"), r.salesPoint},
                          {QStringLiteral("clientcode"), QString()},
                          {QStringLiteral("personbirth"), r.personBirth},
                          {QStringLiteral("personsex"), r.personSex},
                          {QStringLiteral("personjuso"), UrlEncodeUtf8(r.personJuso)},
                          {QStringLiteral("ordertel"), r.orderTel}});
}

QString SellsAddress(const OneMoaSaleReport& r)
{
    return OneMoaAddress(QStringLiteral("proc_pos_sells"),
                         {{QStringLiteral("salecode"), r.clientCode},
                          {QStringLiteral("personcode"), r.personCode},
                          {QStringLiteral("totalamount"), r.totalAmount.toString()},
                          {QStringLiteral("buypoint"), QStringLiteral("0")},
                          {QStringLiteral("buy_datetime"), OneMoaDateTimeText(r.date, r.time)},
                          {QStringLiteral("usepoint"), QString::number(r.usePoint)},
                          {QStringLiteral("old_buydatetime"), QString()},
                          {QStringLiteral("gubun"), QStringLiteral("G")},
                          {QStringLiteral("pos_username"), UrlEncodeUtf8(StripBlanks(r.userName))},
                          {QStringLiteral("pos_pcip"), r.pcIp}});
}

QString SellsListAddress(const OneMoaLineReport& r)
{
    // The date and time take the same form as in SellsAddress, so equal inputs give an equal
    // buy_datetime in both.
    return OneMoaAddress(QStringLiteral("proc_pos_sellslist"),
                         {{QStringLiteral("salecode"), r.clientCode},
                          {QStringLiteral("personcode"), r.personCode},
                          {QStringLiteral("productcode"), r.productCode},
                          {QStringLiteral("productname"), UrlEncodeUtf8(StripBlanks(r.productName))},
                          {QStringLiteral("price"), r.price.toString()},
                          {QStringLiteral("qty"), r.qty.toString()},
                          {QStringLiteral("couphoncode"), QString()},
                          {QStringLiteral("buy_datetime"), OneMoaDateTimeText(r.date, r.time)}});
}

int OneMoaTimeOutMs()
{
    bool ok = false;
    const int secs = Setting(QString::fromUtf16(kOneMoaTimeOutKey)).toInt(&ok);
    // Blank, non-numeric or out-of-range text falls back to the default: "45" gives 45000, while
    // "0" and "601" do not count.
    return (ok && secs >= 1 && secs <= 600 ? secs : kOneMoaDefaultTimeOutSecs) * 1000;
}

QString OneMoaLogPath(const QString& date)
{
    // The date goes into the file name unchanged, so its format decides which lines share a file.
    return QDir(DataDir()).filePath(QStringLiteral("ZevBackup/OneMoaError") + date + QStringLiteral(".Txt"));
}

void LogOneMoaOk(const QString& date, const QString& time, const QString& chtNo, const QString& step,
                 const QString& address, const QString& replyMsg)
{
    AppendLog(QStringLiteral("O"), {date, time, chtNo, step, address, replyMsg});
}

void LogOneMoaFail(const QString& date, const QString& time, const QString& chtNo, const QString& step,
                   const QString& address, const QString& replyMsg)
{
    AppendLog(QStringLiteral("X"), {date, time, chtNo, step, address, replyMsg});
}

void PauseHalfSecond()
{
    if (g_pauser)
        g_pauser();
    else
        RealPause();
}

void SetOneMoaPauser(std::function<void()> pauser)
{
    // Passing an empty function brings the real wait back.
    g_pauser = std::move(pauser);
}
