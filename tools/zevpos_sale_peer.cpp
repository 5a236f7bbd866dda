// A second terminal for tests: writes sales of one date into a store's main database the way the
// tender window commits them (the sale write and its local copy, in transactions on both
// connections), so that tests can run several terminals against one main database at once.
//
//   zevpos_sale_peer --main TEXT --local FILE --pos N --count N [--date yyyymmdd]
//
// Each sale carries the terminal number in PctSss5 and its own index in PctChk. Prints one line
// per sale, "OK index number" or "FAIL index text", and exits with the number of failures.
#include "core/session.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "platform/services.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"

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

void FillSale(const QString& date, int16_t pos, int32_t index)
{
    ClearPanChitRec();
    ClearPanGodsRec();
    ClearPanListRec();
    ClearPanCardRec();
    ClearWatChitRec();
    ClearBdlChitRec();
    ClearCurrentCstRec();
    NoteCstTotalsAsRead();
    PanChitRec.PctYear = WorkDate.Year;
    PanChitRec.PctMon = WorkDate.Month;
    PanChitRec.PctDay = WorkDate.Day;
    PanChitRec.PctDate = date;
    PanChitRec.PctPosNo = pos;
    PanChitRec.PctHab = Currency::fromInt(1000 + index);
    PanChitRec.PctSss5 = pos;
    PanChitRec.PctChk = index;
    PanListRec.PclDate = date;
    PanListRec.PclPosNo = pos;
    for (int line = 1; line <= 3; ++line) {
        PanGodsRec.PcgDate[line] = date;
        PanGodsRec.PcgSeqNo[line] = line;
        PanGodsRec.PcgGdsKey[line] = Currency::fromInt(100 + line);
        PanGodsRec.PcgSu[line] = Currency::fromInt(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString mainText, localFile, date = QStringLiteral("20210715");
    int16_t pos = 1;
    int count = 10;
    for (qsizetype i = 0; i < args.size(); ++i) {
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (args[i] == u"--main")
            mainText = next();
        else if (args[i] == u"--local")
            localFile = next();
        else if (args[i] == u"--pos")
            pos = int16_t(next().toInt());
        else if (args[i] == u"--count")
            count = next().toInt();
        else if (args[i] == u"--date")
            date = next();
    }
    if (mainText.isEmpty() || localFile.isEmpty()) {
        Print(QStringLiteral("usage: zevpos_sale_peer --main TEXT --local FILE --pos N --count N [--date yyyymmdd]"));
        return 100;
    }
    // Without windows a failed step's message box goes to the log; the failure is printed too.
    int failures = 0;
    try {
        PosSettings.giSetPosNo = pos;
        WorkDate = {int16_t(date.left(4).toInt()), int16_t(date.mid(4, 2).toInt()), int16_t(date.mid(6, 2).toInt())};
        ConnParts local;
        local.driver = QStringLiteral("SQLite");
        local.database = localFile;
        MainConn.open(mainText, ShareMode::Separate);
        PosConn.open(MakeConnText(local), ShareMode::Separate);
        PosOnLineMode = 1;
        CreateTables();
        EnsureMonthTables(int16_t((WorkDate.Year % 100) * 100 + WorkDate.Month));
        for (int32_t index = 1; index <= count; ++index) {
            FillSale(date, pos, index);
            MainConn.beginTrans();
            PosConn.beginTrans();
            QString r = gsPanChitInsert(1, 0);
            if (r.isEmpty())
                r = gsPanChitTInsert(1);
            if (r.isEmpty()) {
                MainConn.commitTrans();
                PosConn.commitTrans();
                Print(QStringLiteral("OK %1 %2").arg(index).arg(PanChitRec.PctChtNo));
            } else {
                MainConn.rollbackTrans();
                PosConn.rollbackTrans();
                Print(QStringLiteral("FAIL %1 %2").arg(index).arg(r));
                ++failures;
            }
        }
    } catch (const PosError& e) {
        Print(QStringLiteral("FAIL setup %1").arg(e.description()));
        failures = 101;
    }
    // The links go before the driver's own statics do.
    ClearDbState();
    return failures;
}
