#pragma once
// The local copies of the customer server's data: CstCodeTs (the shared customers, this store's
// own unless giSetCstAll is 1, their six running totals 0: those stay on the server) and
// ZevRegistryTs (the server's settings). Both are read over CstServerConn and replaced on PosConn
// together: a failure leaves both as they were.
#include <QString>
#include <functional>

// progress(text, percent) before each table and every few thousand customers (the table, then
// the rows so far of all), so the window keeps painting. Returns why it failed ("" when both copied).
QString ReceiveCustomers(const std::function<void(const QString& table, int percent)>& progress = {});

// The customers of a CstCode in the local table's column order, their six running totals 0 (they
// count this terminal's own visits, sales and points).
QString CstCodeZeroTotalsSelect();

// Each table by itself (one transaction each, or the caller's); failures reach the caller.
void CopyServerCstCodeTs(const std::function<void(int64_t rows)>& progress = {});
void CopyServerRegistryTs();

// Daily-log code of a failed download.
inline constexpr int16_t kLogCodeCustomerDownload = 532;
