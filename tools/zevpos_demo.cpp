// Provisions a demo store: the store's main database (a SQLite file, or a PostgreSQL database
// given its connection text) with every table and a cashier, goods, the walk-in account and the
// store settings, plus the terminal's local database. Defaults: SQLite files main.db and pos.db
// in the data folder. The terminal's receipt printer becomes the file receipts.prn in the data
// folder and its card network the approving simulator.
//
//   zevpos_demo [--if-missing] [--main TEXT] [--local TEXT] [--goods N]
//               [--price-service URL] [--data-dir DIR] [--config-dir DIR]
//
// --if-missing leaves an existing store alone: the one the terminal settings already name, or
// else the one at the given or default place. The connection texts go into the terminal
// settings where none are stored yet (given with --main / --local they replace stored ones).
// --price-service stores the goods price service's base address in the terminal settings (the
// run script gives the stand-in it starts). Other options (the program's own, passed on by the
// run script) are ignored.
#include "core/paths.h"
#include "core/pos_error.h"
#include "core/settings_store.h"
#include "db/conn_text.h"
#include "exchange/price_service.h"
#include "demo_store.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void Print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    ApplyPathOptions(args);

    bool ifMissing = false;
    DemoStoreOptions options;
    QString priceService;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == u"--if-missing") {
            ifMissing = true;
        } else if (a == u"--main") {
            options.mainText = next();
        } else if (a == u"--local") {
            options.localText = next();
        } else if (a == u"--goods") {
            bool ok = false;
            options.goodsCount = next().toInt(&ok);
            if (!ok || options.goodsCount < 1 || options.goodsCount > 100000) {
                std::fputs("zevpos_demo: --goods takes a number from 1 to 100000\n", stderr);
                return 2;
            }
        } else if (a == u"--price-service") {
            priceService = next();
        } else if (a == u"--help" || a == u"-h") {
            Print(QStringLiteral("zevpos_demo [--if-missing] [--main TEXT] [--local TEXT] [--goods N] "
                                 "[--price-service URL] [--data-dir DIR] [--config-dir DIR]"));
            return 0;
        }
    }
    const bool given = !options.mainText.isEmpty() || !options.localText.isEmpty();
    try {
        if (!priceService.isEmpty())
            SaveSetting(QString::fromUtf16(kPriceServiceUrlKey), priceService);
        const QString storedMain = StoredMainConnText();
        if (!given && ifMissing) {
            // A terminal already set up for a store keeps it.
            if (!storedMain.isEmpty() && !StoredLocalConnText().isEmpty() && DemoStoreExists(storedMain))
                return 0;
        }
        if (options.mainText.isEmpty())
            options.mainText = DefaultDemoMainText();
        if (options.localText.isEmpty())
            options.localText = DefaultDemoLocalText();

        if (ifMissing && DemoStoreExists(options.mainText)) {
            WriteDemoConnSettings(options.mainText, options.localText, given);
            // A new terminal of the store gets the virtual devices too.
            if (storedMain.isEmpty())
                WriteDemoDeviceSettings();
            return 0;
        }
        CreateDemoStore(options);
        WriteDemoConnSettings(options.mainText, options.localText, given);
        WriteDemoDeviceSettings();
    } catch (const PosError& e) {
        std::fprintf(stderr, "zevpos_demo: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    // The texts may carry a database password: it is not for the screen or a log.
    Print(QStringLiteral("Demo store ready. Main database: %1").arg(MaskConnPassword(options.mainText)));
    Print(QStringLiteral("Local database: %1").arg(MaskConnPassword(options.localText)));
    Print(QStringLiteral("Cashier ID %1, password %2")
              .arg(QString::fromUtf16(kDemoCashierId), QString::fromUtf16(kDemoCashierPassword)));
    Print(QStringLiteral("Receipt printer: %1").arg(DemoPrinterPath()));
    return 0;
}
