#pragma once
// The store day's terminal that is the real program, driven through its windows on an X server
// of its own by tests/e2e/lib/day_terminal.sh, which speaks the headless terminals' protocol.
// Included by the store day's test after its DayTerminal, inside its namespace: the headers below
// come first with the test's own.
#include "core/cp949.h"
#include "core/scrambler.h"
#include "db/conn_text.h"
#include "support/table_rows.h"

#include <QDir>
#include <QStandardPaths>

class DayGuiTerminal : public DayTerminal {
public:
    // The real windows take seconds a sale: of a command's sales this terminal sells at most these.
    static constexpr int kMostSales = 2;

    DayGuiTerminal(int pos, int psn, const QString& mainText, const QString& cstText, const QString& dir)
        : DayTerminal(pos, psn, mainText, cstText, dir), mainText_(mainText), cstText_(cstText)
    {
        // Its sales are told apart by the second each was written (the script sells one a second
        // at most).
        saleStamp = u"PctWrttime"_s;
        // One picture of the day's real terminal at a time: the last run's goes.
        QFile::remove(picture());
    }
    ~DayGuiTerminal() override
    {
        // The script stops what it started on its way out; a kill would leave them running.
        if (proc_ && proc_->state() != QProcess::NotRunning) {
            proc_->terminate();
            proc_->waitForFinished(60000);
        }
    }
    // What the script needs on the PATH (the test command installs them).
    static bool Available()
    {
        for (const char* tool : {"bash", "Xvfb", "xdotool", "socat", "import", "psql", "python3"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                return false;
        return true;
    }
    static QString picture()
    {
        return QCoreApplication::applicationDirPath() + u"/../store-day/offline-sales-screen.png"_s;
    }

    QString local() const override { return dir_ + u"/data/pos.db"_s; }
    QString printer() const override { return dir_ + u"/data/receipts.prn"_s; }
    bool gui() const override { return true; }

    bool start(const QString&, int) override
    {
        // The store's customer server as the program finds it: in the store's registry, reached
        // through this terminal's relay (user postgres trusts any password; one must be there).
        {
            Connection main;
            main.open(mainText_, ShareMode::Separate);
            const QString cstDb = ParseConnText(cstText_).database;
            const std::pair<const char*, QString> texts[] = {{"PosServerName", u"127.0.0.1"_s},
                                                             {"PosServerDB", cstDb},
                                                             {"PosServerID", u"postgres"_s},
                                                             {"PosServerPass", u"trusted"_s},
                                                             {"PosServerPort", QString::number(relay->port())}};
            main.execute(u"DELETE FROM ZevRegistry WHERE RegKey IN ('SupTrsNo', 'PosServerName', 'PosServerDB', "
                         "'PosServerID', 'PosServerPass', 'PosServerPort')"_s);
            testrows::InsertRow(main, u"ZevRegistry"_s, {{u"RegKey"_s, u"SupTrsNo"_s}, {u"RegInt"_s, 12}});
            for (const auto& [key, text] : texts)
                testrows::InsertRow(main, u"ZevRegistry"_s, {{u"RegKey"_s, QLatin1String(key)}, {u"RegText"_s, EncodeText(text)}});
            main.close();
        }
        QDir().mkpath(QFileInfo(picture()).path());
        proc_ = std::make_unique<QProcess>();
        proc_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_->start(u"bash"_s, {TestSourceDir() + u"/tests/e2e/lib/day_terminal.sh"_s, QCoreApplication::applicationDirPath() + u"/.."_s,
                                 dir_, QString::number(pos), relayed_, readerTarget(mainText_),
                                 readerTarget(cstText_), QString::number(relay->port()), picture()});
        return proc_->waitForStarted(30000);
    }
    void send(const QString& line) override
    {
        QStringList words = line.split(u' ');
        if (words.size() > 1 && words[0] == u"sell")
            words[1] = QString::number(std::min(words[1].toInt(), kMostSales));
        DayTerminal::send(words.join(u' '));
    }

    // The printer file: a receipt (at least one copy) of each sale, each closing's report once.
    void checkPrinted(int sales) const
    {
        QFile f(printer());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString text = FromCp949(f.readAll());
        EXPECT_GE(text.count(u"식별번호"_s), sales);
        EXPECT_EQ(text.count(u"[영업 마감 내역]"_s), qsizetype(closings.size()));
    }

private:
    // A database as the scripts' reader names it: "pg:HOST:PORT:USER:NAME".
    static QString readerTarget(const QString& connText)
    {
        const ConnParts parts = ParseConnText(connText);
        const auto [host, port] = ConnServer(connText);
        return u"pg:"_s + host + u':' + QString::number(port) + u':' + parts.uid + u':' + parts.database;
    }

    QString mainText_, cstText_;
};
