#pragma once
// The membership service's requests on the wire: one GET and its reply rows, and the requests that
// move points. Only the journal's target links them.
#include "customer/onemoa_client.h"

// One GET of address (carried on the wire as QUrl's tolerant mode encodes it) and its reply
// rows: for each row in order, each key's value as text, cleaned (SqlText), into values; the last
// row wins. False on a transport failure (no connection, a cut or late reply, a reply that is not
// an array of objects); values then keep what earlier rows gave. The HTTP status is not looked
// at. The wait runs timers and network events but no user input.
// rowsRead, when given, counts the rows taken; reached, whether the request left the terminal
// (false: no connection was made, nothing was asked).
bool OneMoaRequest(const QString& address, const QStringList& keys, QHash<QString, QString>& values,
                   int timeoutMs = -1, int* rowsRead = nullptr, bool* reached = nullptr);

// These move points: only the journal sends them (src/journal/journal_member.*).
// Sets OneMoaReportFailed on failure, never clears it.
OneMoaSendResult SendOneMoaChit(const QString& address);
// A registration (PersonRegAddress); OneMoaReportFailed is not touched.
OneMoaSendResult SendOneMoaRegistration(const QString& address);
