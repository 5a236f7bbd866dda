// The commit of a 30-line cash sale at the tender window, PostgreSQL main database and the
// terminal's SQLite file, beside the bare driver inserts of the same rows (header, tender list and
// 30 goods lines on each database, prepared once, values bound, in a transaction on each). The
// counter "ratio" is the commit's time over the bare inserts' time (goal: at most 1.3); "bare_us"
// is the bare time per sale.
//   CommitSale30: the whole CommitSale, from its checks through the points (whose rules are read
//     afresh), the write, and the after-effects to the reset sales screen. The settings file's
//     write (last slip, voice flags) is handed to the settings writer beside the cashier, as in
//     the real program, and finished before the next iteration's timing starts. The lines are put
//     on the grid without scans; with argument 1 the sale's store settings are read once before
//     (what the first scan of a sale does), with 0 the commit reads them as for a sale without.
//   PaidSaleWrite30: its database part alone: both transactions, the sale write, the terminal's
//     copy, the money-slip test, the audit row and both commits.
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "db/schema.h"
#include "payment/commit_links.h"
#include "payment/frm_cash.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "sale/sale_settings.h"
#include "sale_bench_dbs.h"
#include "payment/tender_records.h"
#include "screen/screen_state.h"
#include "slips/paid_sale_write.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/isolated_dirs.h"
#include "support/process_state.h"
#include "support/scripted_services.h"
#include "ui/grid_routines.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

using namespace salebench;

constexpr int kLines = 30;

// The later subsystems' links do nothing here: only the commit's own work is timed.
class QuietLinks : public CommitLinks {
public:
    void WriteOneMoaChit() override {}
    void PrintReceiptFile(const QString&, int32_t, int16_t, int16_t) override {}
};

void FillGrid(frmMain& w, bool saleSettings)
{
    if (saleSettings) {
        // The sale's store settings, read once, as the first scan of a sale reads them.
        KeepSaleSettings(*w.vaSpread1);
        GetRegInt(QStringLiteral("PosGdsDanga"));
    }
    for (int line = 1; line <= kLines; ++line) {
        const QString key = QString::number(1000 + line);
        GridSet(*w.vaSpread1, line, 1, QStringLiteral("880%1").arg(key));
        GridSet(*w.vaSpread1, line, 2, QStringLiteral("상품 %1").arg(line));
        GridSet(*w.vaSpread1, line, 3, QStringLiteral("2"));
        GridSet(*w.vaSpread1, line, 4, QStringLiteral("1500"));
        GridSet(*w.vaSpread1, line, 5, QStringLiteral("3000"));
        GridSet(*w.vaSpread1, line, 8, key);
    }
    w.txtPosNo->setText(QStringLiteral("3"));
    w.lblHabGum->setText(QStringLiteral("90,000"));
    w.lblKongSum->setText(QStringLiteral("81,818"));
    w.lblBugaSum->setText(QStringLiteral("8,182"));
    w.lblNtxSum->setText(QStringLiteral("0"));
    w.lblDCSum->setText(QStringLiteral("0"));
    BuildSaleRecords(w);
}

enum class Part { WholeCommit, DatabaseWrite };

void RunCommitBench(benchmark::State& state, Part part)
{
    const bool saleSettings = state.range(0) == 1;
    IsolatedDirs dirs;
    platform::ScriptedServices services;
    QuietLinks links;
    SetCommitLinks(&links);
    WorkDate = {2021, 7, 15};
    PosSettings.giSetPosNo = 3;
    LoginUser.LogID = QStringLiteral("demo");
    LoginUser.LogPsnKey = Currency::fromInt(7);
    {
        SaleDbs dbs(DbEngine::PostgreSQL, false);
        if (!dbs.ok) {
            state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
            SetCommitLinks(nullptr);
            return;
        }
        for (const char* t : {"GdsCode", "ComCode", "SleDate"})
            CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        for (int line = 1; line <= kLines; ++line)
            MainConn.execute(QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdDanga, GcdMech) "
                                            "VALUES (?, ?, ?, 1000, 1500)"),
                             {1000 + line, 1000 + line, QStringLiteral("상품 %1").arg(line)});
        MainConn.execute(QStringLiteral("INSERT INTO TrsCode (TcdKey, TcdNo, TcdName) VALUES (1, 88000, '일반고객')"));
        PosSettings.gsSetPosDB = PosConn.connText();
        auto screen = std::make_unique<frmMain>();
        screen->Form_Load();
        screen->show();

        QSqlDatabase mainDb = MainConn.database();
        QSqlDatabase localDb = PosConn.database();
        BareInserts bare;
        int32_t bareNo = 500000;   // the bare rows live in a number range of their own
        double commitSecs = 0;
        double bareSecs = 0;
        QElapsedTimer t;
        for (auto _ : state) {
            // What the last commit left to the settings writer is done before anything is timed:
            // it must not slow the bare inserts.
            WaitForSettingsWrites();
            FillGrid(*screen, saleSettings);
            BareInserts::Rows mainRows, localRows;
            QString sql[6];
            BareInserts::Make(++bareNo, kLines, mainRows, localRows, sql);
            if (!bare.chit)
                bare.prepare(mainDb, localDb, sql);
            t.start();
            mainDb.transaction();
            localDb.transaction();
            bare.run(mainRows, localRows);
            mainDb.commit();
            localDb.commit();
            const double b = double(t.nsecsElapsed()) / 1e9;

            FillGrid(*screen, saleSettings);
            double c = 0;
            if (part == Part::WholeCommit) {
                frmCash w(screen.get());
                w.Form_Load();
                w.SelectTender(kTenderCash);
                t.restart();
                w.CommitSaleNow();
                c = double(t.nsecsElapsed()) / 1e9;
                if (SalePaidFlag != 1) {
                    state.SkipWithError("the sale was not written");
                    break;
                }
            } else {
                PanChitRec.PctMoney = PanChitRec.PctRGum = PanChitRec.PctHab;
                SpreadTenders(QString());
                t.restart();
                const PaidSaleResult r = WritePaidSale({QStringLiteral("20210715"), 0, 0, QStringLiteral("90000,90000")});
                c = double(t.nsecsElapsed()) / 1e9;
                if (r.Outcome != PaidSaleOutcome::Written) {
                    state.SkipWithError("the sale was not written");
                    break;
                }
            }
            commitSecs += c;
            bareSecs += b;
            state.SetIterationTime(c);
        }
        if (bareSecs > 0) {
            state.counters["ratio"] = commitSecs / bareSecs;
            state.counters["bare_us"] = benchmark::Counter(bareSecs * 1e6 / double(state.iterations()));
        }
        bare = BareInserts();
        screen.reset();
    }
    SetCommitLinks(nullptr);
    ResetProcessState();
}

} // namespace

void BM_CommitSale30(benchmark::State& state) { RunCommitBench(state, Part::WholeCommit); }
void BM_PaidSaleWrite30(benchmark::State& state) { RunCommitBench(state, Part::DatabaseWrite); }

// Argument 1: the sale's store settings were read once before the commit, as the scans of a sale
// read them in the program; 0: none were (lines put on the grid otherwise), so the commit reads
// each setting it needs on its own.
BENCHMARK(BM_CommitSale30)->Arg(1)->Arg(0)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaidSaleWrite30)->Arg(1)->Arg(0)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
