// A second terminal for tests: writes sales of one date into a store's main database the way the
// tender window commits them (the sale write and its local copy, in transactions on both
// connections), so that tests can run several terminals against one main database at once.
//
//   zevpos_sale_peer --main TEXT --local FILE --pos N --count N [--date yyyymmdd]
//
// Each sale carries the terminal number in PctSss5 and its own index in PctChk. Prints one line
// per sale, "OK index number" or "FAIL index text", and exits with the number of failures.
//
//   zevpos_sale_peer --main TEXT --local FILE --pos N --commands [--date yyyymmdd] [--psn K] [--from N]
//                    [--printer FILE]
//
// A whole terminal through a day, one command a line on stdin, each answered by its lines and
// "DONE command" (or "FAIL command text"): "login" (connect, tables, the upload of what was kept
// offline, the terminal copies restored, the day's master download when it is due, printed as
// "DOWNLOAD renewed failed"), "login hold N" (the same, stopping before the upload's Nth main
// COMMIT with "HELD" until a line "go" comes), "sell N" (N sales through the sale commit, the link
// probed before each as the sales screen does; "sell N card" has each approved through the card
// dialog by the card networks' simulator and paid by card), "drop N" (a cash drop of N won),
// "interim" (an interim closing saved, printed as "INTERIM number details"), "close" (the closing
// report printed when --printer names a file, then the cashier's closing reset on the totals the
// closing window would show), "quit". The program's messages print as "MSG text".
// Sales are indexed from --from on (a terminal started again goes on where the last stopped).
// With --cst-db NAME --cst-port N the store keeps its customers on a customer server (store 12,
// user postgres on 127.0.0.1): "sell N member K" sells every second sale to customer K and posts
// it there (or stages it), and the login sends the queue.
#include "closing/closing_report.h"
#include "core/failure_note.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "devices/printer_port.h"
#include "platform/services.h"
#include "exchange/cst_queue_send.h"
#include "exchange/cst_server_post.h"
#include "exchange/local_copies.h"
#include "exchange/master_download.h"
#include "exchange/offline_upload.h"
#include "exchange/online_switch.h"
#include "exchange/screen_exchange.h"
#include "exchange/server_tables.h"
#include "payment/frm_card_chk.h"
#include "payment/tender_records.h"
#include "sale/login_sequence.h"
#include "slips/audit_records.h"
#include "slips/card_result.h"
#include "slips/cash_drops.h"
#include "slips/closing_send.h"
#include "slips/closing_totals.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/interim_closing.h"
#include "journal/journal_notes.h"
#include "slips/sale_records.h"
#include "slips/paid_sale_write.h"
#include "slips/sale_write.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QDate>
#include <QStringList>
#include <QDateTime>
#include <QTime>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void Print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void FillSale(const QString& date, int16_t pos, int32_t index, Currency psnKey = Currency())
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
    PanChitRec.PctPsnKey = psnKey;
    PanChitRec.PctWrtdate = date;
    PanChitRec.PctWrttime = QTime::currentTime().toString(QStringLiteral("HHmmss"));
    PanChitRec.PctMoney = Currency::fromInt(1000 + index);
    PanChitRec.PctRGum = PanChitRec.PctMoney;
    PanListRec.PclPsnKey = psnKey;
    PanChitRec.PctHab = Currency::fromInt(1000 + index);
    PanChitRec.PctSss5 = pos;
    PanChitRec.PctChk = index;
    PanListRec.PclYear = WorkDate.Year;
    PanListRec.PclMon = WorkDate.Month;
    PanListRec.PclDay = WorkDate.Day;
    PanListRec.PclDate = date;
    PanListRec.PclPosNo = pos;
    PanListRec.PclGum01 = PanChitRec.PctHab;
    for (int line = 1; line <= 3; ++line) {
        PanGodsRec.PcgYear[line] = WorkDate.Year;
        PanGodsRec.PcgMon[line] = WorkDate.Month;
        PanGodsRec.PcgDay[line] = WorkDate.Day;
        PanGodsRec.PcgDate[line] = date;
        PanGodsRec.PcgSeqNo[line] = line;
        PanGodsRec.PcgGdsKey[line] = Currency::fromInt(100 + line);
        PanGodsRec.PcgSu[line] = Currency::fromInt(1);
        PanGodsRec.PcgGum[line] = Currency::fromInt(line == 1 ? 1000 + index - 200 : 100);
    }
}

// The sale as sold to a member: the totals as read, raised by the sale.
void ForMember(int key)
{
    CurrentCstRec.CcdKey = Currency::fromInt(key);
    NoteCstTotalsAsRead();
    PanChitRec.PctCstKey = CurrentCstRec.CcdKey;
    CurrentCstRec.CcdTcnt = CurrentCstRec.CcdTcnt + Currency::fromInt(1);
    CurrentCstRec.CcdCnt = CurrentCstRec.CcdCnt + Currency::fromInt(1);
    CurrentCstRec.CcdTvelda = CurrentCstRec.CcdTvelda + PanChitRec.PctHab;
    CurrentCstRec.CcdVelda = CurrentCstRec.CcdVelda + PanChitRec.PctHab;
}

// What the program shows the cashier goes to the test, one line each.
class PrintedMessages : public platform::MessageService {
public:
    int msgBox(const QString& text, int, const QString&) override
    {
        Print(QStringLiteral("MSG ") + QString(text).replace(u'\n', u' ').replace(u'\r', u' '));
        return platform::vbOK;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
};

// One terminal of a store's day (see the commands at the top).
class Terminal {
public:
    Terminal(QString date, int16_t pos, Currency psnKey, int32_t firstIndex)
        : date_(std::move(date)), pos_(pos), psnKey_(psnKey), index_(firstIndex - 1)
    {
    }

    // The login's database part: online when the main database answers, else on the local one.
    // Returns "" or why the upload stopped (the terminal then goes on offline).
    QString login(int holdAt)
    {
        PosOnLineMode = 1;
        std::optional<PosError> failed;
        if (DBConnect(MainConn, 0, &failed) != 0) {
            // As the program's offline login: the day goes on on the terminal's own file.
            NoteFailure(QStringLiteral("sale peer main database"), *failed);
            Print(QStringLiteral("OFFLINE"));
            return offline();
        }
        if (DBConnect(PosConn, 1, &failed) != 0) {
            NoteFailure(QStringLiteral("sale peer local database"), *failed);
            return QStringLiteral("no local database");
        }
        try {
            CreateTables();
            EnsureMonthTables(int16_t((WorkDate.Year % 100) * 100 + WorkDate.Month));
            for (int16_t kind : {int16_t(1), int16_t(2)}) {
                CreatePanChitOnOffTable(kind);
                CreatePanListOnOffTable(kind);
            }
            int commits = 0;
            if (holdAt > 0)
                // A main COMMIT goes while the batch of local marks is open; the local one
                // closes the batch.
                SetStatementHook([&](const QString& sql) {
                    if (PosConn.transDepth() > 0 && sql.trimmed().compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0
                        && ++commits == holdAt) {
                        Print(QStringLiteral("HELD"));
                        std::string line;
                        while (std::getline(std::cin, line) && line != "go") {
                        }
                    }
                });
            UploadProgress progress;
            UploadOfflineSales(progress);
            SetStatementHook({});
            const LocalCopiesRestored copies = RestoreLocalCopies(pos_, WorkDate.Year, WorkDate.Month);
            if (!copies.Error.isEmpty())
                Print(QStringLiteral("MSG ") + copies.Error);
            masterDownload();
            if (cst) {
                const QString why = sendQueue();
                if (!why.isEmpty())
                    return QStringLiteral("customer server: ") + why;
            }
        } catch (const PosError& e) {
            SetStatementHook({});
            const QString why = offline();
            return why.isEmpty() ? e.description() : e.description() + QStringLiteral("; ") + why;
        }
        return QString();
    }

    // count sales, each tried again (as the cashier presses save again) after a failure; with a
    // member every second one is the member's; by card each is approved first.
    int sell(int count, int member, bool byCard)
    {
        int failures = 0;
        for (int n = 0; n < count; ++n) {
            const int32_t index = ++index_;
            QString why;
            bool written = false;
            if (byCard && !approveCard(Currency::fromInt(1000 + index))) {
                Print(QStringLiteral("FAIL %1 card not approved").arg(index));
                ++failures;
                continue;
            }
            for (int attempt = 0; attempt < 3 && !written; ++attempt) {
                if (CheckOnline())
                    Print(QStringLiteral("OFFLINE"));
                FillSale(date_, pos_, index, psnKey_);
                if (member != 0 && index % 2 == 1)
                    ForMember(member);
                if (byCard)
                    paidByCard();
                PaidSaleWrite in{date_, 0, 0, QStringLiteral("%1,%1").arg(1000 + index)};
                in.ProbeCustomerServer = [] { screenExchange().CheckCustomerServerOnline(); };
                const PaidSaleResult r = WritePaidSale(in);
                written = r.Outcome == PaidSaleOutcome::Written;
                why = written ? r.LocalCopyError + r.InDoubtText : r.ErrorText;
            }
            if (byCard) {
                // The sale holds its approval now (or the approval stays open for cancelling).
                if (written)
                    ClearPendingApprovals();
                ClearCardResult();
            }
            if (written && !CurrentCstRec.CcdKey.isZero())
                why += postToCustomerServer();
            if (written) {
                // The next sale's audit row names this one, as after a sale at the tender window.
                SaveSetting(QStringLiteral("goSetBFChtNo"), QString::number(PanChitRec.PctChtNo));
            }
            if (written && why.isEmpty()) {
                Print(QStringLiteral("OK %1 %2").arg(index).arg(PanChitRec.PctChtNo));
            } else {
                Print(QStringLiteral("FAIL %1 %2").arg(index).arg(why));
                ++failures;
            }
        }
        return failures;
    }

    // A cash drop as the cash-drop window saves it: the boxes as shown once the drop is taken off.
    QString drop(const Currency amount)
    {
        try {
            const MidInputList shown = QueryMidInput(LoadClosingMonths(WorkDate), psnKey_, pos_);
            if (const std::optional<PosError> failed =
                    SaveMidInput(date_, {shown.initGum, shown.hab, shown.nowGum - amount, amount},
                                 QDateTime::currentDateTime()))
                return failed->description();
        } catch (const PosError& e) {
            return e.description();
        }
        return QString();
    }

    // An interim closing under the next free number of the day, as the save dialog proposes it.
    QString interim()
    {
        try {
            const QDateTime now = QDateTime::currentDateTime();
            const int32_t number = NextTemChtNo(now.toString(QStringLiteral("yyyyMMdd")), psnKey_);
            if (const std::optional<QString> failed =
                    SaveInterimClosing(number, QStringLiteral("중간'마감"), LoadClosingMonths(WorkDate), now))
                return *failed;
            const Recordset details =
                PosConn.query(QStringLiteral("SELECT count(*) FROM TemDetail WHERE TmdPsnKey=? AND TmdChtNo=?"),
                              {slips::BoundValue(psnKey_), number});
            Print(QStringLiteral("INTERIM %1 %2").arg(number).arg(details.getInt64(0)));
        } catch (const PosError& e) {
            return e.description();
        }
        return QString();
    }

    // The cashier's closing: the totals of the open slips, the report printed (F7), then the
    // summary sent and the shift closed (F6). Prints the summary's number and total.
    QString close()
    {
        try {
            const ClosingMonthsRec months = LoadClosingMonths(WorkDate);
            const TerminateTotals t = ComputeTerminateTotals(months, psnKey_, pos_);
            if (!PosSettings.gsSetPrnPort.isEmpty()) {
                const FloatTotals f = QueryFloatTotals(psnKey_, pos_);
                ClosingReportInput in;
                in.boxes = ClosingReportBoxes(t);
                in.WorkDateText = date_;
                in.InitGumDate = f.floatDate;
                in.InitGumTime = f.floatTime;
                in.drops = f.drops;
                in.sql = {months, psnKey_};
                in.posNo = pos_;
                in.cashierNo = LoginUser.PcdNo.toString();
                in.cashierName = LoginUser.PcdName;
                in.van = PosSettings.giSetVan;
                in.now = QDateTime::currentDateTime();
                PortPrinterSink sink(PosSettings.gsSetPrnPort, PortMapFromSettings());
                PrintClosingReport(sink, in,
                                   GetSetting(QStringLiteral("PosSalePrn8")).toInt() != 0 ? ClosingReportKind::PrintTerminateSum
                                                                                          : ClosingReportKind::PrintTerminate);
            }
            const ClosingSendOutcome out = SendAndSaveTerminate(
                {t, t, months, date_, date_, QStringLiteral("090000")}, QDateTime::currentDateTime());
            if (out.result != ClosingSendOutcome::Closed)
                return out.error ? out.error->description() : QStringLiteral("not closed");
            Print(QStringLiteral("CLOSED %1 %2 %3").arg(TemDataRec.TemChtNo).arg(t.txtPctHab.toString(), out.keptForUpload ? QStringLiteral("kept") : QStringLiteral("sent")));
        } catch (const PosError& e) {
            return e.description();
        }
        return QString();
    }

    bool cst = false;

private:
    // The card dialog as the tender window opens it for the amount, the approval asked at once
    // (the card read by the network's agent). True when the network approved it.
    static bool approveCard(Currency amount)
    {
        ClearCardResult();
        CardApprovalResult.ApprovedAmount = amount;
        frmCardChk dialog;
        dialog.Form_Load();
        dialog.Form_Activate();
        dialog.cmdiCommit_Click();
        dialog.Unload();
        return CardApproved == 1 && !CardApprovalResult.ApprovalNo.isEmpty();
    }
    // The tender window's amounts of a sale paid whole by the approved card, into the records.
    static void paidByCard()
    {
        TenderEntry e;
        e.ChtNoText = QString::number(PanChitRec.PctChtNo);
        e.Received = PanChitRec.PctHab;
        e.Card = PanChitRec.PctHab;
        TenderToSale(e);
        SpreadTenders(e.ChtNoText);
        TenderToSaleExtra(e);
    }

    // The daily download of the masters, when due, as the login sequence runs it: the day
    // stamped once every table was renewed.
    static void masterDownload()
    {
        const QDate today = QDate::currentDate();
        if (!DailyDownloadDue(today))
            return;
        const MasterDownloadResult r = DownloadMasterTables();
        if (MasterDownloadWhole(r))
            StampDailyDownload(today);
        ShowMasterDownloadNotice(r);
        Print(QStringLiteral("DOWNLOAD %1 %2").arg(r.Renewed.size()).arg(r.Failed.size()));
    }

    // What the tender window's commit does after the sale is written, for a member's sale.
    static QString postToCustomerServer()
    {
        try {
            screenExchange().CheckCustomerServerOnline();
            const bool online = PosOnLineMode == 1;
            if (CstServerState == 2 && online)
                WriteSaleToServerOrStage(0);
            else if (CstServerState == 1 && online)
                WriteSaleStagingOn(0);
            else if (CstServerState != 0)
                WriteSaleStagingOff(0);
        } catch (const PosError& e) {
            return e.description();
        }
        return QString();
    }

    // The customer server at login: linked again, its month's tables, the queue sent.
    QString sendQueue()
    {
        // A new link, as a login makes it (the old one may have died with the server).
        CstServerState = 1;
        screenExchange().OpenServerConnection();
        if (CstServerState != 2)
            return QStringLiteral("no customer server");
        try {
            EnsureServerTables(int16_t((WorkDate.Year % 100) * 100 + WorkDate.Month));
        } catch (const PosError& e) {
            return e.description();
        }
        const QueueSendResult sent = SendQueuedSales();
        Print(QStringLiteral("QUEUE %1 of %2").arg(sent.Sent).arg(sent.Queued));
        return sent.Error;
    }

    // On the terminal's own file: its connection first (the main connection shares it offline),
    // then its tables. "" or why it could not.
    QString offline()
    {
        PosOnLineMode = 2;
        std::optional<PosError> failed;
        if (!PosConn.isOpen() && DBConnect(PosConn, 1, &failed) != 0) {
            NoteFailure(QStringLiteral("sale peer local database"), *failed);
            return QStringLiteral("no local database");
        }
        if (DBConnect(MainConn, 1, &failed) != 0) {
            NoteFailure(QStringLiteral("sale peer offline database"), *failed);
            return QStringLiteral("no offline database");
        }
        try {
            CreateTables();
            EnsureMonthTables(int16_t((WorkDate.Year % 100) * 100 + WorkDate.Month));
            for (int16_t kind : {int16_t(1), int16_t(2)}) {
                CreatePanChitOnOffTable(kind);
                CreatePanListOnOffTable(kind);
            }
        } catch (const PosError& e) {
            NoteFailure(QStringLiteral("sale peer offline tables"), e);
            return e.description();
        }
        return QString();
    }

    QString date_;
    int16_t pos_;
    Currency psnKey_;
    int32_t index_ = 0;
};

int RunCommands(const QString& date, int16_t pos, Currency psnKey, int32_t firstIndex, const QString& cstDb,
                const QString& cstPort)
{
    PrintedMessages messages;
    platform::setMessageService(&messages);
    Terminal terminal(date, pos, psnKey, firstIndex);
    if (!cstDb.isEmpty()) {
        CstServerSettings = {12, QStringLiteral("127.0.0.1"), cstDb, QStringLiteral("postgres"), QString(), cstPort};
        CstServerState = 1;
        terminal.cst = true;
    }
    int failures = 0;
    std::string raw;
    while (std::getline(std::cin, raw)) {
        const QStringList words = QString::fromStdString(raw).simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString& command = words[0];
        QString why;
        if (command == u"quit")
            break;
        if (command == u"login")
            why = terminal.login(words.size() > 2 && words[1] == u"hold" ? words[2].toInt() : 0);
        else if (command == u"sell")
            why = terminal.sell(words.value(1).toInt(), words.value(2) == u"member" ? words.value(3).toInt() : 0,
                                words.contains(QStringLiteral("card")))
                          == 0
                      ? QString()
                      : QStringLiteral("some sales failed");
        else if (command == u"drop")
            why = terminal.drop(Currency::fromInt(words.value(1).toInt()));
        else if (command == u"interim")
            why = terminal.interim();
        else if (command == u"close")
            why = terminal.close();
        else
            why = QStringLiteral("unknown command");
        if (why.isEmpty()) {
            Print(QStringLiteral("DONE ") + command);
        } else {
            Print(QStringLiteral("FAIL ") + command + u' ' + why);
            ++failures;
        }
    }
    platform::setMessageService(nullptr);
    WaitForSettingsWrites();
    CstServerConn.close();
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    // The card dialog is a window, never shown: the peer needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString mainText, localFile, date = QStringLiteral("20210715");
    int16_t pos = 1;
    int count = 10;
    int psn = 0;
    int from = 1;
    QString cstDb, cstPort, printer;
    bool commands = false;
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
        else if (args[i] == u"--psn")
            psn = next().toInt();
        else if (args[i] == u"--from")
            from = next().toInt();
        else if (args[i] == u"--cst-db")
            cstDb = next();
        else if (args[i] == u"--cst-port")
            cstPort = next();
        else if (args[i] == u"--printer")
            printer = next();
        else if (args[i] == u"--commands")
            commands = true;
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
        if (commands) {
            PosSettings.gsSetMainDB = mainText;
            PosSettings.gsSetPosDB = MakeConnText(local);
            LoginUser.LogPsnKey = Currency::fromInt(psn);
            LoginUser.PcdNo = LoginUser.LogPsnKey;
            LoginUser.PcdName = QStringLiteral("계산원%1").arg(psn);
            // The day's download is stamped in the terminal's settings, as by the program.
            PosSettings.gsCodeDate = GetSetting(QStringLiteral("gsCodeDate"));
            // Cards go to the networks' simulator (KIS), without a signature.
            van::sim::RegisterSimulators();
            SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
            SaveSetting(QStringLiteral("giSetSignNotUse"), QStringLiteral("1"));
            PosSettings.giSetVan = kVanKis;
            PosSettings.gsSetServerIp = QStringLiteral("127.0.0.1");
            if (!printer.isEmpty()) {
                // The printer port as a file, as the demo store sets it.
                PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
                SaveSetting(QStringLiteral("gsPortDevLPT1"), printer);
            }
            failures = RunCommands(date, pos, LoginUser.LogPsnKey, from, cstDb, cstPort);
            ClearDbState();
            return failures;
        }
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
