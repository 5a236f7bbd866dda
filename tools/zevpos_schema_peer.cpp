// A terminal's first login for tests: makes the local tables, the closing summary table on both
// databases and the month's tables the way the login does, so that tests can run several
// terminals against one store at the same moment.
//
//   zevpos_schema_peer --main TEXT --local TEXT --month CODE
//   zevpos_schema_peer --customer TEXT --month CODE
//
// Opens both connections, prints "ready" and waits for a line on standard input, then makes the
// summary table and some month tables without testing for them first (as a terminal does that
// tested a moment before another made them), then runs the login's steps; prints "OK" or
// "FAIL text" and exits 0 on success. With --customer, a store's points link instead: it opens
// the customer server and makes the month's server tables there.
#include "core/pos_error.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "exchange/server_tables.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void Print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString mainText, localText, customerText;
    int16_t month = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (args[i] == u"--main")
            mainText = next();
        else if (args[i] == u"--local")
            localText = next();
        else if (args[i] == u"--customer")
            customerText = next();
        else if (args[i] == u"--month")
            month = int16_t(next().toInt());
    }
    if ((customerText.isEmpty() && (mainText.isEmpty() || localText.isEmpty())) || month == 0) {
        Print(QStringLiteral("usage: zevpos_schema_peer --main TEXT --local TEXT --month CODE"));
        return 100;
    }
    int status = 0;
    if (!customerText.isEmpty()) {
        try {
            CstServerConn.open(customerText, ShareMode::Separate);
            Print(QStringLiteral("ready"));
            char go[16];
            if (!std::fgets(go, sizeof go, stdin))
                throw PosError(5, QStringLiteral("no start signal"));
            EnsureServerTables(month);
            Print(QStringLiteral("OK"));
        } catch (const PosError& e) {
            Print(QStringLiteral("FAIL %1:%2").arg(e.number()).arg(e.description()));
            status = 1;
        }
        CstServerConn.close();
        ClearDbState();
        return status;
    }
    try {
        MainConn.open(mainText, ShareMode::Separate);
        PosConn.open(localText, ShareMode::Separate);
        Print(QStringLiteral("ready"));
        char go[16];
        if (!std::fgets(go, sizeof go, stdin))
            throw PosError(5, QStringLiteral("no start signal"));
        // Each terminal found the tables missing before any made them: every one creates at once.
        CreateTemDataTable(0);
        CreateTemDataTable(1);
        for (int16_t selector : {0, 1}) {
            CreatePanChitTable(QString(), month, selector);
            CreatePanGodsTable(QString(), month, selector);
            CreatePosLogsTable(QString(), month, selector);
        }
        // Then the login's own steps, which test before they create.
        CreateTables();
        EnsureMonthTables(month);
        Print(QStringLiteral("OK"));
    } catch (const PosError& e) {
        Print(QStringLiteral("FAIL %1:%2").arg(e.number()).arg(e.description()));
        status = 1;
    }
    // The links go before the driver's own statics do.
    ClearDbState();
    return status;
}
