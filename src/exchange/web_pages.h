#pragma once
// The two pages of the support web host: the date page, from which the terminal sets its clock,
// and the server-code page, which turns an eight-digit server code into the server's address.
// The host ("host[:port]", plain HTTP) is the settings-store key "gsSetWebHost"; without one no
// page is asked and nothing changes. Nothing here throws: a page that cannot be had changes
// nothing.
#include "db/conn_text.h"

#include <QString>
#include <cstdint>
#include <optional>

inline constexpr auto kWebHostKey = u"gsSetWebHost";
inline constexpr auto kDatePagePath = u"/zevmydatetime.php";
inline constexpr auto kServerCodePagePath = u"/zevmyipdn.php?Tna=";
// Each request, from the first byte to the last, ends within this bound.
inline constexpr int kWebPageTimeoutMs = 3000;

// The body of a page of the support host; nullopt when no host is set, or the page cannot be
// reached, answers anything but 200 or does not come within timeoutMs. The window's input waits.
std::optional<QString> FetchSupportPage(const QString& pathAndQuery, int timeoutMs = kWebPageTimeoutMs);

// Every CR removed, then every LF written as CR LF.
QString NormalizeLineBreaks(const QString& text);

// The six numbers after the first "~> Date:" (exact case) of a date reply, read from the
// positions of "yyyy-mm-dd hh:mm:ss" (the separators are not looked at). nullopt when the marker
// is missing or opens the reply, or a field is not all digits.
struct WebDateTime {
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    friend bool operator==(const WebDateTime&, const WebDateTime&) = default;
};
std::optional<WebDateTime> ParseDateReply(const QString& reply);

// The address of a server-code reply: the rest of the first line (lines end in CR LF, LF or
// "<P>") that begins with "~>", trimmed; empty when none does, or the reply has no line break.
QString ParseServerCodeReply(const QString& reply);

// Set the date (2012-2099, a real calendar day) or the time (00:00:00-23:59:59) through the
// platform's clock setter; values out of range set nothing. True when set.
bool SetPcDate(int16_t year, int16_t month, int16_t day);
bool SetPcTime(int16_t hour, int16_t minute, int16_t second);

// Asks the date page and sets the date and the time it gives, each when valid.
void SyncClockFromWeb();

// The address the server-code page gives for code; empty when it gives none or cannot be had.
// The choice names the window whose transfer control asks (0 the login window's); both ask alike.
QString LookupServerCode(const QString& code, int16_t choice);

// The server-code lookup that asks the page; the program installs it at its start.
class WebServerCodeLookup : public ServerCodeLookup {
public:
    QString lookup(const QString& code, int16_t choice) override { return LookupServerCode(code, choice); }
};
void UseWebServerCodes();
