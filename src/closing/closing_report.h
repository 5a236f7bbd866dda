#pragma once
// The closing report on the receipt printer: the four layouts (the current closing standard or
// summary, the reprint of a saved interim closing standard or summary) from one engine with a line
// table per layout. The report is composed whole before the port opens (every section query has
// run), so a failing query puts nothing on paper; the port is released on every failure, which
// reaches the caller as PosError. Printing reads the closing window's state and the settings
// store and writes nothing.
#include "core/currency.h"
#include "slips/closing_report_sql.h"
#include "slips/closing_totals.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <vector>

class PrinterSink;

enum class ClosingReportKind { PrintTerminate, PrintTerminateSum, PrintTemTerminate, PrintTemTerminateSum };

// What the report reads of the closing window, as it stands.
struct ClosingReportInput {
    QHash<QString, QString> boxes;   // box name -> its text as shown ("1,234,567")
    QString WorkDateText;            // yyyymmdd
    QString InitGumDate, InitGumTime;
    std::vector<MidGumEntry> drops;  // drop n (from 1) is drops[n - 1]
    ClosingSectionSql sql;           // month slots and the cashier's key
    int posNo = 0;
    QString cashierNo, cashierName;
    int van = 0;                     // giSetVan
    QDateTime now;                   // the time the report prints
};

// The cash counter's stored counts (giSetCoin100000 ... giSetCoin10), their amounts and totals.
struct CoinCountTable {
    static constexpr int kRows = 9;
    static const int kFaces[kRows];
    Currency count[kRows];
    Currency amount[kRows];
    Currency notesTotal;   // 100,000, 50,000 and 10,000
    Currency coinsTotal;   // 5,000 down to 10
    Currency grandTotal;
};
CoinCountTable GetCoinCount();

// The report's bytes as the printer takes them (code page 949, CR LF, ESC ! 32 / ESC ! 0 / ESC i),
// one entry per write. Empty for a reprint without a saved closing named ("TemDate" empty or
// "TemChtNo" 0). Section queries run on PosConn.
std::vector<QByteArray> ComposeClosingReport(const ClosingReportInput& in, ClosingReportKind kind);

// The closing window's boxes as they show the totals: the money boxes grouped ("1,234,567"), the
// two counts plain. For a report printed without the window.
QHash<QString, QString> ClosingReportBoxes(const TerminateTotals& t);

// Composes the report and writes it on the sink: false (the sink never opened) when there was
// nothing to print.
bool PrintClosingReport(PrinterSink& sink, const ClosingReportInput& in, ClosingReportKind kind);

// Layout helpers, exposed for tests: x right-aligned in n characters, never cut (a value longer
// than its field makes the line longer); x cut or padded to exactly n columns.
QString RightField(int n, const QString& x);
QString LeftField(int n, const QString& x);
