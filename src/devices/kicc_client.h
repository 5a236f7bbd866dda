#pragma once
// The KICC local agent over HTTP: the request travels in the query string of an empty POST to
// http://<gsSetServerIp>:<gsSetServerPort>/?callback=...&REQ=<request>, and the agent answers
// JSONP in code page 949. The request leaves once per exchange, whatever its connection does.
// Every exchange ends within its bound: a peer that refuses, breaks off or stays silent raises
// PosError, as the request object did; an HTTP error status still hands its body back (which
// ParseVanReply then finds without an "00").
#include <QString>
#include "devices/kicc_timeouts.h"

namespace van {

inline constexpr auto kKiccCallback = u"vqvgo69606827546116488";

// The URL text of a request, the request appended as it is.
QString KiccUrlText(const QString& serverIp, const QString& serverPort, const QString& request);

// Posts the request and returns the reply converted from code page 949. The reply is not logged.
// `status` receives the HTTP status (0 when none came).
QString KiccExchange(const QString& serverIp, const QString& serverPort, const QString& request,
                     const KiccTimeouts& timeouts, int* status = nullptr);

} // namespace van
