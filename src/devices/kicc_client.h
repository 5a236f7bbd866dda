#pragma once
// The KICC local agent over HTTP: the request travels in the query string of an empty POST to
// http://<gsSetServerIp>:<gsSetServerPort>/?callback=...&REQ=<request>, and the agent answers
// JSONP in code page 949. The request leaves once per exchange, whatever its connection does.
// Every exchange ends within its bound: a peer that refuses, breaks off or stays silent raises
// PosError, as the request object did; an HTTP error status still hands its body back (which
// ParseVanReply then finds without an "00").
#include <QString>

namespace van {

// The request object's four time-outs in milliseconds (resolve, connect, send, receive).
struct KiccTimeouts {
    int resolveMs = 0;
    int connectMs = 60000;
    int sendMs = 30000;
    int receiveMs = 30000;
    // The time-outs the card approval and the cheque check ask for.
    static KiccTimeouts Requested() { return {60000, 60000, 60000, 60000}; }
    // When a request asks for none: the request object's own (no resolve; connect 60 s, send and
    // receive 30 s).
    static KiccTimeouts Defaults() { return {}; }
    // The longest the whole exchange may take.
    int totalMs() const { return resolveMs + connectMs + sendMs + receiveMs; }
};

constexpr long kErrKiccTimeout = 12002;       // the operation timed out
constexpr long kErrKiccCannotConnect = 12029; // the connection could not be established
constexpr long kErrKiccConnectionLost = 12030;// the connection was ended abnormally

inline constexpr auto kKiccCallback = u"vqvgo69606827546116488";

// The URL text of a request, the request appended as it is.
QString KiccUrlText(const QString& serverIp, const QString& serverPort, const QString& request);

// Posts the request and returns the reply converted from code page 949. The reply is not logged.
// `status` receives the HTTP status (0 when none came).
QString KiccExchange(const QString& serverIp, const QString& serverPort, const QString& request,
                     const KiccTimeouts& timeouts, int* status = nullptr);

} // namespace van
