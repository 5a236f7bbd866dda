#pragma once
// The outside membership-points service ("OneMoa"): its request addresses, one request sent and
// its reply rows read, the report requests' success rule and their day log, and the half-second
// pause between a report's requests. The host ("host[:port]", plain HTTP) is the settings-store
// key "OneMoaHost"; the bound on one request, in seconds, "OneMoaTimeOut" (default 10). The
// store's client code is a database setting read by the sales screen.
#include "core/currency.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

inline constexpr auto kOneMoaHostKey = u"OneMoaHost";
inline constexpr auto kOneMoaTimeOutKey = u"OneMoaTimeOut";
inline constexpr int kOneMoaDefaultTimeOutSecs = 10;

// UTF-8 bytes, each but A-Z a-z 0-9 - _ . ~ as %XX (upper-case hex); empty for empty.
QString UrlEncodeUtf8(const QString& text);
// "yyyymmdd" and "hhmmss" as "yyyy-mm-dd hh:mm:ss" (with its blank); short texts are padded
// with blanks on the left of their pattern.
QString OneMoaDateTimeText(const QString& date, const QString& time);

// "http://<host>/ONE/C100.mart?mode=" + mode and the keys, joined as plain text.
QString OneMoaBaseAddress();
QString OneMoaAddress(const QString& mode, const QList<std::pair<QString, QString>>& keys);

struct OneMoaSaleReport {
    QString clientCode, personCode;
    Currency totalAmount;
    QString date, time;       // the slip's "yyyymmdd" and "hhmmss"
    int64_t usePoint = 0;
    QString userName;         // the cashier, as shown
    QString pcIp;
};
struct OneMoaLineReport {
    QString clientCode, personCode;
    QString productCode, productName;   // as shown on the sales screen
    Currency price, qty;
    QString date, time;
};
struct OneMoaRegistration {
    QString clientCode, personName, personTel, salesPoint, personBirth, personSex, personJuso, orderTel;
};
QString PersonFindAddress(const QString& personNum, const QString& clientCode);
QString PersonRegAddress(const OneMoaRegistration& r);
QString SellsAddress(const OneMoaSaleReport& r);
QString SellsListAddress(const OneMoaLineReport& r);

// The bound on one request, from the settings (at least one second).
int OneMoaTimeOutMs();

// The report in progress: 1 once any of its requests failed.
extern int16_t OneMoaReportFailed;

// What one report or registration request came to: success only when the last row's resultcode is
// "0".
struct OneMoaSendResult {
    bool failed = false;
    QString replyMsg;   // the failed reply's returnmsg; empty for a transport failure
    bool notSent = false;    // nothing left the terminal (the service down, the connection refused)
    bool noAnswer = false;   // it left and no readable answer came: the service may have done it
    bool answered = false;   // the service answered: its verdict stands
    QString resultCode, returnMsg;   // the answer's
};

// "O," or "X," and the six fields joined by "," and CR LF, appended to
// <data folder>/ZevBackup/OneMoaError<date>.Txt (CP949). The folder is made when missing; a
// failed write only goes to the program's log, never to the report.
void LogOneMoaOk(const QString& date, const QString& time, const QString& chtNo, const QString& step,
                 const QString& address, const QString& replyMsg);
void LogOneMoaFail(const QString& date, const QString& time, const QString& chtNo, const QString& step,
                   const QString& address, const QString& replyMsg);
QString OneMoaLogPath(const QString& date);

// Half a second with the event loop running (no user input: the screen must not start another
// sale inside it). Tests install their own pauser to count the pauses.
void PauseHalfSecond();
void SetOneMoaPauser(std::function<void()> pauser);   // empty restores the real pause
